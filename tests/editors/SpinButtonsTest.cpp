// Spin buttons: their steps within the range table and the repeat while a
// mouse button is held, on a clock the test moves by hand.

#include "editors/MainForm.h"
#include "editors/SpinButtons.h"
#include "editors/ValueEditors.h"
#include "platform/ui/EchLog.h"
#include "texts/LoadLanguageTexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

class SpinButtons : public ::testing::Test
{
protected:
    SpinButtons()
    {
        texts::ApplyDesignTexts(u"fMain"_s, form);
        settings.DecimalSign = u","_s;
        editors::ConnectValueEditors(values);
    }

    // Spin button `spin` steps its box once from `start`.
    QString stepped(int spin, const QString &start, bool up)
    {
        ctl::TextBox &box = spin < 100 ? form.txtNci(spin) : form.txtNcielement(spin >= 110 ? spin - 98 : spin - 84);
        box.setText(start);
        if (up)
            form.UpD_nci(spin).onUpClick();
        else
            form.UpD_nci(spin).onDownClick();
        return box.text();
    }

    // A press, move or release on spin button `spin` at a point given in
    // parts of its size (0.25 of the height is in its upper half).
    QPoint at(int spin, double across, double down) const
    {
        const QWidget *widget = form.UpD_nci(spin).widget();
        return QPoint(int(across * widget->width()), int(down * widget->height()));
    }

    void showSpin(int spin)
    {
        window.resize(1400, 950);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (int tab = 0; tab < form.tabData.tabs() && !form.UpD_nci(spin).widget()->isVisible(); ++tab) {
            form.tabData.setTab(tab);
            QApplication::processEvents();
        }
        ASSERT_TRUE(form.UpD_nci(spin).widget()->isVisible());
    }

    QWidget window;
    ctl::ManualTimers timers;
    editors::MainForm form{&window, timers};
    catalogue::DeviceTables tables;
    catalogue::CatalogueSettings settings;
    ui::EchLog log;
    editors::EditorContext editorContext{form, tables, settings, log, [] { return true; }};
    editors::ValueEditorContext values{editorContext, {}};
};

TEST_F(SpinButtons, AStepStaysWithinTheBounds)
{
    struct Case
    {
        int spin;
        QString start;
        bool up;
        QString result;
    };
    const Case cases[] = {
        {23, u"19,9"_s, true, u"20"_s},     {23, u"20"_s, true, u"20"_s},      {23, u"19,95"_s, true, u"20"_s},
        {23, u"2,35"_s, true, u"2,45"_s},   {23, u"0,05"_s, false, u"0"_s},    {22, u"25"_s, true, u"20"_s},
        {22, u"3"_s, false, u"2,5"_s},      {32, u"-19,9"_s, false, u"-20"_s}, {32, u"-25"_s, false, u"-20"_s},
        {32, u"0"_s, false, u"-0,1"_s},     {70, u"35"_s, true, u"35"_s},      {70, u"10"_s, false, u"10"_s},
        {70, u"21,5"_s, true, u"21,6"_s},   {58, u"9999"_s, true, u"10000"_s}, {58, u"10000"_s, true, u"10000"_s},
        {48, u"65499"_s, true, u"65500"_s}, {110, u"6500"_s, true, u"6500"_s}, {112, u"10"_s, false, u"9"_s},
        {100, u"50"_s, false, u"49"_s},     {105, u"100"_s, true, u"100"_s},
        // A number outside the bounds comes back to the nearest bound on any step.
        {22, u"25"_s, false, u"20"_s},      {32, u"-25"_s, true, u"-20"_s},    {70, u"5"_s, true, u"10"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spin);
        SCOPED_TRACE(c.start.toStdString());
        EXPECT_EQ(stepped(c.spin, c.start, c.up), c.result);
    }
}

TEST_F(SpinButtons, TheResultIsWrittenWithTheUsersDecimalSign)
{
    settings.DecimalSign = u"."_s;
    EXPECT_EQ(stepped(23, u"2.35"_s, true), u"2.45"_s);
    EXPECT_EQ(stepped(31, u"9.9"_s, true), u"10"_s);
}

TEST_F(SpinButtons, ABoxThatHoldsNoNumberStaysAsItIs)
{
    for (const QString &text : {QString(), u"abc"_s, u"-"_s, u"1,2,3"_s}) {
        EXPECT_EQ(stepped(9, text, true), text) << text.toStdString();
        EXPECT_EQ(stepped(9, text, false), text) << text.toStdString();
    }
}

TEST_F(SpinButtons, HoldingTheButtonRepeatsEveryQuarterSecond)
{
    showSpin(9);
    QWidget *spin = form.UpD_nci(9).widget();
    form.txtNci(9).setText(u"50"_s);

    // Pressing on the lower half steps down at once, then every 250 ms.
    QTest::mousePress(spin, Qt::LeftButton, {}, at(9, 0.5, 0.75));
    EXPECT_EQ(form.txtNci(9).text(), u"49"_s);
    timers.advance(249);
    EXPECT_EQ(form.txtNci(9).text(), u"49"_s);
    timers.advance(1);
    EXPECT_EQ(form.txtNci(9).text(), u"48"_s);
    timers.advance(500);
    EXPECT_EQ(form.txtNci(9).text(), u"46"_s);

    // Moving onto the upper half keeps the direction; moving above or left of
    // the control does not stop the repeat.
    QTest::mouseMove(spin, at(9, 0.5, 0.25));
    QTest::mouseMove(spin, at(9, -3.0, -2.0));
    timers.advance(250);
    EXPECT_EQ(form.txtNci(9).text(), u"45"_s);

    // Further down than 1.2 times its height stops it; coming back does not start it.
    QTest::mouseMove(spin, at(9, 0.5, 1.5));
    QTest::mouseMove(spin, at(9, 0.5, 0.5));
    timers.advance(1000);
    EXPECT_EQ(form.txtNci(9).text(), u"45"_s);
    QTest::mouseRelease(spin, Qt::LeftButton, {}, at(9, 0.5, 0.5));

    // Up from the upper half; the release stops it. A tick at the bound
    // writes the bound again.
    form.txtNci(9).setText(u"99"_s);
    QTest::mousePress(spin, Qt::LeftButton, {}, at(9, 0.5, 0.25));
    EXPECT_EQ(form.txtNci(9).text(), u"100"_s);
    timers.advance(750);
    EXPECT_EQ(form.txtNci(9).text(), u"100"_s);
    EXPECT_TRUE(form.Timer.enabled());
    QTest::mouseRelease(spin, Qt::LeftButton, {}, at(9, 0.5, 0.25));
    EXPECT_FALSE(form.Timer.enabled());
    form.txtNci(9).setText(u"7"_s);
    timers.advance(1000);
    EXPECT_EQ(form.txtNci(9).text(), u"7"_s);

    // Too far to the right stops it too.
    QTest::mousePress(spin, Qt::LeftButton, {}, at(9, 0.5, 0.25));
    QTest::mouseMove(spin, at(9, 1.5, 0.25));
    timers.advance(1000);
    EXPECT_EQ(form.txtNci(9).text(), u"8"_s);
    QTest::mouseRelease(spin, Qt::LeftButton, {}, at(9, 1.5, 0.25));
}

TEST_F(SpinButtons, ARepeatOnABoxWithoutANumberTicksWithoutEffect)
{
    form.txtNci(40).setText(u"x"_s);
    editors::UpD_nci_MouseDown(values, 40, 1, 0, 0, 0);
    timers.advance(1000);
    EXPECT_EQ(form.txtNci(40).text(), u"x"_s);
    EXPECT_TRUE(form.Timer.enabled());
    editors::UpD_nci_MouseUp(values, 40, 1, 0, 0, 0);
    EXPECT_FALSE(form.Timer.enabled());
}

} // namespace
