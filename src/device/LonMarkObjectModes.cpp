/*
 * Sets the mode of each LonMark object of a device to the scope of the resource file in which its
 * profile is found. DrfLookUp reads the program ID and objects, opens the resource catalog in the
 * LonWorks folder, then searches for each object from the most specific scope downwards. Failing
 * steps ask the user; giving up closes the catalog together with the progress and splash windows.
 */
#include "device/LonMarkObjectModes.h"

#include "device/DeviceContext.h"
#include "device/NeedObject.h"
#include "host/CRegistry.h"
#include "platform/Error.h"
#include "platform/lns/Lns.h"
#include "platform/resources/ResourceCatalog.h"
#include "platform/ui/FailurePolicy.h"
#include "platform/ui/MessageBoxes.h"
#include "texts/TextTables.h"

#include <QString>

namespace device {

namespace {

// MsgText entry of the status line.
constexpr int kMsgDrfLookUp = 7;

// The scopes tried, most specific first, while the scope is above this.
constexpr int kFirstScope = 6;
// Together with kFirstScope this gives the scopes 6, 5, 4 and 3; scope 2 is no longer tried.
constexpr int kLastScopeBelow = 2;
// Look-up and file arguments.
constexpr int kReserved = 0;

const QString kStepName = QStringLiteral("DRFLOOKUP");
const QString kBoxTitle = QStringLiteral("fMain in DrfLookUp(fMain)");
const QString kCloseFailed = QStringLiteral("Error closing the catalog");

template <typename T>
T &need(const std::shared_ptr<T> &object)
{
    return NeedObject(object, QStringLiteral("fMain"), QStringLiteral("Object variable or With block variable not set"));
}

} // namespace

// Returns false when the user aborts or the catalog does not open. An object whose profile is
// found in no scope keeps its mode and does not count as a failure.
bool DrfLookUp(const std::shared_ptr<lns::AppDevice> &device, DrfLookUpContext &context)
{
    ui::FailurePolicy policy = ui::FailurePolicy::ask(context.boxes, [](const ui::Failure &failure) {
        return ui::MessageRequest{failure.description + kStepName, ui::MsgButtons::AbortRetryIgnore,
                                  ui::MsgIcon::Critical, 1, kBoxTitle};
    });
    // Only Abort yields false. An ignored failure counts as passed and leaves the step's variable
    // at its initial value, so those initial values decide what happens next.
    const auto step = [&policy](const std::function<void()> &run) {
        return policy.run(run) != ui::StepResult::Aborted;
    };

    resources::ResourceCatalog catalog(context.instrumentation);
    resources::ResourceFile file(context.instrumentation);
    // Works on file, which therefore has to be declared before it.
    resources::ResourceProfileLookup profiles(file, context.instrumentation);
    long handle = 0;
    bool catalogOpen = false;

    const auto closeCatalog = [&] {
        if (!catalogOpen)
            return;
        // Cleared before the call, so the catalog is closed at most once. A failing close is
        // reported but does not change the result.
        catalogOpen = false;
        if (catalog.Close(handle) != resources::kOk)
            context.boxes.ask(kCloseFailed, ui::MsgButtons::Ok, ui::MsgIcon::Critical);
    };
    // Returns false so that every early exit can be written as "return abandon()".
    const auto abandon = [&] {
        closeCatalog();
        context.host.closeProgressAndSplash();
        return false;
    };

    QString programId;
    std::shared_ptr<lns::LonMarkObjects> objects;
    QString lonWorks;
    if (!step([&] { context.host.setProgressStatus(context.texts.MsgText.at(kMsgDrfLookUp)); })
        || !step([&] { programId = need(device).ProgramId(); })
        || !step([&] { objects = need(need(device).Interface()).LonMarkObjects(); })
        || !step([&] {
               lonWorks = CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"),
                                                     QStringLiteral("LonWorks Path"));
           }))
        return abandon();
    // Starts as failed, so an ignored exception in Open is not taken for an open catalog.
    long status = resources::kFailed;
    // With the registry value C:\LonWorks the catalog is opened in C:\LonWorks\Types.
    if (!step([&] { status = catalog.Open(lonWorks + QStringLiteral("\\Types"), resources::kModeRead, handle); }))
        return abandon();
    if (status != resources::kOk)
        return abandon();
    catalogOpen = true;

    // If reading the count is ignored, it stays 0: the loop is skipped and the function still
    // succeeds.
    int count = 0;
    if (!step([&] { count = need(objects).Count(); }))
        return abandon();
    for (int position = 1; position <= count; ++position) {
        std::shared_ptr<lns::LonMarkObject> object;
        int profile = 0;
        if (!step([&] { object = need(objects).Item(position); }) || !step([&] { profile = need(object).TypeIndex(); }))
            return abandon();
        bool found = false;
        // The first scope holding the profile wins: if scope 6 has no file and the file of scope 5
        // has the profile, the mode becomes 5 and scopes 4 and 3 are not looked at.
        for (int scope = kFirstScope; scope > kLastScopeBelow && !found; --scope) {
            QString fileName;
            long value = 0;
            long extra = 0;
            // Reset for each scope, so an ignored look-up cannot inherit the success of the
            // previous one.
            status = resources::kFailed;
            if (!step([&] {
                    status = catalog.Lookup(handle, programId, scope, resources::kKindProfiles, kReserved, fileName,
                                            value, extra);
                }))
                return abandon();
            if (status != resources::kOk)
                continue;
            long fileHandle = 0;
            bool opened = false;
            // Retry goes round again, Ignore leaves the loop with opened still false and moves on
            // to the next scope, Abort ends everything.
            while (!opened) {
                opened = file.Open(fileName, resources::kKindProfiles, value, kReserved, fileHandle) == resources::kOk;
                if (opened)
                    break;
                file.Close(fileHandle);
                const ui::MsgAnswer answer =
                    context.boxes.ask(kStepName, ui::MsgButtons::AbortRetryIgnore, ui::MsgIcon::Critical, kBoxTitle);
                if (answer == ui::MsgAnswer::Abort)
                    return abandon();
                if (answer == ui::MsgAnswer::Ignore)
                    break;
            }
            if (!opened)
                continue;
            long findStatus = resources::kNotFound;
            bool goOn = step([&] { findStatus = profiles.Find(fileHandle, profile); });
            if (goOn && findStatus == resources::kOk) {
                // Set before the mode is written: if setMode fails and is ignored, no less
                // specific scope is tried instead.
                found = true;
                goOn = step([&] { need(object).setMode(scope); }) && step([&] {
                           context.host.setProgressStatus(QStringLiteral("Set ") + need(object).Name() +
                                                          QStringLiteral(" mode = ") + QString::number(scope));
                       });
            }
            // Comes before the test of goOn, so the file is closed on an abort too.
            file.Close(fileHandle);
            if (!goOn)
                return abandon();
        }
    }

    // Unlike abandon, success leaves the progress and splash windows open for the device reading
    // that follows.
    closeCatalog();
    return true;
}

} // namespace device
