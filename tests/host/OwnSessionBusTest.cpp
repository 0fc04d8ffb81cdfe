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
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// The program's own registration of the automation server, run on a bus.
int runOnBus(const QProcessEnvironment &environment, const QString &automationSwitch)
{
    QProcess registration;
    registration.setProcessEnvironment(environment);
    registration.setProcessChannelMode(QProcess::ForwardedChannels);
    registration.start(builtProgram(), {automationSwitch});
    if (!registration.waitForFinished(kWait)) {
        registration.kill();
        registration.waitForFinished(kWait);
        ADD_FAILURE() << automationSwitch.toStdString() << " did not end";
        return -1;
    }
    return registration.exitStatus() == QProcess::NormalExit ? registration.exitCode() : -1;
}

// A bus that was started before the platform root had a services folder,
// naming the root among its data folders (as README.md shows): it did not
// watch that folder, yet it knows the plug-in's name as soon as "/regserver"
// has ended, and forgets it as soon as "/unregserver" has.
TEST(OwnSessionBus, ARunningBusKnowsTheNameRightAfterTheRegistration)
{
    TempPlatformRoot root;
    ASSERT_FALSE(QFileInfo::exists(AutomationServicesFolder()));
    PrivateBus bus(PrivateBus::DataFolders{{root.path()}});
    ASSERT_TRUE(bus.running()) << bus.error().toStdString();
    {
        QDBusConnection observer = bus.connect(QStringLiteral("observer"));
        ASSERT_TRUE(observer.isConnected());
        const auto activatable = [&observer] {
            const QDBusReply<QStringList> names = observer.interface()->activatableServiceNames();
            EXPECT_TRUE(names.isValid()) << names.error().message().toStdString();
            return names.value().contains(kService);
        };
        EXPECT_FALSE(activatable());

        ASSERT_EQ(runOnBus(bus.environment(), QStringLiteral("/regserver")), 0);
        ASSERT_TRUE(QFile::exists(serviceFile()));
        EXPECT_TRUE(activatable()) << "the bus does not know the name yet";

        ASSERT_EQ(runOnBus(bus.environment(), QStringLiteral("/unregserver")), 0);
        ASSERT_FALSE(QFile::exists(serviceFile()));
        EXPECT_FALSE(activatable()) << "the bus still knows the name";
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("observer"));
}

// A listening socket whose server never answers: a hung bus. Connections
// are taken by the system and wait in its queue.
class HungBus
{
public:
    explicit HungBus(const QString &path) : m_socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        m_listening = m_socket >= 0 && size_t(name.size()) < sizeof(address.sun_path);
        if (m_listening) {
            std::copy(name.begin(), name.end(), address.sun_path);
            m_listening = ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
                          ::listen(m_socket, 16) == 0;
        }
        m_address = QStringLiteral("unix:path=") + path;
    }
    ~HungBus()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    HungBus(const HungBus &) = delete;
    HungBus &operator=(const HungBus &) = delete;

    bool listening() const { return m_listening; }
    QString address() const { return m_address; }
    // The connections made to it so far (taken off its queue and closed).
    int connectionsTaken()
    {
        int count = 0;
        for (int client; (client = ::accept(m_socket, nullptr, nullptr)) >= 0; ++count)
            ::close(client);
        return count;
    }

private:
    int m_socket;
    bool m_listening = false;
    QString m_address;
};

// Without a session bus to tell, the registration and its removal do their
// work all the same and end: without a bus named, with an address nobody
// serves, and with a bus that takes connections but never answers, which is
// given up after the registration's own limit of five seconds. Each run must
// end well before five times that limit: a much longer wait for a hung bus
// would show here, not only as a slow registration.
TEST(OwnSessionBus, TheAutomationServerRegistrationNeedsNoBus)
{
    constexpr qint64 kRunBoundMs = 15000;
    TempPlatformRoot root;
    QTemporaryDir sockets;
    HungBus hung(sockets.filePath(QStringLiteral("hung-bus")));
    ASSERT_TRUE(hung.listening());
    struct Case
    {
        const char *name;
        QString address; // empty: none
    };
    const Case cases[] = {
        {"no session bus named", QString()},
        {"an address nobody serves", QStringLiteral("unix:path=") + sockets.filePath(QStringLiteral("no-bus"))},
        {"a bus that never answers", hung.address()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (!c.address.isEmpty())
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), c.address);
        for (const QString &automationSwitch : {QStringLiteral("/regserver"), QStringLiteral("/unregserver")}) {
            SCOPED_TRACE(automationSwitch.toStdString());
            QElapsedTimer run;
            run.start();
            EXPECT_EQ(runOnBus(environment, automationSwitch), 0);
            EXPECT_LT(run.elapsed(), kRunBoundMs);
            EXPECT_EQ(QFile::exists(serviceFile()), automationSwitch == QLatin1String("/regserver"));
        }
    }
    // Both runs reached the hung bus.
    EXPECT_EQ(hung.connectionsTaken(), 2);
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
