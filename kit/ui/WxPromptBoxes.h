// The program's message boxes with the program's own prompt dialog
// (CDlgPrompt) for the questions and notices that carry a check box. The
// application installs it in place of WxMessageBoxes (SetMessageBoxes). Called
// from a worker, the prompt shows on the UI thread through SendToUi; while the
// program closes, a question answers Cancel and a notice Ok without a window.
#pragma once

#include <string>

#include "platform/ui/WxMessageBoxes.h"

namespace missivant {

class WxPromptBoxes final : public WxMessageBoxes {
public:
    explicit WxPromptBoxes(std::string productTitle) : WxMessageBoxes(std::move(productTitle)) {}

    // CDlgPrompt over the top window; an empty caption becomes the product title.
    PromptResult Prompt(const PromptRequest& request) override;
};

}  // namespace missivant
