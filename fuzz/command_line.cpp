// The command-line switches of a start by hand and the version numbers of a
// registration. A command line names a switch only when, trimmed of blanks and
// in lower case, it is one of the switches, and then the one it names; a
// version text always gives two numbers, the plain "major.minor" ones exactly.

#include "FuzzSupport.h"

#include "host/SplitAt.h"
#include "host/StartRoutine.h"
#include "host/WindowsRegistration.h"

#include <QRegularExpression>

#include <array>

namespace {

struct Switch
{
    const char *text;
    StartSwitch::Action action;
    const char *language;
    int mode;
};

constexpr std::array<Switch, 7> kSwitches = {{
    {"/regplugin", StartSwitch::Action::Register, nullptr, 0},
    {"/regplugin /german", StartSwitch::Action::Register, "german", 0},
    {"/regplugin /english", StartSwitch::Action::Register, "english", 0},
    {"/deregplugin", StartSwitch::Action::Deregister, nullptr, 1},
    {"/deregplugin /deregmode:-1", StartSwitch::Action::Deregister, nullptr, -1},
    {"/deregplugin /deregmode:0", StartSwitch::Action::Deregister, nullptr, 0},
    {"/deregplugin /deregmode:1", StartSwitch::Action::Deregister, nullptr, 1},
}};

void checkCommandLine(const QString &commandLine)
{
    const std::optional<StartSwitch> found = ParseCommandLine(commandLine);
    const QString text = TrimBlanks(commandLine).toLower();
    const Switch *expected = nullptr;
    for (const Switch &s : kSwitches)
        if (text == QLatin1String(s.text))
            expected = &s;
    fuzz::Expect(found.has_value() == (expected != nullptr), "a switch is found or missed wrongly", commandLine);
    if (!expected)
        return;
    fuzz::Expect(found->action == expected->action, "a switch asks for another action", commandLine);
    if (expected->action == StartSwitch::Action::Register) {
        fuzz::Expect(found->language.has_value() == (expected->language != nullptr) &&
                         (!expected->language || *found->language == QLatin1String(expected->language)),
                     "a switch names another language", commandLine);
    } else {
        fuzz::Expect(found->mode == expected->mode, "a switch names another mode", commandLine);
    }
}

void checkVersion(const QString &text)
{
    std::int16_t major = -7, minor = -7;
    ParseVersion(text, major, minor);
    // Anchored at the very end: "$" would also match before a closing line break.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,4})\\.([0-9]{1,2})")));
    const QRegularExpressionMatch match = plain.match(text);
    if (!match.hasMatch())
        return;
    const int expectedMinor = match.captured(2).size() == 1 ? match.captured(2).toInt() * 10 : match.captured(2).toInt();
    fuzz::Expect(major == match.captured(1).toInt() && minor == expectedMinor, "a plain version reads otherwise", text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    checkCommandLine(text);
    // The arguments as the program joins them into its command line.
    checkCommandLine(text.split(QChar(0)).join(QLatin1Char(' ')));
    checkVersion(text);

    std::int16_t value = std::int16_t(size > 1 ? (data[0] | (data[1] << 8)) : 0);
    const std::int16_t low = std::int16_t(size > 3 ? (data[2] | (data[3] << 8)) : -1);
    const std::int16_t high = std::int16_t(size > 5 ? (data[4] | (data[5] << 8)) : 1);
    const std::int16_t before = value;
    const std::int16_t result = InRangeOrOne(low, high, value);
    const bool inRange = low <= before && before <= high;
    fuzz::Expect(result == value && value == (inRange ? before : 1), "InRangeOrOne answers otherwise");
    return 0;
}
