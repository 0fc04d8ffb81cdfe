/*
 * Turns an interface definition into a checked, shared model, and converts definitions to JSON
 * text and back for storage. buildModel() copies the definition, checks its program ID, item
 * numbers and property owners, and works out the starting value of each variable and property. It
 * also groups the properties by owner, as positions in the definition's property list.
 * definitionFromJson() checks little beyond the JSON itself and the stored enum numbers, so a
 * definition read back still needs buildModel() for the other rules. Faults found here are raised
 * through bad() with one error number and source.
 */
#include "platform/lns/InterfaceModel.h"

#include "platform/lns/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace lns::detail {

namespace {

const QString kSource = QStringLiteral("DeviceTemplate");

[[noreturn]] void bad(const QString &what) { raise(kErrInterface, what, kSource); }

QJsonObject typeToJson(const TypeInfo &t)
{
    QJsonObject o;
    o[QStringLiteral("name")] = t.name;
    // The kind is stored as its number, so the order of the enumerators in TypeInfo::Kind is part
    // of the stored format: reordering them would change the meaning of text already saved.
    o[QStringLiteral("kind")] = static_cast<int>(t.kind);
    o[QStringLiteral("min")] = t.minimum;
    o[QStringLiteral("max")] = t.maximum;
    o[QStringLiteral("decimals")] = t.decimals;
    o[QStringLiteral("enumerators")] = QJsonArray::fromStringList(t.enumerators);
    QJsonArray fields;
    // Element types may be structures themselves, so the nesting of the JSON follows that of the
    // type.
    for (const TypeInfo &f : t.fields)
        fields.append(typeToJson(f));
    o[QStringLiteral("fields")] = fields;
    o[QStringLiteral("maxLength")] = t.maxLength;
    o[QStringLiteral("separator")] = t.separator;
    o[QStringLiteral("pattern")] = t.pattern;
    o[QStringLiteral("scope")] = t.scope;
    o[QStringLiteral("index")] = t.index;
    return o;
}

// Reverses typeToJson(). An absent key does not raise an error: numbers become 0 and texts and
// lists empty, while the separator falls back to the comma that TypeInfo itself starts with.
TypeInfo typeFromJson(const QJsonObject &o)
{
    TypeInfo t;
    t.name = o.value(QStringLiteral("name")).toString();
    const int kind = o.value(QStringLiteral("kind")).toInt();
    // The range is checked before the cast, since the switch in defaultValue() relies on a real
    // enumerator. The upper bound holds only while Structure stays the last one.
    if (kind < 0 || kind > static_cast<int>(TypeInfo::Kind::Structure))
        bad(QStringLiteral("Unknown kind of type %1").arg(t.name));
    t.kind = static_cast<TypeInfo::Kind>(kind);
    t.minimum = o.value(QStringLiteral("min")).toDouble();
    t.maximum = o.value(QStringLiteral("max")).toDouble();
    t.decimals = o.value(QStringLiteral("decimals")).toInt();
    for (const QJsonValue &e : o.value(QStringLiteral("enumerators")).toArray())
        t.enumerators << e.toString();
    for (const QJsonValue &f : o.value(QStringLiteral("fields")).toArray())
        t.fields.push_back(typeFromJson(f.toObject()));
    t.maxLength = o.value(QStringLiteral("maxLength")).toInt();
    t.separator = o.value(QStringLiteral("separator")).toString(QStringLiteral(","));
    t.pattern = o.value(QStringLiteral("pattern")).toString();
    t.scope = o.value(QStringLiteral("scope")).toInt();
    t.index = o.value(QStringLiteral("index")).toInt();
    return t;
}

QJsonArray typesToJson(const QVector<TypeInfo> &types)
{
    QJsonArray array;
    for (const TypeInfo &t : types)
        array.append(typeToJson(t));
    return array;
}

QVector<TypeInfo> typesFromJson(const QJsonValue &value)
{
    QVector<TypeInfo> types;
    for (const QJsonValue &t : value.toArray())
        types.push_back(typeFromJson(t.toObject()));
    return types;
}

// Gives the canonical starting value of a variable or property; `what` is its name for the
// message. A refusal by canonicalValue() is raised again as an interface error, so callers of
// buildModel() learn which item is at fault.
QString initialOf(const TypeInfo &type, const QString &initial, const QString &what)
{
    try {
        // An empty text means "not given" for numbers, enumerations and structures. For a Text
        // type it can be a real value, so it goes on to canonicalValue() and must meet the type's
        // own rules.
        if (initial.isEmpty() && type.kind != TypeInfo::Kind::Text)
            return defaultValue(type);
        return canonicalValue(type, initial);
    } catch (const platform::Error &e) {
        bad(QStringLiteral("The initial value of %1 is refused: %2").arg(what, e.description()));
    }
}

} // namespace

// The position counts from 0 and must be in range, so item number n is position n - 1. The result
// is nullptr when no alternative has that name, as for a variable of fixed type, whose list is
// empty.
const TypeInfo *InterfaceModel::alternativeType(int position, const QString &name) const
{
    return findType(definition.networkVariables.at(position).alternativeTypes, name);
}

QString defaultValue(const TypeInfo &type)
{
    switch (type.kind) {
    case TypeInfo::Kind::Number:
        // Takes 0 where the range admits it, otherwise the bound nearest to 0: with one decimal, 5
        // to 30 gives "5.0" and -20 to -5 gives "-5.0". The inner max() keeps the upper bound from
        // falling below the lower one, which std::clamp does not allow.
        return QString::number(std::clamp(0.0, type.minimum, std::max(type.minimum, type.maximum)), 'f', type.decimals);
    case TypeInfo::Kind::Enumeration:
        // value(0) gives an empty text when there are no enumerators, where at(0) would be out of
        // range.
        return type.enumerators.value(0);
    case TypeInfo::Kind::Text:
        return QString();
    case TypeInfo::Kind::Structure: {
        QStringList fields;
        for (const TypeInfo &f : type.fields)
            fields << defaultValue(f);
        // Each element gets its own default first, so two whole-number elements that admit 0,
        // joined by ",", give "0,0".
        return joinElements(type, fields);
    }
    }
    return QString();
}

std::shared_ptr<const InterfaceModel> buildModel(const InterfaceDefinition &definition)
{
    auto model = std::make_shared<InterfaceModel>();
    // All later steps work on this copy, so putting the program ID in upper case leaves the
    // caller's definition unchanged.
    model->definition = definition;
    InterfaceDefinition &d = model->definition;
    static const QRegularExpression programId(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    if (!programId.match(d.programId).hasMatch())
        bad(QStringLiteral("The program ID \"%1\" is not 16 hexadecimal digits").arg(d.programId));
    d.programId = d.programId.toUpper();

    for (int i = 0; i < d.networkVariables.size(); ++i) {
        const NvDefinition &nv = d.networkVariables.at(i);
        // Position i must hold item i + 1, because the property lists below find a variable by its
        // item number minus 1.
        if (nv.index != i + 1)
            bad(QStringLiteral("Network variable %1 has the item number %2; item numbers run 1, 2, ... in order")
                    .arg(nv.name, QString::number(nv.index)));
        // variableInitial runs parallel to networkVariables. The definition keeps the text as it
        // was given.
        model->variableInitial << initialOf(nv.type, nv.initialValue, nv.name);
    }
    // Both lists get one slot per owner before the loop fills them by index; an owner without
    // properties keeps an empty slot.
    model->blockProperties.resize(d.lonMarkObjects.size());
    model->variableProperties.resize(d.networkVariables.size());
    for (int i = 0; i < d.configProperties.size(); ++i) {
        const CpDefinition &cp = d.configProperties.at(i);
        switch (cp.target) {
        case CpTarget::Device:
            model->deviceProperties << i;
            break;
        case CpTarget::Block:
            // Blocks count from 0, the node object being 0, so with three blocks the numbers 0 to
            // 2 are admitted.
            if (cp.targetNumber < 0 || cp.targetNumber >= d.lonMarkObjects.size())
                bad(QStringLiteral("Property %1 belongs to block %2, which the interface lacks")
                        .arg(cp.name, QString::number(cp.targetNumber)));
            model->blockProperties[cp.targetNumber] << i;
            break;
        case CpTarget::NetworkVariable:
            // Variables count from 1, unlike blocks: with three variables 1 to 3 are admitted, and
            // item 3 uses slot 2.
            if (cp.targetNumber < 1 || cp.targetNumber > d.networkVariables.size())
                bad(QStringLiteral("Property %1 belongs to network variable %2, which the interface lacks")
                        .arg(cp.name, QString::number(cp.targetNumber)));
            model->variableProperties[cp.targetNumber - 1] << i;
            break;
        }
        // Runs for every property whatever its owner, so propertyInitial has the same positions as
        // configProperties, and the indexes stored above serve for both.
        model->propertyInitial << initialOf(cp.type, cp.initialValue, cp.name);
    }
    return model;
}

// The keys must match those read by definitionFromJson(). A property's `line` is not stored and is
// 0 after reading back.
QString definitionToJson(const InterfaceDefinition &d)
{
    QJsonObject o;
    o[QStringLiteral("programId")] = d.programId;
    o[QStringLiteral("templateName")] = d.templateName;
    QJsonArray nvs;
    for (const NvDefinition &nv : d.networkVariables) {
        QJsonObject n;
        n[QStringLiteral("index")] = nv.index;
        n[QStringLiteral("name")] = nv.name;
        n[QStringLiteral("input")] = nv.input;
        n[QStringLiteral("type")] = typeToJson(nv.type);
        n[QStringLiteral("snvtIndex")] = nv.snvtIndex;
        n[QStringLiteral("initial")] = nv.initialValue;
        n[QStringLiteral("block")] = nv.block;
        n[QStringLiteral("alternatives")] = typesToJson(nv.alternativeTypes);
        nvs.append(n);
    }
    o[QStringLiteral("networkVariables")] = nvs;
    QJsonArray lms;
    for (const LonMarkObjectDefinition &lm : d.lonMarkObjects)
        lms.append(QJsonObject{{QStringLiteral("name"), lm.name}, {QStringLiteral("typeIndex"), lm.typeIndex}});
    o[QStringLiteral("lonMarkObjects")] = lms;
    QJsonArray cps;
    for (const CpDefinition &cp : d.configProperties) {
        QJsonObject c;
        c[QStringLiteral("target")] = static_cast<int>(cp.target);
        c[QStringLiteral("targetNumber")] = cp.targetNumber;
        c[QStringLiteral("scope")] = cp.scope;
        c[QStringLiteral("typeIndex")] = cp.typeIndex;
        c[QStringLiteral("name")] = cp.name;
        c[QStringLiteral("type")] = typeToJson(cp.type);
        c[QStringLiteral("initial")] = cp.initialValue;
        cps.append(c);
    }
    o[QStringLiteral("configProperties")] = cps;
    o[QStringLiteral("typeLibrary")] = typesToJson(d.typeLibrary);
    o[QStringLiteral("path")] = d.path;
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

InterfaceDefinition definitionFromJson(const QString &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Text that parses but holds an array at the top is refused as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        bad(QStringLiteral("The stored interface is damaged: %1").arg(error.errorString()));
    const QJsonObject o = doc.object();
    InterfaceDefinition d;
    d.programId = o.value(QStringLiteral("programId")).toString();
    d.templateName = o.value(QStringLiteral("templateName")).toString();
    for (const QJsonValue &v : o.value(QStringLiteral("networkVariables")).toArray()) {
        const QJsonObject n = v.toObject();
        NvDefinition nv;
        nv.index = n.value(QStringLiteral("index")).toInt();
        nv.name = n.value(QStringLiteral("name")).toString();
        nv.input = n.value(QStringLiteral("input")).toBool();
        nv.type = typeFromJson(n.value(QStringLiteral("type")).toObject());
        nv.snvtIndex = n.value(QStringLiteral("snvtIndex")).toInt();
        nv.initialValue = n.value(QStringLiteral("initial")).toString();
        // An absent block must read as -1 for "none", since the usual 0 would assign the variable
        // to the node object.
        nv.block = n.value(QStringLiteral("block")).toInt(-1);
        nv.alternativeTypes = typesFromJson(n.value(QStringLiteral("alternatives")));
        d.networkVariables.push_back(nv);
    }
    for (const QJsonValue &v : o.value(QStringLiteral("lonMarkObjects")).toArray()) {
        const QJsonObject l = v.toObject();
        d.lonMarkObjects.push_back(
            LonMarkObjectDefinition{l.value(QStringLiteral("name")).toString(), l.value(QStringLiteral("typeIndex")).toInt()});
    }
    for (const QJsonValue &v : o.value(QStringLiteral("configProperties")).toArray()) {
        const QJsonObject c = v.toObject();
        CpDefinition cp;
        const int target = c.value(QStringLiteral("target")).toInt();
        // As with the kind of a type, the number is checked before the cast; 0 to 2 are admitted
        // while NetworkVariable stays last.
        if (target < 0 || target > static_cast<int>(CpTarget::NetworkVariable))
            bad(QStringLiteral("The stored interface is damaged: unknown property owner"));
        cp.target = static_cast<CpTarget>(target);
        cp.targetNumber = c.value(QStringLiteral("targetNumber")).toInt();
        cp.scope = c.value(QStringLiteral("scope")).toInt();
        cp.typeIndex = c.value(QStringLiteral("typeIndex")).toInt();
        cp.name = c.value(QStringLiteral("name")).toString();
        cp.type = typeFromJson(c.value(QStringLiteral("type")).toObject());
        cp.initialValue = c.value(QStringLiteral("initial")).toString();
        d.configProperties.push_back(cp);
    }
    d.typeLibrary = typesFromJson(o.value(QStringLiteral("typeLibrary")));
    d.path = o.value(QStringLiteral("path")).toString();
    return d;
}

} // namespace lns::detail
