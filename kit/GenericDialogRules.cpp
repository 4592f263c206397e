/*
 * Turns a prompt request into plain layout data, turns the way a prompt closed into an answer, and
 * keeps the cancel state of a progress display. Layout and End share nothing but the request: both
 * branch on informMode, so End must get the same request the layout was built from.
 */
#include "kit/GenericDialogRules.h"

namespace missivant {

CPromptLayout CPromptRules::Layout(const PromptRequest& request) {
    CPromptLayout layout;
    if (request.systemIcon != BoxIcon::None) {
        layout.iconSource = PromptIconSource::System;
        layout.systemIcon = request.systemIcon;
    } else if (request.resourceIconId != 0) {
        layout.iconSource = PromptIconSource::Resource;
        layout.resourceIconId = request.resourceIconId;
    }
    layout.title = request.caption;
    layout.heading = request.heading;
    layout.text = request.text;
    if (request.informMode) {
        layout.checkLabel = kTellAgainLabel;
        // The first caption is still filled in below although the button is hidden.
        layout.firstButtonShown = false;
        layout.firstButtonCaption = request.okCaption.empty() ? kDefaultFirstCaption : request.okCaption;
        layout.secondButtonCaption = kNoticeButton;
    } else {
        layout.checkLabel = kAskAgainLabel;
        layout.firstButtonCaption = request.okCaption.empty() ? kDefaultFirstCaption : request.okCaption;
        layout.secondButtonCaption =
            request.cancelCaption.empty() ? kDefaultSecondCaption : request.cancelCaption;
    }
    return layout;
}

PromptResult CPromptRules::End(const PromptRequest& request, PromptEnd how, bool checked) {
    PromptResult result;
    result.checked = checked;
    // Parsed as (FirstButton or informMode) ? Ok : Cancel, so Escape gives Ok in a notice and
    // Cancel in a question.
    result.answer = how == PromptEnd::FirstButton || request.informMode ? BoxAnswer::Ok : BoxAnswer::Cancel;
    return result;
}

bool CUIProgressState::RequestCancel() {
    if (hideCancel_) return false;
    cancelRequested_ = true;
    return true;
}

void CUIProgressState::SetMessage(const std::string& text, bool hideCancel) {
    message_ = text;
    // One-way: a later false leaves Cancel hidden, and RequestCancel keeps refusing.
    if (hideCancel) hideCancel_ = true;
}

}  // namespace missivant
