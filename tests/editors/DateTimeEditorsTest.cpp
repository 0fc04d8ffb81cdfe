// The date and time boxes of the time stamp, driven by real keys and focus
// moves on a shown window with an online device read into it.

#include "ValueEditorsFixture.h"

#include "editors/DateTimeEditors.h"

using namespace valuetest;
using namespace Qt::StringLiterals;

namespace {

class DateTimeEditors : public ValueEditorsFixture
{
protected:
    // The window is shown before the device is read because the tests use real keys and focus. The
    // boxes must be enabled to take keys, so an offline device would make the tests below
    // meaningless.
    void SetUp() override
    {
        ValueEditorsFixture::SetUp();
        showWindow();
        open(kFourSwitch);
        ASSERT_TRUE(form.txtdate(1).enabled()) << "the device is online";
    }

    // Numbers the six boxes 0 to 5 from year to second. The form counts each array from 1, so 2 is
    // txtdate(3) and 3 is txttime(1).
    ctl::TextBox &part(int i) { return i < 3 ? form.txtdate(i + 1) : form.txttime(i - 2); }

    // Fills the six boxes (by code) and the time stamp from them.
    void fill(const QStringList &parts)
    {
        // Only the time stamp is written; its handler splits it into the six boxes. The assertions
        // make sure a test starts from the parts it asked for.
        form.txtNvi(0).setText(parts.mid(0, 3).join(u'/') + u' ' + parts.mid(3, 3).join(u':'));
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(part(i).text(), parts[i]);
    }
};

TEST_F(DateTimeEditors, AnyKeyReleasedRebuildsTheTimeStamp)
{
    fill({u"2011"_s, u"05"_s, u"07"_s, u"08"_s, u"30"_s, u"00"_s});
    // Typed without leading zeros; nothing is added or taken away.
    const QStringList typed = {u"2011"_s, u"5"_s, u"7"_s, u"8"_s, u"30"_s, u"0"_s};
    // The boxes are typed in one after the other, and each released key joins all six again, so
    // the final text holds each part just as typed.
    for (int i = 0; i < 6; ++i)
        typeOver(part(i), typed[i]);
    EXPECT_EQ(form.txtNvi(0).text(), u"2011/5/7 8:30:0"_s);
    EXPECT_EQ(red(form.txtNvi(0)), catalogue.Tables.NviTable[0].NviValue != form.txtNvi(0).text());
    EXPECT_TRUE(applyEnabled());

    // Shift or an arrow key released: rebuilt, the text stays.
    QTest::keyClick(part(4).widget(), Qt::Key_Shift);
    // These keys change no text, but their release runs the same rebuild, which must give the same
    // result again.
    QTest::keyClick(part(4).widget(), Qt::Key_Left);
    EXPECT_EQ(form.txtNvi(0).text(), u"2011/5/7 8:30:0"_s);
}

TEST_F(DateTimeEditors, KeyFiltersTakeDigitsAndTheTimeSeparator)
{
    fill({u"2011"_s, u"5"_s, u"7"_s, u"8"_s, u"30"_s, u"0"_s});
    // Of these characters only the digits 1 and 2 get through; the minus, point, slash, letter and
    // space are dropped before they reach the text.
    typeOver(form.txtdate(2), u"1-./a 2"_s);
    EXPECT_EQ(form.txtdate(2).text(), u"12"_s);
    typeOver(form.txttime(3), u"4x.5"_s);
    EXPECT_EQ(form.txttime(3).text(), u"45"_s);
    // Backspace passes the filter, and its release rebuilds the time stamp too: the seconds go
    // from 45 to 4.
    QTest::keyClick(form.txttime(3).widget(), Qt::Key_Backspace);
    EXPECT_EQ(form.txttime(3).text(), u"4"_s);
    EXPECT_EQ(form.txtNvi(0).text(), u"2011/12/7 8:30:4"_s);

    // A ":" typed into a time box goes into the time stamp, whose split then
    // refills the time boxes.
    typeOver(form.txttime(1), u"9:"_s);
    EXPECT_EQ(form.txtNvi(0).text(), u"2011/12/7 9::30:4"_s);
    EXPECT_EQ(form.txttime(1).text(), u"9"_s);
    EXPECT_EQ(form.txttime(2).text(), QString());
    EXPECT_EQ(form.txttime(3).text(), u"30"_s);
}

TEST_F(DateTimeEditors, LeavingABoxRepairsItsPart)
{
    struct Case
    {
        int part; // 0 year .. 5 second
        QString typed;
        QString left;
    };
    // A value out of range falls back to 2006 for the year, 1 for month and day, and 0 for the
    // time parts. The limits themselves (2000, 12, 31, 23, 59) stay. A valid value keeps its
    // spelling, as "07" and "007" show, and each part is judged alone: day 31 passes although the
    // month is 2.
    const Case cases[] = {
        {0, u"1999"_s, u"2006"_s}, {0, QString(), u"2006"_s}, {0, u"2000"_s, u"2000"_s}, {0, u"99999"_s, u"99999"_s},
        {1, u"13"_s, u"1"_s},      {1, u"0"_s, u"1"_s},       {1, u"00"_s, u"1"_s},      {1, u"12"_s, u"12"_s},
        {1, u"07"_s, u"07"_s},     {2, u"32"_s, u"1"_s},      {2, u"31"_s, u"31"_s},     {3, u"24"_s, u"0"_s},
        {3, u"23"_s, u"23"_s},     {3, u"007"_s, u"007"_s},   {4, u"60"_s, u"0"_s},      {4, QString(), u"0"_s},
        {5, u"60"_s, u"0"_s},      {5, u"59"_s, u"59"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        SCOPED_TRACE(c.typed.toStdString());
        fill({u"2011"_s, u"2"_s, u"7"_s, u"8"_s, u"30"_s, u"0"_s});
        typeOver(part(c.part), c.typed);
        // Typing an empty text presses no key, so Backspace is what empties the box.
        if (c.typed.isEmpty())
            QTest::keyClick(part(c.part).widget(), Qt::Key_Backspace);
        leave();
        EXPECT_EQ(part(c.part).text(), c.left);
        // Only the part that was left may differ in the time stamp; the repair has to reach it and
        // not just the box.
        QStringList expected = {u"2011"_s, u"2"_s, u"7"_s, u"8"_s, u"30"_s, u"0"_s};
        expected[c.part] = c.left;
        EXPECT_EQ(form.txtNvi(0).text(), expected.mid(0, 3).join(u'/') + u' ' + expected.mid(3, 3).join(u':'));
    }
}

TEST_F(DateTimeEditors, EnterMovesTheFocusOnAndRepairsTheBox)
{
    fill({u"2011"_s, u"5"_s, u"7"_s, u"8"_s, u"30"_s, u"0"_s});
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // 99 is invalid in each of the six parts, as a year because it lies below 2000, so one
        // text serves for the whole loop.
        typeOver(part(i), u"99"_s);
        QTest::keyClick(part(i).widget(), Qt::Key_Return);
        // Lets pending events run, so the focus change and the repair it sets off are done before
        // they are checked.
        QApplication::processEvents();
        EXPECT_TRUE(form.cmdGerAuswahl.hasFocus());
        const QString expected = i == 0 ? u"2006"_s : (i < 3 ? u"1"_s : u"0"_s);
        EXPECT_EQ(part(i).text(), expected);
    }
    EXPECT_EQ(form.txtNvi(0).text(), u"2006/1/1 0:0:0"_s);
}

TEST_F(DateTimeEditors, APastedTextThatIsNoNumberIsRepairedToo)
{
    fill({u"2011"_s, u"5"_s, u"7"_s, u"8"_s, u"30"_s, u"0"_s});
    focus(form.txtdate(3));
    // Text set from code does not pass the key filter, so the box can hold a letter. The box has
    // the focus first, since the repair happens when the focus leaves it.
    form.txtdate(3).setText(u"x1"_s);
    leave();
    EXPECT_EQ(form.txtdate(3).text(), u"1"_s);
    EXPECT_EQ(form.txtNvi(0).text(), u"2011/5/1 8:30:0"_s);
    EXPECT_TRUE(form.txtdate(3).enabled());
}

} // namespace
