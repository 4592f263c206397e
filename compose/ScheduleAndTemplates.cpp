/*
 * Converts picker values to a time stamp and back, and serves the template dialogs by walking the
 * template store from its first record. A listed row carries the record's position together with
 * its id, so a later reload can go straight to the record and check that it is still the same one.
 * Impossible dates come back as an empty optional.
 */
#include "compose/ScheduleAndTemplates.h"

#include <ctime>

#include "kit/MessageListRows.h"
#include "storage/TemplateManager.h"
#include "storage/TextUtils.h"

namespace missivant {

std::optional<std::int64_t> MakeDeliveryTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value makes mktime work out daylight saving for that date; 0 would declare it
    // standard time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    // mktime rolls surplus days over instead of failing: 29 February 2023 becomes 1 March, so
    // tm_mday reads 1, not 29, and the date is refused.
    if (tm.tm_mday != day || tm.tm_mon != month - 1) return std::nullopt;  // 31 April and the like
    return static_cast<std::int64_t>(t);
}

std::optional<CalendarTime> LocalCalendarTime(std::int64_t t) {
    const std::time_t value = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&value, &tm)) return std::nullopt;
    return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string FormatScheduleText(std::int64_t t) {
    return "Will be delivered " + FormatDayDateTime(t);
}

std::vector<TemplateChoice> ListTemplates(CTemplateManager& templates, bool showPersonalised,
                                          bool showStandard) {
    std::vector<TemplateChoice> rows;
    CTemplateEntry entry;
    for (bool ok = templates.ReadFirstTemplate(entry); ok; ok = templates.ReadNextTemplate(entry)) {
        if (entry.IsDeleted()) continue;
        if (entry.IsBatch() ? !showPersonalised : !showStandard) continue;
        // Inserting at the front reverses the walk: records read as A, B, C are returned as C, B,
        // A.
        rows.insert(rows.begin(), TemplateChoice{entry.GetTemplateID(), entry.GetFilePosition(),
                                                 entry.GetName(), entry.GetText()});
    }
    return rows;
}

bool ReloadChosenTemplate(CTemplateManager& templates, const TemplateChoice& choice, CTemplateEntry& out) {
    CTemplateEntry entry;
    entry.SetFilePosition(choice.position);
    // The position alone does not identify a template, so the id must match too. On failure `out`
    // keeps its old contents.
    if (!templates.ReloadTemplate(entry) || entry.GetTemplateID() != choice.id || entry.IsDeleted())
        return false;
    out = entry;
    return true;
}

TemplateNameCheck CheckTemplateName(CTemplateManager& templates, std::string_view name) {
    TemplateNameCheck check;
    const std::string typed = TrimBlanks(name);
    if (typed.empty()) return check;
    check.result = TemplateNameCheck::New;
    // Both sides are lowered before comparing, so "Hello" finds "HELLO"; only the typed name is
    // trimmed first.
    const std::string wanted = LowerCaseUtf8(typed);
    CTemplateEntry entry;
    for (bool ok = templates.ReadFirstTemplate(entry); ok; ok = templates.ReadNextTemplate(entry)) {
        if (entry.IsDeleted() || LowerCaseUtf8(entry.GetName()) != wanted) continue;
        check.result = TemplateNameCheck::Exists;
        check.existingId = entry.GetTemplateID();
        check.existingPosition = entry.GetFilePosition();
        break;
    }
    return check;
}

}  // namespace missivant
