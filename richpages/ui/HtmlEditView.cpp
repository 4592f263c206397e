/*
 * Hosts an editable HTML page in a web view and lets C++ code drive it. Calls go out as small
 * scripts around window.mvEdit, the object the injected bridge installs; Run starts each one and
 * handles events until OnScriptResult stores its numbered answer. User actions come back as short
 * text messages, which OnScriptMessage passes to the handlers the owner has set. Both ways need
 * web_, which stays null when no web engine is available. SetDocument only starts a load, so calls
 * into the bridge have to wait until the load count has risen.
 */
#include "richpages/ui/HtmlEditView.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "richpages/PageEditor.h"
#include "kit/ui/HtmlCtrl.h"

namespace missivant {

namespace {

// The bridge posts to window.webkit.messageHandlers.missivant, so both names must change together.
// On a mismatch the bridge's catch swallows the error and no click or input is reported.
constexpr char kHandlerName[] = "missivant";

// The editing bridge. It makes the body editable, keeps picture selections as
// object selections, and reports double clicks, context menu requests and input.
constexpr char kBridge[] = R"JS((function () {
  if (window.mvEdit) return;
  function post(m) {
    try { window.webkit.messageHandlers.missivant.postMessage(m); } catch (e) {}
  }
  function body() { return document.body; }
  if (!body()) return;
  body().contentEditable = 'true';
  try { document.execCommand('styleWithCSS', false, false); } catch (e) {}
  function selectNode(n) {
    var r = document.createRange();
    r.selectNode(n);
    var s = window.getSelection();
    s.removeAllRanges();
    s.addRange(r);
  }
  function ensureCaret() {
    var s = window.getSelection();
    if (s.rangeCount > 0 && body().contains(s.getRangeAt(0).startContainer)) return;
    body().focus();
    var r = document.createRange();
    r.selectNodeContents(body());
    r.collapse(false);
    s.removeAllRanges();
    s.addRange(r);
  }
  function selectedImage() {
    var s = window.getSelection();
    if (!s.rangeCount) return null;
    var r = s.getRangeAt(0);
    if (r.startContainer === r.endContainer && r.endOffset - r.startOffset === 1) {
      var n = r.startContainer.childNodes[r.startOffset];
      if (n && n.nodeName === 'IMG') return n;
    }
    return null;
  }
  document.addEventListener('mousedown', function (e) {
    if (e.target && e.target.nodeName === 'IMG') { e.preventDefault(); selectNode(e.target); }
  }, true);
  document.addEventListener('dblclick', function (e) {
    var onImage = !!(e.target && e.target.nodeName === 'IMG');
    if (onImage) selectNode(e.target);
    post('dblclick:' + (onImage ? 'img' : 'text'));
  }, true);
  document.addEventListener('contextmenu', function (e) {
    e.preventDefault();
    post('contextmenu:' + e.clientX + ',' + e.clientY);
  }, true);
  document.addEventListener('input', function () { post('input'); }, true);
  window.mvEdit = {
    exec: function (cmd, value, hasValue) {
      try {
        ensureCaret();
        if (!document.queryCommandSupported(cmd)) return false;
        if (cmd !== 'paste' && !document.queryCommandEnabled(cmd)) return false;
        return document.execCommand(cmd, false, hasValue ? value : null);
      } catch (e) { return false; }
    },
    body: function () { return body() ? body().innerHTML : null; },
    setBody: function (h) { body().innerHTML = h; body().focus(); return true; },
    type: function (t) { ensureCaret(); return document.execCommand('insertText', false, t); },
    selectAll: function () { body().focus(); var r = document.createRange(); r.selectNodeContents(body());
      var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); return true; },
    insertImage: function (url) { ensureCaret(); return document.execCommand('insertImage', false, url); },
    imageSelected: function () { return selectedImage() !== null; },
    selectImage: function (i) { var im = document.images[i]; if (!im) return false; selectNode(im); return true; },
    images: function () {
      var out = [];
      for (var i = 0; i < document.images.length; i++) {
        var im = document.images[i];
        out.push([im.getAttribute('src') || '', parseInt(im.getAttribute('width') || '0', 10) || 0,
                  parseInt(im.getAttribute('height') || '0', 10) || 0].join('\u0001'));
      }
      return out.join('\u0002');
    },
    setImageSize: function (i, w, h) {
      var im = document.images[i];
      if (!im) return false;
      im.setAttribute('width', String(w));
      im.setAttribute('height', String(h));
      return true;
    }
  };
})();)JS";

// A JavaScript string literal of a UTF-8 text.
std::string JsString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up do not count as control characters and pass
    // through unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    // Line and paragraph separators end a literal in older engines.
    for (const char* sep : {"\xE2\x80\xA8", "\xE2\x80\xA9"}) {
        std::size_t at = 0;
        // The escape put in contains no separator, so searching again from the same position comes
        // to an end.
        while ((at = out.find(sep, at)) != std::string::npos)
            out.replace(at, 3, sep[2] == '\xA8' ? "\\u2028" : "\\u2029");
    }
    return out + "\"";
}

// Keeps empty parts: n separators give n + 1 parts, so "a,,b" split at commas gives "a", "" and
// "b", and an empty text gives one empty part. Images counts on this when a picture has no src.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

// Undoes ItemIdOfCommand. Item 0x10 is tried as command 0x8010 first and stays 0x10 only if
// FindEditCommand does not know that one. Two commands exactly 0x8000 apart would therefore be
// confused, so the command table must not hold such a pair.
int CommandOfItemId(int id) {
    return FindEditCommand(id + 0x8000) != nullptr ? id + 0x8000 : id;
}

const char* HtmlEditBridgeScript() {
    return kBridge;
}

std::string LocalFileUrl(const std::string& path) {
    std::string out = "file://";
    for (char c : path) {
        switch (c) {
            case ' ':
                out += "%20";
                break;
            case '%':
                out += "%25";
                break;
            case '#':
                out += "%23";
                break;
            case '?':
                out += "%3F";
                break;
            case '"':
                out += "%22";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

CUICHtmlEditView::CUICHtmlEditView(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return;
    EnsureResourceScheme();
    web_ = wxWebView::New();
    // Clearing web_ makes the rest of the class treat the view as not ready instead of using a
    // destroyed window.
    if (!web_->Create(this, wxID_ANY, "about:blank")) {
        web_->Destroy();
        web_ = nullptr;
        return;
    }
    web_->EnableContextMenu(false);
    web_->AddScriptMessageHandler(kHandlerName);
    // User scripts stay registered and run again in each document loaded. They run at its end
    // because the bridge needs document.body and gives up without it.
    web_->AddUserScript(kBridge, wxWEBVIEW_INJECT_AT_DOCUMENT_END);
    web_->AddUserScript(EditorSelectionScript(), wxWEBVIEW_INJECT_AT_DOCUMENT_END);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(web_, 1, wxEXPAND);
    SetSizer(sizer);
    web_->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CUICHtmlEditView::OnScriptMessage, this);
    web_->Bind(wxEVT_WEBVIEW_LOADED, &CUICHtmlEditView::OnLoaded, this);
    web_->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &CUICHtmlEditView::OnScriptResult, this);
    Bind(wxEVT_MENU, &CUICHtmlEditView::OnMenuCommand, this);
}

// The web view is a child window, so the base class destroys it after this class's members are
// gone. Messages and load events unbound here can no longer reach handlers that use those members.
CUICHtmlEditView::~CUICHtmlEditView() {
    if (web_ != nullptr) {
        web_->Unbind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CUICHtmlEditView::OnScriptMessage, this);
        web_->Unbind(wxEVT_WEBVIEW_LOADED, &CUICHtmlEditView::OnLoaded, this);
    }
}

void CUICHtmlEditView::SetDocument(const std::string& html, const std::string& baseFolder) {
    if (web_ == nullptr) return;
    std::string base = LocalFileUrl(baseFolder);
    if (base.empty() || base.back() != '/') base += '/';
    web_->SetPage(wxString::FromUTF8(html), wxString::FromUTF8(base));
}

bool CUICHtmlEditView::IsLoading() const {
    return web_ != nullptr && web_->IsBusy();
}

// Turns an asynchronous script into a call that waits, for at most kScriptWaitMs (10 seconds).
// Other event handlers can run during the wait, so callers must not rely on state they read before
// the call. A missing web view, a failed script and a timeout all give an empty text; only `ok`
// tells them from a script that answered with an empty text.
std::string CUICHtmlEditView::Run(const std::string& script, bool* ok) {
    // Each script waits for its own answer, found by its number: the web view's own
    // synchronous call shares one answer between a script and any script started
    // from an event handled while it waits (a double click does that), so one answer
    // ended both and the other arrived later, possibly after the view was gone.
    if (ok != nullptr) *ok = false;
    if (web_ == nullptr) return std::string();
    const std::uintptr_t number = ++lastScript_;
    // The entry must exist before the script starts, since OnScriptResult drops an answer whose
    // number it cannot find.
    scriptAnswers_[number] = std::nullopt;
    web_->RunScriptAsync(wxString::FromUTF8(script), reinterpret_cast<void*>(number));
    const wxLongLong until = wxGetLocalTimeMillis() + kScriptWaitMs;
    while (!scriptAnswers_[number] && wxGetLocalTimeMillis() < until) {
        if (!wxTheApp->Yield(true)) wxMilliSleep(1);
    }
    const std::optional<ScriptAnswer> answer = scriptAnswers_[number];
    scriptAnswers_.erase(number);
    if (!answer || !answer->ok) return std::string();
    if (ok != nullptr) *ok = true;
    return answer->text;
}

// The client data carries the script's number, not an address, and must not be dereferenced.
// Looking up with find avoids creating an entry that nobody would erase.
void CUICHtmlEditView::OnScriptResult(wxWebViewEvent& event) {
    const auto number = reinterpret_cast<std::uintptr_t>(event.GetClientData());
    const auto it = scriptAnswers_.find(number);
    if (it == scriptAnswers_.end()) return;  // its wait has ended
    it->second = ScriptAnswer{!event.IsError(), event.GetString().utf8_string()};
}

// Results arrive as text, hence the comparison with "true"; a failed script gives an empty text
// and so counts as false. For "bold" without a value the call is exec("bold", "", false), and the
// bridge then hands null to the browser.
bool CUICHtmlEditView::ExecDocumentCommand(const std::string& name, const std::string& value, bool hasValue) {
    return Run("window.mvEdit ? window.mvEdit.exec(" + JsString(name) + ", " + JsString(value) + ", " +
               (hasValue ? "true" : "false") + ") : false") == "true";
}

// An empty value counts as no value. To pass an empty string on purpose, call ExecDocumentCommand
// with hasValue set.
bool CUICHtmlEditView::ExecCommand(int commandId, const std::string& value) {
    const EditCommand* command = FindEditCommand(commandId);
    if (command == nullptr) return false;
    return ExecDocumentCommand(command->documentCommand, value, !value.empty());
}

// Reads the body directly when the bridge is not installed. Callers that store the result must
// check `ok`, because an empty body and a failed read both give an empty text.
std::string CUICHtmlEditView::GetBodyHtml(bool* ok) {
    bool ran = false;
    const std::string html = Run("window.mvEdit ? window.mvEdit.body() : document.body.innerHTML", &ran);
    if (ok != nullptr) *ok = ran;
    return html;
}

// Assigning innerHTML raises no input event, so the input handler is not called, unlike with
// TypeText. Without the bridge the script throws and the result is false.
bool CUICHtmlEditView::SetBodyHtml(const std::string& html) {
    return Run("window.mvEdit.setBody(" + JsString(html) + ")") == "true";
}

bool CUICHtmlEditView::TypeText(const std::string& text) {
    return Run("window.mvEdit.type(" + JsString(text) + ")") == "true";
}

bool CUICHtmlEditView::SelectAll() {
    return Run("window.mvEdit.selectAll()") == "true";
}

bool CUICHtmlEditView::InsertImage(const std::string& url) {
    return Run("window.mvEdit.insertImage(" + JsString(url) + ")") == "true";
}

bool CUICHtmlEditView::IsImageSelected() {
    return Run("window.mvEdit ? window.mvEdit.imageSelected() : false") == "true";
}

// Pictures count from 0 in document order, so an edit that adds or removes one shifts the later
// indexes. An index outside the list gives false.
bool CUICHtmlEditView::SelectImage(int index) {
    return Run("window.mvEdit.selectImage(" + std::to_string(index) + ")") == "true";
}

// The bridge joins the fields of a picture with \x01 and the pictures with \x02, so
// "a.png\x01120\x0180" is one picture of 120 by 80. Sizes come from the attributes, not from the
// layout: width="50%" is read as 50.
std::vector<CUICHtmlEditView::ImageElement> CUICHtmlEditView::Images() {
    std::vector<ImageElement> images;
    bool ok = false;
    const std::string list = Run("window.mvEdit ? window.mvEdit.images() : ''", &ok);
    if (!ok || list.empty()) return images;
    for (const std::string& item : Split(list, '\x02')) {
        const std::vector<std::string> fields = Split(item, '\x01');
        if (fields.size() != 3) continue;
        ImageElement e;
        e.src = fields[0];
        e.width = std::atoi(fields[1].c_str());
        e.height = std::atoi(fields[2].c_str());
        images.push_back(e);
    }
    return images;
}

// Uses the numbering of SelectImage. Changing attributes raises no input event, so the caller has
// to note the change itself.
bool CUICHtmlEditView::SetImageSize(int index, int width, int height) {
    return Run("window.mvEdit.setImageSize(" + std::to_string(index) + "," + std::to_string(width) + "," +
               std::to_string(height) + ")") == "true";
}

// The caller owns the returned menu. An entry with id 0 is a separator; command 0x8010 becomes
// item 0x10, which OnMenuCommand turns back.
wxMenu* CUICHtmlEditView::BuildContextMenu() {
    auto* menu = new wxMenu;
    for (const EditMenuItem& item : EditorContextMenu()) {
        if (item.id == 0)
            menu->AppendSeparator();
        else
            menu->Append(ItemIdOfCommand(item.id), wxString::FromUTF8(item.label));
    }
    return menu;
}

// The menu is deleted on return. That suits PopupMenu, which returns once the menu is closed, but
// a presenter must not keep the reference.
void CUICHtmlEditView::ShowContextMenu() {
    std::unique_ptr<wxMenu> menu(BuildContextMenu());
    if (menuPresenter_) {
        menuPresenter_(*menu);
        return;
    }
    PopupMenu(menu.get());
}

// A command handler, when set, gets known and unknown ids alike and has to run the command itself.
// Without one, known commands run here and other events go on to the next handler.
void CUICHtmlEditView::OnMenuCommand(wxCommandEvent& event) {
    const int id = CommandOfItemId(event.GetId());
    if (onCommand_) {
        onCommand_(id);
    } else if (FindEditCommand(id) != nullptr) {
        ExecCommand(id);
    } else {
        event.Skip();
    }
}

// Searching with rfind at position 0 tests for a prefix. The bridge selects a double-clicked
// picture before it posts, so the handler finds it selected. The coordinates of a contextmenu
// message are not read, since PopupMenu opens at the mouse pointer by default.
void CUICHtmlEditView::OnScriptMessage(wxWebViewEvent& event) {
    const std::string message = event.GetString().utf8_string();
    if (message.rfind("dblclick:", 0) == 0) {
        if (onDoubleClick_) onDoubleClick_(message == "dblclick:img");
    } else if (message.rfind("contextmenu:", 0) == 0) {
        // Shown after the script's event has returned, never inside it.
        CallAfter([this] { ShowContextMenu(); });
    } else if (message == "input") {
        if (onInput_) onInput_();
    }
}

void CUICHtmlEditView::OnLoaded(wxWebViewEvent& event) {
    // The empty page the engine starts with is not one of ours.
    if (event.GetURL() != "about:blank") ++loads_;
    event.Skip();
}

}  // namespace missivant
