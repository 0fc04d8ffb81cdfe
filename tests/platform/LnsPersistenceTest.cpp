/*
 * Checks that what one connection writes to a network is seen by the others. The tests change the
 * network through one route, read it through another and compare: the routes are the fixture's
 * open server, a peer process run on the same folder, a second ObjectServer in this process, and
 * plain SQL on the network's database file. Objects fetched before a foreign change are reused
 * after it on purpose, since a freshly fetched one could not show that an old list or value was
 * kept. The last test runs a table of calls and, after each, has a non-waiting connection write
 * and empty the log.
 */
#include "LnsFixture.h"

#include "platform/lns/Sqlite.h"

#include <QDir>
#include <QProcess>

#include <functional>

using namespace lnstest;

namespace {

class Persistence : public LnsFixture
{
protected:
    // Runs the peer process; returns its output line (or "exit N: output").
    QString peer(const QStringList &arguments)
    {
        // The folder goes in front, so callers start their list with the command. The fixture's
        // server stays in use while the peer runs, so two processes work on one database.
        QProcess process;
        process.start(QStringLiteral(LNS_PEER), QStringList{server->lonWorksFolder()} + arguments);
        // waitForFinished also returns false when the program could not be started, so "timeout"
        // covers that case too. A peer still running is killed when process is destroyed on
        // return.
        if (!process.waitForFinished(30000))
            return QStringLiteral("timeout");
        const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        // The output is trimmed before it is put behind the code, so a peer that ends with code 3
        // and prints nothing gives "exit 3: " with the blank at the end.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(output);
        return output;
    }

    // The network's file, as another program opens it.
    QString networkFile() const
    {
        const QDir networks(server->lonWorksFolder() + QStringLiteral("/ObjectServer/Networks"));
        // The pattern leaves out the -wal and -shm files that SQLite keeps beside a database.
        // Unless exactly one network is found the result is empty, so callers assert on it before
        // opening the file.
        const QStringList found = networks.entryList({QStringLiteral("*.db")}, QDir::Files);
        return found.size() == 1 ? networks.filePath(found.first()) : QString();
    }
};

TEST_F(Persistence, AnotherProcessSeesEveryWriteAtOnceAndTheOtherWayRound)
{
    nv(1)->setValue(QStringLiteral("24.5"));
    EXPECT_EQ(peer({"read", "Net", "Sub 1", "Dev 1", "1"}), QStringLiteral("24.50"));

    EXPECT_EQ(peer({"write", "Net", "Sub 1", "Dev 1", "1", "19.25"}), QStringLiteral("ok"));
    EXPECT_EQ(nv(1)->Value(), QStringLiteral("19.25")) << "read through the connection that was open all along";

    EXPECT_EQ(peer({"add-device", "Net", "Sub 1", "Dev 2", "Sample"}), QStringLiteral("ok"));
    EXPECT_EQ(subsystem->AppDevices()->Count(), 2);
    EXPECT_EQ(subsystem->AppDevices()->Item(QStringLiteral("Dev 2"))->ProgramId(), QStringLiteral("9F7C315500860401"));
}

// The device collections keep their ids between calls: value writes keep
// them, while devices that another process adds or removes in between are
// seen at the next call, by position and in the count.
TEST_F(Persistence, TheDevicesOfATemplateFollowAnotherProcesssAddsAndRemoves)
{
    // This one collection serves the whole test and is not fetched again, so each expectation
    // below depends on it noticing the change by itself.
    auto devices = deviceTemplate->AppDevices();
    ASSERT_EQ(devices->Count(), 1);
    EXPECT_EQ(devices->Item(1)->Name(), QStringLiteral("Dev 1"));

    EXPECT_EQ(peer({"add-device", "Net", "Sub 1", "Dev 2", "Sample"}), QStringLiteral("ok"));
    // Item comes before Count here, so looking up a position has to notice the new device without
    // a count refreshing the list first.
    EXPECT_EQ(devices->Item(2)->Name(), QStringLiteral("Dev 2")) << "added by the other process";
    EXPECT_EQ(devices->Count(), 2);

    nv(1)->setValue(QStringLiteral("21.5")); // a write of our own in between
    EXPECT_EQ(peer({"write", "Net", "Sub 1", "Dev 2", "1", "19.25"}), QStringLiteral("ok"));
    EXPECT_EQ(devices->Item(2)->Name(), QStringLiteral("Dev 2"));

    EXPECT_EQ(peer({"remove-device", "Net", "Sub 1", "Dev 1"}), QStringLiteral("ok"));
    // Removing Dev 1 moves Dev 2 from position 2 to position 1. Position 2 is then past the end
    // and must fail, not give the device it held before.
    EXPECT_EQ(devices->Item(1)->Name(), QStringLiteral("Dev 2")) << "the device removed by the other process is gone";
    EXPECT_EQ(devices->Count(), 1);
    EXPECT_EQ(errorOf([&] { devices->Item(2); }), lns::kErrItemNotFound);

    // The same through a second connection in this process, and the
    // subsystem's collection.
    lns::ObjectServer other(server->lonWorksFolder());
    auto otherSystem = openSystem(other);
    auto inSubsystem = subsystem->AppDevices();
    ASSERT_EQ(inSubsystem->Count(), 1);
    // The template is looked up through the other server too, so the add below runs wholly on that
    // connection's objects.
    const auto sample = otherSystem->TemplateLibrary()->DeviceTemplates()->Item(QStringLiteral("Sample"));
    otherSystem->Subsystems()->Item(QStringLiteral("Sub 1"))->AppDevices()->Add(QStringLiteral("Dev 3"), sample);
    EXPECT_EQ(inSubsystem->Item(2)->Name(), QStringLiteral("Dev 3"));
    EXPECT_EQ(devices->Item(2)->Name(), QStringLiteral("Dev 3"));
    // Reads the subsystem list while it has one entry, so that the lookup of position 2 below
    // follows a list already read.
    ASSERT_EQ(system->Subsystems()->Count(), 1);
    otherSystem->Subsystems()->Add(QStringLiteral("Sub 2"));
    EXPECT_EQ(system->Subsystems()->Item(2)->Name(), QStringLiteral("Sub 2")) << "a subsystem added by the other connection";
}

// A device that another program moves to another subsystem, writing the
// network file (here through a connection of its own), leaves the device list
// of its old subsystem for that of the new one, also where both lists were
// read before.
TEST_F(Persistence, ADeviceMovedByAnotherProgramChangesSubsystem)
{
    auto second = system->Subsystems()->Add(QStringLiteral("Sub 2"));
    ASSERT_EQ(subsystem->AppDevices()->Count(), 1);
    ASSERT_EQ(second->AppDevices()->Count(), 0);

    const QString file = networkFile();
    ASSERT_FALSE(file.isEmpty());
    {
        lns::sql::Database other(file);
        other.exec("UPDATE devices SET subsystem_id = (SELECT id FROM subsystems WHERE name = 'Sub 2')"
                   " WHERE name = 'Dev 1'");
        // An UPDATE that matches no row succeeds as well, and the test would then check a move
        // that never took place.
        ASSERT_EQ(other.changes(), 1);
    }

    auto moved = second->AppDevices();
    ASSERT_EQ(moved->Count(), 1);
    EXPECT_EQ(moved->Item(1)->Name(), QStringLiteral("Dev 1"));
    // The same id shows that the device was moved, not created anew under its old name.
    EXPECT_EQ(moved->Item(QStringLiteral("Dev 1"))->id(), device->id());
    auto left = subsystem->AppDevices();
    EXPECT_EQ(left->Count(), 0);
    EXPECT_EQ(errorOf([&] { left->Item(QStringLiteral("Dev 1")); }), lns::kErrItemNotFound);
    EXPECT_EQ(errorOf([&] { left->Item(1); }), lns::kErrItemNotFound);
}

TEST_F(Persistence, AProcessThatDiesLosesNothingItWrote)
{
    // _Exit runs no destructors, so the peer's server is never closed in the normal way. Nothing
    // was printed before it, hence the empty text after the code.
    EXPECT_EQ(peer({"write-and-die", "Net", "Sub 1", "Dev 1", "1", "31"}), QStringLiteral("exit 3: "));
    EXPECT_EQ(nv(1)->Value(), QStringLiteral("31.00"));
    EXPECT_EQ(peer({"read", "Net", "Sub 1", "Dev 1", "1"}), QStringLiteral("31.00"));
}

TEST_F(Persistence, TheOtherProcessGetsTheSameErrors)
{
    // "exit 1: " takes 8 characters, so 11 keep the first three digits of the error number, and 13
    // in the checks below keep five.
    EXPECT_EQ(peer({"write", "Net", "Sub 1", "Dev 1", "1", "999"}).left(11), QStringLiteral("exit 1: 305"));
    EXPECT_EQ(peer({"read", "Net", "Sub 1", "Nope", "1"}).left(13), QStringLiteral("exit 1: 30511"));
    // Set in this process and obeyed by the peer: the flag belongs to the stored device, not to
    // the object that set it.
    device->setUnreachable(true);
    EXPECT_EQ(peer({"read", "Net", "Sub 1", "Dev 1", "1"}).left(13), QStringLiteral("exit 1: 30512"));
}

TEST_F(Persistence, EverythingIsThereAfterTheServerIsOpenedAgain)
{
    nv(2)->setValue(QStringLiteral("HVAC_OFF"));
    blockCp(1, 1)->setElementValue(5, QStringLiteral("14"));
    device->setState(lns::kStateSoftOffline);
    device->Interface()->LonMarkObjects()->Item(2)->setMode(3);
    server->ComponentApps()->Add(QStringLiteral("Configure"), QStringLiteral("P.Q"), 7);
    // Copied first, because server is null after the reset. From there on the test works only with
    // objects reached through the new server.
    const QString folder = server->lonWorksFolder();
    server.reset();

    lns::ObjectServer again(folder);
    auto dev = openSystem(again)->Subsystems()->Item(1)->AppDevices()->Item(1);
    EXPECT_EQ(dev->Interface()->NetworkVariables()->Item(2)->Value(), QStringLiteral("HVAC_OFF"));
    EXPECT_EQ(dev->Interface()->LonMarkObjects()->Item(2)->ConfigProperties()->Item(1)->ElementValue(5), QStringLiteral("14.00"));
    EXPECT_EQ(dev->State(), lns::kStateSoftOffline);
    EXPECT_EQ(dev->Interface()->LonMarkObjects()->Item(2)->Mode(), 3);
    EXPECT_EQ(again.ComponentApps()->Item(1)->ProgId(), QStringLiteral("P.Q"));
}

} // namespace

// Every call gives its locks back when it returns, also when it fails: a
// transaction left open would keep the other processes from writing, or
// (a reader's) keep them from seeing the log written back, and this process
// would read an old state from then on.
TEST_F(Persistence, NoCallLeavesATransactionOpen)
{
    const QString file = networkFile();
    ASSERT_FALSE(file.isEmpty());
    lns::sql::Database other(file, 0); // no waiting: a lock still held fails at once

    const auto unreachable = [&](bool on) { device->setUnreachable(on); };
    // The rows run in order and build on each other: the first unreachable row switches the device
    // off, and it stays off for the rows after it. An error of 0 means that the call must succeed.
    const struct
    {
        const char *call;
        std::function<void()> run;
        long error;
    } cases[] = {
        {"Interface", [&] { device->Interface(); }, 0},
        {"property read", [&] { blockCp(1, 1)->Value(); }, 0},
        {"element read", [&] { blockCp(1, 1)->ElementValue(2); }, 0},
        {"variable read", [&] { nv(1)->Value(); }, 0},
        {"property write", [&] { blockCp(1, 1)->setValue(QStringLiteral("22,25,28,21,19,16")); }, 0},
        {"element write", [&] { blockCp(1, 1)->setElementValue(1, QStringLiteral("26")); }, 0},
        {"variable write", [&] { nv(1)->setValue(QStringLiteral("23")); }, 0},
        {"mode write", [&] { device->Interface()->LonMarkObjects()->Item(2)->setMode(1); }, 0},
        {"property write out of range", [&] { blockCp(1, 1)->setElementValue(1, QStringLiteral("99")); }, lns::kErrValueRefused},
        {"variable write out of range", [&] { nv(1)->setValue(QStringLiteral("999")); }, lns::kErrValueRefused},
        {"read of an unreachable device", [&] { unreachable(true); blockCp(1, 1)->Value(); }, lns::kErrDeviceUnreachable},
        {"element read of an unreachable device", [&] { blockCp(1, 1)->ElementValue(1); }, lns::kErrDeviceUnreachable},
        {"variable read of an unreachable device", [&] { nv(1)->Value(); }, lns::kErrDeviceUnreachable},
        {"write to an unreachable device",
         [&] { blockCp(1, 1)->setValue(QStringLiteral("22,25,28,21,19,16")); },
         lns::kErrDeviceUnreachable},
        {"variable write to an unreachable device", [&] { nv(1)->setValue(QStringLiteral("23")); },
         lns::kErrDeviceUnreachable},
    };
    std::shared_ptr<lns::ConfigProperty> kept;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(errorOf(c.run), c.error);
        // BEGIN IMMEDIATE asks for the write lock at once, so an open write transaction shows here
        // as an error. The UPDATE also puts something into the log for the checkpoint below to
        // write back.
        EXPECT_EQ(errorOf([&] { other.exec("BEGIN IMMEDIATE; UPDATE devices SET test_result = 0; COMMIT;"); }), 0)
            << "another connection writes at once";
        lns::sql::Statement &checkpoint = other.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
        ASSERT_TRUE(checkpoint.step());
        EXPECT_EQ(checkpoint.int64(0), 0) << "the whole log is written back: no reader holds an old state";
        // Ends the statement after its row was read, so that this connection does not hold it open
        // into the next round.
        checkpoint.reset();
    }
    // Without this the read below would fail with kErrDeviceUnreachable, as in the last rows of
    // the table.
    unreachable(false);
    // Element 0 was 22 from the property write in the table, so 20 can only come from this
    // statement. SQL stores the text as given and reading does not pad it: the result is "20", not
    // "20.00".
    other.exec("UPDATE cp_values SET value = '20,25,28,21,19,16'");
    EXPECT_EQ(blockCp(1, 1)->ElementValue(0), QStringLiteral("20")) << "what the other connection wrote last";
}
