// Draws the page assistant's two sample pictures into res/data/samples (run by hand:
//   g++ -std=c++20 scripts/draw-sample-pictures.cpp $(wx-config --cxxflags --libs core) -o /tmp/draw
//   /tmp/draw res/data/samples
// ). The pictures are our own drawings: a basket of fruit and a row of fruit.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdio>
#include <string>

namespace {

// Draws a disc with a darker rim, a lighter spot towards the upper left and a short stem.
// ChangeLightness takes 100 as unchanged, so 70 darkens and 140 lightens. For x 170, y 150 and r
// 42 the spot has radius 10 around (156, 136) and the stem runs from (170, 108) to (173, 98). The
// pen and brush stay changed for the caller.
void Fruit(wxDC& dc, int x, int y, int r, const wxColour& c) {
    dc.SetPen(wxPen(c.ChangeLightness(70), 2));
    dc.SetBrush(wxBrush(c));
    dc.DrawCircle(x, y, r);
    dc.SetBrush(wxBrush(c.ChangeLightness(140)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawCircle(x - r / 3, y - r / 3, r / 4);
    dc.SetPen(wxPen(wxColour(90, 60, 30), 3));
    dc.DrawLine(x, y - r, x + 3, y - r - 10);
}

bool Save(const wxBitmap& bitmap, const std::string& path) {
    wxImage image = bitmap.ConvertToImage();
    image.SetOption(wxIMAGE_OPTION_QUALITY, 85);
    return image.SaveFile(path, wxBITMAP_TYPE_JPEG);
}

}  // namespace

int Draw(const std::string& folder) {
    // SaveFile needs the JPEG handler registered, so this comes before any picture is saved.
    wxInitAllImageHandlers();
    {
        wxBitmap bitmap(470, 300, 24);
        wxMemoryDC dc(bitmap);
        dc.GradientFillLinear(wxRect(0, 0, 470, 300), wxColour(250, 236, 200), wxColour(255, 250, 235),
                              wxSOUTH);
        dc.SetPen(wxPen(wxColour(120, 80, 40), 4));
        dc.SetBrush(wxBrush(wxColour(176, 120, 64)));
        // Angles run counterclockwise from three o'clock, so 180 to 360 is the lower half of the
        // ellipse.
        dc.DrawEllipticArc(60, 60, 350, 200, 180, 360);
        Fruit(dc, 170, 150, 42, wxColour(200, 40, 40));
        Fruit(dc, 250, 140, 46, wxColour(240, 150, 30));
        Fruit(dc, 320, 160, 38, wxColour(110, 170, 50));
        Fruit(dc, 215, 110, 30, wxColour(230, 200, 40));
        dc.SetBrush(wxBrush(wxColour(150, 100, 50)));
        // Drawn after the fruit so that it hides everything below y 160 and the fruit seems to lie
        // in the basket. Its outline uses the stem pen left by the last Fruit call.
        dc.DrawRectangle(90, 160, 290, 90);
        dc.SetPen(wxPen(wxColour(120, 80, 40), 2));
        for (int x = 100; x < 380; x += 20) dc.DrawLine(x, 160, x + 10, 250);
        // The bitmap has to be released from the device context before its pixels are read in
        // Save.
        dc.SelectObject(wxNullBitmap);
        if (!Save(bitmap, folder + "/generic.qvrx.main.jpg")) return 1;
    }
    {
        wxBitmap bitmap(470, 160, 24);
        wxMemoryDC dc(bitmap);
        dc.GradientFillLinear(wxRect(0, 0, 470, 160), wxColour(220, 240, 250), wxColour(245, 250, 255),
                              wxSOUTH);
        const wxColour colours[] = {
            {200, 40, 40}, {240, 150, 30}, {110, 170, 50}, {230, 200, 40}, {140, 60, 150}};
        // The centres lie at x 55, 145, 235, 325 and 415; with radius 34 the last disc ends at
        // 449, inside the width of 470.
        for (int i = 0; i < 5; ++i) Fruit(dc, 55 + i * 90, 90, 34, colours[i]);
        dc.SelectObject(wxNullBitmap);
        if (!Save(bitmap, folder + "/generic.qvrx.lower.jpg")) return 1;
    }
    std::puts("ok");
    return 0;
}

class DrawApp : public wxApp {
public:
    bool OnInit() override {
        // Without an argument the pictures go to the current folder.
        result_ = Draw(argc > 1 ? argv[1].ToStdString() : std::string("."));
        return false;
    }
    int OnRun() override { return result_; }
    int OnExit() override { return result_; }

private:
    int result_ = 0;
};

wxIMPLEMENT_APP(DrawApp);
