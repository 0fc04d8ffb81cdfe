/*
 * Turns three JSON resources into per-language lists and answers queries by copying out of them.
 * load() reads the messages, then the hints, then the window texts, each through readDocument()
 * and the converters below. These throw through fail() at the first value they refuse, so load()
 * hands out a complete catalogue or none. Rows keep the order of the data from the file to the
 * query result, which matters to window texts: a list has to be cleared before its items are set,
 * and the items must come in ascending order to be appended.
 */
#include "texts/TextCatalogue.h"

#include "texts/TextTables.h"

#include "platform/Error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <array>
#include <utility>

namespace texts {

namespace {

const QString kSource = QStringLiteral("Kalvorine_RMU48DSP");

// Error number of a broken text data file (an automation error in the
// plug-in's own range, raised only by a faulty build).
constexpr long kDataError = 20000;

[[noreturn]] void fail(const QString &what)
{
    throw platform::Error(kDataError, QStringLiteral("Text data: %1").arg(what), kSource);
}

// A file that parses but has an array at its root is refused as well, because the callers look
// tables up by name.
QJsonObject readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot open %1").arg(path));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        fail(QStringLiteral("%1: %2 at offset %3").arg(path, error.errorString(), QString::number(error.offset)));
    return document.object();
}

const char *languageKey(Language language)
{
    return language == Language::English ? "en" : "de";
}

// Both the filling and the queries find their list through this function, so they agree on the
// position.
std::size_t slot(Language language)
{
    return language == Language::English ? 1 : 0;
}

// A text is a string, or an array of lines joined by CR LF (no line break
// after the last line).
QString textOf(const QJsonValue &value, const QString &where)
{
    if (value.isString())
        return value.toString();
    if (!value.isArray())
        fail(QStringLiteral("%1: text expected").arg(where));
    QStringList lines;
    for (const QJsonValue &line : value.toArray()) {
        if (!line.isString())
            fail(QStringLiteral("%1: line expected").arg(where));
        // Two lines give one CR LF between them, and an empty array gives the empty text.
        lines << line.toString();
    }
    return lines.join(QStringLiteral("\r\n"));
}

// A missing key gives -1, the same value WindowText uses for "no index" and "no item". Callers
// that need the number must refuse -1 themselves, as readTables() does.
int integerOf(const QJsonObject &object, const char *key, const QString &where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return -1;
    // toInt() gives 0 for a number with a fraction or beyond the int range. So 2.5 is compared
    // with 0, differs and is refused, while 7 equals 7 and passes.
    if (!value.isDouble() || value.toDouble() != value.toInt())
        fail(QStringLiteral("%1: %2 is no integer").arg(where, QLatin1String(key)));
    return value.toInt();
}

// Reads the tables of one data file, in the order given, into one list per
// language. An entry lacks a language when that language does not set it.
void readTables(const QJsonObject &document, const QString &path, std::initializer_list<const char *> tables,
                std::array<std::vector<TableText>, 2> &into)
{
    // Entries are appended table by table, so the order of the names passed in is the order in
    // which messages() and hints() return them.
    for (const char *table : tables) {
        const QJsonValue rows = document.value(QLatin1String(table));
        if (!rows.isArray())
            fail(QStringLiteral("%1: table %2 missing").arg(path, QLatin1String(table)));
        for (const QJsonValue &row : rows.toArray()) {
            const QJsonObject entry = row.toObject();
            const QString where = QStringLiteral("%1 %2").arg(path, QLatin1String(table));
            const int index = integerOf(entry, "index", where);
            // This instance only lends its array sizes: for MsgText with 61 entries, index 60 is
            // the last one accepted. A name TableNamed() does not know has size 0, so each index
            // is refused for it.
            TextTables sizes;
            if (index < 0 || static_cast<std::size_t>(index) >= TableNamed(sizes, QLatin1String(table)).size())
                fail(QStringLiteral("%1: index %2 lies outside the table").arg(where, QString::number(index)));
            for (Language language : {Language::German, Language::English}) {
                const QJsonValue text = entry.value(QLatin1String(languageKey(language)));
                // A language missing from the entry adds no row, whereas an empty string does add
                // one, with an empty text.
                if (!text.isUndefined())
                    into[slot(language)].push_back({QLatin1String(table), index, textOf(text, where)});
            }
        }
    }
}

TextOperation operationOf(const QString &name, const QString &where)
{
    static constexpr std::array<std::pair<const char *, TextOperation>, 7> kOperations{{
        {"caption", TextOperation::Caption},
        {"toolTip", TextOperation::ToolTip},
        {"tabCaption", TextOperation::TabCaption},
        {"panelToolTip", TextOperation::PanelToolTip},
        {"clearList", TextOperation::ClearList},
        {"listItem", TextOperation::ListItem},
        {"text", TextOperation::Text},
    }};
    // Names are compared with their case. A row without an operation arrives as the empty name,
    // matches nothing and fails below.
    for (const auto &[key, operation] : kOperations)
        if (name == QLatin1String(key))
            return operation;
    fail(QStringLiteral("%1: unknown operation '%2'").arg(where, name));
}

Language languageOf(const QString &name, const QString &where)
{
    if (name == QLatin1String("english"))
        return Language::English;
    if (name == QLatin1String("german"))
        return Language::German;
    fail(QStringLiteral("%1: unknown language '%2'").arg(where, name));
}

WindowTextStage stageOf(const QString &name, const QString &where)
{
    // A set that names no stage belongs before the tables, so just the sets that must wait for the
    // message tables have to say so.
    if (name.isEmpty() || name == QLatin1String("beforeTables"))
        return WindowTextStage::BeforeTables;
    if (name == QLatin1String("afterMessages"))
        return WindowTextStage::AfterMessages;
    fail(QStringLiteral("%1: unknown stage '%2'").arg(where, name));
}

// The texts of one set of window texts; a row without a window belongs to the
// set's window, a row without a control is the window's own caption.
std::vector<WindowText> windowTextsOf(const QJsonObject &set, const QString &where)
{
    std::vector<WindowText> texts;
    const QString window = set.value(QLatin1String("window")).toString();
    for (const QJsonValue &rowValue : set.value(QLatin1String("texts")).toArray()) {
        const QJsonObject row = rowValue.toObject();
        WindowText text;
        // The window has to be settled before the control: a row without a control takes the
        // window name found here, which may itself come from the set.
        text.window = row.value(QLatin1String("window")).toString(window);
        text.operation = operationOf(row.value(QLatin1String("op")).toString(), where);
        text.control = row.value(QLatin1String("control")).toString(text.window);
        text.index = integerOf(row, "index", where);
        text.item = integerOf(row, "item", where);
        const QJsonValue value = row.value(QLatin1String("text"));
        // A row may leave its text out, as clearing a list needs none; the text then stays empty.
        if (!value.isUndefined())
            text.text = textOf(value, where);
        if (text.window.isEmpty())
            fail(QStringLiteral("%1: text without a window").arg(where));
        texts.push_back(std::move(text));
    }
    return texts;
}

} // namespace

TextCatalogue TextCatalogue::load()
{
    TextCatalogue catalogue;

    const QString messagesPath = QStringLiteral(":/texts/messages.json");
    readTables(readDocument(messagesPath), messagesPath, {"RegistrationText", "ApiText", "MsgText"},
               catalogue.m_messages);

    const QString hintsPath = QStringLiteral(":/texts/hints.json");
    readTables(readDocument(hintsPath), hintsPath, {"NviHint", "NvoHint", "NciHint", "TabHint"}, catalogue.m_hints);

    const QString windowsPath = QStringLiteral(":/texts/windows.json");
    const QJsonObject windows = readDocument(windowsPath);
    for (const QJsonValue &setValue : windows.value(QLatin1String("sets")).toArray()) {
        const QJsonObject set = setValue.toObject();
        const QString where = QStringLiteral("%1 set %2").arg(windowsPath, set.value(QLatin1String("name")).toString());
        // The braces evaluate their members from left to right, so a set with several errors
        // reports its form first. A set without a form gets -1, which is none of the kForm values.
        catalogue.m_windowTexts.push_back({static_cast<short>(integerOf(set, "form", where)),
                                           languageOf(set.value(QLatin1String("language")).toString(), where),
                                           stageOf(set.value(QLatin1String("stage")).toString(), where),
                                           windowTextsOf(set, where)});
    }
    for (const QJsonValue &setValue : windows.value(QLatin1String("design")).toArray()) {
        const QJsonObject set = setValue.toObject();
        // All design sets flow into one list. The set a row came from is forgotten, and
        // designTexts() finds the row again by the window name stored in it.
        const std::vector<WindowText> texts = windowTextsOf(set, windowsPath + QStringLiteral(" design"));
        catalogue.m_designTexts.insert(catalogue.m_designTexts.end(), texts.begin(), texts.end());
    }
    // toArray() turns a missing or mistyped member into an empty array, so the loops above would
    // just run zero times. This check makes such a file fail.
    if (catalogue.m_windowTexts.empty() || catalogue.m_designTexts.empty())
        fail(QStringLiteral("%1: window texts missing").arg(windowsPath));
    return catalogue;
}

// The result is a copy, so it may outlive the catalogue and be changed freely.
std::vector<TableText> TextCatalogue::messages(Language language) const
{
    return m_messages[slot(language)];
}

std::vector<TableText> TextCatalogue::hints(Language language) const
{
    return m_hints[slot(language)];
}

std::vector<WindowText> TextCatalogue::designTexts(const QString &window) const
{
    std::vector<WindowText> result;
    for (const WindowText &text : m_designTexts)
        if (text.window == window)
            result.push_back(text);
    return result;
}

std::vector<WindowText> TextCatalogue::windowTexts(short formId, Language language, WindowTextStage stage) const
{
    std::vector<WindowText> result;
    // Several sets may match the same form, language and stage; their texts are joined in file
    // order. No match gives an empty list, not an error.
    for (const WindowTextSet &set : m_windowTexts)
        if (set.formId == formId && set.language == language && set.stage == stage)
            result.insert(result.end(), set.texts.begin(), set.texts.end());
    return result;
}

} // namespace texts
