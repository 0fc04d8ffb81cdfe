#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace ctl {

// A colour as the windows of this program speak of it: a 32-bit integer that is
// either blue/green/red bytes (0x00BBGGRR, so 255 is pure red) or, with the top
// bit set, the number of a system colour (0x80000012 is the button-text colour).
using OleColor = std::uint32_t;

namespace colors {
inline constexpr OleColor Red = 0x000000FFu;
inline constexpr OleColor Black = 0x00000000u;
inline constexpr OleColor White = 0x00FFFFFFu;
inline constexpr OleColor Blue = 0x00FF0000u;
inline constexpr OleColor ButtonFace = 0x8000000Fu;
inline constexpr OleColor ButtonText = 0x80000012u;
inline constexpr OleColor WindowBackground = 0x80000005u;
inline constexpr OleColor WindowText = 0x80000008u;
inline constexpr OleColor GrayText = 0x80000011u;
} // namespace colors

constexpr OleColor rgb(int red, int green, int blue)
{
    return static_cast<OleColor>(red & 0xFF) | (static_cast<OleColor>(green & 0xFF) << 8) |
           (static_cast<OleColor>(blue & 0xFF) << 16);
}

// True for a value the windows accept: an RGB value (top byte 0) or a known
// system colour.
bool isValidOleColor(OleColor color);

// The colour to draw with; system colours come from the given palette.
// Throws platform::Error 380 for a value that is no colour.
QColor toQColor(OleColor color, const QPalette &palette);

} // namespace ctl
