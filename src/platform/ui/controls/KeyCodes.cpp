/*
 * Translates Qt key and mouse input into the integer codes that the handlers work with, and
 * characters to and from Windows-1252. A key event yields two separate numbers: virtualKeyCode
 * tells which key was pressed, characterCode which character it types, and 0 means there is none.
 * characterCode ends in ansiCode, which shares its table with fromAnsi, so the two directions must
 * stay in step. The functions keep no state.
 */
#include "platform/ui/controls/KeyCodes.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace ctl {

namespace {

// Windows-1252 characters 0x80 to 0x9F (0 where the code page has none).
constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Qt keys with a virtual key code of their own (letters, digits and function
// keys follow from ranges below). A shifted character that Qt reports as a
// key of its own (":") has the code of the key that types it.
constexpr std::array<std::pair<int, int>, 41> kVirtualKeys = {{
    {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},        {Qt::Key_Backtab, 9},    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},    {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},     {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},       {Qt::Key_Pause, 19},     {Qt::Key_CapsLock, 20},  {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},     {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34},  {Qt::Key_End, 35},
    {Qt::Key_Home, 36},      {Qt::Key_Left, 37},      {Qt::Key_Up, 38},        {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},      {Qt::Key_Print, 44},     {Qt::Key_Insert, 45},    {Qt::Key_Delete, 46},
    {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186}, {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},     {Qt::Key_Comma, 188},    {Qt::Key_Minus, 189},    {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},    {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222}, {Qt::Key_Asterisk, 106}, {Qt::Key_Meta, 91},
}};

// Keypad keys: Qt key -> virtual key code.
constexpr std::array<std::pair<int, int>, 5> kKeypadKeys = {{
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109}, {Qt::Key_Period, 110}, {Qt::Key_Slash, 111},
}};

} // namespace

// Adds one bit per modifier: Shift with Alt gives 1 + 4 = 5.
int shiftState(Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= 1;
    if (modifiers & Qt::ControlModifier)
        state |= 2;
    if (modifiers & Qt::AltModifier)
        state |= 4;
    return state;
}

// Right is 2 and middle is 4, so left and middle held together give 5.
int mouseButtons(Qt::MouseButtons buttons)
{
    int result = 0;
    if (buttons & Qt::LeftButton)
        result |= 1;
    if (buttons & Qt::RightButton)
        result |= 2;
    if (buttons & Qt::MiddleButton)
        result |= 4;
    return result;
}

int virtualKeyCode(const QKeyEvent &event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // Qt's values for digits and letters equal the virtual key codes, so they pass unchanged.
    // Keypad digits have their own range: keypad 5 gives 96 + 5 = 101.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    // F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Must come before the general table, which also lists some of these keys: plus is 107 on the
    // keypad but 187 elsewhere. Keypad keys without an entry here, such as Enter, fall through to
    // that table.
    if (keypad)
        for (const auto &[qtKey, code] : kKeypadKeys)
            if (qtKey == key)
                return code;
    for (const auto &[qtKey, code] : kVirtualKeys)
        if (qtKey == key)
            return code;
    return 0;
}

int characterCode(const QKeyEvent &event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    // These keys are settled before the modifiers are looked at, so Ctrl with Return still gives
    // keys::Return. Tab and Delete type no character here, whatever text Qt attaches to them.
    switch (key) {
    case Qt::Key_Backspace:
        return keys::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keys::Return;
    case Qt::Key_Escape:
        return keys::Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return 0;
    default:
        break;
    }
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return 0;
    // Ctrl with a letter gives its place in the alphabet, so Ctrl+C is 3; Ctrl with other keys
    // gives 0.
    if (mods & Qt::ControlModifier)
        return (key >= Qt::Key_A && key <= Qt::Key_Z) ? key - Qt::Key_A + 1 : 0;
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    // Only the first UTF-16 unit counts; control characters and unprintable ones give 0.
    const QChar c = text.at(0);
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || !c.isPrint())
        return 0;
    return ansiCode(c);
}

int ansiCode(QChar c)
{
    const char16_t u = c.unicode();
    // Outside 0x80 to 0x9F the code page and Unicode agree up to 0xFF. This return also keeps the
    // table index below from going negative.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // The five codes the code page leaves undefined stand for themselves, as
    // fromAnsi reads them: a text read and written again keeps its bytes.
    if (u < 0xA0 && kAnsiHigh[static_cast<std::size_t>(u - 0x80)] == 0)
        return u;
    // Searches the table backwards: U+20AC stands at position 0 and gives 128. A character found
    // nowhere becomes a question mark, so that conversion cannot be undone.
    for (std::size_t i = 0; i < kAnsiHigh.size(); ++i)
        if (kAnsiHigh[i] != 0 && kAnsiHigh[i] == u)
            return static_cast<int>(0x80 + i);
    return '?';
}

QChar fromAnsi(int code)
{
    // Keeps the low byte only, so larger or negative numbers wrap: 321 becomes 65, the letter A.
    code &= 0xFF;
    if (code >= 0x80 && code < 0xA0 && kAnsiHigh[static_cast<std::size_t>(code - 0x80)] != 0)
        return QChar(kAnsiHigh[static_cast<std::size_t>(code - 0x80)]);
    return QChar(static_cast<char16_t>(code));
}

} // namespace ctl
