// IMessagePane: what the folder list views ask of the message pane below them
// (show the selected message, show nothing, print it). The message view
// implements it; views hold a null pane until the pane exists. UI thread only.
#pragma once

namespace missivant {

class CInboxRow;
class COutboxRow;
class CSentboxRow;

class IMessagePane {
public:
    virtual ~IMessagePane() = default;
    // A received message, a sent message, or a received message with the sent
    // message it answers (either may be null).
    virtual void ShowMessage(const CInboxRow* received, const CSentboxRow* sent, bool toolbar) = 0;
    // A queued message or a draft; null shows no message.
    virtual void ShowOutboxRow(const COutboxRow* row, bool toolbar) = 0;
    virtual void ShowNoMessage() = 0;
    virtual void PrintShown() = 0;
    virtual void PreviewShown() = 0;
};

class CNullMessagePane final : public IMessagePane {
public:
    void ShowMessage(const CInboxRow*, const CSentboxRow*, bool) override {}
    void ShowOutboxRow(const COutboxRow*, bool) override {}
    void ShowNoMessage() override {}
    void PrintShown() override {}
    void PreviewShown() override {}
    static CNullMessagePane& Instance() {
        static CNullMessagePane pane;
        return pane;
    }
};

}  // namespace missivant
