// The Lumi-card list's preview document: the Lumi-card's page, style and footer
// in the mobile page template, written (UTF-8, declared as such) beside the page
// in the RichMessages folder and shown by its file address. UI-free.
#pragma once

#include <string>

namespace missivant {

// The footer block that ends a preview: "This message was sent by <sender>" (the
// sender escaped), the opt-out link and the credit placeholder "_powered_by_v01.01_".
std::string LumicardFooterHtml(const std::string& sentBy);

// The preview document: the template's head (charset utf-8, viewport 480), the
// fixed preview style block, the Lumi-card's style text, its page and its footer;
// the credit placeholder becomes the credit image of `commonDataFolder`, its
// alternative text naming `serviceName`.
std::string ComposeLumicardPreview(const std::string& styleText, const std::string& pageHtml,
                                   const std::string& footer, const std::string& commonDataFolder,
                                   const std::string& serviceName);

// The "file://" address of a local path (every byte outside the unreserved set and "/" escaped).
std::string FileUrlOf(const std::string& path);

// Loads the Lumi-card `name` from the RichMessages folder, composes its preview and
// writes it crash-safely as "<name>.qvrx.rv5510" there. The path written, or empty
// when the name is empty or unsafe, the page does not load or the file is not written
// in full. `accountName` signs a page without a sender of its own. A full-screen PDF page
// shows the PDF's pages drawn into pictures (the "pdf-pages" folder there).
std::string WriteLumicardPreview(const std::string& richMessagesFolder, const std::string& commonDataFolder,
                                 const std::string& name, const std::string& serviceName,
                                 const std::string& accountName);

}  // namespace missivant
