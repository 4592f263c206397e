// The step arithmetic of the progress dialog: a whole-number percentage of the
// total, and the rule that the dialog repaints (and pumps pending events) only
// when that percentage changes or the step is 0, so loops over thousands of
// records may report every record. Owned by the progress dialog; no UI here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/UiServices.h"

namespace missivant {

class CProgressMeter {
public:
    // Stores the total number of steps and resets both percentages to 0.
    void SetTotal(std::uint32_t total);
    // Sets the current step; true when the display must repaint (move the bar to
    // BarPosition(), come to the top and pump pending events).
    bool SetStep(std::int32_t step);

    std::uint32_t GetTotal() const { return total_; }
    std::int32_t GetStep() const { return step_; }
    // step / total x 100, truncated; 0 when the total is 0.
    int GetPercentage() const { return percentage_; }
    // The percentage kept within the bar's range 0 to 100.
    int BarPosition() const;

private:
    std::uint32_t total_ = 0;
    std::int32_t step_ = 0;
    int previousPercentage_ = 0;
    int percentage_ = 0;
};

// The progress of a command over many list rows (delete, move, mark, restore):
// the progress display with `text` and one step per row, shown only when there are
// at least kShownFrom rows (fewer take well under a second), closed at the end of
// the scope.
class CRowsProgress {
public:
    static constexpr int kShownFrom = 20000;

    CRowsProgress(const std::string& text, int rows) {
        if (rows >= kShownFrom) guard_.emplace(text, rows);
    }
    void Step() {
        if (guard_) Progress().Update(++step_);
    }
    bool IsShown() const { return guard_.has_value(); }

private:
    std::optional<ProgressGuard> guard_;
    int step_ = 0;
};

}  // namespace missivant
