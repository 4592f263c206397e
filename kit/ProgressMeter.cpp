#include "kit/ProgressMeter.h"

#include <algorithm>

namespace missivant {

void CProgressMeter::SetTotal(std::uint32_t total) {
    total_ = total;
    previousPercentage_ = 0;
    percentage_ = 0;
}

bool CProgressMeter::SetStep(std::int32_t step) {
    step_ = step;
    if (total_ == 0) {
        percentage_ = 0;
    } else {
        // Multiplied first, so that 29 of 100 is 29 and not 28.999...; truncated toward
        // zero; a step far beyond the total stays a valid int.
        const double value = static_cast<double>(step) * 100.0 / total_;
        percentage_ = static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
    }
    if (percentage_ == previousPercentage_ && step != 0) return false;
    previousPercentage_ = percentage_;
    return true;
}

int CProgressMeter::BarPosition() const {
    return std::clamp(percentage_, 0, 100);
}

}  // namespace missivant
