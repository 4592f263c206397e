// The update notice's page: the description document fetched from the version
// host, with the program's and the update's particulars filled in. Every value
// put into the page is HTML-escaped; the page is shown where no script runs.
#pragma once

#include <string>

#include "account/UpdateInfo.h"

namespace missivant {

struct CUpdateTemplateTexts {
    std::string productTitle;  // string 25005
    std::string brandName;     // string 25008
    std::string supportEmail;  // string 25017
};

// "&lt;" and "&gt;" of the template become "<" and ">", then every placeholder
// is replaced.
std::string FillTemplate(const std::string& templateHtml, const CUpdateInfo& answer,
                         const CUpdateTemplateTexts& texts);

// The links of the page that may open (in the browser): http, https and mailto.
bool IsOpenableLink(const std::string& url);

}  // namespace missivant
