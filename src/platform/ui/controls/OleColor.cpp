#include "platform/ui/controls/OleColor.h"

#include "platform/ui/controls/Errors.h"

#include <array>
#include <optional>

namespace ctl {

namespace {

// System colour number -> palette role that plays its part here.
struct SystemColour
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr std::array<std::optional<SystemColour>, 25> kSystemColours = {{
    SystemColour{QPalette::Active, QPalette::Button},          // 0x00 scroll bars
    SystemColour{QPalette::Active, QPalette::Window},          // 0x01 desktop
    SystemColour{QPalette::Active, QPalette::Highlight},       // 0x02 active title bar
    SystemColour{QPalette::Inactive, QPalette::Highlight},     // 0x03 inactive title bar
    SystemColour{QPalette::Active, QPalette::Window},          // 0x04 menu bar
    SystemColour{QPalette::Active, QPalette::Base},            // 0x05 window background
    SystemColour{QPalette::Active, QPalette::Shadow},          // 0x06 window frame
    SystemColour{QPalette::Active, QPalette::WindowText},      // 0x07 menu text
    SystemColour{QPalette::Active, QPalette::Text},            // 0x08 window text
    SystemColour{QPalette::Active, QPalette::HighlightedText}, // 0x09 title bar text
    SystemColour{QPalette::Active, QPalette::Mid},             // 0x0A active border
    SystemColour{QPalette::Inactive, QPalette::Mid},           // 0x0B inactive border
    SystemColour{QPalette::Active, QPalette::Dark},            // 0x0C application workspace
    SystemColour{QPalette::Active, QPalette::Highlight},       // 0x0D highlight
    SystemColour{QPalette::Active, QPalette::HighlightedText}, // 0x0E highlight text
    SystemColour{QPalette::Active, QPalette::Button},          // 0x0F button face
    SystemColour{QPalette::Active, QPalette::Dark},            // 0x10 button shadow
    SystemColour{QPalette::Disabled, QPalette::Text},          // 0x11 grey text
    SystemColour{QPalette::Active, QPalette::ButtonText},      // 0x12 button text
    SystemColour{QPalette::Inactive, QPalette::HighlightedText}, // 0x13 inactive title text
    SystemColour{QPalette::Active, QPalette::Light},           // 0x14 button highlight
    SystemColour{QPalette::Active, QPalette::Shadow},          // 0x15 3-D dark shadow
    SystemColour{QPalette::Active, QPalette::Midlight},        // 0x16 3-D light
    SystemColour{QPalette::Active, QPalette::ToolTipText},     // 0x17 tool tip text
    SystemColour{QPalette::Active, QPalette::ToolTipBase},     // 0x18 tool tip background
}};

constexpr OleColor kSystemFlag = 0x80000000u;

} // namespace

bool isValidOleColor(OleColor color)
{
    if ((color & kSystemFlag) != 0)
        return (color & ~kSystemFlag) < kSystemColours.size();
    return (color & 0xFF000000u) == 0;
}

QColor toQColor(OleColor color, const QPalette &palette)
{
    if (!isValidOleColor(color))
        throwInvalidValue(QStringLiteral("colour"));
    if ((color & kSystemFlag) != 0) {
        const SystemColour &sys = *kSystemColours[color & ~kSystemFlag];
        return palette.color(sys.group, sys.role);
    }
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

} // namespace ctl
