// The built program on a session bus of the test's own: started by the bus
// from its registration, and ended with the bus.

#include "PrivateBus.h"

#include "host/Identity.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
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
