// CAppCommands: the application's own commands (About, Exit, and those of the
// profile session: log in and out, settings, compaction, search, updates,
// connectivity). The main frame reaches it after its own handlers, so a command
// goes view, frame, application. Commands of windows not built yet say so.
// UI thread only.
#pragma once

#include <functional>
#include <map>

class wxWindow;

namespace missivant {

class CAppCommands {
public:
    // `owner` owns the boxes and dialogs (the main frame).
    explicit CAppCommands(wxWindow* owner) : owner_(owner) {}

    // Runs an application command; false when `id` is not one.
    bool Run(int id);
    void SetHandler(int id, std::function<void()> handler) { handlers_[id] = std::move(handler); }
    bool HasHandler(int id) const { return handlers_.count(id) != 0; }

    // Exit: set by whoever closes the program (default: the frame's CloseForExit).
    void SetExitAction(std::function<void()> exit) { exit_ = std::move(exit); }

    void OnAppAbout();
    void OnAppExit();

private:
    wxWindow* owner_;
    std::map<int, std::function<void()>> handlers_;
    std::function<void()> exit_;
};

}  // namespace missivant
