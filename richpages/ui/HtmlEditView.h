// CUICHtmlEditView: the editing surface of the rich-page editor, a wxWebView
// (WebKitGTK) whose body is contenteditable. Our own JavaScript bridge (embedded in
// the program, injected into every document) runs the editing commands through
// document.execCommand and answers questions through RunScript; double clicks and
// the context menu come back as script messages. The engine's own context menu is
// off; the view shows menu 27013 (Undo, Cut, Copy, Paste, Select All) instead.
// UI thread only.
#pragma once

#include <wx/panel.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class wxMenu;
class wxWebView;
class wxWebViewEvent;

namespace missivant {

// The bridge script (also used by tests to check it is present once).
const char* HtmlEditBridgeScript();
// The selection model of action links (injected after the bridge).
const char* EditorSelectionScript();
// A file address for a local path ("file://" and the path with blanks, "%", "#",
// "?" and double quotes escaped).
std::string LocalFileUrl(const std::string& path);

// Menu items and tools take ids below 0x7fff: a command at or above it travels as
// command - 0x8000, and comes back through CommandOfItemId.
constexpr int ItemIdOfCommand(int command) {
    return command < 0x7fff ? command : command - 0x8000;
}
int CommandOfItemId(int id);

class CUICHtmlEditView : public wxPanel {
public:
    static constexpr int kControlId = 1234;
    static constexpr int kContextMenuId = 27013;

    CUICHtmlEditView(wxWindow* parent, wxWindowID id = kControlId);
    ~CUICHtmlEditView() override;

    // False when no web engine is available (the editor then cannot open).
    bool IsReady() const { return web_ != nullptr; }
    wxWebView* GetWebView() const { return web_; }

    // Loads a whole document with the folder as its base (images load only from a file:// base).
    void SetDocument(const std::string& html, const std::string& baseFolder);
    // Documents loaded so far (tests and the editor wait on it).
    int GetLoadCount() const { return loads_; }
    bool IsLoading() const;

    // Runs a script; its result as text. `ok` false when the script failed.
    std::string Run(const std::string& script, bool* ok = nullptr);
    // Runs the editing command of `commandId` (FindEditCommand) when the document
    // supports and enables it; false otherwise.
    bool ExecCommand(int commandId, const std::string& value = {});
    // document.execCommand(name, false, value) with the same check.
    bool ExecDocumentCommand(const std::string& name, const std::string& value = {}, bool hasValue = false);

    // The body's inner HTML; `ok` false when the body cannot be read.
    std::string GetBodyHtml(bool* ok = nullptr);
    bool SetBodyHtml(const std::string& html);
    // Types text at the caret (the end of the body when there is none).
    bool TypeText(const std::string& text);
    bool SelectAll();
    // Inserts a picture at the selection (replacing a selected picture).
    bool InsertImage(const std::string& url);
    // Whether the selection is one picture element.
    bool IsImageSelected();
    // Selects the index-th picture of the document as an object.
    bool SelectImage(int index);

    struct ImageElement {
        std::string src;
        int width = 0;  // the width attribute, 0 when none
        int height = 0;
    };
    std::vector<ImageElement> Images();
    bool SetImageSize(int index, int width, int height);

    // The context menu (menu 27013) as shown.
    static wxMenu* BuildContextMenu();
    // Who shows the menu (default: a popup over the view). Tests replace it.
    void SetMenuPresenter(std::function<void(wxMenu& menu)> presenter) {
        menuPresenter_ = std::move(presenter);
    }
    // A double click in the document (`onPicture`: on a picture, now selected).
    void SetDoubleClickHandler(std::function<void(bool onPicture)> handler) {
        onDoubleClick_ = std::move(handler);
    }
    // The user changed the document (typing, pasting).
    void SetInputHandler(std::function<void()> handler) { onInput_ = std::move(handler); }
    // A command of the context menu.
    void SetCommandHandler(std::function<void(int)> handler) { onCommand_ = std::move(handler); }

private:
    struct ScriptAnswer {
        bool ok = false;
        std::string text;
    };
    static constexpr long kScriptWaitMs = 10000;
    void OnScriptResult(wxWebViewEvent& event);
    std::uintptr_t lastScript_ = 0;
    std::map<std::uintptr_t, std::optional<ScriptAnswer>> scriptAnswers_;  // by script number
    void OnScriptMessage(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void ShowContextMenu();

    wxWebView* web_ = nullptr;
    int loads_ = 0;
    std::function<void(wxMenu&)> menuPresenter_;
    std::function<void(bool)> onDoubleClick_;
    std::function<void()> onInput_;
    std::function<void(int)> onCommand_;
};

}  // namespace missivant
