// The main window's shell: exit question, close box, caption while minimised,
// the deferred end during a command, and the progress, splash and About windows;
// what the window shows at its opening size in both languages.

#include "HostFixture.h"

#include "../catalogue/QtPrinters.h"

#include "catalogue/DeviceTables.h"
#include "device/DeviceEditor.h"
#include "editors/MainForm.h"
#include "host/LNSPlugInAPI.h"
#include "host/fAbout.h"
#include "host/fMain.h"
#include "host/fProgress.h"
#include "host/fStartbild.h"
#include "platform/lns/Lns.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/Screen.h"
#include "platform/ui/controls/TabStrip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <vector>

using namespace hosttest;

namespace {

// The four blanks at the end belong to the caption, and the comparisons are exact.
const QString kCompanyCaption = QStringLiteral("Kalvorine Feldtechnik GmbH    ");

// The helpers cover the two starting points of these tests: a given number of directors on the
// current context, or a window freshly opened in one language. Tests that need neither use the
// fixture directly.
class MainWindow : public HostTest
{
protected:
    // Each object counts as one director for as long as it lives. The objects are built on the
    // current context, so they have to go before makeContext replaces it.
    std::vector<std::unique_ptr<LNSPlugInAPI>> directors(int count)
    {
        std::vector<std::unique_ptr<LNSPlugInAPI>> objects;
        for (int i = 0; i < count; ++i)
            objects.push_back(std::make_unique<LNSPlugInAPI>(context()));
        return objects;
    }

    // The main window as it opens in a language, with the display tab in front.
    editors::MainForm &openedWith(const QString &language)
    {
        // The language is written first and the context made anew after it, so that main() loads a
        // window in this language and does not hand back the one from an earlier turn.
        setLanguage(language);
        fMain &main = makeContext().main();
        main.form().widget()->show();
        editors::MainForm &form = main.editor().form();
        form.tabData.setTab(2);
        // Lets the showing and the layout settle, since the callers measure positions and sizes
        // right afterwards.
        QApplication::processEvents();
        return form;
    }
};

// With no automation object alive there is nobody to warn, so Exit goes straight to the end with
// code 0 and unloads the main window.
TEST_F(MainWindow, ExitWithoutDirectorsEndsWithoutAsking)
{
    context().main().mnuExit().click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(ends, QVector<int>{0});
    EXPECT_EQ(context().loadedMain(), nullptr);
}

// The question has one wording for a single director and another, with the number in it, for
// several. No leaves the plug-in running; Yes, tried last, ends it with code 0.
TEST_F(MainWindow, ExitAsksWhileDirectorsHoldThePlugIn)
{
    setLanguage(QStringLiteral("english"));
    struct Case
    {
        int directors;
        QString question;
    };
    const Case cases[] = {
        {1, QStringLiteral("A director is using this plug-in.  Exiting may cause the director to experience errors.  "
                           "Are you sure that you want to exit?")},
        {3, QStringLiteral("There are 3 directors using this plug-in.  Exiting may cause the directors to experience "
                           "errors.  Are you sure that you want to exit?")},
    };
    for (const Case &c : cases) {
        auto objects = directors(c.directors);
        // Drops the box of the turn before, so that the count of one below holds in the second
        // turn too.
        boxes.clear();
        boxes.answer(ui::MsgAnswer::No);
        context().main().mnuExit().click();
        ASSERT_EQ(boxes.shown().size(), 1);
        const ui::MessageRequest &box = boxes.shown().at(0);
        EXPECT_EQ(box.text, c.question);
        EXPECT_EQ(box.buttons, ui::MsgButtons::YesNo);
        EXPECT_EQ(box.icon, ui::MsgIcon::None);
        // The second button of a Yes/No box is No, so pressing Enter without reading keeps the
        // plug-in running.
        EXPECT_EQ(box.defaultButton, 2);
        EXPECT_EQ(box.title, QStringLiteral("Kalvorine_RMU48DSP"));
        EXPECT_TRUE(ends.isEmpty());
        // A visible window keeps the plug-in alive when its last director goes. Hidden, the
        // release would record an end, and the next turn's check for empty `ends` would fail.
        context().main().setVisible(true); // the objects go without ending the plug-in
        objects.clear();
    }
    auto objects = directors(1);
    boxes.answer(ui::MsgAnswer::Yes);
    context().main().mnuExit().click();
    EXPECT_EQ(ends, QVector<int>{0});
}

TEST_F(MainWindow, EndPlugInClosesSystemNetworkAndServer)
{
    auto object = std::make_unique<LNSPlugInAPI>(context());
    object->setNetworkName(kNetwork);
    // Command 13 on object type 7 is Configure for an application device, as in the command table.
    // The path joins subsystem and device, here "Sub 1/Dev 1".
    object->SendCommand(13, 7, kSubsystem + "/" + kDevice);
    // Kept aside because EndPlugIn sets the host's current system to null; through these the test
    // can still ask whether the system and the network were closed.
    const auto system = context().host.CurrentSystem;
    const auto network = context().host.CurrentNetwork;

    context().main().EndPlugIn();
    EXPECT_EQ(ends, QVector<int>{0});
    EXPECT_FALSE(system->IsOpen());
    EXPECT_FALSE(network->IsOpen());
    EXPECT_FALSE(context().objectServer().IsOpen());
    EXPECT_EQ(context().host.CurrentSystem, nullptr);
    EXPECT_EQ(context().device.CurrentDevice, nullptr);
    EXPECT_FALSE(context().host.ServerOpen || context().host.NetworkOpen);
    // The object server control stays set; only closed.
    EXPECT_EQ(context().host.ObjectServer, &context().objectServer());

    // A release afterwards asks nothing more.
    object.reset();
    // The count stays at one: the last director's release would normally end the plug-in, but the
    // end has already been asked for.
    EXPECT_EQ(ends.size(), 1);
}

// No network was set and no command sent, so there is nothing to close; the end must still come,
// and without a message box.
TEST_F(MainWindow, EndPlugInWithNothingOpenStillEnds)
{
    context().main().EndPlugIn();
    EXPECT_EQ(ends, QVector<int>{0});
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Closing the window is less than ending the plug-in: the windows go, while the network stays open
// for the director still there. The second half shows that the same object can go on working, and
// that the close does end the plug-in once no director is left.
TEST_F(MainWindow, CloseBoxUnloadsTheWindowsButKeepsNetworkAndPlugIn)
{
    auto object = std::make_unique<LNSPlugInAPI>(context());
    object->setNetworkName(kNetwork);
    object->setVisible(true);
    object->SendCommand(13, 7, kSubsystem + "/" + kDevice);
    // Loads a second window, so that the close below has more than the main window to take down.
    context().main().mnuAbout().click();
    ASSERT_NE(context().loadedAbout(), nullptr);
    // Compared further down with the current system, to show that the network was not closed and
    // opened again in between.
    const auto system = context().host.CurrentSystem;

    context().main().form().widget()->close();
    EXPECT_EQ(context().loadedMain(), nullptr);
    EXPECT_EQ(context().loadedAbout(), nullptr);
    EXPECT_EQ(context().loadedSplash(), nullptr);
    EXPECT_EQ(context().loadedProgress(), nullptr);
    EXPECT_TRUE(ends.isEmpty());
    // Unloaded windows are deleted on the loop's next turn, so the tables are looked at only after
    // it.
    QCoreApplication::processEvents();
    // The device tables outlive the window but keep nothing of its boxes.
    EXPECT_EQ(context().catalogue.Tables.NciTable[0].CpTextBox, nullptr);
    EXPECT_EQ(context().catalogue.Tables.NviTable[0].NviTextBox, nullptr);

    // A later call finds the network as it was; the window loads again.
    EXPECT_EQ(object->networkName(), kNetwork);
    EXPECT_EQ(context().host.CurrentSystem, system);
    EXPECT_TRUE(system->IsOpen());
    EXPECT_FALSE(object->Visible());
    // The calls above have loaded the window again but not shown it, which is why Visible answers
    // false while the window exists.
    EXPECT_NE(context().loadedMain(), nullptr);
    object->SendCommand(13, 7, kSubsystem + "/" + kDevice);
    EXPECT_EQ(context().device.CurrentDevice->Name(), kDevice);
    // The table entry now points at the text box of the new window; the null seen after the close
    // has been replaced by the second load and command.
    EXPECT_EQ(context().catalogue.Tables.NciTable[0].CpTextBox, &context().main().editor().form().txtNci(0));

    // With no director left, closing the window leaves nothing holding the plug-in.
    object->setVisible(true);
    // The visible window now holds the plug-in by itself, so this release ends nothing. The close
    // that follows takes the last hold away, and the end comes with code 0.
    object.reset();
    EXPECT_TRUE(ends.isEmpty());
    context().main().form().widget()->close();
    EXPECT_EQ(ends, QVector<int>{0});
}

// The caption changes to the device name only while the window is minimised and a device is set.
// Before the first command the company caption stays even when minimised, and restoring the window
// brings it back.
TEST_F(MainWindow, MinimisedCaptionIsTheDeviceName)
{
    LNSPlugInAPI object(context());
    object.setVisible(true);
    fMain &main = context().main();

    // State 1 minimises the window and state 0 restores it.
    main.setWindowState(1);
    EXPECT_EQ(main.form().caption(), kCompanyCaption); // no device yet
    main.setWindowState(0);

    object.setNetworkName(kNetwork);
    object.SendCommand(13, 7, kSubsystem + "/" + kDevice);
    main.setWindowState(1);
    EXPECT_EQ(main.form().caption(), kDevice);
    main.setWindowState(0);
    EXPECT_EQ(main.form().caption(), kCompanyCaption);
}

// Ending in the middle of a command would take the window and the network away from under the code
// still running. The end is therefore only noted while a BusyScope lives, and carried out when the
// scope closes.
TEST_F(MainWindow, AnEndAskedForDuringACommandWaitsUntilItReturns)
{
    auto object = std::make_unique<LNSPlugInAPI>(context());
    {
        // Stands for a running command. Its destructor at the closing brace is what lets the
        // pending end through, so the checks inside the block see the state before it.
        PlugInContext::BusyScope command(context());
        boxes.answer(ui::MsgAnswer::Yes);
        context().main().mnuExit().click();
        EXPECT_TRUE(context().endPending());
        EXPECT_TRUE(ends.isEmpty());
        EXPECT_NE(context().loadedMain(), nullptr);
    }
    EXPECT_EQ(ends, QVector<int>{0});
    object.reset();
    // Releasing the last director after the end has been carried out must not ask for a second
    // one.
    EXPECT_EQ(ends.size(), 1);
}

// A last release during a command is decided when the command is over, by whether a director is
// there at that moment. The first block has none and ends; in the second a new director arrives in
// time and the plug-in stays.
TEST_F(MainWindow, ALastReleaseDuringACommandEndsAfterItUnlessSomeoneCame)
{
    {
        auto object = std::make_unique<LNSPlugInAPI>(context());
        PlugInContext::BusyScope command(context());
        object.reset();
        EXPECT_TRUE(ends.isEmpty());
    }
    EXPECT_EQ(ends, QVector<int>{0});

    // The first half has used up its end, so the second needs a fresh context. The list is cleared
    // after the old context has gone, so nothing recorded up to then is counted.
    makeContext();
    ends.clear();
    std::unique_ptr<LNSPlugInAPI> later;
    {
        auto object = std::make_unique<LNSPlugInAPI>(context());
        PlugInContext::BusyScope command(context());
        object.reset();
        // Arrives before the scope closes, which cancels the end. It is declared outside the block
        // so that it outlives the command, and its own release later brings the end.
        later = std::make_unique<LNSPlugInAPI>(context());
    }
    EXPECT_TRUE(ends.isEmpty());
    later.reset();
    EXPECT_EQ(ends, QVector<int>{0});
}

TEST_F(MainWindow, ProgressWindowPlacesItselfBySplashAndSetsTheHourglass)
{
    // Asking for the progress window loads it, shows it and sets the hourglass. Its place depends
    // on the height of the splash, so the splash is loaded along with it.
    fProgress &progress = context().progress();
    // The splash came into being for the placement, hidden.
    ASSERT_NE(context().loadedSplash(), nullptr);
    EXPECT_FALSE(context().loadedSplash()->form().visible());
    EXPECT_TRUE(progress.form().visible());
    EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Hourglass);

    const double splashHeight = context().splash().form().height();
    ctl::Form &p = progress.form();
    // Both places start from the middle of the screen and are shifted by the splash height. For a
    // splash 5511 twips high, 5511 / 50.1 is 110, so the window stands 55 twips left of the
    // middle; 5511 / 1.1 is 5010, so it stands 2505 twips below it.
    const double left = (ctl::screen::width() - (p.width() + splashHeight / 50.1)) / 2;
    const double top = (ctl::screen::height() - (p.height() - splashHeight / 1.1)) / 2;
    // Windows sit on whole pixels, so a place worked out in twips may be off by up to one pixel.
    const double tolerance = ctl::screen::twipsPerPixelX();
    EXPECT_NEAR(p.left(), left, tolerance);
    EXPECT_NEAR(p.top(), top, tolerance);

    // Dragged away, it comes back with the next status text.
    p.setLeft(0);
    p.setTop(0);
    progress.setStatus(QStringLiteral("busy"));
    EXPECT_NEAR(p.left(), left, tolerance);
    EXPECT_NEAR(p.top(), top, tolerance);

    // A pointer other than the hourglass is set first: unloading gives the default pointer
    // whatever was there before, and does not bring an earlier one back.
    ctl::screen::setMousePointer(ctl::MousePointer::Cross);
    context().unloadProgress();
    EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Default);
}

// The progress window comes and goes with every command: loaded again it is
// the window a first load gives, whether code or the user's close box
// unloaded it.
TEST_F(MainWindow, ProgressWindowLoadedAgainIsAsNew)
{
    // Each turn changes status, caption, width and place before unloading, so that anything
    // surviving the reload shows up in the checks.
    for (const bool byUser : {false, true}) {
        SCOPED_TRACE(byUser ? "closed by the user" : "unloaded by code");
        fProgress &progress = context().progress();
        progress.setStatus(QStringLiteral("busy"));
        progress.form().setCaption(QStringLiteral("other"));
        progress.form().setWidth(9000);
        progress.form().setLeft(0);
        // The close box unloads the form itself, and the form may refuse, hence the assertion.
        // Code goes through the context. In both cases the context must forget the window and the
        // pointer must return to default.
        if (byUser)
            ASSERT_TRUE(progress.form().unload(ctl::UnloadMode::FormControlMenu));
        else
            context().unloadProgress();
        EXPECT_EQ(context().loadedProgress(), nullptr);
        EXPECT_FALSE(progress.form().visible());
        EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Default);

        fProgress &again = context().progress();
        EXPECT_EQ(context().loadedProgress(), &again);
        EXPECT_TRUE(again.form().isLoaded());
        EXPECT_TRUE(again.form().visible());
        EXPECT_EQ(again.form().caption(), QStringLiteral("RMU48DSP"));
        EXPECT_EQ(again.status(), QStringLiteral(" Initialisiere PlugIn...."));
        EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Hourglass);
        // Its size and its place by the splash, as at the first load.
        ctl::Form &p = again.form();
        const double tolerance = ctl::screen::twipsPerPixelX();
        // Far from the 9000 set above, so a width left over would fail. At 15 twips a pixel the
        // slack is 75 twips.
        EXPECT_NEAR(p.width(), 5400, 5 * tolerance); // the frame may or may not be known yet
        const double splashHeight = context().splash().form().height();
        EXPECT_NEAR(p.left(), (ctl::screen::width() - (p.width() + splashHeight / 50.1)) / 2, tolerance);
        EXPECT_NEAR(p.top(), (ctl::screen::height() - (p.height() - splashHeight / 1.1)) / 2, tolerance);
        // Unloaded once more, it goes as it came.
        context().unloadProgress();
        // Also leaves no progress window loaded for the second turn of the loop.
        EXPECT_EQ(context().loadedProgress(), nullptr);
        EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Default);
    }
}

// The splash comes and goes with every command too (the progress window's
// place needs its height); loaded again it is as new, whatever the device
// search left in it.
TEST_F(MainWindow, SplashLoadedAgainIsAsNew)
{
    fStartbild &splash = context().splash();
    // Loading leaves the splash hidden, so it is shown here to make the later check for a hidden
    // one mean something.
    splash.form().show();
    splash.Progr_Geraete().setMax(7);
    splash.Progr_Geraete().setValue(5);
    splash.Progr_Geraete().setVisible(true);
    splash.lblGeraet().setCaption(QStringLiteral("found 5"));
    splash.lblGeraet().setVisible(true);
    splash.form().setCaption(QStringLiteral("other"));
    splash.form().setLeft(0);
    context().unloadSplash();
    EXPECT_EQ(context().loadedSplash(), nullptr);
    EXPECT_FALSE(splash.form().visible());

    // Each value changed above is expected back at its first state: the bar at 0 of 100 where it
    // stood at 5 of 7, the label empty and hidden, and the window centred again after its move to
    // the left edge.
    fStartbild &again = context().splash();
    EXPECT_EQ(context().loadedSplash(), &again);
    EXPECT_FALSE(again.form().visible()) << "loading does not show it";
    EXPECT_EQ(again.form().caption(), QStringLiteral("Kalvorine Feldtechnik GmbH"));
    EXPECT_FALSE(again.Progr_Geraete().visible());
    EXPECT_EQ(again.Progr_Geraete().value(), 0);
    EXPECT_EQ(again.Progr_Geraete().max(), 100);
    EXPECT_FALSE(again.lblGeraet().visible());
    EXPECT_EQ(again.lblGeraet().caption(), QString());
    const double tolerance = ctl::screen::twipsPerPixelX();
    EXPECT_NEAR(again.form().left(), (ctl::screen::width() - again.form().width()) / 2, tolerance);
}

TEST_F(MainWindow, SplashSitsJustBelowTheMiddle)
{
    ctl::Form &splash = context().splash().form();
    const double tolerance = ctl::screen::twipsPerPixelX();
    EXPECT_NEAR(splash.left(), (ctl::screen::width() - splash.width()) / 2, tolerance);
    // The 15 is halved with the rest, which puts the window 7.5 twips lower, half a pixel at 15
    // twips a pixel.
    EXPECT_NEAR(splash.top(), (ctl::screen::height() - splash.height() + 15) / 2, tolerance);
}

TEST_F(MainWindow, AboutLinksOpenMailAndWebAndShowTheHand)
{
    setLanguage(QStringLiteral("english"));
    context().main().mnuAbout().click();
    ASSERT_NE(context().loadedAbout(), nullptr);
    fAbout &about = *context().loadedAbout();
    EXPECT_TRUE(about.form().visible());
    EXPECT_EQ(about.lblVersion().caption(), QStringLiteral("Kalvorine_RMU48DSP: Version 1.0 for LNS/LCA for Windows®"));
    EXPECT_EQ(about.lblemail().foreColor(), ctl::colors::Blue);

    // The recording shell only notes what it is asked to open, in the order of the clicks: the
    // mail address first, then the web address.
    QTest::mouseClick(about.lblemail().widget(), Qt::LeftButton);
    QTest::mouseClick(about.lblHyperlink().widget(), Qt::LeftButton);
    ASSERT_EQ(shell.requests().size(), 2);
    EXPECT_EQ(shell.requests().at(0).target, QStringLiteral("mailto:") + fAbout::kMailAddress);
    EXPECT_EQ(shell.requests().at(1).target, fAbout::kWebAddress);

    QTest::mouseMove(about.lblHyperlink().widget(), QPoint(2, 2));
    // The handler is also called directly, so the check does not depend on whether the simulated
    // move reaches the label. Only the link under the mouse takes the hand; the mail label keeps
    // its default pointer.
    about.lblHyperlink().onMouseMove(0, 0, 1, 1);
    EXPECT_EQ(about.lblHyperlink().mousePointer(), ctl::MousePointer::Custom);
    EXPECT_EQ(about.lblemail().mousePointer(), ctl::MousePointer::Default);
}

TEST_F(MainWindow, GermanAboutKeepsItsDesignTexts)
{
    setLanguage(QStringLiteral("german"));
    // Loads the About window on its own, without the main window's menu. The version text differs
    // from the English one only in its two "für".
    fAbout &about = context().about();
    EXPECT_EQ(about.lblVersion().caption(), QStringLiteral("Kalvorine_RMU48DSP: Version 1.0 für LNS/LCA für Windows®"));
}

TEST_F(MainWindow, EnglishMenusAfterTheLoad)
{
    setLanguage(QStringLiteral("english"));
    // The language is read when the window loads, so setting it just before this line is enough;
    // the context made by the fixture can stay.
    fMain &main = context().main();
    EXPECT_EQ(main.mnuOptionen().caption(), QStringLiteral("&File"));
    EXPECT_EQ(main.mnuExit().caption(), QStringLiteral("Exit"));
    EXPECT_EQ(main.mnuClearLog().caption(), QStringLiteral("Clear Log"));
    EXPECT_EQ(main.mnuSaveLog().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(main.mnuExit().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
}

const QString kLanguages[] = {QStringLiteral("german"), QStringLiteral("english")};

// The main window as a director's Configure shows it: the automation object
// opens the network, sends Configure for the device and shows the window.
class ConfiguredWindow : public MainWindow
{
protected:
    // Can be called several times in one test, once for each language: every call drops the old
    // director and context and goes through the whole Configure again. References to the earlier
    // window are not valid after it.
    fMain &configuredIn(const QString &language)
    {
        setLanguage(language);
        object.reset(); // the director of the context before lets go first
        makeContext();
        object = std::make_unique<LNSPlugInAPI>(context());
        object->setNetworkName(kNetwork);
        object->SendCommand(13, 7, kSubsystem + QLatin1Char('/') + kDevice);
        object->setVisible(true);
        QApplication::processEvents();
        return context().main();
    }
    // Lets the director go while the context it was built on still stands; the fixture drops the
    // context only in its destructor.
    void TearDown() override { object.reset(); }

    std::unique_ptr<LNSPlugInAPI> object;
};

// Each menu of the bar as the user reads it: its title, then its entries in
// order ("-" for a separator, followed by any text it shows).
QList<QStringList> menusShown(fMain &main)
{
    QList<QStringList> menus;
    for (QAction *bar : main.form().menuBar()->actions()) {
        // Passes over hidden titles and plain actions of the bar that open no menu.
        if (!bar->isVisible() || !bar->menu())
            continue;
        QStringList menu{bar->text()};
        for (QAction *entry : bar->menu()->actions())
            if (entry->isVisible())
                menu << (entry->isSeparator() ? QStringLiteral("-") + entry->text() : entry->text());
        menus << menu;
    }
    return menus;
}

TEST_F(ConfiguredWindow, MenusReadAsDesignedInBothLanguages)
{
    const struct
    {
        QString language;
        QList<QStringList> menus;
    } cases[] = {
        {QStringLiteral("german"),
         {{QStringLiteral("&Datei"), QStringLiteral("Clear Log"), QStringLiteral("&Save Log"),
           QStringLiteral("Save Log &As..."), QStringLiteral("-"), QStringLiteral("Parameter laden"),
           QStringLiteral("Parameter speichern"), QStringLiteral("-"), QStringLiteral("Drucken"), QStringLiteral("-"),
           QStringLiteral("B&eenden")},
          {QStringLiteral("&Hilfe"), QStringLiteral("About"), QStringLiteral("Gerätebeschreibung"),
           QStringLiteral("Readme")}}},
        {QStringLiteral("english"),
         {{QStringLiteral("&File"), QStringLiteral("Clear Log"), QStringLiteral("&Save Log"),
           QStringLiteral("Save Log &As..."), QStringLiteral("-"), QStringLiteral("Load Parameters"),
           QStringLiteral("Save Parameters"), QStringLiteral("-"), QStringLiteral("Print"), QStringLiteral("-"),
           QStringLiteral("Exit")},
          {QStringLiteral("&Help"), QStringLiteral("About"), QStringLiteral("Device description"),
           QStringLiteral("Readme")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        fMain &main = configuredIn(c.language);
        ASSERT_TRUE(main.Visible());
        ASSERT_EQ(context().device.CurrentDevice->Name(), kDevice);
        // The whole lists are compared, so a missing, extra, hidden or misplaced entry fails as
        // well as a wrong text. Some entries, such as "Clear Log" and "About", read the same in
        // both languages.
        EXPECT_EQ(menusShown(main), c.menus);
        // The entries the form added are the ones its commands answer.
        EXPECT_EQ(main.editor().form().mnuReadme().action()->text(), QStringLiteral("Readme"));
    }
}

// Every text of the tables that the windows of a configured device take, in
// either language, meets the control it names: none is passed over.
TEST_F(ConfiguredWindow, EveryTextFindsItsControl)
{
    for (const QString &language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        fMain &main = configuredIn(language);
        EXPECT_EQ(main.texts().unknownTexts(), QStringList());
        EXPECT_EQ(main.editor().form().unknownTexts(), QStringList());
        EXPECT_EQ(context().about().texts().unknownTexts(), QStringList());
        // This window is looked up by its name among the text targets. The lookup may give null,
        // which has to stop the test before the pointer is used.
        texts::TextTarget *status = context().windowTexts().window(QStringLiteral("fStatus"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->unknownTexts(), QStringList());
    }
}

// At the window's opening size every tab caption stands whole in the strip, in
// both languages.
TEST_F(MainWindow, EveryTabCaptionInSightAtTheOpeningSize)
{
    for (const QString &language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        editors::MainForm &form = openedWith(language);
        QWidget *strip = form.tabData.widget();
        QWidget *window = strip->window();
        // The strip's corner is carried over into window coordinates, because a strip reaching
        // past the window's edge would hide tabs that lie properly inside the strip itself.
        EXPECT_TRUE(window->rect().contains(QRect(strip->mapTo(window, QPoint(0, 0)), strip->size())));
        const QFontMetrics metrics = strip->fontMetrics();
        for (int tab = 0; tab < form.tabData.tabs(); ++tab) {
            const QRect rect = form.tabData.tabRect(tab);
            const QString caption = form.tabData.tabCaption(tab);
            EXPECT_TRUE(QRect(QPoint(0, 0), strip->size()).contains(rect)) << tab;
            // The caption is measured in the strip's own font, and the tab must leave more than 8
            // pixels beside it.
            EXPECT_GT(rect.width(), metrics.horizontalAdvance(caption) + 8) << caption.toStdString();
        }
        // The bottom of a QRect is its top plus its height less one. With tabs 20 pixels high a
        // third row ends at 59, within the limit of 60, while a fourth would end at 79.
        EXPECT_LE(form.tabData.tabRect(14).bottom(), 3 * form.tabData.tabRect(0).height()) << "three rows at most";
    }
}

// Each unit option button stands under its unit in the caption
// "Unit temperature   °C   °F", whatever blanks lead up to it.
TEST_F(MainWindow, EachUnitButtonUnderItsUnitInTheCaption)
{
    for (const QString &language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        editors::MainForm &form = openedWith(language);
        QLabel *caption = form.lbldisplay(8).label();
        QWidget *window = caption->window();
        const QString text = caption->text();
        // The blanks between the words are what moves the units sideways, and they differ between
        // the languages, so the text is checked exactly before anything is measured from it.
        EXPECT_EQ(text, language == QLatin1String("english")
                            ? QStringLiteral("Unit temperature                      \u00B0C          \u00B0F       ")
                            : QStringLiteral("Ma\u00DFeinheit Temperatur            \u00B0C          \u00B0F      "));
        const QFontMetrics metrics = caption->fontMetrics();
        const QPoint captionAt = caption->mapTo(window, QPoint(0, 0));
        for (int unit : {0, 1}) {
            const QString piece = unit == 0 ? QStringLiteral("\u00B0C") : QStringLiteral("\u00B0F");
            const qsizetype at = text.indexOf(piece);
            // The width of the text before the unit gives its place. With the caption at 40 and
            // 150 pixels of text ahead, a unit 14 pixels wide reaches from 190 to 204, and the
            // button's circle must have its centre in that range.
            const int left = captionAt.x() + metrics.horizontalAdvance(text.left(at));
            const int right = left + metrics.horizontalAdvance(piece);

            auto *button = qobject_cast<QRadioButton *>(form.Unit(unit).widget());
            ASSERT_NE(button, nullptr);
            QStyleOptionButton option;
            option.initFrom(button);
            // The style is asked for the circle alone, because the button's widget may be wider
            // than the circle and its middle would then say nothing about where the user sees the
            // mark.
            const QRect circle = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
            const QPoint centre = button->mapTo(window, circle.center());
            EXPECT_TRUE(button->isVisible());
            EXPECT_GE(centre.x(), left) << unit;
            EXPECT_LE(centre.x(), right) << unit;
            // Half the caption's height is enough, so the button may overlap the lower part of the
            // label: for a caption at 100 and 20 high, its top must lie below 110.
            EXPECT_GT(button->mapTo(window, QPoint(0, 0)).y(), captionAt.y() + caption->height() / 2)
                << "under the caption";
        }
    }
}

} // namespace
