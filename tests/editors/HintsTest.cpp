/*
 * Checks which hint requests the form makes when an editor gets the focus or the tab changes, and
 * what is logged when such a request throws. ConnectHints ties the form to a recording host, so a
 * test acts on the controls and then compares the host's list of calls or log rows with the
 * expected strings. The comparison covers the whole list, so an extra, absent or reordered request
 * fails the test. The list fills up across steps, so it has to be cleared between set-up and the
 * action under test.
 */
#include "editors/Hints.h"

#include "editors/MainForm.h"
#include "platform/Error.h"

#include "catalogue/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Records every request; fails where a test says so.
class FakeHintHost : public editors::HintHost
{
public:
    void RequestHint(const QString &section, int row) override
    {
        // Thrown before anything is recorded, so a failed request leaves no entry in calls. The
        // message text matters: it comes back as the first part of the logged row.
        if (!hasDevice)
            throw platform::Error(91, u"Object variable not set"_s);
        // An empty section is written as "-", which gives entries such as "hint - 0".
        calls << QStringLiteral("hint %1 %2").arg(section.isEmpty() ? u"-"_s : section).arg(row);
    }
    void FetchNetworkVariables() override
    {
        if (!hasNetworkVariables)
            throw platform::Error(424, u"Object required"_s);
        calls << u"fetch"_s;
    }
    bool InputBound(int row) override
    {
        // The question is recorded whatever the answer, so tests can see the order of questions
        // and hints.
        calls << QStringLiteral("bound? %1").arg(row);
        return boundRows.contains(row);
    }
    void MonitorOn() override { calls << u"monitor on"_s; }
    void LogError(const QString &text) override { log << text; }

    bool hasDevice = true;
    bool hasNetworkVariables = true;
    QList<int> boundRows;
    QStringList calls;
    QStringList log;
};

class HintsTest : public ::testing::Test
{
protected:
    HintsTest() : form(std::make_unique<editors::MainForm>(&window))
    {
        // Member initialisation is over when the constructor body runs, so the host is complete
        // here although it is declared last.
        editors::ConnectHints(*form, host);
        window.resize(1200, 800);
        window.show();
        form->tabData.setTabEnabled(14, true);
    }

    // Gives `control` the focus the way a user does, on the tab that holds it.
    void focus(ctl::Control &control, int tab)
    {
        // The tab comes first because a control on a hidden page cannot take the focus.
        form->tabData.setTab(tab);
        // Parks the focus elsewhere, so the later setFocus is a real change even if the control
        // already had it.
        form->cmdGerAuswahl.setFocus();
        QApplication::processEvents();
        // Drops what the tab switch and the parking recorded; only the requests of the focus
        // change under test remain.
        host.calls.clear();
        host.log.clear();
        control.setFocus();
        QApplication::processEvents();
    }

    QWidget window;
    std::unique_ptr<editors::MainForm> form;
    FakeHintHost host;
};

// Each editor asks for the hint of its row.
TEST_F(HintsTest, FocusShowsTheRowOfTheEditor)
{
    // The row is often not the control's own index, and several editors can share one:
    // txtNcielement(5) asks for Nci 3, while both UCPTdisplConfig(3) and Unit(1) ask for Nci 7.
    const struct
    {
        ctl::Control *control;
        int tab;
        const char *expected;
    } cases[] = {
        {&form->cmb_display(1), 3, "hint Nci 0"},      {&form->cmb_display(5), 4, "hint Nci 2"},
        {&form->cmb_display(6), 4, "hint Nci 4"},      {&form->cmb_display(9), 1, "hint Nci 6"},
        {&form->cmb_display(13), 5, "hint Nci 6"},     {&form->cmb_nci(28), 12, "hint Nci 28"},
        {&form->cmb_nvi(11), 8, "hint Nvi 11"},        {&form->UCPTdisplConfig(3), 2, "hint Nci 7"},
        {&form->Unit(1), 2, "hint Nci 7"},             {&form->UCPTgeneralCP1(4), 13, "hint Nci 29"},
        {&form->UCPTgeneralCP2(2), 12, "hint Nci 52"}, {&form->txtNci(72), 10, "hint Nci 35"},
        {&form->txtNci(38), 12, "hint Nci 38"},        {&form->txtNcielement(1), 4, "hint Nci 1"},
        {&form->txtNcielement(5), 4, "hint Nci 3"},    {&form->txtNcielement(9), 4, "hint Nci 5"},
        {&form->txtNcielement(13), 11, "hint Nci 25"}, {&form->txtNcielement(20), 11, "hint Nci 26"},
        {&form->txtNcielement(22), 2, "hint Nci 51"},  {&form->txtNvi(6), 8, "hint Nvi 6"},
        {&form->txtdate(2), 3, "hint Nvi 0"},          {&form->txttime(3), 3, "hint Nvi 0"},
        {&form->txtNvo(13), 9, "hint Nvo 13"},
    };
    for (const auto &c : cases) {
        focus(*c.control, c.tab);
        EXPECT_EQ(host.calls, QStringList{QString::fromLatin1(c.expected)}) << c.control->name().toStdString();
    }
}

// Without a device the text boxes log the failure with their handler's name,
// the lists and check boxes end silently.
TEST_F(HintsTest, FailedRequestsAreLoggedByTextBoxesOnly)
{
    host.hasDevice = false;
    // The handler name in the row need not match the control: txtNcielement logs as
    // txtNci_GotFocus and txttime as txtNvi_GotFocus. Spacing counts too, as the txtNvo row has
    // two blanks before the name.
    const struct
    {
        ctl::Control *control;
        int tab;
        const char *logged; // nullptr: nothing
    } cases[] = {
        {&form->txtNci(9), 2, "Object variable not set txtNci_GotFocus"},
        {&form->txtNcielement(16), 11, "Object variable not set txtNci_GotFocus"},
        {&form->txtNvi(1), 4, "Object variable not set txtNvi_GotFocus"},
        {&form->txttime(1), 3, "Object variable not set txtNvi_GotFocus"},
        {&form->txtNvo(1), 8, "Object variable not set  txtNvo_GotFocus(fMain)"},
        {&form->cmb_display(0), 3, nullptr},
        {&form->UCPTdisplConfig(0), 2, nullptr},
    };
    for (const auto &c : cases) {
        focus(*c.control, c.tab);
        if (c.logged)
            EXPECT_EQ(host.log, QStringList{QString::fromLatin1(c.logged)}) << c.control->name().toStdString();
        else
            EXPECT_TRUE(host.log.isEmpty()) << c.control->name().toStdString();
    }
}

// A tab switch: set-up requests, the warning on tab 4 for a bound changeable
// input, monitoring moved while the check box is ticked.
TEST_F(HintsTest, TabSwitch)
{
    // A bound row brings its warning directly after its own question. With row 3 bound, "hint Tab
    // 0" stands between "bound? 3" and "bound? 4"; with row 4 bound it follows both. "monitor on"
    // comes just before the last hint.
    const struct
    {
        int tab;
        QList<int> bound;
        bool monitor;
        QStringList expected;
    } cases[] = {
        {8, {}, false, {u"fetch"_s, u"hint - 0"_s, u"hint - 0"_s}},
        {8, {}, true, {u"fetch"_s, u"hint - 0"_s, u"monitor on"_s, u"hint - 0"_s}},
        {4, {}, false, {u"fetch"_s, u"bound? 3"_s, u"bound? 4"_s, u"hint - 0"_s}},
        {4, {4}, false, {u"fetch"_s, u"bound? 3"_s, u"bound? 4"_s, u"hint Tab 0"_s, u"hint - 0"_s}},
        {4, {3}, true, {u"fetch"_s, u"bound? 3"_s, u"hint Tab 0"_s, u"bound? 4"_s, u"monitor on"_s, u"hint - 0"_s}},
    };
    for (const auto &c : cases) {
        // Consecutive cases use the same tab, so another one is selected first to make the switch
        // below a real change.
        form->tabData.setTab(c.tab == 0 ? 1 : 0);
        host.boundRows = c.bound;
        form->chkMonitor.setValue(c.monitor ? 1 : 0);
        // Cleared after the preparation, since leaving the tab and setting the check box may
        // record calls of their own.
        host.calls.clear();
        form->tabData.setTab(c.tab);
        EXPECT_EQ(host.calls, c.expected) << c.tab;
    }
}

// A failing tab switch leaves one log row and does not restart monitoring.
TEST_F(HintsTest, FailingTabSwitchIsLogged)
{
    // Ticked so that a switch that succeeds would record "monitor on"; otherwise its absence below
    // would prove nothing.
    form->chkMonitor.setValue(1);
    host.hasNetworkVariables = false;
    form->tabData.setTab(4);
    EXPECT_EQ(host.log, QStringList{u"Object required tabData(fMain)"_s});
    EXPECT_FALSE(host.calls.contains(u"monitor on"_s));
}

} // namespace
