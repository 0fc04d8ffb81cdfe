/*
 * Exercises windows and what controls share: focus events, visible and enabled flags, colours,
 * window life cycle, geometry in twips, the mouse pointer and menus. The tests compare what the
 * wrappers report with the state of the Qt widgets beneath them, since the two differ on purpose
 * in places such as hidden pages and window switches. Focus tests build on a small window that
 * logs its events and has to be active before they begin. Life cycle tests log load, query and
 * unload handlers to pin down their order.
 */
#include <gtest/gtest.h>

#include "platform/ui/Controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStackedWidget>
#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

using namespace ctl;

namespace {

// Activation is only requested by the first call and takes effect later, so the function waits for
// it. It returns false if the window does not become active in time.
bool activate(Form &form)
{
    form.widget()->activateWindow();
    return QTest::qWaitForWindowActive(form.widget());
}

// A window with three controls that records their focus events.
struct FocusWindow
{
    // Declared before the controls, so it is destroyed after them, although their widgets sit in
    // its layout.
    Form form{QStringLiteral("fMain")};
    TextBox first;
    TextBox second;
    ComboBox combo;
    std::vector<std::string> log;

    FocusWindow()
    {
        form.layout()->addWidget(first.widget());
        form.layout()->addWidget(second.widget());
        form.layout()->addWidget(combo.widget());
        combo.addItem(QStringLiteral("a"));
        combo.addItem(QStringLiteral("b"));
        record(first, "first");
        record(second, "second");
        record(combo, "combo");
        // Shown and activated last, once the handlers are attached. A test interested only in
        // later moves sets the focus and then clears the log.
        form.show();
        EXPECT_TRUE(activate(form));
    }

    void record(Control &c, const std::string &name)
    {
        // The name is copied because the handlers run long after this call has returned. They also
        // hold this, so the object must stay at its address.
        c.onGotFocus = [this, name] { log.push_back("got " + name); };
        c.onLostFocus = [this, name] { log.push_back("lost " + name); };
    }
};

} // namespace

TEST(Focus, RealMovesReportLostThenGot)
{
    FocusWindow w;
    w.first.setFocus();
    // One move by key between two by code: both kinds must produce the same pairs, with the loss
    // reported before the gain.
    QTest::keyClick(w.first.widget(), Qt::Key_Tab);
    w.combo.setFocus();
    EXPECT_EQ(w.log, (std::vector<std::string>{"got first", "lost first", "got second", "lost second", "got combo"}));
    EXPECT_TRUE(w.combo.hasFocus());
    EXPECT_FALSE(w.first.hasFocus());
}

TEST(Focus, AnotherWindowComingAndGoingReportsNothing)
{
    FocusWindow w;
    w.first.setFocus();
    w.log.clear();

    Form box(QStringLiteral("fMessage")); // stands for a message box or another window
    CommandButton ok;
    box.layout()->addWidget(ok.widget());
    box.show(&w.form);
    // The box has to become active for real, otherwise the main window would not lose its
    // activation and the test would prove nothing.
    ASSERT_TRUE(activate(box));
    ok.setFocus();
    box.hide();
    ASSERT_TRUE(activate(w.form));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(w.log.empty()) << w.log.front();
    EXPECT_TRUE(w.first.hasFocus());

    // Back in the window, a real move reports as usual.
    w.second.setFocus();
    EXPECT_EQ(w.log, (std::vector<std::string>{"lost first", "got second"}));
}

TEST(Focus, PopupAndMenuReportNothing)
{
    FocusWindow w;
    Menu file(w.form, QStringLiteral("&Datei"));
    Menu exit(file, QStringLiteral("B&eenden"));
    w.combo.setFocus();
    w.log.clear();

    w.combo.comboBox()->showPopup();
    // Opening and closing the list can take a few turns of the event loop, so both are polled for
    // up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(w.combo.comboBox()->view()->isVisible(), 5000);
    w.combo.comboBox()->hidePopup();
    QTRY_VERIFY_WITH_TIMEOUT(!w.combo.comboBox()->view()->isVisible(), 5000);

    // Focus events with the menu reasons, as the menu bar sends them.
    QFocusEvent menuOut(QEvent::FocusOut, Qt::MenuBarFocusReason);
    // sendEvent delivers the event at once with the chosen reason and leaves Qt's real focus where
    // it is. The last event sent is a window switch with no return, and even that must not count
    // as a loss.
    QApplication::sendEvent(w.combo.widget(), &menuOut);
    QFocusEvent menuIn(QEvent::FocusIn, Qt::MenuBarFocusReason);
    QApplication::sendEvent(w.combo.widget(), &menuIn);
    QFocusEvent windowOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.combo.widget(), &windowOut);

    EXPECT_TRUE(w.log.empty()) << w.log.front();
    EXPECT_TRUE(w.combo.hasFocus());
}

TEST(Focus, FocusRestoredToAnotherControlReportsTheMove)
{
    FocusWindow w;
    w.first.setFocus();
    w.log.clear();
    // The window comes back with the focus on another control (the one that
    // had it was hidden meanwhile): the move is reported.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // Nothing can be reported yet, as a window switch alone is no move. The loss of first is made
    // up for when second receives the focus, which is why both entries appear together and in this
    // order.
    QApplication::sendEvent(w.first.widget(), &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.second.widget(), &in);
    EXPECT_EQ(w.log, (std::vector<std::string>{"lost first", "got second"}));
}

TEST(Focus, SetFocusOnAHiddenOrDisabledControlIsError5)
{
    FocusWindow w;
    w.second.setVisible(false);
    w.combo.setEnabled(false);
    // The element type is spelled out because the two addresses have different pointer types, from
    // which a plain braced list could not be deduced.
    for (Control *c : std::initializer_list<Control *>{&w.second, &w.combo}) {
        try {
            c->setFocus();
            FAIL();
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), err::InvalidProcedureCall);
        }
    }
}

TEST(Flags, VisibleAndEnabledAreTheControlsOwn)
{
    Form form;
    QStackedWidget tabs; // two pages; the second one is in the back
    form.layout()->addWidget(&tabs);
    // The pages are made with new and belong to tabs once they are added, so the test does not
    // delete them.
    auto *front = new QWidget;
    auto *back = new QWidget;
    tabs.addWidget(front);
    tabs.addWidget(back);
    Frame frame;
    TextBox onBack;
    auto *backLayout = new QVBoxLayout(back);
    backLayout->addWidget(frame.widget());
    auto *frameLayout = new QVBoxLayout(frame.widget());
    frameLayout->addWidget(onBack.widget());
    TextBox hidden;
    hidden.setVisible(false); // hidden before it is placed
    auto *frontLayout = new QVBoxLayout(front);
    frontLayout->addWidget(hidden.widget());
    form.show();

    // The wrapper answers with the control's own flag, whereas Qt's isVisible also depends on the
    // page and the window around it.
    EXPECT_TRUE(onBack.visible());
    EXPECT_FALSE(onBack.widget()->isVisible()) << "Qt: not on screen";
    EXPECT_FALSE(hidden.visible());
    EXPECT_FALSE(hidden.widget()->isVisible());

    frame.setEnabled(false);
    EXPECT_TRUE(onBack.enabled()) << "a disabled frame leaves the box's own flag";
    // Qt passes the disabled state of the frame down to the box, so input is blocked even though
    // enabled() still says true.
    EXPECT_FALSE(onBack.widget()->isEnabled());
    EXPECT_FALSE(frame.enabled());

    tabs.setCurrentIndex(1);
    EXPECT_TRUE(onBack.widget()->isVisible());
    // Set while its page is in the back, so nothing appears yet. The flag must be remembered and
    // take effect when page 0 returns.
    hidden.setVisible(true);
    tabs.setCurrentIndex(0);
    EXPECT_TRUE(hidden.widget()->isVisible());
    tabs.setParent(nullptr);
}

TEST(Flags, ControlMadeOnAShownWindowShowsAtOnce)
{
    Form form;
    form.show();
    // Qt leaves a child hidden when it is added to a window already on screen, so the control has
    // to show itself.
    TextBox box(form.widget());
    Label hidden(form.widget());
    hidden.setVisible(false);
    EXPECT_TRUE(box.widget()->isVisible());
    EXPECT_FALSE(hidden.widget()->isVisible());
}

TEST(Colors, ForeColorReadsBackExactlyAndPaints)
{
    TextBox box;
    EXPECT_EQ(box.foreColor(), colors::WindowText);
    // Read from the palette and not written as a fixed colour, because it depends on the style in
    // use.
    const QColor buttonText = QApplication::palette(box.widget()).color(QPalette::Active, QPalette::ButtonText);
    struct Case
    {
        OleColor value;
        QColor painted;
    };
    const std::vector<Case> cases = {
        {255, QColor(255, 0, 0)},
        {0x80000012u, buttonText},
        {rgb(255, 192, 192), QColor(255, 192, 192)},
        {0x00FF0000u, QColor(0, 0, 255)},
        {0, QColor(0, 0, 0)},
    };
    for (const Case &c : cases) {
        box.setForeColor(c.value);
        EXPECT_EQ(box.foreColor(), c.value);
        // The text colour goes to the Text role. Red is in the lowest byte, so 255 paints pure red
        // and 0x00FF0000 pure blue.
        EXPECT_EQ(box.widget()->palette().color(QPalette::Active, QPalette::Text), c.painted) << c.value;
    }
    box.setBackColor(rgb(192, 255, 255));
    // 192 is 0xC0 and lands in the lowest byte, which gives 0xFFFFC0.
    EXPECT_EQ(box.backColor(), 0xFFFFC0u);
    EXPECT_EQ(box.widget()->palette().color(QPalette::Active, QPalette::Base), QColor(192, 255, 255));

    for (OleColor bad : {0x01000000u, 0x80000040u, 0xFFFFFFFFu}) {
        try {
            box.setForeColor(bad);
            FAIL() << bad;
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), err::InvalidPropertyValue);
        }
    }
    // The last accepted value was 0, from the end of the table.
    EXPECT_EQ(box.foreColor(), 0u) << "a refused value changes nothing";
}

TEST(FormLifecycle, LoadOnceUnloadAsksAndCanBeCancelled)
{
    Form form(QStringLiteral("fStatus"));
    std::vector<std::string> log;
    bool refuse = true;
    form.onLoad = [&] { log.push_back("load"); };
    form.onQueryUnload = [&](bool &cancel, UnloadMode mode) {
        log.push_back("query " + std::to_string(static_cast<int>(mode)));
        cancel = refuse;
    };
    form.onUnload = [&](bool &) { log.push_back("unload"); };

    form.load();
    form.show();
    form.load();
    // One entry for three calls: show finds the window loaded already, and so does the second
    // load.
    EXPECT_EQ(log, std::vector<std::string>{"load"});

    // A refused query stops the unload before onUnload runs and leaves the window on screen.
    EXPECT_FALSE(form.unload());
    EXPECT_TRUE(form.visible());
    refuse = false;
    form.widget()->close(); // the close box
    EXPECT_FALSE(form.isLoaded());
    EXPECT_FALSE(form.visible());
    // The mode tells who asked: 1 for unload from code, 0 for the close box. The refused first
    // attempt has no unload entry.
    EXPECT_EQ(log, (std::vector<std::string>{"load", "query 1", "query 0", "unload"}));

    form.show();
    EXPECT_EQ(log.back(), "load") << "showing an unloaded window loads it again";
}

TEST(FormLifecycle, ModalShowReturnsWhenTheWindowUnloads)
{
    Form owner(QStringLiteral("fMain"));
    owner.show();
    Form dialog(QStringLiteral("fGeraeteauswahl"));
    CommandButton done;
    dialog.layout()->addWidget(done.widget());
    done.onClick = [&] { dialog.unload(); };
    // showModal does not return until the window goes away, so the click is queued beforehand and
    // runs inside its event loop.
    QTimer::singleShot(0, done.button(), [&] {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.widget()->windowModality(), Qt::ApplicationModal);
        done.button()->click();
    });
    dialog.showModal(&owner);
    EXPECT_FALSE(dialog.isLoaded());
    EXPECT_FALSE(dialog.isModal());

    // Hiding ends the modal show too, and the window stays loaded.
    QTimer::singleShot(0, dialog.widget(), [&] { dialog.hide(); });
    // This call loads the dialog again, as the first modal show ended with an unload.
    dialog.showModal(&owner);
    EXPECT_TRUE(dialog.isLoaded());

    // A window that is already visible cannot be shown modally, and the attempt raises error 400.
    dialog.show();
    try {
        dialog.showModal();
        FAIL();
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 400);
    }
}

TEST(FormGeometry, TwipsAndCentring)
{
    // The pixel numbers below rest on this factor: 6000 / 15 is 400 and 3000 / 15 is 200. With
    // another factor they would mean nothing, so the test stops here.
    ASSERT_EQ(screen::twipsPerPixelX(), 15) << "offscreen screens have 96 dpi";
    Form form;
    form.setWidth(6000);
    form.setHeight(3000);
    form.setLeft(1500);
    form.setTop(750);
    EXPECT_EQ(form.widget()->width(), 400);
    EXPECT_EQ(form.widget()->height(), 200);
    EXPECT_DOUBLE_EQ(form.left(), 1500);
    EXPECT_DOUBLE_EQ(form.top(), 750);
    EXPECT_DOUBLE_EQ(form.width(), 6000);

    form.centreOnScreen();
    // Positions are whole pixels, so centring may be off by up to one pixel, which is 15 twips.
    EXPECT_NEAR(form.left(), (screen::width() - 6000) / 2, 15);
    EXPECT_NEAR(form.top(), (screen::height() - 3000) / 2, 15);
}

TEST(FormState, MinimisingRunsResizeAndReadsBack)
{
    Form form;
    form.show();
    std::vector<WindowState> seen;
    form.onResize = [&] { seen.push_back(form.windowState()); };
    form.setWindowState(WindowState::Minimized);
    EXPECT_EQ(form.windowState(), WindowState::Minimized);
    form.setWindowState(WindowState::Normal);
    // Guards front() and back(). Only the first and last states are compared, so extra resize
    // events in between do no harm.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), WindowState::Minimized);
    EXPECT_EQ(seen.back(), WindowState::Normal);
}

TEST(ScreenPointer, HourglassForTheWholeProgramUntilDefault)
{
    screen::setMousePointer(MousePointer::Hourglass);
    // Qt stacks override cursors. If the second call pushed another one, the single return to
    // Default would leave an hourglass behind.
    screen::setMousePointer(MousePointer::Hourglass);
    EXPECT_EQ(screen::mousePointer(), MousePointer::Hourglass);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    screen::setMousePointer(MousePointer::Default);
    EXPECT_EQ(screen::mousePointer(), MousePointer::Default);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Menus, EntriesClickAndKeepTheirFlags)
{
    Form form;
    Menu file(form, QStringLiteral("&Datei"));
    Menu clear(file, QStringLiteral("Clear Log"));
    Menu separator(file, QStringLiteral("-"));
    Menu exit(file, QStringLiteral("B&eenden"));
    exit.setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    int exits = 0;
    exit.onClick = [&] { ++exits; };
    // A trigger of the Qt action, as by mouse or shortcut, and a click from code run the same
    // handler.
    exit.action()->trigger();
    exit.click();
    EXPECT_EQ(exits, 2);
    EXPECT_TRUE(separator.action()->isSeparator());
    EXPECT_EQ(file.menu()->actions().size(), 3);
    // A separator shows its line only, made so or captioned so later; its
    // caption stays "-".
    clear.setCaption(QStringLiteral("-"));
    for (const Menu *line : {&separator, &clear}) {
        EXPECT_TRUE(line->action()->isSeparator());
        EXPECT_EQ(line->action()->text(), QString());
        EXPECT_EQ(line->caption(), QStringLiteral("-"));
    }
    clear.setCaption(QStringLiteral("Clear Log"));
    EXPECT_FALSE(clear.action()->isSeparator());
    EXPECT_EQ(clear.action()->text(), QStringLiteral("Clear Log"));

    clear.setEnabled(false);
    clear.setVisible(false);
    EXPECT_FALSE(clear.enabled());
    EXPECT_FALSE(clear.visible());
    exit.setCaption(QStringLiteral("E&xit"));
    EXPECT_EQ(exit.action()->text(), QStringLiteral("E&xit"));
    // The entries live in the menu of file, so the bar itself holds one action.
    EXPECT_EQ(form.menuBar()->actions().size(), 1);

    try {
        // Building an entry under file works, but exit is itself an entry there and is refused as
        // a parent, with the error thrown from the constructor.
        Menu nested(exit, QStringLiteral("x"));
        FAIL();
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), err::InvalidProcedureCall);
    }
}

TEST(FormGeometry, FixedBorderKeepsTheUserOutButNotTheCode)
{
    Form form;
    form.setWidth(6000);
    form.setHeight(3000);
    form.setBorderStyle(BorderStyle::FixedDialog);
    EXPECT_TRUE(form.fixedSize());
    // Equal limits are what stop the user from resizing the window.
    EXPECT_EQ(form.widget()->minimumSize(), form.widget()->maximumSize());
    form.setWidth(7500);
    EXPECT_DOUBLE_EQ(form.width(), 7500);
    // The limits must move along with a width set by code: 7500 / 15 is 500. Had they stayed at
    // 400, Qt would have held the window at the old size.
    EXPECT_EQ(form.widget()->maximumWidth(), 500);
    form.setBorderStyle(BorderStyle::Sizable);
    EXPECT_FALSE(form.fixedSize());
    // QWIDGETSIZE_MAX is Qt's value for no upper limit, so the user can resize again.
    EXPECT_EQ(form.widget()->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(form.borderStyle(), BorderStyle::Sizable);
}

TEST(FormLifecycle, LoadStateReachesTheListOfLoadedWindowsAroundTheEvents)
{
    Form form;
    std::vector<std::string> log;
    form.onLoadStateChanged = [&](bool loaded) { log.push_back(loaded ? "listed" : "unlisted"); };
    form.onLoad = [&] { log.push_back("load"); };
    form.onUnload = [&](bool &) { log.push_back("unload"); };
    form.show();
    form.unload();
    // The window is already unloaded, so this call reports nothing.
    form.unload();
    // The window counts as loaded before its load handler starts and until its unload handler has
    // finished, so both handlers run while it is listed.
    EXPECT_EQ(log, (std::vector<std::string>{"listed", "load", "unload", "unlisted"}));
}

TEST(FormState, MinimisedWhileHiddenShowsMinimised)
{
    Form form;
    // Setting the state must not bring up the window; it is kept and applied by show.
    form.setWindowState(WindowState::Minimized);
    EXPECT_FALSE(form.visible());
    form.show();
    EXPECT_EQ(form.windowState(), WindowState::Minimized);
}
