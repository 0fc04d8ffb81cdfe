// The program started without a display: what may show a window says in one
// line that it needs one and ends; the automation server's own registration
// needs none.

#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

constexpr int kWait = 60000;
const QString kNeedsDisplay = QStringLiteral(
    "Kalvorine_RMU48DSP: needs a display (DISPLAY or WAYLAND_DISPLAY); without one, set QT_QPA_PLATFORM=offscreen\n");

TEST(WithoutADisplay, EveryStartThatMayShowAWindowSaysSoAndTheServerRegistrationRuns)
{
    TempPlatformRoot root;
    const QString serviceFile = root.path() + QStringLiteral("/dbus-1/services/Kalvorine_RMU48DSP.LNSPlugInAPI.service");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(variable);

    struct Case
    {
        QStringList arguments;
        int exitCode;
        bool registered; // the service file afterwards
    };
    const Case cases[] = {
        {{"--automation"}, 1, false},
        {{}, 1, false},
        {{"/regplugin", "/english"}, 1, false},
        {{"/deregplugin"}, 1, false},
        {{"/regserver"}, 0, true},
        {{"/unregserver"}, 0, false},
        // A platform named on the command line is the toolkit's own option.
        {{"-platform", "offscreen", "/REGSERVER"}, 0, true},
    };
    for (const Case &c : cases) {
        const std::string what = c.arguments.join(' ').toStdString();
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP"), c.arguments);
        ASSERT_TRUE(program.waitForFinished(kWait)) << what;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(program.exitCode(), c.exitCode) << what;
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        if (c.exitCode != 0) {
            EXPECT_EQ(err.toStdString(), kNeedsDisplay.toStdString()) << what;
        }
        EXPECT_EQ(QFileInfo::exists(serviceFile), c.registered) << what;
    }
}

} // namespace
