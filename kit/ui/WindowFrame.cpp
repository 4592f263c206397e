#include "kit/ui/WindowFrame.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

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

void KeepPlaceWhenShown(wxWindow* window) {
    if (window == nullptr || !window->IsTopLevel() || window->IsShown()) return;
    GtkWidget* widget = window->GetHandle();
    if (widget != nullptr && GTK_IS_WINDOW(widget) && !gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
}

void MoveScreenFrame(wxTopLevelWindow* window, const wxPoint& at) {
    if (window == nullptr) return;
    KeepPlaceWhenShown(window);
    // The window's own record of its place (and its move event) first; then the move
    // itself, made even when that record, counted differently, says it is there already.
    // With the default (north-west) gravity the toolkit places the frame's corner.
    window->Move(at);
    if (GtkWidget* widget = ToplevelWidget(window)) gtk_window_move(GTK_WINDOW(widget), at.x, at.y);
}

}  // namespace missivant
