#include "compose/ComposeBoxes.h"

#include "platform/UiServices.h"
#include "storage/ResourceLibrary.h"

namespace missivant {

void ComposeWarn(const std::string& text) {
    MessageBoxes().Show(text, BoxIcon::Warning, ProductTitle());
}

void ComposeInform(const std::string& text) {
    MessageBoxes().Show(text, BoxIcon::Information, ProductTitle());
}

bool ComposeAskYes(const std::string& text) {
    return MessageBoxes().AskYesNo(text, true, ProductTitle()) == BoxAnswer::Yes;
}

}  // namespace missivant
