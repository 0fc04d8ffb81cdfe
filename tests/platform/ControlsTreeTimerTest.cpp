/*
 * The tests drive a tree control, timers, an up/down button and a scripted printer dialog, and
 * compare the outcome with exact logs, numbers and error codes. The tree tests share one small
 * tree of five nodes, built and shown in a form so that nodes can be looked up and clicked. Event
 * handlers append to a log owned by the test, which shows both which events ran and in what order.
 * Timers run on a clock moved by hand where the time of a tick matters, and once in real time.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "support/TreeClicks.h"
#include "platform/ui/Controls.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

using namespace ctl;

namespace {

// Devices of a template under their subsystems, as the device selection
// builds them.
struct DeviceTree
{
    Form form;
    TreeView tree;

    // The order of adding fixes the indexes the tests use: the roots are 1 and 2, the devices 3, 4
    // and 5. The third device goes under "Floor 1" again, so that floor has two children whose
    // indexes, 3 and 5, are not neighbours.
    DeviceTree()
    {
        form.layout()->addWidget(tree.widget());
        tree.addRoot(QStringLiteral("Floor 1"), QStringLiteral("Floor 1"));
        tree.addRoot(QStringLiteral("Floor 2"), QStringLiteral("Floor 2"));
        int i = 0;
        for (const char *sub : {"Floor 1", "Floor 2", "Floor 1"}) {
            ++i;
            const QString name = QStringLiteral("RMU %1").arg(i);
            // The key, such as "RMU 3(3)", differs from the text "RMU 3", so a lookup that mixed
            // up key and text would be noticed.
            tree.addChild(QString::fromUtf8(sub), QStringLiteral("%1(%2)").arg(name).arg(i), name).setTag(i);
        }
        form.widget()->resize(300, 300);
        form.show();
        // The children must be expanded into view before a test can click on them.
        tree.node(1).setExpanded(true);
        tree.node(2).setExpanded(true);
    }
};

} // namespace

TEST(Tree, NodesByKeyAndIndexWithTheirRelations)
{
    DeviceTree t;
    TreeView &tree = t.tree;
    EXPECT_EQ(tree.nodeCount(), 5);
    EXPECT_EQ(tree.node(3).text(), QStringLiteral("RMU 1"));
    EXPECT_EQ(tree.node(QStringLiteral("RMU 3(3)")).index(), 5);
    TreeNode &floor1 = tree.node(1);
    ASSERT_NE(floor1.child(), nullptr);
    // Walking child() and then next() follows the siblings under one parent: it goes from node 3
    // to node 5 and ends in a null pointer, passing over node 4 of the other floor.
    EXPECT_EQ(floor1.child()->text(), QStringLiteral("RMU 1"));
    EXPECT_EQ(floor1.child()->next()->text(), QStringLiteral("RMU 3"));
    EXPECT_EQ(floor1.child()->next()->next(), nullptr);
    EXPECT_EQ(floor1.next(), &tree.node(2));
    EXPECT_EQ(floor1.children(), 2);
    EXPECT_EQ(tree.node(4).parent(), &tree.node(2));
    EXPECT_EQ(tree.node(4).root(), &tree.node(2));
    EXPECT_EQ(floor1.parent(), nullptr);
    EXPECT_EQ(tree.node(5).fullPath(), QStringLiteral("Floor 1\\RMU 3"));
    EXPECT_EQ(floor1.fullPath(), floor1.text()) << "a root's path is its text";
    EXPECT_EQ(tree.node(5).tag().toInt(), 3);

    EXPECT_EQ(errorNumber([&] { tree.addRoot(QStringLiteral("Floor 1"), QStringLiteral("again")); }),
              err::KeyNotUnique);
    EXPECT_EQ(errorNumber([&] { tree.addChild(QStringLiteral("Floor 9"), QString(), QStringLiteral("x")); }),
              err::ElementNotFound);
    // Indexes start at 1, so with five nodes 0 and 6 are the nearest ones outside the range.
    EXPECT_EQ(errorNumber([&] { (void)tree.node(6); }), err::IndexOutOfBounds);
    EXPECT_EQ(errorNumber([&] { (void)tree.node(0); }), err::IndexOutOfBounds);
    EXPECT_EQ(tree.nodeCount(), 5) << "a refused node is not added";

    // Red sits in the lowest byte of the colour number, so 255 becomes QColor(255, 0, 0) on the Qt
    // item.
    tree.node(3).setForeColor(255);
    EXPECT_EQ(tree.node(3).foreColor(), 255u);
    EXPECT_EQ(tree.node(3).item()->foreground(0).color(), QColor(255, 0, 0));

    tree.clear();
    EXPECT_EQ(tree.nodeCount(), 0);
    EXPECT_FALSE(tree.containsKey(QStringLiteral("Floor 1")));
}

TEST(Tree, UserTickRunsNodeCheckThenMouseUpCodeTickRunsNothing)
{
    DeviceTree t;
    TreeView &tree = t.tree;
    TreeNode &edited = tree.node(QStringLiteral("RMU 1(1)"));
    std::vector<std::string> log;
    tree.onNodeCheck = [&](TreeNode &node) {
        log.push_back("check " + node.text().toStdString() + (node.checked() ? " on" : " off"));
        node.setForeColor(node.checked() ? 255 : 0);
    };
    tree.onNodeClick = [&](TreeNode &node) { log.push_back("click " + node.text().toStdString()); };
    tree.onMouseUp = [&](int button, int, double, double) {
        log.push_back("up " + std::to_string(button));
        // This runs after the check handler of the same click and overrides the user's untick. It
        // adds no log entry, because a tick from code does not call onNodeCheck.
        edited.setChecked(true); // the edited device stays ticked
    };

    // The handlers are already set here, so the empty log shows that setChecked() bypasses them.
    edited.setChecked(true);
    EXPECT_TRUE(log.empty()) << "a tick in code runs nothing";

    // The user unticks the edited device: the tick comes back on mouse up.
    treeclicks::clickCheckBox(tree, edited);
    EXPECT_EQ(log, (std::vector<std::string>{"check RMU 1 off", "up 1"}));
    EXPECT_TRUE(edited.checked());
    EXPECT_EQ(edited.item()->checkState(0), Qt::Checked);
    // The colour still comes from the untick. The later tick from code restored the check mark but
    // ran no handler that could set 255 again.
    EXPECT_EQ(edited.foreColor(), 0u);

    // A click on a node's text is a node click, not a tick.
    log.clear();
    TreeNode &other = tree.node(QStringLiteral("RMU 2(2)"));
    treeclicks::clickText(tree, other);
    EXPECT_EQ(log, (std::vector<std::string>{"click RMU 2", "up 1"}));
    EXPECT_FALSE(other.checked());
    EXPECT_EQ(tree.selectedItem(), &other);
}

// An enabled timer with an interval ticks at multiples of it from its start, and advance() runs
// what falls due on the way, with now() standing at the time of each tick.
TEST(Timers, ManualClockRunsDueTicksInOrder)
{
    ManualTimers clock;
    Timer spin(clock);
    Timer wait(clock);
    std::vector<std::pair<std::string, long long>> ticks;
    spin.onTimer = [&] { ticks.emplace_back("spin", clock.now()); };
    wait.onTimer = [&] {
        ticks.emplace_back("wait", clock.now());
        wait.setEnabled(false); // the wait window stops its timer and goes
    };
    spin.setEnabled(false);
    spin.setInterval(250);
    wait.setInterval(500);
    clock.advance(1000);
    EXPECT_EQ(ticks, (std::vector<std::pair<std::string, long long>>{{"wait", 500}}));

    ticks.clear();
    // Starting at 1000 with interval 250, ticks fall at 1250 and 1500; the next would be 1750,
    // beyond the 1600 the clock reaches.
    spin.setEnabled(true); // counts from now (1000)
    clock.advance(600);
    EXPECT_EQ(ticks, (std::vector<std::pair<std::string, long long>>{{"spin", 1250}, {"spin", 1500}}));
    // Interval 0 takes the timer off the clock but leaves enabled() true: the two are separate
    // states.
    spin.setInterval(0);
    EXPECT_EQ(clock.running(), 0) << "interval 0 never ticks";
    clock.advance(5000);
    EXPECT_EQ(ticks.size(), 2u);
    EXPECT_TRUE(spin.enabled());

    EXPECT_EQ(errorNumber([&] { spin.setInterval(65536); }), err::InvalidPropertyValue);
    EXPECT_EQ(errorNumber([&] { spin.setInterval(-1); }), err::InvalidPropertyValue);
}

TEST(Timers, TimerGoingDuringItsOwnTickIsSafe)
{
    ManualTimers clock;
    auto timer = std::make_unique<Timer>(clock);
    int ticks = 0;
    timer->onTimer = [&] {
        ++ticks;
        // This destroys the Timer that holds the running callback, so it comes last and nothing
        // captured is used after it. The advance by 1000 would have room for ten ticks, but only
        // one happens.
        timer.reset();
    };
    timer->setInterval(100);
    clock.advance(1000);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(clock.running(), 0);
}

TEST(Timers, QtTimersTick)
{
    Timer timer;
    int ticks = 0;
    timer.onTimer = [&] {
        if (++ticks == 3)
            timer.setEnabled(false);
    };
    timer.setInterval(5);
    // The macro keeps processing events while it waits. The handler stops the timer at the third
    // tick, so the count cannot run past 3 before it is compared.
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 3, 10000);
    EXPECT_FALSE(timer.enabled());
}

TEST(SpinButtons, PressOnAHalfRunsMouseDownThenItsClick)
{
    Form form;
    UpDown spin;
    form.layout()->addWidget(spin.widget());
    form.show();
    // A height of 22 puts the border between the halves at y = 11. Handlers get 15 units per
    // pixel: (8, 10) arrives as 120,150 and the height reads 330.
    spin.widget()->setFixedSize(16, 22);
    std::vector<std::string> log;
    auto record = [&](const char *what) {
        // The text pointer is captured by value because the parameter is gone once record()
        // returns; the log is shared by reference.
        return [&log, what](int button, int, double x, double y) {
            log.push_back(std::string(what) + " " + std::to_string(button) + " " + std::to_string(int(x)) + "," +
                          std::to_string(int(y)));
        };
    };
    spin.onMouseDown = record("down");
    spin.onMouseMove = record("move");
    spin.onMouseUp = record("up");
    spin.onUpClick = [&] { log.push_back("UpClick"); };
    spin.onDownClick = [&] { log.push_back("DownClick"); };

    QTest::mousePress(spin.widget(), Qt::LeftButton, {}, QPoint(8, 10));
    QTest::mouseRelease(spin.widget(), Qt::LeftButton, {}, QPoint(8, 10));
    QTest::mousePress(spin.widget(), Qt::LeftButton, {}, QPoint(8, 11)); // exactly half: down
    // The pointer leaves the control with the button held. Move and release still arrive, 40 * 15
    // = 600, and no second click follows.
    QTest::mouseMove(spin.widget(), QPoint(8, 40));
    QTest::mouseRelease(spin.widget(), Qt::LeftButton, {}, QPoint(8, 40));
    // The right button is reported as 2 and causes no click, although y = 2 lies in the upper
    // half.
    QTest::mousePress(spin.widget(), Qt::RightButton, {}, QPoint(8, 2));
    QTest::mouseRelease(spin.widget(), Qt::RightButton, {}, QPoint(8, 2));

    const std::vector<std::string> expected = {
        "down 1 120,150", "UpClick",   "up 1 120,150",  "down 1 120,165", "DownClick",
        "move 1 120,600", "up 1 120,600", "down 2 120,30", "up 2 120,30",
    };
    EXPECT_EQ(log, expected);
    EXPECT_DOUBLE_EQ(spin.height(), 330);
    EXPECT_DOUBLE_EQ(spin.width(), 240);
}

TEST(Printing, ScriptedDialogPrintsToPdfOrCancels)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ScriptedPrinterDialog dialog;
    // The answers are used up in the order given: first print to the file, then cancel. The third
    // request finds none left, so it is refused and counted as unexpected, yet its title is still
    // recorded.
    dialog.printTo(pdf).cancel();

    QPrinter printer;
    ASSERT_TRUE(dialog.choosePrinter(printer, QStringLiteral("Print")));
    EXPECT_EQ(printer.outputFileName(), pdf);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    QPrinter second;
    EXPECT_FALSE(dialog.choosePrinter(second, QStringLiteral("Drucken")));
    EXPECT_FALSE(dialog.choosePrinter(second, QStringLiteral("again")));
    EXPECT_EQ(dialog.unexpected(), 1);
    EXPECT_EQ(dialog.titles(),
              (QStringList{QStringLiteral("Print"), QStringLiteral("Drucken"), QStringLiteral("again")}));
}
