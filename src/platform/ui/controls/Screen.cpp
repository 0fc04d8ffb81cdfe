/*
 * Converts between pixels and twips at the primary screen's logical resolution and maps pointer
 * constants to Qt cursors. The conversions go through a whole number of twips per pixel, read
 * afresh for its axis on every call, so a changed resolution takes effect at once. The
 * program-wide pointer lives in Qt's override cursor alone; mousePointer() finds its constant by
 * searching the table that setMousePointer() took the shape from.
 */
#include "platform/ui/controls/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <cmath>
#include <utility>

namespace ctl {

namespace {

// Default, Arrow and Custom share one shape. The search from shape to constant skips Default and
// Custom, so an arrow override reads back as Arrow.
constexpr std::array<std::pair<MousePointer, Qt::CursorShape>, 15> kShapes = {{
    {MousePointer::Default, Qt::ArrowCursor},
    {MousePointer::Arrow, Qt::ArrowCursor},
    {MousePointer::Cross, Qt::CrossCursor},
    {MousePointer::IBeam, Qt::IBeamCursor},
    {MousePointer::SizeNESW, Qt::SizeBDiagCursor},
    {MousePointer::SizeNS, Qt::SizeVerCursor},
    {MousePointer::SizeNWSE, Qt::SizeFDiagCursor},
    {MousePointer::SizeWE, Qt::SizeHorCursor},
    {MousePointer::UpArrow, Qt::UpArrowCursor},
    {MousePointer::Hourglass, Qt::WaitCursor},
    {MousePointer::NoDrop, Qt::ForbiddenCursor},
    {MousePointer::ArrowHourglass, Qt::BusyCursor},
    {MousePointer::ArrowQuestion, Qt::WhatsThisCursor},
    {MousePointer::SizeAll, Qt::SizeAllCursor},
    {MousePointer::Custom, Qt::ArrowCursor},
}};

// Rounds to a whole number: 120 dots per inch give 12, and 168 give 9 (8.57 before rounding).
int twipsPerPixel(qreal dpi)
{
    // Zero would divide by zero below, so such a resolution counts as 96.
    if (dpi <= 0)
        dpi = 96;
    return static_cast<int>(std::lround(1440.0 / dpi));
}

QScreen *primary()
{
    return QGuiApplication::primaryScreen();
}

} // namespace

Qt::CursorShape cursorShape(MousePointer pointer)
{
    for (const auto &[p, shape] : kShapes)
        if (p == pointer)
            return shape;
    return Qt::ArrowCursor;
}

namespace screen {

int twipsPerPixelX()
{
    QScreen *s = primary();
    return twipsPerPixel(s ? s->logicalDotsPerInchX() : 96);
}

int twipsPerPixelY()
{
    QScreen *s = primary();
    return twipsPerPixel(s ? s->logicalDotsPerInchY() : 96);
}

double pixelsToTwipsX(double pixels)
{
    return pixels * twipsPerPixelX();
}

double pixelsToTwipsY(double pixels)
{
    return pixels * twipsPerPixelY();
}

int twipsToPixelsX(double twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixelX()));
}

int twipsToPixelsY(double twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixelY()));
}

double width()
{
    QScreen *s = primary();
    return s ? pixelsToTwipsX(s->geometry().width()) : 0.0;
}

double height()
{
    QScreen *s = primary();
    return s ? pixelsToTwipsY(s->geometry().height()) : 0.0;
}

void setMousePointer(MousePointer pointer)
{
    if (pointer == MousePointer::Default) {
        // Qt stacks override cursors; all must go before the widgets' own pointers show again.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor cursor(cursorShape(pointer));
    // Replacing the top entry keeps repeated calls from growing the stack.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}

MousePointer mousePointer()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return MousePointer::Default;
    for (const auto &[p, shape] : kShapes)
        if (p != MousePointer::Default && p != MousePointer::Custom && shape == cursor->shape())
            return p;
    // An override set through Qt with a shape the table lacks ends here.
    return MousePointer::Custom;
}

} // namespace screen

} // namespace ctl
