/*
 * Checks two lookups and one conversion that work without a device or a form: which table rows a
 * tab monitors, how a typed poll interval becomes tenths of a second, and which text stands for a
 * device state. Each test runs a table of inputs and expected results, and the failure message
 * names the input concerned.
 */
#include "device/DeviceStateText.h"
#include "device/MonitorGroups.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

using namespace device;

namespace {

TEST(MonitorGroups, RowsOfEachTab)
{
    struct Case
    {
        int tab;
        QVector<int> inputs;
        QVector<int> outputs;
    };
    const Case cases[] = {
        {0, {}, {}},
        {3, {0}, {}},
        {4, {1, 2, 3, 4}, {}},
        {6, {17, 18, 19, 20}, {15, 16, 17, 18}},
        {7, {}, {0}},
        {8, {5, 6, 7, 11, 12}, {1, 8, 9, 10}},
        {9, {8, 9, 10, 13, 14, 15, 16}, {2, 3, 4, 5, 6, 7, 11, 12, 13, 14}},
        {10, {}, {}},
        {14, {21, 22, 23}, {19}},
    };
    for (const Case &c : cases) {
        // The vectors are compared element by element, so the order of the rows counts too. Tabs
        // without a group, such as 0 and 10, give two empty lists.
        const MonitorGroup group = MonitorGroupOfTab(c.tab);
        EXPECT_EQ(group.InputRows, c.inputs) << "tab " << c.tab;
        EXPECT_EQ(group.OutputRows, c.outputs) << "tab " << c.tab;
    }
}

TEST(MonitorGroups, PollIntervalInTenths)
{
    // Any number is handed on; only a text that is no number (error 13) or
    // a number beyond the 32-bit tenths of the object server (error 6) fails.
    struct Case
    {
        QString text;
        QString sign;
        int tenths;
        long error; // 0: none
    };
    // The limit is 2147483647 tenths: 214748364,7 just fits, while 214748364,8 would be 2147483648
    // and overflows.
    const Case cases[] = {
        {"5", ",", 50, 0},
        {"2,5", ",", 25, 0},
        {"2.5", ".", 25, 0},
        {" 1 ", ",", 10, 0},
        {"0,1", ",", 1, 0},
        {"0,25", ",", 2, 0}, // 2.5 tenths round to even
        {"0", ",", 0, 0},
        {"0,04", ",", 0, 0},
        {"-5", ",", -50, 0},
        {"100000", ",", 1000000, 0},
        {"214748364,7", ",", 2147483647, 0},
        {"-214748364,7", ",", -2147483647, 0},
        {"214748364,8", ",", 0, 6},
        {"99999999999999999999999999", ",", 0, 6},
        {"-99999999999999999999999999", ",", 0, 6},
        {"2.5", ",", 0, 13}, // another decimal sign
        {"1e9", ",", 0, 13},
        {"abc", ",", 0, 13},
        {"", ",", 0, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Both outcomes are covered. If a refused text is accepted, the check for error 0 fails;
        // if a valid text throws, its error number differs from the expected 0.
        try {
            EXPECT_EQ(PollIntervalTenths(c.text, c.sign), c.tenths);
            EXPECT_EQ(c.error, 0);
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), c.error);
            if (error.number() == 6) {
                EXPECT_EQ(error.description(), QStringLiteral("Overflow: a poll interval is at most 214748364.7 seconds long"));
            }
        }
    }
}

TEST(DeviceStateText, TextOfEveryStateCode)
{
    const std::pair<int, const char *> cases[] = {
        {2, "Unconfigured"}, {3, "App'less"}, {4, "Cnfg Online"}, {6, "Cnfg Offline"},
        {12, "Soft Offline"}, {140, "Cnfg Bypass"}, {5, "?"}, {0, "?"}, {-1, "?"},
    };
    // Codes outside the table, including negative ones, give a question mark instead of an error.
    for (const auto &[code, text] : cases)
        EXPECT_EQ(StateTextOfCode(code), QString::fromUtf8(text)) << code;
}

} // namespace
