/*
 * Writes a small locale source, runs localedef on it and judges the result by the files built.
 * Each step that fails ends the build with a text saying why, and an empty text means success.
 */
#include "support/TestLocales.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

QString TestLocales::build(const QString &name, const char *decimalPoint)
{
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        return QStringLiteral("no localedef to build a test locale with");
    if (!m_folder.isValid())
        return QStringLiteral("no folder for the test locales: ") + m_folder.errorString();
    const QString source = m_folder.filePath(name + QStringLiteral(".source"));
    {
        // The inner block closes the file, so its content is flushed before localedef reads it.
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1: %2").arg(source, file.errorString());
        file.write("LC_CTYPE\ncopy \"en_US\"\nEND LC_CTYPE\nLC_NUMERIC\ndecimal_point \"" + QByteArray(decimalPoint) +
                   "\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
    }
    const QString built = m_folder.filePath(name);
    QProcess process;
    // The -c option makes localedef write its output in spite of warnings. The output name is a
    // full path, so the locale lands in that folder and not among the system's own.
    process.start(localedef, {QStringLiteral("-c"), QStringLiteral("-i"), source, QStringLiteral("-f"),
                              QStringLiteral("UTF-8"), built});
    // This is also false when the process could not be started.
    if (!process.waitForFinished(60000))
        return QStringLiteral("localedef did not end");
    // localedef warns about the categories left out, and ends with status 1.
    if (!QFile::exists(built + QStringLiteral("/LC_NUMERIC")) || !QFile::exists(built + QStringLiteral("/LC_CTYPE")))
        return QStringLiteral("localedef could not build a test locale (the C library's locale sources, Debian "
                              "package \"locales\", are needed): ") +
               QString::fromLocal8Bit(process.readAllStandardError());
    return QString();
}

QByteArray TestLocales::path() const
{
    return QFile::encodeName(m_folder.path());
}
