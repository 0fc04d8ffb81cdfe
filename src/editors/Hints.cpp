/*
 * Turns focus and tab events of the form into hint requests. A table maps groups of controls to a
 * section and a row; ConnectHints expands each entry into single controls and hangs a closure on
 * every one it finds. The closures and the tab handler keep references to the host, and the latter
 * also to the form, so both must outlive these connections. A std::exception thrown by a request
 * ends inside the handler, where it is logged or dropped.
 */
#include "editors/Hints.h"

#include "editors/MainForm.h"
#include "editors/MainFormLayout.h"
#include "platform/Error.h"

#include <exception>
#include <functional>

namespace editors {

namespace {

// The text of an error as the log list shows it.
QString errorText(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for other exception types, which then fall
    // through to what().
    if (const auto *platformError = dynamic_cast<const platform::Error *>(&error))
        return platformError->description();
    return QString::fromLocal8Bit(error.what());
}

// The hint of an editor: its section, its row (-1: the editor's own index)
// and what a failure writes into the log list after the error text (nothing
// for the editors that end silently).
struct FocusHint
{
    const char *control;
    const char *indexes;  // empty: every member
    const char *section;
    int row;
    const char *logSuffix;
};

constexpr int kOwnIndex = -1;
constexpr const char *kSilent = nullptr;

// Editors of one property share a row: focus on txtNcielement box 5 asks for Nci row 3, while
// txtNci box 42 falls under kOwnIndex and asks for row 42. Element boxes 2, 3, 10, 11 and 15 are
// in no entry and get no focus handler here.
const FocusHint kFocusHints[] = {
    {"cmb_display", "0-4", "Nci", 0, kSilent},
    {"cmb_display", "5", "Nci", 2, kSilent},
    {"cmb_display", "6", "Nci", 4, kSilent},
    {"cmb_display", "7-14", "Nci", 6, kSilent},
    {"cmb_nci", "", "Nci", kOwnIndex, kSilent},
    {"cmb_nvi", "", "Nvi", kOwnIndex, kSilent},
    {"UCPTdisplConfig", "", "Nci", 7, kSilent},
    {"Unit", "", "Nci", 7, kSilent},
    {"UCPTgeneralCP1", "", "Nci", 29, kSilent},
    {"UCPTgeneralCP2", "", "Nci", 52, kSilent},
    {"txtNci", "70-75", "Nci", 35, " txtNci_GotFocus"},
    {"txtNci", "0-60", "Nci", kOwnIndex, " txtNci_GotFocus"},
    {"txtNcielement", "0,1", "Nci", 1, " txtNci_GotFocus"},
    {"txtNcielement", "4-6", "Nci", 3, " txtNci_GotFocus"},
    {"txtNcielement", "7-9", "Nci", 5, " txtNci_GotFocus"},
    {"txtNcielement", "12-14", "Nci", 25, " txtNci_GotFocus"},
    {"txtNcielement", "16-21", "Nci", 26, " txtNci_GotFocus"},
    {"txtNcielement", "22,23", "Nci", 51, " txtNci_GotFocus"},
    {"txtNvi", "", "Nvi", kOwnIndex, " txtNvi_GotFocus"},
    {"txtdate", "1-3", "Nvi", 0, " txtNvi_GotFocus"},
    {"txttime", "1-3", "Nvi", 0, " txtNvi_GotFocus"},
    {"txtNvo", "", "Nvo", kOwnIndex, "  txtNvo_GotFocus(fMain)"},
};

constexpr int kExternalValuesTab = 4;
constexpr int kChangeableInputs[] = {3, 4};

void tabData_Click(MainForm &form, HintHost &host)
{
    try {
        // A failed fetch goes straight to the catch block, so neither a hint nor monitoring is
        // requested for the new tab.
        host.FetchNetworkVariables();
        if (form.tabData.tab() == kExternalValuesTab) {
            for (int row : kChangeableInputs)
                if (host.InputBound(row))
                    host.RequestHint(QStringLiteral("Tab"), 0);
        } else {
            host.RequestHint(QString(), 0);
        }
        if (form.chkMonitor.value() == ctl::CheckBox::Checked)
            host.MonitorOn();
        host.RequestHint(QString(), 0);
    } catch (const std::exception &error) {
        host.LogError(errorText(error) + QStringLiteral(" tabData(fMain)"));
    }
}

} // namespace

void ConnectHints(MainForm &form, HintHost &host)
{
    for (const FocusHint &hint : kFocusHints) {
        const QString name = QString::fromLatin1(hint.control);
        std::vector<int> indexes;
        // An empty list is expanded to the members the form holds at this moment, so the form must
        // be built before this runs.
        if (*hint.indexes == '\0') {
            for (const auto &[controlName, index] : form.controlNames())
                if (controlName == name)
                    indexes.push_back(index);
        } else {
            indexes = parseIndexRanges(QString::fromLatin1(hint.indexes));
        }
        for (int index : indexes) {
            ctl::Control *control = form.control(name, index);
            if (!control)
                continue;
            const QString section = QString::fromLatin1(hint.section);
            const int row = hint.row == kOwnIndex ? index : hint.row;
            const char *suffix = hint.logSuffix;
            // Section, row and suffix are copied because the loop's locals are gone by the first
            // focus; the suffix can stay a bare pointer since it names a string literal.
            control->onGotFocus = [&host, section, row, suffix] {
                try {
                    host.RequestHint(section, row);
                } catch (const std::exception &error) {
                    if (suffix)
                        host.LogError(errorText(error) + QString::fromLatin1(suffix));
                }
            };
        }
    }
    form.tabData.onClick = [&form, &host](int) { tabData_Click(form, host); };
}

} // namespace editors
