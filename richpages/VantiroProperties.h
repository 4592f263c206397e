// The logic of the reply-link properties dialog: its texts, the re-submission
// worker (joined, never detached) and what Re-submit, Cancel and the progress
// tick do. The window (richpages/ui/VantiroPropertiesDlg.h) only wires controls to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/WorkerThread.h"
#include "richpages/ReplyLink.h"

namespace missivant {

inline constexpr char kReplyLinkBrand[] = "Vantiro";
inline constexpr char kVantiroPropertiesCaption[] = "Vantiro Message Properties";
inline constexpr char kResubmittingText[] = "Re-submitting now...";
inline constexpr char kResubmittedText[] = "\nThe Internet-reply content was successfully re-submitted.";
inline constexpr char kResubmitFailedText[] = "\nWarning. The  re-submission failed. Contact support.";
inline constexpr char kCloseWhileRunningText[] =
    "Would you like to close this progress dialog?\n\nThe current content submission will continue in the "
    "background.";

class CVantiroProperties {
public:
    ~CVantiroProperties() { worker_.Join(); }

    // "Message: %d, Recipients:%d"
    static std::string HeaderText(std::int32_t messageID, std::int32_t recipients);

    // Starts the re-submission of `block` on the worker.
    void Start(std::shared_ptr<ResubmitBlock> block);
    bool IsRunning() const { return worker_.IsRunning(); }
    bool HasStarted() const { return block_ != nullptr; }
    // The progress position after one more tick (0..99, wrapping).
    int Tick() { return position_ = (position_ + 1) % 100; }
    // After the worker ended: joins it and gives the status text and whether it succeeded.
    bool Finish(std::string& statusText);

    // Cancel pressed: true when the dialog should ask kCloseWhileRunningText first.
    bool CloseNeedsQuestion() const { return IsRunning(); }
    // The user chose to close while the worker runs: the dialog ends once it has finished.
    void SetClosePending() { closePending_ = true; }
    bool ClosePending() const { return closePending_; }

private:
    WorkerThread worker_;
    std::shared_ptr<ResubmitBlock> block_;
    int position_ = 0;
    bool closePending_ = false;
};

}  // namespace missivant
