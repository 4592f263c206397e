#include "compose/RemindMe.h"

#include <cstdio>
#include <ctime>

#include "compose/ComposeBoxes.h"
#include "compose/OneRecipientMessage.h"
#include "compose/RecipientResolving.h"
#include "contacts/ContactStores.h"
#include "gateway/OutboxManager.h"
#include "gateway/ServiceContext.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "res/StringTable.h"
#include "storage/ResourceLibrary.h"
#include "storage/SettingsFile.h"
#include "storage/TextUtils.h"

namespace missivant {

namespace {

void Show(const std::string& text, BoxIcon icon) {
    MessageBoxes().Show(text, icon, ProductTitle());
}

// The own number is a number: nobody is asked to choose.
class CNoChoice final : public IRecipientChooser {
public:
    std::optional<RecipientCandidate> Choose(const std::string&, const std::vector<RecipientCandidate>&,
                                             bool) override {
        return std::nullopt;
    }
};

std::optional<std::tm> LocalTm(std::int64_t t) {
    const std::time_t time = static_cast<std::time_t>(t);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return std::nullopt;
    return local;
}

}  // namespace

std::vector<std::string> BuildRemindMePresets(std::int64_t now) {
    std::vector<std::string> presets{kRemindMeCustomPreset};
    const std::optional<std::tm> local = LocalTm(now);
    const int hour = local ? local->tm_hour : -1;
    for (int h = hour + 1; h <= 23; ++h) presets.push_back(FormatText("Today %02dh00", h));
    for (int h = 1; h <= 23; ++h) presets.push_back(FormatText("Tomorrow %02dh00", h));
    return presets;
}

std::optional<CalendarTime> RemindMePresetTime(const std::string& preset, std::int64_t now) {
    int dayOffset = 0;
    std::size_t hourAt = 0;
    if (preset.rfind("Today ", 0) == 0) {
        hourAt = 6;
    } else if (preset.rfind("Tomorrow ", 0) == 0) {
        hourAt = 9;
        dayOffset = 1;
    } else {
        return std::nullopt;
    }
    if (preset.size() < hourAt + 2) return std::nullopt;
    const char tens = preset[hourAt], ones = preset[hourAt + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
    const int hour = (tens - '0') * 10 + (ones - '0');
    std::optional<std::tm> local = LocalTm(now);
    if (!local || hour > 23) return std::nullopt;
    // The next calendar day: mktime rolls the month and the year over.
    std::tm day{};
    day.tm_year = local->tm_year;
    day.tm_mon = local->tm_mon;
    day.tm_mday = local->tm_mday + dayOffset;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    if (std::mktime(&day) == static_cast<std::time_t>(-1)) return std::nullopt;
    CalendarTime time;
    time.year = day.tm_year + 1900;
    time.month = day.tm_mon + 1;
    time.day = day.tm_mday;
    time.hour = hour;
    return time;
}

CRemindMeLogic::CRemindMeLogic(RemindMeServices services) : services_(std::move(services)) {
    base_.mode = kComposeNew;
}

bool CRemindMeLogic::Open() {
    CSettingsFile& settings = GetSettingsFile();
    tipArmed_ = settings.GetInt(settings_keys::kTTC_RemindMe) <= 1;
    tipShown_ = false;
    openedAt_ = GetClock().Now();
    presets_ = BuildRemindMePresets(openedAt_);
    sendEnabled_ = true;
    base_.toContactIds.clear();
    const std::string own =
        NormalizeMobileNumber(settings.GetCountryCode(), settings.GetValue(settings_keys::kCellPhoneNo));
    if (own.empty()) return true;  // no number: Send explains it
    CNoChoice noChoice;
    ResolvedLine resolved;
    if (services_.stores != nullptr) resolved = ResolveToLine(*services_.stores, own, noChoice);
    if (!resolved.allResolved || resolved.ids.empty()) {
        Show(
            "Warning. Unable to determine your destination mobile number.\n\nPlease ensure that this has "
            "been "
            "specified in the Account screen available from the Settings menu.",
            BoxIcon::Information);
        sendEnabled_ = false;
        return false;
    }
    base_.toContactIds = resolved.ids;
    base_.toText = resolved.text;
    base_.row.recipientsText = resolved.text;
    return true;
}

std::optional<CalendarTime> CRemindMeLogic::PresetTime(int index) const {
    if (index <= 0 || index >= static_cast<int>(presets_.size())) return std::nullopt;
    return RemindMePresetTime(presets_[static_cast<std::size_t>(index)], openedAt_);
}

std::string CRemindMeLogic::CounterText(const std::u16string& typed) {
    const GsmTextAnalysis analysis = AnalyzeGsmText(typed);
    const int limit = analysis.unicode ? kUnicodeMessageChars : GetServiceContext().GetMaxMessageChars();
    const int used = static_cast<int>(typed.size()) + (analysis.unicode ? 0 : analysis.escapeCount);
    return FormatText("%d characters available", limit - used);
}

bool CRemindMeLogic::ShouldShowTip(bool bodyEmpty) {
    if (!tipArmed_ || !bodyEmpty) return false;
    tipShown_ = true;
    return true;
}

CRemindMeLogic::Outcome CRemindMeLogic::BuildReminder(const std::u16string& typed,
                                                      const std::optional<std::int64_t>& deliveryTime) {
    const OneRecipientText measured = MeasureOneRecipientText(typed);
    if (measured.Empty()) {
        Show("Please type the reminder you wish to send.", BoxIcon::Information);
        return Outcome::EmptyText;
    }
    if (measured.TooLong()) {
        Show(OneRecipientTooLongText(measured), BoxIcon::Information);
        return Outcome::TooLong;
    }
    COutboxRow& row = base_.row;
    if (row.messageId == 0 && services_.outbox != nullptr)
        row.messageId = static_cast<std::int32_t>(services_.outbox->GetNextMessageId());
    if (row.messageId == 0) return Outcome::NoMessageId;
    if (base_.toContactIds.size() != 1) {
        Show(
            "This reminder cannot be sent because no destination mobile number exists. Ensure that your "
            "mobile "
            "number has been entered using the Settings menu option.",
            BoxIcon::Information);
        return Outcome::NoDestination;
    }
    const std::uint32_t contactId = base_.toContactIds.front();
    std::int32_t position = 0;
    if (services_.stores == nullptr || !services_.stores->Contacts().GetIndex().Lookup(contactId, position)) {
        Show(FormatText(
                 "An error occurred trying to access the following contact index ID %d. Unable to send this "
                 "message.",
                 static_cast<int>(contactId)),
             BoxIcon::Warning);
        return Outcome::ContactIndexMissing;
    }
    CContactEntry contact;
    if (!services_.stores->Contacts().FindContactByID(contactId, contact, false)) {
        Show(FormatText("An error occurred trying to access the following contact ID %d. Unable to send this "
                        "message.",
                        static_cast<int>(contactId)),
             BoxIcon::Warning);
        return Outcome::ContactUnreadable;
    }
    if (!WriteOneRecipientFiles(services_.dataFolder, row, measured, contactId, contact.GetFormattedNumber(),
                                writeHook_))
        return Outcome::SideFileFailed;
    if (!deliveryTime) {
        Show("Unable to determine scheduled date and time.", BoxIcon::Warning);
        return Outcome::NoScheduleTime;
    }
    row.scheduledFlag = 1;
    row.scheduledTime = *deliveryTime;
    row.messageClass = COutboxRow::kDefaultMessageClass;
    row.timeStamp = GetClock().Now();
    return Outcome::Queued;
}

CRemindMeLogic::Outcome CRemindMeLogic::Send(const std::u16string& typed,
                                             const std::optional<std::int64_t>& deliveryTime) {
    const Outcome built = BuildReminder(typed, deliveryTime);
    if (built != Outcome::Queued) return built;
    if (services_.outbox == nullptr || !services_.outbox->AddRow(base_.row)) return Outcome::QueueFailed;
    if (tipShown_) {
        CSettingsFile& settings = GetSettingsFile();
        settings.SetInt(settings_keys::kTTC_RemindMe, settings.GetInt(settings_keys::kTTC_RemindMe) + 1);
    }
    return Outcome::Queued;
}

}  // namespace missivant
