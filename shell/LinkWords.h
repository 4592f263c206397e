// The command words of the program's own pages. A page link "app:<word>" runs a
// program command; the words are matched in the table's order as substrings of
// the text after "app:", so the longer words that contain shorter ones
// ("send_std_xdb" before "send_std") win. Each word names a main-window command,
// run through the frame's command route (so a command whose window is not built
// says it is not available yet), or one of the few actions that are not commands.
// UI-free; the rich content view hands the words to CLinkCommandDispatcher.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace missivant {

// Actions of words that are not a main-window command.
enum class LinkAction {
    Command,             // run `command`
    LoadDataSources,     // load the external sources, or report them loaded
    RefreshDataSources,  // refresh every external source
    AddDataSource,       // load the external sources in the foreground, then a new link
    OpenContactPage,     // the service's contact page
    RefreshOutlook,      // reload the Outlook link
};

struct LinkWord {
    const char* word;
    LinkAction action;
    int command;  // for LinkAction::Command (and the command that follows AddDataSource)
};

// The table in matching order.
const std::vector<LinkWord>& LinkWordTable();
// The first entry whose word occurs in `text`; nullptr when none does.
const LinkWord* FindLinkWord(std::string_view text);

// What the dispatcher calls.
class ILinkCommandTarget {
public:
    virtual ~ILinkCommandTarget() = default;
    virtual void RunCommand(int command) = 0;
    virtual void RunAction(LinkAction action, int command) = 0;
};

class CLinkCommandDispatcher {
public:
    explicit CLinkCommandDispatcher(ILinkCommandTarget& target) : target_(target) {}
    // Runs the word found in `text` (the text after "app:"); false when none is there.
    bool Dispatch(std::string_view text);

private:
    ILinkCommandTarget& target_;
};

}  // namespace missivant
