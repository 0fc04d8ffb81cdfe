// The printed report: its pages and lines for the section choices, and the
// print command printing it through the printer dialog into a PDF file.

#include "ShownDeviceFixture.h"

#include "catalogue/QtPrinters.h"
#include "files/PrintCommand.h"
#include "files/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace readingtest;
using files::PrintChoice;
using files::Report;
using files::ReportLine;

namespace {

// Builds reports from an opened device and checks them in two ways: as pages of lines with
// columns, sizes and texts, and as output painted into a PDF file or an image. A test calls
// openShown first, since reportOf reads through currentDevice, then may edit boxes of the form
// before it builds the report. The last tests run PrintDeviceReport with a scripted printer
// dialog, where the section choice passes through the shared FilesState and errors appear in the
// recorded message boxes, which openShown has emptied.
class Reports : public filestest::ShownDeviceFixture
{
protected:
    Report reportOf(const PrintChoice &choice)
    {
        // The element boxes are copied from the form as they stand now, so edits not yet applied
        // reach the report; the values of other rows come from the catalogue's tables.
        std::array<QString, 24> elements;
        for (int box = 0; box < 24; ++box)
            elements[size_t(box)] = form.txtNcielement(box).text();
        // The fixed time makes the header predictable, whatever the moment of the test run.
        const files::ReportSources sources{files::ReadReportDevice(*currentDevice), catalogue.Tables, elements, texts,
                                           QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15))};
        return files::BuildReport(sources, choice);
    }

    // The texts of a line, joined by "|".
    static QString textOf(const ReportLine &line)
    {
        // Columns and font are dropped here, so a comparison through this text checks content
        // alone.
        QStringList parts;
        for (const files::ReportField &field : line.Fields)
            parts << field.Text;
        return parts.join(u'|');
    }

    // How often a line with these texts stands in the report.
    static int count(const Report &report, const QString &text)
    {
        // The whole joined line must be equal; a line that merely contains the text is not
        // counted.
        int n = 0;
        for (const files::ReportPage &page : report.Pages)
            for (const ReportLine &line : page.Lines)
                n += textOf(line) == text ? 1 : 0;
        return n;
    }

    // The page header and column header line, as every page but a lone
    // output section's starts.
    void expectPageHeader(const files::ReportPage &page)
    {
        // Guards the indexes up to 8 below. A failure leaves this helper but not the test that
        // called it.
        ASSERT_GE(page.Lines.size(), 9);
        // The first line is empty but has the 18 point size of the title, so the device name
        // stands on the second line.
        EXPECT_EQ(page.Lines[0], (ReportLine{18, true, false, {}}));
        EXPECT_EQ(page.Lines[1], (ReportLine{18, true, false, {{26, QStringLiteral("RMU ") + currentDevice->ProgramId()}}}));
        const ReportLine &neuron = page.Lines[3];
        // This line is compared field by field because the date and time depend on how they are
        // formatted: for the date the column is checked, for the time its beginning.
        EXPECT_EQ(neuron.PointSize, 12);
        ASSERT_EQ(neuron.Fields.size(), 5);
        EXPECT_EQ(neuron.Fields[0], (files::ReportField{8, QStringLiteral("NeuronID:")}));
        EXPECT_EQ(neuron.Fields[1], (files::ReportField{24, currentDevice->NeuronId()}));
        EXPECT_EQ(neuron.Fields[2], (files::ReportField{55, texts.MsgText[9]}));
        EXPECT_EQ(neuron.Fields[3].Column, 65);
        EXPECT_TRUE(neuron.Fields[4].Text.startsWith(QStringLiteral("14:30"))) << neuron.Fields[4].Text.toStdString();
        EXPECT_EQ(page.Lines[4], (ReportLine{12, false, false, {{8, QStringLiteral("ProgID:")}, {24, currentDevice->ProgramId()}}}));
        EXPECT_EQ(page.Lines[5], (ReportLine{12, false, false, {{8, QStringLiteral("Subsystem")}, {24, QStringLiteral("Floor 1")}}}));
        EXPECT_EQ(page.Lines[8], columnHeader());
    }

    ReportLine columnHeader() const
    {
        // Kept in one place because it closes the page header and also stands alone above outputs
        // that begin a page without that header.
        return ReportLine{12, true, true, {{8, texts.MsgText[10]}, {28, texts.MsgText[11]}, {51, texts.MsgText[12]}}};
    }

};

TEST_F(Reports, NothingChosenPrintsOnePageWithTheHeadersOnly)
{
    openShown(kFourSwitch);
    const Report report = reportOf({});
    ASSERT_EQ(report.Pages.size(), 1);
    expectPageHeader(report.Pages[0]);
    // Nine header lines and one more make ten, so the lines of a section start at index 10 on a
    // page with a header.
    EXPECT_EQ(report.Pages[0].Lines.size(), 10);
}

TEST_F(Reports, InputsAloneFollowTheColumnHeaderOnTheFirstPage)
{
    openShown(kFourSwitch);
    // The three flags stand for inputs, properties and outputs, in this order.
    const Report report = reportOf(PrintChoice{true, false, false});
    ASSERT_EQ(report.Pages.size(), 1);
    const QVector<ReportLine> &lines = report.Pages[0].Lines;
    EXPECT_EQ(lines[11], (ReportLine{12, true, true, {{30, QStringLiteral("nvi's")}}}));
    // Ten lines open the page, the section heading takes three with its title in the middle at
    // index 11, and each input then has one line, the first at index 13.
    ASSERT_EQ(lines.size(), 13 + catalogue.Tables.NviCount);
    const catalogue::DataPointRecord &first = catalogue.Tables.NviTable[0];
    EXPECT_EQ(lines[13], (ReportLine{10, false, false, {{10, first.NviOwner}, {36, first.NviName}, {66, first.NviValue}}}));
}

TEST_F(Reports, AllSectionsBreakBeforeRow37AndAfterTheProperties)
{
    openShown(kFourSwitch);
    const Report report = reportOf(PrintChoice{true, true, true});
    ASSERT_EQ(report.Pages.size(), 3);
    for (const files::ReportPage &page : report.Pages)
        expectPageHeader(page);
    // The properties title is repeated on both of their pages. It stands at index 10 and the rows
    // start at 12, one line earlier than for inputs or outputs.
    const ReportLine title{12, true, true, {{30, texts.MsgText[43]}}};
    EXPECT_EQ(report.Pages[0].Lines[10], title);
    EXPECT_EQ(report.Pages[1].Lines[10], title);
    // Row 37 opens the second page.
    const catalogue::DataPointRecord &row37 = catalogue.Tables.NciTable[37];
    EXPECT_EQ(textOf(report.Pages[1].Lines[12]), row37.CpOwner + u'|' + row37.CpName + u'|' + row37.CpValue);
    // The inputs open the third page, the outputs follow them directly.
    const QVector<ReportLine> &third = report.Pages[2].Lines;
    EXPECT_EQ(textOf(third[11]), QStringLiteral("nvi's"));
    // Index of the first line after the inputs: ten page lines, three heading lines and one line
    // per input. The outputs have the same three-line heading, so their title is one further on
    // and their rows begin three further on.
    const int outputs = 10 + 3 + catalogue.Tables.NviCount;
    EXPECT_EQ(textOf(third[outputs + 1]), QStringLiteral("nvo's"));
    EXPECT_EQ(third.size(), outputs + 3 + catalogue.Tables.NvoCount);
}

TEST_F(Reports, OutputsAfterThePropertiesStartWithEmptyLinesAndTheColumnHeader)
{
    openShown(kFourSwitch);
    // Without inputs, the page after the two property pages holds outputs alone and has no page
    // header.
    const Report report = reportOf(PrintChoice{false, true, true});
    ASSERT_EQ(report.Pages.size(), 3);
    const QVector<ReportLine> &last = report.Pages[2].Lines;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(last[i].Fields.isEmpty()) << i;
    EXPECT_EQ(last[4], columnHeader());
    EXPECT_EQ(textOf(last[7]), QStringLiteral("nvo's"));
    // The properties alone end without an empty last page.
    EXPECT_EQ(reportOf(PrintChoice{false, true, false}).Pages.size(), 2);
}

TEST_F(Reports, StructuredPropertiesPrintTheirBoxesAsEditedOtherRowsAsApplied)
{
    openShown(kFourSwitch);
    // Neither edit is applied. Box 1 belongs to a structured row and must print as "Ruhe", whereas
    // row 8 must still print the table's 5 and not the 9 typed here.
    form.txtNcielement(1).setText(QStringLiteral("Ruhe"));
    form.txtNci(8).setText(QStringLiteral("9"));
    const Report report = reportOf(PrintChoice{false, true, false});
    EXPECT_EQ(count(report, QStringLiteral("NodeObject|UCPTstring3|Ruhe")), 1);
    EXPECT_EQ(count(report, QStringLiteral("NodeObject|UCPTstring3|Alarm")), 1);
    EXPECT_EQ(count(report, QStringLiteral("NodeObject|UCPTdisplayTime|5")), 1);
    // Row 35 holds several values but prints as a single line with the table's text, not one line
    // per value.
    EXPECT_EQ(count(report, QStringLiteral("SCC|SCPTsetPnts|") + catalogue.Tables.NciTable[35].CpValue), 1);
    EXPECT_EQ(count(report, QStringLiteral("NodeObject|UCPTstring1|min")), 2);
}

TEST_F(Reports, RowsThatOnlyRepeatAnotherRowAreLeftOut)
{
    for (const QString &programId : {kTwoSwitch, kFixedTypesTwoSwitch, kVav}) {
        SCOPED_TRACE(programId.toStdString());
        openShown(programId);
        const Report report = reportOf(PrintChoice{false, true, false});
        // Counting exactly one line shows both that the row is printed and that no other row
        // prints the same again.
        const catalogue::DataPointRecord &maxOut = catalogue.Tables.NciTable[11];
        EXPECT_EQ(count(report, maxOut.CpOwner + u'|' + maxOut.CpName + u'|' + maxOut.CpValue), 1);
        int propertyLines = 0;
        // With the properties alone chosen, 10 points marks the value lines, as headers and titles
        // use 12 or 18.
        for (const files::ReportPage &page : report.Pages)
            for (const ReportLine &line : page.Lines)
                propertyLines += line.PointSize == 10 ? 1 : 0;
        int rows = 0;
        for (int row = 0; row < catalogue.Tables.NciCount; ++row) {
            const catalogue::DataPointRecord &record = catalogue.Tables.NciTable[size_t(row)];
            // A structured row prints one line per element: three for rows 3 and 5, two for rows
            // 0, 1, 6 and 51. Placeholders count nothing, so row 51 adds its two lines just in
            // models where it is a row of its own.
            if (!record.IsPlaceholder)
                rows += (row == 3 || row == 5) ? 3 : (row == 0 || row == 1 || row == 6 || row == 51) ? 2 : 1;
        }
        EXPECT_EQ(propertyLines, rows);
    }
}

// Counts page objects in the raw file, or returns -1 if it cannot be opened. The pattern rejects a
// following "s" because the page tree is marked "/Type /Pages" and would otherwise add to the
// count. Latin-1 turns each byte into one character, so compressed data does no harm to the
// search.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

TEST_F(Reports, PrintedOnEveryPageWithTheFieldsDrawn)
{
    openShown(kVav);
    const Report report = reportOf(PrintChoice{true, true, true});
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QPdfWriter writer(pdf);
    ASSERT_TRUE(files::PrintReport(report, writer));
    // The writer still exists here, so the count relies on PrintReport having ended its painting,
    // which completes the file.
    EXPECT_GE(pdfPages(pdf), int(report.Pages.size()));

    // On an image of the first page: ink where the device name stands (tab
    // column 26 of the second line), none left of the first column.
    QImage image(1000, 1400, QImage::Format_RGB32);
    // A new image has undefined pixels, and the search for ink needs a white ground.
    image.fill(Qt::white);
    int pages = 1;
    Report first;
    first.Pages.append(report.Pages[0]);
    // The callback starts the next page. A report of one page must not call it, so the counter
    // stays at 1.
    ASSERT_TRUE(files::PrintReport(first, image, [&] { return ++pages, true; }));
    EXPECT_EQ(pages, 1);
    // Tells whether a pixel in the area differs from white. QRect's right and bottom edges are
    // inclusive, hence the <= in both loops.
    const auto inkIn = [&](const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    // Must match the size and weight of the header line, since the tab columns are measured in
    // average characters of the line's own font. The metrics take the image as their device
    // because its resolution sets the size in pixels.
    QFont header;
    header.setPointSize(18);
    header.setBold(true);
    const QFontMetricsF metrics(header, &image);
    // Columns count from 1, so column 26 begins 25 average widths from the left.
    const int nameLeft = int(25 * metrics.averageCharWidth());
    const int lineHeight = int(metrics.lineSpacing());
    EXPECT_TRUE(inkIn(QRect(nameLeft, lineHeight, 300, lineHeight)));
    // The report's first line is empty, so the strip above the device name stays white over the
    // full width.
    EXPECT_FALSE(inkIn(QRect(0, 0, image.width(), lineHeight - 1)));

    // A printer that cannot start the next page: the print failed.
    ASSERT_GT(report.Pages.size(), 1);
    int started = 0;
    // The print gives up at the first page that cannot be started: the callback runs once and is
    // not tried again.
    EXPECT_FALSE(files::PrintReport(report, image, [&] { return ++started, false; }));
    EXPECT_EQ(started, 1);
}

TEST_F(Reports, ThePrintCommandPrintsTheChosenSectionsIntoThePrinterChosen)
{
    openShown(kFourSwitch);
    ctl::ScriptedPrinterDialog printer;
    files::FilesState state;
    int choices = 0;
    // The callback stands in for the choice window: it writes the sections into the state, from
    // which the command takes them afterwards.
    files::PrintContext print{context, printer, state, [&] {
                                  ++choices;
                                  state.Print = PrintChoice{true, true, true};
                              },
                              {}};
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    // The dialog's answer has to be set before the command runs, because the command asks the
    // dialog while it works.
    printer.printTo(pdf);
    files::PrintDeviceReport(print);
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(printer.titles(), QStringList{texts.MsgText[25]});
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(pdfPages(pdf), 3);

    // Cancelling the printer dialog prints nothing; the choice stays for the next print.
    const QFileInfo before(pdf);
    // Compared by name afterwards, to show that a cancelled print leaves no new file in the
    // folder.
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::Files);
    printer.cancel();
    // This choice changes nothing, so the sections still set at the end come from the first print.
    print.chooseSections = [] {};
    files::PrintDeviceReport(print);
    EXPECT_EQ(printer.titles().size(), 2);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), filesBefore);
    EXPECT_EQ(QFileInfo(pdf).lastModified(), before.lastModified());
    EXPECT_EQ(QFileInfo(pdf).size(), before.size());
    EXPECT_TRUE(state.Print.PrintNci);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Reports, ADeviceThatCannotBeReadPrintsNothingAndSaysSo)
{
    openShown(kFourSwitch);
    ctl::ScriptedPrinterDialog printer;
    files::FilesState state;
    files::PrintContext print{context, printer, state, {}, {}};
    const QString pdf = folder.filePath(QStringLiteral("never.pdf"));
    printer.printTo(pdf);
    // Set after openShown, so that the failure meets the reading done for the print and not the
    // opening of the device.
    server->instrumentation().failCall(QStringLiteral("AppDevice.NeuronId"), 1, 30599,
                                       QStringLiteral("Device not responding"));
    files::PrintDeviceReport(print);
    // The dialog would have named this file, so its absence shows that nothing was painted once
    // the reading had failed.
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Device not responding")));

    // Without a device nothing is asked at all.
    currentDevice.reset();
    // Drops the message of the failed reading, so that the count below covers just the run without
    // a device.
    boxes.clear();
    int choices = 0;
    print.chooseSections = [&] { ++choices; };
    files::PrintDeviceReport(print);
    EXPECT_EQ(choices, 0);
    EXPECT_EQ(boxes.shown().size(), 1);
}

} // namespace
