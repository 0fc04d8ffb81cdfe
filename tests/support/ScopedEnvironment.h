#pragma once

#include <QByteArray>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// Sets environment variables for the lifetime of the object (a null value
// unsets one) and puts back what they were afterwards. The locale variables of
// a test that depends on the user's decimal sign, for example:
//     ScopedEnvironment locale{{"LC_ALL", "C"}, {"LC_NUMERIC", nullptr}, {"LANG", nullptr}};
class ScopedEnvironment
{
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char *, const char *>> variables);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_previous;
};
