#pragma once

#include <QString>

#include <exception>
#include <string>

namespace platform {

// An error raised by a platform object (object server, resource catalog) or by
// the plug-in's automation object: a number, a description and the name of
// whoever raised it, as an automation error carries them.
class Error : public std::exception
{
public:
    Error(long number, QString description, QString source = QString())
        : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
          m_what(QStringLiteral("%1: %2").arg(m_number).arg(m_description).toStdString())
    {
    }

    long number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    const QString &source() const noexcept { return m_source; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    long m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
};

} // namespace platform
