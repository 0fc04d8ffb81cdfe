#pragma once

// The director's side of the plug-in's automation server on the session bus:
// objects created through the class factory, their properties and commands.

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace director {

class PlugInClient
{
public:
    // The plug-in program (the automation server) to start when its name is
    // not on the bus: KALVORINE_PLUGIN (a name without a folder is looked up
    // in PATH), else "Kalvorine_RMU48DSP" next to the director, else the one
    // of the build tree.
    static QString pluginProgram();

    // Where a plug-in started by the director writes its output and errors:
    // Kalvorine_RMU48DSP.log in the platform's log folder, anew at each start.
    static QString plugInLog();

    explicit PlugInClient(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // Starts the plug-in with its automation flag when no process serves its
    // bus name, detached from the director's input and output and holding
    // none of its other descriptors, and waits until one does. Failure when
    // none comes: the plug-in ended (the end of what this run wrote to its
    // log says why), or it did not come by the deadline
    // (KALVORINE_PLUGIN_TIMEOUT seconds, else 30) and was ended; and when
    // the plug-in that runs already serves another platform root.
    void ensureRunning();

    // A new automation object; its path. These fail with one line when the
    // plug-in does not answer in time (it holds every call while its window
    // waits for its user); once a call went unanswered, release() sends no
    // more.
    QString createObject();
    QVariant get(const QString &object, const QString &property);
    void set(const QString &object, const QString &property, const QVariant &value);
    void sendCommand(const QString &object, std::int32_t commandId, std::int16_t objectClassId, const QString &objectName);
    void release(const QString &object);

private:
    // Failure when the plug-in that serves the bus name was started for
    // another platform root (KALVORINE_PLATFORM_ROOT) than the director:
    // it would show that root's networks. Where its environment cannot be
    // read, it is taken as it is.
    void refuseAnotherRoot();
    QVariant call(const QString &object, const QString &interface, const QString &member, const QVariantList &arguments,
                  int timeout);

    QDBusConnection m_bus;
    bool m_unanswered = false;
};

// The D-Bus type of a property of the automation object: 'b', 'i' or 's'
// (0 for a name it does not have).
char propertyType(const QString &property);

// A property value from the command line in the property's type.
QVariant propertyValue(const QString &property, const QString &text);

// A value as the director shows it.
QString shownValue(const QVariant &value);

} // namespace director
