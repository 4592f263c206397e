// The page editor's action links: "Lumi-card Action" over the selection, the
// button's menu of ready-made answers, page-to-page links and the hyperlink
// command. The selection model lives in the document's script (mvLinks): a
// clicked picture is an object selection ("Control") drawn with an outline that
// is not part of the page; a caret or a selection inside a link selects that link.
#include <wx/choicdlg.h>
#include <wx/menu.h>
#include <wx/textdlg.h>

#include <algorithm>

#include "platform/UiServices.h"
#include "richpages/LinkEditing.h"
#include "richpages/LumicardStore.h"
#include "richpages/ui/HtmlEditDlg.h"
#include "richpages/ui/HtmlEditView.h"

namespace missivant {

namespace {

// Installs `window.mvLinks` once per document; a second run, or a run before the body exists,
// changes nothing. `control` is the clicked picture, and `type` answers "Control" only while the
// live selection still holds exactly that picture. `saved` is the range that `range` or
// `selection` keeps, so a modal dialog can take the focus before `paste` restores it; `paste` uses
// it up and falls back on the live selection. Ranges outside the body count as none. The outline
// hangs on the root element, outside the body, so the body's HTML never contains it.
constexpr char kSelectionScript[] = R"JS((function () {
  if (window.mvLinks || !document.body) return;
  var control = null, saved = null, outline = null;
  function body() { return document.body; }
  function inBody(n) { return !!n && body().contains(n); }
  function current() {
    var s = window.getSelection();
    if (!s.rangeCount) return null;
    var r = s.getRangeAt(0);
    return inBody(r.commonAncestorContainer) ? r : null;
  }
  function onlyImage(r) {
    if (r && r.startContainer === r.endContainer && r.endOffset - r.startOffset === 1) {
      var n = r.startContainer.childNodes[r.startOffset];
      if (n && n.nodeName === 'IMG') return n;
    }
    return null;
  }
  function select(r) { var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); }
  function drawOutline() {
    if (!control) { if (outline) outline.style.display = 'none'; return; }
    if (!outline) {
      outline = document.createElement('div');
      outline.style.cssText = 'position:absolute;pointer-events:none;box-sizing:border-box;' +
        'border:2px dashed #3875d7;z-index:2147483647;';
      document.documentElement.appendChild(outline);
    }
    var b = control.getBoundingClientRect();
    outline.style.left = (b.left + window.scrollX - 2) + 'px';
    outline.style.top = (b.top + window.scrollY - 2) + 'px';
    outline.style.width = (b.width + 4) + 'px';
    outline.style.height = (b.height + 4) + 'px';
    outline.style.display = 'block';
  }
  function setControl(img) { control = img; drawOutline(); }
  document.addEventListener('mousedown', function (e) {
    setControl(e.target && e.target.nodeName === 'IMG' && inBody(e.target) ? e.target : null);
  }, true);
  document.addEventListener('selectionchange', function () {
    if (control && onlyImage(current()) !== control) setControl(null);
  });
  window.addEventListener('resize', drawOutline);
  function anchorOf(n) {
    for (; n && n !== body(); n = n.parentNode) if (n.nodeName === 'A') return n;
    return null;
  }
  function htmlOf(r) { var d = document.createElement('div'); d.appendChild(r.cloneContents()); return d.innerHTML; }
  window.mvLinks = {
    type: function () {
      var r = current();
      if (control && onlyImage(r) === control) return 'Control';
      return !r || r.collapsed ? 'None' : 'Text';
    },
    clickImage: function (i) {
      var im = document.images[i];
      if (!im) return false;
      var r = document.createRange(); r.selectNode(im); select(r); setControl(im);
      return true;
    },
    range: function () { var r = current(); saved = r ? r.cloneRange() : null; return !!r; },
    selection: function () {
      var r = current();
      saved = null;
      if (!r) return '';
      var a = anchorOf(r.commonAncestorContainer);
      if (a) { r = document.createRange(); r.selectNode(a); select(r); }
      saved = r.cloneRange();
      return '1\u0001' + r.toString() + '\u0001' + (a ? a.outerHTML : htmlOf(r));
    },
    paste: function (h) {
      var r = saved || current();
      saved = null;
      if (!r) return false;
      body().focus();
      select(r);
      setControl(null);
      return document.execCommand('insertHTML', false, h);
    }
  };
})();)JS";

}  // namespace

const char* EditorSelectionScript() {
    return kSelectionScript;
}

// An empty answer means either that the call failed or that the document has no `mvLinks` yet.
// Neither counts as "None", which the script gives for a caret or for no range in the body.
std::string CHtmlEditDlg::GetSelectionType() {
    bool ok = false;
    const std::string type = editView_->Run("window.mvLinks ? window.mvLinks.type() : ''", &ok);
    return ok ? type : std::string();
}

// Besides reading, this changes the document's state: a caret or selection inside a link is
// widened to the whole link, and the resulting range is kept for PasteOverSelection. A plain caret
// still returns true, with both strings empty. For a picture it returns before the script's
// `selection` runs, so the kept range is not touched.
bool CHtmlEditDlg::GetSelection(std::string& text, std::string& html) {
    text.clear();
    html.clear();
    if (GetSelectionType() == "Control") return false;
    const std::string answer = editView_->Run("window.mvLinks ? window.mvLinks.selection() : ''");
    // The leading "1" and separator tell a real answer with empty text from the empty string the
    // script returns when there is no range.
    if (answer.rfind("1\x01", 0) != 0) return false;
    // The search starts behind the two-character prefix. For "1", separator, "Hi", separator,
    // "<b>Hi</b>" the second separator is at 4, so the text is the 2 characters from 2 and the
    // HTML starts at 5.
    const std::size_t split = answer.find('\x01', 2);
    if (split == std::string::npos) return false;
    text = answer.substr(2, split - 2);
    html = answer.substr(split + 1);
    return true;
}

// Unlike GetSelection this does not widen a caret inside a link, so a later paste goes in exactly
// where the caret or selection is. A false answer also drops the range kept before.
bool CHtmlEditDlg::GetSelectionRange() {
    return editView_->Run("window.mvLinks ? window.mvLinks.range() : false") == "true";
}

// Sends the HTML as a double-quoted script literal, so quotes and backslashes must be escaped or
// they would end or change it: href="x" travels as href=\"x\". The script consumes the kept range,
// so a second paste without a new GetSelection or GetSelectionRange goes to the live selection.
bool CHtmlEditDlg::PasteOverSelection(const std::string& html) {
    modified = true;
    std::string literal = "\"";
    // The byte must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative,
    // pass the test for control characters below and turn into spaces.
    for (unsigned char c : html) {
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += static_cast<char>(c);
        } else if (c < 0x20) {
            // A raw line break would end the literal with a syntax error, so it is written as an
            // escape; control characters without an escape here become a space.
            literal += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : " ";
        } else {
            literal += static_cast<char>(c);
        }
    }
    literal += '"';
    return editView_->Run("window.mvLinks ? window.mvLinks.paste(" + literal + ") : false") == "true";
}

// The functions capture the store pointer rather than the editor, so the store must outlive the
// returned services. Without a store page names come back empty, and the chooser stays whatever
// the environment supplied, possibly none.
LinkDialogServices CHtmlEditDlg::LinkServices() const {
    LinkDialogServices services;
    services.commonDataFolder = env_.commonDataFolder;
    CLumicardStore* store = env_.store;
    services.pageName = [store](std::int64_t id) {
        // The range is checked before narrowing to 32 bits; otherwise 4294967296 would become 0
        // and larger values would name some other page.
        if (store == nullptr || id <= 0 || id > 0xFFFFFFFFll) return std::string();
        return store->GetName(static_cast<std::uint32_t>(id));
    };
    services.choosePage = env_.choosePublishedPage;
    if (!services.choosePage && store != nullptr) {
        // Without the page list: a plain list of the published pages.
        services.choosePage = [store](wxWindow* parent, CFrameTabletDlg*, std::string& name,
                                      std::int64_t& id) {
            const auto entries = store->ListEntries();
            if (entries.empty()) {
                MessageBoxes().Show("There are no published Lumi-cards yet.", BoxIcon::Information);
                return false;
            }
            wxArrayString names;
            for (const auto& entry : entries) names.Add(wxString::FromUTF8(entry.second));
            const int chosen = wxGetSingleChoiceIndex("Choose a published Lumi-card", "Lumi-card Page Linker",
                                                      names, parent);
            // Cancelling gives -1; name and id are then left as the caller had them.
            if (chosen < 0) return false;
            id = entries[static_cast<std::size_t>(chosen)].first;
            name = entries[static_cast<std::size_t>(chosen)].second;
            return true;
        };
    }
    return services;
}

// GetSelection keeps the range before a dialog opens, and the paste after wxID_OK goes over that
// range, so an existing link is replaced whole instead of being nested. The button's state is
// tested here too because OnHyperlink also calls this, and LoadTemplate disables the button for
// PDF pages.
void CHtmlEditDlg::OnLumicardAction() {
    if (!editView_->IsReady() || !actionButton_->IsEnabled()) return;
    const SelectionType type = SelectionTypeOf(GetSelectionType());
    std::string text, html;
    const bool haveSelection = type != SelectionType::Control && GetSelection(text, html);
    const LumicardActionPlan plan = PlanLumicardAction(
        type, haveSelection, text, html, GetReportingCode(),
        [] { return MessageBoxes().AskOkCancel(kHiddenContentText, BoxIcon::Information) == BoxAnswer::Ok; });
    switch (plan.step) {
        case LumicardActionStep::Nothing:
            return;
        case LumicardActionStep::ImageAdvice:
            MessageBoxes().Show(kImageLinkAdviceText, BoxIcon::Information);
            return;
        case LumicardActionStep::LinkInfo: {
            CRMLinkInfoDlg dlg(this, LinkServices());
            dlg.link = plan.link;
            dlg.previewWindow = previewWindow_;
            if (RunLinkDialog(dlg) == wxID_OK) PasteOverSelection(dlg.link.BuildAnchor());
            return;
        }
        case LumicardActionStep::Selector: {
            CRMSelectorDlg dlg(this, LinkServices());
            dlg.link = plan.link;
            dlg.previewWindow = previewWindow_;
            // This route keeps its own range, opens its own dialog and pastes by itself,
            // independently of the paste below.
            dlg.insertPageLink = [this] { OnInsertPageLink(); };
            if (RunLinkDialog(dlg) == wxID_OK) PasteOverSelection(dlg.link.BuildAnchor());
            return;
        }
        case LumicardActionStep::PageLinker: {
            CRMPageLinkerDlg dlg(this, LinkServices());
            dlg.linkText = plan.link.linkText;
            dlg.pageName = LinkServices().pageName(plan.pageId);
            dlg.previewWindow = previewWindow_;
            if (RunLinkDialog(dlg) != wxID_OK) return;
            // The linker dialog hands back a page name, so the ID is looked up from it. A negative
            // result is raised to 0 before the unsigned cast, which would turn -1 into 4294967295.
            const std::int32_t id = GetLumicardIDByName(env_.richMessagesFolder, dlg.pageName);
            PasteOverSelection(PageLinkAnchor(static_cast<std::uint32_t>(std::max(0, id)), dlg.linkText));
            return;
        }
        case LumicardActionStep::Advanced: {
            CRMActionDlg dlg(this);
            dlg.link = plan.link;
            if (RunLinkDialog(dlg) == wxID_OK) PasteOverSelection(dlg.link.BuildAnchor());
            return;
        }
        case LumicardActionStep::FormattedLink: {
            // The code is asked for once and stored in the page, so later links use it without
            // asking. Cancelling leaves the page and the selection's text as they were.
            if (GetReportingCode().empty()) {
                CRMReportingCodeDlg dlg(this);
                if (RunLinkDialog(dlg) != wxID_OK) return;
                page.reportingCode = dlg.reportingCode;
                modified = true;
            }
            PasteOverSelection(FormattedSelectionLink(text, html, GetReportingCode()).BuildAnchor());
            return;
        }
    }
}

void CHtmlEditDlg::OnQuickAction() {
    if (!editView_->IsReady() || !actionButton_->IsEnabled()) return;
    wxMenu menu;
    for (const CannedMenuItem& item : CannedAnswerMenu()) {
        if (item.id == 0)
            menu.AppendSeparator();
        else
            menu.Append(ItemIdOfCommand(item.id), wxString::FromUTF8(item.label));
    }
    int chosen = wxID_NONE;
    if (chooseQuickAction) {
        chosen = chooseQuickAction(menu);
    } else {
        const wxRect button = actionButton_->GetRect();
        chosen = GetPopupMenuSelectionFromUser(menu, wxPoint(button.GetLeft(), button.GetBottom()));
    }
    // The range is kept only after an item was chosen; with no range in the body there is nowhere
    // to paste, so the choice is dropped.
    if (chosen == wxID_NONE || !GetSelectionRange()) return;
    // Menu items travel below 0x7fff (ItemIdOfCommand).
    for (const CannedMenuItem& item : CannedAnswerMenu())
        if (item.id != 0 && ItemIdOfCommand(item.id) == chosen) chosen = item.id;
    // From here `chosen` is a command ID again, mapped back by the loop above, so it can be
    // compared with the canned constants.
    if (chosen == canned::kPageLink) {
        OnInsertPageLink();
        return;
    }
    CRMActionLink link;
    if (CannedAnswerLink(chosen, GetReportingCode(), link)) PasteOverSelection(link.BuildAnchor());
}

// The range has to be kept before the dialog takes the focus. A caret is enough, as the link
// brings its own text from the dialog.
void CHtmlEditDlg::OnInsertPageLink() {
    if (!GetSelectionRange()) return;
    CRMPageLinkerDlg dlg(this, LinkServices());
    dlg.previewWindow = previewWindow_;
    if (RunLinkDialog(dlg) != wxID_OK) return;
    const std::int32_t id = GetLumicardIDByName(env_.richMessagesFolder, dlg.pageName);
    PasteOverSelection(PageLinkAnchor(static_cast<std::uint32_t>(std::max(0, id)), dlg.linkText));
}

void CHtmlEditDlg::OnHyperlink() {
    modified = true;
    std::string text, html;
    // An existing action link is edited as one. OnLumicardAction reads the selection again and
    // still gets the whole link, because this first call has already selected it.
    if (GetSelection(text, html) && html.find("rmaction.aspx") != std::string::npos) {
        OnLumicardAction();
        return;
    }
    // GetSelection fails both for a picture and for a missing range, so the type is asked for to
    // tell them apart.
    if (GetSelectionType() == "Control") {
        MessageBoxes().Show(kImageLinkAdviceText, BoxIcon::Information);
        return;
    }
    const wxString url = wxGetTextFromUser("Address of the link:", "Hyperlink", "https://", this);
    // Cancelling also gives an empty string, so both cases leave the links unchanged.
    if (url.empty()) return;
    editView_->ExecCommand(edit_cmd::kHyperlink, url.utf8_string());
}

}  // namespace missivant
