/*
 * Checks in which order a TextBox stores text, runs its handlers and updates its QLineEdit, for
 * text set by code and for keys sent by QTest. A typed character reaches onKeyPress first, which
 * may change or cancel it through the reference; what remains edits the text within the length
 * limit, and onChange then sees the result. Handlers may set text again or throw, so nested runs
 * and errors are covered too. Under a DeferredTexts guard the box's own values change at once,
 * while the widget catches up when the guard ends or when it is needed earlier.
 */
#include <gtest/gtest.h>

#include "platform/ui/Controls.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

using namespace ctl;

namespace {

// A shown window with two text boxes, the first one focused.
struct BoxWindow
{
    // Declared first and so destroyed last, after the boxes whose widgets lie in its layout.
    Form form{QStringLiteral("fTest")};
    TextBox box{};
    TextBox other{};

    BoxWindow()
    {
        form.layout()->addWidget(box.widget());
        form.layout()->addWidget(other.widget());
        form.show();
        form.widget()->activateWindow();
        // Focus takes hold only in an active window, so the wait comes before setFocus. The ASSERT
        // macros return a value and cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.widget()));
        box.setFocus();
    }
};

} // namespace

TEST(TextBoxChange, CodeRunsChangeOnlyForADifferentText)
{
    struct Case
    {
        QString initial;
        QString set;
        int changes;
    };
    const std::vector<Case> cases = {
        {QString(), QStringLiteral("21"), 1},
        {QStringLiteral("21"), QStringLiteral("21"), 0},
        {QStringLiteral("21"), QStringLiteral("21,5"), 1},
        {QStringLiteral("x"), QString(), 1},
        {QString(), QString(), 0},
    };
    for (const Case &c : cases) {
        TextBox box;
        // Set before the handler is attached, so only the second setText is counted.
        box.setText(c.initial);
        int changes = 0;
        QString seen;
        box.onChange = [&] {
            ++changes;
            seen = box.text();
        };
        box.setText(c.set);
        EXPECT_EQ(changes, c.changes) << c.initial.toStdString() << " -> " << c.set.toStdString();
        EXPECT_EQ(box.text(), c.set);
        if (c.changes > 0) {
            EXPECT_EQ(seen, c.set) << "the handler sees the new text";
        }
    }
}

TEST(TextBoxChange, HandlerThatRewritesTheTextRunsNestedAndEnds)
{
    // The editors replace an empty text by "0" from inside their change handler.
    TextBox box;
    box.setText(QStringLiteral("5"));
    std::vector<QString> seen;
    // The empty text is recorded and replaced by 0 from inside the handler; that runs it again,
    // and the nested run records 0 and stops because the text is no longer empty.
    box.onChange = [&] {
        seen.push_back(box.text());
        if (box.text().isEmpty())
            box.setText(QStringLiteral("0"));
    };
    box.setText(QString());
    EXPECT_EQ(box.text(), QStringLiteral("0"));
    EXPECT_EQ(seen, (std::vector<QString>{QString(), QStringLiteral("0")}));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("0"));
}

TEST(TextBoxChange, HandlerErrorReachesTheCodeThatSetTheText)
{
    TextBox box;
    box.onChange = [] { throw platform::Error(13, QStringLiteral("Type mismatch")); };
    try {
        box.setText(QStringLiteral("a"));
        FAIL() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 13);
    }
    // The text was stored before the handler ran, and its error does not take it back.
    EXPECT_EQ(box.text(), QStringLiteral("a"));
}

TEST(TextBoxChange, TypingRunsChangePerCharacterAndHandlerMayRewrite)
{
    BoxWindow w;
    std::vector<QString> seen;
    w.box.onChange = [&] {
        seen.push_back(w.box.text());
        if (w.box.text().isEmpty())
            w.box.setText(QStringLiteral("0"));
    };
    QTest::keyClicks(w.box.widget(), QStringLiteral("12"));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("12")}));
    seen.clear();
    QTest::keyClick(w.box.widget(), Qt::Key_Backspace);
    QTest::keyClick(w.box.widget(), Qt::Key_Backspace);
    // Two Backspaces give three runs: 12 to 1, 1 to empty, and the nested rewrite to 0.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("1"), QString(), QStringLiteral("0")}));
    EXPECT_EQ(w.box.text(), QStringLiteral("0"));
    EXPECT_EQ(w.box.lineEdit()->text(), QStringLiteral("0"));
    // The box stays editable after the nested rewrite.
    QTest::keyClick(w.box.widget(), Qt::Key_End);
    QTest::keyClicks(w.box.widget(), QStringLiteral("7"));
    EXPECT_EQ(w.box.text(), QStringLiteral("07"));
}

TEST(TextBoxKeyPress, HandlerSeesTheCodeBeforeTheCharacterIsInserted)
{
    BoxWindow w;
    w.box.setText(QStringLiteral("4"));
    QTest::keyClick(w.box.widget(), Qt::Key_End);
    QString textAtKey;
    int code = -1;
    w.box.onKeyPress = [&](int &keyAscii) {
        code = keyAscii;
        textAtKey = w.box.text();
    };
    QTest::keyClick(w.box.widget(), Qt::Key_2);
    // 50 is the character code of 2; the digit is inserted only once the handler has returned.
    EXPECT_EQ(code, 50);
    EXPECT_EQ(textAtKey, QStringLiteral("4"));
    EXPECT_EQ(w.box.text(), QStringLiteral("42"));
}

TEST(TextBoxKeyPress, CancelReplaceAndPass)
{
    struct Case
    {
        const char *name;
        QString typed;
        std::function<void(int &)> filter;
        QString expected;
    };
    // The filters work on character codes: 48 to 57 are the digits, 46 the period and 44 the
    // comma. A code set to 0 drops the key, so 1a2-b3 leaves 123. The degree sign, code 176, shows
    // that codes above 127 get through too.
    const std::vector<Case> cases = {
        {"digits only", QStringLiteral("1a2-b3"),
         [](int &k) {
             if (k < 48 || k > 57)
                 k = 0;
         },
         QStringLiteral("123")},
        {"period becomes comma", QStringLiteral("21.5"),
         [](int &k) {
             if (k == 46)
                 k = 44;
         },
         QStringLiteral("21,5")},
        {"upper case", QStringLiteral("ab"), [](int &k) { k = QChar(k).toUpper().unicode(); }, QStringLiteral("AB")},
        {"degree sign passes", QStringLiteral("20\u00B0"), [](int &) {}, QStringLiteral("20\u00B0")},
    };
    for (const Case &c : cases) {
        BoxWindow w;
        w.box.onKeyPress = c.filter;
        QTest::keyClicks(w.box.widget(), c.typed);
        EXPECT_EQ(w.box.text(), c.expected) << c.name;
    }
}

TEST(TextBoxKeyPress, ControlCharactersReachTheHandlerKeysWithoutCharacterBypassIt)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code; // 0: the handler must not run
    };
    // Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+V is 22. Delete counts
    // as a key without a character, unlike Backspace with its 8.
    const std::vector<Case> cases = {
        {Qt::Key_Backspace, Qt::NoModifier, 8},  {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13}, {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_V, Qt::ControlModifier, 22},    {Qt::Key_Left, Qt::NoModifier, 0},
        {Qt::Key_Delete, Qt::NoModifier, 0},     {Qt::Key_F5, Qt::NoModifier, 0},
        {Qt::Key_Home, Qt::NoModifier, 0},       {Qt::Key_Shift, Qt::ShiftModifier, 0},
    };
    for (const Case &c : cases) {
        BoxWindow w;
        std::vector<int> codes;
        w.box.onKeyPress = [&](int &k) { codes.push_back(k); };
        QTest::keyClick(w.box.widget(), c.key, c.modifiers);
        if (c.code == 0) {
            EXPECT_TRUE(codes.empty()) << "key " << c.key;
        } else {
            EXPECT_EQ(codes, std::vector<int>{c.code}) << "key " << c.key;
        }
    }
}

TEST(TextBoxKeyPress, CancelledBackspaceKeepsTheTextAndDeleteStillWorks)
{
    BoxWindow w;
    w.box.setText(QStringLiteral("123"));
    QTest::keyClick(w.box.widget(), Qt::Key_End);
    // Cancels Backspace alone. Delete does not come through onKeyPress, so such a filter cannot
    // stop it.
    w.box.onKeyPress = [](int &k) {
        if (k == 8)
            k = 0;
    };
    QTest::keyClick(w.box.widget(), Qt::Key_Backspace);
    EXPECT_EQ(w.box.text(), QStringLiteral("123"));
    QTest::keyClick(w.box.widget(), Qt::Key_Home);
    QTest::keyClick(w.box.widget(), Qt::Key_Delete);
    EXPECT_EQ(w.box.text(), QStringLiteral("23"));
}

TEST(TextBoxKeyPress, ReplacingByTabMovesTheFocusOn)
{
    BoxWindow w;
    // Turns Return, 13, into Tab, 9. The new code acts as that key would: the focus moves on and
    // no character is inserted.
    w.box.onKeyPress = [](int &k) {
        if (k == 13)
            k = 9;
    };
    QTest::keyClick(w.box.widget(), Qt::Key_Return);
    EXPECT_TRUE(w.other.hasFocus());
    EXPECT_EQ(w.box.text(), QString());
}

TEST(TextBoxKeyPress, KeyDownAndKeyUpReportVirtualKeyCodes)
{
    BoxWindow w;
    std::vector<std::pair<int, int>> downs, ups;
    w.box.onKeyDown = [&](int &code, int shift) { downs.emplace_back(code, shift); };
    w.box.onKeyUp = [&](int &code, int shift) { ups.emplace_back(code, shift); };
    QTest::keyClick(w.box.widget(), Qt::Key_Left);
    QTest::keyClick(w.box.widget(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(w.box.widget(), Qt::Key_Tab);
    // These are key codes, not characters: 37 is Left, 16 Shift, 65 the A key and 9 Tab. keyClick
    // with the Shift modifier presses Shift first, hence the extra {16, 1}; the second number is 1
    // while Shift is held.
    EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{37, 0}, {16, 1}, {65, 1}, {9, 0}}));
    EXPECT_EQ(ups.front(), (std::pair<int, int>{37, 0}));
}

TEST(TextBoxMaxLength, LimitsTypingOnlyNeverTextSetByCode)
{
    BoxWindow w;
    w.box.setMaxLength(3);
    w.box.setText(QStringLiteral("123456"));
    EXPECT_EQ(w.box.text(), QStringLiteral("123456")) << "code-set text is not cut";
    EXPECT_EQ(w.box.lineEdit()->text(), QStringLiteral("123456"));

    int keys = 0;
    w.box.onKeyPress = [&](int &) { ++keys; };
    QTest::keyClick(w.box.widget(), Qt::Key_End);
    QTest::keyClicks(w.box.widget(), QStringLiteral("7"));
    EXPECT_EQ(w.box.text(), QStringLiteral("123456")) << "typing past the limit is refused";
    EXPECT_EQ(keys, 1) << "the key handler still saw the key";

    // Five characters still exceed the limit of three: the limit refuses growth, not a text that
    // is already too long.
    QTest::keyClick(w.box.widget(), Qt::Key_Backspace);
    EXPECT_EQ(w.box.text(), QStringLiteral("12345")) << "shortening is allowed";

    w.box.setText(QStringLiteral("12"));
    QTest::keyClick(w.box.widget(), Qt::Key_End);
    // Two characters are in place, so the 3 fits and the 4 and 5 are refused.
    QTest::keyClicks(w.box.widget(), QStringLiteral("345"));
    EXPECT_EQ(w.box.text(), QStringLiteral("123"));

    // Typing over a selection at the limit replaces it.
    w.box.lineEdit()->selectAll();
    QTest::keyClicks(w.box.widget(), QStringLiteral("9"));
    EXPECT_EQ(w.box.text(), QStringLiteral("9"));

    // Raising and lowering the limit never touches the text.
    w.box.setText(QStringLiteral("abcdef"));
    w.box.setMaxLength(2);
    EXPECT_EQ(w.box.text(), QStringLiteral("abcdef"));
    // 0 means no limit, so the g may follow.
    w.box.setMaxLength(0);
    QTest::keyClick(w.box.widget(), Qt::Key_End);
    QTest::keyClicks(w.box.widget(), QStringLiteral("g"));
    EXPECT_EQ(w.box.text(), QStringLiteral("abcdefg"));
}

TEST(TextBoxMaxLength, PasteBeyondTheLimitIsRefused)
{
    BoxWindow w;
    w.box.setMaxLength(4);
    w.box.setText(QStringLiteral("12"));
    w.box.lineEdit()->setCursorPosition(2);
    // insert adds its text as one edit, as a paste does. 2 + 3 characters exceed 4, and the edit
    // is refused whole instead of being cut to 1234.
    w.box.lineEdit()->insert(QStringLiteral("345"));
    EXPECT_EQ(w.box.text(), QStringLiteral("12"));
}

TEST(TextBoxChange, HandlersRewritingEachOtherWithoutEndRaiseError28)
{
    TextBox a, b;
    // Each handler lengthens the text, so it always differs and the chain cannot settle: 1, 1x,
    // 1xy, 1xyx. It has to end in an error that can be caught, since a real stack overflow would
    // end the process.
    a.onChange = [&] { b.setText(a.text() + QStringLiteral("x")); };
    b.onChange = [&] { a.setText(b.text() + QStringLiteral("y")); };
    long number = 0;
    try {
        a.setText(QStringLiteral("1"));
    } catch (const platform::Error &e) {
        number = e.number();
    }
    EXPECT_EQ(number, err::OutOfStackSpace);

    // The boxes stay usable once the cycle is broken.
    b.onChange = nullptr;
    // Works only if the nesting of the failed run has been fully unwound.
    a.setText(QStringLiteral("5"));
    EXPECT_EQ(b.text(), QStringLiteral("5x"));
}

TEST(TextBoxDeferredTexts, WidgetTakesOnlyTheLastTextAndChangeRunsAsEver)
{
    TextBox box;
    box.setText(QStringLiteral("21,5"));
    // Fetched before the guard, so reads through edit show the widget as it stands; lineEdit()
    // would bring it up to date first.
    auto *edit = static_cast<QLineEdit *>(box.widget());
    int layouts = 0;
    QObject::connect(edit, &QLineEdit::textChanged, edit, [&layouts] { ++layouts; });
    std::vector<QString> seen;
    box.onChange = [&] { seen.push_back(box.text()); };
    {
        // The guard acts through its lifetime and so needs a name; an unnamed one would end on
        // this line.
        const TextBox::DeferredTexts deferred;
        box.setText(QString());
        box.setText(QStringLiteral("21,5"));
        EXPECT_EQ(box.text(), QStringLiteral("21,5"));
    }
    EXPECT_EQ(seen, (std::vector<QString>{QString(), QStringLiteral("21,5")}));
    EXPECT_EQ(layouts, 0) << "the same text ends in the widget: nothing laid out";
    EXPECT_EQ(edit->text(), QStringLiteral("21,5"));

    {
        const TextBox::DeferredTexts outer;
        {
            const TextBox::DeferredTexts inner;
            box.setText(QString());
            box.setText(QStringLiteral("7"));
        }
        EXPECT_EQ(edit->text(), QStringLiteral("21,5")) << "the outer one still defers";
        EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("7")) << "asking for the widget brings it up to date";
        box.setText(QStringLiteral("8"));
        // This box is destroyed before outer, after its text was set under the guard, so the end
        // of the guard must not reach for it.
        TextBox gone;
        gone.setText(QStringLiteral("x"));
    }
    EXPECT_EQ(edit->text(), QStringLiteral("8"));
    // One for the 7 fetched through lineEdit() and one for the 8 when outer ends; the empty text
    // never reached the widget.
    EXPECT_EQ(layouts, 2);
}

// A box marked edited and unmarked again while its row is read takes only
// its last colours; a box that is painted or asked for its widget meanwhile
// takes them at once.
TEST(TextBoxDeferredTexts, WidgetTakesOnlyTheLastColours)
{
    BoxWindow w;
    TextBox &box = w.box;
    auto *edit = static_cast<QLineEdit *>(box.widget());
    const QColor black = edit->palette().color(QPalette::Active, QPalette::Text);
    int paletteChanges = 0;
    struct Counter : QObject
    {
        int &count;
        explicit Counter(int &c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Adds 1 for a palette change and 0 otherwise; returning false lets the event go on to
            // the widget.
            count += event->type() == QEvent::PaletteChange;
            return false;
        }
    } counter(paletteChanges);
    edit->installEventFilter(&counter);
    {
        const TextBox::DeferredTexts deferred;
        // 255 is red, as red sits in the low byte. Applied one by one, red, black, red would
        // change the palette three times; only the last is taken.
        box.setForeColor(255);
        box.setForeColor(0);
        box.setForeColor(255);
        EXPECT_EQ(box.foreColor(), 255);
        EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), black) << "not yet";
    }
    EXPECT_EQ(paletteChanges, 1);
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
    {
        const TextBox::DeferredTexts deferred;
        box.setForeColor(0);
        EXPECT_EQ(box.lineEdit()->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
        box.setForeColor(255);
        // repaint() paints at once, still under the guard, so the waiting red has to reach the
        // palette first.
        edit->repaint();
        EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red)) << "painted with it";
    }
}

TEST(TextBoxDeferredTexts, TypingIntoADeferredBoxEditsItsText)
{
    BoxWindow w;
    const TextBox::DeferredTexts deferred;
    w.box.setText(QStringLiteral("12"));
    // The 12 has to be in the widget before the key is handled; otherwise the 3 would go into an
    // empty box and give 3 instead of 123.
    QTest::keyClicks(w.box.widget(), QStringLiteral("3"));
    EXPECT_EQ(w.box.text(), QStringLiteral("123"));
    EXPECT_EQ(static_cast<QLineEdit *>(w.box.widget())->text(), QStringLiteral("123"));
}
