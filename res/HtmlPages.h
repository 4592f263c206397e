// The program's own HTML pages (home, signed-out, external-source and Outlook
// pages, the empty preview), embedded in the program. The home pane serves them
// through its "res" scheme; a page of the same name in the resource library wins.
#pragma once

#include <string_view>
#include <vector>

namespace missivant::res {

// The page of that name (compared without case); empty when the program has none.
std::string_view FindHtmlPage(std::string_view name);
// The names of every embedded page.
const std::vector<std::string_view>& HtmlPageNames();

}  // namespace missivant::res
