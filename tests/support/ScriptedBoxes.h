// A message-box service for tests: records what was shown and asked, and answers
// yes/no questions from a script (No once the script is used up). Prompts (the
// questions and notices with a check box) are recorded in `prompted` and answered
// from `promptAnswers`; once that is used up a question answers Cancel and a
// notice Ok, with the check box clear. OK/Cancel questions are recorded in
// `okCancelAsked` and answered from `okCancelAnswers` (Cancel once used up), and
// Yes/No/Cancel questions in `yesNoCancelAsked` from `yesNoCancelAnswers` (Cancel).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/UiServices.h"

namespace missivant::test {

class ScriptedBoxes : public IMessageBoxes {
public:
    std::deque<BoxAnswer> answers;
    std::vector<std::string> asked;
    std::vector<std::pair<std::string, BoxIcon>> shown;
    std::deque<PromptResult> promptAnswers;
    std::vector<PromptRequest> prompted;
    // Called with each prompt before it is answered (what the program shows behind it).
    std::function<void(const PromptRequest&)> onPrompt;
    std::deque<BoxAnswer> okCancelAnswers;
    std::vector<std::string> okCancelAsked;
    std::deque<BoxAnswer> yesNoCancelAnswers;
    std::vector<std::string> yesNoCancelAsked;

    void Show(const std::string& text, BoxIcon icon, const std::string&) override {
        shown.emplace_back(text, icon);
    }
    BoxAnswer AskYesNo(const std::string& text, bool, const std::string&) override {
        asked.push_back(text);
        if (answers.empty()) return BoxAnswer::No;
        const BoxAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    BoxAnswer AskYesNoCancel(const std::string& text, const std::string&) override {
        yesNoCancelAsked.push_back(text);
        if (yesNoCancelAnswers.empty()) return BoxAnswer::Cancel;
        const BoxAnswer a = yesNoCancelAnswers.front();
        yesNoCancelAnswers.pop_front();
        return a;
    }
    BoxAnswer AskOkCancel(const std::string& text, BoxIcon, const std::string&) override {
        okCancelAsked.push_back(text);
        if (okCancelAnswers.empty()) return BoxAnswer::Cancel;
        const BoxAnswer a = okCancelAnswers.front();
        okCancelAnswers.pop_front();
        return a;
    }
    PromptResult Prompt(const PromptRequest& request) override {
        prompted.push_back(request);
        if (onPrompt) onPrompt(request);
        if (promptAnswers.empty())
            return PromptResult{request.informMode ? BoxAnswer::Ok : BoxAnswer::Cancel, false};
        const PromptResult r = promptAnswers.front();
        promptAnswers.pop_front();
        return r;
    }
};

}  // namespace missivant::test
