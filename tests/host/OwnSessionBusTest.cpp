// The built program on a session bus of the test's own: started by the bus
// from its registration, and ended with the bus.

#include "PrivateBus.h"

#include "host/AutomationClassRegistration.h"
#include "host/CRegistry.h"
#include "host/Identity.h"
#include "host/ServiceFile.h"
#include "host/WindowsRegistration.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTest>

namespace {

const QString &kService = identity::kProgId;
constexpr int kWait = 30000;

QString builtProgram()
{
    return qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP");
}

QDBusMessage call(QDBusConnection &bus, const QString &path, const QString &interface, const QString &member,
                  const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, member);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kWait);
}

QString createObject(QDBusConnection &bus)
{
    const QDBusMessage reply = call(bus, QStringLiteral("/"), identity::kFactoryInterface, QStringLiteral("CreateObject"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.arguments().isEmpty() ? QString() : qvariant_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
}

// A copy of the program in a folder of `folderName` below `parent`.
QString copyOfTheProgram(const QString &parent, const QString &folderName)
{
    const QString folder = QDir(parent).filePath(folderName);
    const QString program = QDir(folder).filePath(QStringLiteral("Kalvorine_RMU48DSP"));
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QFile::copy(builtProgram(), program));
    return program;
}

// Registers a program by hand, as a person does; its exit code.
int registerByHand(const QString &program)
{
    QProcess registration;
    registration.setProcessChannelMode(QProcess::ForwardedChannels);
    registration.start(program, {QStringLiteral("/regplugin"), QStringLiteral("/english")});
    EXPECT_TRUE(registration.waitForFinished(kWait));
    return registration.exitCode();
}

QString serviceFile()
{
    return QDir(AutomationServicesFolder()).filePath(AutomationServiceFileName());
}

// Registered from a folder whose name has a blank and a quote, the program is
// started by the bus for a director that calls it by its bus name.
TEST(OwnSessionBus, APlugInRegisteredFromAFolderWithABlankIsStartedByItsBusName)
{
    TempPlatformRoot root;
    const QString program = copyOfTheProgram(root.path(), QStringLiteral("Kal Plug-in's \\ folder"));
    ASSERT_EQ(registerByHand(program), 0);
    EXPECT_EQ(CRegistry().MachineSetting(kPlugInKey, QString()), identity::kProgId);
    EXPECT_EQ(CRegistry().MachineSetting(kPlugInKey, QStringLiteral("Language")), QStringLiteral("english"));
    ASSERT_TRUE(QFile::exists(serviceFile()));

    PrivateBus bus(AutomationServicesFolder());
    ASSERT_TRUE(bus.running()) << bus.error().toStdString();
    {
        QDBusConnection director = bus.connect(QStringLiteral("starting director"));
        ASSERT_TRUE(director.isConnected());
        ASSERT_FALSE(director.interface()->isServiceRegistered(kService).value());
        // The call starts the plug-in; it answers once it serves.
        const QString path = createObject(director);
        ASSERT_FALSE(path.isEmpty());
        const QDBusMessage name = call(director, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                          QStringLiteral("Get"), {identity::kObjectInterface, QStringLiteral("Name")});
        EXPECT_EQ(name.type(), QDBusMessage::ReplyMessage) << name.errorMessage().toStdString();
        // Let go while hidden: the plug-in ends.
        EXPECT_EQ(call(director, path, identity::kObjectInterface, QStringLiteral("Release")).type(),
                  QDBusMessage::ReplyMessage);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !director.interface()->isServiceRegistered(kService).value(); }, kWait));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("starting director"));
}

// A folder whose name the service file's start line cannot carry: the
// "/regserver" run fails, and the registration says so by writing nothing
// and by its exit status.
TEST(OwnSessionBus, ARegistrationWhoseAutomationClassFailedWritesNothing)
{
    TempPlatformRoot root;
    const QString program = copyOfTheProgram(root.path(), QStringLiteral("Kal\rPlug-in"));
    EXPECT_EQ(registerByHand(program), 1);
    EXPECT_EQ(CRegistry().MachineSetting(kPlugInKey, QString()), QString());
    EXPECT_FALSE(QFile::exists(serviceFile()));
}

// A plug-in started for automation whose session ends: with its window hidden
// nobody can reach it any more, and it ends as when the last director lets go.
TEST(OwnSessionBus, AHiddenPlugInEndsWhenItsBusGoes)
{
    TempPlatformRoot root;
    PrivateBus bus;
    ASSERT_TRUE(bus.running()) << bus.error().toStdString();
    QProcess plugIn;
    plugIn.setProcessEnvironment(bus.environment());
    plugIn.setProcessChannelMode(QProcess::ForwardedChannels);
    plugIn.start(builtProgram(), {identity::kAutomationSwitch});
    ASSERT_TRUE(plugIn.waitForStarted(kWait));

    QDBusConnection director = bus.connect(QStringLiteral("director"));
    ASSERT_TRUE(director.isConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return director.interface()->isServiceRegistered(kService).value(); }, kWait));
    EXPECT_FALSE(createObject(director).isEmpty());

    bus.stop();
    const bool ended = QTest::qWaitFor([&] { return plugIn.state() == QProcess::NotRunning; }, kWait);
    if (!ended) {
        plugIn.kill();
        plugIn.waitForFinished(kWait);
    }
    ASSERT_TRUE(ended) << "the plug-in outlived its session bus";
    EXPECT_EQ(plugIn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(plugIn.exitCode(), 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("director"));
}

} // namespace
