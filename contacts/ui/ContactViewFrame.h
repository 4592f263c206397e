// IContactViewFrame: what the contact views ask of the main window for their
// message commands: a compose window addressed to the selected contacts (or
// groups) and the Find and Manage window, plain or preset to the messages of one
// contact. The frame session installs one on the contact view factory; until then
// (and in tests that install none) the null default offers none of the commands.
// UI thread only.
#pragma once

namespace missivant {

class CContactEntry;
class IQVRXContactCollection;
class IQVRXGroupCollection;

// The compose window a message command opens.
enum class ContactMessageKind {
    Standard,      // the extended compose window
    Personalised,  // the personalised window
    ReplyLink,     // the reply-link window (the link token among the tokens)
    ReplyLinkAuto  // the second reply-link window (the link appended to every message)
};

class IContactViewFrame {
public:
    virtual ~IContactViewFrame() = default;
    // Whether a real frame is installed (the views offer the commands only then).
    virtual bool IsAvailable() const { return false; }
    // A new compose window whose To line holds the display texts of the contacts the
    // collection hands out, joined by "; ".
    virtual void NewMessageToContacts(IQVRXContactCollection& /*contacts*/, ContactMessageKind /*kind*/) {}
    // The same with the names of the groups.
    virtual void NewMessageToGroups(IQVRXGroupCollection& /*groups*/, bool /*personalised*/) {}
    // The Find and Manage window preset to the messages of `contact` (its display
    // text as the value); plain when `contact` is null.
    virtual void FindMessages(const CContactEntry* /*contact*/) {}
};

}  // namespace missivant
