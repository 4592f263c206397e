// What the schedule, template-selection and template-name dialogs decide, without
// their windows: the delivery time built from the pickers, the schedule text of a
// compose window, the templates a selection offers, and the name check before a
// message is saved as a template.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/TemplateEntry.h"

namespace missivant {

class CTemplateManager;

// The delivery time (seconds since 1970 UTC) of a local calendar time, daylight
// saving decided by the system; nothing when a part is out of range (year from 1900,
// month 1-12, day 1-31, hour 0-23, minute and second 0-59) or the day does not exist.
std::optional<std::int64_t> MakeDeliveryTime(int year, int month, int day, int hour, int minute, int second);

// The local calendar time of a delivery time, for the pickers.
struct CalendarTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
std::optional<CalendarTime> LocalCalendarTime(std::int64_t t);

// "Will be delivered <weekday> %Y/%m/%d %H:%M:%S" in local time.
std::string FormatScheduleText(std::int64_t t);

// The schedule dialog's state: the pickers are enabled exactly while scheduled.
struct ScheduleChoice {
    bool scheduled = false;
    std::int64_t deliveryTime = 0;
    bool PickersEnabled() const { return scheduled; }
};

// One row of the template selection.
struct TemplateChoice {
    std::int32_t id = 0;
    std::int32_t position = 0;
    std::string name;
    std::string text;
};
// The live templates of the offered kinds (personalised, standard), newest record
// first (the file's order reversed).
std::vector<TemplateChoice> ListTemplates(CTemplateManager& templates, bool showPersonalised,
                                          bool showStandard);
// The chosen template read again at its position; false (stay open) when the record
// there is no longer that template or is deleted.
bool ReloadChosenTemplate(CTemplateManager& templates, const TemplateChoice& choice, CTemplateEntry& out);

// The name check of "Save Template".
struct TemplateNameCheck {
    enum Result { Empty, New, Exists } result = Empty;
    std::int32_t existingId = 0;
    std::int32_t existingPosition = 0;
};
// Empty for a blank name; Exists with the first live template whose name equals
// `name` ignoring case; else New. Deleted templates are never matched, so one is
// neither overwritten nor revived.
TemplateNameCheck CheckTemplateName(CTemplateManager& templates, std::string_view name);

}  // namespace missivant
