#pragma once

#include "platform/Error.h"

#include <QString>

#include <exception>

// The errors the controls raise, with the numbers the windows' code expects of
// them, and the guard that keeps a handler's error from unwinding through Qt.
namespace ctl {

namespace err {
inline constexpr long InvalidProcedureCall = 5;
inline constexpr long OutOfStackSpace = 28;
inline constexpr long ArrayElementMissing = 340;
inline constexpr long ObjectAlreadyLoaded = 360;
inline constexpr long InvalidPropertyValue = 380;
inline constexpr long InvalidPropertyIndex = 381;
inline constexpr long TextReadOnly = 383;
inline constexpr long IndexOutOfBounds = 35600;
inline constexpr long ElementNotFound = 35601;
inline constexpr long KeyNotUnique = 35602;
} // namespace err

inline const QString kErrorSource = QStringLiteral("Controls");

[[noreturn]] void throwError(long number, const QString &description);
[[noreturn]] void throwInvalidValue(const QString &property);
[[noreturn]] void throwInvalidIndex(const QString &what, long index);

namespace detail {

// Reports an error that a handler let escape from a user action (there is no
// caller in our code to take it).
void reportUnhandled(const char *event, const char *what) noexcept;

// Runs a handler from a Qt event or signal; errors end there and are reported.
template <typename F>
void guarded(const char *event, F &&f) noexcept
{
    try {
        f();
    } catch (const std::exception &e) {
        reportUnhandled(event, e.what());
    } catch (...) {
        reportUnhandled(event, "unknown error");
    }
}

// Calls a handler if one is set; a copy keeps it alive should it replace itself.
template <typename Fn, typename... A>
void fire(const Fn &handler, A &&...args)
{
    if (handler) {
        const Fn copy = handler;
        copy(std::forward<A>(args)...);
    }
}

// Counts how deep a control's handlers run inside one another. Handlers that
// keep rewriting each other without end raise error 28 at a fixed depth
// instead of exhausting the stack.
class Nesting
{
public:
    static constexpr int kMaxDepth = 64;

    explicit Nesting(int &depth) : m_depth(depth)
    {
        if (m_depth >= kMaxDepth)
            throwError(err::OutOfStackSpace, QStringLiteral("Out of stack space: event handlers call each other without end"));
        ++m_depth;
    }
    ~Nesting() { --m_depth; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

private:
    int &m_depth;
};

} // namespace detail

} // namespace ctl
