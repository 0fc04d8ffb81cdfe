#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Moves the platform stand-ins (registry store, LonWorks folder) into a fresh
// temporary folder for the lifetime of the object, and puts the previous
// root back afterwards.
class TempPlatformRoot
{
public:
    TempPlatformRoot();
    ~TempPlatformRoot();
    TempPlatformRoot(const TempPlatformRoot &) = delete;
    TempPlatformRoot &operator=(const TempPlatformRoot &) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
