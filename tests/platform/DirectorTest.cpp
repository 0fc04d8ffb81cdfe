// lns-director end to end: every call is a process of its own on one
// platform root, so each reading call sees what an earlier process wrote.

#include <gtest/gtest.h>

#include "platform/PlatformRoot.h"
#include "platform/lns/Lns.h"
#include "support/TempPlatformRoot.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>

namespace {

// What one run of the tool left behind. The code stays -1 when the process did not end normally,
// which matches none of the statuses 0, 1 and 2 the tests expect.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Runs the tool once and blocks until it ends. No environment is set here, so the child inherits
// that of the test process. A tool that cannot be started also makes waitForFinished() return
// false and comes back as "did not finish".
Result director(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(LNS_DIRECTOR), arguments);
    Result result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone, so that the QProcess is not destroyed while its
        // child still runs.
        process.waitForFinished();
        result.err = QStringLiteral("did not finish");
        return result;
    }
    // After a crash exitCode() means nothing, so -1 stands in for it.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Empty parts are dropped, so the newline at the end of the output adds no entry: "a\nb\n" gives
// two lines. Blank lines in between are not counted either.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A failure is one line on stderr and nothing on stdout.
void expectOneLineError(const Result &result, int code, const char *part)
{
    EXPECT_EQ(result.code, code);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    const QStringList errorLines = lines(result.err);
    // The size is asserted because first() must not be called on an empty list. The assertion
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(errorLines.size(), 1) << result.err.toStdString();
    EXPECT_TRUE(errorLines.first().startsWith(QStringLiteral("lns-director: "))) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(part))) << result.err.toStdString();
}

// Both texts go into one arg() call, which replaces %2 and %3 together. With two calls, a "%3"
// inside the tool's output would be taken for the next place to fill.
std::string show(const Result &result)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(result.code).arg(result.out, result.err).toStdString();
}

// Devices are addressed as <subsystem>/<device>. Both names exist in the demo network, which the
// commands use when no network is given.
const QString kFourSwitch = QStringLiteral("Floor 1/48dsp_scc_4di_01");
const QString kVav = QStringLiteral("Floor 2/rmu48_orva_01");

// Each test gets a fixture of its own and with it a newly made demo network, so what one test
// writes does not reach the next.
class Director : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-made demo.
        const Result demo = director({QStringLiteral("demo")});
        ASSERT_EQ(demo.code, 0) << show(demo);
    }

    // Being a member, the root exists before SetUp runs the first process and lasts until the test
    // has ended.
    TempPlatformRoot m_root;
};

TEST_F(Director, DemoHasEachModelOnlineInTwoSubsystems)
{
    const Result list = director({QStringLiteral("list")});
    ASSERT_EQ(list.code, 0) << show(list);
    const QStringList devices = lines(list.out);
    // The size is asserted rather than expected because the counts below rest on these nine rows.
    ASSERT_EQ(devices.size(), 9) << list.out.toStdString();
    QSet<QString> programIds;
    int firstFloor = 0;
    for (const QString &line : devices) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Four fields is the row of a reachable device: path, program ID, state and commissioning.
        // The check also guards the at() calls below, which need indexes up to 3.
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        programIds.insert(fields.at(1));
        EXPECT_EQ(fields.at(2), QStringLiteral("online"));
        EXPECT_EQ(fields.at(3), QStringLiteral("commissioned"));
        firstFloor += fields.at(0).startsWith(QStringLiteral("Floor 1/")) ? 1 : 0;
        // Together with the count of five for the first floor, this leaves four devices that must
        // be on "Floor 2".
        EXPECT_TRUE(fields.at(0).startsWith(QStringLiteral("Floor 1/")) || fields.at(0).startsWith(QStringLiteral("Floor 2/")));
    }
    // Nine rows and nine different IDs mean that no two devices share a program ID.
    EXPECT_EQ(programIds.size(), 9);
    EXPECT_EQ(firstFloor, 5);

    const Result templates = director({QStringLiteral("list-templates"), QStringLiteral("--network"), QStringLiteral("Demo")});
    ASSERT_EQ(templates.code, 0) << show(templates);
    const QStringList templateLines = lines(templates.out);
    EXPECT_EQ(templateLines.size(), 9);
    QSet<QString> names;
    for (const QString &line : templateLines)
        names.insert(line.section(QLatin1Char('\t'), 0, 0));
    EXPECT_EQ(names.size(), 9) << "template names are unique";

    // A second demo is refused because the network is there already. With --replace it succeeds,
    // and the list still has nine devices, not eighteen.
    expectOneLineError(director({QStringLiteral("demo")}), 1, "exists already");
    EXPECT_EQ(director({QStringLiteral("demo"), QStringLiteral("--replace")}).code, 0);
    EXPECT_EQ(lines(director({QStringLiteral("list")}).out).size(), 9);
}

TEST_F(Director, WritesAreReadBackByAnotherProcess)
{
    const QString setPoints = QStringLiteral("F:6/C:0:60");
    const Result write = director({QStringLiteral("write-cp"), kFourSwitch, setPoints, QStringLiteral("22,23,24,18,17,16")});
    ASSERT_EQ(write.code, 0) << show(write);
    const Result read = director({QStringLiteral("read-cp"), kFourSwitch, setPoints});
    ASSERT_EQ(read.code, 0) << show(read);
    // The reading is compared with what the writing command printed, not with the text passed in,
    // because the tool formats values its own way. The check for "22" below ties both to the
    // input.
    EXPECT_EQ(read.out.trimmed(), write.out.trimmed());
    EXPECT_TRUE(read.out.startsWith(QStringLiteral("22"))) << read.out.toStdString();

    // Only element 1 is written. Element 0 must still read 2,2,1,0 afterwards, so a write that
    // ignored --element would be caught.
    const QString timeConfig = QStringLiteral("N:1/C:3:45");
    ASSERT_EQ(director({QStringLiteral("write-cp"), QStringLiteral("--element"), QStringLiteral("1"), kFourSwitch, timeConfig,
                        QStringLiteral("0,1,0,0")})
                  .code,
              0);
    EXPECT_EQ(director({QStringLiteral("read-cp"), QStringLiteral("--element"), QStringLiteral("1"), kFourSwitch, timeConfig}).out,
              QStringLiteral("0,1,0,0\n"));
    EXPECT_EQ(director({QStringLiteral("read-cp"), QStringLiteral("--element"), QStringLiteral("0"), kFourSwitch, timeConfig}).out,
              QStringLiteral("2,2,1,0\n"));

    // Written by name and read back by index: the "show" row further down confirms that variable
    // 10 is nviApplicMode.
    ASSERT_EQ(director({QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("nviApplicMode"), QStringLiteral("HVAC_COOL")}).code, 0);
    EXPECT_EQ(director({QStringLiteral("read-nv"), kFourSwitch, QStringLiteral("10")}).out, QStringLiteral("HVAC_COOL\n"));

    // The whole device at once, from a further process.
    const Result shown = director({QStringLiteral("show"), kFourSwitch});
    ASSERT_EQ(shown.code, 0) << show(shown);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("nv\t10\tnviApplicMode\tin\tSNVT_hvac_mode\tHVAC_COOL\n"))) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("cp\tF:0/C:3:46\tUCPTdisplConfig\t"))) << shown.out.toStdString();
    // "show" puts the elements of a property in one field, separated by a bar: element 0
    // unchanged, then element 1 as written above.
    EXPECT_TRUE(shown.out.contains(QStringLiteral("cp\tN:1/C:3:45\tUCPTtimeConfig\t2,2,1,0|0,1,0,0\n"))) << shown.out.toStdString();
}

// Here the test process itself holds the database open while the tool changes it from outside. The
// objects fetched at the start are used to the end without reopening, so they must pick up changes
// made by another process.
TEST_F(Director, ALiveObjectServerSeesTheDirectorsWrites)
{
    lns::ObjectServer server(platform::defaultLonWorksFolder());
    server.Open();
    auto network = server.Networks()->Item(QStringLiteral("Demo"));
    // Server, network and system are opened one after the other, each before its contents are
    // asked for.
    network->Open();
    auto system = network->Systems()->Item(1);
    system->Open();
    auto device = system->Subsystems()->Item(QStringLiteral("Floor 2"))->AppDevices()->Item(QStringLiteral("rmu48_orva_01"));
    auto coolVav = device->Interface()->NetworkVariables()->Item(QStringLiteral("nviCoolVAV"));
    // Read before the write, for two reasons: the later comparison needs the old value, and a
    // variable object that merely remembered its first reading would then fail.
    const QString before = coolVav->Value();

    ASSERT_EQ(director({QStringLiteral("write-nv"), kVav, QStringLiteral("nviCoolVAV"), QStringLiteral("42.5")}).code, 0);
    EXPECT_NE(coolVav->Value(), before);
    // Only the start is compared, which leaves the number of decimals to the formatting.
    EXPECT_TRUE(coolVav->Value().startsWith(QStringLiteral("42"))) << coolVav->Value().toStdString();

    ASSERT_EQ(director({QStringLiteral("set-state"), kVav, QStringLiteral("offline"), QStringLiteral("--commissioned"), QStringLiteral("no")}).code, 0);
    // One command changed both the state and the commissioning, and the device object fetched
    // earlier shows both.
    EXPECT_EQ(device->State(), lns::kStateConfiguredOffline);
    EXPECT_FALSE(device->Commissioned());

    // And the other way round: what this process writes, the director reads.
    coolVav->setValue(QStringLiteral("12.5"));
    EXPECT_EQ(director({QStringLiteral("read-nv"), kVav, QStringLiteral("nviCoolVAV")}).out.trimmed(), coolVav->Value());
    server.Close();
}

// A refused request fails with status 1, a faulty command line with status 2
// before anything changes.
TEST_F(Director, RefusedAndMissingThingsFailWithOneLine)
{
    const QString online = QStringLiteral("online");
    // Each row is a command line, its exit status and a part of the message. The word "-1" shows
    // how the place decides: as a connection count it is out of range and gives status 2, while as
    // a variable name it is accepted, looked up and not found, which gives status 1.
    const struct {
        QStringList arguments;
        int code;
        const char *message;
    } cases[] = {
        {{QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("nviSetpoint"), QStringLiteral("400")}, 1, "400"},
        {{QStringLiteral("read-nv"), QStringLiteral("Floor 1/nobody"), QStringLiteral("nviSetpoint")}, 1,
         "no device \"nobody\" in subsystem \"Floor 1\""},
        // The message names what is missing.
        {{QStringLiteral("show"), QStringLiteral("Floor 9/nothing")}, 1, "no subsystem \"Floor 9\" in network \"Demo\""},
        {{QStringLiteral("read-nv"), kFourSwitch, QStringLiteral("nviNothing")}, 1, "no network variable"},
        {{QStringLiteral("read-cp"), kVav, QStringLiteral("F:0/C:3:4")}, 1, "no property at"},
        {{QStringLiteral("read-cp"), kVav, QStringLiteral("F:9/C:3:4")}, 1, "no owner"},
        {{QStringLiteral("list"), QStringLiteral("-n"), QStringLiteral("Nowhere")}, 1, "no network \"Nowhere\""},
        {{QStringLiteral("read-cp"), kVav, QStringLiteral("G:0")}, 2, "property path"},
        {{QStringLiteral("frobnicate")}, 2, "unknown command"},
        {{}, 2, "no command"},
        {{QStringLiteral("--lonworks"), QString(), QStringLiteral("list")}, 2, "--lonworks needs a folder (see lns-director --help)"},
        {{QStringLiteral("read-nv"), kFourSwitch}, 2, "needs 2 argument"},
        {{QStringLiteral("list"), QStringLiteral("--bogus")}, 2, "bogus"},
        {{QStringLiteral("set-state"), kFourSwitch, QStringLiteral("sleepy")}, 2, "unknown state"},
        {{QStringLiteral("set-state"), kFourSwitch, QStringLiteral("offline"), QStringLiteral("--commissioned"), QStringLiteral("maybe")},
         2, "--commissioned takes yes or no"},
        {{QStringLiteral("read-nv"), QStringLiteral("nobody"), QStringLiteral("x")}, 2, "<subsystem>/<device>"},
        {{QStringLiteral("add-device"), QStringLiteral("X/y"), QStringLiteral("123")}, 2,
         "program ID \"123\" is not 16 hex digits (see lns-director add-device --help)"},
        {{QStringLiteral("add-device"), QStringLiteral("Floor 1/new"), QStringLiteral("9F7C31550086040G")}, 2, "is not 16 hex digits"},
        {{QStringLiteral("add-device"), QStringLiteral("Floor 1/new"), QStringLiteral("9F7C315500860401"), QStringLiteral("--state"),
          QStringLiteral("bogus")},
         2, "unknown state \"bogus\""},
        {{QStringLiteral("add-device"), QStringLiteral("Floor 1/new"), QStringLiteral("9F7C315500860401"), QStringLiteral("--delay"),
          QStringLiteral("-5")},
         2, "--delay must be a whole number"},
        // A negative number is a value (here one the count refuses), not an option.
        {{QStringLiteral("set-connections"), kFourSwitch, QStringLiteral("nviMultiIn_1"), QStringLiteral("-1")}, 2,
         "count must be a whole number from 0 to 4096, not \"-1\" (see lns-director set-connections --help)"},
        {{QStringLiteral("read-cp"), QStringLiteral("--element"), QStringLiteral("-1"), kFourSwitch, QStringLiteral("N:1/C:3:45")},
         2, "--element must be a whole number from 0 to 255, not \"-1\""},
        {{QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("-1"), QStringLiteral("-5")}, 1,
         "has no network variable \"-1\""},
        // A word that does not read as a number stays an option.
        {{QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("nviSetpoint"), QStringLiteral("-.x")}, 2,
         "Unknown option '.x'. (see lns-director write-nv --help)"},
    };
    // The listing is taken before the cases so that it can be compared as a whole text afterwards.
    // An added device or a changed state in any row would show.
    const Result before = director({QStringLiteral("list")});
    ASSERT_EQ(before.code, 0) << show(before);
    for (const auto &c : cases) {
        // Names the command line in the failure output, since the cases share the same checks.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        expectOneLineError(director(c.arguments), c.code, c.message);
    }
    // None of them added a device or changed one.
    EXPECT_EQ(director({QStringLiteral("list")}).out.toStdString(), before.out.toStdString());
}

TEST_F(Director, NetworksAndDevicesComeAndGo)
{
    ASSERT_EQ(director({QStringLiteral("create-network"), QStringLiteral("Plant")}).code, 0);
    QStringList networks = lines(director({QStringLiteral("list-networks")}).out);
    // Sorted because the test does not rely on the order in which networks are listed.
    networks.sort();
    EXPECT_EQ(networks, (QStringList{QStringLiteral("Demo"), QStringLiteral("Plant")}));
    expectOneLineError(director({QStringLiteral("create-network"), QStringLiteral("Plant")}), 1, "Plant");

    // The new network has no subsystem yet, so the command has to create "Hall" along with the
    // device. The program ID is given in lower case and listed in upper case.
    const Result added = director({QStringLiteral("add-device"), QStringLiteral("-n"), QStringLiteral("Plant"), QStringLiteral("Hall/Unit 1"),
                                   QStringLiteral("9f7c315500860402"), QStringLiteral("--state"), QStringLiteral("online"),
                                   QStringLiteral("--commissioned"), QStringLiteral("yes")});
    ASSERT_EQ(added.code, 0) << show(added);
    EXPECT_EQ(director({QStringLiteral("list"), QStringLiteral("-n"), QStringLiteral("Plant")}).out,
              QStringLiteral("Hall/Unit 1\t9F7C315500860402\tonline\tcommissioned\n"));
    // Adding the one device also brought one template into the network.
    EXPECT_EQ(lines(director({QStringLiteral("list-templates"), QStringLiteral("-n"), QStringLiteral("Plant")}).out).size(), 1);
    // This ID is well formed, so the command line passes; the request then fails with status 1
    // because no interface file belongs to the ID.
    expectOneLineError(director({QStringLiteral("add-device"), QStringLiteral("-n"), QStringLiteral("Plant"), QStringLiteral("Hall/Unit 2"),
                                 QStringLiteral("9F7C3155008604FF")}),
                       1, "no interface file");

    ASSERT_EQ(director({QStringLiteral("remove-device"), QStringLiteral("-n"), QStringLiteral("Plant"), QStringLiteral("Hall/Unit 1")}).code, 0);
    // Removing the last device leaves an empty network: the list prints nothing at all, not even a
    // heading.
    EXPECT_TRUE(director({QStringLiteral("list"), QStringLiteral("-n"), QStringLiteral("Plant")}).out.isEmpty());

    ASSERT_EQ(director({QStringLiteral("delete-network"), QStringLiteral("Plant")}).code, 0);
    // Only "Plant" is gone and "Demo" remains. Deleting it a second time is an error, not a silent
    // success.
    EXPECT_EQ(lines(director({QStringLiteral("list-networks")}).out), QStringList{QStringLiteral("Demo")});
    expectOneLineError(director({QStringLiteral("delete-network"), QStringLiteral("Plant")}), 1, "no network");
}

TEST_F(Director, NetworkInterfacesAreAddedAndListed)
{
    // The demo network brings no interfaces, so the exact listings below contain only what this
    // test adds.
    EXPECT_TRUE(director({QStringLiteral("list-interfaces")}).out.isEmpty());
    const Result added = director({QStringLiteral("add-interface"), QStringLiteral("LON1")});
    EXPECT_EQ(added.code, 0) << show(added);
    EXPECT_EQ(added.out, QStringLiteral("Network interface \"LON1\" added\n"));
    ASSERT_EQ(director({QStringLiteral("add-interface"), QStringLiteral("LON 2")}).code, 0);
    // The whole output is compared, so the order counts too: interfaces are listed as they were
    // added.
    EXPECT_EQ(director({QStringLiteral("list-interfaces")}).out, QStringLiteral("LON1\nLON 2\n"));

    // What the director added, the object server of another process finds by name.
    lns::ObjectServer server(platform::defaultLonWorksFolder());
    server.Open();
    EXPECT_EQ(server.NetworkInterfaces()->Item(QStringLiteral("LON 2"))->Name(), QStringLiteral("LON 2"));
    server.Close();

    expectOneLineError(director({QStringLiteral("add-interface"), QStringLiteral("LON1")}), 1, "LON1");
    // A blank name is still an argument, so the command line is accepted and the request refused
    // with status 1. Leaving the argument out, as at the end of this test, gives status 2.
    expectOneLineError(director({QStringLiteral("add-interface"), QStringLiteral(" ")}), 1, "needs a name");
    // "Internet" is the connection over IP: an interface of that name could never be used.
    expectOneLineError(director({QStringLiteral("add-interface"), QStringLiteral("Internet")}), 1,
                       "\"Internet\" is the connection over IP, not a network interface");
    // None of the three refused names got into the list.
    EXPECT_EQ(director({QStringLiteral("list-interfaces")}).out, QStringLiteral("LON1\nLON 2\n"));
    expectOneLineError(director({QStringLiteral("add-interface")}), 2, "needs 1 argument");
}

TEST_F(Director, OffNetBindingsAndUnreachableDevices)
{
    // The mode is kept between processes: set by this one, it governs each later call until it is
    // set back. The rest of the test needs "on-net" again.
    ASSERT_EQ(director({QStringLiteral("set-network-mode"), QStringLiteral("off-net")}).code, 0);
    const Result offNet = director({QStringLiteral("read-nv"), kFourSwitch, QStringLiteral("nviSetpoint")});
    EXPECT_EQ(offNet.code, 1) << show(offNet);
    // Properties stay readable off-net; the variables show why they are not.
    EXPECT_EQ(director({QStringLiteral("read-cp"), kFourSwitch, QStringLiteral("F:0/C:3:16")}).out, QStringLiteral("5\n"));
    const Result shown = director({QStringLiteral("show"), kFourSwitch});
    EXPECT_EQ(shown.code, 0) << show(shown);
    // "show" succeeds even though the values cannot be read. In place of the value stands a text
    // that starts with "<".
    EXPECT_TRUE(shown.out.contains(QStringLiteral("nv\t13\tnviSetpoint\tin\tSNVT_temp_p\t<"))) << shown.out.toStdString();
    ASSERT_EQ(director({QStringLiteral("set-network-mode"), QStringLiteral("on-net")}).code, 0);
    EXPECT_EQ(director({QStringLiteral("read-nv"), kFourSwitch, QStringLiteral("nviSetpoint")}).code, 0);

    const Result bound = director({QStringLiteral("set-connections"), kFourSwitch, QStringLiteral("nviMultiIn_1"), QStringLiteral("1")});
    EXPECT_EQ(bound.out, QStringLiteral("nviMultiIn_1 has 1 connection(s)\n")) << show(bound);

    // No state word is given here: options alone are enough for set-state. The call with neither
    // state nor options, further down, is refused with status 2.
    ASSERT_EQ(director({QStringLiteral("set-state"), kVav, QStringLiteral("--unreachable"), QStringLiteral("yes"), QStringLiteral("--delay"),
                        QStringLiteral("0")})
                  .code,
              0);
    // Being unreachable adds a fifth field and leaves the others as they were: the device still
    // counts as online and commissioned.
    EXPECT_TRUE(director({QStringLiteral("list")}).out.contains(QStringLiteral("rmu48_orva_01\t9F7C315500ED0401\tonline\tcommissioned\tunreachable\n")));
    // An unreachable device fails the read with status 1, like any refused request, not with a
    // command line error.
    EXPECT_EQ(director({QStringLiteral("read-nv"), kVav, QStringLiteral("nviCoolVAV")}).code, 1);
    expectOneLineError(director({QStringLiteral("set-state"), kVav}), 2, "needs a state");

    const Result apps = director({QStringLiteral("list-apps")});
    EXPECT_EQ(apps.code, 0) << show(apps);
}

TEST_F(Director, NegativeNumbersAreValues)
{
    // Each row holds a command and the exact line it must print. The output has two decimals
    // whatever the spelling: "-.5" comes out as -0.50 and "-8." as -8.00. After a lone "--"
    // nothing is taken for an option any more, so -7 is a value there too.
    const struct {
        QStringList arguments;
        QString out;
    } cases[] = {
        {{QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("nviSetpoint"), QStringLiteral("-5")}, QStringLiteral("-5.00\n")},
        // Options before and after it are still options.
        {{QStringLiteral("write-nv"), QStringLiteral("-n"), QStringLiteral("Demo"), kFourSwitch, QStringLiteral("nviSetpoint"),
          QStringLiteral("-6.5"), QStringLiteral("--network"), QStringLiteral("Demo")},
         QStringLiteral("-6.50\n")},
        {{QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("nviSetpoint"), QStringLiteral("--"), QStringLiteral("-7")},
         QStringLiteral("-7.00\n")},
        // Whatever reads as a number: a decimal point first or last.
        {{QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("nviSetpoint"), QStringLiteral("-.5")}, QStringLiteral("-0.50\n")},
        {{QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("nviSetpoint"), QStringLiteral("-0.5")}, QStringLiteral("-0.50\n")},
        {{QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("nviSetpoint"), QStringLiteral("-8.")}, QStringLiteral("-8.00\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result written = director(c.arguments);
        EXPECT_EQ(written.code, 0) << show(written);
        EXPECT_EQ(written.out, c.out);
        // A further process reads the value back, which shows that it was stored and not merely
        // echoed by the writing command.
        EXPECT_EQ(director({QStringLiteral("read-nv"), kFourSwitch, QStringLiteral("nviSetpoint")}).out, c.out);
    }
}

// Names are the user's: whatever control characters they hold, each row of a
// listing stays one line of its fields, the characters written as escapes.
TEST_F(Director, NamesWithControlCharactersAreListedEscapedOneRowEach)
{
    ASSERT_EQ(director({QStringLiteral("add-device"), QStringLiteral("Hall/Unit\n2"), QStringLiteral("9F7C315500860402")}).code, 0);
    const Result added =
        director({QStringLiteral("add-device"), QStringLiteral("Ha\tll/Un\x1bit"), QStringLiteral("9F7C315500860402")});
    // add-device answers with the same kind of row as the listing, escaped in the same way. With
    // no options given, a new device starts unconfigured and not commissioned.
    EXPECT_EQ(added.out, QStringLiteral("Ha\\tll/Un\\x1bit\t9F7C315500860402\tunconfigured\tnot-commissioned\n")) << show(added);
    const Result list = director({QStringLiteral("list")});
    ASSERT_EQ(list.code, 0) << show(list);
    // Nine demo devices and the two added here. A newline printed as it is would split a row and
    // make twelve lines.
    EXPECT_EQ(lines(list.out).size(), 11) << list.out.toStdString();
    // The leading newline in the searched text ties the match to the start of a row.
    EXPECT_TRUE(list.out.contains(QStringLiteral("\nHall/Unit\\n2\t9F7C315500860402\tunconfigured\tnot-commissioned\n")))
        << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("\nHa\\tll/Un\\x1bit\t9F7C315500860402\tunconfigured\tnot-commissioned\n")))
        << list.out.toStdString();
    // On the command line the name is given with its real newline; the escaped form is for output
    // only.
    EXPECT_TRUE(director({QStringLiteral("show"), QStringLiteral("Hall/Unit\n2")})
                    .out.startsWith(QStringLiteral("Hall/Unit\\n2\t9F7C315500860402\t")));

    ASSERT_EQ(director({QStringLiteral("create-network"), QStringLiteral("Pl\nant")}).code, 0);
    QStringList networks = lines(director({QStringLiteral("list-networks")}).out);
    networks.sort();
    EXPECT_EQ(networks, (QStringList{QStringLiteral("Demo"), QStringLiteral("Pl\\nant")}));
    // A carriage return matters as much as a newline, since on a terminal it would let the rest of
    // the name overwrite the start of the row.
    ASSERT_EQ(director({QStringLiteral("add-interface"), QStringLiteral("LON\r3")}).code, 0);
    EXPECT_EQ(director({QStringLiteral("list-interfaces")}).out, QStringLiteral("LON\\r3\n"));
}

// What a command prints of the user's words (a network name, a folder, a
// value) is escaped as in the listings: no control character reaches the
// terminal, and each line stays one.
TEST_F(Director, WhatCommandsPrintOfTheUsersWordsIsEscaped)
{
    // The folder is named twice: with a real newline, as it is passed and created on disk, and
    // with backslash and n, as the tool must print it.
    const QString folder = m_root.path() + QStringLiteral("/Lon\nWorks");
    const QString shownFolder = m_root.path() + QStringLiteral("/Lon\\nWorks");
    const QString strings = QStringLiteral("F:0/C:3:4");
    // The order of the rows matters: the last one reads the element that the one before it wrote.
    // Writing prints the property with its elements separated by bars, hence the bar in the
    // expected text, while reading with --element prints that element alone.
    const struct {
        QStringList arguments;
        qsizetype lines;
        QString shown; // what the output holds
    } cases[] = {
        {{QStringLiteral("demo"), QStringLiteral("Pl\x1b[2Jant\nB")}, 10,
         QStringLiteral("\nDemo network \"Pl\\x1b[2Jant\\nB\": 9 devices\n")},
        {{QStringLiteral("--lonworks"), folder, QStringLiteral("install-interfaces")}, 9,
         shownFolder + QStringLiteral("/Import/")},
        {{QStringLiteral("write-cp"), QStringLiteral("--element"), QStringLiteral("1"), kFourSwitch, strings,
          QStringLiteral("Ra\x1bu\nm")},
         1, QStringLiteral("|Ra\\x1bu\\nm\n")},
        {{QStringLiteral("read-cp"), QStringLiteral("--element"), QStringLiteral("1"), kFourSwitch, strings}, 1,
         QStringLiteral("Ra\\x1bu\\nm\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result run = director(c.arguments);
        EXPECT_EQ(run.code, 0) << show(run);
        // Checked apart from the expected text, because an escape character could also slip
        // through elsewhere in the output.
        EXPECT_FALSE(run.out.contains(QChar(0x1b))) << show(run);
        // The exact count catches a newline from the user's words that was printed as it is and so
        // split a line.
        EXPECT_EQ(lines(run.out).size(), c.lines) << show(run);
        EXPECT_TRUE(run.out.contains(c.shown)) << show(run);
    }
    // The installed files are where the folder named them.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Import")));
}

// A LonWorks folder that is not there stays so for every command but those
// that create what they work on; the others say there is none.
TEST_F(Director, AMissingLonWorksFolderIsMadeOnlyByACommandThatCreates)
{
    const QString missing = m_root.path() + QStringLiteral("/no such folder");
    // Writing a value and deleting a network are in this list too: they change things but create
    // nothing, so they must not make the folder either. The devices named exist in the default
    // folder, yet the error has to be about the folder.
    const QList<QStringList> commands = {
        {QStringLiteral("list-networks")},
        {QStringLiteral("list-interfaces")},
        {QStringLiteral("list")},
        {QStringLiteral("show"), kFourSwitch},
        {QStringLiteral("read-nv"), kFourSwitch, QStringLiteral("nviSetpoint")},
        {QStringLiteral("read-cp"), kFourSwitch, QStringLiteral("F:0/C:3:16")},
        {QStringLiteral("list-templates")},
        {QStringLiteral("list-apps")},
        {QStringLiteral("delete-network"), QStringLiteral("Demo")},
        {QStringLiteral("write-nv"), kFourSwitch, QStringLiteral("nviSetpoint"), QStringLiteral("20")},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
        // The option comes before the command. The text made by qPrintable() lives until the end
        // of this statement, long enough for the helper to use the pointer.
        expectOneLineError(director(QStringList{QStringLiteral("--lonworks"), missing} + command), 1,
                           qPrintable(QStringLiteral("there is no LonWorks folder \"%1\"").arg(missing)));
        // Checked after every command, so the trace names the one that made the folder. A leftover
        // folder would also spoil the cases that follow.
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
    // The counterpart: create-network makes the folder itself, and another process then finds the
    // network in it.
    const Result created = director({QStringLiteral("--lonworks"), missing, QStringLiteral("create-network"), QStringLiteral("Plant")});
    EXPECT_EQ(created.code, 0) << show(created);
    EXPECT_EQ(director({QStringLiteral("--lonworks"), missing, QStringLiteral("list-networks")}).out, QStringLiteral("Plant\n"));
}

// Works without the fixture, as help needs no demo network. The commands are taken from the tool's
// own help, so a new command is covered without a change here.
TEST(DirectorHelp, EveryCommandHasItsHelp)
{
    TempPlatformRoot root;
    const Result help = director({QStringLiteral("--help")});
    ASSERT_EQ(help.code, 0) << show(help);
    // The search starts at this heading so that rows of the options above it are not taken for
    // commands.
    const qsizetype start = help.out.indexOf(QStringLiteral("Commands:"));
    ASSERT_GE(start, 0) << help.out.toStdString();
    // A command row has exactly two spaces, then the name, then a space. A wrapped description is
    // indented deeper and does not match, because a letter has to follow the two spaces. The
    // multiline option lets ^ match at each row.
    static const QRegularExpression commandLine(QStringLiteral(R"(^  ([a-z-]+) )"), QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = commandLine.globalMatch(help.out.mid(start)); it.hasNext();)
        names << it.next().captured(1);
    // A lower bound, so that a change in the help layout cannot leave the loop below with nothing
    // to check.
    EXPECT_GE(names.size(), 15) << help.out.toStdString();
    for (const QString &name : names) {
        const Result commandHelp = director({name, QStringLiteral("--help")});
        EXPECT_EQ(commandHelp.code, 0) << name.toStdString();
        EXPECT_TRUE(commandHelp.out.contains(QStringLiteral("lns-director [options] %1").arg(name))) << commandHelp.out.toStdString();
        EXPECT_TRUE(commandHelp.err.isEmpty()) << commandHelp.err.toStdString();
    }
}

// The help of every command shows each name whole: the command in the usage
// line, and every row of "Options:" and "Arguments:" starts with a whole option
// name, argument name or the command's name (none is broken over two lines).
TEST(DirectorHelp, NoNameIsBrokenOverLines)
{
    TempPlatformRoot root;
    const Result help = director({QStringLiteral("--help")});
    ASSERT_EQ(help.code, 0) << show(help);
    static const QRegularExpression commandLine(QStringLiteral(R"(^  ([a-z-]+) )"), QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = commandLine.globalMatch(help.out.mid(help.out.indexOf(QStringLiteral("Commands:")))); it.hasNext();)
        names << it.next().captured(1);
    ASSERT_GE(names.size(), 15) << help.out.toStdString();
    // The first group is the command, the second its arguments with their brackets. For a usage
    // ending in "name <a> [b]" they are "name" and " <a> [b]". The pattern is anchored at both
    // ends, so a usage line broken inside a name does not match.
    static const QRegularExpression usageLine(QStringLiteral(R"(^Usage: \S+ \[options\] ([a-z-]+)((?: [<\[][a-z-]+[>\]])*)$)"));
    // Matches only rows indented by exactly two spaces and takes their first word. Deeper indented
    // continuation lines are skipped.
    static const QRegularExpression row(QStringLiteral(R"(^  (\S+))"));
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const Result commandHelp = director({name, QStringLiteral("--help")});
        ASSERT_EQ(commandHelp.code, 0) << show(commandHelp);
        const QStringList helpLines = commandHelp.out.split(QLatin1Char('\n'));
        const auto usage = usageLine.match(helpLines.first());
        ASSERT_TRUE(usage.hasMatch()) << commandHelp.out.toStdString();
        EXPECT_EQ(usage.captured(1), name);
        QStringList arguments = usage.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Takes the bracket off each end, so that "<a>" and "[b]" compare as "a" and "b" with the
        // rows below.
        for (QString &argument : arguments)
            argument = argument.mid(1, argument.size() - 2);
        QString section;
        QStringList listed;
        for (const QString &line : helpLines) {
            // The current section decides what a row may start with. Rows before the first heading
            // are passed over, since the section is still empty there.
            if (line == QStringLiteral("Options:") || line == QStringLiteral("Arguments:"))
                section = line;
            const auto first = row.match(line);
            if (section.isEmpty() || !first.hasMatch())
                continue;
            // In the options section each row must start with a dash. The second half of a name
            // broken over two lines would stand at the start of a row without one.
            if (section == QStringLiteral("Options:")) {
                EXPECT_TRUE(first.captured(1).startsWith(QLatin1Char('-'))) << "a broken row: " << line.toStdString();
            } else if (first.captured(1) != name) {
                // A row for the command itself is allowed among the arguments and not collected.
                // Any other row must name an argument from the usage line.
                EXPECT_TRUE(arguments.contains(first.captured(1))) << "a broken row: " << line.toStdString();
                listed << first.captured(1);
            }
        }
        // Joined and compared in order, so an argument without a row, a row listed twice or a
        // different order fails, which the check of single rows above would not notice.
        EXPECT_EQ(listed.join(QLatin1Char(' ')).toStdString(), arguments.join(QLatin1Char(' ')).toStdString())
            << commandHelp.out.toStdString();
    }
}

} // namespace
