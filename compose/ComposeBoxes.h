// The compose engine's message boxes: each carries the product's name as its title.
#pragma once

#include <string>

namespace missivant {

void ComposeWarn(const std::string& text);
void ComposeInform(const std::string& text);
// Yes or No, Yes the default; true for Yes.
bool ComposeAskYes(const std::string& text);

}  // namespace missivant
