// A stand-in for the plug-in whose window waits for its user: it takes the
// plug-in's bus name on the session bus and holds the calls that reach it
// unanswered, as the plug-in does meanwhile.
//
//   held_calls_plug_in [--hold-create] [--end-on <member>]
//
// CreateObject is answered with an object path unless --hold-create is
// given; every other call is held. It prints "serving" once it holds the
// name, then "held <member>" for each call it holds; with --end-on it leaves
// the bus at once when a call of that member comes, unanswered.

#include "host/Identity.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <cstdio>

#include <unistd.h>

namespace {

class HeldCalls : public QDBusVirtualObject
{
public:
    HeldCalls(bool holdCreate, QString endOn) : m_holdCreate(holdCreate), m_endOn(std::move(endOn)) {}

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() == QLatin1String("CreateObject") && !m_holdCreate)
            return connection.send(message.createReply(
                QVariant::fromValue(QDBusObjectPath(identity::kObjectPathPrefix + QStringLiteral("1")))));
        if (message.member() == m_endOn) {
            std::printf("ended on %s\n", qPrintable(m_endOn));
            std::fflush(stdout);
            ::_exit(0);
        }
        std::printf("held %s\n", qPrintable(message.member()));
        std::fflush(stdout);
        return true;
    }

private:
    bool m_holdCreate;
    QString m_endOn;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype endOn = arguments.indexOf(QStringLiteral("--end-on"));
    HeldCalls calls(arguments.contains(QStringLiteral("--hold-create")), endOn > 0 ? arguments.value(endOn + 1) : QString());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/"), &calls, QDBusConnection::SubPath) ||
        !bus.registerService(identity::kProgId)) {
        std::fprintf(stderr, "held_calls_plug_in: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("serving\n");
    std::fflush(stdout);
    return app.exec();
}
