// CViewRegistry: the views of which there is one per named item (a group, an
// external source, a linked folder), kept by the name they were registered under,
// in the order added. The registry does not own the views: it hands a view to its
// `destroy` callback when it removes it. A view type provides
// GetRegisteredName() and SetRegisteredName(name) (and SetRegisteredIndex(i) for
// registries that stamp an index).
//
// Names are compared exactly: two groups whose names differ only in letter case
// have two views. The current name (and index) is what the navigation pane set
// before it asked for the item's view; a view added is stamped with it. A rename
// of the item moves its view to the new name. UI thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace missivant {

template <class View>
class CViewRegistry {
public:
    using Destroy = std::function<void(View*)>;

    // `emptyMeansCurrent`: FindView with an empty name looks for the current name.
    explicit CViewRegistry(bool emptyMeansCurrent = false, Destroy destroy = {})
        : emptyMeansCurrent_(emptyMeansCurrent), destroy_(std::move(destroy)) {}

    void SetDestroy(Destroy destroy) { destroy_ = std::move(destroy); }
    void SetCurrentName(const std::string& name) { currentName_ = name; }
    const std::string& GetCurrentName() const { return currentName_; }
    void SetCurrentIndex(int index) { currentIndex_ = index; }
    int GetCurrentIndex() const { return currentIndex_; }

    // Stamps the view with the current name and appends it; false for a null view.
    bool AddView(View* view) {
        if (view == nullptr) return false;
        view->SetRegisteredName(currentName_);
        if constexpr (requires(View * v) { v->SetRegisteredIndex(0); })
            view->SetRegisteredIndex(currentIndex_);
        views_.push_back(view);
        return true;
    }

    // The first view registered under `name`; on a match the name passed becomes the
    // current name. Null when none matches (the current name unchanged).
    View* FindView(const std::string& name) {
        const std::string& wanted = name.empty() && emptyMeansCurrent_ ? currentName_ : name;
        const auto it = Find(wanted);
        if (it == views_.end()) return nullptr;
        currentName_ = name;
        return *it;
    }
    // The same without changing the current name.
    View* Peek(const std::string& name) const {
        for (View* view : views_)
            if (view->GetRegisteredName() == name) return view;
        return nullptr;
    }

    // Removes (and destroys) the first view registered under `name`; false when none was.
    bool RemoveView(const std::string& name) {
        const auto it = Find(name);
        if (it == views_.end()) return false;
        View* view = *it;
        views_.erase(it);
        if (destroy_) destroy_(view);
        return true;
    }
    // Forgets a view without destroying it (a view that is being destroyed).
    void Forget(View* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }

    // The view of `oldName` is found under `newName` from now on (the current name
    // follows when it was the old one). False when no view carried the old name.
    bool RenameView(const std::string& oldName, const std::string& newName) {
        const auto it = Find(oldName);
        if (it == views_.end()) return false;
        (*it)->SetRegisteredName(newName);
        if (currentName_ == oldName) currentName_ = newName;
        return true;
    }

    int GetCount() const { return static_cast<int>(views_.size()); }
    View* At(int index) const { return views_[static_cast<std::size_t>(index)]; }
    const std::vector<View*>& Views() const { return views_; }

private:
    typename std::vector<View*>::iterator Find(const std::string& name) {
        return std::find_if(views_.begin(), views_.end(),
                            [&name](View* view) { return view->GetRegisteredName() == name; });
    }

    bool emptyMeansCurrent_;
    Destroy destroy_;
    std::vector<View*> views_;
    std::string currentName_;
    int currentIndex_ = 0;
};

}  // namespace missivant
