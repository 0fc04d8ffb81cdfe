// The automation server on the bus: in process for its rules (ownership,
// calls held during a command, bad arguments), and end to end with the built
// program started for automation.

#include "HostFixture.h"

#include "host/AutomationServer.h"
#include "host/Identity.h"
#include "host/LNSPlugInAPI.h"
#include "host/PlugInLog.h"
#include "host/fMain.h"
#include "platform/PrintableText.h"
#include "platform/lns/Lns.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <signal.h>

using namespace hosttest;

namespace {

const QString kService = QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI");
const QString &kObjectInterface = identity::kObjectInterface;
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kWait = 20000;

// A director's connection to the bus and the calls it makes.
class Director
{
public:
    explicit Director(const QString &name)
        : m_name(name), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~Director() { leave(); }

    void leave()
    {
        if (!m_bus.isConnected())
            return;
        QDBusConnection::disconnectFromBus(m_name);
        // The connection closes with its last reference.
        m_bus = QDBusConnection(QStringLiteral("left the bus"));
    }
    QDBusConnection &bus() { return m_bus; }

    QDBusPendingCall start(const QString &path, const QString &interface, const QString &member,
                           const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, member);
        message.setArguments(arguments);
        return m_bus.asyncCall(message, kWait);
    }

    // Waits for the answer with the event loop running (the server may live in
    // this process).
    QDBusMessage call(const QString &path, const QString &interface, const QString &member,
                      const QVariantList &arguments = {})
    {
        QDBusPendingCall pending = start(path, interface, member, arguments);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, kWait)) << member.toStdString();
        return pending.reply();
    }

    QString create()
    {
        const QDBusMessage reply = call(QStringLiteral("/"), QStringLiteral("Kalvorine_RMU48DSP.ClassFactory"),
                                        QStringLiteral("CreateObject"));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().isEmpty() ? QString() : qvariant_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
    }
    QDBusMessage set(const QString &path, const QString &property, const QVariant &value)
    {
        return call(path, kProperties, QStringLiteral("Set"),
                    {kObjectInterface, property, QVariant::fromValue(QDBusVariant(value))});
    }
    QVariant get(const QString &path, const QString &property)
    {
        const QDBusMessage reply = call(path, kProperties, QStringLiteral("Get"), {kObjectInterface, property});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().isEmpty() ? QVariant() : qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    }
    QDBusMessage send(const QString &path, qint32 command, qint16 type, const QString &name)
    {
        return call(path, kObjectInterface, QStringLiteral("SendCommand"),
                    {QVariant::fromValue(command), QVariant::fromValue(type), name});
    }
    QDBusMessage release(const QString &path) { return call(path, kObjectInterface, QStringLiteral("Release")); }

private:
    QString m_name;
    QDBusConnection m_bus;
};

void expectError(const QDBusMessage &reply, const QString &name, const QString &message = QString())
{
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), name);
    if (!message.isNull()) {
        EXPECT_EQ(reply.errorMessage(), message);
    }
}

#define EXPECT_OK(reply)                                                                                              \
    do {                                                                                                               \
        const QDBusMessage answer = (reply);                                                                           \
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage)                                                           \
            << answer.errorName().toStdString() << ": " << answer.errorMessage().toStdString();                        \
    } while (false)

class ServerInProcess : public HostTest
{
protected:
    void SetUp() override
    {
        server = std::make_unique<AutomationServer>(context(), QDBusConnection::sessionBus());
        QString reason;
        ASSERT_TRUE(server->start(&reason)) << reason.toStdString();
    }
    void TearDown() override { server.reset(); }

    std::unique_ptr<AutomationServer> server;
};

TEST_F(ServerInProcess, ObjectsCarryTheAutomationInterfaceAndItsErrors)
{
    Director director(QStringLiteral("first"));
    const QString path = director.create();
    EXPECT_TRUE(path.startsWith(QStringLiteral("/LNSPlugInAPI/")));
    EXPECT_EQ(context().host.InstanceCount, 1);

    EXPECT_OK(director.set(path, QStringLiteral("networkName"), kNetwork));
    EXPECT_EQ(director.get(path, QStringLiteral("networkName")).toString(), kNetwork);
    EXPECT_OK(director.send(path, 13, 7, kSubsystem + "/" + kDevice));
    EXPECT_EQ(context().device.CurrentDevice->Name(), kDevice);

    expectError(director.send(path, 14, 7, kDevice), QStringLiteral("Kalvorine_RMU48DSP.Error.E20003"),
                QStringLiteral("Command nicht unterstützt"));
    expectError(director.send(path, 13, 7, kDevice), QStringLiteral("Kalvorine_RMU48DSP.Error.E20005"),
                QStringLiteral("Object not found"));
    expectError(director.set(path, QStringLiteral("Version"), QStringLiteral("2")),
                QStringLiteral("Kalvorine_RMU48DSP.Error.E20002"),
                QStringLiteral("Attempt to write to read-only property"));
    expectError(director.set(path, QStringLiteral("networkName"), QStringLiteral("Nowhere")),
                QStringLiteral("Kalvorine_RMU48DSP.Error.E20006"));

    // Arguments of another type, unknown names.
    expectError(director.set(path, QStringLiteral("Visible"), QStringLiteral("yes")),
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    expectError(director.call(path, kObjectInterface, QStringLiteral("SendCommand"),
                              {QVariant::fromValue(qint32(13)), QVariant::fromValue(qint32(70000)), kDevice}),
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    expectError(director.set(path, QStringLiteral("Colour"), 1), QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"));
    expectError(director.call(path, kObjectInterface, QStringLiteral("Explode")),
                QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));

    // The failed opening left no network to command.
    expectError(director.send(path, 13, 7, kSubsystem + "/" + kDevice), QStringLiteral("Kalvorine_RMU48DSP.Error.E20005"));
    EXPECT_OK(director.set(path, QStringLiteral("networkName"), kNetwork));

    // A 32-bit class ID that fits is taken; widths of integers do not matter.
    EXPECT_OK(director.call(path, kObjectInterface, QStringLiteral("SendCommand"),
                           {QVariant::fromValue(qint32(13)), QVariant::fromValue(qint32(7)), kSubsystem + "/" + kDevice}));
    EXPECT_OK(director.set(path, QStringLiteral("Width"), QVariant::fromValue(qint16(640))));
    EXPECT_EQ(director.get(path, QStringLiteral("Width")).toInt(), 640);

    const QDBusMessage all = director.call(path, kProperties, QStringLiteral("GetAll"), {kObjectInterface});
    EXPECT_OK(all);
    const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().at(0));
    EXPECT_EQ(properties.size(), 15);
    EXPECT_EQ(properties.value(QStringLiteral("ManufacturerID")).toString(), QStringLiteral("1014833"));
    EXPECT_EQ(properties.value(QStringLiteral("Visible")).toBool(), false);

    EXPECT_OK(director.release(path));
    EXPECT_EQ(ends, QVector<int>{0});
    EXPECT_EQ(server->objectCount(), 0);
}

// A call with more arguments than the member takes, or a path that does not
// name an object exactly as it was handed out, does nothing.
TEST_F(ServerInProcess, ExtraArgumentsAndPathsOtherThanHandedOutChangeNothing)
{
    Director director(QStringLiteral("director"));
    const QString path = director.create();
    ASSERT_EQ(path, QStringLiteral("/LNSPlugInAPI/1"));

    expectError(director.call(QStringLiteral("/"), QStringLiteral("Kalvorine_RMU48DSP.ClassFactory"),
                              QStringLiteral("CreateObject"), {QStringLiteral("extra")}),
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    expectError(director.call(path, kObjectInterface, QStringLiteral("Release"), {QVariant::fromValue(qint32(1))}),
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(server->objectCount(), 1);
    EXPECT_EQ(context().host.InstanceCount, 1);

    for (const char *other : {"/LNSPlugInAPI/01", "/LNSPlugInAPI/001", "/LNSPlugInAPI/1/x", "/LNSPlugInAPI/0"}) {
        expectError(director.call(QString::fromLatin1(other), kObjectInterface, QStringLiteral("Release")),
                    QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
        expectError(director.set(QString::fromLatin1(other), QStringLiteral("DevelopmentProgramId"),
                                 QStringLiteral("0123456789ABCDEF")),
                    QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
    }
    EXPECT_EQ(server->objectCount(), 1);
    EXPECT_EQ(director.get(path, QStringLiteral("DevelopmentProgramId")).toString(), QString());
    EXPECT_TRUE(ends.isEmpty());

    EXPECT_OK(director.release(path));
    EXPECT_EQ(server->objectCount(), 0);
}

// The bus connection is lost: every director's objects go as if it had left;
// a hidden plug-in ends, also one that never held an object, while a shown
// window stays for its user.
TEST_F(ServerInProcess, ALostBusEndsAHiddenPlugInAndLeavesAShownWindow)
{
    struct Case
    {
        int objects;
        bool shown;
        bool ends;
    };
    const Case cases[] = {{2, false, true}, {0, false, true}, {1, true, false}};
    for (const Case &c : cases) {
        server.reset();
        ends.clear();
        makeContext();
        SetUp();
        Director director(QStringLiteral("director"));
        QString path;
        for (int i = 0; i < c.objects; ++i)
            path = director.create();
        if (c.shown) {
            EXPECT_OK(director.set(path, QStringLiteral("Visible"), true));
        }
        server->connectionLost();
        EXPECT_EQ(server->objectCount(), 0) << c.objects;
        EXPECT_EQ(context().host.InstanceCount, 0);
        if (c.ends) {
            EXPECT_EQ(ends, QVector<int>{0}) << c.objects;
        } else {
            EXPECT_TRUE(ends.isEmpty()) << c.objects;
        }
        if (c.shown) {
            ASSERT_NE(context().loadedMain(), nullptr);
            EXPECT_TRUE(context().loadedMain()->Visible());
        }
    }
}

TEST_F(ServerInProcess, AnObjectAnswersOnlyTheDirectorThatMadeIt)
{
    Director owner(QStringLiteral("owner"));
    Director other(QStringLiteral("other"));
    const QString path = owner.create();
    expectError(other.release(path), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    expectError(other.call(QStringLiteral("/LNSPlugInAPI/99"), kObjectInterface, QStringLiteral("Release")),
                QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
    EXPECT_EQ(server->objectCount(), 1);
    EXPECT_OK(owner.release(path));
    expectError(owner.release(path), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
}

TEST_F(ServerInProcess, ADirectorLeavingTheBusReleasesItsObjects)
{
    Director staying(QStringLiteral("staying"));
    const QString kept = staying.create();
    {
        Director leaving(QStringLiteral("leaving"));
        leaving.create();
        leaving.create();
        EXPECT_EQ(context().host.InstanceCount, 3);
        leaving.leave();
        EXPECT_TRUE(QTest::qWaitFor([&] { return context().host.InstanceCount == 1; }, kWait));
    }
    EXPECT_TRUE(ends.isEmpty());
    staying.leave();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, kWait));
    EXPECT_EQ(server->objectCount(), 0);
}

// A director that leaves while its CreateObject waits for a command: the
// object made for it afterwards goes at once, and with it the hidden plug-in.
TEST_F(ServerInProcess, AnObjectMadeForADirectorThatHasLeftIsReleased)
{
    Director observer(QStringLiteral("observer"));
    QDBusConnectionInterface *daemon = observer.bus().interface();
    {
        PlugInContext::BusyScope command(context());
        Director leaving(QStringLiteral("leaving"));
        const QString name = leaving.bus().baseService();
        leaving.start(QStringLiteral("/"), QStringLiteral("Kalvorine_RMU48DSP.ClassFactory"),
                      QStringLiteral("CreateObject"));
        // A round trip to the bus: the call has gone out before the director leaves.
        ASSERT_TRUE(leaving.bus().interface()->isServiceRegistered(kService).value());
        leaving.leave();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !daemon->isServiceRegistered(name).value(); }, kWait));
        QTest::qWait(100);
        EXPECT_EQ(context().host.InstanceCount, 0) << "the call waits for the command";
    }
    // The call runs once the command has returned: the object is made, found
    // without its director, and released; only that last release ends the
    // plug-in here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, kWait));
    EXPECT_EQ(ends, QVector<int>{0});
    EXPECT_EQ(server->objectCount(), 0);
    EXPECT_EQ(context().host.InstanceCount, 0);
}

// A director that dies after starting the plug-in but before it made an
// object leaves nothing whose release would end the plug-in: a hidden plug-in
// in which no object was made in time ends by itself, never before the whole
// wait has passed; one in which an object was made does not. A CreateObject
// that fails claims nothing, and when the time runs out while an object is
// being made (making it pumps the event loop here), that CreateObject decides.
//
// Each wait starts just after a whole second of the monotonic clock: a coarse
// timer, which may be off by a twentieth of its time, rounds such a deadline
// down to the whole second and fires early.
TEST_F(ServerInProcess, APlugInNobodyClaimsInTimeEnds)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    constexpr milliseconds wait(2000);
    // Waits with the event loop running.
    const auto waitUntil = [](Clock::time_point when) {
        EXPECT_TRUE(QTest::qWaitFor([when] { return Clock::now() >= when; }, kWait));
    };
    enum class Claim { None, FailingCreateObject, MadeJustBefore, MadeWhileTimeRunsOut, FailedWhileTimeRunsOut };
    struct Case
    {
        const char *name;
        Claim claim;
        bool ends;
    };
    const Case cases[] = {
        {"nobody makes an object", Claim::None, true},
        {"a CreateObject fails", Claim::FailingCreateObject, true},
        {"an object is made just before the time runs out", Claim::MadeJustBefore, false},
        {"the time runs out while an object is made", Claim::MadeWhileTimeRunsOut, false},
        {"the time runs out while making an object fails", Claim::FailedWhileTimeRunsOut, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool failing = c.claim == Claim::FailingCreateObject || c.claim == Claim::FailedWhileTimeRunsOut;
        const bool slow = c.claim == Claim::MadeWhileTimeRunsOut || c.claim == Claim::FailedWhileTimeRunsOut;
        // The moment the plug-in decides to end: the line it logs then.
        auto endAsked = std::make_shared<std::optional<Clock::time_point>>();
        log = [endAsked](const QString &text) {
            if (text.startsWith(QLatin1String("no director made an object within")))
                *endAsked = Clock::now();
        };
        server.reset();
        ends.clear();
        makeContext();
        SetUp();
        Clock::time_point start;
        std::optional<Clock::time_point> makingFrom;
        std::optional<Clock::time_point> makingUntil;
        bool endedWhileMaking = false;
        server->setObjectFactory([&]() -> std::unique_ptr<LNSPlugInAPI> {
            makingFrom = Clock::now();
            if (slow) {
                waitUntil(start + wait + milliseconds(300));
                endedWhileMaking = !ends.isEmpty();
            }
            makingUntil = Clock::now();
            if (failing)
                throw platform::Error(7, QStringLiteral("Out of memory"), QStringLiteral("test"));
            return std::make_unique<LNSPlugInAPI>(context());
        });
        Director director(QStringLiteral("director"));
        std::this_thread::sleep_until(std::chrono::floor<std::chrono::seconds>(Clock::now()) +
                                      std::chrono::seconds(1) + milliseconds(50));
        start = Clock::now();
        server->endIfUnclaimedAfter(wait);

        if (c.claim != Claim::None) {
            const milliseconds asksAfter = c.claim == Claim::FailingCreateObject ? milliseconds(200)
                                                                                 : wait - milliseconds(400);
            waitUntil(start + asksAfter);
            const QDBusMessage made = director.call(QStringLiteral("/"), QStringLiteral("Kalvorine_RMU48DSP.ClassFactory"),
                                                    QStringLiteral("CreateObject"));
            if (failing)
                expectError(made, QStringLiteral("Kalvorine_RMU48DSP.Error.E7"), QStringLiteral("Out of memory"));
            else
                EXPECT_OK(made);
            EXPECT_TRUE(makingFrom.has_value() && makingUntil.has_value()) << "CreateObject made nothing";
            if (makingFrom && makingUntil) {
                EXPECT_LT(*makingFrom, start + wait) << "the object was asked for in time";
                if (slow) {
                    EXPECT_GE(*makingUntil, start + wait) << "the time ran out while it was being made";
                    EXPECT_FALSE(endedWhileMaking) << "the end waits for the object being made";
                } else {
                    EXPECT_LT(*makingUntil, start + wait);
                }
            }
        }
        if (c.ends) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, kWait));
            EXPECT_EQ(ends, QVector<int>{0});
            EXPECT_TRUE(endAsked->has_value()) << "no end for want of an object";
            if (endAsked->has_value()) {
                EXPECT_GE(**endAsked - start, wait)
                    << "ended " << std::chrono::duration_cast<milliseconds>(wait - (**endAsked - start)).count()
                    << " ms before the wait was over";
                if (slow && makingUntil) {
                    EXPECT_GE(**endAsked, *makingUntil);
                }
            }
        } else {
            waitUntil(start + wait + milliseconds(1000));
            EXPECT_TRUE(ends.isEmpty()) << "an object made keeps the plug-in";
            EXPECT_FALSE(endAsked->has_value());
            EXPECT_EQ(server->objectCount(), 1);
        }
    }
}

TEST_F(ServerInProcess, CallsDuringACommandWaitForItInTheirOrder)
{
    Director director(QStringLiteral("director"));
    const QString path = director.create();
    std::optional<QDBusPendingCall> set;
    std::optional<QDBusPendingCall> get;
    {
        PlugInContext::BusyScope command(context());
        set = director.start(path, kProperties, QStringLiteral("Set"),
                             {kObjectInterface, QStringLiteral("networkName"), QVariant::fromValue(QDBusVariant(kNetwork))});
        get = director.start(path, kProperties, QStringLiteral("Get"), {kObjectInterface, QStringLiteral("networkName")});
        // The calls arrive but are not answered while the command runs.
        QTest::qWait(200);
        EXPECT_FALSE(set->isFinished());
        EXPECT_FALSE(get->isFinished());
        EXPECT_FALSE(context().host.NetworkOpen);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return get->isFinished(); }, kWait));
    EXPECT_EQ(set->reply().type(), QDBusMessage::ReplyMessage);
    ASSERT_FALSE(get->reply().arguments().isEmpty());
    EXPECT_EQ(qvariant_cast<QDBusVariant>(get->reply().arguments().at(0)).variant().toString(), kNetwork);
}

// The server writing into the program's log: each command and each error a
// director gets, each message box and its answer, one line each with a time
// stamp; reading a property makes no line.
class ServerWithLog : public HostTest
{
protected:
    void SetUp() override
    {
        // The context keeps the log as long as it needs it.
        log = [file = std::make_shared<PlugInLog>(logFile)](const QString &text) { file->write(text); };
        makeContext();
        server = std::make_unique<AutomationServer>(context(), QDBusConnection::sessionBus());
        QString reason;
        ASSERT_TRUE(server->start(&reason)) << reason.toStdString();
    }
    void TearDown() override { server.reset(); }

    // The lines of the log file without their time stamps, each checked to
    // have one.
    QStringList logged() const
    {
        QFile file(logFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
        QStringList lines;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = stamp.match(line);
            EXPECT_TRUE(match.hasMatch()) << line.toStdString();
            lines << line.mid(match.capturedLength());
        }
        return lines;
    }

    const QString logFile = root.path() + QStringLiteral("/logs/plug-in.log");
    std::unique_ptr<AutomationServer> server;
};

TEST_F(ServerWithLog, CommandsErrorsAndMessageBoxesWithTheirAnswersAreLogged)
{
    Director director(QStringLiteral("director"));
    const QString caller = director.bus().baseService();
    const QString path = director.create();
    EXPECT_OK(director.set(path, QStringLiteral("networkName"), kNetwork));
    EXPECT_EQ(director.get(path, QStringLiteral("networkName")).toString(), kNetwork);
    // A registration that cannot open the resource catalog asks the user
    // three times and fails when the user gives up.
    context().objectServer().instrumentation().failCall(QStringLiteral("ResourceCatalog.Open"), 1, 1);
    boxes.answer(ui::MsgAnswer::Ok).answer(ui::MsgAnswer::No).answer(ui::MsgAnswer::Abort);
    expectError(director.send(path, 50, 0, QString()), QStringLiteral("Kalvorine_RMU48DSP.Error.E20000"));
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_OK(director.release(path));

    const QString call = QStringLiteral("call from %1 %2 ").arg(caller, path);
    const QStringList expected = {
        QStringLiteral("call from %1 / CreateObject()").arg(caller),
        call + QStringLiteral("set networkName = \"Demo\""),
        call + QStringLiteral("SendCommand(50, 0, \"\")"),
        QStringLiteral("message box \"Kalvorine_RMU48DSP\" [OK]: Plug-In erfolgreich installiert. Zum Fertigstellen "
                       "der Installation bitte Netzwerkmanagmenttool neu starten!"),
        QStringLiteral("message box \"Kalvorine_RMU48DSP\" answered OK"),
        QStringLiteral("message box \"Kalvorine_RMU48DSP\" [Yes/No]: Möchten Sie den Command Configure als "
                       "Standardanwendung für RMU48DSP Geräte?"),
        QStringLiteral("message box \"Kalvorine_RMU48DSP\" answered No"),
        QStringLiteral("message box \"Kalvorine_RMU48DSP\" [Abort/Retry/Ignore]: Unable to add the resources listed "
                       "in the ResourceTable to the catalog"),
        QStringLiteral("message box \"Kalvorine_RMU48DSP\" answered Abort"),
        QStringLiteral("error 20000: konnte unterstützten Command nicht registrieren"),
        call + QStringLiteral("Release()"),
    };
    EXPECT_EQ(logged().join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST_F(ServerWithLog, WhatADirectorSendsIsLoggedPrintableAndCut)
{
    Director director(QStringLiteral("director"));
    const QString path = director.create();
    const QString forged = QStringLiteral("Demo\x1b[1A\x1b[31mFORGED\a\x7f") + QChar(0x9b) + QStringLiteral("\nnext");
    expectError(director.set(path, QStringLiteral("networkName"), forged), QStringLiteral("Kalvorine_RMU48DSP.Error.E20006"));
    EXPECT_EQ(director.send(path, 13, 7, forged).type(), QDBusMessage::ErrorMessage);
    // A call on an object path of a million characters: no object is needed.
    const QString longPath = QStringLiteral("/LNSPlugInAPI/") + QString(1'000'000, QLatin1Char('x'));
    expectError(director.call(longPath, kObjectInterface, QStringLiteral("Release")),
                QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
    EXPECT_OK(director.release(path));

    const QString shown = QStringLiteral("Demo\\x1b[1A\\x1b[31mFORGED\\x07\\x7f\\x9b\\nnext");
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("set networkName = \"%1\"").arg(shown))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("error 20006: "))) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(2).endsWith(shown)) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral("SendCommand(13, 7, \"%1\")").arg(shown))) << lines.at(3).toStdString();
    EXPECT_TRUE(lines.at(5).contains(QStringLiteral(" /LNSPlugInAPI/xxx"))) << lines.at(5).left(80).toStdString();
    EXPECT_TRUE(lines.at(5).endsWith(QStringLiteral("x... Release()"))) << lines.at(5).right(40).toStdString();
    EXPECT_TRUE(lines.at(6).startsWith(QStringLiteral("error org.freedesktop.DBus.Error.UnknownObject: No object at "
                                                      "/LNSPlugInAPI/xxx")));
    for (const QString &line : lines) {
        EXPECT_LT(line.size(), 2 * platform::kLongestField) << line.left(80).toStdString();
        for (const QChar c : line)
            EXPECT_TRUE(c.isPrint()) << "character " << int(c.unicode()) << " in " << line.left(80).toStdString();
    }
}

// The built program, started for automation, driven over the bus.
class Program : public HostTest
{
protected:
    void SetUp() override
    {
        const QString program = qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP");
        plugIn.setProcessChannelMode(QProcess::ForwardedChannels);
        plugIn.start(program, {QStringLiteral("--automation")});
        ASSERT_TRUE(plugIn.waitForStarted(kWait)) << program.toStdString();
        QDBusConnectionInterface *daemon = QDBusConnection::sessionBus().interface();
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon->isServiceRegistered(kService).value(); }, kWait));
    }
    void TearDown() override
    {
        if (plugIn.state() != QProcess::NotRunning) {
            plugIn.kill();
            plugIn.waitForFinished(kWait);
        }
    }
    bool ended() { return QTest::qWaitFor([&] { return plugIn.state() == QProcess::NotRunning; }, kWait); }

    QProcess plugIn;
};

TEST_F(Program, ConfiguresADeviceAndEndsWhenReleasedWhileHidden)
{
    Director director(QStringLiteral("director"));
    const QString path = director.create();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_OK(director.set(path, QStringLiteral("networkName"), kNetwork));
    EXPECT_OK(director.send(path, 13, 7, kSubsystem + "/" + kDevice));
    EXPECT_OK(director.set(path, QStringLiteral("Visible"), true));
    EXPECT_TRUE(director.get(path, QStringLiteral("Visible")).toBool());
    expectError(director.send(path, 13, 5, kSubsystem + "/" + kDevice), QStringLiteral("Kalvorine_RMU48DSP.Error.E20004"),
                QStringLiteral("Objekttyp wird nicht unterstützt vom command"));

    // A second director shares the process; the first one's release keeps it.
    Director second(QStringLiteral("second"));
    const QString secondPath = second.create();
    EXPECT_EQ(second.get(secondPath, QStringLiteral("networkName")).toString(), kNetwork);
    EXPECT_OK(director.release(path));
    EXPECT_OK(second.set(secondPath, QStringLiteral("Visible"), false));
    EXPECT_EQ(plugIn.state(), QProcess::Running);

    // The last release while the window is hidden ends the plug-in; the
    // director still gets its answer.
    EXPECT_OK(second.release(secondPath));
    ASSERT_TRUE(ended());
    EXPECT_EQ(plugIn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(plugIn.exitCode(), 0);
}

TEST_F(Program, ADirectorThatDiesCannotKeepThePlugIn)
{
    Director director(QStringLiteral("dying"));
    director.create();
    director.create();
    director.leave();
    ASSERT_TRUE(ended());
    EXPECT_EQ(plugIn.exitCode(), 0);
}

// The director dies right after asking for its object, before the plug-in
// (held still here) has served the call: the object made for nobody goes,
// and the plug-in ends as at the last release.
TEST_F(Program, ADirectorThatDiesBeforeItsObjectIsMadeCannotKeepThePlugIn)
{
    Director observer(QStringLiteral("observer"));
    ASSERT_EQ(::kill(pid_t(plugIn.processId()), SIGSTOP), 0);
    Director dying(QStringLiteral("dying"));
    const QString name = dying.bus().baseService();
    dying.start(QStringLiteral("/"), QStringLiteral("Kalvorine_RMU48DSP.ClassFactory"), QStringLiteral("CreateObject"));
    ASSERT_TRUE(dying.bus().interface()->isServiceRegistered(kService).value());
    dying.leave();
    QDBusConnectionInterface *daemon = observer.bus().interface();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daemon->isServiceRegistered(name).value(); }, kWait));
    ASSERT_EQ(::kill(pid_t(plugIn.processId()), SIGCONT), 0);

    // Only an object made and released again ends the plug-in by itself.
    ASSERT_TRUE(ended());
    EXPECT_EQ(plugIn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(plugIn.exitCode(), 0);
}

// The second says why: the first serves the name, by its process id.
TEST_F(Program, ASecondProgramDoesNotTakeTheNameAndSaysWhoServesIt)
{
    QProcess second;
    second.start(plugIn.program(), {QStringLiteral("--automation")});
    ASSERT_TRUE(second.waitForFinished(kWait));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_EQ(plugIn.state(), QProcess::Running);
    const QString owner = QDBusConnection::sessionBus().interface()->serviceOwner(kService);
    ASSERT_FALSE(owner.isEmpty());
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardError()),
              QStringLiteral("Kalvorine_RMU48DSP: cannot take the bus name %1: another process serves it (process %2, bus "
                             "connection %3)\n")
                  .arg(kService)
                  .arg(plugIn.processId())
                  .arg(owner));
}

} // namespace
