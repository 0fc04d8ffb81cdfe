#pragma once

#include "platform/ui/controls/Control.h"

namespace editors {

// The change mark of an editor: text colour 255 (pure red) while it differs
// from the value last read from or written to the device, the system
// button-text colour otherwise.
inline void SetChangeMark(ctl::Control &control, bool changed)
{
    control.setForeColor(changed ? ctl::colors::Red : ctl::colors::ButtonText);
}

inline bool HasChangeMark(const ctl::Control &control)
{
    return control.foreColor() == ctl::colors::Red;
}

} // namespace editors
