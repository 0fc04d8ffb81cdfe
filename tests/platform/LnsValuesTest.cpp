/*
 * Checks how the values of network variables and configuration properties are written, refused,
 * stored and shown, and how devices and injected faults change the outcome. The tests act on the
 * fixture's network and rely on its starting values, such as 21.50 for variable 1 and 23.00 for
 * the first set point, so a change to the fixture's data breaks expectations here. A typical test
 * writes text, reads it back in its normal form, and compares the number that errorOf gives for a
 * refused call. The fault tests use the server's instrumentation, whose faults and counters are
 * shared by the calls made through that server.
 */
#include "LnsFixture.h"

#include <QElapsedTimer>

using namespace lnstest;

namespace {

class Values : public LnsFixture
{
protected:
    std::shared_ptr<lns::ConfigProperty> setpoints() { return blockCp(1, 1); }
    // This property hangs on the variable itself, not on a functional block, and separates its
    // elements with "|" where the set points use a comma.
    std::shared_ptr<lns::ConfigProperty> timeConfig() { return nv(1)->ConfigProperties()->Item(1); }
};

TEST_F(Values, ValuesAreReadBackInTheirTypesForm)
{
    // Writing and reading are held as functions, so that one table can mix variables and
    // properties.
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> write;
        std::function<QString()> read;
        QString written;
        QString readBack;
    };
    // Builds the writer for variable i. The index is captured by value because the returned
    // function is called long after this one has returned.
    auto nvWrite = [this](int i) { return [this, i](const QString &v) { nv(i)->setValue(v); }; };
    auto nvRead = [this](int i) { return [this, i] { return nv(i)->Value(); }; };
    // Text is brought to the type's own form: 22.254 becomes 22.25, -0.001 rounds to zero and
    // loses its sign, and code 2 comes back as HVAC_COOL. A switch shows its first element with
    // one decimal and its second as a whole number. A comma counts as the decimal sign in a single
    // number but separates elements in the set points.
    const std::vector<Case> cases = {
        {"temperature with one decimal", nvWrite(1), nvRead(1), "21.5", "21.50"},
        {"temperature with a decimal comma", nvWrite(1), nvRead(1), "22,25", "22.25"},
        {"temperature rounded to its decimals", nvWrite(1), nvRead(1), "22.254", "22.25"},
        {"negative zero", nvWrite(1), nvRead(1), "-0.001", "0.00"},
        {"enumeration by name", nvWrite(2), nvRead(2), "HVAC_HEAT", "HVAC_HEAT"},
        {"enumeration by code", nvWrite(2), nvRead(2), "2", "HVAC_COOL"},
        {"switch with a blank", nvWrite(4), nvRead(4), "100 1", "100.0 1"},
        {"whole set points", [this](const QString &v) { setpoints()->setValue(v); }, [this] { return setpoints()->Value(); },
         "21.5,22,23,17,16,15", "21.50,22.00,23.00,17.00,16.00,15.00"},
        {"flag text", [this](const QString &v) { blockCp(0, 1)->setValue(v); }, [this] { return blockCp(0, 1)->Value(); },
         "0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1", "0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1"},
    };
    for (const Case &c : cases) {
        // Several rows write the same variable, so each value is read back before the next row
        // replaces it.
        c.write(c.written);
        EXPECT_EQ(c.read(), c.readBack) << c.what;
    }
}

TEST_F(Values, RefusedValuesFailAndLeaveTheOldValue)
{
    struct Case
    {
        const char *what;
        std::function<void()> write;
    };
    // Several rows sit just past a limit: the set points need six elements and get five, and the
    // 29 characters of flag text hold 15 flags where a full text has 16 in 31 characters. In the
    // row ending in 99 the first five elements are acceptable, so storing them before checking the
    // last would show in the comparison at the end.
    const std::vector<Case> cases = {
        {"temperature above its range", [this] { nv(1)->setValue("400"); }},
        {"temperature below its range", [this] { nv(1)->setValue("-300"); }},
        {"no number", [this] { nv(1)->setValue("warm"); }},
        {"empty number", [this] { nv(1)->setValue(""); }},
        {"unknown enumerator", [this] { nv(2)->setValue("HVAC_FOO"); }},
        {"enumeration code past the end", [this] { nv(2)->setValue("4"); }},
        {"switch state out of range", [this] { nv(4)->setValue("100.0 2"); }},
        {"switch with one element", [this] { nv(4)->setValue("100.0"); }},
        {"five set points", [this] { setpoints()->setValue("21,22,23,17,16"); }},
        {"set point above its range", [this] { setpoints()->setValue("21,22,23,17,16,99"); }},
        {"set-point element above its range", [this] { setpoints()->setElementValue(2, "41"); }},
        {"flag text of 29 characters", [this] { blockCp(0, 1)->setValue("0 1 0 1 0 1 0 1 0 1 0 1 0 1 0"); }},
        {"text too long", [this] { device->Interface()->ConfigProperties()->Item(1)->setValue(QString(32, 'x')); }},
    };
    // Both values are taken before the first refused write and compared after the last, so a
    // change by any row in between would show.
    const QString before = nv(1)->Value();
    const QString setpointsBefore = setpoints()->Value();
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.write), lns::kErrValueRefused) << c.what;
    EXPECT_EQ(nv(1)->Value(), before);
    EXPECT_EQ(setpoints()->Value(), setpointsBefore);
}

TEST_F(Values, ElementsOfStructuredPropertiesReadAndWriteOneByOne)
{
    auto cp = setpoints();
    // Elements count from 0, so 0 to 5 are valid here, while the Item lookups of the collections
    // count from 1.
    ASSERT_EQ(cp->ElementCount(), 6);
    EXPECT_EQ(cp->ElementValue(0), QStringLiteral("23.00"));
    EXPECT_EQ(cp->ElementValue(5), QStringLiteral("16.00"));
    // Index 3 is the fourth element: 21.00 becomes 20.50, and the five others must come through
    // the rewrite of the whole text unchanged.
    cp->setElementValue(3, QStringLiteral("20.5"));
    EXPECT_EQ(cp->Value(), QStringLiteral("23.00,25.00,28.00,20.50,19.00,16.00"));

    auto time = timeConfig();
    // A comma is ordinary text here, because this property separates its elements with "|".
    EXPECT_EQ(time->ElementValue(1), QStringLiteral("a,b"));
    time->setElementValue(0, QStringLiteral("17"));
    EXPECT_EQ(time->Value(), QStringLiteral("17|a,b"));
    // Stored as given, the text would read "17|x|y", three elements where the property has two.
    EXPECT_EQ(errorOf([&] { time->setElementValue(1, QStringLiteral("x|y")); }), lns::kErrValueRefused)
        << "an element may not hold the separator";

    // A plain property has its whole value as element 0 and no other.
    auto location = device->Interface()->ConfigProperties()->Item(1);
    EXPECT_EQ(location->ElementValue(0), QStringLiteral("Room 1"));
    EXPECT_EQ(errorOf([&] { location->ElementValue(1); }), lns::kErrInvalidArgument);
}

TEST_F(Values, NumbersAreShownWithTheUsersDecimalSign)
{
    // The setting works on what is shown: values that were stored before it are read with a comma
    // from here on.
    server->setDecimalSign(QLatin1Char(','));
    EXPECT_EQ(nv(1)->Value(), QStringLiteral("21,50"));
    // The comma is now both decimal sign and separator, so the whole text cannot be split without
    // doubt. A caller that wants one number has to read it by element, as the next check does.
    EXPECT_EQ(setpoints()->Value(), QStringLiteral("23,00,25,00,28,00,21,00,19,00,16,00"));
    EXPECT_EQ(setpoints()->ElementValue(1), QStringLiteral("25,00"));
    EXPECT_EQ(nv(4)->Value(), QStringLiteral("0,0 0"));
    // What the plug-in writes back (the "." form) is taken as it is.
    setpoints()->setValue(QStringLiteral("21.50,22.00,23.00,17.00,16.00,15.00"));
    EXPECT_EQ(setpoints()->ElementValue(0), QStringLiteral("21,50"));
    // Written with a comma and shown with a point after the switch back: the stored value does not
    // depend on the sign in use when it was written.
    nv(1)->setValue(QStringLiteral("19,5"));
    server->setDecimalSign(QLatin1Char('.'));
    EXPECT_EQ(nv(1)->Value(), QStringLiteral("19.50"));
}

TEST_F(Values, ValuesArePerDeviceAndATemplateShowsItsInitialValues)
{
    // Added before the writes below. The new device starts from the template's initial values, and
    // the writes to Dev 1 must not reach it.
    auto other = subsystem->AppDevices()->Add(QStringLiteral("Dev 2"), deviceTemplate);
    nv(1)->setValue(QStringLiteral("30"));
    setpoints()->setElementValue(0, QStringLiteral("24"));
    EXPECT_EQ(other->Interface()->NetworkVariables()->Item(1)->Value(), QStringLiteral("21.50"));
    EXPECT_EQ(other->Interface()->LonMarkObjects()->Item(2)->ConfigProperties()->Item(1)->ElementValue(0),
              QStringLiteral("23.00"));
    auto templateInterface = deviceTemplate->Interface();
    EXPECT_EQ(templateInterface->NetworkVariables()->Item(1)->Value(), QStringLiteral("21.50"));
    // The template's values can be read like a device's, but a write is refused with an error of
    // its own, kErrReadOnly, not as a bad value.
    EXPECT_EQ(errorOf([&] { templateInterface->LonMarkObjects()->Item(2)->ConfigProperties()->Item(1)->setElementValue(0, "1"); }),
              lns::kErrReadOnly);
}

TEST_F(Values, AnotherConnectionSeesEveryWriteAtOnce)
{
    lns::ObjectServer second(server->lonWorksFolder());
    auto sys = openSystem(second);
    auto dev = sys->Subsystems()->Item(QStringLiteral("Sub 1"))->AppDevices()->Item(QStringLiteral("Dev 1"));
    // Fetched before the first write and kept, so the values read from it later must come from the
    // database and not from the time of the lookup.
    auto theirs = dev->Interface()->NetworkVariables()->Item(1);

    nv(1)->setValue(QStringLiteral("25"));
    EXPECT_EQ(theirs->Value(), QStringLiteral("25.00"));
    // The same in the other direction: a write through the second connection is read through the
    // fixture's.
    theirs->setValue(QStringLiteral("26"));
    EXPECT_EQ(nv(1)->Value(), QStringLiteral("26.00"));

    // New devices and subsystems show in collections taken before.
    auto devices = subsystem->AppDevices();
    EXPECT_EQ(devices->Count(), 1);
    sys->Subsystems()->Item(1)->AppDevices()->Add(QStringLiteral("Dev 2"), sys->TemplateLibrary()->DeviceTemplates()->Item(1));
    EXPECT_EQ(devices->Count(), 2);
    EXPECT_EQ(devices->Item(2)->Name(), QStringLiteral("Dev 2"));
}

class DeviceBehaviour : public LnsFixture
{
};

TEST_F(DeviceBehaviour, AnUnreachableDeviceFailsEveryValueAccess)
{
    device->setUnreachable(true);
    // The delay is in milliseconds and is spent by each failing value access, before the error is
    // thrown.
    device->setUnreachableDelay(20);
    EXPECT_TRUE(device->Unreachable());
    EXPECT_EQ(device->UnreachableDelay(), 20);
    const std::vector<std::pair<const char *, std::function<void()>>> calls = {
        {"NV read", [this] { nv(1)->Value(); }},
        {"NV write", [this] { nv(1)->setValue("20"); }},
        {"CP read", [this] { blockCp(1, 1)->Value(); }},
        {"CP write", [this] { blockCp(1, 1)->setValue("21,22,23,17,16,15"); }},
        {"element read", [this] { blockCp(1, 1)->ElementValue(0); }},
        {"element write", [this] { blockCp(1, 1)->setElementValue(0, "20"); }},
    };
    // Started after the table is built, so that it times only the failing calls.
    QElapsedTimer waited;
    waited.start();
    for (const auto &call : calls)
        EXPECT_EQ(errorOf(call.second), lns::kErrDeviceUnreachable) << call.first;
    // Six calls at 20 ms each make at least 120,000,000 ns. There is no upper limit, since a busy
    // machine may take longer.
    EXPECT_GE(waited.nsecsElapsed(), qint64(calls.size()) * 20'000'000) << "each failure waits its delay";
    // Test reports the unreachable device by its result, 1, and does not throw. Once the device is
    // reachable again it gives 0.
    EXPECT_EQ(device->Test(), 1);
    // Its identity still reads: it lives in the database.
    EXPECT_EQ(device->Name(), QStringLiteral("Dev 1"));
    // Shows that errorOf gives 0 for a call that throws nothing, which the checks for success
    // depend on.
    EXPECT_EQ(errorOf([] {}), 0);
    EXPECT_EQ(errorOf([this] { device->setUnreachableDelay(-1); }), lns::kErrInvalidArgument);

    device->setUnreachable(false);
    nv(1)->setValue(QStringLiteral("20"));
    EXPECT_EQ(nv(1)->Value(), QStringLiteral("20.00"));
    EXPECT_EQ(device->Test(), 0);
}

TEST_F(DeviceBehaviour, OffNetSystemReachesPropertiesButNoNetworkVariables)
{
    // Mode 1 is off-net: variables fail with kErrOffNet in both directions, while properties can
    // still be written and read back.
    system->setNetworkMode(1);
    EXPECT_EQ(system->NetworkMode(), 1);
    EXPECT_EQ(errorOf([this] { nv(1)->Value(); }), lns::kErrOffNet);
    EXPECT_EQ(errorOf([this] { nv(1)->setValue("20"); }), lns::kErrOffNet);
    blockCp(1, 1)->setElementValue(0, QStringLiteral("24"));
    EXPECT_EQ(blockCp(1, 1)->ElementValue(0), QStringLiteral("24.00"));
    // An unknown mode is refused.
    EXPECT_EQ(errorOf([this] { system->setNetworkMode(7); }), lns::kErrInvalidArgument);
    system->setNetworkMode(0);
    // Still the starting value: the write of 20 that failed off-net was not kept for later.
    EXPECT_EQ(nv(1)->Value(), QStringLiteral("21.50"));
}

TEST_F(DeviceBehaviour, StateCodesAreKeptAsSet)
{
    // The codes have gaps between them, and each must come back as the same number. Of the values
    // tried here only the negative one is refused.
    for (int state : {2, 3, 4, 5, 6, 12, 140}) {
        device->setState(state);
        EXPECT_EQ(device->State(), state);
    }
    EXPECT_EQ(errorOf([this] { device->setState(-1); }), lns::kErrInvalidArgument);
}

TEST_F(DeviceBehaviour, TypeChangeOfAChangeableInput)
{
    auto input = nv(1);
    EXPECT_EQ(input->TypeName(), QStringLiteral("SNVT_temp_p"));
    EXPECT_EQ(input->SnvtIndex(), 105);
    // Index and name are only noted until CommitType, and both must mean the same type: here 79
    // and SNVT_lux.
    input->setSnvtIndex(79);
    input->setTypeName(QStringLiteral("SNVT_lux"));
    EXPECT_EQ(input->TypeName(), QStringLiteral("SNVT_temp_p")) << "nothing changes before the commit";
    input->CommitType();
    EXPECT_EQ(input->TypeName(), QStringLiteral("SNVT_lux"));
    EXPECT_EQ(input->SnvtIndex(), 79);
    // The old 21.50 is not carried over into the new type; the value starts again at 0, shown
    // without decimals.
    EXPECT_EQ(input->Value(), QStringLiteral("0"));
    input->setValue(QStringLiteral("500"));
    // The limits of the new type apply from the commit on.
    EXPECT_EQ(errorOf([&] { input->setValue(QStringLiteral("70000")); }), lns::kErrValueRefused);
    EXPECT_EQ(nv(1)->TypeName(), QStringLiteral("SNVT_lux")) << "another object of the same variable";

    // A type that this input does not accept is refused when it is set, not at the commit.
    EXPECT_EQ(errorOf([&] { input->setTypeName(QStringLiteral("SNVT_hvac_mode")); }), lns::kErrUnknownType);
    EXPECT_EQ(errorOf([&] { nv(2)->setTypeName(QStringLiteral("SNVT_lux")); }), lns::kErrUnknownType) << "fixed type";
    // The successful commit used up the noted change and the refused name left none behind, so
    // there is nothing to apply.
    EXPECT_EQ(errorOf([&] { input->CommitType(); }), lns::kErrInvalidArgument) << "nothing to commit";
    // Index 105 belongs to SNVT_temp_p, as the start of the test shows. Each setter accepts its
    // half, and only the commit compares the two.
    input->setSnvtIndex(105);
    input->setTypeName(QStringLiteral("SNVT_switch"));
    EXPECT_EQ(errorOf([&] { input->CommitType(); }), lns::kErrInvalidArgument) << "index and name disagree";

    // A variable with a connection may not change its type, and all three steps refuse it. The
    // commit answers kErrBound although the pair noted above did not match.
    input->setConnectionCount(1);
    EXPECT_EQ(input->Connections()->Count(), 1);
    EXPECT_EQ(errorOf([&] { input->setSnvtIndex(95); }), lns::kErrBound);
    EXPECT_EQ(errorOf([&] { input->setTypeName(QStringLiteral("SNVT_switch")); }), lns::kErrBound);
    EXPECT_EQ(errorOf([&] { input->CommitType(); }), lns::kErrBound);
    EXPECT_EQ(input->TypeName(), QStringLiteral("SNVT_lux"));
    input->setConnectionCount(0);
    EXPECT_EQ(nv(3)->Connections()->Count(), 0);
}

class Faults : public LnsFixture
{
};

TEST_F(Faults, TheNthCallOfAMemberFailsAsInjected)
{
    lns::Instrumentation &instrumentation = server->instrumentation();
    auto cp = blockCp(1, 1);
    // The 2 counts calls from the moment the fault is armed: the first write below passes and the
    // second one fails.
    instrumentation.failCall(QStringLiteral("ConfigProperty.Value.set"), 2, 777, QStringLiteral("Disk full"));
    cp->setValue(QStringLiteral("21,22,23,17,16,15"));
    try {
        cp->setValue(QStringLiteral("20,22,23,17,16,15"));
        // FAIL leaves the test by a return and not by an exception, so the handler below cannot
        // take it for the injected error.
        FAIL() << "the second call did not fail";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 777);
        EXPECT_EQ(e.description(), QStringLiteral("Disk full"));
        EXPECT_EQ(e.source(), QStringLiteral("ConfigProperty"));
    }
    EXPECT_EQ(cp->ElementValue(0), QStringLiteral("21.00")) << "the failed write changed nothing";
    // A fault given without a repeat count fires once, so the third write goes through.
    cp->setValue(QStringLiteral("19,22,23,17,16,15"));
    EXPECT_EQ(cp->ElementValue(0), QStringLiteral("19.00"));
    EXPECT_EQ(instrumentation.firedCount(), 1);

    // With -1 as the last argument the fault fires on the first call and on each one after it
    // until it is cleared. The three lookups bring the fired count from 1 to 4.
    instrumentation.failCall(QStringLiteral("NetworkVariables.Item"), 1, lns::kErrInjected, QStringLiteral("x"), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(errorOf([this] { nv(1); }), lns::kErrInjected);
    EXPECT_EQ(instrumentation.firedCount(), 4);
    // Clearing removes the armed faults but leaves the counters alone; those go back to 0 only
    // with resetCounts.
    instrumentation.clearFaults();
    EXPECT_EQ(nv(1)->Index(), 1);
    EXPECT_EQ(instrumentation.firedCount(), 4) << "a call without a fault counts as fired";
    instrumentation.resetCounts();
    EXPECT_EQ(instrumentation.firedCount(), 0);
    // Member names are checked when the fault is armed, so a misspelt one fails here and does not
    // sit unused. Positions start at 1, which makes 0 invalid.
    EXPECT_EQ(errorOf([&] { instrumentation.failCall(QStringLiteral("No.Such.Member"), 1); }), lns::kErrInvalidArgument);
    EXPECT_EQ(errorOf([&] { instrumentation.failCall(QStringLiteral("AppDevice.Name"), 0); }), lns::kErrInvalidArgument);
}

TEST_F(Faults, CallsAreCountedPerMember)
{
    lns::Instrumentation &instrumentation = server->instrumentation();
    // Drops the calls made while the fixture was set up, so that the exact numbers below hold.
    instrumentation.resetCounts();
    // Looked up once and kept: the loop then adds only value reads, and Interface and
    // NetworkVariables.Item stay at one call each.
    auto variable = nv(1);
    for (int i = 0; i < 3; ++i)
        variable->Value();
    variable->setValue(QStringLiteral("20"));
    EXPECT_EQ(instrumentation.callCount(QStringLiteral("NetworkVariable.Value.get")), 3);
    EXPECT_EQ(instrumentation.callCount(QStringLiteral("NetworkVariable.Value.set")), 1);
    const QMap<QString, qint64> counts = instrumentation.callCounts();
    EXPECT_EQ(counts.value(QStringLiteral("NetworkVariables.Item")), 1);
    EXPECT_EQ(counts.value(QStringLiteral("AppDevice.Interface")), 1);
    // A member that was not called since the reset has no entry at all, not an entry of 0.
    EXPECT_FALSE(counts.contains(QStringLiteral("ConfigProperty.Value.get")));
    EXPECT_TRUE(lns::Instrumentation::memberNames().contains(QStringLiteral("ResourceCatalog.Lookup")));

    // A fault armed before a reset keeps its place among the calls to come.
    instrumentation.failCall(QStringLiteral("NetworkVariable.Value.get"), 2);
    instrumentation.resetCounts();
    // The first read after arming passes and the second fails, although the counters were reset in
    // between.
    variable->Value();
    EXPECT_EQ(errorOf([&] { variable->Value(); }), lns::kErrInjected);
    EXPECT_EQ(instrumentation.firedCount(), 1);
    // One millisecond is added to the call, which still succeeds with its normal value.
    instrumentation.setLatency(QStringLiteral("NetworkVariable.Value.get"), 1);
    QElapsedTimer slow;
    slow.start();
    EXPECT_EQ(variable->Value(), QStringLiteral("20.00"));
    EXPECT_GE(slow.nsecsElapsed(), 1'000'000) << "the latency was not spent";
    // Two reads around the fault and the slow one make three: a call that fails by injection is
    // counted as well.
    EXPECT_EQ(instrumentation.callCount(QStringLiteral("NetworkVariable.Value.get")), 3);
    EXPECT_EQ(instrumentation.firedCount(), 1) << "a latency counts as a fault";
}

} // namespace
