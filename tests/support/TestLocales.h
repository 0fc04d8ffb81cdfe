#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Locales built for a test with the C library's localedef, in a folder of
// their own for LOCPATH to name (the C library then looks for locales there
// only; C and POSIX it always knows). Each takes the character classes of
// en_US, in UTF-8, and the decimal point given.
class TestLocales
{
public:
    // Builds the locale `name` ("fa_IR.UTF-8") whose decimal point is
    // `decimalPoint` in localedef's notation ("<U066B>"): an empty text when
    // it is built, else why not (no localedef, or not the C library's locale
    // sources, Debian package "locales").
    QString build(const QString &name, const char *decimalPoint);

    // The folder, as LOCPATH names it.
    QByteArray path() const;

private:
    QTemporaryDir m_folder;
};
