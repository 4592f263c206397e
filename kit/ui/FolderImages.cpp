/*
 * Draws the small status images for folder lists in code and returns them as an image list. The
 * bitmap id chooses between two sets, and the position in the list chooses the picture, so the
 * order of the cases in DrawImage is the order callers index by. Each picture is drawn on a
 * magenta ground, which is then masked out to make it transparent. The shape helpers use fixed
 * coordinates and set their own pen and brush, so they can be called in any order.
 */
#include "kit/ui/FolderImages.h"

#include <wx/dcmemory.h>

#include "kit/ListIds.h"

namespace missivant {

namespace {

// The shapes below are laid out by hand for this size, with pixels 0 to 13, and do not scale when
// it changes.
constexpr int kSize = 14;

const wxColour kOrange(255, 140, 0);
const wxColour kGrey(150, 150, 150);
const wxColour kRed(220, 0, 0);
const wxColour kGreen(0, 160, 0);
const wxColour kDarkRed(140, 0, 0);
const wxColour kBlack(0, 0, 0);

void Dot(wxDC& dc, const wxColour& c) {
    dc.SetPen(wxPen(c));
    dc.SetBrush(wxBrush(c));
    dc.DrawCircle(7, 7, 4);
}

void Square(wxDC& dc, const wxColour& c) {
    dc.SetPen(wxPen(c));
    dc.SetBrush(wxBrush(c));
    dc.DrawRectangle(3, 3, 8, 8);
}

// One colour fills the whole square behind the envelope, and two colours split it into halves 7
// pixels wide. A null frame paints nothing, so the ground around the envelope stays transparent.
void Envelope(wxDC& dc, const wxColour& frame, const wxColour& frame2 = wxNullColour) {
    if (frame.IsOk()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(frame));
        dc.DrawRectangle(0, 0, frame2.IsOk() ? 7 : 14, 14);
        if (frame2.IsOk()) {
            dc.SetBrush(wxBrush(frame2));
            dc.DrawRectangle(7, 0, 7, 14);
        }
    }
    dc.SetPen(wxPen(wxColour(90, 90, 90)));
    dc.SetBrush(*wxWHITE_BRUSH);
    // Drawn after the frame, which stays visible as 2 pixels on each side, 4 above and 3 below.
    dc.DrawRectangle(2, 4, 10, 7);
    dc.DrawLine(2, 4, 7, 8);
    dc.DrawLine(7, 8, 12, 4);
}

// The bar covers rows 1 to 8 and the dot rows 10 to 12, leaving row 9 empty between them. Without
// a second colour the dot takes the bar's.
void Exclamation(wxDC& dc, const wxColour& top, const wxColour& bottom = wxNullColour) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(top));
    dc.DrawRectangle(5, 1, 4, 8);
    dc.SetBrush(wxBrush(bottom.IsOk() ? bottom : top));
    dc.DrawRectangle(5, 10, 4, 3);
}

void Tick(wxDC& dc) {
    dc.SetPen(wxPen(kGreen, 2));
    dc.DrawLine(2, 7, 6, 11);
    dc.DrawLine(6, 11, 12, 3);
}

void Arrows(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(0, 90, 200), 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // DrawArc runs counter-clockwise from the first point to the second, so this call draws the
    // upper half around (7, 7) and the next one the lower half.
    dc.DrawArc(12, 7, 2, 7, 7, 7);
    dc.DrawArc(2, 7, 12, 7, 7, 7);
}

void Hourglass(wxDC& dc) {
    dc.SetPen(wxPen(wxColour(120, 80, 0)));
    dc.SetBrush(wxBrush(wxColour(230, 190, 90)));
    // The two triangles meet at (7, 7), which forms the neck.
    const wxPoint top[] = {{3, 1}, {11, 1}, {7, 7}};
    const wxPoint bottom[] = {{7, 7}, {11, 13}, {3, 13}};
    dc.DrawPolygon(3, top);
    dc.DrawPolygon(3, bottom);
}

void Stop(wxDC& dc) {
    dc.SetPen(wxPen(kDarkRed));
    dc.SetBrush(wxBrush(kRed));
    const wxPoint p[] = {{4, 0}, {9, 0}, {13, 4}, {13, 9}, {9, 13}, {4, 13}, {0, 9}, {0, 4}};
    dc.DrawPolygon(8, p);
    dc.SetPen(wxPen(*wxWHITE));
    dc.DrawLine(3, 7, 11, 7);
}

void Clock(wxDC& dc) {
    dc.SetPen(wxPen(kBlack));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawCircle(7, 7, 6);
    dc.DrawLine(7, 7, 7, 3);
    dc.DrawLine(7, 7, 10, 7);
}

void Tray(wxDC& dc) {
    dc.SetPen(wxPen(kOrange));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxPoint p[] = {{1, 6}, {4, 12}, {10, 12}, {13, 6}};
    // DrawLines leaves the shape open, so the top edge from (1, 6) to (13, 6) is drawn separately.
    dc.DrawLines(4, p);
    dc.DrawLine(1, 6, 13, 6);
}

// The same index can mean different pictures: index 2 is an envelope with a red frame in the inbox
// set and a red exclamation mark in the other.
void DrawImage(wxDC& dc, int strip, int index) {
    const bool inbox = strip == listids::kBitmapInboxImages;
    switch (index) {
        case 0:
            inbox ? Dot(dc, kGrey) : Tray(dc);
            break;
        case 1:
            inbox ? Dot(dc, kOrange) : Envelope(dc, kOrange);
            break;
        case 2:
            inbox ? Envelope(dc, kRed) : Exclamation(dc, kRed);
            break;
        case 3:
            inbox ? Envelope(dc, kGreen) : Tick(dc);
            break;
        case 4:
            inbox ? Envelope(dc, kRed, kGreen) : Exclamation(dc, kGreen, kRed);
            break;
        case 5:
            Arrows(dc);
            break;
        case 6:
            Hourglass(dc);
            break;
        case 7:
            Exclamation(dc, inbox ? kRed : kDarkRed);
            break;
        case 8:
            inbox ? Envelope(dc, kGreen, kBlack) : Exclamation(dc, kGreen, kBlack);
            break;
        case 9:
            inbox ? Envelope(dc, wxNullColour) : Dot(dc, kGreen);
            break;
        case 10:
            Stop(dc);
            break;
        case 11:
            Clock(dc);
            break;
        // Indexes 12 and 13 are reached only for the inbox set, as the other one stops at 11.
        case 12:
            Square(dc, kOrange);
            break;
        case 13:
            Square(dc, kGrey);
            break;
        default:
            break;
    }
}

}  // namespace

int FolderImageCount(int bitmapId) {
    // Must match the cases in DrawImage: an index without a case would give a fully transparent
    // image.
    return bitmapId == listids::kBitmapInboxImages ? 14 : 12;
}

// Creates a new list on each call; the caller has to delete it or hand it to an owner.
wxImageList* MakeFolderImageList(int bitmapId) {
    auto* list = new wxImageList(kSize, kSize, true);
    // No shape uses this colour. One that did would get holes where it was drawn.
    const wxColour magenta(255, 0, 255);
    for (int i = 0; i < FolderImageCount(bitmapId); ++i) {
        wxBitmap bitmap(kSize, kSize, 24);
        {
            // The inner block ends the DC's life before Add, because a bitmap still selected into
            // a DC must not be used elsewhere.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(magenta));
            dc.Clear();
            DrawImage(dc, bitmapId, i);
        }
        list->Add(bitmap, magenta);
    }
    return list;
}

}  // namespace missivant
