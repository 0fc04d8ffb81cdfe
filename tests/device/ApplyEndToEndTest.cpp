// Apply in the running plug-in: a director opens a device through the
// automation object, the user edits and applies, and the network tool
// (another process) reads the new values from the device's store.

#include "../host/HostFixture.h"

#include "device/Apply.h"
#include "device/DeviceEditor.h"
#include "editors/MainForm.h"
#include "host/LNSPlugInAPI.h"
#include "host/fMain.h"

#include <QProcess>

using namespace hosttest;
using ui::MsgAnswer;

namespace {

// Outcome of one director process. The code stays -1 if the process does not start, does not
// finish in time or crashes, so a check for 0 covers these cases too.
struct DirectorRun
{
    int code = -1;
    QString out;
    QString err;
};

class ApplyFromTheDirector : public HostTest
{
protected:
    // Runs the director to its end and blocks meanwhile, for at most 60 seconds. Both outputs are
    // trimmed, so a value can be compared without its line ending.
    DirectorRun director(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(LNS_DIRECTOR), QStringList{QStringLiteral("--lonworks"), lonWorksFolder} + arguments);
        DirectorRun run;
        if (!process.waitForFinished(60000))
            return run;
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        run.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return run;
    }

    const QString device = kSubsystem + QLatin1Char('/') + kDevice;

    // The director's side: the device online, the network opened, the
    // device configured and the window shown.
    editors::MainForm &openDevice(LNSPlugInAPI &object)
    {
        // The device is put online and commissioned before the plug-in opens it, because the
        // status panel is expected to read "Cnfg Online" right after opening.
        const DirectorRun online = director({QStringLiteral("set-state"), device, QStringLiteral("online"),
                                             QStringLiteral("--commissioned"), QStringLiteral("yes")});
        EXPECT_EQ(online.code, 0) << online.err.toStdString();
        // The network has to be named first: the command that follows passes only the subsystem
        // and device, which mean nothing without a network.
        object.setNetworkName(kNetwork);
        object.SendCommand(13, 7, device);
        object.setVisible(true);
        return context().main().editor().form();
    }
};

// Follows one property and one network variable from the edit boxes to the store. Reading them
// back in a separate process shows that the values left the plug-in and are not just held in its
// memory.
TEST_F(ApplyFromTheDirector, EditedValuesReachTheDevicesStore)
{
    LNSPlugInAPI object(context());
    editors::MainForm &form = openDevice(object);
    ASSERT_EQ(form.PlugInStatus.panel(4).text(), QStringLiteral("Cnfg Online"));

    form.txtNci(38).setText(QStringLiteral("3"));  // UCPTheatXp
    form.txtNvi(10).setText(QStringLiteral("HVAC_COOL")); // nviApplicMode
    ASSERT_TRUE(form.cmdApply.enabled());
    // The answer is queued before the click because the question comes up while click() is still
    // running.
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();
    EXPECT_EQ(boxes.unexpected(), 0);

    const DirectorRun property = director({QStringLiteral("read-cp"), device, QStringLiteral("F:6/C:3:19")});
    ASSERT_EQ(property.code, 0) << property.err.toStdString();
    // The decimal sign depends on the settings of the machine, so the entered 3 may come back with
    // a point or a comma.
    EXPECT_TRUE(property.out == QStringLiteral("3.0") || property.out == QStringLiteral("3,0"))
        << property.out.toStdString();
    const DirectorRun variable = director({QStringLiteral("read-nv"), device, QStringLiteral("nviApplicMode")});
    ASSERT_EQ(variable.code, 0) << variable.err.toStdString();
    EXPECT_TRUE(variable.out.contains(QStringLiteral("HVAC_COOL"))) << variable.out.toStdString();
    // With the edits written nothing is left to apply, so the button is disabled again.
    EXPECT_FALSE(form.cmdApply.enabled());
}

// An end requested in the middle of Apply must be held back until the values are written. The
// request is made from inside the confirmation box, a moment when Apply is certainly still
// running.
TEST_F(ApplyFromTheDirector, AnEndAskedForWhileApplyRunsWaitsUntilItReturns)
{
    LNSPlugInAPI object(context());
    editors::MainForm &form = openDevice(object);
    form.txtNci(38).setText(QStringLiteral("4"));

    // Message boxes that ask for the end while the question is up.
    class Ending final : public ui::MessageBoxes
    {
    public:
        explicit Ending(PlugInContext &context, QVector<int> &ends) : m_context(context), m_ends(ends) {}
        MsgAnswer show(const ui::MessageRequest &) override
        {
            // The busy state is recorded before the end is requested, so it shows what Apply
            // itself had set.
            busyInside = m_context.busy();
            m_context.requestEnd(PlugInContext::EndRequest::Exit);
            // If the request were carried out at once, the list of ends would already have an
            // entry here.
            endedInside = !m_ends.isEmpty();
            return MsgAnswer::Yes;
        }
        // Both flags start with the value that fails the test, so a run in which the box is never
        // shown cannot pass.
        bool busyInside = false;
        bool endedInside = true;

    private:
        PlugInContext &m_context;
        QVector<int> &m_ends;
    } ending(context(), ends);

    device::ApplyContext &apply = context().main().editor().applyContext();
    device::DeviceContext &d = apply.device;
    // Repeats the running plug-in's device context with only the message boxes exchanged. The
    // initialisers are positional, so a new or moved member of DeviceContext has to be followed
    // here.
    device::DeviceContext withEnding{d.editors,   d.catalogue, d.texts,         ending,
                                     d.objectServer, d.host,   d.formSteps,     d.CurrentDevice,
                                     d.DeviceNetworkVariables, d.GetCpByTypeIndex};
    // Takes over the running window's beginBusy, which the busyInside check relies on. The last
    // two callbacks are left empty.
    device::ApplyContext endingApply{withEnding,       apply.access,    apply.state, apply.windows,
                                     apply.mainWindow, apply.beginBusy, {}, {}};
    // Apply is called directly because a click on the form's button would not use the context
    // built here.
    device::cmdApply_Click(endingApply);

    EXPECT_TRUE(ending.busyInside);
    EXPECT_FALSE(ending.endedInside);
    EXPECT_EQ(ends, QVector<int>{0}); // ended once Apply had returned
    // The pending end must not cost the edit: the 4 has to be in the store even though the end was
    // requested before it was written.
    const DirectorRun property = director({QStringLiteral("read-cp"), device, QStringLiteral("F:6/C:3:19")});
    EXPECT_TRUE(property.out == QStringLiteral("4.0") || property.out == QStringLiteral("4,0"))
        << property.out.toStdString();
}

// The window captions are compared in the default language first and then again in a context made
// after the switch to English.
TEST_F(ApplyFromTheDirector, TheStatusWindowTakesTheLanguageOfTheMainWindow)
{
    EXPECT_EQ(context().main().editor().applyWindows().status().form().caption(), QStringLiteral("Status"));
    setLanguage(QStringLiteral("english"));
    makeContext();
    // Fetched again after makeContext(), since the status window belongs to the context that was
    // just built.
    device::fStatus &status = context().main().editor().applyWindows().status();
    EXPECT_EQ(status.form().caption(), QStringLiteral("State"));
    status.form().show();
    EXPECT_EQ(status.lbl_St_Device.caption(), QStringLiteral("Devices:"));
    EXPECT_EQ(status.lblclose.caption(),
              QStringLiteral("For canceling the data transfer please close the state-window."));
    // Closing the status window is the user's way to cancel a transfer, as its label says, so
    // unloading it must set TransferAborted.
    status.form().unload();
    EXPECT_TRUE(context().device.TransferAborted);
}

} // namespace
