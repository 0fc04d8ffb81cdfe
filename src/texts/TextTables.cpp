/*
 * Maps a table name from the text data to a writable view of the matching array. The view holds no
 * texts of its own and must not outlive `tables`.
 */
#include "texts/TextTables.h"

namespace texts {

std::span<QString> TableNamed(TextTables &tables, const QString &name)
{
    if (name == QLatin1String("MsgText"))
        return tables.MsgText;
    if (name == QLatin1String("RegistrationText"))
        return tables.RegistrationText;
    if (name == QLatin1String("ApiText"))
        return tables.ApiText;
    if (name == QLatin1String("NviHint"))
        return tables.NviHint;
    if (name == QLatin1String("NvoHint"))
        return tables.NvoHint;
    if (name == QLatin1String("NciHint"))
        return tables.NciHint;
    if (name == QLatin1String("TabHint"))
        return tables.TabHint;
    // Case counts: "msgtext" ends here.
    return {};
}

} // namespace texts
