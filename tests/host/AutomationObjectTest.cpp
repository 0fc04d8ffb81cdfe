// The automation object's rules, driven in process: creation and release,
// window properties, identity, and the automation errors.

#include "HostFixture.h"

#include "host/LNSPlugInAPI.h"
#include "host/fMain.h"
#include "host/fProgress.h"
#include "host/fStartbild.h"
#include "platform/lns/Lns.h"
#include "platform/ui/controls/Screen.h"

#include <QTest>

#include <memory>

using namespace hosttest;

namespace {

// Drives LNSPlugInAPI objects directly, without the bus, against the context that the HostTest
// fixture supplies. The objects share that context: the first one created loads the windows and
// fills the tables, later ones only raise the instance count, and the last release ends the
// plug-in if the main window is hidden. Refused calls go through raisedBy, which hands back the
// error's number, description and source, with number 0 when nothing was raised. The fixture's
// list of ends shows whether and how often the plug-in ended.
const QString kReadOnly = QStringLiteral("Attempt to write to read-only property");
const QString kMovedWhileMinimized = QStringLiteral("Plug-in can't be moved or sized while minimized or maximized");
// Compared whole with the raised description, so the spelling has to match it character for
// character.
const QString kMinimizedWhileHidden =
    QStringLiteral("Can not modify the minimzed property when invisble. The property will be applied the next "
                   "time the plug-in is made visible");

class AutomationObject : public HostTest
{
};

TEST_F(AutomationObject, FirstCreationLoadsTheHiddenMainWindowAndFillsTheTablesOnce)
{
    PlugInContext &ctx = context();
    // Nothing is loaded before the first object exists, so the windows found below come from its
    // constructor.
    EXPECT_EQ(ctx.loadedMain(), nullptr);
    auto first = std::make_unique<LNSPlugInAPI>(ctx);

    ASSERT_NE(ctx.loadedMain(), nullptr);
    EXPECT_FALSE(ctx.main().Visible());
    // The four trailing spaces belong to the caption, and the comparison is exact.
    EXPECT_EQ(ctx.main().form().caption(), QStringLiteral("Kalvorine Feldtechnik GmbH    "));
    // Splash and progress windows are shown while the main window stays hidden.
    ASSERT_NE(ctx.loadedSplash(), nullptr);
    EXPECT_TRUE(ctx.loadedSplash()->form().visible());
    ASSERT_NE(ctx.loadedProgress(), nullptr);
    EXPECT_TRUE(ctx.loadedProgress()->form().visible());
    // The text tables are filled (German unless "english" is registered).
    EXPECT_EQ(ctx.texts.ApiText[5], QStringLiteral("Command nicht unterstützt"));
    EXPECT_EQ(ctx.host.SupportedCommands[0].CmdId, 13);
    EXPECT_EQ(ctx.host.ResourceTable[0].ProgramIdTemplate, QStringLiteral("9F7C310000000000"));
    EXPECT_EQ(ctx.host.ObjectServer, &ctx.objectServer());
    EXPECT_EQ(ctx.host.InstanceCount, 1);

    // The second object only counts; what the first filled stays.
    ctx.host.SupportedCommands[1].AppText = QStringLiteral("marked");
    auto second = std::make_unique<LNSPlugInAPI>(ctx);
    EXPECT_EQ(ctx.host.InstanceCount, 2);
    // A second fill of the table would have overwritten the mark.
    EXPECT_EQ(ctx.host.SupportedCommands[1].AppText, QStringLiteral("marked"));

    first.reset();
    EXPECT_EQ(ctx.host.InstanceCount, 1);
    EXPECT_TRUE(ends.isEmpty());
    second.reset();
    // Comparing the whole list also shows that the plug-in ended just once: going from two objects
    // to one added nothing, going from one to none added a single 0.
    EXPECT_EQ(ends, QVector<int>{0});
    EXPECT_EQ(ctx.loadedMain(), nullptr);
    EXPECT_EQ(ctx.loadedSplash(), nullptr);
    EXPECT_EQ(ctx.loadedProgress(), nullptr);
}

TEST_F(AutomationObject, ReleasingTheLastObjectWhileTheWindowIsVisibleKeepsThePlugIn)
{
    auto object = std::make_unique<LNSPlugInAPI>(context());
    object->setVisible(true);
    EXPECT_TRUE(object->Visible());
    object.reset();
    EXPECT_TRUE(ends.isEmpty());
    // The count reaches 0 just as with a hidden window; only the window's visibility makes the
    // difference here.
    EXPECT_EQ(context().host.InstanceCount, 0);
    EXPECT_NE(context().loadedMain(), nullptr);
}

TEST_F(AutomationObject, GeometryIsInPixelsOverTheWindowsTwips)
{
    LNSPlugInAPI object(context());
    fMain &main = context().main();
    // Read at run time so that the test holds at any screen scaling. At 15 twips per pixel, for
    // example, 800 pixels are 12000 twips.
    const int tppX = ctl::screen::twipsPerPixelX();
    const int tppY = ctl::screen::twipsPerPixelY();

    object.setWidth(800);
    // Checks the form itself too, because a getter and setter that both left out the conversion
    // would still agree with each other.
    EXPECT_DOUBLE_EQ(main.Width(), 800.0 * tppX);
    EXPECT_EQ(object.Width(), 800);
    object.setHeight(500);
    EXPECT_DOUBLE_EQ(main.Height(), 500.0 * tppY);
    EXPECT_EQ(object.Height(), 500);
    object.setLeft(40);
    EXPECT_EQ(object.Left(), 40);
    object.setTop(30);
    EXPECT_EQ(object.Top(), 30);

}

TEST_F(AutomationObject, MovingOrSizingIsRefusedWhileNotNormalAndSizingWithAFixedBorder)
{
    LNSPlugInAPI object(context());
    fMain &main = context().main();
    object.setVisible(true);
    object.setLeft(50);
    object.setWidth(700);

    main.setWindowState(2); // maximised
    // Read after maximising, which may itself move the window, so that the later comparison shows
    // only what the refused calls did.
    const double left = main.Left();
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { object.setLeft(10); }, [&] { object.setTop(10); }, [&] { object.setWidth(300); },
             [&] { object.setHeight(300); }}) {
        const Raised raised = raisedBy(call);
        EXPECT_EQ(raised.number, 20006);
        EXPECT_EQ(raised.description, kMovedWhileMinimized);
        EXPECT_EQ(raised.source, QStringLiteral("Kalvorine_RMU48DSP"));
    }
    // The refusals must leave the window where it was and still maximised.
    EXPECT_EQ(main.Left(), left);
    EXPECT_EQ(main.WindowState(), 2);

    // Back to normal first, so that the border style is the only thing left that can refuse a
    // call.
    main.setWindowState(0);
    for (int style : {fMain::BorderFixedSingle, fMain::BorderFixedDialog, fMain::BorderFixedToolWindow}) {
        main.setBorderStyle(style);
        EXPECT_EQ(raisedBy([&] { object.setWidth(640); }).number, 20002) << style;
        EXPECT_EQ(raisedBy([&] { object.setHeight(480); }).description, kReadOnly) << style;
        // The border style does not bind the position.
        EXPECT_EQ(raisedBy([&] { object.setLeft(12); }).number, 0) << style;
    }
    main.setBorderStyle(fMain::BorderSizable);
    // The same width that each fixed border refused is now taken.
    EXPECT_EQ(raisedBy([&] { object.setWidth(640); }).number, 0);
    EXPECT_EQ(object.Width(), 640);
}

TEST_F(AutomationObject, MinimizedWhileHiddenIsKeptForTheShowingAndReported)
{
    LNSPlugInAPI object(context());
    const Raised raised = raisedBy([&] { object.setMinimized(true); });
    EXPECT_EQ(raised.number, 20006);
    EXPECT_EQ(raised.description, kMinimizedWhileHidden);
    // The error reports a delay, not a refusal: the value is already stored when the setter
    // raises. Number 20006 also stands for refused moves, so the description has to tell the two
    // apart.
    EXPECT_TRUE(object.Minimized());

    object.setVisible(true);
    EXPECT_TRUE(object.Minimized());
    // The property alone could merely repeat the stored value; the widget shows that it was
    // applied on showing.
    EXPECT_TRUE(context().main().form().widget()->isMinimized());

    EXPECT_EQ(raisedBy([&] { object.setMinimized(false); }).number, 0);
    EXPECT_FALSE(object.Minimized());
}

TEST_F(AutomationObject, IdentityIsReadOnly)
{
    LNSPlugInAPI object(context());
    struct Identity
    {
        QString value;
        std::function<QString()> get;
        std::function<void()> set;
    };
    const Identity identities[] = {
        {QStringLiteral("1014833"), [&] { return object.ManufacturerID(); }, [&] { object.setManufacturerID("x"); }},
        {QStringLiteral("Kalvorine Feldtechnik GmbH"), [&] { return object.ManufacturerName(); },
         [&] { object.setManufacturerName("x"); }},
        {QStringLiteral("3.0"), [&] { return object.LcaVersion(); }, [&] { object.setLcaVersion("x"); }},
        {QStringLiteral("1.4"), [&] { return object.Version(); }, [&] { object.setVersion("9.9"); }},
        {QStringLiteral("Kalvorine_RMU48DSP"), [&] { return object.Name(); }, [&] { object.setName("x"); }},
    };
    for (const Identity &identity : identities) {
        const Raised raised = raisedBy(identity.set);
        EXPECT_EQ(raised.number, 20002);
        EXPECT_EQ(raised.description, kReadOnly);
        // Read after the refused write, so this also proves that the write changed nothing.
        EXPECT_EQ(identity.get(), identity.value);
    }
}

TEST_F(AutomationObject, DevelopmentProgramIdKeepsOnlySixteenCharacters)
{
    LNSPlugInAPI object(context());
    // Created before the ID is set, so it can see the value only through shared state, not by
    // copying it at creation.
    LNSPlugInAPI other(context());
    object.setDevelopmentProgramId(QStringLiteral("9F7C315500860401"));
    EXPECT_EQ(object.DevelopmentProgramId(), QStringLiteral("9F7C315500860401"));
    // Shared by every object of the process.
    EXPECT_EQ(other.DevelopmentProgramId(), QStringLiteral("9F7C315500860401"));
    // Lengths of 15, 17 and 0, to either side of the required 16 and empty.
    for (const char *text : {"9F7C31550086040", "9F7C3155008604011", ""}) {
        // A valid ID is put back each time; otherwise an empty result could be left over from the
        // previous round instead of showing that the wrong length clears the value.
        object.setDevelopmentProgramId(QStringLiteral("9F7C315500860401"));
        object.setDevelopmentProgramId(QString::fromLatin1(text));
        EXPECT_EQ(object.DevelopmentProgramId(), QString()) << text;
    }
}

TEST_F(AutomationObject, ErrorDescriptionsFollowTheRegisteredLanguage)
{
    // Has to come before the object is created, because the first creation fills the text tables
    // in the registered language.
    setLanguage(QStringLiteral("english"));
    LNSPlugInAPI object(context());
    // No network name has been set on this object yet, and still the unsupported command is what
    // gets reported.
    const Raised raised = raisedBy([&] { object.SendCommand(14, 7, QStringLiteral("Sub 1/Dev 1")); });
    EXPECT_EQ(raised.number, 20003);
    EXPECT_EQ(raised.description, QStringLiteral("Command not supported"));
    // The description carries the rejected name, so it is built for each failure and not just
    // taken from a table.
    EXPECT_EQ(raisedBy([&] { object.setNetworkName(QStringLiteral("Nowhere")); }).description,
              QStringLiteral("Cannot open the network Nowhere"));
}

} // namespace
