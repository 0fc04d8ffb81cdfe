#pragma once

#include <QCursor>

class QWidget;

// Screen measures in twips (1440 per inch, as the windows place themselves)
// and the mouse pointer, per control and for the whole program.
namespace ctl {

enum class MousePointer {
    Default = 0,
    Arrow = 1,
    Cross = 2,
    IBeam = 3,
    SizeNESW = 6,
    SizeNS = 7,
    SizeNWSE = 8,
    SizeWE = 9,
    UpArrow = 10,
    Hourglass = 11,
    NoDrop = 12,
    ArrowHourglass = 13,
    ArrowQuestion = 14,
    SizeAll = 15,
    Custom = 99,
};

// The cursor shape of a pointer (Custom and Default give the arrow).
Qt::CursorShape cursorShape(MousePointer pointer);

namespace screen {

// Twips per screen pixel (15 at 96 dots per inch).
int twipsPerPixelX();
int twipsPerPixelY();

double pixelsToTwipsX(double pixels);
double pixelsToTwipsY(double pixels);
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);

// Size of the primary screen in twips.
double width();
double height();

// The program-wide pointer (Screen.MousePointer): anything but Default
// overrides every window's pointer until Default is set again.
void setMousePointer(MousePointer pointer);
MousePointer mousePointer();

} // namespace screen

} // namespace ctl
