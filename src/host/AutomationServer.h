#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class LNSPlugInAPI;
class PlugInContext;
class QDBusServiceWatcher;
class QTimer;

// The automation server on the session bus: what a director reaches by the
// ProgID "Kalvorine_RMU48DSP.LNSPlugInAPI", which is the bus name.
//
//   /                      Kalvorine_RMU48DSP.ClassFactory
//                            CreateObject() -> o    one new LNSPlugInAPI object
//   /LNSPlugInAPI/<n>      Kalvorine_RMU48DSP.LNSPlugInAPI
//                            SendCommand(i commandId, n objectClassId, s objectName)
//                            Release()
//                          org.freedesktop.DBus.Properties Get, Set, GetAll of
//                            Visible b, networkName s, NetworkInterfaceName s,
//                            Remote b, Height i, Width i, Left i, Top i,
//                            Minimized b, ManufacturerID s, ManufacturerName s,
//                            LcaVersion s, Version s, Name s,
//                            DevelopmentProgramId s
//
// An automation error is the D-Bus error Kalvorine_RMU48DSP.Error.E<number>
// with the error's description as its message. Arguments of another type
// (integers of another width are taken when the value fits) or another number
// of arguments give org.freedesktop.DBus.Error.InvalidArgs, and the call does
// nothing. An object is reached only by its path exactly as it was handed out.
//
// An object belongs to the client that created it: only that client may call
// it, and when the client leaves the bus its objects are released as if it had
// called Release(), also when it left before its object was made (a hidden
// plug-in whose last object goes so ends). Calls that arrive while a command runs (the command pumps
// the event loop) wait until it has returned and run in their order then; an
// object released meanwhile goes once its running call has returned.
//
// Every call but a property read makes a line in the context's log when it
// arrives, and every error answer another.
//
// When the connection to the bus is lost (the session ended), no director can
// reach the plug-in any more: every object is released as if its director had
// left, and a plug-in whose main window is hidden ends as when the last
// director lets go; a shown window stays for its user.
class AutomationServer : public QDBusVirtualObject
{
    Q_OBJECT

public:
    AutomationServer(PlugInContext &context, const QDBusConnection &connection, QObject *parent = nullptr);
    ~AutomationServer() override;

    // Registers the object tree and takes the bus name; false with a reason
    // when either fails (for example another plug-in process serves already).
    bool start(QString *reason);

    // Live automation objects.
    int objectCount() const;

    // A plug-in started for a director that never makes an object (it died
    // between starting the plug-in and its CreateObject) would have no last
    // release to end it: unless an object was made within this time, a
    // plug-in whose main window is hidden ends then, never before the whole
    // wait has passed (a monotonic clock counts it). A CreateObject that
    // fails leaves the clock running; when the time runs out while an object
    // is being made (making it may pump the event loop), that CreateObject
    // decides: an object made claims the plug-in, a failure ends it then.
    void endIfUnclaimedAfter(std::chrono::milliseconds wait);

    // What CreateObject makes its objects with (tests put their own here).
    using ObjectFactory = std::function<std::unique_ptr<LNSPlugInAPI>()>;
    void setObjectFactory(ObjectFactory factory) { m_makeObject = std::move(factory); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

public Q_SLOTS:
    // The bus connection is gone (its Disconnected signal).
    void connectionLost();

private:
    struct Entry
    {
        std::unique_ptr<LNSPlugInAPI> object;
        QString owner;
        int activeCalls = 0;
        bool released = false;
    };

    // Why the bus name could not be taken: the process that serves it, or
    // the bus's error.
    QString whyNameNotTaken() const;
    void dispatch(const QDBusMessage &message);
    void createObject(const QDBusMessage &message);
    // Watches the client that created its first object, and releases its
    // objects at once when it has left already.
    void watchOwner(const QString &owner);
    void callObject(quint64 id, const QDBusMessage &message);
    QDBusMessage invoke(LNSPlugInAPI &object, const QDBusMessage &message, bool &release);
    void release(quint64 id);
    void clientGone(const QString &client);
    void releaseObjectsOf(const std::function<bool(const Entry &)> &whose);
    void runHeldCalls();
    void reply(const QDBusMessage &answer);
    // Ends a plug-in that no director holds and whose main window is hidden.
    void endIfNobodyHolds();
    // The wait of endIfUnclaimedAfter may be over: ends an unclaimed plug-in
    // once the whole wait has passed and no object is being made.
    void unclaimedTimeUp();

    PlugInContext &m_context;
    QDBusConnection m_connection;
    QDBusServiceWatcher *m_watcher;
    std::map<quint64, Entry> m_objects;
    quint64 m_nextId = 1;
    std::deque<QDBusMessage> m_held;
    bool m_registered = false;
    ObjectFactory m_makeObject;
    // The wait for a first object: claimed once one was made.
    bool m_claimed = false;
    QTimer *m_unclaimedTimer = nullptr;
    QDeadlineTimer m_unclaimedDeadline;
    std::chrono::milliseconds m_unclaimedWait{0};
    int m_making = 0;           // CreateObject calls making an object just now
    bool m_unclaimedDue = false; // the wait ran out while one was
};
