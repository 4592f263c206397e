#include "kit/ui/WindowFrame.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace missivant {

namespace {

GtkWidget* ToplevelWidget(const wxTopLevelWindow* window) {
    GtkWidget* widget = window != nullptr ? window->GetHandle() : nullptr;
    return widget != nullptr && GTK_IS_WINDOW(widget) ? widget : nullptr;
}

// The window's own drawing surface, when it is on the screen.
GdkWindow* ShownSurface(const wxTopLevelWindow* window) {
    GtkWidget* widget = ToplevelWidget(window);
    if (widget == nullptr || !gtk_widget_get_mapped(widget)) return nullptr;
    return gtk_widget_get_window(widget);
}

}  // namespace

bool IsOnScreen(const wxTopLevelWindow* window) {
    return ShownSurface(window) != nullptr;
}

wxRect ScreenFrameRect(const wxTopLevelWindow* window) {
    if (window == nullptr) return {};
    if (GdkWindow* surface = ShownSurface(window)) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(surface, &frame);
        if (frame.width > 0 && frame.height > 0) return {frame.x, frame.y, frame.width, frame.height};
    }
    const wxSize size = window->GetSize();
    if (GtkWidget* widget = ToplevelWidget(window)) {
        // A hidden window's contents as the toolkit will make them.
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
        if (width > 0 && height > 0) return {window->GetPosition(), wxSize(width, height)};
    }
    return {window->GetPosition(), size};
}

wxSize FrameDecorationSize(const wxTopLevelWindow* window) {
    GdkWindow* surface = ShownSurface(window);
    if (surface == nullptr) return {0, 0};
    GdkRectangle frame{};
    gdk_window_get_frame_extents(surface, &frame);
    const int width = gdk_window_get_width(surface), height = gdk_window_get_height(surface);
    if (frame.width < width || frame.height < height) return {0, 0};
    return {frame.width - width, frame.height - height};
}

wxSize ExpectedFrameSize(const wxTopLevelWindow* window, const wxTopLevelWindow* like) {
    if (window == nullptr) return {0, 0};
    wxSize size = ScreenFrameRect(window).GetSize();
    if (!window->IsShown()) size += FrameDecorationSize(like);
    return size;
}

namespace {

// The windows placed while hidden that wait for their showing (with the placing done
// again then, if any), and those that watch for it.
std::unordered_map<const wxWindow*, std::function<void()>>& PlacedWhileHidden() {
    static std::unordered_map<const wxWindow*, std::function<void()>> windows;
    return windows;
}
std::unordered_set<const wxWindow*>& WatchedForShowing() {
    static std::unordered_set<const wxWindow*> windows;
    return windows;
}

}  // namespace

void KeepPlaceWhenShown(wxWindow* window, std::function<void()> placeAgain) {
    if (window == nullptr || !window->IsTopLevel() || window->IsShown()) return;
    PlacedWhileHidden()[window] = std::move(placeAgain);
    if (!WatchedForShowing().insert(window).second) return;
    window->Bind(wxEVT_SHOW, [window](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) return;
        const auto pending = PlacedWhileHidden().find(window);
        if (pending == PlacedWhileHidden().end()) return;
        const std::function<void()> placeAgain = std::move(pending->second);
        PlacedWhileHidden().erase(pending);
        // On the screen now, and at its final size once the showing is done: placed
        // again, or the place asked for (the window's own record of it until the window
        // manager reports where the window went) asked again, as a move of a shown
        // window, which holds.
        const wxPoint asked = window->GetPosition();
        window->CallAfter([window, placeAgain, asked] {
            GtkWidget* widget = window->GetHandle();
            if (!window->IsShown() || widget == nullptr || !GTK_IS_WINDOW(widget) || !gtk_widget_get_mapped(widget))
                return;
            if (placeAgain) placeAgain();
            const wxPoint at = placeAgain ? window->GetPosition() : asked;
            gtk_window_move(GTK_WINDOW(widget), at.x, at.y);
        });
    });
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != window) return;
        PlacedWhileHidden().erase(window);
        WatchedForShowing().erase(window);
    });
}

void MoveScreenFrame(wxTopLevelWindow* window, const wxPoint& at) {
    if (window == nullptr) return;
    KeepPlaceWhenShown(window, [window, at] { MoveScreenFrame(window, at); });
    // The window's own record of its place (and its move event) first; then the move
    // itself, made even when that record, counted differently, says it is there already.
    // With the default (north-west) gravity the toolkit places the frame's corner.
    window->Move(at);
    if (GtkWidget* widget = ToplevelWidget(window)) gtk_window_move(GTK_WINDOW(widget), at.x, at.y);
}

}  // namespace missivant
