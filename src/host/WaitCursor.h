#pragma once

#include "platform/ui/controls/Screen.h"

// Shows the hourglass for the whole program while it lives and the default
// pointer afterwards.
class WaitCursor
{
public:
    WaitCursor() { ctl::screen::setMousePointer(ctl::MousePointer::Hourglass); }
    ~WaitCursor() { ctl::screen::setMousePointer(ctl::MousePointer::Default); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
