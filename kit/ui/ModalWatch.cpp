/*
 * Keeps the open modal dialogs in order of opening; Exit removes the latest matching entry and
 * ignores an unknown dialog.
 */
#include "kit/ui/ModalWatch.h"

#include <algorithm>

namespace missivant {

int CModalWatch::Enter(wxDialog* dialog) {
    open_.push_back(dialog);
    return wxID_NONE;  // the dialog shows as usual
}

void CModalWatch::Exit(wxDialog* dialog) {
    if (const auto it = std::find(open_.rbegin(), open_.rend(), dialog); it != open_.rend())
        open_.erase(std::next(it).base());
}

}  // namespace missivant
