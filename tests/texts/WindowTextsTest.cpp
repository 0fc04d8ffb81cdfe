/*
 * Checks which texts a load writes into windows, in which order, and what remains after a failure.
 * FakeWindows stands in for the real windows: it keeps captions, tool tips, lists and a journal of
 * operations, and calls hooks during the load so that a test can look at the tables at that
 * moment. English texts are written by the load, whereas most German ones are already there from
 * design(), which therefore has to run before a load whose German captions are compared. Hooks
 * must likewise be set before the load starts.
 */
#include "texts/LoadLanguageTexts.h"

#include "FakeWindows.h"
#include "TextsTestSupport.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;
using texts::LoadLanguageTextsAs;
using texts::TextTables;

namespace {

// Separates the lines of the greeting in the hint pane.
const QString kCrLf = u"\r\n"_s;

// The function code that a key-function list position stands for.
int functionCode(int position)
{
    // The codes run in blocks with gaps between them, so the position alone is not the code.
    // Positions 0 to 4 map to themselves, 5 to 13 to 0x10 to 0x18, 14 to 17 to 0x20 to 0x23, 18 to
    // 25 to 0x30 to 0x37, and 26 to 31 to 0x40 to 0x45.
    if (position == 0)
        return 0x00;
    if (position <= 4)
        return position;
    // Subtracts the first position of the block: position 11 gives 0x10 + 11 - 5 = 0x16.
    if (position <= 13)
        return 0x10 + position - 5;
    if (position <= 17)
        return 0x20 + position - 14;
    if (position <= 25)
        return 0x30 + position - 18;
    // Has no upper check; callers stay within the 32 positions, the last of which, 31, gives 0x45.
    return 0x40 + position - 26;
}

// Spells out the padding of expected captions as a number, because long runs of blanks are hard to
// count in a literal.
QString blanks(int count)
{
    return QString(count, u' ');
}

// Shares one set of windows and tables between a test and its hooks, and runs in both languages.
class MainWindowTexts : public EachLanguage
{
protected:
    // Runs before each test body and puts the design texts in place; the German captions compared
    // below come from there, not from the load.
    void SetUp() override { windows.design(); }

    void load(const QString &languageName) { LoadLanguageTextsAs(languageName, texts::kFormMain, tables, &windows); }

    FakeWindow &main() { return windows[u"fMain"_s]; }

    // A member, so that a hook can inspect it while load() is still filling it.
    TextTables tables;
    FakeWindows windows;
};

// The lists keep their positions in both languages: every key-function list
// holds 32 items whose first four characters are the code of their position.
TEST_P(MainWindowTexts, ListsKeepTheirPositions)
{
    load(GetParam());
    FakeWindow &w = main();
    EXPECT_EQ(w.listErrors, 0);
    // Eight lists, one per key function, with the same order of codes in each.
    for (int combo = 7; combo <= 14; ++combo) {
        const QStringList items = w.lists[FakeWindow::key(u"cmb_display"_s, combo)];
        // Stops the test on a wrong size, since the loop below indexes 32 items and would run past
        // a shorter list.
        ASSERT_EQ(items.size(), 32) << combo;
        for (int i = 0; i < 32; ++i) {
            SCOPED_TRACE(::testing::Message() << "cmb_display " << combo << " item " << i);
            const QString item = items[i];
            // Trims first because one item starts with a blank. The code is padded to two
            // hexadecimal digits, so position 1 expects "0x01" and position 5 "0x10".
            EXPECT_EQ(item.trimmed().left(4), u"0x%1"_s.arg(functionCode(i), 2, 16, QLatin1Char('0')));
            // From position 26 on, where the codes start at 0x40, an item names a switch. The
            // number repeats after four lists: combos 7 to 10 expect 0 to 3, and so do 11 to 14.
            if (i >= 26) {
                EXPECT_TRUE(item.endsWith(u" - Switch[%1]"_s.arg((combo - 7) % 4)));
            }
            // Exactly one item has a leading blank: position 11, code 0x16, of combo 12 in
            // English. Any other leading blank, or the loss of this one, fails.
            EXPECT_EQ(item.startsWith(u' '), english() && combo == 12 && i == 11);
        }
    }
    // For the shorter lists only the number of items is checked, not their wording.
    for (auto [combo, count] : {std::pair{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 2}})
        EXPECT_EQ(w.lists[FakeWindow::key(u"cmb_display"_s, combo)].size(), count) << combo;
    EXPECT_EQ(w.lists[FakeWindow::key(u"cmb_nci"_s, 28)],
              QStringList({u"HVAC_AUTO"_s, u"HVAC_HEAT"_s, u"HVAC_COOL"_s, u"HVAC_OFF"_s}));
}

struct CaptionCase
{
    // Array members carry their index in parentheses, as in "lbl_desc(3)"; tabs and panels follow
    // their parent after a dot.
    QString control; // as FakeWindow keys it
    QString english;
    QString german;
};

// Compares the state after the load, whichever way a text got there: written by the load in
// English, left over from the design in German.
TEST_P(MainWindowTexts, CaptionsAndToolTips)
{
    load(GetParam());
    FakeWindow &w = main();
    const CaptionCase captions[] = {
        {u"tabData.tab0"_s, u"Device"_s, u"Gerät"_s},
        {u"tabData.tab4"_s, u"External values"_s, u"Externe Werte"_s},
        {u"tabData.tab6"_s, u"Switch"_s, u"Switch"_s},
        {u"tabData.tab10"_s, u"SCC setpoints"_s, u"SCC Sollwerte"_s},
        {u"tabData.tab13"_s, u"SCC nviOccManCmd"_s, u"SCC nviOccManCmd"_s},
        {u"lbl_desc(3)"_s, u"Pushbutton"_s + blanks(7) + u"1"_s + blanks(11) + u"2"_s + blanks(11) + u"3"_s + blanks(10) + u"4"_s,
         u"Bedientaste"_s + blanks(6) + u"1"_s + blanks(11) + u"2"_s + blanks(11) + u"3"_s + blanks(10) + u"4"_s},
        {u"lbldisplay(8)"_s, u"Unit temperature"_s + blanks(22) + u"°C"_s + blanks(10) + u"°F"_s + blanks(7),
         u"Maßeinheit Temperatur"_s + blanks(12) + u"°C"_s + blanks(10) + u"°F"_s + blanks(6)},
        {u"lbl_text(0)"_s, u"Raw 1:"_s, u"Zeile 1:"_s},
        {u"Frame10"_s, u"Switch[0] - Digital input 1 / Pushbutton 1"_s, u"Switch[0] - Digital Eingang 1 / Bedientaste 1 "_s},
        {u"UCPTgeneralCP1(3)"_s, u"Set fan stage to AUTO:"_s, u"Lüfterstufe auf \"Auto\" setzen:"_s},
        {u"UCPTgeneralCP1(2)"_s, u"Reset setpoint-offset:"_s, u"Sollwertoffset zurücksetzen:"_s},
        {u"cmdApply"_s, u"A&pply"_s, u"&Übernehmen"_s},
        {u"cmdGerAuswahl"_s, u"&Device selection"_s, u"&Geräteauswahl"_s},
        {u"lblPolling"_s, u"Pollinterval (s):"_s, u"Pollintervall [s]:"_s},
        {u"mnuExit"_s, u"Exit"_s, u"B&eenden"_s},
        {u"mnuSaveLog"_s, u"&Save Log"_s, u"&Save Log"_s},
    };
    for (const CaptionCase &c : captions)
        EXPECT_EQ(w.captions.value(c.control), english() ? c.english : c.german) << c.control.toStdString();

    // Kept apart from the captions because the fake stores tool tips in a map of their own, under
    // the same kind of key.
    const CaptionCase toolTips[] = {
        {u"cmdGerAuswahl"_s, u"shows a list with all devices of the same program-id "_s,
         u"zeigt alle Geräte im Netzwerk mit der entspr. ProgId an"_s},
        {u"PlugInStatus.panel1"_s, u"Devicename"_s, u"Gerät"_s},
        {u"PlugInStatus.panel5"_s, u"Monitor"_s, u"Monitor"_s},
    };
    for (const CaptionCase &c : toolTips)
        EXPECT_EQ(w.toolTips.value(c.control), english() ? c.english : c.german) << c.control.toStdString();
}

// The greeting goes into the hint pane after the message tables and before
// the hint tables, in both languages.
TEST_P(MainWindowTexts, GreetingComesBetweenMessagesAndHints)
{
    // Set by the hook and tested at the end; without it the test would pass even if the greeting
    // were never written.
    bool checked = false;
    // Runs on each window operation during the load; the entry names the window, the operation and
    // the control.
    windows.onOperation = [&](const QString &entry) {
        if (entry != u"fMain text RTHinweis"_s)
            return;
        checked = true;
        // 50 is the highest filled index of MsgText, so text there while the first NviHint is
        // still empty places the greeting between the two.
        EXPECT_FALSE(tables.MsgText[50].isEmpty());
        EXPECT_TRUE(tables.NviHint[0].isEmpty());
    };
    load(GetParam());
    EXPECT_TRUE(checked);
    // Joining turns the empty strings into blank lines: two line breaks come before the first
    // sentence and two stand between the sentences.
    const QStringList english = {QString(), QString(),
                                 u"If you want some informations about a Networkvariable, then  feel free and click in "
                                 u"the Textbox."_s,
                                 QString(),
                                 u"The whole Kalvorine Team wish you a lot of fun by using this tool,which helps to save "
                                 u"your time. "_s};
    const QStringList german = {QString(), QString(),
                                u"Wenn Sie Informationen über eine Netzwerkvariable wünschen, dann klicken Sie in das "
                                u"entsprechende Textfeld."_s,
                                QString(), u"Das Kalvorine Team wünscht: viel Spass beim parametrieren!"_s};
    // The local list named english hides the member function, hence the explicit this.
    EXPECT_EQ(main().texts.value(u"RTHinweis"_s), (this->english() ? english : german).join(kCrLf));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MainWindowTexts, ::testing::Values(u"english"_s, u"german"_s));

// In English the main window gets its texts before any table is filled, and
// the transfer status window loads (hidden) with its caption once the
// message texts its load copies are there.
TEST(MainWindowOrder, EnglishWindowTextsThenTablesThenStatusWindow)
{
    TextTables tables;
    FakeWindows windows;
    windows.design();
    QStringList statusLabels;
    // Captures the tables at the moment a window is first used, which the finished tables could no
    // longer show.
    windows.onFirstUse = [&](const QString &name) {
        if (name == u"fMain"_s) {
            EXPECT_TRUE(tables.RegistrationText[0].isEmpty());
        }
        // Copies the texts at that moment. If the status window were used before MsgText was
        // filled, the copies would be blank and the comparison after the load would fail.
        if (name == u"fStatus"_s) // its load handler copies four messages into its labels
            statusLabels = {tables.MsgText[40], tables.MsgText[41], tables.MsgText[42], tables.MsgText[47]};
    };
    windows.onOperation = [&](const QString &entry) {
        // An empty MsgText 0 during these operations proves that tabs and captions are written
        // before the message tables.
        if (entry.startsWith(u"fMain tab"_s) || entry.startsWith(u"fMain caption"_s)) {
            EXPECT_TRUE(tables.MsgText[0].isEmpty()) << entry.toStdString();
        }
        // Together with the labels above, this puts the status window after the messages and
        // before the hints.
        if (entry.startsWith(u"fStatus"_s)) {
            EXPECT_TRUE(tables.NciHint[0].isEmpty());
        }
    };
    LoadLanguageTextsAs(u"english"_s, texts::kFormMain, tables, &windows);

    // Also proves that the status window was used at all, since the list stays empty otherwise.
    EXPECT_EQ(statusLabels, QStringList({u"Devices:"_s, u"Parameters:"_s, u"Remaining time:"_s,
                                         u"For canceling the data transfer please close the state-window."_s}));
    EXPECT_EQ(windows[u"fStatus"_s].captions.value(u"fStatus"_s), u"State"_s);
    // Shows that the hints do get filled later, so their being empty in the hook was a matter of
    // order.
    EXPECT_FALSE(tables.NciHint[0].isEmpty());

    // No control and property is set twice, apart from the items of lists.
    QStringList once = windows.journal.filter(QRegularExpression(u"^fMain (caption|toolTip|tab|panel|text) "_s));
    const int count = once.size();
    once.removeDuplicates();
    EXPECT_EQ(once.size(), count);
    EXPECT_EQ(windows.journal.filter(u"fMain tab "_s).size(), 7);
}

// German, and every name that is not exactly "english": the main window only
// gets the HVAC-mode list and the greeting; the status window is not loaded.
TEST(MainWindowOrder, GermanSetsTheHvacListAndTheGreetingOnly)
{
    // A null name and a capitalised "English" must behave exactly like "german".
    for (const QString &name : {u"german"_s, QString(), u"English"_s}) {
        SCOPED_TRACE(name.toStdString());
        TextTables tables;
        FakeWindows windows;
        windows.design();
        LoadLanguageTextsAs(name, texts::kFormMain, tables, &windows);
        QStringList expected;
        // Four entries for the four HVAC modes; the journal names the control but not the item
        // text, so they are identical.
        for (int i = 0; i < 4; ++i)
            expected << u"fMain item cmb_nci(28)"_s;
        expected << u"fMain text RTHinweis"_s;
        // Compares the whole journal, so a further operation or a different order fails too.
        EXPECT_EQ(windows.journal, expected);
        EXPECT_FALSE(windows.loaded.contains(u"fStatus"_s));
        // The tables are filled in German even though the window gets so few texts.
        EXPECT_EQ(tables.MsgText[23], u"Monitor An"_s);
    }
}

// One text of a secondary window, with its English wording and the design wording that must
// survive every other language.
struct OtherWindowCase
{
    short formId;
    QString window;
    QString control;
    // Selects whether the control's tool tip or its caption is compared.
    bool toolTip;
    QString english;
    QString design;
};

class OtherWindows : public ::testing::TestWithParam<OtherWindowCase>
{
};

TEST_P(OtherWindows, EnglishReplacesTheDesignTextsGermanKeepsThem)
{
    const OtherWindowCase c = GetParam();
    // The null name stands for an unset language and must leave the design texts alone, just as
    // German does.
    for (const QString &language : {u"english"_s, u"german"_s, QString()}) {
        SCOPED_TRACE(language.toStdString());
        FakeWindows windows;
        windows.design();
        FakeWindow &w = windows[c.window];
        TextTables tables;
        // The print choice sets its texts on every activation: the same result each time.
        for (int activation = 0; activation < 3; ++activation) {
            // Offers a single window through the interface that the load expects, built anew for
            // each activation while the window itself keeps its texts.
            texts::SingleWindowTexts own(c.window, w);
            LoadLanguageTextsAs(language, c.formId, tables, &own);
        }
        const QString expected = language == u"english"_s ? c.english : c.design;
        EXPECT_EQ(c.toolTip ? w.toolTips.value(c.control) : w.captions.value(c.control), expected);
        if (language != u"english"_s) {
            // Rewriting a design text with the same words would go unnoticed in the comparison
            // above, but not in the journal.
            EXPECT_TRUE(windows.journal.isEmpty());
        }
        // These form ids set window texts only; the message tables belong to the main window's
        // load.
        EXPECT_TRUE(tables.MsgText[0].isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, OtherWindows,
    ::testing::Values(
        OtherWindowCase{1, u"fGeraeteauswahl"_s, u"fGeraeteauswahl"_s, false, u"select Devices..."_s, u"Geräteauswahl"_s},
        OtherWindowCase{1, u"fGeraeteauswahl"_s, u"cmdFertig"_s, false, u"Done"_s, u"Auswahl &beendet"_s},
        OtherWindowCase{1, u"fGeraeteauswahl"_s, u"cmdreset"_s, false, u"Reset selection"_s, u"Auswahl &reset"_s},
        OtherWindowCase{1, u"fGeraeteauswahl"_s, u"chksynchronisiern"_s, true,
                        u"By activating this option, 'all' parameters will be transmit to the selcted devices."_s,
                        u"es werden ' alle'  Parameter zu den gewählten Geräten übertragen"_s},
        OtherWindowCase{2, u"fAbout"_s, u"lbl_Software_Hinweis"_s, false,
                        u"Kalvorine Feldtechnik GmbH does not take over any liability for damages occurred by the "
                        u"operation of the software."_s,
                        u"Für Schäden die durch Verwendung dieser Software an Hard- oder Software entstehen wird keine "
                        u"Haftung übernommen."_s},
        OtherWindowCase{2, u"fAbout"_s, u"lblVersion"_s, false, u"Kalvorine_RMU48DSP: Version 1.0 for LNS/LCA for Windows®"_s,
                        u"Kalvorine_RMU48DSP: Version 1.0 für LNS/LCA für Windows®"_s},
        OtherWindowCase{3, u"fDruckmenue"_s, u"fDruckmenue"_s, false, u"Print properties"_s, u"Druckinhalt"_s},
        OtherWindowCase{3, u"fDruckmenue"_s, u"cmdDruck"_s, false, u"Printmenu"_s, u"&Druckmenü"_s},
        OtherWindowCase{3, u"fDruckmenue"_s, u"lblDruckauswahl"_s, false, u"Print properties"_s,
                        u"Auswahl des Druckinhaltes"_s}));

TEST(OtherForms, SetNothing)
{
    // Ids without texts of their own are ignored, even when windows are at hand and the language
    // is English.
    for (short formId : {short{4}, short{-1}}) {
        TextTables tables;
        FakeWindows windows;
        LoadLanguageTextsAs(u"english"_s, formId, tables, &windows);
        EXPECT_TRUE(windows.journal.isEmpty());
        EXPECT_TRUE(tables.MsgText[0].isEmpty());
    }
}

// A window operation that fails ends the call: the error reaches the caller,
// the texts before it stay set and the tables after it stay empty.
class FailingWindow : public FakeWindow
{
public:
    using FakeWindow::FakeWindow;
    void setCaption(const QString &control, int index, const QString &text) override
    {
        // Throws before forwarding, so the failing caption is not recorded. Other controls behave
        // as in the base class.
        if (control == u"lblPolling"_s)
            throw platform::Error(438, u"Object doesn't support this property or method"_s);
        FakeWindow::setCaption(control, index, text);
    }
};

TEST(MainWindowOrder, AFailingWindowOperationEndsTheCall)
{
    // The callback does nothing, because the test reads the window's maps afterwards and needs no
    // journal.
    FailingWindow main(u"fMain"_s, [](const QString &) {});
    texts::SingleWindowTexts windows(u"fMain"_s, main);
    TextTables tables;
    EXPECT_THROW(LoadLanguageTextsAs(u"english"_s, texts::kFormMain, tables, &windows), platform::Error);
    // This caption is written before lblPolling and is not rolled back.
    EXPECT_EQ(main.captions.value(u"cmdApply"_s), u"A&pply"_s);
    // The status bar tool tips come after lblPolling, so the key must be missing and not merely
    // hold an empty text.
    EXPECT_FALSE(main.toolTips.contains(u"PlugInStatus.panel1"_s));
    // In English the tables are filled after the window texts, so an error among the captions
    // leaves them untouched.
    EXPECT_TRUE(tables.RegistrationText[0].isEmpty());
}

} // namespace
