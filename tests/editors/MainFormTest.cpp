#include "editors/MainForm.h"
#include "editors/MainFormLayout.h"

#include "../catalogue/QtPrinters.h"
#include "host/WindowTextTarget.h"
#include "platform/Error.h"
#include "platform/ui/controls/Form.h"
#include "platform/ui/controls/Menu.h"
#include "texts/LoadLanguageTexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;
using editors::MainForm;

namespace {

// Indexes of every member of an array, in order.
template <typename T>
std::vector<int> indexesOf(const ctl::ControlArray<T> &array)
{
    return array.indices();
}

std::vector<int> ranges(const char *text)
{
    return editors::parseIndexRanges(QString::fromLatin1(text));
}

// The main window around the form, as far as texts go: its own menus (no
// captions yet), the form's entries added to them, and the window's texts,
// which give what the window's menus do not take to the form.
struct WindowAroundTheForm
{
    explicit WindowAroundTheForm(MainForm &form)
    {
        const std::pair<const char *, ctl::Menu *> menus[] = {
            {"mnuOptionen", &first}, {"mnuClearLog", &clearLog}, {"mnuSaveLog", &saveLog},
            {"mnuSaveLogAs", &saveLogAs}, {"mnuExit", &exit}, {"mnuHilfe", &help}, {"mnuAbout", &about}};
        for (const auto &[name, menu] : menus)
            texts.addCaption(QString::fromLatin1(name), [menu](const QString &text) { menu->setCaption(text); });
        form.addMenus(first, exit, help);
        texts.setFallback(&form);
    }

    // Each menu as the user reads it: title, then entries ("-" a separator).
    static QStringList shown(const ctl::Menu &menu)
    {
        QStringList texts{menu.action()->text()};
        for (QAction *action : menu.menu()->actions())
            texts << (action->isSeparator() ? u"-"_s + action->text() : action->text());
        return texts;
    }

    ctl::Form shell{u"fMain"_s};
    ctl::Menu first{shell, QString()};
    ctl::Menu clearLog{first, QString()};
    ctl::Menu saveLog{first, QString()};
    ctl::Menu saveLogAs{first, QString()};
    ctl::Menu exit{first, QString()};
    ctl::Menu help{shell, QString()};
    ctl::Menu about{help, QString()};
    WindowTextTarget texts;
};

class MainFormTest : public ::testing::Test
{
protected:
    MainFormTest() : form(std::make_unique<MainForm>(&window)) {}

    // The page of tabData that holds `widget`, or -1.
    int pageOf(const QWidget *widget) const
    {
        for (int tab = 0; tab < form->tabData.tabs(); ++tab)
            if (form->tabData.page(tab)->isAncestorOf(widget))
                return tab;
        return -1;
    }

    QWidget window;
    std::unique_ptr<MainForm> form;
};

// The arrays exist with exactly the indexes the editors and the device tables
// address, gaps included.
TEST_F(MainFormTest, ControlArraysHaveTheirIndexRanges)
{
    struct Case
    {
        const char *name;
        std::vector<int> actual;
        const char *expected;
    };
    const Case cases[] = {
        {"txtNci", indexesOf(form->txtNci), "0-60,70-75"},
        {"txtNcielement", indexesOf(form->txtNcielement), "0-23"},
        {"txtNvi", indexesOf(form->txtNvi), "0-23"},
        {"txtNvo", indexesOf(form->txtNvo), "0-19"},
        {"txtdate", indexesOf(form->txtdate), "0-3"},
        {"txttime", indexesOf(form->txttime), "0-3"},
        {"cmb_display", indexesOf(form->cmb_display), "0-14"},
        {"cmb_nci", indexesOf(form->cmb_nci), "24,28,36"},
        {"cmb_nvi", indexesOf(form->cmb_nvi), "2,10-14"},
        {"UCPTdisplConfig", indexesOf(form->UCPTdisplConfig), "0-15"},
        {"UCPTgeneralCP1", indexesOf(form->UCPTgeneralCP1), "0-8"},
        {"UCPTgeneralCP2", indexesOf(form->UCPTgeneralCP2), "0-2"},
        {"Unit", indexesOf(form->Unit), "0-1"},
        {"cmd_Nvi_Reset", indexesOf(form->cmd_Nvi_Reset), "6-9"},
        {"UpD_nci", indexesOf(form->UpD_nci), "8-23,27,30-33,37-50,53-60,70-75,100-105,110-112"},
        {"lbl_desc", indexesOf(form->lbl_desc), "0-15"},
        {"lbldisplay", indexesOf(form->lbldisplay), "0-15"},
        {"lbl_text", indexesOf(form->lbl_text), "0-1"},
        {"lblNcback", indexesOf(form->lblNcback), "0-1"},
        {"lblNctime", indexesOf(form->lblNctime), "0-13"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, ranges(c.expected)) << c.name;
    EXPECT_EQ(form->tabData.tabs(), 15);
    EXPECT_EQ(form->PlugInStatus.panelCount(), 5);
}

// The staging boxes carry raw texts only: hidden, on no page, never focused;
// every other editor sits on a page of the tab strip.
TEST_F(MainFormTest, StagingBoxesAreHiddenAndEveryEditorIsPlaced)
{
    const std::set<std::pair<QString, int>> staging = [] {
        std::set<std::pair<QString, int>> set;
        const std::pair<const char *, const char *> hidden[] = {
            {"txtNci", "0-7,24-26,28,29,34-36,51,52"},
            {"txtNcielement", "2,3,10,11,15"},
            {"txtNvi", "0,2,10-14"},
            {"txtdate", "0"},
            {"txttime", "0"},
            {"UCPTdisplConfig", "8"},
        };
        for (const auto &[name, indexes] : hidden)
            for (int index : ranges(indexes))
                set.emplace(QString::fromLatin1(name), index);
        return set;
    }();

    const QStringList outside = {u"tabData"_s, u"RTHinweis"_s, u"Lbl_Info"_s, u"PlugInStatus"_s,
                                 u"cmdGerAuswahl"_s, u"cmdApply"_s, u"cmdCancel"_s, u"lbl_Monitoring"_s,
                                 u"chkMonitor"_s, u"lblPolling"_s, u"txtPoll"_s, u"cmd_Poll_ok"_s};
    for (const auto &[name, index] : form->controlNames()) {
        const ctl::Control *control = form->control(name, index);
        ASSERT_NE(control, nullptr) << name.toStdString() << index;
        const int page = pageOf(control->widget());
        if (staging.count({name, index}) != 0) {
            EXPECT_FALSE(control->visible()) << name.toStdString() << index;
            EXPECT_EQ(page, -1) << name.toStdString() << index;
        } else if (outside.contains(name)) {
            EXPECT_EQ(page, -1) << name.toStdString();
        } else {
            EXPECT_GE(page, 0) << name.toStdString() << " " << index << " is on no page";
        }
    }
    for (const auto &[name, index] : staging)
        EXPECT_NE(form->control(name, index), nullptr) << name.toStdString() << index;
}

// Where the editors sit: the tabs whose network variables are monitored
// together hold them, and the model-dependent frames hold what the model
// set-up takes away.
TEST_F(MainFormTest, EditorsSitOnTheirTabs)
{
    const struct
    {
        ctl::Control *control;
        int tab;
    } cases[] = {
        {&form->txtdate(1), 3},        {&form->txtNvi(1), 4},         {&form->txtNvi(3), 4},
        {&form->cmb_nvi(2), 4},        {&form->txtNvi(17), 6},        {&form->txtNvo(18), 6},
        {&form->txtNvo(0), 7},         {&form->txtNvi(6), 8},         {&form->txtNvo(10), 8},
        {&form->txtNvi(16), 9},        {&form->txtNvo(2), 9},         {&form->txtNci(70), 10},
        {&form->txtNcielement(16), 11}, {&form->cmb_nci(28), 12},     {&form->UCPTgeneralCP2(2), 12},
        {&form->UCPTgeneralCP1(8), 13}, {&form->txtNvi(23), 14},      {&form->txtNvo(19), 14},
        {&form->cmb_display(7), 1},    {&form->cmb_display(14), 5},   {&form->UCPTdisplConfig(0), 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pageOf(c.control->widget()), c.tab) << c.control->name().toStdString();

    const struct
    {
        const char *frame;
        ctl::Control *inside;
    } frames[] = {
        {"Frame19", &form->txtNvi(19)}, {"Frame20", &form->txtNci(18)}, {"Frame15", &form->cmb_display(5)},
        {"Frame15", &form->cmb_display(6)}, {"Frame7", &form->cmb_display(13)}, {"Frame26", &form->UCPTgeneralCP1(7)},
        {"Frame23", &form->txtNci(60)}, {"Frame13", &form->txttime(3)},
    };
    for (const auto &f : frames)
        EXPECT_TRUE(form->Frame(QString::fromLatin1(f.frame)).widget()->isAncestorOf(f.inside->widget()))
            << f.frame << " " << f.inside->name().toStdString();
}

// The designed properties the editors rely on: length limits, colours, the
// range table of the spin buttons, the lists no language changes.
TEST_F(MainFormTest, DesignedPropertiesAndRanges)
{
    EXPECT_EQ(form->txtNci(40).maxLength(), 3);
    EXPECT_EQ(form->txtNci(39).maxLength(), 0);
    EXPECT_EQ(form->txtNcielement(1).maxLength(), 12);
    EXPECT_EQ(form->txtNcielement(9).maxLength(), 3);
    EXPECT_EQ(form->txtNcielement(23).maxLength(), 14);
    EXPECT_EQ(form->txtNci(73).backColor(), ctl::rgb(255, 192, 192));
    EXPECT_EQ(form->txtNci(70).backColor(), ctl::rgb(192, 255, 255));
    EXPECT_EQ(form->txtNcielement(16).backColor(), ctl::rgb(192, 255, 255));
    EXPECT_EQ(form->txtNci(48).backColor(), ctl::rgb(255, 255, 255));

    const struct
    {
        int index;
        double step;
        int lower;
        int upper;
    } spins[] = {{8, 1, 0, 255},     {22, 0.5, 0, 20},  {23, 0.1, 0, 20},     {32, 0.1, -20, 20},
                 {48, 1, 0, 65500},  {58, 1, 0, 10000}, {70, 0.1, 10, 35},    {105, 1, 0, 100},
                 {110, 1, 0, 6500},  {39, 1, 0, 6553}};
    for (const auto &s : spins) {
        EXPECT_EQ(form->spinStep(s.index), s.step) << s.index;
        EXPECT_EQ(form->UpD_nci(s.index).min(), s.lower) << s.index;
        EXPECT_EQ(form->UpD_nci(s.index).max(), s.upper) << s.index;
    }
    EXPECT_THROW(form->spinStep(24), platform::Error);

    EXPECT_EQ(form->cmb_display(5).listCount(), 12);
    EXPECT_EQ(form->cmb_display(6).list(11), u"SNVT_temp_p"_s);
    EXPECT_EQ(form->cmb_nci(24).listCount(), 3);
    EXPECT_EQ(form->cmb_nci(36).list(1), u"2"_s);
    EXPECT_EQ(form->cmb_nvi(11).list(2), u"OC_STANDBY"_s);
    EXPECT_EQ(form->cmb_nvi(12).listCount(), 3);
    EXPECT_EQ(form->cmb_nvi(2).listCount(), 0);
    EXPECT_EQ(form->txtPoll.text(), u"5"_s);
    EXPECT_FALSE(form->cmd_Poll_ok.visible());
    EXPECT_FALSE(form->Timer.enabled());
    EXPECT_EQ(form->Timer.interval(), 250);

    EXPECT_EQ(form->boxes().txtNci(60), &form->txtNci(60));
    EXPECT_EQ(form->boxes().txtNci(61), nullptr);
    EXPECT_EQ(form->boxes().txtNvo(20), nullptr);
}

// The German design texts of the main window, applied once the window has
// made its controls, each meet the control they name: the form's own, the
// entries it added to the window's menus, or the window's menus. None is
// passed over.
TEST_F(MainFormTest, DesignTextsFindTheirControls)
{
    WindowAroundTheForm around(*form);
    texts::ApplyDesignTexts(u"fMain"_s, around.texts);
    EXPECT_EQ(around.texts.unknownTexts(), QStringList());
    EXPECT_EQ(form->unknownTexts(), QStringList());

    EXPECT_EQ(form->tabData.tabCaption(0), u"Gerät"_s);
    EXPECT_EQ(form->tabData.tabCaption(14), u"VAV"_s);
    EXPECT_EQ(form->cmdApply.caption(), u"&Übernehmen"_s);
    EXPECT_EQ(form->lblNc(64).caption(), u"SNVT-Typ:"_s);
    EXPECT_EQ(form->Frame(u"Frame16"_s).caption(), u"Bedientasten"_s);
    EXPECT_EQ(form->Frame(u"Frame6"_s).caption(), u"Space Comfort Controller"_s);
    EXPECT_EQ(form->cmb_display(7).listCount(), 32);
    EXPECT_EQ(form->cmb_nci(28).listCount(), 2);
    EXPECT_EQ(form->PlugInStatus.panel(5).toolTipText(), u"Monitor"_s);
}

// With English registered, the English step replaces the design texts in
// place, every one on a control of the window, and the lists read by
// position keep their order; the entries it leaves keep their design texts.
TEST_F(MainFormTest, EnglishTextsReplaceTheDesign)
{
    WindowAroundTheForm around(*form);
    texts::ApplyDesignTexts(u"fMain"_s, around.texts);
    texts::TextTables tables;
    texts::SingleWindowTexts windows(u"fMain"_s, around.texts);
    texts::LoadLanguageTextsAs(u"english"_s, texts::kFormMain, tables, &windows);
    EXPECT_EQ(around.texts.unknownTexts(), QStringList());
    EXPECT_EQ(form->unknownTexts(), QStringList());
    EXPECT_EQ(WindowAroundTheForm::shown(around.first),
              (QStringList{u"&File"_s, u"Clear Log"_s, u"&Save Log"_s, u"Save Log &As..."_s, u"-"_s,
                           u"Load Parameters"_s, u"Save Parameters"_s, u"-"_s, u"Print"_s, u"-"_s, u"Exit"_s}));
    EXPECT_EQ(WindowAroundTheForm::shown(around.help),
              (QStringList{u"&Help"_s, u"About"_s, u"Device description"_s, u"Readme"_s}));

    EXPECT_EQ(form->tabData.tabCaption(0), u"Device"_s);
    EXPECT_EQ(form->tabData.tabCaption(6), u"Switch"_s);
    EXPECT_EQ(form->lbl_desc(9).caption(), u"Pushbutton 1"_s);
    EXPECT_EQ(form->lblNc(64).caption(), u"SNVT-Typ:"_s);
    EXPECT_EQ(form->UCPTgeneralCP2(2).caption(), u"Belimo 6-way valve (Set SCPTnumValves to 1!!!):"_s);
    EXPECT_EQ(form->cmdGerAuswahl.toolTipText(), u"shows a list with all devices of the same program-id "_s);
    EXPECT_EQ(form->lblPolling.caption(), u"Pollinterval (s):"_s);
    EXPECT_EQ(form->PlugInStatus.panel(1).toolTipText(), u"Devicename"_s);
    EXPECT_EQ(form->PlugInStatus.panel(5).toolTipText(), u"Monitor"_s);
    EXPECT_EQ(form->cmb_display(12).list(11), u" 0x16 Fan stage Plus with toggle-function"_s);
    EXPECT_EQ(form->cmb_display(14).list(31), u"0x45 Automatic - open-contact - Switch[3]"_s);
    const QStringList hvac = {u"HVAC_AUTO"_s, u"HVAC_HEAT"_s, u"HVAC_COOL"_s, u"HVAC_OFF"_s};
    ASSERT_EQ(form->cmb_nci(28).listCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->cmb_nci(28).list(i), hvac[i]);
    EXPECT_FALSE(form->RTHinweis.text().isEmpty());
}

// The form's menu entries go between the log entries and Exit, and after
// About, with their separators, and read as designed.
TEST_F(MainFormTest, MenuEntriesJoinTheWindowsMenus)
{
    WindowAroundTheForm around(*form);
    texts::ApplyDesignTexts(u"fMain"_s, around.texts);

    EXPECT_EQ(WindowAroundTheForm::shown(around.first),
              (QStringList{u"&Datei"_s, u"Clear Log"_s, u"&Save Log"_s, u"Save Log &As..."_s, u"-"_s,
                           u"Parameter laden"_s, u"Parameter speichern"_s, u"-"_s, u"Drucken"_s, u"-"_s,
                           u"B&eenden"_s}));
    EXPECT_EQ(WindowAroundTheForm::shown(around.help),
              (QStringList{u"&Hilfe"_s, u"About"_s, u"Gerätebeschreibung"_s, u"Readme"_s}));
    EXPECT_EQ(form->mnuDrucken().caption(), u"Drucken"_s);
}

// Going away with the focus in one of its boxes, the form reports no lost
// focus to handlers whose editors may be gone before it.
TEST_F(MainFormTest, NoFocusReportsWhileTheFormGoes)
{
    window.resize(900, 700);
    window.show();
    form->tabData.setTab(12);
    bool reported = false;
    form->txtNci(38).onLostFocus = [&reported] { reported = true; };
    form->txtNci(38).setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form->txtNci(38).hasFocus());
    form.reset();
    EXPECT_FALSE(reported);
}

// A malformed layout table is refused with a message that names the fault.
TEST(MainFormLayoutTest, MalformedTablesAreRefused)
{
    const char *bad[] = {
        R"j({"tabs": [{"tab": 0, "columns": [[{"frame": "F", "grid": [["txtNci(1-2)"]]}]]}]})j",
        R"j({"tabs": [{"tab": 0, "columns": [[{"frame": "F"}]]}]})j",
        R"j({"props": [{"controls": "txtNci(3)", "backColor": "red"}]})j",
        R"j({"spins": {"rows": [[8, 0, 0, 10]]}})j",
        R"j({"tabs": )j",
        R"j({"tabs": [{"tab": 2, "columns": [[{"frame": "F", "grid": [[{"caption": "lbldisplay(8)"}]]}]]}]})j",
        R"j({"tabs": [{"tab": 2, "columns": [[{"frame": "F", "grid": [[{"under": [["°C", "Unit(0)"]]}]]}]]}]})j",
        R"j({"tabs": [{"tab": 2, "columns": [[{"frame": "F", "grid": [[{"caption": "lbldisplay(8)",
             "under": [["°C"]]}]]}]]}]})j",
        R"j({"tabs": [{"tab": 2, "columns": [[{"frame": "F", "grid": [[{"caption": "lbldisplay(8)",
             "under": [["°C", "Unit(0)"]], "rows": 0}]]}]]}]})j",
    };
    for (const char *json : bad)
        EXPECT_THROW(editors::FormLayout::parse(json), platform::Error) << json;
    EXPECT_EQ(ranges("0-2,5"), (std::vector<int>{0, 1, 2, 5}));
    EXPECT_THROW(ranges("3-1"), platform::Error);
    // A range to the largest integer would never end.
    EXPECT_THROW(ranges("2147483647"), platform::Error);
    const editors::ControlRef ref = editors::parseControlRef(u"lblNc(11)=SCPTmaxOut [%]:"_s);
    EXPECT_EQ(ref.name, u"lblNc"_s);
    EXPECT_EQ(ref.index, 11);
    EXPECT_EQ(ref.caption.value_or(QString()), u"SCPTmaxOut [%]:"_s);
}

} // namespace
