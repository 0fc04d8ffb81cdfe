#pragma once

#include "platform/ui/controls/Screen.h"

// Remembers the program's mouse pointer and shows the hourglass while it
// lives; puts the remembered pointer back when it goes (or on restore()).
class RememberedPointer
{
public:
    RememberedPointer() : m_remembered(ctl::screen::mousePointer())
    {
        ctl::screen::setMousePointer(ctl::MousePointer::Hourglass);
    }
    ~RememberedPointer() { restore(); }
    RememberedPointer(const RememberedPointer &) = delete;
    RememberedPointer &operator=(const RememberedPointer &) = delete;

    void restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        ctl::screen::setMousePointer(m_remembered);
    }

private:
    ctl::MousePointer m_remembered;
    bool m_restored = false;
};
