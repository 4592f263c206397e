// What the "Remind Me" dialog decides, without its window: the when-presets built
// once from the clock, the delivery time of a preset, the counter, the first-use
// tip and its counter (TTC_RemindMe), the user's own number resolved into the one
// recipient, and the build of the scheduled message for that number (BuildReminder)
// before it is handed to the Outbox (Send). Messages go through MessageBoxes().
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compose/ComposeBase.h"
#include "compose/ScheduleAndTemplates.h"

namespace missivant {

class CContactStores;
class COutboxManager;

inline constexpr char kRemindMeCustomPreset[] = "<Custom Date/Time>";
inline constexpr char kRemindMeTipTitle[] = "Remind Me";
inline constexpr char kRemindMeTipText[] =
    "Send a scheduled reminder to yourself.\n\nReminders are sent immediately but will only be delivered\nto "
    "the mobile phone at the scheduled date and time.\n\nType your Reminder Text, select a delivery date and "
    "time, then click Send.";

// The presets for the local time of `now`: "<Custom Date/Time>", "Today %Hh00" for
// every hour after the current one up to 23, "Tomorrow %Hh00" for 01 to 23.
std::vector<std::string> BuildRemindMePresets(std::int64_t now);
// The local date and time a preset stands for (minutes and seconds 0); nothing for
// "<Custom Date/Time>" or a text that is no preset.
std::optional<CalendarTime> RemindMePresetTime(const std::string& preset, std::int64_t now);

struct RemindMeServices {
    COutboxManager* outbox = nullptr;
    CContactStores* stores = nullptr;
    std::string dataFolder;
};

class CRemindMeLogic {
public:
    enum class Outcome {
        Queued,
        EmptyText,
        TooLong,
        NoMessageId,
        NoDestination,
        ContactIndexMissing,
        ContactUnreadable,
        SideFileFailed,
        NoScheduleTime,
        QueueFailed,
    };

    explicit CRemindMeLogic(RemindMeServices services);

    // The dialog opens: the presets from the clock, the tip armed while
    // TTC_RemindMe is 1 or less, the own number resolved. False (after the warning)
    // when a number is set but cannot be resolved: Send stays disabled.
    bool Open();
    const std::vector<std::string>& GetPresets() const { return presets_; }
    // The pickers' date and time for preset `index`; nothing for index 0 or a bad one.
    std::optional<CalendarTime> PresetTime(int index) const;
    bool IsSendEnabled() const { return sendEnabled_; }

    // "%d characters available" for the body as typed.
    static std::string CounterText(const std::u16string& typed);

    // The tip: shown (and remembered) only while armed and the body is empty.
    bool ShouldShowTip(bool bodyEmpty);
    void DisarmTip() { tipArmed_ = false; }
    bool IsTipArmed() const { return tipArmed_; }
    bool WasTipShown() const { return tipShown_; }

    // Builds the row from the body and the pickers' delivery time (nothing when the
    // pickers gave no valid value): validation, message id, recipient file, row.
    Outcome BuildReminder(const std::u16string& typed, const std::optional<std::int64_t>& deliveryTime);
    // BuildReminder, then the Outbox; a sent reminder with the tip shown counts in
    // TTC_RemindMe. Queued means the dialog closes.
    Outcome Send(const std::u16string& typed, const std::optional<std::int64_t>& deliveryTime);

    CComposeBase& GetBase() { return base_; }
    const COutboxRow& GetRow() const { return base_.row; }
    // Test seam: asked before each side file is written.
    void SetWriteHook(std::function<bool(const std::string&)> hook) { writeHook_ = std::move(hook); }

private:
    RemindMeServices services_;
    CComposeBase base_;
    std::vector<std::string> presets_;
    std::int64_t openedAt_ = 0;
    bool sendEnabled_ = true;
    bool tipArmed_ = false;
    bool tipShown_ = false;
    std::function<bool(const std::string&)> writeHook_;
};

}  // namespace missivant
