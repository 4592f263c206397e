// IMessagePanePrinter: what the sent item results dialog needs of the message
// pane to print or preview a recipient report: the pane's list of recipient lines
// (one text per recipient), the flag that keeps the pane's own recipient results
// out of the printout, the message it shows, and print / print preview. The
// message pane implements it while it exists; without a pane, the null printer
// says it is not available and printing does nothing. UI thread only.
#pragma once

#include <string>

namespace missivant {

class CSentboxRow;

class IMessagePanePrinter {
public:
    // Kind of message the pane shows when it shows a sent message.
    static constexpr int kSentMessageKind = 3;

    virtual ~IMessagePanePrinter() = default;
    // Whether the pane exists; nothing else is called while it does not.
    virtual bool IsAvailable() = 0;
    // Set: print and preview take the recipient lines given here instead of loading
    // the message's own recipient results.
    virtual void SetSkipRecipientResults(bool skip) = 0;
    virtual void ClearRecipientLines() = 0;
    virtual void AddRecipientLine(const std::string& line) = 0;
    virtual int GetRecipientLineCount() = 0;
    virtual void SetShownMessageKind(int kind) = 0;
    // The text of the message the pane shows now.
    virtual std::string GetShownMessageText() = 0;
    virtual void ShowSentRow(const CSentboxRow& row) = 0;
    virtual void Print() = 0;
    virtual void PrintPreview() = 0;
};

class CNullMessagePanePrinter final : public IMessagePanePrinter {
public:
    bool IsAvailable() override { return false; }
    void SetSkipRecipientResults(bool) override {}
    void ClearRecipientLines() override {}
    void AddRecipientLine(const std::string&) override {}
    int GetRecipientLineCount() override { return 0; }
    void SetShownMessageKind(int) override {}
    std::string GetShownMessageText() override { return {}; }
    void ShowSentRow(const CSentboxRow&) override {}
    void Print() override {}
    void PrintPreview() override {}
    static CNullMessagePanePrinter& Instance() {
        static CNullMessagePanePrinter instance;
        return instance;
    }
};

}  // namespace missivant
