#include "platform/registry/RegionalSettings.h"

#include <QByteArray>
#include <QLocale>
#include <QStringDecoder>

#include <langinfo.h>
#include <locale.h>

#include <optional>

namespace reg {

namespace {

// The locale LC_NUMERIC takes from the environment, as the C library picks it.
QByteArray numericLocaleName()
{
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        QByteArray name = qgetenv(variable);
        if (!name.isEmpty())
            return name;
    }
    return QByteArrayLiteral("C");
}

// The decimal point of an installed locale, in the locale's own character
// set; nothing when the C library does not know the locale.
std::optional<QString> installedDecimalSign(const QByteArray &name)
{
    const locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, name.constData(), locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return std::nullopt;
    const QByteArray radix(nl_langinfo_l(RADIXCHAR, locale));
    QStringDecoder decoder(nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    if (!decoder.isValid())
        return std::nullopt;
    QString sign = decoder.decode(radix);
    if (decoder.hasError() || sign.isEmpty())
        return std::nullopt;
    return sign;
}

} // namespace

QString localeDecimalSign()
{
    const QByteArray name = numericLocaleName();
    const std::optional<QString> installed = installedDecimalSign(name);
    const QString sign = installed ? *installed : QLocale(QString::fromLocal8Bit(name)).decimalPoint();
    // The program writes and reads decimals, parameter files above all, with
    // "." or "," only: a locale with another decimal point (U+066B, the
    // Arabic one) gives ".", which every file and box can hold.
    return sign == QLatin1String(",") ? sign : QStringLiteral(".");
}

} // namespace reg
