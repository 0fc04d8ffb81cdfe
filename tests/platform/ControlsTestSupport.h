#pragma once

#include "platform/Error.h"

#include <functional>

// The error number a call raises, 0 when it raises none.
inline long errorNumber(const std::function<void()> &f)
{
    try {
        f();
    } catch (const platform::Error &e) {
        return e.number();
    }
    return 0;
}
