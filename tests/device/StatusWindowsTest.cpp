/*
 * Drives the transfer's status window and the short wait window directly, with no device behind
 * them. The status window reads the number of chosen devices and the clock through callbacks onto
 * fixture members, so a test moves time by assigning to `now` and then reporting the next device.
 * The step between two such reports gives the remaining time shown. The wait window runs on manual
 * timers, so its five seconds pass at once, inside its own modal loop.
 */
#include "device/StatusWindows.h"
#include "texts/TextTables.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

namespace {

struct StatusFixture : ::testing::Test
{
    StatusFixture()
    {
        // `status` is already constructed when this body runs, so these texts reach its labels
        // only because the window takes them from the table when it loads.
        tables.MsgText[40] = QStringLiteral("Devices:");
        tables.MsgText[41] = QStringLiteral("Parameters:");
        tables.MsgText[42] = QStringLiteral("Remaining time:");
        tables.MsgText[47] = QStringLiteral("For canceling the data transfer please close the state-window.");
    }
    texts::TextTables tables;
    bool aborted = false;
    int selected = 4;
    QTime now{10, 0, 0};
    // Must stay the last member: it refers to the ones above. The callbacks read `selected` and
    // `now` at each call, so later changes to them count.
    device::fStatus status{tables, aborted, [this] { return selected; }, [this] { return now; }};

    // What Apply writes for device k.
    void device(int k)
    {
        // The bar moves before the caption, so a handler run by the caption change already finds
        // the new position.
        status.Progr_Devices.setValue(k);
        status.Lbl_Devices.setCaption(QStringLiteral("%1 / %2").arg(k).arg(selected));
    }
};

TEST_F(StatusFixture, LoadWritesTheTextsAndTheCorner)
{
    status.form().show();
    EXPECT_EQ(status.form().caption(), QStringLiteral("Status"));
    EXPECT_EQ(status.lbl_St_Device.caption(), QStringLiteral("Devices:"));
    EXPECT_EQ(status.lbl_St_Parameter.caption(), QStringLiteral("Parameters:"));
    EXPECT_EQ(status.lbl_Zeit.caption(), QStringLiteral("Remaining time:"));
    EXPECT_EQ(status.lblclose.caption(),
              QStringLiteral("For canceling the data transfer please close the state-window."));
    EXPECT_EQ(status.lbl_time.caption(), QStringLiteral("Time"));
    EXPECT_DOUBLE_EQ(status.form().left(), 0);
    EXPECT_DOUBLE_EQ(status.form().top(), 0);
    status.setCaption(QStringLiteral("fStatus"), -1, QStringLiteral("State"));
    EXPECT_EQ(status.form().caption(), QStringLiteral("State"));
}

TEST_F(StatusFixture, EveryUnloadSetsTransferAborted)
{
    status.form().show();
    status.Progr_Devices.setMax(selected);
    EXPECT_FALSE(aborted);
    ASSERT_TRUE(status.form().unload(ctl::UnloadMode::FormControlMenu)); // the user's close box
    EXPECT_TRUE(aborted);
    // Without this reset the first unload would satisfy the last check, and the plain unload would
    // go untested.
    aborted = false;
    status.form().show();
    status.form().unload();
    EXPECT_TRUE(aborted);
}

TEST_F(StatusFixture, EstimateCountsTheDevicesNotYetFinished)
{
    status.form().show();
    status.Progr_Devices.setMax(selected);
    device(1);
    EXPECT_EQ(status.lbl_time.caption(), QStringLiteral("Time")); // no earlier step yet
    EXPECT_EQ(status.g_Stunde, 10);
    now = QTime(10, 0, 30);
    device(2); // device 1 took 30 s; devices 2, 3 and 4 remain
    EXPECT_EQ(status.lbl_time.caption(), QStringLiteral(" 90 sec"));
    EXPECT_EQ(status.g_Sekunde, 30);
    now = QTime(10, 0, 30); // no time at all still counts one second
    // From device 2 straight to 4 in the same second: the step of 0 counts as 1, times the 4 - 4 +
    // 1 = 1 device left.
    device(4);
    EXPECT_EQ(status.lbl_time.caption(), QStringLiteral(" 1 sec"));

    // Loading again starts the stamps afresh.
    status.form().unload();
    status.form().show();
    EXPECT_EQ(status.g_Stunde, 0);
    EXPECT_EQ(status.lbl_time.caption(), QStringLiteral("Time"));
}

// Counts the layout requests a widget gets.
struct LayoutRequests : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        // False passes the event on, so counting does not suppress the layout it measures.
        return false;
    }
};

// The counts and the remaining time change for every row or device of a
// transfer to thousands of devices: they take their captions without laying
// the window out again, and the largest values still fit.
TEST_F(StatusFixture, CountsAndTimeChangeWithoutALayoutAndFit)
{
    status.form().show();
    // Showing the window posts layout requests of its own; they are served here, before the filter
    // could count them.
    QCoreApplication::processEvents();
    QWidget *page = status.Lbl_Devices.widget()->parentWidget();
    LayoutRequests requests;
    page->installEventFilter(&requests);
    selected = 10000;
    status.Progr_Devices.setMax(selected);
    for (int k : {1, 9999, 10000}) {
        now = now.addSecs(k == 10000 ? 3600 : 1); // the last device took an hour
        device(k);
        status.Lbl_Parameters.setCaption(QStringLiteral("%1 / %2").arg(k % 60).arg(60));
        // Qt posts layout requests instead of sending them at once, so without this the count
        // would stay 0 whatever the captions did.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(status.lbl_time.caption(), QStringLiteral(" 3600 sec"));
    // 3600 s times 10000 - 1 + 1 devices is 36000000 s, the widest text the label is tried with.
    status.lbl_time.setCaption(device::RemainingTimeText(10000, 1, 3600)); // 10000 devices of an hour each
    for (ctl::Label *label : {&status.Lbl_Devices, &status.Lbl_Parameters, &status.lbl_time}) {
        const auto *shown = static_cast<QLabel *>(label->widget());
        EXPECT_GE(shown->width(), shown->fontMetrics().horizontalAdvance(label->caption())) << label->caption().toStdString();
    }
}

TEST(StatusWindows, StepSecondsAcrossMidnight)
{
    // 10 s up to midnight and 5 s after it; a plain difference of the two times would be negative.
    EXPECT_EQ(device::StepSeconds(QTime(23, 59, 50), QTime(0, 0, 5)), 15);
    EXPECT_EQ(device::StepSeconds(QTime(8, 0, 0), QTime(8, 1, 0)), 60);
    EXPECT_EQ(device::RemainingTimeText(4, 2, 30), QStringLiteral(" 90 sec"));
    EXPECT_EQ(device::RemainingTimeText(4, 4, 7), QStringLiteral(" 7 sec"));
}

TEST(StatusWindows, WaitWindowClosesItselfAfterFiveSeconds)
{
    ctl::ManualTimers timers;
    device::frm_snvt_wait wait(timers);
    EXPECT_EQ(wait.form().caption(), QStringLiteral("SNVT_change"));
    EXPECT_EQ(wait.Label1.caption(), QStringLiteral("SNVT-UPDATE"));
    EXPECT_EQ(wait.Timer1.interval(), 5000);
    EXPECT_FALSE(wait.Timer1.enabled());

    bool stillOpenBefore = false;
    // showModal blocks, so the clock is advanced from a callback queued beforehand, which runs in
    // the modal loop. Stopping at 4999 ms proves the window does not close early.
    QTimer::singleShot(0, wait.Label1.widget(), [&] {
        timers.advance(4999);
        stillOpenBefore = wait.form().isLoaded();
        timers.advance(1);
    });
    wait.showModal(nullptr); // returns once the timer has unloaded it
    EXPECT_TRUE(stillOpenBefore);
    EXPECT_FALSE(wait.form().isLoaded());
    EXPECT_FALSE(wait.Timer1.enabled());
    EXPECT_EQ(timers.running(), 0);
}

TEST(StatusWindows, WaitWindowClosedByTheUserReturnsAtOnce)
{
    ctl::ManualTimers timers;
    device::frm_snvt_wait wait(timers);
    QTimer::singleShot(0, wait.Label1.widget(), [&] { wait.form().unload(ctl::UnloadMode::FormControlMenu); });
    wait.showModal(nullptr);
    EXPECT_FALSE(wait.form().isLoaded());
    // Closing by hand must also stop the timer, or it would run on behind a closed window.
    EXPECT_EQ(timers.running(), 0);
    // It can be shown again for the next type change.
    QTimer::singleShot(0, wait.Label1.widget(), [&] { timers.advance(5000); });
    wait.showModal(nullptr);
    EXPECT_FALSE(wait.form().isLoaded());
}

} // namespace
