// IManagedView: what the view manager asks of every view it keeps (filled flag,
// fill, item count, selection, the message view's clearing). It lives in the kit
// so that the views of every subsystem can answer it.
#pragma once

namespace missivant {

class IManagedView {
public:
    virtual ~IManagedView() = default;
    // Whether the view has been filled from its store, and filling it.
    virtual bool IsLoaded() = 0;
    virtual void Load() = 0;
    // Marks it not filled (it is filled again when next shown).
    virtual void MarkNotLoaded() {}
    // The rows the view shows; kNotAList for a page that shows no list (the status
    // bar then shows no count).
    virtual int GetItemCount() = 0;
    static constexpr int kNotAList = -1;
    // Clears the list's selection (a list view shown again starts unselected).
    virtual void ClearSelection() {}
    // Empties the view (the message view, before another list view is shown).
    virtual void ClearContent() {}
};

}  // namespace missivant
