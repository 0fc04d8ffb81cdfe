// The device tables of the nine models, row by row, against the rows written
// out here a second time in the form the device documentation gives them.

#include "catalogue/DataPointTables.h"

#include "platform/Error.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <map>
#include <set>

using namespace catalogue;

namespace {

// The layout decides which rows a model has, which items its variables carry and which path column
// applies. Vav uses the four-switch paths and adds rows of its own.
enum class Kind { FourSwitch, TwoSwitch, Vav };

// `inputTypes` tells whether property rows 2 and 4 are real; where it is false they repeat row 1.
// The counts are written out by hand, so the test can hold both the built tables and the expected
// rows against them.
struct Model
{
    const char *programId;
    Kind kind;
    bool inputTypes;
    int nciCount, nviCount, nvoCount;
};

// The counts must agree with the row lists below. Two-switch models have property rows 0 to 52,
// which makes 53; four-switch models stop after row 51 with 52; the VAV model reaches row 60 with
// 61. Two-switch models also lack two inputs and two outputs: 19 and 17 instead of 21 and 19.
const Model kModels[] = {
    {"9F7C315500860401", Kind::FourSwitch, true, 52, 21, 19},
    {"9F7C315500860402", Kind::TwoSwitch, true, 53, 19, 17},
    {"9F7C315500860403", Kind::FourSwitch, true, 52, 21, 19},
    {"9F7C315500860404", Kind::TwoSwitch, true, 53, 19, 17},
    {"9F7C315500060405", Kind::TwoSwitch, false, 53, 19, 17},
    {"9F7C315500060406", Kind::FourSwitch, false, 52, 21, 19},
    {"9F7C315500060407", Kind::TwoSwitch, false, 53, 19, 17},
    {"9F7C315500060408", Kind::FourSwitch, false, 52, 21, 19},
    {"9F7C315500ED0401", Kind::Vav, true, 61, 24, 20},
};

// Property rows 0 to 52; `two` is nullptr where the two-switch path is the
// four-switch one, "" where a layout has no such row.
struct CpRow
{
    // Has to equal the position in the list: expectedPropertyRows() appends in list order and
    // picks its special cases by this number.
    int row;
    const char *name;
    const char *owner;
    const char *four;
    const char *two;
};

// Where both paths are given, the F number of the two-switch path is two lower, F:6 becoming F:4
// for instance. In rows 15 to 18 the two-switch paths are those of rows 11 to 14, the rows that a
// two-switch model repeats there.
const CpRow kCpRows[] = {
    {0, "UCPTtimeConfig", "NodeObject", "N:1/C:3:45", nullptr},
    {1, "UCPTstring3", "NodeObject", "N:3/C:3:3", nullptr},
    {2, "SCPTnvType", "NodeObject", "N:4/C:0:254", nullptr},
    {3, "UCPTstring1", "NodeObject", "N:4/C:3:1", nullptr},
    {4, "SCPTnvType", "NodeObject", "N:5/C:0:254", nullptr},
    {5, "UCPTstring1", "NodeObject", "N:5/C:3:2", nullptr},
    {6, "UCPTdiConfig", "NodeObject", "F:0/C:3:44", nullptr},
    {7, "UCPTdisplConfig", "NodeObject", "F:0/C:3:46", nullptr},
    {8, "UCPTdisplayTime", "NodeObject", "F:0/C:3:16", nullptr},
    {9, "UCPTbacklightMin", "NodeObject", "F:0/C:3:48", nullptr},
    {10, "UCPTbacklightMax", "NodeObject", "F:0/C:3:47", nullptr},
    {11, "SCPTmaxOut", "Switch[0]", "F:1/C:0:93", nullptr},
    {12, "SCPTmaxSendTime", "Switch[0]", "F:1/C:0:49", nullptr},
    {13, "SCPTmaxOut", "Switch[1]", "F:2/C:0:93", nullptr},
    {14, "SCPTmaxSendTime", "Switch[1]", "F:2/C:0:49", nullptr},
    {15, "SCPTmaxOut", "Switch[2]", "F:3/C:0:93", "F:1/C:0:93"},
    {16, "SCPTmaxSendTime", "Switch[2]", "F:3/C:0:49", "F:1/C:0:49"},
    {17, "SCPTmaxOut", "Switch[3]", "F:4/C:0:93", "F:2/C:0:93"},
    {18, "SCPTmaxSendTime", "Switch[3]", "F:4/C:0:49", "F:2/C:0:49"},
    {19, "SCPTmaxSendTime", "Occupancy_Sensor", "F:5/C:0:49", "F:3/C:0:49"},
    {20, "SCPTbypassTime", "Occupancy_Sensor", "F:5/C:0:34", "F:3/C:0:34"},
    {21, "UCPTreheatLevel", "SCC", "N:29/C:3:32", nullptr},
    {22, "UCPTspOffsetRng", "SCC", "N:31/C:3:12", nullptr},
    {23, "UCPTspEditDelta", "SCC", "N:31/C:3:9", nullptr},
    {24, "UCPTfanSpdStages", "SCC", "N:32/C:3:13", nullptr},
    {25, "UCPTfanTiming", "SCC", "N:32/C:3:33", nullptr},
    {26, "UCPTfanStageLev", "SCC", "N:32/C:3:36", nullptr},
    {27, "UCPTfanStgMinDay", "SCC", "N:32/C:3:37", nullptr},
    {28, "SCPThvacMode", "SCC", "N:10/C:0:74", nullptr},
    {29, "UCPTgeneralCP1", "SCC", "N:15/C:3:7", nullptr},
    {30, "SCPTminSendTime", "SCC", "N:21/C:0:52", nullptr},
    {31, "SCPTminDeltaTemp", "SCC", "N:21/C:0:64", nullptr},
    {32, "SCPToffsetTemp", "SCC", "N:21/C:0:70", nullptr},
    {33, "SCPTmaxSendTime", "SCC", "F:6/C:0:49", "F:4/C:0:49"},
    {34, "SCPThvacType", "SCC", "F:6/C:0:169", "F:4/C:0:169"},
    {35, "SCPTsetPnts", "SCC", "F:6/C:0:60", "F:4/C:0:60"},
    {36, "SCPTnumValves", "SCC", "F:6/C:0:59", "F:4/C:0:59"},
    {37, "UCPTspAntiFreez", "SCC", "F:6/C:3:18", "F:4/C:3:18"},
    {38, "UCPTheatXp", "SCC", "F:6/C:3:19", "F:4/C:3:19"},
    {39, "UCPTheatTn", "SCC", "F:6/C:3:20", "F:4/C:3:20"},
    {40, "UCPTheatMinNight", "SCC", "F:6/C:3:26", "F:4/C:3:26"},
    {41, "UCPTheatMinDay", "SCC", "F:6/C:3:27", "F:4/C:3:27"},
    {42, "UCPTheatMax", "SCC", "F:6/C:3:28", "F:4/C:3:28"},
    {43, "UCPTcoolXp", "SCC", "F:6/C:3:22", "F:4/C:3:22"},
    {44, "UCPTcoolTn", "SCC", "F:6/C:3:23", "F:4/C:3:23"},
    {45, "UCPTcoolMinNight", "SCC", "F:6/C:3:29", "F:4/C:3:29"},
    {46, "UCPTcoolMinDay", "SCC", "F:6/C:3:30", "F:4/C:3:30"},
    {47, "UCPTcoolMax", "SCC", "F:6/C:3:31", "F:4/C:3:31"},
    {48, "UCPTpwmCycleTime", "SCC", "F:6/C:3:35", "F:4/C:3:35"},
    {49, "UCPTvalveServiceTime", "SCC", "F:6/C:3:68", "F:4/C:3:68"},
    {50, "UCPTvalveServiceDuration", "SCC", "F:6/C:3:69", "F:4/C:3:69"},
    {51, "UCPTstring4", "NodeObject", "F:0/C:3:4", nullptr},
    {52, "UCPTgeneralCP2", "SCC", "", "F:4/C:3:8"},
};

// One path is enough here, as a single layout has these rows.
struct VavRow
{
    int row;
    const char *name;
    const char *owner;
    const char *path;
};

// The N numbers 45 to 48 are the items of the same four variables in the vavItem column of kInputs
// and kOutputs, so a change of an item there has to be made here too.
const VavRow kVavRows[] = {
    {53, "SCPTminRnge", "nviCoolVAV", "N:45/C:0:23"}, {54, "SCPTmaxRnge", "nviCoolVAV", "N:45/C:0:20"},
    {55, "SCPTminRnge", "nviHeatVAV", "N:46/C:0:23"}, {56, "SCPTmaxRnge", "nviHeatVAV", "N:46/C:0:20"},
    {57, "SCPTminRnge", "nviPpmVAV", "N:47/C:0:23"},  {58, "SCPTmaxRnge", "nviPpmVAV", "N:47/C:0:20"},
    {59, "SCPTminRnge", "nvoFlowVAV", "N:48/C:0:23"}, {60, "SCPTmaxRnge", "nvoFlowVAV", "N:48/C:0:20"},
};

struct ExpectedCp
{
    QString name, owner, path;
    // Row number of the row this one copies, or -1 for a real row. The test derives the
    // placeholder mark, its source and whether the row can be written from this one number.
    int repeats = -1;
};

// The property rows of a model, built as the device documentation describes
// the build: real rows, and for a row the model lacks a repeat of another row.
std::vector<ExpectedCp> expectedPropertyRows(const Model &model)
{
    std::vector<ExpectedCp> rows;
    const bool two = model.kind == Kind::TwoSwitch;
    auto real = [&](const CpRow &r) {
        // A null `two` means that the layouts share the path. Row 33 gives F:4/C:0:49 for two
        // switches and F:6/C:0:49 otherwise, while row 0 gives N:1/C:3:45 for both.
        const char *path = two && r.two ? r.two : r.four;
        rows.push_back({QString::fromLatin1(r.name), QString::fromLatin1(r.owner), QString::fromLatin1(path)});
    };
    auto repeat = [&](int of) {
        // Copies the row before appending, because push_back may move the storage a reference
        // would point into. at() throws for a row not built yet, so this helper can repeat earlier
        // rows only.
        ExpectedCp copy = rows.at(std::size_t(of));
        copy.repeats = of;
        rows.push_back(copy);
    };
    for (const CpRow &r : kCpRows) {
        // The VAV model leaves the loop with rows 0 to 50 built, since its rows 51 and 52 are
        // placeholders appended afterwards. A four-switch model leaves one row later, at row 52.
        if (r.row == 51 && model.kind == Kind::Vav)
            break;
        if (r.row == 52 && !two)
            break;
        // The special cases come before the real rows. Without input types, rows 2 and 4 repeat
        // row 1. With two switches, rows 15 to 18 each repeat the row four places earlier: 15
        // copies 11 and 18 copies 14.
        if ((r.row == 2 || r.row == 4) && !model.inputTypes)
            repeat(1);
        else if (two && r.row >= 15 && r.row <= 18)
            repeat(r.row - 4);
        else
            real(r);
    }
    if (model.kind == Kind::Vav) {
        repeat(1);  // row 51
        // repeat() cannot be used here because its source does not exist yet. The empty row keeps
        // place 52, so that the VAV rows start at 53.
        rows.push_back({});  // row 52 repeats row 53, filled below
        for (const VavRow &r : kVavRows)
            rows.push_back({QString::fromLatin1(r.name), QString::fromLatin1(r.owner), QString::fromLatin1(r.path)});
        rows[52] = rows[53];
        // Has to follow the copy, which brings along the -1 of the real row 53.
        rows[52].repeats = 53;
    }
    return rows;
}

// Network-variable rows: item per layout (0: the layout has no such row).
struct NvRow
{
    // Position in the input or output table. Unlike the item, the row number and the monitor tag
    // are the same in each layout that has the variable.
    int row;
    const char *name;
    const char *owner;
    int tag;
    int fourItem, twoItem, vavItem;
};

// Rows that a layout lacks come after its last real row, so the rest stay without gaps: two
// switches end at row 18, four at row 20, and the VAV model at row 23.
const NvRow kInputs[] = {
    {0, "nviTimeSet", "NodeObject", 130, 1, 1, 1},         {1, "nviTempOutdoor", "NodeObject", 131, 2, 2, 2},
    {2, "nviAlarm", "NodeObject", 132, 3, 3, 3},           {3, "nviMultiIn_1", "NodeObject", 133, 4, 4, 4},
    {4, "nviMultiIn_2", "NodeObject", 136, 5, 5, 5},       {5, "nviSetptOffset", "SCC", 150, 14, 14, 14},
    {6, "nviSpaceTemp", "SCC", 151, 9, 9, 9},              {7, "nviSetpoint", "SCC", 152, 13, 13, 13},
    {8, "nviHeatPriSlave", "SCC", 153, 12, 12, 12},        {9, "nviCoolPriSlave", "SCC", 154, 11, 11, 11},
    {10, "nviApplicMode", "SCC", 155, 10, 10, 10},         {11, "nviOccManCmd", "SCC", 156, 15, 15, 15},
    {12, "nviOccSensor", "SCC", 157, 16, 16, 16},          {13, "nviEnergyHoldOff", "SCC", 158, 17, 17, 17},
    {14, "nviDewPtSensor", "SCC", 159, 20, 20, 20},        {15, "nviFanSpeedCmd", "SCC", 160, 18, 18, 18},
    {16, "nviFanSpeedCtrl", "SCC", 161, 19, 19, 19},       {17, "nviSwitchFb_1", "Switch[0]", 137, 35, 35, 35},
    {18, "nviSwitchFb_2", "Switch[1]", 138, 36, 36, 36},   {19, "nviSwitchFb_3", "Switch[2]", 139, 37, 0, 37},
    {20, "nviSwitchFb_4", "Switch[3]", 140, 38, 0, 38},    {21, "nviCoolVAV", "SCC", 141, 0, 0, 45},
    {22, "nviHeatVAV", "SCC", 142, 0, 0, 46},              {23, "nviPpmVAV", "SCC", 143, 0, 0, 47},
};

// With two switches the switch outputs move down by two items: nvoSwitch_1 is item 37 instead of
// 39. In the other layouts 37 is nviSwitchFb_3, so an item number means nothing without its
// layout.
const NvRow kOutputs[] = {
    {0, "nvoOsOccup", "OccupSensor", 203, 8, 8, 8},        {1, "nvoSpaceTemp", "SCC", 209, 21, 21, 21},
    {2, "nvoUnitStatus", "SCC", 210, 22, 22, 22},          {3, "nvoHeatPrimary", "SCC", 211, 23, 23, 23},
    {4, "nvoHeatPWM", "SCC", 212, 27, 27, 27},             {5, "nvoCoolPrimary", "SCC", 213, 24, 24, 24},
    {6, "nvoCoolPWM", "SCC", 214, 28, 28, 28},             {7, "nvoReheat", "SCC", 215, 29, 29, 29},
    {8, "nvoSetptEffect", "SCC", 216, 30, 30, 30},         {9, "nvoSetptOffset", "SCC", 217, 31, 31, 31},
    {10, "nvoOccupEffect", "SCC", 218, 34, 34, 34},        {11, "nvoEnergyHoldOff", "SCC", 219, 25, 25, 25},
    {12, "nvoDewPtSensor", "SCC", 220, 26, 26, 26},        {13, "nvoFanSpeedCtrl", "SCC", 221, 32, 32, 32},
    {14, "nvoFanSpeedCmd", "SCC", 222, 33, 33, 33},        {15, "nvoSwitch_1", "Switch[0]", 230, 39, 37, 39},
    {16, "nvoSwitch_2", "Switch[1]", 231, 40, 38, 40},     {17, "nvoSwitch_3", "Switch[2]", 232, 41, 0, 41},
    {18, "nvoSwitch_4", "Switch[3]", 233, 42, 0, 42},      {19, "nvoFlowVAV", "SCC", 234, 0, 0, 48},
};

int itemFor(const NvRow &row, Kind kind)
{
    // The result 0 marks an absent row and is no item of a device.
    return kind == Kind::FourSwitch ? row.fourItem : kind == Kind::TwoSwitch ? row.twoItem : row.vavItem;
}

// A device whose network variable n has the value "value n" and the type
// name "type n"; items in `missing` cannot be read.
class FakeDevice : public NetworkVariableReader
{
public:
    QString Value(int item) override
    {
        ++reads;
        if (missing.count(item))
            throw platform::Error(4, QStringLiteral("Item not found"));
        // The suffix tells one build's readings from those of the next: with " new", item 40 reads
        // "value 40 new". Type names carry no suffix.
        return QStringLiteral("value %1%2").arg(item).arg(suffix);
    }
    QString TypeName(int item) override
    {
        if (missing.count(item))
            throw platform::Error(4, QStringLiteral("Item not found"));
        return QStringLiteral("type %1").arg(item);
    }
    std::set<int> missing;
    QString suffix;
    int reads = 0;
};

// Distinct fake boxes: the build only stores the pointers.
class FakeBoxes : public DataPointBoxes
{
public:
    // The three offsets keep the tables apart, so a pointer stored from the wrong table cannot
    // compare equal as long as row numbers stay below 1000.
    ctl::TextBox *txtNci(int row) const override { return box(1000 + row); }
    ctl::TextBox *txtNvi(int row) const override { return box(2000 + row); }
    ctl::TextBox *txtNvo(int row) const override { return box(3000 + row); }
    // No object lies at this address, so the pointer may be compared but not dereferenced. Input
    // row 3 gives 2003 * 16 = 32048, which is neither null nor shared with another row.
    static ctl::TextBox *box(int n) { return reinterpret_cast<ctl::TextBox *>(std::uintptr_t(n) * 16); }
};

// Inputs and outputs use different fields of the same record type. These member pointers let one
// check function serve both tables.
struct NvFields
{
    QString DataPointRecord::*name;
    QString DataPointRecord::*owner;
    std::int16_t DataPointRecord::*index;
    QString DataPointRecord::*value;
    ctl::TextBox *DataPointRecord::*box;
    // Calls through this pointer are still virtual and reach the override in FakeBoxes.
    ctl::TextBox *(DataPointBoxes::*boxOf)(int) const;
    QString DataPointRecord::*otherName;  // the other network-variable table's name field stays empty
};
const NvFields kInputFields{&DataPointRecord::NviName, &DataPointRecord::NviOwner, &DataPointRecord::NviIndex,
                            &DataPointRecord::NviValue, &DataPointRecord::NviTextBox, &DataPointBoxes::txtNvi,
                            &DataPointRecord::NvoName};
const NvFields kOutputFields{&DataPointRecord::NvoName, &DataPointRecord::NvoOwner, &DataPointRecord::NvoIndex,
                             &DataPointRecord::NvoValue, &DataPointRecord::NvoTextBox, &DataPointBoxes::txtNvo,
                             &DataPointRecord::NviName};

// N is deduced from the expected list, so a row added there is checked without a further change.
template <std::size_t N>
void checkNetworkVariableRows(const Model &model, const NvRow (&expectedRows)[N],
                              const std::array<DataPointRecord, kNvRows> &table, int count, const NvFields &fields)
{
    const FakeBoxes boxes;
    for (const NvRow &nv : expectedRows) {
        const int item = itemFor(nv, model.kind);
        if (!item) {
            // An absent variable must lie at or beyond the count, which catches a count that is
            // too large. With two switches, nviSwitchFb_3 in row 19 meets a count of 19.
            EXPECT_GE(nv.row, count) << nv.name;
            continue;
        }
        SCOPED_TRACE(nv.name);
        // Failing here leaves this function only, so the caller still goes on to the other table.
        ASSERT_LT(nv.row, count);
        const DataPointRecord &row = table.at(std::size_t(nv.row));
        EXPECT_EQ(row.*fields.name, QLatin1String(nv.name));
        EXPECT_EQ(row.*fields.owner, QLatin1String(nv.owner));
        EXPECT_EQ(row.*fields.index, item);
        EXPECT_EQ(row.MonitorTag, nv.tag);
        EXPECT_EQ(row.*fields.value, QStringLiteral("value %1").arg(item));
        EXPECT_EQ(row.*fields.box, (boxes.*fields.boxOf)(nv.row));
        // A record filled as an input must not hold an output name or a property name, and the
        // reverse.
        EXPECT_TRUE(row.CpName.isEmpty() && (row.*fields.otherName).isEmpty());
        // Only the two changeable inputs take their type name from the device.
        const bool changeable = fields.name == &DataPointRecord::NviName && (nv.row == 3 || nv.row == 4);
        EXPECT_EQ(row.NviTypeName, changeable ? QStringLiteral("type %1").arg(item) : QString());
    }
}

// The test framework creates this fixture anew for each test, so no test sees the tables or device
// settings of another.
class DeviceTablesTest : public ::testing::Test
{
protected:
    ModelCatalogue models = ModelCatalogue::load();
    DeviceTables tables;
    FakeDevice device;
    FakeBoxes boxes;
};

TEST_F(DeviceTablesTest, EveryModelsRowsMatchTheDeviceDocumentation)
{
    for (const Model &model : kModels) {
        SCOPED_TRACE(model.programId);
        // A build leaves rows past its counts and property values in place, so each model starts
        // from empty tables to keep traces of the previous one out of the comparison.
        tables = DeviceTables();
        const ModelInfo *info = BuildDataPointTables(tables, models, QString::fromLatin1(model.programId), &device, &boxes);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(tables.NciCount, model.nciCount);
        EXPECT_EQ(tables.NviCount, model.nviCount);
        EXPECT_EQ(tables.NvoCount, model.nvoCount);

        const std::vector<ExpectedCp> cps = expectedPropertyRows(model);
        // Holds the derived rows against the count written in kModels. If they differed, at() in
        // the loop could throw or extra expected rows would go unchecked.
        ASSERT_EQ(int(cps.size()), model.nciCount);
        for (int r = 0; r < model.nciCount; ++r) {
            SCOPED_TRACE(r);
            const DataPointRecord &row = tables.NciTable.at(std::size_t(r));
            const ExpectedCp &expected = cps.at(std::size_t(r));
            EXPECT_EQ(row.CpName, expected.name);
            EXPECT_EQ(row.CpOwner, expected.owner);
            EXPECT_EQ(row.CpPath, expected.path);
            // SCPToffsetTemp in row 32 is the one property for which CpGeneral is expected to be
            // false.
            EXPECT_EQ(row.CpGeneral, expected.name != QLatin1String("SCPToffsetTemp"));
            // For row 15 of a two-switch model these three checks expect true, 11 and false; for a
            // real row they expect false, -1 and true.
            EXPECT_EQ(row.IsPlaceholder, expected.repeats >= 0);
            EXPECT_EQ(row.PlaceholderOf, expected.repeats);
            EXPECT_EQ(row.CpWritable, expected.repeats < 0);
            EXPECT_EQ(row.CpTextBox, boxes.txtNci(r));
            EXPECT_TRUE(row.NviName.isEmpty() && row.NvoName.isEmpty() && row.MonitorTag == 0);
        }

        checkNetworkVariableRows(model, kInputs, tables.NviTable, tables.NviCount, kInputFields);
        checkNetworkVariableRows(model, kOutputs, tables.NvoTable, tables.NvoCount, kOutputFields);
    }
}

TEST_F(DeviceTablesTest, MonitorTagsNameOneVariableOverBothTables)
{
    BuildDataPointTables(tables, models, QStringLiteral("9F7C315500ED0401"), &device, nullptr);
    QSet<qint32> tags;
    for (int r = 0; r < tables.NviCount; ++r)
        tags.insert(tables.NviTable.at(std::size_t(r)).MonitorTag);
    for (int r = 0; r < tables.NvoCount; ++r)
        tags.insert(tables.NvoTable.at(std::size_t(r)).MonitorTag);
    // The VAV model has 24 inputs and 20 outputs, so 44 different tags are expected. A tag used
    // twice enters the set once and makes it smaller.
    EXPECT_EQ(tags.size(), tables.NviCount + tables.NvoCount);
}

TEST_F(DeviceTablesTest, AnUnknownProgramIdLeavesNoEarlierDeviceBehind)
{
    BuildDataPointTables(tables, models, QStringLiteral("9F7C315500ED0401"), &device, &boxes);
    // Stands for a property value read from the device. A build for a known model would keep it,
    // but here it has to disappear.
    tables.NciTable[3].CpValue = QStringLiteral("read earlier");
    // The IDs are a known one in lower case, one with an unassigned last digit, the empty one and
    // a known one with a digit too many. So neither a match that ignores case nor a prefix match
    // may succeed.
    for (const char *id : {"9f7c315500860401", "9F7C315500860409", "", "9F7C3155008604011"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(BuildDataPointTables(tables, models, QString::fromLatin1(id), &device, &boxes), nullptr);
        EXPECT_EQ(tables.NciCount, 0);
        EXPECT_EQ(tables.NviCount, 0);
        EXPECT_EQ(tables.NvoCount, 0);
        // Runs over the whole table, because a loop up to the count, now 0, would check nothing.
        for (const DataPointRecord &row : tables.NciTable)
            EXPECT_TRUE(row.CpPath.isEmpty() && row.CpValue.isEmpty() && row.CpTextBox == nullptr);
        for (const DataPointRecord &row : tables.NviTable)
            EXPECT_TRUE(row.NviName.isEmpty() && row.NviValue.isEmpty() && row.MonitorTag == 0);
    }
}

TEST_F(DeviceTablesTest, ASmallerModelKeepsToItsCountsAndRebuildsAreStable)
{
    BuildDataPointTables(tables, models, QStringLiteral("9F7C315500ED0401"), &device, &boxes);
    BuildDataPointTables(tables, models, QStringLiteral("9F7C315500860402"), &device, &boxes);
    EXPECT_EQ(tables.NciCount, 53);
    EXPECT_EQ(tables.NviCount, 19);
    EXPECT_EQ(tables.NvoCount, 17);
    // Rows past the counts are not looked at by any reader; a build leaves them.
    EXPECT_EQ(tables.NviTable[21].NviName, QStringLiteral("nviCoolVAV"));
    EXPECT_EQ(tables.NciTable[60].CpPath, QStringLiteral("N:48/C:0:20"));

    // Building twice gives the same rows, with the values read again; the
    // property values read from the device stay.
    tables.NciTable[7].CpValue = QStringLiteral("1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    // Copies the tables, since the next build writes into the same object.
    const DeviceTables first = tables;
    device.suffix = QStringLiteral(" again");
    BuildDataPointTables(tables, models, QStringLiteral("9F7C315500860402"), &device, &boxes);
    EXPECT_EQ(tables.NciTable[7].CpValue, first.NciTable[7].CpValue);
    for (int r = 0; r < tables.NciCount; ++r)
        EXPECT_EQ(tables.NciTable.at(std::size_t(r)).CpPath, first.NciTable.at(std::size_t(r)).CpPath);
    // Item 37 is nvoSwitch_1 in the two-switch layout. The suffix shows that the value was read
    // again and not kept.
    EXPECT_EQ(tables.NvoTable[15].NvoValue, QStringLiteral("value 37 again"));
}

TEST_F(DeviceTablesTest, AVariableThatCannotBeReadKeepsItsRowAndItsPreviousValue)
{
    BuildDataPointTables(tables, models, QStringLiteral("9F7C315500860403"), &device, &boxes);
    // In the four-switch layout item 4 is nviMultiIn_1 in input row 3 and item 39 is nvoSwitch_1
    // in output row 15. They go missing only after the first build, so that there is an earlier
    // value to keep.
    device.missing = {4, 39};
    device.suffix = QStringLiteral(" new");
    BuildDataPointTables(tables, models, QStringLiteral("9F7C315500860403"), &device, &boxes);

    const DataPointRecord &multiIn = tables.NviTable[3];
    EXPECT_EQ(multiIn.NviName, QStringLiteral("nviMultiIn_1"));
    EXPECT_EQ(multiIn.NviIndex, 4);
    EXPECT_EQ(multiIn.MonitorTag, 133);
    EXPECT_EQ(multiIn.NviTextBox, boxes.txtNvi(3));
    // Without the suffix this is the reading of the first build, though the name, item, tag and
    // box around it are in place.
    EXPECT_EQ(multiIn.NviValue, QStringLiteral("value 4"));
    EXPECT_EQ(multiIn.NviTypeName, QStringLiteral("type 4"));
    EXPECT_EQ(tables.NvoTable[15].NvoValue, QStringLiteral("value 39"));
    // Item 40 comes right after the unreadable item 39 and has its new value, so a failed read
    // does not stop the rows that follow.
    EXPECT_EQ(tables.NvoTable[16].NvoValue, QStringLiteral("value 40 new"));
}

TEST_F(DeviceTablesTest, ABuildWithoutDeviceOrWindowStillLaysOutTheRows)
{
    // The row layout comes from the program ID alone. Without a device the values stay empty, and
    // without a window the box pointers stay null.
    BuildDataPointTables(tables, models, QStringLiteral("9F7C315500060405"), nullptr, nullptr);
    EXPECT_EQ(tables.NciCount, 53);
    EXPECT_EQ(tables.NviTable[0].NviName, QStringLiteral("nviTimeSet"));
    EXPECT_TRUE(tables.NviTable[0].NviValue.isEmpty());
    EXPECT_EQ(tables.NciTable[0].CpTextBox, nullptr);
}

} // namespace
