/*
 * Checks that armed variables are polled and reported through the server's update signal, and that
 * polling ends when it should. Each test arms one or more variables, lets the event loop run
 * through a signal spy or a timed retry, and then compares tags, values and the server's count of
 * polled points. Changes come from the test's own objects, from a second server on the same
 * folder, or from injected faults. Since updates arrive only while the event loop runs, a test
 * must wait after arming before it looks for one.
 */
#include "LnsFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace lnstest;

namespace {

// Speeds up polling and puts the device online, so that a test can see many polls within its time
// limit.
class Monitoring : public LnsFixture
{
protected:
    void SetUp() override
    {
        LnsFixture::SetUp();
        server->setPollUnit(2); // a tenth of a second lasts 2 ms here
        // A new device starts as kStateUnconfigured.
        device->setState(lns::kStateConfiguredOnline);
    }

    // Arms a variable as the plug-in does.
    static void arm(const std::shared_ptr<lns::NetworkVariable> &v, int interval, qint32 tag, bool input)
    {
        // The other settings are made between switching on and switching off, and the tag follows
        // last. The interval counts poll units, so 1 means 2 ms and 2 means 4 ms in these tests.
        v->setMonitorSwitch(true);
        v->setPollInterval(interval);
        v->setMonitorActive(true);
        v->setMonitorOptionAll(true);
        if (input)
            v->setMonitorOptionInputs(true);
        v->setMonitorMode(3);
        v->setMonitorSwitch(false);
        v->setMonitorTag(tag);
    }

    // Clears the tag and the active flag but leaves the interval, which arm() sets anew.
    static void disarm(const std::shared_ptr<lns::NetworkVariable> &v)
    {
        v->setMonitorSwitch(true);
        v->setMonitorTag(0);
        v->setMonitorActive(false);
        v->setMonitorSwitch(false);
    }

    // Waits for an update with this tag and value.
    bool updateArrives(QSignalSpy &spy, qint32 tag, const QString &value)
    {
        // Up to 100 rounds of at most 100 ms each, so a missing update fails after about ten
        // seconds. Older values with the same tag may still come first, hence the search for the
        // exact value instead of a look at the next signal.
        for (int waited = 0; waited < 100; ++waited) {
            for (const QList<QVariant> &args : std::as_const(spy))
                if (args.at(0).toInt() == tag && args.at(1).toString() == value)
                    return true;
            // Entries already compared are dropped, so each round looks at new ones; the spy no
            // longer holds the full history afterwards.
            spy.clear();
            spy.wait(100);
        }
        return false;
    }
};

TEST_F(Monitoring, ArmedVariablesReportEveryPolledValueWithTheirTag)
{
    QSignalSpy spy(server.get(), &lns::ObjectServer::OnNetworkVariableUpdate);
    auto output = nv(3);
    arm(output, 1, 203, false);
    EXPECT_EQ(spy.count(), 0) << "no update from inside a setter";
    EXPECT_EQ(output->MonitorTag(), 203);
    EXPECT_EQ(output->PollInterval(), 1);
    EXPECT_TRUE(output->MonitorActive());
    EXPECT_TRUE(output->MonitorOptionAll());
    EXPECT_FALSE(output->MonitorOptionInputs());
    EXPECT_EQ(output->MonitorMode(), 3);
    EXPECT_FALSE(output->MonitorSwitch());
    EXPECT_EQ(nv(3)->MonitorTag(), 203) << "the monitor point belongs to the variable, not to one object";
    EXPECT_EQ(server->pollingCount(), 1);

    ASSERT_TRUE(spy.wait(5000));
    // A copy, since the spy goes on growing while later polls report.
    const QList<QVariant> first = spy.first();
    EXPECT_EQ(first.at(0).toInt(), 203);
    // The initial value "20" in the display form of a type with two decimals.
    EXPECT_EQ(first.at(1).toString(), QStringLiteral("20.00"));
    // The signal hands over a variable object of its own; index and device ID show that it stands
    // for the armed one.
    const auto reporter = first.at(2).value<std::shared_ptr<lns::NetworkVariable>>();
    ASSERT_TRUE(reporter);
    EXPECT_EQ(reporter->Index(), 3);
    EXPECT_EQ(reporter->deviceId(), device->id());

    // Every poll reports, changed or not.
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 3, 5000);

    output->setValue(QStringLiteral("23.5"));
    EXPECT_TRUE(updateArrives(spy, 203, QStringLiteral("23.50")));

    disarm(output);
    EXPECT_EQ(output->MonitorTag(), 0);
    EXPECT_EQ(server->pollingCount(), 0);
}

TEST_F(Monitoring, ValuesWrittenByAnotherConnectionArriveByPolling)
{
    QSignalSpy spy(server.get(), &lns::ObjectServer::OnNetworkVariableUpdate);
    arm(nv(1), 1, 130, true);
    arm(nv(4), 2, 206, false);
    EXPECT_EQ(server->pollingCount(), 2);

    // A second server on the same folder acts as another program. Its writes do not go through the
    // first server's objects, so the first one learns of them by its next poll.
    lns::ObjectServer director(server->lonWorksFolder());
    auto dev = openSystem(director)->Subsystems()->Item(1)->AppDevices()->Item(1);
    dev->Interface()->NetworkVariables()->Item(4)->setValue(QStringLiteral("100 1"));
    EXPECT_TRUE(updateArrives(spy, 206, QStringLiteral("100.0 1")));
    dev->Interface()->NetworkVariables()->Item(1)->setValue(QStringLiteral("18"));
    EXPECT_TRUE(updateArrives(spy, 130, QStringLiteral("18.00")));
}

TEST_F(Monitoring, ChangesByAnotherConnectionRaiseServerRefresh)
{
    QSignalSpy refresh(server.get(), &lns::ObjectServer::ServerRefresh);
    nv(1)->setValue(QStringLiteral("20")); // our own write is no reason
    lns::ObjectServer director(server->lonWorksFolder());
    openSystem(director)->Subsystems()->Add(QStringLiteral("Sub 2"));
    ASSERT_TRUE(refresh.wait(5000));
    // The system object opened before the change already counts "Sub 2", without being fetched
    // again.
    EXPECT_EQ(system->Subsystems()->Count(), 2);
}

TEST_F(Monitoring, UnreachableDevicesReportNothingAndClosingEndsPolling)
{
    QSignalSpy spy(server.get(), &lns::ObjectServer::OnNetworkVariableUpdate);
    arm(nv(3), 1, 203, false);
    ASSERT_TRUE(spy.wait(5000));

    device->setUnreachable(true);
    lns::Instrumentation &instrumentation = server->instrumentation();
    const qint64 polls = instrumentation.callCount(QStringLiteral("NetworkVariable.Poll"));
    // Three polls go by before the spy is cleared, so an update still on its way from before the
    // change cannot spoil the check. The next three polls must then leave the spy empty, which
    // shows that polling went on but reported nothing.
    QTRY_VERIFY_WITH_TIMEOUT(instrumentation.callCount(QStringLiteral("NetworkVariable.Poll")) >= polls + 3, 5000);
    spy.clear();
    const qint64 later = instrumentation.callCount(QStringLiteral("NetworkVariable.Poll"));
    QTRY_VERIFY_WITH_TIMEOUT(instrumentation.callCount(QStringLiteral("NetworkVariable.Poll")) >= later + 3, 5000);
    EXPECT_EQ(spy.count(), 0);

    device->setUnreachable(false);
    ASSERT_TRUE(spy.wait(5000));

    // A poll that fails by an injected fault is skipped, not fatal.
    instrumentation.failCall(QStringLiteral("NetworkVariable.Poll"), 1, lns::kErrInjected, QStringLiteral("x"), 2);
    spy.clear();
    ASSERT_TRUE(spy.wait(5000));
    // Both injected failures were used up and an update still arrived, so the point stayed armed
    // through them.
    EXPECT_EQ(instrumentation.firedCount(), 2);

    // Nothing was disarmed here: closing the network alone takes the count to 0.
    network->Close();
    EXPECT_EQ(server->pollingCount(), 0);
}

TEST_F(Monitoring, AnUpdateHandlerMayDisarmAndRearmWhatReportedIt)
{
    int updates = 0;
    // Declared after the counter and so destroyed before it. Its end cuts the connection, and the
    // lambda cannot run with a dangling reference.
    QObject context;
    QObject::connect(server.get(), &lns::ObjectServer::OnNetworkVariableUpdate, &context,
                     [&](qint32, const QString &, const std::shared_ptr<lns::NetworkVariable> &variable) {
                         ++updates;
                         disarm(variable); // as the plug-in's monitoring does on a tab switch
                         // Only the first update arms again, with tag 204. The second one disarms
                         // for good, which gives two updates and a polling count of 0.
                         if (updates == 1)
                             arm(variable, 1, 204, false);
                     });
    arm(nv(3), 1, 203, false);
    QTRY_COMPARE_WITH_TIMEOUT(updates, 2, 5000);
    EXPECT_EQ(server->pollingCount(), 0);
    // A removed device's points end by themselves.
    arm(nv(3), 1, 203, false);
    subsystem->AppDevices()->Remove(QStringLiteral("Dev 1"));
    // Waited for, not read at once as after disarm(), because the removal need not end the point
    // immediately.
    QTRY_COMPARE_WITH_TIMEOUT(server->pollingCount(), 0, 5000);
}

TEST_F(Monitoring, AnArmedPointSurvivesItsObjectsAndIgnoresTemplates)
{
    QSignalSpy spy(server.get(), &lns::ObjectServer::OnNetworkVariableUpdate);
    arm(nv(2), 1, 131, true); // the object is dropped at once
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.first().at(1).toString(), QStringLiteral("HVAC_AUTO"));
    // Variables of a template refuse monitor settings just as they refuse values.
    EXPECT_EQ(errorOf([this] { deviceTemplate->Interface()->NetworkVariables()->Item(1)->setMonitorTag(1); }),
              lns::kErrReadOnly);
    EXPECT_EQ(errorOf([this] { nv(1)->setPollInterval(-1); }), lns::kErrInvalidArgument);
    // Interval 0 keeps the point armed but unpolled.
    nv(2)->setPollInterval(0);
    EXPECT_EQ(server->pollingCount(), 0);
    EXPECT_EQ(nv(2)->MonitorTag(), 131);
    nv(2)->setPollInterval(1);
    EXPECT_EQ(server->pollingCount(), 1);
    // The fixture's network, system and device pointers are still held here and are released only
    // after the server has gone.
    server.reset(); // the server goes with armed points; nothing dangles
}

} // namespace
