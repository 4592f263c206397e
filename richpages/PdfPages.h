// The pages of a PDF as pictures: what the editor and the phone preview show of a
// full-screen PDF page, since the web engine shows no PDF inside a page.
#pragma once

#include <string>
#include <vector>

namespace missivant {

// The most pages drawn of one document.
inline constexpr int kPdfPagesShown = 30;

// Draws each page of the PDF at `pdfPath` (at most kPdfPagesShown) into a PNG file
// `pixelWidth` pixels wide in `outFolder` (made when missing), named after the PDF and
// the page number; pages drawn before for the same document are reused. Returns the
// files in page order; empty when the file is no readable PDF or a page could not be
// written. `pageCount` (when given) receives the document's page count (0 when unread).
std::vector<std::string> RenderPdfPages(const std::string& pdfPath, const std::string& outFolder,
                                        int pixelWidth, int* pageCount = nullptr);

// The HTML that shows a PDF page in the editor and the preview: the drawn pages one
// under the other, not editable; when none could be drawn, the file's name and what
// went wrong. `pageCount` is the document's page count (a longer document says how many
// pages are shown).
std::string BuildPdfPagesHtml(const std::string& pdfPath, const std::vector<std::string>& pages,
                              int pageCount);

// The PDF page's body for the editor and the preview: the pages drawn into the
// "pdf-pages" folder of `richMessagesFolder`.
std::string BuildPdfPreviewHtml(const std::string& pdfPath, const std::string& richMessagesFolder);

// A page's body as the editor and the previews show it: a full-screen PDF page as its
// pages drawn into pictures (the browser engine shows no PDF in a frame), any other
// page as it stands.
std::string PageBodyForDisplay(const std::string& pageHtml, const std::string& richMessagesFolder);

}  // namespace missivant
