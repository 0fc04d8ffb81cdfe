#pragma once

#include "platform/lns/InterfaceFile.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>

// Internal: an interface definition checked and prepared for the object
// model (property lists per owner, canonical initial values), and its JSON
// form as a device template keeps it in the network database.
namespace lns::detail {

struct InterfaceModel
{
    InterfaceDefinition definition;
    QVector<int> deviceProperties;           // indices into definition.configProperties
    QVector<QVector<int>> blockProperties;   // per LonMark object position
    QVector<QVector<int>> variableProperties; // per network-variable position
    QVector<QString> variableInitial;        // canonical initial values
    QVector<QString> propertyInitial;

    // The type a variable may change to (one of its alternative types).
    const TypeInfo *alternativeType(int position, const QString &name) const;
};

// A value its type accepts, for a variable whose type just changed: 0 (or the
// bound nearest to it), the first enumerator, an empty text, or the fields' defaults.
QString defaultValue(const TypeInfo &type);

// Checks the definition (program ID, item numbers, owners, initial values)
// and prepares it; throws platform::Error kErrInterface naming the fault.
std::shared_ptr<const InterfaceModel> buildModel(const InterfaceDefinition &definition);

QString definitionToJson(const InterfaceDefinition &definition);
InterfaceDefinition definitionFromJson(const QString &json);

} // namespace lns::detail
