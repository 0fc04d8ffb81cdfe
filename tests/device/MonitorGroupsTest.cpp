#include "device/DeviceStateText.h"
#include "device/MonitorGroups.h"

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
        const MonitorGroup group = MonitorGroupOfTab(c.tab);
        EXPECT_EQ(group.InputRows, c.inputs) << "tab " << c.tab;
        EXPECT_EQ(group.OutputRows, c.outputs) << "tab " << c.tab;
    }
}

TEST(MonitorGroups, PollIntervalInTenths)
{
    struct Case
    {
        QString text;
        QString sign;
        std::optional<int> tenths;
    };
    const Case cases[] = {
        {"5", ",", 50},
        {"2,5", ",", 25},
        {"2.5", ".", 25},
        {" 1 ", ",", 10},
        {"0,1", ",", 1},
        {"3600", ",", 36000},
        {"0,25", ",", 2},      // 2.5 tenths round to even
        {"2.5", ",", std::nullopt}, // another decimal sign
        {"0", ",", std::nullopt},
        {"0,04", ",", std::nullopt}, // rounds to no time at all
        {"-5", ",", std::nullopt},
        {"3601", ",", std::nullopt},
        {"1e9", ",", std::nullopt},
        {"99999999999999999999999999", ",", std::nullopt},
        {"abc", ",", std::nullopt},
        {"", ",", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PollIntervalTenths(c.text, c.sign), c.tenths) << c.text.toStdString();
}

TEST(DeviceStateText, TextOfEveryStateCode)
{
    const std::pair<int, const char *> cases[] = {
        {2, "Unconfigured"}, {3, "App'less"}, {4, "Cnfg Online"}, {6, "Cnfg Offline"},
        {12, "Soft Offline"}, {140, "Cnfg Bypass"}, {5, "?"}, {0, "?"}, {-1, "?"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(StateTextOfCode(code), QString::fromUtf8(text)) << code;
}

} // namespace
