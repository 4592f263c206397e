// Conversation windows without their windows: which conversation a window shows
// (CConversationFilter), one message bubble (CConversationItem), and the one
// registry of open conversation windows (CConversationWindows), which opens them,
// gives each a background colour, hands every new incoming message and every
// delivery-status change to the windows that show it, and closes them. The
// registry reaches its windows only through IConversationWindow, so its rules are
// tested headless. UI thread only.
//
//   CConversationWindows windows;                  // one for the whole run
//   windows.SetWindowFactory(makeWindow);          // the windows' library
//   windows.SetStatusPane(setMessageText);         // the main window's message pane
//   windows.Open(filter, parent);                  // Show Conversation
//   windows.AddItem(item);                         // a new Inbox row, a send
//   windows.Close();                               // every window, at exit
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/ConversationLayout.h"
#include "storage/ContactEntry.h"

class wxWindow;

namespace missivant {

// The conversation a window shows: the contact's id and the contact as the opener
// knew it (the Inbox fills in the sender's number only).
struct CConversationFilter {
    std::uint32_t contactId = 0;
    std::int32_t reserved = 0;
    CContactEntry contact;
    // Opened from an Inbox message: its id (the window shows it even when it
    // answers nothing sent); 0 otherwise.
    std::int32_t inboxMessageId = 0;
};

// One message bubble. Colours are red, green, blue.
struct CConversationItem {
    static constexpr int kNew = 0;
    static constexpr int kOutgoing = 1;
    static constexpr int kIncoming = 2;

    std::string text;
    ConvRect rect;
    int direction = kNew;
    std::uint32_t contactId = 0;
    std::int32_t messageId = 0;
    std::string timeLabel;  // FormatDayDateTime: "Thr 2024/01/04 09:30:00"
    int status = 0;         // outgoing: the delivery status summary (0 awaiting a report)
    ConvColour frameColour{240, 240, 240};
    ConvColour bubbleColour{128, 128, 128};
    ConvColour footerTextColour{0, 0, 0};
    ConvColour textColour{0, 0, 0};

    // Set the direction and the four colours, nothing else.
    void SetOutgoing();
    void SetIncoming();
    // The bubble as the conversation view keeps it.
    ConversationEntry ToEntry() const;

    bool operator==(const CConversationItem&) const = default;
};

// The background of the window opened while `openBefore` windows are open (a
// table of ten colours, repeating).
ConvColour ConversationBackgroundColour(int openBefore);

// One open conversation window as the registry sees it.
class IConversationWindow {
public:
    virtual ~IConversationWindow() = default;
    // Title, recipient and history of the conversation.
    virtual void SetFilter(const CConversationFilter& filter) = 0;
    virtual void SetBackgroundColor(const ConvColour& colour) = 0;
    virtual void ShowWindow() = 0;
    virtual std::uint32_t GetContactId() const = 0;
    // Appends a copy, lays out, repaints and scrolls to the end.
    virtual void AppendItem(const CConversationItem& item) = 0;
    // The first item of that message id takes the status; false when none has it.
    virtual bool SetItemStatus(std::int32_t messageId, int status) = 0;
    // Ends the window on screen and deletes it (it has left the registry already).
    virtual void DestroyWindow() = 0;
};

class CConversationWindows {
public:
    // Makes and creates a hidden window owned by `parent`; nullptr when it could not
    // be created (its view included).
    using WindowFactory =
        std::function<IConversationWindow*(CConversationWindows& registry, wxWindow* parent)>;

    CConversationWindows() = default;
    CConversationWindows(const CConversationWindows&) = delete;
    CConversationWindows& operator=(const CConversationWindows&) = delete;

    void SetWindowFactory(WindowFactory factory) { factory_ = std::move(factory); }
    // The main window's status-bar message pane (the windows' toolbar prompts go there).
    void SetStatusPane(std::function<void(const std::string&)> setMessageText) {
        statusPane_ = std::move(setMessageText);
    }

    // A new window for the filter's contact (never an existing one), coloured by
    // the number of windows open before it, then shown. nullptr when it could not
    // be made.
    IConversationWindow* Open(const CConversationFilter& filter, wxWindow* parent);
    // Closes `window`, or every window with nullptr, walking from the last opened;
    // a window not in the list changes nothing. The status pane is emptied after.
    void Close(IConversationWindow* window = nullptr);
    // Appends the item to every window of the item's contact, in opening order. 0.
    int AddItem(const CConversationItem& item);
    // The status of the first item with `messageId`, in every window.
    void UpdateItemStatus(std::int32_t messageId, int status);
    int GetCount() const { return static_cast<int>(windows_.size()); }
    const std::vector<IConversationWindow*>& GetWindows() const { return windows_; }

private:
    WindowFactory factory_;
    std::function<void(const std::string&)> statusPane_;
    std::vector<IConversationWindow*> windows_;  // opening order, not owned while open
};

}  // namespace missivant
