/*
 * Drives the controls through their properties and compares what they report with the Qt widgets
 * beneath them. Where layout, focus or the mouse matters, the control sits in a shown Form and
 * QTest or a sent event plays the user. Handlers are lambdas that record their arguments in local
 * vectors, so one comparison checks number, order and values of the calls. Expected errors go
 * through errorNumber, which turns a thrown platform::Error into its number and a normal return
 * into 0.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/ui/Controls.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace ctl;
using namespace Qt::StringLiterals;

namespace {

// A hint text as the hint pane gets it: a type line, a line break, the
// type, the "Function:" label on a line of its own and the description.
const QString kHint = QStringLiteral("SNVT Typ: \r\nSNVT_temp_p (105) [nviSetpoint]\r\n\r\nFunction:\r\n"
                                     "Sets the room temperature set point of the controller.");

// The emphasis steps of the hint pane: both attributes off, the title and
// the first label on, the caret at 130.
void emphasise(RichTextBox &pane, int titleLength, const QString &label)
{
    // The whole text is cleared first, since clearing later would wipe the new emphasis. 10000
    // merely has to exceed the text; a longer selection stops at its end.
    pane.setSelStart(0);
    pane.setSelLength(10000);
    pane.setSelBold(false);
    pane.setSelUnderline(false);
    pane.setSelStart(0);
    pane.setSelLength(titleLength);
    pane.setSelBold(true);
    pane.setSelUnderline(true);
    // The length is set again after the start, so the step does not rest on the selection that
    // find leaves. A label missing from the text gives -1, which setSelStart refuses with an
    // error.
    pane.setSelStart(pane.find(label, 0, 1000));
    pane.setSelLength(static_cast<int>(label.size()));
    pane.setSelBold(true);
    pane.setSelUnderline(true);
    pane.setSelStart(130);
}

// Which characters of the pane are bold.
QString boldMap(RichTextBox &pane)
{
    // Asks for one character at a time, because a selection that is only partly bold reads as not
    // bold. \r is skipped and \n becomes a bar, so a Windows line break shows once in the map. The
    // pane's selection is moved along and not restored.
    QString map;
    for (int i = 0; i < pane.text().size(); ++i) {
        const QChar c = pane.text().at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            map += c == QLatin1Char('\n') ? QStringLiteral("|") : QString();
            continue;
        }
        pane.setSelStart(i);
        pane.setSelLength(1);
        map += pane.selBold() ? QLatin1Char('B') : QLatin1Char('.');
    }
    return map;
}

} // namespace

TEST(RichText, HintEmphasisMarksTitleAndFirstLabel)
{
    RichTextBox pane;
    pane.setText(kHint);
    EXPECT_EQ(pane.text(), kHint);
    emphasise(pane, 10, QStringLiteral("Function:"));
    // The hint has 112 characters, so the caret asked for at 130 stops at 112.
    EXPECT_EQ(pane.selStart(), 130 > kHint.size() ? kHint.size() : 130);
    EXPECT_EQ(pane.selLength(), 0);

    // The label starts at 47: 10 characters of title, 2 of line break, 31 of type and 4 for two
    // more breaks.
    const int label = static_cast<int>(kHint.indexOf(QStringLiteral("Function:")));
    EXPECT_EQ(pane.find(QStringLiteral("function:"), 0, 1000), label) << "the search ignores case";
    EXPECT_EQ(pane.selText(), QStringLiteral("Function:")) << "the search selects what it found";

    pane.setSelStart(0);
    pane.setSelLength(10);
    EXPECT_TRUE(pane.selBold());
    EXPECT_TRUE(pane.selUnderline());
    pane.setSelStart(label);
    pane.setSelLength(9);
    EXPECT_TRUE(pane.selBold());
    EXPECT_TRUE(pane.selUnderline());
    pane.setSelStart(12);
    pane.setSelLength(5);
    EXPECT_FALSE(pane.selBold());
    // Covers 8 to 12: two bold title characters, the line break and one plain character.
    pane.setSelStart(8);
    pane.setSelLength(5); // half bold
    EXPECT_FALSE(pane.selBold());

    // The same text asked again gives the same emphasis.
    const QString before = boldMap(pane);
    // Emptying the pane makes the second fill a real change of text; emphasis surviving from the
    // first run would alter the map.
    pane.setText(QString());
    pane.setText(kHint);
    emphasise(pane, 10, QStringLiteral("Function:"));
    EXPECT_EQ(boldMap(pane), before);
    EXPECT_TRUE(before.startsWith(QStringLiteral("BBBBBBBBBB|.")));
}

TEST(RichText, PositionsCountLineBreaksAsTheTextHoldsThem)
{
    RichTextBox pane;
    // Positions: a 0, b 1, \r 2, \n 3, c 4, d 5, \n 6, e 7, f 8. A \r\n pair takes two positions
    // and a lone \n one, so offsets computed on the string fit the pane.
    pane.setText(QStringLiteral("ab\r\ncd\nef"));
    EXPECT_EQ(pane.find(QStringLiteral("cd")), 4);
    EXPECT_EQ(pane.find(QStringLiteral("ef")), 7);
    pane.setSelStart(4);
    pane.setSelLength(5);
    EXPECT_EQ(pane.selText(), QStringLiteral("cd\nef"));
    // The Qt document holds a single separator, U+2029, per break, so its own cursor positions
    // differ from those of the pane.
    EXPECT_EQ(pane.textEdit()->textCursor().selectedText(), QStringLiteral("cd\u2029ef"));
}

TEST(RichText, FindLimitsAndOptions)
{
    RichTextBox pane;
    pane.setText(QStringLiteral("Funktion: a Function: b Function:"));
    struct Case
    {
        const char *what;
        int start, end, options;
        int expected;
    };
    // The text has Function: at 12 and 24. The end is exclusive and -1 stands for the end of the
    // text: the match at 12 covers 12 to 20, so an end of 20 cuts it off and 21 admits it. Funk
    // fails as a whole word because it is part of Funktion, while the lone a at 10 is found. An
    // empty search or a start behind the text gives -1 and no error.
    const std::vector<Case> cases = {
        {"function:", 0, -1, 0, 12},
        {"function:", 0, -1, RichTextBox::MatchCase, -1},
        {"Function:", 13, -1, 0, 24},
        {"Function:", 0, 20, 0, -1}, // must lie wholly before the end
        {"Function:", 0, 21, 0, 12},
        {"Funk", 0, -1, RichTextBox::WholeWord, -1},
        {"a", 0, -1, RichTextBox::WholeWord, 10},
        {"", 0, -1, 0, -1},
        {"x", 500, 1000, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pane.find(QString::fromUtf8(c.what), c.start, c.end, c.options), c.expected) << c.what;

    pane.setSelStart(3);
    pane.find(QStringLiteral("b"), 0, -1, RichTextBox::NoHighlight);
    EXPECT_EQ(pane.selStart(), 3) << "NoHighlight leaves the selection";
}

TEST(RichText, NegativeSelectionIsAnErrorAndLargeOnesStopAtTheEnd)
{
    RichTextBox pane;
    pane.setText(QStringLiteral("Location of Device:"));
    // The label is absent, so find gives -1; handed on unchecked, it raises the error instead of
    // moving the caret.
    EXPECT_EQ(errorNumber([&] { pane.setSelStart(pane.find(QStringLiteral("Function:"), 0, 1000)); }),
              err::InvalidPropertyValue);
    EXPECT_EQ(errorNumber([&] { pane.setSelLength(-2); }), err::InvalidPropertyValue);
    pane.setSelStart(500);
    EXPECT_EQ(pane.selStart(), 19);
    pane.setSelStart(0);
    pane.setSelLength(10000);
    EXPECT_EQ(pane.selLength(), 19);
    // All 19 characters are still selected, so both calls act on the whole text.
    pane.setSelUnderline(true);
    pane.setSelUnderline(false);
    EXPECT_FALSE(pane.selUnderline());
}

TEST(RichText, UserEditReadsBackWithWindowsLineBreaks)
{
    Form form;
    RichTextBox pane;
    form.layout()->addWidget(pane.widget());
    form.show();
    int changes = 0;
    pane.onChange = [&] { ++changes; };
    pane.setText(QStringLiteral("a\r\nb"));
    EXPECT_EQ(changes, 1);
    // 4 is the end of the text, as the break counts as two positions.
    pane.setSelStart(4);
    QTest::keyClick(pane.widget(), Qt::Key_Return);
    QTest::keyClicks(pane.widget(), QStringLiteral("c"));
    EXPECT_EQ(pane.text(), QStringLiteral("a\r\nb\r\nc"));
    // One change from setText, one from Return and one from the c.
    EXPECT_EQ(changes, 3);
    pane.setLocked(true);
    QTest::keyClicks(pane.widget(), QStringLiteral("d"));
    EXPECT_EQ(pane.text(), QStringLiteral("a\r\nb\r\nc"));
}

TEST(Tabs, CodeAndUserSwitchRunClickWithThePreviousTab)
{
    Form form;
    // Tabs count from 0, so the valid indexes are 0 to 14; the end of the test tries 15 and -1.
    TabStrip tabData(15);
    form.layout()->addWidget(tabData.widget());
    TextBox onTab4;
    (new QVBoxLayout(tabData.page(4)))->addWidget(onTab4.widget());
    form.show();
    EXPECT_EQ(tabData.tab(), 0);

    std::vector<std::pair<int, int>> clicks; // previous, now
    // The handler is given the previous tab and reads the current one itself, which proves that
    // tab() has already moved when it runs.
    tabData.onClick = [&](int previous) { clicks.emplace_back(previous, tabData.tab()); };
    tabData.setTab(4);
    // Choosing the tab already in front runs no handler, hence the single {0, 4} below.
    tabData.setTab(4);
    EXPECT_TRUE(onTab4.widget()->isVisible());
    tabData.setTab(0);
    // visible() reports the control's own setting, while the widget's isVisible() also needs its
    // page in front.
    EXPECT_TRUE(onTab4.visible()) << "a control on a tab in the back still reads visible";
    EXPECT_FALSE(onTab4.widget()->isVisible());

    QTabBar *bar = tabData.tabWidget()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{0, 4}, {4, 0}, {0, 2}}));

    tabData.setTabEnabled(14, false);
    EXPECT_FALSE(tabData.tabEnabled(14));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(14).center());
    EXPECT_EQ(tabData.tab(), 2) << "the user cannot choose a disabled tab";
    EXPECT_EQ(clicks.size(), 3u);

    tabData.setTabCaption(0, QStringLiteral("Ger\u00E4t"));
    tabData.setTabCaption(10, QStringLiteral("SCC setpoints"));
    EXPECT_EQ(tabData.tabCaption(10), QStringLiteral("SCC setpoints"));
    EXPECT_EQ(clicks.size(), 3u) << "captions run nothing";
    EXPECT_EQ(errorNumber([&] { tabData.setTab(15); }), err::InvalidPropertyIndex);
    EXPECT_EQ(errorNumber([&] { (void)tabData.tabCaption(-1); }), err::InvalidPropertyIndex);
}

// The tabs stand in rows: each one whole inside the strip, wide enough for its
// caption, none over another, in reading order; a click on a row chooses.
TEST(Tabs, RowsShowEveryCaptionAndAClickChooses)
{
    const QStringList captions = {u"Device"_s,        u"Pushbutton"_s,    u"Display"_s,  u"Time/Date"_s,
                                  u"External values"_s, u"Digital input"_s, u"Switch"_s,   u"Occup Sensor"_s,
                                  u"SCC Cmd"_s,        u"SCC Ctrl"_s,      u"SCC setpoints"_s, u"SCC FanCoil"_s,
                                  u"SCC Config"_s,     u"SCC nviOccManCmd"_s, u"VAV"_s};
    Form form;
    TabStrip tabData(15);
    for (int tab = 0; tab < 15; ++tab)
        tabData.setTabCaption(tab, captions[tab]);
    form.layout()->addWidget(tabData.widget());
    form.show();
    QWidget *strip = tabData.widget();
    // 650 and 420 are too narrow for all captions in one row and 1600 is wide enough, so the rows
    // are broken anew while shrinking and while growing.
    for (int width : {650, 420, 1600}) {
        strip->window()->resize(width, 500);
        // Runs the pending resize and layout events before the rectangles are read.
        QApplication::processEvents();
        const QRect area(QPoint(0, 0), strip->size());
        const QFontMetrics metrics = strip->fontMetrics();
        int rows = 1;
        int below = 0;
        for (int tab = 0; tab < 15; ++tab) {
            const QRect rect = tabData.tabRect(tab);
            SCOPED_TRACE(QStringLiteral("width %1, tab %2 %3").arg(width).arg(tab).arg(rect.x()).toStdString());
            EXPECT_TRUE(area.contains(rect));
            EXPECT_GT(rect.width(), metrics.horizontalAdvance(captions[tab]) + 8);
            for (int other = 0; other < tab; ++other)
                EXPECT_FALSE(rect.intersects(tabData.tabRect(other))) << "over tab " << other;
            if (tab > 0) {
                const QRect before = tabData.tabRect(tab - 1);
                // A tab either starts a lower row at the left edge or touches its predecessor.
                // QRect::right() is left + width - 1, hence the + 1: a tab 80 wide at 0 has right
                // 79, and its neighbour starts at 80.
                const bool nextRow = rect.top() > before.top() && rect.left() == 0;
                EXPECT_TRUE(nextRow || (rect.top() == before.top() && rect.left() == before.right() + 1));
                rows += nextRow ? 1 : 0;
            }
            below = std::max(below, rect.bottom());
        }
        EXPECT_EQ(rows > 1, width < 1000) << "one row only where the captions need more";
        EXPECT_GT(tabData.tabWidget()->geometry().top(), below) << "the pages begin below the rows";
    }

    strip->window()->resize(650, 500);
    QApplication::processEvents();
    std::vector<int> clicks;
    tabData.onClick = [&](int previous) { clicks.push_back(previous); };
    // Looks up the child under the tab and maps the point into its coordinates, so the test need
    // not know that widget's type. A failed ASSERT_NE leaves only the lambda, not the test.
    const auto click = [&](int tab) {
        const QPoint at = tabData.tabRect(tab).center();
        QWidget *rows = strip->childAt(at);
        ASSERT_NE(rows, nullptr);
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->mapFrom(strip, at));
    };
    click(13);
    EXPECT_EQ(tabData.tab(), 13);
    tabData.setTabEnabled(14, false);
    click(14);
    EXPECT_EQ(tabData.tab(), 13) << "the user cannot choose a disabled tab";
    click(1);
    EXPECT_EQ(tabData.tab(), 1);
    // 0 was left for 13 and 13 for 1; the refused click on 14 adds nothing.
    EXPECT_EQ(clicks, (std::vector<int>{0, 13}));
    EXPECT_TRUE(tabData.page(1)->isVisible());
}

// The keys of the rows: an access key chooses its tab, the arrows step over
// disabled tabs; both run the click handler as a click does.
TEST(Tabs, AccessKeysAndArrowsChooseEnabledTabs)
{
    Form form;
    TabStrip tabData(4);
    tabData.setTabCaption(0, u"&Ger\u00E4t"_s);
    tabData.setTabCaption(1, u"&Anzeige"_s);
    tabData.setTabCaption(2, u"VAV"_s);
    tabData.setTabCaption(3, u"&Switch"_s);
    form.layout()->addWidget(tabData.widget());
    form.show();
    QApplication::processEvents();
    std::vector<int> clicks;
    tabData.onClick = [&](int previous) { clicks.push_back(previous); };
    QWidget *rows = tabData.widget()->childAt(tabData.tabRect(0).center());
    ASSERT_NE(rows, nullptr);

    QTest::keyClick(rows, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(tabData.tab(), 3);
    tabData.setTabEnabled(2, false);
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_Left);
    EXPECT_EQ(tabData.tab(), 1) << "the disabled tab is stepped over";
    // The first Left goes from 1 to 0; the second finds no tab further left and runs no handler.
    QTest::keyClick(rows, Qt::Key_Left);
    QTest::keyClick(rows, Qt::Key_Left);
    EXPECT_EQ(tabData.tab(), 0);
    tabData.setTabCaption(1, u"Anzeige"_s);
    QTest::keyClick(rows, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(tabData.tab(), 0) << "a caption without its access key no longer answers to it";
    EXPECT_EQ(clicks, (std::vector<int>{0, 3, 1}));
}

TEST(Tabs, ClickHandlerErrorReachesTheCode)
{
    TabStrip tabs(3);
    tabs.onClick = [](int) { throw platform::Error(91, QStringLiteral("Object variable not set")); };
    // The exception passes through setTab to its caller, and the switch made before the handler
    // ran is kept.
    EXPECT_EQ(errorNumber([&] { tabs.setTab(1); }), 91);
    EXPECT_EQ(tabs.tab(), 1);
}

TEST(StatusBarPanels, TextAndToolTipPerPanel)
{
    StatusBar status(5);
    EXPECT_EQ(status.panelCount(), 5);
    status.panel(4).setText(QStringLiteral("Cnfg Online"));
    status.panel(4).setToolTipText(QStringLiteral("device state"));
    status.panel(3).setText(QStringLiteral("NeuronID:  04A1B2C3D400"));
    EXPECT_EQ(status.panel(4).text(), QStringLiteral("Cnfg Online"));
    EXPECT_EQ(status.panel(4).toolTipText(), QStringLiteral("device state"));
    EXPECT_EQ(status.panel(4).label()->text(), QStringLiteral("Cnfg Online"));
    EXPECT_EQ(status.panel(1).text(), QString());
    // Panels count from 1, so with five of them 0 and 6 lie just outside.
    for (int bad : {0, 6, -1})
        EXPECT_EQ(errorNumber([&] { (void)status.panel(bad); }), err::IndexOutOfBounds) << bad;
    status.addPanel();
    EXPECT_EQ(status.panelCount(), 6);
}

TEST(ProgressBars, RangeAndValueAreChecked)
{
    ProgressBar bar;
    bar.setMax(3);
    bar.setValue(2);
    EXPECT_DOUBLE_EQ(bar.value(), 2);
    // The Qt bar takes whole numbers, so the position is scaled to thousandths: 2 in a range of 0
    // to 3 is 666.7, rounded to 667.
    EXPECT_EQ(bar.progressBar()->value(), 667);
    EXPECT_EQ(errorNumber([&] { bar.setValue(4); }), err::InvalidPropertyValue);
    // The range may not be empty: a maximum of 0 or a minimum of 3 would make both ends equal.
    EXPECT_EQ(errorNumber([&] { bar.setMax(0); }), err::InvalidPropertyValue);
    EXPECT_EQ(errorNumber([&] { bar.setMin(3); }), err::InvalidPropertyValue);
    bar.setMax(1);
    EXPECT_DOUBLE_EQ(bar.value(), 1) << "a lower maximum pulls the value down";
    EXPECT_DOUBLE_EQ(bar.max(), 1);
}

TEST(Pictures, LoadPicturesAndPointerImagesWithTheirHotSpot)
{
    QTemporaryDir dir;
    QImage hand(32, 32, QImage::Format_ARGB32);
    hand.fill(Qt::blue);
    const QString cur = dir.filePath(QStringLiteral("H_Point.cur"));
    ASSERT_TRUE(hand.save(cur, "cur"));
    {
        // Make it a pointer file with a hot spot of (5, 7) in its first entry.
        QFile file(cur);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The format opens with two reserved bytes and a two-byte type, where 2 marks a pointer.
        // The first entry starts at 6; in a pointer file its offsets 10 and 12 hold the hot spot's
        // x and y, low byte first. The lengths are passed because the data contains zero bytes.
        file.seek(2);
        file.write("\x02\x00", 2);
        file.seek(10);
        const char hot[4] = {5, 0, 7, 0};
        file.write(hot, 4);
    }
    // The block above has closed the file, so its bytes are on disk before loadCursor reads them.
    const QCursor cursor = loadCursor(cur);
    EXPECT_EQ(cursor.hotSpot(), QPoint(5, 7));
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));

    const QString png = dir.filePath(QStringLiteral("device.png"));
    ASSERT_TRUE(hand.save(png, "png"));
    EXPECT_EQ(loadPicture(png).size(), QSize(32, 32));

    QFile text(dir.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    // A file that holds no image raises 481 and a missing one 53, so a caller can tell them apart.
    EXPECT_EQ(errorNumber([&] { loadPicture(text.fileName()); }), 481);
    EXPECT_EQ(errorNumber([&] { loadCursor(dir.filePath(QStringLiteral("missing.cur"))); }), 53);

    PictureBox picture;
    picture.setPicture(loadPicture(png));
    EXPECT_EQ(picture.label()->pixmap().size(), QSize(32, 32));
}

TEST(Pictures, LinkLabelTakesItsPointerOnMouseMoveAndClicks)
{
    QTemporaryDir dir;
    QImage hand(16, 16, QImage::Format_ARGB32);
    hand.fill(Qt::black);
    const QString cur = dir.filePath(QStringLiteral("H_Point.cur"));
    ASSERT_TRUE(hand.save(cur, "cur"));

    Form about;
    Label link;
    about.layout()->addWidget(link.widget());
    link.setCaption(QStringLiteral("www.example.com"));
    link.setForeColor(rgb(0, 0, 255));
    about.show();
    int clicks = 0;
    std::vector<std::pair<double, double>> moves;
    // Only the icon is set here, yet mousePointer is expected to read Custom afterwards.
    link.onMouseMove = [&](int, int, double x, double y) {
        moves.emplace_back(x, y);
        link.setMouseIcon(loadCursor(cur));
    };
    link.onClick = [&] { ++clicks; };
    // A move over the label (sent directly: where the pointer already is
    // depends on the tests before).
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 2), link.widget()->mapToGlobal(QPointF(4, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link.widget(), &move);
    ASSERT_FALSE(moves.empty());
    // Handlers get positions in units of 15 per pixel: (4, 2) becomes (60, 30).
    EXPECT_EQ(moves.back(), (std::pair<double, double>{60, 30}));
    EXPECT_EQ(link.mousePointer(), MousePointer::Custom);
    EXPECT_EQ(link.widget()->cursor().pixmap().size(), QSize(16, 16));

    QTest::mouseClick(link.widget(), Qt::LeftButton, {}, QPoint(4, 2));
    EXPECT_EQ(clicks, 1);
    // Pressed on the label and released outside it: no click.
    QTest::mousePress(link.widget(), Qt::LeftButton, {}, QPoint(4, 2));
    QTest::mouseRelease(link.widget(), Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(clicks, 1);
}
