// IRichPageEditor: how other windows (the Lumi-card list, compose) open the rich-page
// editor without depending on its window library. The application installs the
// editor's opener at start-up; until then the null opener says the editor is not
// available and edits nothing. Header only, so that a library below the rich pages
// can reach it. UI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace missivant {

// What the caller hands the editor.
struct RichPageEditRequest {
    int mode = 1;                    // 1 new page, 2 edit a published page, 5 edit a copy (new ID)
    std::int32_t richMessageId = 0;  // modes 2 and 5: the page's ID
    std::string pagePath;            // modes 2 and 5: the page file (MakeLumicardPagePath)
    bool hideReadyToSend = true;     // false: "Ready to Send" shown and ticked
    bool fromText = false;           // skip the new-page options; the page starts from initialHtml
    bool useInitialHtml = false;     // an empty page body takes initialHtml
    std::string initialHtml;
};

// What the editor hands back.
struct RichPageEditResult {
    bool ok = false;  // the page was published and its file saved
    int mode = 1;     // 2: a new page (or copy) was published, 3: an edited page was published again
    std::int32_t richMessageId = 0;
    std::string pagePath;
    std::string name;  // the page's name (GetLumicardNameFromPath of pagePath)
    bool readyToSend = false;
};

class IRichPageEditor {
public:
    virtual ~IRichPageEditor() = default;
    virtual bool IsAvailable() const = 0;
    // Runs the editor modally over the active window. On success the published page
    // is already registered with the page store and the Lumi-card list.
    virtual RichPageEditResult Edit(const RichPageEditRequest& request) = 0;
};

class CNullRichPageEditor final : public IRichPageEditor {
public:
    bool IsAvailable() const override { return false; }
    RichPageEditResult Edit(const RichPageEditRequest& request) override {
        RichPageEditResult r;
        r.mode = request.mode;
        return r;
    }
};

inline IRichPageEditor*& RichPageEditorSlot() {
    static IRichPageEditor* editor = nullptr;
    return editor;
}
// Installs the opener (null: the null opener again).
inline void SetRichPageEditor(IRichPageEditor* editor) {
    RichPageEditorSlot() = editor;
}
inline IRichPageEditor& RichPageEditor() {
    static CNullRichPageEditor null;
    IRichPageEditor* editor = RichPageEditorSlot();
    return editor != nullptr ? *editor : null;
}

}  // namespace missivant
