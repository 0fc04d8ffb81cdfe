/*
 * Tests how the network variables shown on the tab in front are armed for polling and how their
 * updates reach the form. A test opens a device through the fixture, brings a tab to the front and
 * then reads tags and intervals back from the device's variables, or calls the update handler
 * directly. The monitoring box, the poll text and the device state decide whether arming happens.
 * Row numbers refer to the catalogue tables of the device opened last, so a device must be open
 * before the row helpers are used.
 */
#include "ReadingFixture.h"

#include "catalogue/QtPrinters.h"
#include "device/MonitorGroups.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace readingtest;
using ui::MsgAnswer;

namespace {

// Runs the event loop until `condition` holds or 10 s have passed.
bool waitFor(const std::function<bool()> &condition)
{
    // The condition is tested before the deadline, so one that already holds returns true without
    // an event being processed. Timers and queued calls get their turn inside this loop, which is
    // why a plain sleep would not do.
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The helpers find a variable by its table row, through the index stored in that row. They follow
// currentDevice and catalogue.Tables, so after another open() the same row number means a variable
// of the new device.
class Monitoring : public ReadingFixture
{
protected:
    std::shared_ptr<lns::NetworkVariable> inputOf(int row)
    {
        return currentDevice->Interface()->NetworkVariables()->Item(catalogue.Tables.NviTable[size_t(row)].NviIndex);
    }
    std::shared_ptr<lns::NetworkVariable> outputOf(int row)
    {
        return currentDevice->Interface()->NetworkVariables()->Item(catalogue.Tables.NvoTable[size_t(row)].NvoIndex);
    }

    // Brings a tab to the front and arms it, as the tab strip's handler does.
    void showTab(int tab)
    {
        // Monitor_An is not told the tab; it takes it from the form, so the tab has to be set
        // first.
        form.tabData.setTab(tab);
        device::Monitor_An(context, true);
    }

    // Every network variable of the current device's rows is armed exactly
    // when the tab's group names its row.
    void expectArmedFor(int tab, int interval)
    {
        // The expected rows come from MonitorGroupOfTab itself. This checks that arming agrees
        // with the group, while the rows of each group are fixed in the MonitorGroups tests. Rows
        // outside the group must have tag 0, which also catches rows left armed by the tab shown
        // before.
        const device::MonitorGroup group = device::MonitorGroupOfTab(tab);
        const catalogue::DeviceTables &tables = catalogue.Tables;
        for (int r = 0; r < tables.NviCount; ++r) {
            const auto variable = inputOf(r);
            const bool armed = group.InputRows.contains(r);
            EXPECT_EQ(variable->MonitorTag(), armed ? tables.NviTable[size_t(r)].MonitorTag : 0) << "tab " << tab << " input " << r;
            EXPECT_EQ(variable->MonitorActive(), armed) << "tab " << tab << " input " << r;
            if (armed) {
                EXPECT_EQ(variable->PollInterval(), interval);
                EXPECT_TRUE(variable->MonitorOptionInputs());
                EXPECT_EQ(variable->MonitorMode(), 3);
            }
        }
        for (int r = 0; r < tables.NvoCount; ++r) {
            const bool armed = group.OutputRows.contains(r);
            EXPECT_EQ(outputOf(r)->MonitorTag(), armed ? tables.NvoTable[size_t(r)].MonitorTag : 0)
                << "tab " << tab << " output " << r;
        }
    }

    int armedCount()
    {
        int count = 0;
        // A tag other than 0 counts as armed; the comparison adds 1 or 0 for each row.
        for (int r = 0; r < catalogue.Tables.NviCount; ++r)
            count += inputOf(r)->MonitorTag() != 0;
        for (int r = 0; r < catalogue.Tables.NvoCount; ++r)
            count += outputOf(r)->MonitorTag() != 0;
        return count;
    }
};

TEST_F(Monitoring, ArmsTheVariablesOfTheTabInFront)
{
    for (const QString &programId : {kFourSwitch, kTwoSwitch, kVav}) {
        SCOPED_TRACE(programId.toStdString());
        open(programId);
        ASSERT_EQ(form.chkMonitor.value(), ctl::CheckBox::Checked);
        EXPECT_EQ(armedCount(), 0); // tab 0 monitors nothing
        EXPECT_EQ(form.PlugInStatus.panel(5).text(), texts.MsgText[23]);
        // The tabs follow each other without monitoring being ended in between, so every change
        // has to disarm the rows of the previous tab as well as arm its own.
        for (const int tab : {8, 3, 4, 6, 7, 9, 14, 10}) {
            showTab(tab);
            // 50 tenths is the interval for the form's initial poll text of 5 seconds.
            expectArmedFor(tab, 50);
        }
    }
    // The switch tab of a two-switch device arms its two inputs and outputs.
    open(kTwoSwitch);
    showTab(6);
    // The group of tab 6 names four inputs and four outputs, but this device has two of each, so 2
    // + 2 = 4 are armed.
    EXPECT_EQ(armedCount(), 4);
}

TEST_F(Monitoring, UntickingEndsMonitoringAndAnOfflineDeviceCannotStartIt)
{
    open(kFourSwitch);
    showTab(8);
    // Tab 8 names five inputs and four outputs.
    ASSERT_EQ(armedCount(), 9);
    form.chkMonitor.setValue(ctl::CheckBox::Unchecked);
    EXPECT_EQ(armedCount(), 0);
    EXPECT_EQ(form.PlugInStatus.panel(5).text(), texts.MsgText[24]);

    // The state is changed before the device is opened, because opening decides from it whether
    // the box gets ticked. A later tick by hand is taken back for the same reason.
    devices.at(kTwoSwitch)->setState(lns::kStateConfiguredOffline);
    open(kTwoSwitch);
    EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Unchecked);
    form.chkMonitor.setValue(ctl::CheckBox::Checked);
    EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Unchecked);
    EXPECT_EQ(armedCount(), 0);
}

TEST_F(Monitoring, ATickedBoxStaysTickedAtTheNextCommandAndDisarmsOnce)
{
    lns::Instrumentation &calls = server->instrumentation();
    const QString items = QStringLiteral("NetworkVariables.Item");
    // Unticked: the box's click arms the device once.
    open(kFourSwitch);
    ASSERT_EQ(form.chkMonitor.value(), ctl::CheckBox::Checked);
    // Read before anything else happens: showTab() and the row helpers go through the same Item
    // call and would raise the count.
    const qint64 firstCommand = calls.callCount(items);
    // Ticked: the device is disarmed once when the next command starts and
    // the box causes nothing further.
    showTab(8);
    ASSERT_EQ(armedCount(), 9);
    // The reset follows armedCount() for the same reason, so what is counted next belongs to the
    // command alone.
    calls.resetCounts();
    open(kFourSwitch);
    // Equal counts mean one pass over the variables each time: arming at the first command,
    // disarming at the second. A further pass caused by the box would make the second count
    // larger. This has to be checked before armedCount() runs again.
    EXPECT_EQ(calls.callCount(items), firstCommand);
    EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Checked);
    EXPECT_EQ(armedCount(), 0);

    // A device that is not online leaves the box ticked and is not armed.
    devices.at(kTwoSwitch)->setState(lns::kStateConfiguredOffline);
    open(kTwoSwitch);
    EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Checked);
    EXPECT_EQ(armedCount(), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Monitoring, AnotherDeviceIsDisarmedBeforeTheSwitch)
{
    open(kFourSwitch);
    showTab(9);
    // Keeps hold of the first device's variables, since currentDevice and the tables change with
    // the next open().
    const auto previous = currentDevice->Interface()->NetworkVariables();
    QVector<int> armed;
    for (int item = 1; item <= previous->Count(); ++item)
        if (previous->Item(item)->MonitorTag() != 0)
            armed.append(item);
    // Seven inputs and ten outputs of tab 9. The exact number makes sure that the loop after the
    // switch has something to check.
    ASSERT_EQ(armed.size(), 17);
    open(kVav);
    for (const int item : armed)
        EXPECT_EQ(previous->Item(item)->MonitorTag(), 0) << item;
    // Covers the new device too: neither the old variables nor those of the device just opened are
    // being polled.
    EXPECT_EQ(server->pollingCount(), 0);
}

TEST_F(Monitoring, AValueChangedOnTheDeviceAppearsWhileMonitoring)
{
    windowShown = true;
    open(kFourSwitch);
    showTab(8);
    // Another tool, with an object server of its own, writes the device: the
    // room temperature input and output.
    lns::ObjectServer director(lonWorks());
    // The second server works on the same LonWorks folder, so it finds the same network and device
    // by their names.
    director.Open();
    const auto net = director.Networks()->Item(QStringLiteral("Net"));
    net->Open();
    const auto directorSystem = net->Systems()->Item(1);
    directorSystem->Open();
    const auto other = directorSystem->Subsystems()->Item(QStringLiteral("Floor 1"))->AppDevices()->Item(
        devices.at(kFourSwitch)->Name());
    const auto variables = other->Interface()->NetworkVariables();
    // Input row 6 and output row 1 both belong to the group of tab 8, so they are armed and their
    // changes are noticed.
    const catalogue::DataPointRecord spaceTempIn = catalogue.Tables.NviTable[6];
    const catalogue::DataPointRecord spaceTempOut = catalogue.Tables.NvoTable[1];
    variables->Item(spaceTempIn.NviIndex)->setValue(QStringLiteral("23.5"));
    variables->Item(spaceTempOut.NvoIndex)->setValue(QStringLiteral("24.25"));
    const QString inputText = inputOf(6)->Value();
    const QString outputText = outputOf(1)->Value();
    // Confirms that the first server already reads the new value. Otherwise the wait below could
    // be satisfied by the old text standing in the box.
    ASSERT_TRUE(inputText.startsWith(QStringLiteral("23")));
    EXPECT_TRUE(waitFor([&] { return form.txtNvi(6).text() == inputText && form.txtNvo(1).text() == outputText; }));
    EXPECT_EQ(catalogue.Tables.NviTable[6].NviValue, inputText);
    // A value coming from the device is not an edit: it must neither turn a box red nor enable the
    // Apply button.
    EXPECT_FALSE(anyMarked());
    EXPECT_FALSE(form.cmdApply.enabled());
}

TEST_F(Monitoring, AnEditedInputKeepsItsTextAndOtherDevicesAreIgnored)
{
    windowShown = true;
    open(kFourSwitch);
    // A reference into the table, so the check after the update sees the row's present value and
    // not an earlier copy.
    const catalogue::DataPointRecord &row = catalogue.Tables.NviTable[6];
    form.txtNvi(6).setText(QStringLiteral("19"));
    // The red colour marks an unsaved edit. The update has to respect that mark, so the test is
    // meaningless without it.
    ASSERT_EQ(form.txtNvi(6).foreColor(), ctl::colors::Red);

    device::lcaOS_OnNetworkVariableUpdate(context, row.MonitorTag, QStringLiteral("22"), inputOf(6));
    EXPECT_EQ(form.txtNvi(6).text(), QStringLiteral("19"));
    EXPECT_NE(row.NviValue, QStringLiteral("22"));

    // The same tag from another device's variable.
    const auto foreign = devices.at(kTwoSwitch)->Interface()->NetworkVariables()->Item(
        catalogue.Tables.NvoTable[1].NvoIndex);
    // The tag matches a row of the open device and the index is the same; just the device differs.
    // The tag alone is therefore not enough to accept an update.
    device::lcaOS_OnNetworkVariableUpdate(context, catalogue.Tables.NvoTable[1].MonitorTag, QStringLiteral("99"), foreign);
    EXPECT_NE(form.txtNvo(1).text(), QStringLiteral("99"));

    // A tag no row carries.
    device::lcaOS_OnNetworkVariableUpdate(context, 9999, QStringLiteral("1"), outputOf(1));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Monitoring, AFailingUpdateIsLoggedNotShown)
{
    open(kFourSwitch);
    // The handler writes the new value into this box, so a throwing change callback makes the
    // update itself fail.
    form.txtNvo(1).onChange = [] { throw platform::Error(7, QStringLiteral("Out of memory")); };
    // The values 20, 21 and 22 differ, so every update changes the text and runs the callback.
    // Each failure gives a log row of its own, and no box interrupts the user.
    for (int i = 0; i < 3; ++i)
        device::lcaOS_OnNetworkVariableUpdate(context, catalogue.Tables.NvoTable[1].MonitorTag,
                                              QStringLiteral("2%1").arg(i), outputOf(1));
    EXPECT_TRUE(boxes.shown().isEmpty());
    ASSERT_EQ(log.count(), 3);
    EXPECT_EQ(log.row(0).text, QStringLiteral("Error: lcaOs_OnNetworkVariableUpdate(fMain)Out of memory"));
}

TEST_F(Monitoring, ThePollIntervalTakesAnyNumberOfSeconds)
{
    // Set before the device is opened; with the comma in force, "2.5" is refused and "2,5"
    // accepted.
    setDecimalSign(QStringLiteral(","));
    open(kFourSwitch);
    showTab(8);
    struct Case
    {
        const char *text;
        int tenths;         // handed to the armed rows
        const char *notice; // nullptr: taken; else the log row of a refused text
    };
    // Halves go to the even neighbour: 0,25 is 2.5 tenths and gives 2, 0,15 is 1.5 tenths and also
    // gives 2. 0,06 is 0.6 tenths and gives 1.
    const Case cases[] = {
        {"2,5", 25, nullptr},
        {"abc", 0, "Error: not a number"},
        {"0", 0, nullptr},
        {"100000", 1000000, nullptr},
        {"2.5", 0, "Error: not a number"},
        {"99999999999", 0, "Error: Overflow: a poll interval is at most 214748364.7 seconds long"},
        {"1", 10, nullptr},
        // Rounded to the nearest tenth, halves to even, where the product in
        // floating point lies just off the decimal value.
        {"0,3", 3, nullptr},
        {"0,25", 2, nullptr},
        {"0,06", 1, nullptr},
        {"0,15", 2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const qsizetype logRows = log.count();
        // Taken before the click, because a refused text must leave the rows at the interval of
        // the last accepted one.
        const int before = inputOf(6)->PollInterval();
        form.txtPoll.setText(QString::fromLatin1(c.text));
        EXPECT_TRUE(form.cmd_Poll_ok.visible());
        form.cmd_Poll_ok.click();
        if (!c.notice) {
            EXPECT_EQ(inputOf(6)->PollInterval(), c.tenths);
            EXPECT_EQ(armedCount(), 9);
            EXPECT_FALSE(form.cmd_Poll_ok.visible());
            EXPECT_EQ(log.count(), logRows);
        } else {
            EXPECT_EQ(inputOf(6)->PollInterval(), before);
            // After a refusal the box shows the default 5 again, although the rows keep their
            // earlier interval. The button stays visible, so the 5 still has to be confirmed.
            EXPECT_EQ(form.txtPoll.text(), QStringLiteral("5"));
            EXPECT_TRUE(form.cmd_Poll_ok.visible());
            ASSERT_EQ(log.count(), logRows + 1);
            EXPECT_EQ(log.row(logRows).text, QString::fromLatin1(c.notice));
        }
    }
    form.txtPoll.setText(QString());
    device::txtPoll_LostFocus(context);
    EXPECT_EQ(form.txtPoll.text(), QStringLiteral("5"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Monitoring, APollTextThatIsNoNumberFailsAtTheFirstArmedRow)
{
    open(kFourSwitch);
    showTab(3);
    ASSERT_EQ(armedCount(), 1);
    // Typed and not confirmed: a tab that arms nothing does not read it.
    form.txtPoll.setText(QStringLiteral("abc"));
    // Tab 0 arms nothing, yet changing to it still disarms the row of tab 3.
    showTab(0);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(armedCount(), 0);

    // Tab 3 arms one input: its row fails, Ignore leaves it unarmed.
    boxes.answer(MsgAnswer::Ignore);
    showTab(3);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Type mismatch: the poll interval \"abc\" is no number Monitor_An(fmain)"));
    EXPECT_EQ(armedCount(), 0);

    // A negative number is handed on; the object server refuses it there.
    form.txtPoll.setText(QStringLiteral("-3"));
    boxes.clear();
    boxes.answer(MsgAnswer::Abort);
    showTab(3);
    ASSERT_EQ(boxes.shown().size(), 1);
    // Just the ending is compared, since the description in front of it comes from the object
    // server.
    EXPECT_TRUE(boxes.shown()[0].text.endsWith(QStringLiteral(" Monitor_An(fmain)")));
    EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Unchecked);
}

TEST_F(Monitoring, AFailingArmingStepAsksAbortRetryIgnore)
{
    open(kFourSwitch);
    server->instrumentation().failCall(QStringLiteral("NetworkVariable.Monitor.set"), 1, 4711, QStringLiteral("Busy"));
    boxes.answer(MsgAnswer::Retry);
    showTab(3);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Busy Monitor_An(fmain)"));
    EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Critical);
    // After Retry the result must be the same as if no step had failed.
    expectArmedFor(3, 50);

    // The position counts from this call on, so 1 again means the next set call, although many
    // have been made before.
    server->instrumentation().failCall(QStringLiteral("NetworkVariable.Monitor.set"), 1, 4711, QStringLiteral("Busy"));
    boxes.clear();
    boxes.answer(MsgAnswer::Abort);
    showTab(8);
    EXPECT_EQ(server->instrumentation().firedCount(), 2);
    EXPECT_EQ(form.chkMonitor.value(), ctl::CheckBox::Unchecked);
    EXPECT_EQ(form.PlugInStatus.panel(5).text(), texts.MsgText[24]);
    // Abort unticks the box, and that ends monitoring altogether, so no rows armed before the
    // failure are left behind.
    EXPECT_EQ(armedCount(), 0);
}

} // namespace
