/*
 * Finds the device an access goes to and, on it, the configuration property that a text path
 * names. LookupTarget gathers the inputs, TargetDevice resolves them to a device, and
 * GetCpByTypeIndex goes from that device's interface to a collection and through its properties.
 * The helpers report trouble by throwing, and GetCpByTypeIndex runs them as steps of one failure
 * policy, which turns an exception into a box. A step passed over with Ignore leaves its result
 * null or zero, and the following steps are written to cope with that.
 */
#include "device/CpLookup.h"

#include "device/NeedObject.h"
#include "host/SplitAt.h"
#include "platform/Error.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Errors.h"
#include "platform/lns/Interface.h"
#include "platform/ui/FailurePolicy.h"

#include <limits>
#include <optional>

namespace device {

namespace {

const QString kSource = QStringLiteral("GetCpByTypeIndex");

// The object an earlier step should have given; a step whose input was
// skipped fails here instead of touching a null reference.
template <typename T>
T &need(const std::shared_ptr<T> &object)
{
    return NeedObject(object, kSource);
}

// The range is checked on the 64-bit value before it is narrowed, so a number too large for the
// caller's int raises an error instead of wrapping to another item.
long numberIn(const QString &text, long minimum, long maximum)
{
    bool ok = false;
    const qlonglong number = TrimBlanks(text).toLongLong(&ok);
    if (!ok)
        throw platform::Error(kNotANumber, QStringLiteral("Type mismatch: \"%1\" is no number").arg(text), kSource);
    if (number < minimum || number > maximum)
        throw platform::Error(kNumberTooLarge, QStringLiteral("Overflow: %1").arg(text), kSource);
    return long(number);
}

std::shared_ptr<lns::Interface> interfaceOf(const CpLookupTarget &target)
{
    // Both fetched objects must be set; with only one of them the interface is asked for again
    // through TargetDevice.
    if (target.MultiDeviceApply && target.FetchedDevice && target.FetchedInterface)
        return target.FetchedInterface;
    return TargetDevice(target)->Interface();
}

// The "<scope>:<type>" that a property's scope and type index, in decimal
// and joined by ":", must equal: nothing when the text is not two numbers
// written that way (no sign, blank or leading zero they would not have), as
// then no property's text can equal it.
struct ScopeAndType
{
    int scope = 0;
    int type = 0;
};

// "0:12" gives scope 0 and type 12. "3:" and "1:2:3" give nothing, because the part after the
// first colon has to be one complete number.
std::optional<ScopeAndType> scopeAndType(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const auto number = [](QStringView digits) -> std::optional<int> {
        bool ok = false;
        const int value = digits.toInt(&ok);
        // Writing the number back and comparing rejects forms that toInt accepts but a property's
        // own text would not have, such as "+3" or "012".
        if (!ok || QString::number(value) != digits)
            return std::nullopt;
        return value;
    };
    const std::optional<int> scope = number(QStringView(text).left(colon));
    const std::optional<int> type = number(QStringView(text).mid(colon + 1));
    if (!scope || !type)
        return std::nullopt;
    return ScopeAndType{*scope, *type};
}

// The box of a failing step: the error text, "32" and the error number, as
// the integrators know it from the field.
ui::MessageRequest errorBox(const ui::Failure &failure)
{
    // The parts are joined without a separator, so error number 91 puts "3291" directly after the
    // description.
    return ui::MessageRequest{failure.description + QStringLiteral("32") + QString::number(failure.number),
                              ui::MsgButtons::AbortRetryIgnore, ui::MsgIcon::Critical, 1, QString()};
}

} // namespace

std::shared_ptr<lns::AppDevice> TargetDevice(const CpLookupTarget &target)
{
    // Outside a transfer to chosen devices the fetched device and the selection are ignored, even
    // if they are set.
    if (!target.MultiDeviceApply) {
        need(target.CurrentDevice);
        return target.CurrentDevice;
    }
    if (target.FetchedDevice)
        return target.FetchedDevice;
    const QVector<SelectedDevice> *selected = target.SelectedDevices;
    // The index has to lie within both SelectedCount and the vector itself, as the two are
    // separate values and at() below needs a valid position.
    if (!selected || target.MultiDeviceIndex < 1 || target.MultiDeviceIndex > target.SelectedCount
        || target.MultiDeviceIndex > selected->size())
        throw platform::Error(kSubscriptOutOfRange,
                              QStringLiteral("Subscript out of range: no selected device %1").arg(target.MultiDeviceIndex),
                              kSource);
    // MultiDeviceIndex counts from 1 and the vector from 0, so index 1 reads entry 0.
    const SelectedDevice &entry = selected->at(target.MultiDeviceIndex - 1);
    std::shared_ptr<lns::AppDevice> device = need(need(target.CurrentTemplate).AppDevices()).Item(entry.DeviceIndex);
    need(device);
    // The choice names a device by its place among the template's devices;
    // a device added or removed since then moves the others. Never write to
    // a device the user did not choose.
    if (device->Name() != entry.DeviceName)
        throw platform::Error(lns::kErrItemNotFound,
                              QStringLiteral("The chosen device \"%1\" is no longer item %2 of its template "
                                             "(the devices changed since the choice)")
                                  .arg(entry.DeviceName, QString::number(entry.DeviceIndex)),
                              kSource);
    return device;
}

CpLookupTarget LookupTarget(const DeviceAccessState &state, bool multiDeviceApply, int multiDeviceIndex,
                            std::shared_ptr<lns::AppDevice> fetchedDevice, std::shared_ptr<lns::Interface> fetchedInterface)
{
    CpLookupTarget target;
    target.CurrentDevice = state.CurrentDevice;
    target.CurrentTemplate = state.CurrentTemplate;
    target.MultiDeviceApply = multiDeviceApply;
    target.MultiDeviceIndex = multiDeviceIndex;
    // Only a pointer to the selection is kept, so the state must outlive the target and later
    // changes to the selection show through it.
    target.SelectedDevices = &state.SelectedDevices;
    target.SelectedCount = state.SelectedCount;
    target.FetchedDevice = std::move(fetchedDevice);
    target.FetchedInterface = std::move(fetchedInterface);
    return target;
}

// A null result means either that no property matched or that the user aborted; the caller cannot
// tell which from the result alone.
std::shared_ptr<lns::ConfigProperty> GetCpByTypeIndex(const QString &sPathHandle, const CpLookupTarget &target,
                                                      ui::MessageBoxes &boxes)
{
    ui::FailurePolicy policy = ui::FailurePolicy::ask(boxes, errorBox);
    // True also after Ignore, so the look-up stops only on Abort and the outputs of an ignored
    // step keep their initial values.
    const auto step = [&](const std::function<void()> &body) { return policy.run(body) != ui::StepResult::Aborted; };

    std::shared_ptr<lns::Interface> deviceInterface;
    if (!step([&] { deviceInterface = interfaceOf(target); }))
        return nullptr;
    std::shared_ptr<lns::LonMarkObjects> blocks;
    // Fetched for every path, although only "F" paths use it, so a failure here shows its box for
    // "C" and "N" paths too. If the interface step was ignored, need() throws here and the user is
    // asked again.
    if (!step([&] { blocks = need(deviceInterface).LonMarkObjects(); }))
        return nullptr;

    QString rest;
    // "F:2/C:0:12" splits into the head "F" and the rest "2/C:0:12". Further down the number "2"
    // is taken off, then the "C", which leaves "0:12" to search for.
    const QString head = SplitAt(sPathHandle, QStringLiteral(":"), rest);
    std::shared_ptr<lns::ConfigProperties> properties;
    if (head == QLatin1String("C")) {
        if (!step([&] { properties = need(deviceInterface).ConfigProperties(); }))
            return nullptr;
    } else if (head == QLatin1String("F") || head == QLatin1String("N")) {
        const QString number = SplitAt(rest, QStringLiteral("/"), rest);
        const bool block = head == QLatin1String("F");
        if (!step([&] {
                if (block) {
                    // The upper limit is one below the largest int because k + 1 is passed on;
                    // block 2 is item 3.
                    const long k = numberIn(number, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max() - 1);
                    properties = need(need(blocks).Item(int(k + 1))).ConfigProperties();
                } else {
                    const long n = numberIn(number, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
                    properties = need(need(need(deviceInterface).NetworkVariables()).Item(int(n))).ConfigProperties();
                }
            }))
            return nullptr;
        // Drops the text before the colon without comparing it, so the letter after the slash has
        // no influence on the search.
        SplitAt(rest, QStringLiteral(":"), rest);
    }

    int count = 0;
    if (!step([&] {
            // Reached with no collection when the head is none of the known letters or when the
            // step that should have fetched it was ignored. Ignoring this one as well leaves count
            // at 0, and the look-up ends with nullptr.
            if (!properties)
                throw platform::Error(kNoCollection, QStringLiteral("No collection to search for \"%1\"").arg(sPathHandle),
                                      kSource);
            count = properties->Count();
        }))
        return nullptr;
    // If the text cannot match, the loop still reads each property, so one that cannot be read is
    // reported all the same.
    const std::optional<ScopeAndType> wanted = scopeAndType(rest);
    for (int position = 1; position <= count; ++position) {
        std::shared_ptr<lns::ConfigProperty> found;
        // Each property is its own step: Retry reads the same position again and Ignore moves on
        // to the next. The match is handed out through found because a return inside the lambda
        // would only end the step.
        if (!step([&] {
                std::shared_ptr<lns::ConfigProperty> property = properties->Item(position);
                const int scope = need(property).Scope();
                const int type = property->TypeIndex();
                if (wanted && scope == wanted->scope && type == wanted->type)
                    found = property;
            }))
            return nullptr;
        if (found)
            return found;
    }
    return nullptr;
}

} // namespace device
