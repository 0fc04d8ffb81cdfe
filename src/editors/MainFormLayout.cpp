/*
 * Turns the JSON text of the form's layout table into a FormLayout of plain rules and nodes,
 * without creating a control. FormLayout::parse walks the tabs, property rules, lists and spin
 * rows and hands each entry to its own parser. Tab pages go through parseColumns and parseNode,
 * which call each other for nested nodes, down to parseCell and parseControlRef for the single
 * controls. A malformed entry that a parser rejects ends in bad(), whose exception abandons the
 * whole parse, so no half-filled layout is returned. builtIn() parses the table in the program's
 * resources once and shares the result.
 */
#include "editors/MainFormLayout.h"

#include "platform/Error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace editors {

namespace {

// Since this never returns, the parsers can use a value straight after its check without an else
// branch.
[[noreturn]] void bad(const QString &what)
{
    throw platform::Error(kBadFormLayout, QStringLiteral("Form layout: %1").arg(what));
}

// "name" or "name(ranges)" with a list of indexes.
std::pair<QString, std::vector<int>> parseControlSet(const QString &text)
{
    // For "txtNci(0-7, 24)" group 1 is "txtNci" and group 2 is "0-7, 24". The pattern only limits
    // the characters between the parentheses; parseIndexRanges decides whether they form valid
    // ranges.
    static const QRegularExpression pattern(QStringLiteral(R"(^([A-Za-z_][A-Za-z_0-9]*)(?:\(([-0-9, ]+)\))?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        bad(QStringLiteral("\"%1\" names no controls").arg(text));
    std::vector<int> indexes;
    // A bare name leaves the list empty, which parseControlRef turns into kSingle.
    if (match.hasCaptured(2))
        indexes = parseIndexRanges(match.captured(2));
    return {match.captured(1), indexes};
}

// Keeps an absent key (nullopt) apart from a present but empty text. A JSON null counts as present
// and is rejected, because only a missing key reads as undefined.
std::optional<QString> optionalString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        bad(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return value.toString();
}

std::optional<int> optionalInt(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble())
        bad(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return value.toInt();
}

// "#RRGGBB" as the windows' colour integer.
ctl::OleColor parseColour(const QString &text)
{
    // Each group holds two hex digits, so the conversions below cannot fail and each part lies in
    // 0 to 255: "#FF8000" gives 255, 128, 0.
    static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        bad(QStringLiteral("\"%1\" is no colour #RRGGBB").arg(text));
    return ctl::rgb(match.captured(1).toInt(nullptr, 16), match.captured(2).toInt(nullptr, 16),
                    match.captured(3).toInt(nullptr, 16));
}

// {"caption": "lbldisplay(8)", "under": [["°C", "Unit(0)"], ...], "rows": 2}
LayoutCell parseCaptionMarks(const QJsonObject &object)
{
    LayoutCell cell;
    const std::optional<QString> caption = optionalString(object, "caption");
    if (!caption || caption->isEmpty())
        bad(QStringLiteral("a cell with marks needs a caption"));
    cell.controls.push_back(parseControlRef(*caption));
    // A missing "under" reads as an empty array, so it ends at the check for empty marks after the
    // loop.
    for (const QJsonValue &mark : object.value(QLatin1String("under")).toArray()) {
        const QJsonArray pair = mark.toArray();
        // toString() gives an empty text for anything that is not a string, so this one test
        // covers wrong types as well as empty entries.
        if (pair.size() != 2 || pair.at(0).toString().isEmpty() || pair.at(1).toString().isEmpty())
            bad(QStringLiteral("a mark under %1 needs a piece of its text and a control").arg(*caption));
        cell.marks.push_back({pair.at(0).toString(), parseControlRef(pair.at(1).toString())});
    }
    if (cell.marks.empty())
        bad(QStringLiteral("%1 has no controls under it").arg(*caption));
    cell.rows = optionalInt(object, "rows").value_or(1);
    if (cell.rows < 1)
        bad(QStringLiteral("%1 spans no rows").arg(*caption));
    return cell;
}

// The JSON type selects the form of the cell: a text is one control, a list is several controls
// sharing the cell, an object is a caption with marks.
LayoutCell parseCell(const QJsonValue &value)
{
    LayoutCell cell;
    if (value.isString()) {
        // An empty text is a valid empty cell: it still takes its place in the row, so the cells
        // after it keep their positions.
        if (!value.toString().isEmpty())
            cell.controls.push_back(parseControlRef(value.toString()));
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (!item.isString() || item.toString().isEmpty())
                bad(QStringLiteral("a cell of several controls holds only names"));
            cell.controls.push_back(parseControlRef(item.toString()));
        }
    } else if (value.isObject()) {
        cell = parseCaptionMarks(value.toObject());
    } else {
        bad(QStringLiteral("a grid cell must be a text, a list of texts or a caption with marks"));
    }
    return cell;
}

// Declared ahead because parseNode and parseColumns call each other.
std::vector<std::vector<LayoutNode>> parseColumns(const QJsonValue &value);

LayoutNode parseNode(const QJsonObject &object)
{
    LayoutNode node;
    // The keys are tested in this order, so an object holding both "frame" and "box" becomes a
    // frame.
    if (object.contains(QLatin1String("frame"))) {
        node.kind = LayoutNode::Kind::Frame;
        node.name = object.value(QLatin1String("frame")).toString();
    } else if (object.contains(QLatin1String("picture"))) {
        node.kind = LayoutNode::Kind::Picture;
        node.name = object.value(QLatin1String("picture")).toString();
        node.drawing = object.value(QLatin1String("drawing")).toString();
    } else if (object.contains(QLatin1String("box"))) {
        node.kind = LayoutNode::Kind::Box;
    } else {
        bad(QStringLiteral("a node must be a frame, a box or a picture"));
    }
    if (node.kind != LayoutNode::Kind::Box && node.name.isEmpty())
        bad(QStringLiteral("a frame or picture without a name"));
    node.caption = optionalString(object, "caption");
    node.borderless = object.value(QLatin1String("borderless")).toBool(false);

    const bool hasGrid = object.contains(QLatin1String("grid"));
    const bool hasColumns = object.contains(QLatin1String("columns"));
    // Equal flags mean both keys or neither; exactly one of them must be present.
    if (hasGrid == hasColumns)
        bad(QStringLiteral("%1 needs either a grid or columns").arg(node.name));
    if (hasGrid) {
        for (const QJsonValue &row : object.value(QLatin1String("grid")).toArray()) {
            if (!row.isArray())
                bad(QStringLiteral("a grid row of %1 is no list").arg(node.name));
            LayoutRow cells;
            for (const QJsonValue &cell : row.toArray())
                cells.push_back(parseCell(cell));
            node.grid.push_back(std::move(cells));
        }
    } else {
        node.columns = parseColumns(object.value(QLatin1String("columns")));
    }
    return node;
}

std::vector<std::vector<LayoutNode>> parseColumns(const QJsonValue &value)
{
    if (!value.isArray())
        bad(QStringLiteral("columns must be a list of lists"));
    std::vector<std::vector<LayoutNode>> columns;
    for (const QJsonValue &column : value.toArray()) {
        if (!column.isArray())
            bad(QStringLiteral("a column must be a list of nodes"));
        std::vector<LayoutNode> nodes;
        // An entry that is not an object becomes an empty one here, which parseNode rejects
        // because it has no kind.
        for (const QJsonValue &node : column.toArray())
            nodes.push_back(parseNode(node.toObject()));
        columns.push_back(std::move(nodes));
    }
    return columns;
}

PropertyRule parseProperty(const QJsonObject &object)
{
    PropertyRule rule;
    // A missing "controls" reads as an empty text, which the name pattern refuses, so a rule
    // without a target cannot get through.
    std::tie(rule.name, rule.indexes) = parseControlSet(object.value(QLatin1String("controls")).toString());
    // Assigned only when the key is there, so a rule that says nothing about visibility stays
    // distinct from one with "visible": false.
    if (object.contains(QLatin1String("visible")))
        rule.visible = object.value(QLatin1String("visible")).toBool();
    rule.maxLength = optionalInt(object, "maxLength");
    if (const std::optional<QString> colour = optionalString(object, "backColor"))
        rule.backColor = parseColour(*colour);
    rule.width = optionalInt(object, "width");
    rule.caption = optionalString(object, "caption");
    rule.text = optionalString(object, "text");
    return rule;
}

ListRule parseList(const QJsonObject &object)
{
    ListRule rule;
    std::tie(rule.name, rule.indexes) = parseControlSet(object.value(QLatin1String("controls")).toString());
    for (const QJsonValue &item : object.value(QLatin1String("items")).toArray())
        rule.items << item.toString();
    if (rule.items.isEmpty())
        bad(QStringLiteral("the list of %1 has no items").arg(rule.name));
    return rule;
}

// Reads a row in the fixed order index, step, lower, upper, for example [8, 0.5, 10, 30]. The step
// may be fractional while the bounds are whole numbers.
SpinRule parseSpin(const QJsonValue &value)
{
    const QJsonArray row = value.toArray();
    if (row.size() != 4)
        bad(QStringLiteral("a spin row needs index, step, lower and upper bound"));
    SpinRule spin;
    spin.index = row.at(0).toInt();
    spin.step = row.at(1).toDouble();
    spin.lower = row.at(2).toInt();
    spin.upper = row.at(3).toInt();
    // Equal bounds are refused too, as they leave nothing to step through. A step that is not a
    // number reads as 0 and fails here.
    if (spin.step <= 0 || spin.lower >= spin.upper)
        bad(QStringLiteral("spin button %1 has no valid step or range").arg(spin.index));
    return spin;
}

} // namespace

// Gives back the notation parseControlRef reads: "=Text", "name" or "name(5)". A caption attached
// to a named control is left out.
QString ControlRef::display() const
{
    if (isFixedLabel())
        return QLatin1Char('=') + caption.value_or(QString());
    if (index == kSingle)
        return name;
    return QStringLiteral("%1(%2)").arg(name, QString::number(index));
}

// Expands "0-2, 5" to 0, 1, 2, 5, in the written order and with repeats kept. `end` is exclusive:
// the highest index allowed is end - 1.
std::vector<int> parseIndexRanges(const QString &ranges, int end)
{
    std::vector<int> indexes;
    for (const QString &part : ranges.split(QLatin1Char(','))) {
        const QStringList bounds = part.trimmed().split(QLatin1Char('-'));
        bool ok1 = false;
        // Starts true because a single number has no second bound to convert.
        bool ok2 = true;
        const int first = bounds.value(0).toInt(&ok1);
        const int last = bounds.size() == 2 ? bounds.at(1).toInt(&ok2) : first;
        // "5-3" fails on its order. "-3" splits into an empty text and "3", so its first
        // conversion fails; an empty part fails the same way. Checking against `end` before the
        // loop also limits how many indexes one range can add.
        if (!ok1 || !ok2 || bounds.size() > 2 || last < first || first < 0 || last >= end)
            bad(QStringLiteral("\"%1\" is no list of indexes").arg(ranges));
        for (int i = first; i <= last; ++i)
            indexes.push_back(i);
    }
    return indexes;
}

ControlRef parseControlRef(const QString &text)
{
    ControlRef ref;
    // A leading "=" marks a fixed label: the rest is its caption, and name and index keep their
    // initial values.
    if (text.startsWith(QLatin1Char('='))) {
        ref.caption = text.mid(1);
        return ref;
    }
    // Only the first "=" separates, so "lblNc(3)=a=b" gives lblNc, index 3 and the caption "a=b".
    // "lblNc(3)=" sets an empty caption, whereas without "=" the caption stays unset.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const QString head = equals < 0 ? text : text.left(equals);
    if (equals >= 0)
        ref.caption = text.mid(equals + 1);
    const auto [name, indexes] = parseControlSet(head);
    // The set syntax is shared with the rules, but a reference must mean one control:
    // "txtNci(0-1)" is refused, "txtNci(3-3)" passes.
    if (indexes.size() > 1)
        bad(QStringLiteral("\"%1\" names more than one control").arg(text));
    ref.name = name;
    ref.index = indexes.empty() ? kSingle : indexes.front();
    return ref;
}

FormLayout FormLayout::parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        bad(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    const QJsonObject root = document.object();

    FormLayout layout;
    for (const QJsonValue &tab : root.value(QLatin1String("tabs")).toArray()) {
        TabLayout page;
        // A missing tab number is stored as -1, which cannot be mistaken for the first tab, 0.
        page.tab = tab.toObject().value(QLatin1String("tab")).toInt(-1);
        page.columns = parseColumns(tab.toObject().value(QLatin1String("columns")));
        layout.tabs.push_back(std::move(page));
    }
    for (const QJsonValue &rule : root.value(QLatin1String("props")).toArray())
        layout.properties.push_back(parseProperty(rule.toObject()));
    for (const QJsonValue &rule : root.value(QLatin1String("lists")).toArray())
        layout.lists.push_back(parseList(rule.toObject()));
    // Unlike the other sections, the spin rows sit one level deeper, under "rows" in the "spins"
    // object.
    for (const QJsonValue &row : root.value(QLatin1String("spins")).toObject().value(QLatin1String("rows")).toArray())
        layout.spins.push_back(parseSpin(row));
    return layout;
}

const FormLayout &FormLayout::builtIn()
{
    // Initialised on the first call and kept until the program ends, so callers may hold the
    // reference. If reading or parsing throws, the static stays uninitialised and the next call
    // tries again.
    static const FormLayout layout = [] {
        QFile file(QStringLiteral(":/editors/mainform.json"));
        if (!file.open(QIODevice::ReadOnly))
            bad(QStringLiteral("the built-in table is missing"));
        return parse(file.readAll());
    }();
    return layout;
}

} // namespace editors
