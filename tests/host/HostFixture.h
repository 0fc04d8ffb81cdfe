#pragma once

// A plug-in context over a temporary platform root with a small network, and
// scripted message boxes, file dialogs and shell; the process end is recorded.

#include "support/TempPlatformRoot.h"

#include "host/PlugInContext.h"
#include "platform/Error.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace lns {
class System;
}

namespace hosttest {

// The network every host test finds: "Demo" with the devices below in its
// first system, and the network interface "LON1"; "Other" with one device.
inline const QString kNetwork = QStringLiteral("Demo");
inline const QString kOtherNetwork = QStringLiteral("Other");
inline const QString kSubsystem = QStringLiteral("Sub 1");
inline const QString kDevice = QStringLiteral("Dev 1");
inline const QString kSecondDevice = QStringLiteral("Dev 2");
inline const QString kInterface = QStringLiteral("LON1");
inline const QString kProgramId = QStringLiteral("9F7C315500860401");

// Builds the networks in the platform root's LonWorks folder with an object
// server of its own (as the network tool does).
void buildNetworks(const QString &lonWorksFolder);

// Runs `work` on the first system of a network, opened by an object server of
// its own (as another program would) and closed again afterwards.
void inFirstSystem(const QString &lonWorksFolder, const QString &network,
                   const std::function<void(lns::System &system)> &work);

// Sets the registry value "Language" of the plug-in's key.
void setLanguage(const QString &language);

class HostTest : public ::testing::Test
{
protected:
    HostTest();
    ~HostTest() override;

    // A fresh context (the one before goes first).
    PlugInContext &makeContext();
    PlugInContext &context() { return *m_context; }

    TempPlatformRoot root;
    ui::ScriptedMessageBoxes boxes;
    ui::ScriptedFileDialogs dialogs;
    ui::RecordingShell shell;
    QVector<int> ends; // exit codes of every process end asked for
    std::function<void(const QString &text)> log; // the log of the next context made (none by default)
    QString lonWorksFolder;

private:
    std::unique_ptr<PlugInContext> m_context;
};

// The automation error a call raises: number and description, or {0, ""}.
struct Raised
{
    long number = 0;
    QString description;
    QString source;
};

template <typename Call>
Raised raisedBy(Call call)
{
    try {
        call();
    } catch (const platform::Error &error) {
        return Raised{error.number(), error.description(), error.source()};
    }
    return Raised{};
}

} // namespace hosttest
