#pragma once

#include <QChar>
#include <Qt>

class QKeyEvent;

// The key codes the windows' handlers compare against: the virtual key codes
// of KeyDown/KeyUp and the ANSI character codes of KeyPress.
namespace ctl {

namespace keys {
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
inline constexpr int F1 = 112;
} // namespace keys

// Shift state of the key and mouse handlers: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers modifiers);

// Mouse button of the mouse handlers: 1 left, 2 right, 4 middle.
int mouseButtons(Qt::MouseButtons buttons);

// Virtual key code of a key event (0 for a key without one).
int virtualKeyCode(const QKeyEvent &event);

// The ANSI character code that a key press types, or 0 for a key that types
// no character (arrows, Delete, function keys, Tab, Alt combinations).
// Backspace gives 8, Enter 13, Escape 27, Ctrl+A to Ctrl+Z 1 to 26.
int characterCode(const QKeyEvent &event);

// ANSI (Windows-1252) code <-> character. The codes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the characters of the same
// number both ways; a character the code page lacks is "?".
int ansiCode(QChar c);
QChar fromAnsi(int code);

} // namespace ctl
