// The interface-file reader: broken files are refused with file and line, the
// value rules of the types, the nine shipped interfaces and their installation.

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/PlatformRoot.h"
#include "platform/lns/InterfaceFile.h"
#include "support/TempPlatformRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lns::CpTarget;
using lns::InterfaceDefinition;

const char *const kGoodTypes = R"(kalvorine-types 1
type Level number 0 100 1
snvt SNVT_temp_p 105 number -273.17 327.67 2
snvt SNVT_switch 95 struct blank Level Level
set Multi SNVT_temp_p SNVT_switch
cpt UCPTflags 3:46 text 31 [01](.[01]){15}
cpt SCPTmaxOut 0:93 number 0 100 1
)";

const char *const kGoodInterface = R"(kalvorine-xif 1
program 9F7C315500860401
template Test template
types test.types
object 0 NodeObject 0
object 1 SCC 8500
nv 1 nviTemp in SNVT_temp_p 1 changeable Multi = 21.5
nv 2 nvoSwitch out SNVT_switch - = 100 1
cp N:1 SCPTmaxOut = 50
cp F:0 UCPTflags = 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
)";

// A pair of fixture files in a temporary folder; a case replaces one line.
class Fixture
{
public:
    // Both files are good from the start, so a test writes only when it wants something else.
    Fixture() { write(QString::fromUtf8(kGoodTypes), QString::fromUtf8(kGoodInterface)); }

    void write(const QString &types, const QString &xif)
    {
        // The interface file names its type file relative to itself, so the two must lie in the
        // same folder.
        writeFile(typesPath(), types);
        writeFile(xifPath(), xif);
    }

    QString typesPath() const { return m_dir.filePath(QStringLiteral("test.types")); }
    QString xifPath() const { return m_dir.filePath(QStringLiteral("test.XIF")); }

private:
    // ASSERT_TRUE returns from the function it stands in, which compiles only where the return
    // type is void. It leaves this helper and not the test, which goes on with the failure
    // recorded.
    static void writeFile(const QString &path, const QString &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
};

// Replaces line `line` (1-based) of `text`; line 0 appends, an empty
// replacement of an existing line removes its content.
QString withLine(const char *text, int line, const QString &replacement)
{
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (line == 0)
        lines.insert(lines.size() - 1, replacement);
    else
        lines[line - 1] = replacement;
    return lines.join(QLatin1Char('\n'));
}

TEST(InterfaceFile, ReadsAGoodFile)
{
    Fixture fixture;
    const InterfaceDefinition def = lns::readInterfaceFile(fixture.xifPath());
    EXPECT_EQ(def.programId, QStringLiteral("9F7C315500860401"));
    EXPECT_EQ(def.templateName, QStringLiteral("Test template"));
    ASSERT_EQ(def.lonMarkObjects.size(), 2);
    EXPECT_EQ(def.lonMarkObjects.at(1).name, QStringLiteral("SCC"));
    EXPECT_EQ(def.lonMarkObjects.at(1).typeIndex, 8500);
    ASSERT_EQ(def.networkVariables.size(), 2);
    const lns::NvDefinition &temp = def.networkVariables.at(0);
    EXPECT_EQ(temp.index, 1);
    EXPECT_TRUE(temp.input);
    EXPECT_EQ(temp.block, 1);
    // The file gives only the type name; the index 105 comes from the type file.
    EXPECT_EQ(temp.snvtIndex, 105);
    // Initial values are stored in canonical form with the decimals of the type, so 21.5 becomes
    // 21.50.
    EXPECT_EQ(temp.initialValue, QStringLiteral("21.50"));
    // The set after "changeable" is resolved to its types in the order of the set line, so
    // SNVT_switch comes second.
    ASSERT_EQ(temp.alternativeTypes.size(), 2);
    EXPECT_EQ(temp.alternativeTypes.at(1).name, QStringLiteral("SNVT_switch"));
    const lns::NvDefinition &sw = def.networkVariables.at(1);
    EXPECT_FALSE(sw.input);
    // A "-" in place of the block number is read as -1, because 0 is a real block.
    EXPECT_EQ(sw.block, -1);
    EXPECT_TRUE(sw.alternativeTypes.isEmpty());
    // Each element is formatted by its own type. Level has one decimal, so "100 1" becomes "100.0
    // 1.0".
    EXPECT_EQ(sw.initialValue, QStringLiteral("100.0 1.0"));
    ASSERT_EQ(def.configProperties.size(), 2);
    const lns::CpDefinition &maxOut = def.configProperties.at(0);
    EXPECT_EQ(maxOut.target, CpTarget::NetworkVariable);
    EXPECT_EQ(maxOut.targetNumber, 1);
    // Scope and index come from the "0:93" of the property type and not from the line that uses
    // it.
    EXPECT_EQ(maxOut.scope, 0);
    EXPECT_EQ(maxOut.typeIndex, 93);
    EXPECT_EQ(maxOut.initialValue, QStringLiteral("50.0"));
    EXPECT_EQ(def.configProperties.at(1).target, CpTarget::Block);
    EXPECT_EQ(def.configProperties.at(1).scope, 3);
    EXPECT_NE(lns::findType(def.typeLibrary, QStringLiteral("Level")), nullptr);
}

TEST(InterfaceFile, TakesBackslashPaths)
{
    Fixture fixture;
    QString windowsStyle = fixture.xifPath();
    // On a system where the backslash is an ordinary character in file names, this path works only
    // because the reader converts it.
    windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_EQ(lns::readInterfaceFile(windowsStyle).programId, QStringLiteral("9F7C315500860401"));
}

// One fault put into an otherwise good pair of files. The replaced line and the reported line are
// kept apart because some faults show only further down.
struct BrokenCase {
    const char *name;
    bool inTypeFile;
    int line;              // line replaced (0: a line appended)
    const char *replacement;
    int reportedLine;      // line the message names
    const char *message;   // part of the message
};

const BrokenCase kBroken[] = {
    {"header", false, 1, "kalvorine-xif 2", 1, "first line must be"},
    {"lower-case program", false, 2, "program 9f7c315500860401", 2, "16 upper-case hex digits"},
    {"short program", false, 2, "program 9F7C3155", 2, "16 upper-case hex digits"},
    {"second program", false, 0, "program 9F7C315500860402", 11, "second program line"},
    {"no template", false, 3, "# none", 10, "no template line"},
    {"unknown keyword", false, 0, "variable 3 x", 11, "unknown keyword \"variable\""},
    {"object out of order", false, 6, "object 2 SCC 8500", 6, "object number 1 expected"},
    {"node object not first", false, 5, "object 0 NodeObject 5", 5, "node object"},
    {"object name twice", false, 6, "object 1 NodeObject 8500", 6, "used twice"},
    {"item gap", false, 8, "nv 3 nvoSwitch out SNVT_switch - = 100 1", 8, "item number 2 expected"},
    {"direction", false, 8, "nv 2 nvoSwitch inout SNVT_switch - = 100 1", 8, "direction must be in or out"},
    {"unknown variable type", false, 8, "nv 2 nvoSwitch out SNVT_nothing - = 1", 8, "unknown variable type"},
    {"property type on a variable", false, 8, "nv 2 nvoSwitch out SCPTmaxOut - = 1", 8, "unknown variable type"},
    {"missing block", false, 8, "nv 2 nvoSwitch out SNVT_switch 7 = 100 1", 8, "block 7, which does not exist"},
    {"no value", false, 8, "nv 2 nvoSwitch out SNVT_switch -", 8, "\"=\" and the initial value missing"},
    {"value out of range", false, 7, "nv 1 nviTemp in SNVT_temp_p 1 = 400", 7, "outside -273.17 to 327.67"},
    {"value not a number", false, 7, "nv 1 nviTemp in SNVT_temp_p 1 = warm", 7, "not a number"},
    {"structure lacks an element", false, 8, "nv 2 nvoSwitch out SNVT_switch - = 100", 8, "2 elements"},
    {"unknown type set", false, 7, "nv 1 nviTemp in SNVT_temp_p 1 changeable Other = 1", 7, "unknown type set"},
    {"variable name twice", false, 8, "nv 2 nviTemp out SNVT_switch - = 100 1", 8, "used twice"},
    {"bad owner", false, 9, "cp X:1 SCPTmaxOut = 50", 9, "bad owner"},
    {"owner variable missing", false, 9, "cp N:9 SCPTmaxOut = 50", 9, "variable item 9 does not exist"},
    {"owner block missing", false, 9, "cp F:3 SCPTmaxOut = 50", 9, "block 3 does not exist"},
    {"property twice", false, 0, "cp N:1 SCPTmaxOut = 60", 11, "property SCPTmaxOut twice"},
    {"variable type on a property", false, 9, "cp N:1 SNVT_temp_p = 50", 9, "unknown property type"},
    {"flag text too short", false, 10, "cp F:0 UCPTflags = 0 0 0", 10, "not of the form"},
    {"no types line", false, 4, "# none", 7, "types line must come before"},
    {"absolute types path", false, 4, "types /etc/test.types", 4, "relative to this file"},
    {"types header", true, 1, "kalvorine-types 9", 1, "first line must be"},
    {"range upside down", true, 2, "type Level number 100 0 1", 2, "bad number range"},
    {"too many decimals", true, 2, "type Level number 0 100 9", 2, "bad number range"},
    {"unknown element", true, 4, "snvt SNVT_switch 95 struct blank Level Other", 4, "unknown element type \"Other\""},
    {"unknown separator", true, 4, "snvt SNVT_switch 95 struct tab Level Level", 4, "unknown separator"},
    {"variable type name", true, 3, "snvt TEMP_p 105 number 0 1 0", 3, "begin with SNVT"},
    {"scope and prefix", true, 7, "cpt SCPTmaxOut 3:93 number 0 100 1", 7, "scope 3"},
    {"index twice", true, 7, "cpt UCPTmaxOut 3:46 number 0 100 1", 7, "has the index of \"UCPTflags\""},
    {"type twice", true, 7, "cpt UCPTflags 3:47 number 0 100 1", 7, "defined twice"},
    {"bad pattern", true, 6, "cpt UCPTflags 3:46 text 31 [01", 6, "bad pattern"},
    {"set of property types", true, 5, "set Multi SNVT_temp_p SCPTmaxOut", 5, "no variable type"},
    {"unknown kind", true, 2, "type Level float 0 1", 2, "unknown kind"},
    {"enumerator twice", true, 2, "type Level enum A B A", 2, "enumerator listed twice"},
};

class BrokenFile : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenFile, IsRefusedWithFileAndLine)
{
    const BrokenCase &c = GetParam();
    Fixture fixture;
    const QString replacement = QString::fromUtf8(c.replacement);
    // Only one of the two files differs from the good text, so the error cannot come from the
    // other.
    fixture.write(c.inTypeFile ? withLine(kGoodTypes, c.line, replacement) : QString::fromUtf8(kGoodTypes),
                  c.inTypeFile ? QString::fromUtf8(kGoodInterface) : withLine(kGoodInterface, c.line, replacement));
    // The reader is given the interface file in both cases, but a fault in the type file must be
    // reported with the path of the type file.
    const QString file = c.inTypeFile ? fixture.typesPath() : fixture.xifPath();
    try {
        lns::readInterfaceFile(fixture.xifPath());
        // Reached only when nothing was thrown. FAIL() leaves the test, so an accepted file cannot
        // slip past the checks in the handler.
        FAIL() << "accepted: " << c.name;
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), lns::kInterfaceFileError);
        // The message opens with path and line, for instance the path of test.XIF followed by ":8:
        // ".
        const QString where = QStringLiteral("%1:%2: ").arg(file).arg(c.reportedLine);
        EXPECT_TRUE(error.description().startsWith(where)) << error.description().toStdString();
        EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.message))) << error.description().toStdString();
    }
}

// GoogleTest takes only letters, digits and underscores in these names, so "lower-case program"
// becomes lower_case_program. Two cases whose names differ only in punctuation would collide, and
// names must be unique.
std::string caseName(const ::testing::TestParamInfo<BrokenCase> &param)
{
    std::string name = param.param.name;
    // The cast matters because isalnum() is undefined for negative values, which a plain char can
    // hold.
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenFile, ::testing::ValuesIn(kBroken), caseName);

TEST(InterfaceFile, MissingFilesAreNamed)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.XIF"));
    try {
        lns::readInterfaceFile(missing);
        FAIL();
    } catch (const platform::Error &error) {
        // There is no line to name when a file cannot be opened, so the message goes straight from
        // the path to the reason.
        EXPECT_TRUE(error.description().startsWith(missing + QStringLiteral(": cannot open"))) << error.description().toStdString();
    }
    Fixture fixture;
    // Only the type file is removed. The error must name it, although the caller passed the
    // interface file.
    QFile::remove(fixture.typesPath());
    try {
        lns::readInterfaceFile(fixture.xifPath());
        FAIL();
    } catch (const platform::Error &error) {
        EXPECT_TRUE(error.description().startsWith(fixture.typesPath() + QStringLiteral(": cannot open")));
    }
}

// Pokes a pipe while it lives: whenever a reader has waited on it for a
// while (a pipe opened as a file waits for a writer), the pipe is opened for
// writing and closed again, so that reader gets an empty read instead of
// holding the test up for ever.
class PipeWatchdog
{
public:
    // The lambda keeps its own encoded copy of the path, so the thread does not depend on the
    // caller's string.
    explicit PipeWatchdog(const QString &pipe)
        : m_thread([this, path = QFile::encodeName(pipe)](std::stop_token stop) {
              // The two seconds are counted once, from the start of the thread. After that the
              // pipe is tried about every 20 milliseconds until a stop is requested.
              const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(2);
              while (!stop.stop_requested()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  if (std::chrono::steady_clock::now() < patience)
                      continue;
                  // Without a reader, a non-blocking open for writing fails at once instead of
                  // waiting. A valid descriptor therefore proves that somebody has the pipe open
                  // for reading.
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      // Set before the close, because the close is what gives the reader its end
                      // of file. A test that goes on after such a read then finds the flag already
                      // set.
                      m_released = true;
                      ::close(fd);
                  }
              }
          })
    {
    }
    bool released() const { return m_released; }

private:
    std::atomic<bool> m_released{false};
    // Must stay below the flag: members are built in order and destroyed in reverse. The thread
    // thus starts when the flag exists, and its destructor requests the stop and joins before the
    // flag goes away.
    std::jthread m_thread;
};

// The types line (or the interface file itself) names what no type file can
// be: it is refused with a message, without reading it, and nothing waits.
TEST(InterfaceFile, WhatIsNoOrdinaryFileOrTooLargeIsRefusedUnread)
{
    Fixture fixture;
    const QDir dir = QFileInfo(fixture.xifPath()).dir();
    const QString pipe = dir.filePath(QStringLiteral("pipe.types"));
    // Opening a pipe for reading normally blocks until a writer comes, so a reader that opens it
    // without checking what it is would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.types")));
    // A valid type file made longer by comment lines to `size` bytes.
    const auto paddedTypes = [&](const QString &name, qint64 size) {
        QByteArray bytes = QByteArray(kGoodTypes);
        const QByteArray comment = "# padding\n";
        // The loop stops while 1 to 10 bytes are still to fill. The next line fills them with "#"
        // characters and a line break, which the reader takes for one more comment, or for an
        // empty line if just one byte is left. The size must be larger than the good text.
        while (bytes.size() + comment.size() < size)
            bytes += comment;
        bytes += QByteArray(size - bytes.size() - 1, '#') + '\n';
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Comparing the written count with the size also checks the padding sum. These are
        // expectations and not assertions because the lambda returns a value.
        EXPECT_EQ(file.write(bytes), size);
        return name;
    };
    const QString fits = paddedTypes(QStringLiteral("fits.types"), lns::kMaxInterfaceFileBytes);
    // One byte above the limit, so together with the file before it this pins the limit exactly.
    const QString tooLarge = paddedTypes(QStringLiteral("large.types"), lns::kMaxInterfaceFileBytes + 1);

    // A file of the largest size is read.
    const qsizetype types = lns::readInterfaceFile(fixture.xifPath()).typeLibrary.size();
    fixture.write(QString::fromUtf8(kGoodTypes), withLine(kGoodInterface, 4, QStringLiteral("types ") + fits));
    // The padding is all comments, so the count of types must equal that of the short file; a
    // reader that cut the file short could lose some.
    EXPECT_EQ(lns::readInterfaceFile(fixture.xifPath()).typeLibrary.size(), types);

    struct Case
    {
        QString typesLine; // the type file as the interface file names it
        const char *message;
    };
    // The types line must be relative, so the device is reached through a relative path that
    // climbs out of the temporary folder.
    const Case cases[] = {
        {QStringLiteral("pipe.types"), "no ordinary file"},
        {QStringLiteral("folder.types"), "no ordinary file"},
        {tooLarge, "larger than an interface or type file can be (1048576 bytes at most)"},
        // A device that never ends (last: read without bound it fills the memory).
        {dir.relativeFilePath(QStringLiteral("/dev/zero")), "no ordinary file"},
    };
    // Started only now, so that writing the large files does not use up its two seconds. It covers
    // both loops below.
    PipeWatchdog watchdog(pipe);
    for (const Case &c : cases) {
        fixture.write(QString::fromUtf8(kGoodTypes), withLine(kGoodInterface, 4, QStringLiteral("types ") + c.typesLine));
        try {
            lns::readInterfaceFile(fixture.xifPath());
            // Records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.typesLine.toStdString();
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), lns::kInterfaceFileError);
            const QString said = error.description();
            // The message gives the path as joined from the folder and the types line, and no line
            // number, since nothing of the file was read.
            EXPECT_TRUE(said.startsWith(dir.filePath(c.typesLine) + QStringLiteral(": "))) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.message))) << said.toStdString();
        }
    }
    // The interface file itself.
    for (const QString &file : {pipe, QStringLiteral("/dev/zero")}) {
        // The same two obstacles, given directly as the interface file, so the check cannot sit
        // only in the code that follows the types line.
        try {
            lns::readInterfaceFile(file);
            ADD_FAILURE() << "accepted: " << file.toStdString();
        } catch (const platform::Error &error) {
            EXPECT_TRUE(error.description().startsWith(file + QStringLiteral(": no ordinary file")))
                << error.description().toStdString();
        }
    }
    // A reader freed by the watchdog could still end with the expected message, so the messages
    // alone do not prove that nothing waited.
    EXPECT_FALSE(watchdog.released()) << "a read waited on the pipe";
}

// ---------------------------------------------------------------------------
// Value rules, on the shipped type library

class ShippedTypes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QStringList files = lns::bundledInterfaceFiles();
        // Stops here when the list is empty, because first() must not be called on an empty list.
        ASSERT_FALSE(files.isEmpty());
        // Only the library of the first bundled interface is used, so the types named in these
        // tests have to be in that one.
        m_library = lns::readInterfaceFile(files.first()).typeLibrary;
    }

    // The reference points into m_library and is good as long as the fixture lives and the library
    // is not changed.
    const lns::TypeInfo &type(const char *name) const
    {
        const lns::TypeInfo *found = lns::findType(m_library, QString::fromUtf8(name));
        // An assertion cannot be used in a function that returns a value. GoogleTest reports the
        // exception as a failure of the running test, with the missing name in it.
        if (!found)
            throw std::runtime_error(std::string("no type ") + name);
        return *found;
    }

    QVector<lns::TypeInfo> m_library;
};

struct ValueCase {
    const char *type;
    const char *text;
    const char *canonical; // nullptr: refused
};

// The comma has two roles. In a single number it is a decimal sign, so "21,5" gives 21.50, and in
// SNVT_switch, whose elements are split at the blank, "100,0 1" gives 100.0 and 1. In SCPTsetPnts
// it separates the six elements, so "21,00,22,00,..." falls into twelve parts and is refused.
// Numbers are rounded to the decimals of the type, and -0.001 loses its minus sign on becoming
// 0.00. An enumeration takes the exact name or its number, and the name is what comes back.
const ValueCase kValues[] = {
    {"SNVT_temp_p", "21.5", "21.50"},
    {"SNVT_temp_p", "21,5", "21.50"},
    {"SNVT_temp_p", "-273.17", "-273.17"},
    {"SNVT_temp_p", "327.67", "327.67"},
    {"SNVT_temp_p", "327.68", nullptr},
    {"SNVT_temp_p", "-0.001", "0.00"},
    {"SNVT_temp_p", "", nullptr},
    {"SNVT_temp_p", "-", nullptr},
    {"SNVT_temp_p", "1e3", nullptr},
    {"SNVT_temp_p", "2,1,5", nullptr},
    {"SNVT_temp_p", " 21", nullptr},
    {"SNVT_lev_percent", "163.835", "163.835"},
    {"SCPToffsetTemp", "-20", "-20.00"},
    {"SCPToffsetTemp", "-25", nullptr},
    {"UCPTfanSpdStages", "4", nullptr},
    {"SNVT_hvac_mode", "HVAC_COOL", "HVAC_COOL"},
    {"SNVT_hvac_mode", "3", "HVAC_COOL"},
    {"SNVT_hvac_mode", "hvac_cool", nullptr},
    {"SNVT_hvac_mode", "99", nullptr},
    {"SCPThvacMode", "HVAC_OFF", "HVAC_OFF"},
    {"UCPTdisplConfig", "1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0", "1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0"},
    {"UCPTdisplConfig", "1 0 0 0 0 0 0 0 1 0 0 0 0 0 0", nullptr},
    {"UCPTdisplConfig", "1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 2", nullptr},
    {"UCPTdiConfig", "0,10,1a,3|40,41,0,0", "0,10,1a,3|40,41,0,0"},
    {"UCPTdiConfig", "0,10,1A,3|40,41,0,0", nullptr},
    {"UCPTdiConfig", "0,10,1a|40,41,0,0", nullptr},
    {"UCPTstring1", "°C|min|max", "°C|min|max"},
    {"UCPTstring1", "°C|mins|max", nullptr},
    {"SCPTsetPnts", "21,22,23,17,16,15", "21.00,22.00,23.00,17.00,16.00,15.00"},
    {"SCPTsetPnts", "21.5,22,23,17,16", nullptr},
    {"SCPTsetPnts", "21,00,22,00,23,00,17,00,16,00,15,00", nullptr},
    {"UCPTfanTiming", "120,90.5,10,0", "120.0,90.5,10.0,0.0"},
    {"SNVT_switch", "100,0 1", "100.0 1"},
    {"SNVT_switch", "0.0 -1", "0.0 -1"},
    {"SNVT_switch", "100.0 2", nullptr},
    {"SNVT_hvac_status", "HVAC_HEAT,50,0,0,0,0,1", "HVAC_HEAT,50.000,0.000,0.000,0.000,0.000,1"},
    {"SNVT_time_stamp", "2011/03/14 08:05:09", "2011/03/14 08:05:09"},
    {"SNVT_time_stamp", "2011/03/14", nullptr},
    {"SCPTnvType", "PID 0:0:0:0:0:0:0:0, Scope 0, Index 39, NVT_CAT_UNSIGNED_LONG, 2 bytes, A=1, B=-1, C=-2740",
     "PID 0:0:0:0:0:0:0:0, Scope 0, Index 39, NVT_CAT_UNSIGNED_LONG, 2 bytes, A=1, B=-1, C=-2740"},
    {"SCPTnvType", "SNVT_temp", nullptr},
};

TEST_F(ShippedTypes, ValuesAreCheckedAndPutInCanonicalForm)
{
    for (const ValueCase &c : kValues) {
        const QString text = QString::fromUtf8(c.text);
        // Adds type and text to any failure in this round, since all rows share the same few
        // checks.
        SCOPED_TRACE(std::string(c.type) + " \"" + c.text + "\"");
        if (c.canonical) {
            EXPECT_EQ(lns::canonicalValue(type(c.type), text), QString::fromUtf8(c.canonical));
        } else {
            try {
                lns::canonicalValue(type(c.type), text);
                ADD_FAILURE() << "accepted";
            } catch (const platform::Error &error) {
                EXPECT_EQ(error.number(), lns::kValueRefusedError);
                // The message has to name the type, so that a refused value can be traced to what
                // it was meant for.
                EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.type)));
            }
        }
    }
}

// Display is not always reversible: the comma form of the set points is the very text that
// canonicalValue() refuses in the table above. The canonical text, and not the displayed one, must
// therefore be what is kept and passed on.
TEST_F(ShippedTypes, DisplayUsesTheUsersDecimalSign)
{
    // The form in which a multi-value property reaches a user with the decimal comma.
    EXPECT_EQ(lns::displayValue(type("SCPTsetPnts"), QStringLiteral("21.00,22.00,23.00,17.00,16.00,15.00"), QLatin1Char(',')),
              QStringLiteral("21,00,22,00,23,00,17,00,16,00,15,00"));
    // Here the elements are separated by a blank, so the displayed form can still be read back.
    EXPECT_EQ(lns::displayValue(type("SNVT_switch"), QStringLiteral("100.0 1"), QLatin1Char(',')), QStringLiteral("100,0 1"));
    EXPECT_EQ(lns::displayValue(type("SNVT_temp_p"), QStringLiteral("21.50"), QLatin1Char('.')), QStringLiteral("21.50"));
    // The commas of this value are part of its text and not decimal signs, so it must come out
    // unchanged.
    EXPECT_EQ(lns::displayValue(type("UCPTdiConfig"), QStringLiteral("0,10,1a,3|40,41,0,0"), QLatin1Char(',')),
              QStringLiteral("0,10,1a,3|40,41,0,0"));
    EXPECT_EQ(lns::displayValue(type("SNVT_hvac_mode"), QStringLiteral("HVAC_AUTO"), QLatin1Char(',')), QStringLiteral("HVAC_AUTO"));
}

TEST_F(ShippedTypes, StructureElementsSplitAndJoin)
{
    const lns::TypeInfo &timeConfig = type("UCPTtimeConfig");
    // Splitting happens at the bar, the separator of this type, and not at the commas inside the
    // elements: two elements come out, not eight.
    const QStringList elements = lns::splitElements(timeConfig, QStringLiteral("2,2,1,0|1,0,0,0"));
    EXPECT_EQ(elements, (QStringList{QStringLiteral("2,2,1,0"), QStringLiteral("1,0,0,0")}));
    // Joining puts the same separator back, so splitting and joining return the original text.
    EXPECT_EQ(lns::joinElements(timeConfig, elements), QStringLiteral("2,2,1,0|1,0,0,0"));
    EXPECT_EQ(timeConfig.fields.size(), 2);
    EXPECT_EQ(type("UCPTstring1").fields.size(), 3);
    EXPECT_EQ(type("SCPTsetPnts").fields.size(), 6);
}

// ---------------------------------------------------------------------------
// The nine shipped interfaces

const InterfaceDefinition &byProgramId(const QVector<InterfaceDefinition> &defs, const char *programId)
{
    for (const auto &def : defs)
        if (def.programId == QLatin1String(programId))
            return def;
    // A reference cannot stand for "not found", so an unknown id ends the test with a message. The
    // result points into the list passed in, which must outlive it.
    throw std::runtime_error(std::string("no interface for ") + programId);
}

// Items count from 1 and the list from 0, so item 38 is entry 37. This relies on items being
// numbered without gaps, which the reader enforces. A number outside the list gives null, which
// tests use to show that a layout ends there.
const lns::NvDefinition *variable(const InterfaceDefinition &def, int item)
{
    return item >= 1 && item <= def.networkVariables.size() ? &def.networkVariables.at(item - 1) : nullptr;
}

// All four values are needed for a match: the same index can occur in another scope, and the same
// property on another owner. Null means that the model lacks the property, which several tests
// expect.
const lns::CpDefinition *property(const InterfaceDefinition &def, CpTarget target, int number, int scope, int index)
{
    for (const auto &cp : def.configProperties)
        if (cp.target == target && cp.targetNumber == number && cp.scope == scope && cp.typeIndex == index)
            return &cp;
    return nullptr;
}

QStringList objectNames(const InterfaceDefinition &def)
{
    QStringList names;
    for (const auto &object : def.lonMarkObjects)
        names << object.name;
    return names;
}

class ShippedInterfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A file the reader refuses throws here, so the tests below only ever see interfaces that
        // were read in full.
        for (const QString &file : lns::bundledInterfaceFiles())
            m_defs.append(lns::readInterfaceFile(file));
    }

    QVector<InterfaceDefinition> m_defs;
};

TEST_F(ShippedInterfaces, NineModelsEachOnce)
{
    ASSERT_EQ(m_defs.size(), 9);
    QSet<QString> ids;
    for (const auto &def : m_defs) {
        // The set drops duplicates, so its final size of 9 shows that no two models share a
        // program id.
        ids.insert(def.programId);
        EXPECT_TRUE(def.programId.startsWith(QStringLiteral("9F7C3155"))) << def.programId.toStdString();
        EXPECT_TRUE(def.templateName.startsWith(QStringLiteral("Kalvorine "))) << def.templateName.toStdString();
        // Block 0 is the node object, which the reader accepts only with type index 0.
        EXPECT_EQ(def.lonMarkObjects.first().typeIndex, 0);
        for (const auto &name : {"SNVT_amp", "SNVT_count", "SNVT_elec_kwh", "SNVT_enthalpy", "SNVT_flow", "SNVT_lev_percent",
                                 "SNVT_lux", "SNVT_ppm", "SNVT_press", "SNVT_switch", "SNVT_temp", "SNVT_temp_p"})
            EXPECT_NE(lns::findType(def.typeLibrary, QString::fromUtf8(name)), nullptr) << name;
    }
    EXPECT_EQ(ids.size(), 9);
}

TEST_F(ShippedInterfaces, FourSwitchLayout)
{
    const InterfaceDefinition &def = byProgramId(m_defs, "9F7C315500860403");
    // The position in this list is the block number used below: Switch[3] is block 4 and SCC is
    // block 6.
    EXPECT_EQ(objectNames(def), (QStringList{QStringLiteral("NodeObject"), QStringLiteral("Switch[0]"), QStringLiteral("Switch[1]"),
                                             QStringLiteral("Switch[2]"), QStringLiteral("Switch[3]"),
                                             QStringLiteral("Occupancy_Sensor"), QStringLiteral("SCC")}));
    // Asserted before it is dereferenced, since a shorter layout would give null.
    ASSERT_NE(variable(def, 38), nullptr);
    EXPECT_EQ(variable(def, 38)->name, QStringLiteral("nviSwitchFb_4"));
    ASSERT_NE(variable(def, 39), nullptr);
    EXPECT_EQ(variable(def, 39)->name, QStringLiteral("nvoSwitch_1"));
    EXPECT_FALSE(variable(def, 39)->input);
    EXPECT_EQ(variable(def, 42)->name, QStringLiteral("nvoSwitch_4"));
    // The fourth output belongs to Switch[3], because block 0 is the node object and the switches
    // start at 1.
    EXPECT_EQ(variable(def, 42)->block, 4);
    EXPECT_NE(property(def, CpTarget::Block, 6, 0, 60), nullptr);   // set points of the controller
    EXPECT_NE(property(def, CpTarget::Block, 0, 3, 4), nullptr);    // display texts of the node object
    EXPECT_EQ(property(def, CpTarget::Block, 4, 3, 8), nullptr);    // no controller options in this layout
    const lns::CpDefinition *type1 = property(def, CpTarget::NetworkVariable, 4, 0, 254);
    ASSERT_NE(type1, nullptr);
    // The property's text must name the same type index as the variable itself. The comma belongs
    // to the searched text: without it, index 10 would also be found in "Index 105,".
    EXPECT_TRUE(type1->initialValue.contains(QStringLiteral("Index %1,").arg(variable(def, 4)->snvtIndex)));
    EXPECT_EQ(variable(def, 4)->alternativeTypes.size(), 12);
}

TEST_F(ShippedInterfaces, TwoSwitchLayout)
{
    const InterfaceDefinition &def = byProgramId(m_defs, "9F7C315500860402");
    EXPECT_EQ(def.lonMarkObjects.size(), 5);
    // The controller is block 4 here but block 6 in the layout with four switches, where block 4
    // is a switch. A block number therefore means nothing without the model it comes from.
    EXPECT_EQ(def.lonMarkObjects.at(4).name, QStringLiteral("SCC"));
    // The outputs begin at item 37 and not 39, so item numbers cannot be carried over from the
    // other layout either.
    EXPECT_EQ(variable(def, 37)->name, QStringLiteral("nvoSwitch_1"));
    EXPECT_EQ(variable(def, 38)->name, QStringLiteral("nvoSwitch_2"));
    // Item 38 is the last one, so the lookup beyond it gives null.
    EXPECT_EQ(variable(def, 39), nullptr);
    EXPECT_NE(property(def, CpTarget::Block, 4, 3, 8), nullptr);  // controller options
    EXPECT_NE(property(def, CpTarget::Block, 2, 0, 93), nullptr); // second switch
    // Five objects are numbered 0 to 4, so nothing can belong to block 5.
    EXPECT_EQ(property(def, CpTarget::Block, 5, 0, 93), nullptr);
    EXPECT_NE(property(def, CpTarget::NetworkVariable, 5, 0, 254), nullptr);
}

TEST_F(ShippedInterfaces, VavLayout)
{
    const InterfaceDefinition &def = byProgramId(m_defs, "9F7C315500ED0401");
    EXPECT_EQ(def.lonMarkObjects.size(), 7);
    EXPECT_EQ(variable(def, 45)->name, QStringLiteral("nviCoolVAV"));
    EXPECT_EQ(variable(def, 47)->name, QStringLiteral("nviPpmVAV"));
    EXPECT_EQ(variable(def, 48)->name, QStringLiteral("nvoFlowVAV"));
    EXPECT_FALSE(variable(def, 48)->input);
    // The four VAV items, the output included, must each carry both properties. The item is added
    // to the message because the loop hides which one failed.
    for (int item = 45; item <= 48; ++item) {
        EXPECT_NE(property(def, CpTarget::NetworkVariable, item, 0, 23), nullptr) << item;
        EXPECT_NE(property(def, CpTarget::NetworkVariable, item, 0, 20), nullptr) << item;
    }
    EXPECT_EQ(property(def, CpTarget::Block, 0, 3, 4), nullptr); // no display texts in this model
}

// In these four models items 4 and 5 have no alternative types and lack the property that the
// other layouts carry on them; item 4 has one of scope 3 instead.
TEST_F(ShippedInterfaces, ModelsWithoutInputTypes)
{
    for (const char *id : {"9F7C315500060405", "9F7C315500060406", "9F7C315500060407", "9F7C315500060408"}) {
        SCOPED_TRACE(id);
        const InterfaceDefinition &def = byProgramId(m_defs, id);
        EXPECT_EQ(property(def, CpTarget::NetworkVariable, 4, 0, 254), nullptr);
        EXPECT_EQ(property(def, CpTarget::NetworkVariable, 5, 0, 254), nullptr);
        EXPECT_NE(property(def, CpTarget::NetworkVariable, 4, 3, 1), nullptr);
        EXPECT_TRUE(variable(def, 4)->alternativeTypes.isEmpty());
        EXPECT_TRUE(variable(def, 5)->alternativeTypes.isEmpty());
    }
    // The counter-check: the same lookup finds the property in another model, so the null results
    // above are not due to a wrong key.
    EXPECT_NE(property(byProgramId(m_defs, "9F7C315500860401"), CpTarget::NetworkVariable, 5, 0, 254), nullptr);
}

// ---------------------------------------------------------------------------
// Installation below the import folder

TEST(InterfaceInstall, CopiesTheFilesWhereTheFamilyTableNamesThem)
{
    // Not named again: it works through its lifetime, so it has to be a named local that lasts to
    // the end of the test.
    TempPlatformRoot root;
    const QString lonWorks = platform::defaultLonWorksFolder();
    const QStringList installed = lns::installInterfaceFiles(lonWorks);
    EXPECT_EQ(installed.size(), 9);
    // The lists are compared as a whole, so the order of the paths must agree too.
    EXPECT_EQ(lns::installedInterfaceFiles(lonWorks), installed);
    EXPECT_EQ(lns::importFolder(lonWorks), lonWorks + QStringLiteral("/Import/Kalvorine"));
    // The family table writes its paths with backslashes, which importedFilePath() has to turn
    // into a path that exists on this system.
    const QString xif = lns::importedFilePath(lonWorks, QStringLiteral("RMU48DSP\\48dsp_scc_4di\\48dsp_scc_4di_02.XIF"));
    EXPECT_TRUE(QFileInfo::exists(xif)) << xif.toStdString();
    EXPECT_EQ(lns::readInterfaceFile(xif).programId, QStringLiteral("9F7C315500860403"));
    // As the plug-in builds the path: import folder, a backslash, the family table's path.
    const QString joined = lns::importFolder(lonWorks) + QStringLiteral("\\RMU48DSP\\rmu48_orva_01.XIF");
    // The joined path mixes both separators, and the reader must cope with that as well.
    EXPECT_EQ(lns::readInterfaceFile(joined).programId, QStringLiteral("9F7C315500ED0401"));
}

TEST(InterfaceInstall, ReplacesOlderCopies)
{
    TempPlatformRoot root;
    const QString lonWorks = platform::defaultLonWorksFolder();
    const QString xif = lns::importedFilePath(lonWorks, QStringLiteral("RMU48DSP/48_kx_4di_01.XIF"));
    // Opening a file for writing does not create its folders, and nothing has been installed yet.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(xif).absolutePath()));
    {
        // The inner block closes the file and flushes its text before the installation runs.
        QFile stale(xif);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale\n");
    }
    lns::installInterfaceFiles(lonWorks);
    // The stale text has no valid first line, so reading the file at all shows that it was
    // replaced, and the id shows that the right model took its place.
    EXPECT_EQ(lns::readInterfaceFile(xif).programId, QStringLiteral("9F7C315500060406"));
}

TEST(InterfaceInstall, UnwritableFolderFails)
{
    QTemporaryDir dir;
    // A plain file in the place of the folder blocks its creation even for the superuser, for whom
    // write permissions would not count.
    const QString blocker = dir.filePath(QStringLiteral("LonWorks"));
    {
        QFile file(blocker); // a file where the folder should be
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    try {
        lns::installInterfaceFiles(blocker);
        FAIL();
    } catch (const platform::Error &error) {
        // Installing has an error number of its own, so a caller can tell this failure from an
        // interface file that cannot be read.
        EXPECT_EQ(error.number(), lns::kInstallError);
        EXPECT_TRUE(error.description().contains(QStringLiteral("cannot install")));
    }
}

} // namespace
