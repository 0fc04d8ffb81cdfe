/*
 * Saves each variable before changing it and restores it on destruction; an unset variable is kept
 * apart from an empty one.
 */
#include "support/ScopedEnvironment.h"

#include <QtGlobal>

#include <ranges>

namespace {
void put(const char *name, const char *value)
{
    if (value)
        qputenv(name, QByteArray(value));
    else
        qunsetenv(name);
}
} // namespace

ScopedEnvironment::ScopedEnvironment(std::initializer_list<std::pair<const char *, const char *>> variables)
{
    for (const auto &[name, value] : variables) {
        m_previous.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        put(name, value);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Going backwards, a variable named twice ends with the value saved first.
    for (const auto &[name, value] : std::views::reverse(m_previous))
        put(name, value ? value->constData() : nullptr);
}
