// What happens when the receive thread has stored a new Inbox row: the receive
// schedule starts over (polling becomes frequent again) and the message goes to
// every open conversation window of its sender. The conversation windows are
// reached through IConversationWindows; until they exist the null windows (none
// open) take it. The row is read again at its record position, so the notice
// works whether or not the Inbox list was ever filled. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "compose/ConversationWindows.h"

namespace missivant {

class CInboxManager;
class CInboxRow;

class IConversationWindows {
public:
    virtual ~IConversationWindows() = default;
    virtual int GetWindowCount() = 0;
    // Appends the item to every open window of the item's contact.
    virtual void AddItem(const CConversationItem& item) = 0;
    // Sets a message's new status in every open window.
    virtual void UpdateItemStatus(std::int32_t messageId, int status) = 0;
};

class CNullConversationWindows final : public IConversationWindows {
public:
    int GetWindowCount() override { return 0; }
    void AddItem(const CConversationItem&) override {}
    void UpdateItemStatus(std::int32_t, int) override {}
    static CNullConversationWindows& Instance();
};

// The registry of the open conversation windows as the notice's windows.
class CConversationWindowsLink final : public IConversationWindows {
public:
    explicit CConversationWindowsLink(CConversationWindows& windows) : windows_(windows) {}
    int GetWindowCount() override { return windows_.GetCount(); }
    void AddItem(const CConversationItem& item) override { windows_.AddItem(item); }
    void UpdateItemStatus(std::int32_t messageId, int status) override {
        windows_.UpdateItemStatus(messageId, status);
    }

private:
    CConversationWindows& windows_;
};

// The incoming conversation item of a received row: its text, the sender's
// contact id, the row's id and its time as FormatDayDateTime writes it.
CConversationItem MakeIncomingItem(const CInboxRow& row);
// Reads the Inbox row at `position` again (under the manager's file lock); false
// unless the record there still carries `messageId`.
bool ReloadInboxRow(CInboxManager& inbox, std::int32_t position, std::int32_t messageId, CInboxRow& row);

class CIncomingMessageNotice {
public:
    using RowReader = std::function<bool(std::int32_t position, std::int32_t messageId, CInboxRow& row)>;

    void SetScheduleReset(std::function<void()> reset) { resetSchedule_ = std::move(reset); }
    void SetRowReader(RowReader reader) { readRow_ = std::move(reader); }
    // nullptr: the null windows.
    void SetConversationWindows(IConversationWindows* windows) {
        windows_ = windows != nullptr ? windows : &CNullConversationWindows::Instance();
    }
    IConversationWindows& GetConversationWindows() { return *windows_; }

    // A new Inbox row at record `position` (-1: unknown) with `messageId`. True when
    // its item went to the conversation windows.
    bool OnIncomingMessage(std::int32_t position, std::int32_t messageId);

private:
    std::function<void()> resetSchedule_;
    RowReader readRow_;
    IConversationWindows* windows_ = &CNullConversationWindows::Instance();
};

}  // namespace missivant
