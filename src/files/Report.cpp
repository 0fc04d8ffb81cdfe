/*
 * Builds a device report as plain lines and fields, then lays them out and draws them. BuildReport
 * runs a ReportBuilder, which appends to the last page while it walks properties, inputs and
 * outputs in that order. PrintReport later passes each line to layOut and moves down the paper by
 * the height it gets back. The halves share only the Report value: the first sets page breaks by
 * content, the second adds more where the paper runs out, without repeating the header.
 */
#include "files/Report.h"

#include "files/ParameterLayout.h"
#include "platform/lns/Lns.h"
#include "texts/TextTables.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace files {

namespace {

// MsgText entries of the report.
constexpr int kMsgDate = 9;
constexpr int kMsgObject = 10;
constexpr int kMsgVariable = 11;
constexpr int kMsgValue = 12;
constexpr int kMsgPropertiesTitle = 43;

// Zero-based index into NciTable: rows 0 to 36 come before the break, row 37 is the first after
// it.
constexpr int kPageBreakRow = 37;

constexpr int kHeaderSize = 18;
constexpr int kTitleSize = 12;
constexpr int kRowSize = 10;

// Cuts the zone mark out of the system's long format: "HH:mm:ss t" becomes "HH:mm:ss". Trimming
// covers formats where the mark stood first and left a space.
QString timeText(const QTime &time)
{
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The time of day without the time zone.
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return locale.toString(time, format.trimmed());
}

class ReportBuilder
{
public:
    ReportBuilder(const ReportSources &sources) : m_sources(sources) {}

    // Lines pile up in m_report, so a builder serves one call. With no section chosen the result
    // is still one page, holding the page and column headers.
    Report build(const PrintChoice &choice)
    {
        const catalogue::DeviceTables &tables = m_sources.Tables;
        newPage();
        pageHeader();
        columnHeader();
        empty(kTitleSize, true, true);

        if (choice.PrintNci) {
            propertiesTitle();
            for (int row = 0; row < tables.NciCount; ++row) {
                const catalogue::DataPointRecord &record = tables.NciTable[size_t(row)];
                if (record.IsPlaceholder)
                    continue;
                if (row == kPageBreakRow) {
                    newPage();
                    pageHeader();
                    columnHeader();
                    empty(kTitleSize, true, true);
                    propertiesTitle();
                }
                if (const ParameterGroup *group = GroupOfRow(row)) {
                    // A structured property prints one line per box, all with the same owner and
                    // name. With FirstBox 4 and Count 3, boxes 4, 5 and 6 are printed; the last
                    // index must stay below 24.
                    for (int box = group->FirstBox; box < group->FirstBox + group->Count; ++box)
                        valueLine(record.CpOwner, record.CpName, m_sources.ElementTexts[size_t(box)]);
                } else {
                    valueLine(record.CpOwner, record.CpName, record.CpValue);
                }
            }
            // Whatever follows the properties starts here; if nothing does, the page stays empty
            // and is removed at the end.
            newPage();
        }

        if (choice.PrintNvi) {
            if (choice.PrintNci) {
                pageHeader();
                columnHeader();
                empty(kTitleSize, true, true);
            }
            sectionTitle(QStringLiteral("nvi's"));
            for (int row = 0; row < tables.NviCount; ++row) {
                const catalogue::DataPointRecord &record = tables.NviTable[size_t(row)];
                valueLine(record.NviOwner, record.NviName, record.NviValue);
            }
        }

        if (choice.PrintNvo) {
            // Only in this case do the outputs open the bare page left by the properties. After
            // inputs, or with outputs alone, column headings already stand above them.
            if (choice.PrintNci && !choice.PrintNvi) {
                for (int i = 0; i < 4; ++i)
                    empty(kRowSize, false, false);
                columnHeader();
                empty(kTitleSize, true, true);
            }
            sectionTitle(QStringLiteral("nvo's"));
            for (int row = 0; row < tables.NvoCount; ++row) {
                const catalogue::DataPointRecord &record = tables.NvoTable[size_t(row)];
                valueLine(record.NvoOwner, record.NvoName, record.NvoValue);
            }
        }

        // A page break with nothing after it prints no empty page.
        m_report.Pages.removeIf([](const ReportPage &page) { return page.Lines.isEmpty(); });
        return m_report;
    }

private:
    QString msg(int index) const { return texts::TextAt(m_sources.Texts.MsgText, index); }

    void newPage() { m_report.Pages.append(ReportPage{}); }

    void line(int size, bool bold, bool underline, QVector<ReportField> fields)
    {
        // Needs an existing page, which is why build() calls newPage() before anything else.
        m_report.Pages.last().Lines.append(ReportLine{size, bold, underline, std::move(fields)});
    }
    void empty(int size, bool bold, bool underline) { line(size, bold, underline, {}); }

    void pageHeader()
    {
        const ReportDevice &device = m_sources.Device;
        const QLocale locale = QLocale::system();
        empty(kHeaderSize, true, false);
        line(kHeaderSize, true, false, {{26, device.Name}});
        empty(kHeaderSize, true, false);
        line(kTitleSize, false, false,
             {{8, QStringLiteral("NeuronID:")},
              {24, device.NeuronId},
              {55, msg(kMsgDate)},
              {65, locale.toString(m_sources.Now.date(), QLocale::ShortFormat)},
              {79, timeText(m_sources.Now.time())}});
        line(kTitleSize, false, false, {{8, QStringLiteral("ProgID:")}, {24, device.ProgramId}});
        line(kTitleSize, false, false, {{8, QStringLiteral("Subsystem")}, {24, device.Subsystem}});
        empty(kTitleSize, false, false);
        empty(kTitleSize, false, false);
    }

    void columnHeader()
    {
        line(kTitleSize, true, true, {{8, msg(kMsgObject)}, {28, msg(kMsgVariable)}, {51, msg(kMsgValue)}});
    }

    void propertiesTitle()
    {
        line(kTitleSize, true, true, {{30, msg(kMsgPropertiesTitle)}});
        empty(kTitleSize, true, true);
    }

    void sectionTitle(const QString &title)
    {
        empty(kTitleSize, true, true);
        line(kTitleSize, true, true, {{30, title}});
        empty(kTitleSize, true, true);
    }

    void valueLine(const QString &owner, const QString &name, const QString &value)
    {
        // Columns are counted in the line's own font, so these numbers differ from the headings'
        // 8, 28 and 51. Taking width as proportional to size, the name starts near 35 x 10 = 350
        // and its heading near 27 x 12 = 324.
        line(kRowSize, false, false, {{10, owner}, {36, name}, {66, value}});
    }

    const ReportSources &m_sources;
    Report m_report;
};

// One line laid out for the page: its fields' layouts and its height.
struct LaidOutLine
{
    // Runs parallel to Positions: entry i of one belongs to entry i of the other.
    std::vector<std::unique_ptr<QTextLayout>> Layouts;
    std::vector<QPointF> Positions; // top left of each layout, relative to the line
    double Height = 0;
};

// Places the fields from left to right, keeping the current row and where its text ends. Metrics
// are taken for the target device, so the spacing fits its resolution. A line without fields keeps
// the height of one row.
LaidOutLine layOut(const ReportLine &line, QPaintDevice &device, double pageWidth)
{
    QFont font;
    font.setPointSize(line.PointSize);
    font.setBold(line.Bold);
    font.setUnderline(line.Underline);
    const QFontMetricsF metrics(font, &device);
    const double spacing = metrics.lineSpacing();
    const double column = metrics.averageCharWidth();

    LaidOutLine laid;
    int row = 0;       // the printed row the next field goes on
    double end = 0;    // where the text printed so far on that row ends
    int rows = 1;
    for (const ReportField &field : line.Fields) {
        const double x = std::max(0, field.Column - 1) * column;
        // The previous text reaches past this column, so the field drops a row. An owner at column
        // 10 wider than 26 average characters pushes the name at column 36 down; half a unit of
        // overlap is tolerated.
        if (end > x + 0.5) {
            ++row;
            end = 0;
        }
        auto layout = std::make_unique<QTextLayout>(field.Text, font, &device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        // A column near or past the right edge still gets four characters of width, so the
        // wrapping never works with a zero or negative width.
        const double width = std::max(column * 4, pageWidth - x);
        layout->beginLayout();
        int lines = 0;
        double lastWidth = 0;
        for (QTextLine textLine = layout->createLine(); textLine.isValid(); textLine = layout->createLine()) {
            textLine.setLineWidth(width);
            textLine.setPosition(QPointF(0, lines * spacing));
            lastWidth = textLine.naturalTextWidth();
            ++lines;
        }
        layout->endLayout();
        laid.Positions.emplace_back(x, row * spacing);
        laid.Layouts.push_back(std::move(layout));
        // The next field continues beside the last wrapped line: a text of three lines starting on
        // row 0 leaves row at 2, and only its last line's width counts for overlap.
        row += std::max(lines, 1) - 1;
        end = x + lastWidth;
        rows = std::max(rows, row + 1);
    }
    laid.Height = rows * spacing;
    return laid;
}

} // namespace

// An exception midway discards the partly filled record.
ReportDevice ReadReportDevice(const lns::AppDevice &device)
{
    ReportDevice read;
    read.Name = device.Name();
    read.NeuronId = device.NeuronId();
    read.ProgramId = device.ProgramId();
    read.Subsystem = device.Subsystems()->Item(1)->Name();
    return read;
}

Report BuildReport(const ReportSources &sources, const PrintChoice &choice)
{
    return ReportBuilder(sources).build(choice);
}

bool PrintReport(const Report &report, QPagedPaintDevice &device)
{
    return PrintReport(report, device, [&device] { return device.newPage(); });
}

bool PrintReport(const Report &report, QPaintDevice &device, const std::function<bool()> &newPage)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double pageWidth = device.width();
    const double pageHeight = device.height();
    double y = 0;
    bool firstPage = true;
    bool pagesStarted = true;
    // The first page exists once the painter has begun, so newPage() is called only from the
    // second on.
    const auto startPage = [&]() {
        if (!firstPage && !newPage()) {
            // The rest of the report is not on paper: the print failed.
            pagesStarted = false;
            return false;
        }
        firstPage = false;
        y = 0;
        return true;
    };
    for (const ReportPage &page : report.Pages) {
        if (!pagesStarted || !startPage())
            break;
        // A new page is started only when y is above 0. A line taller than the paper is therefore
        // drawn at the top of a page instead of leaving a blank one before it.
        for (const ReportLine &line : page.Lines) {
            const LaidOutLine laid = layOut(line, device, pageWidth);
            // A full page goes on on the next one.
            if (y > 0 && y + laid.Height > pageHeight && !startPage())
                break;
            for (size_t i = 0; i < laid.Layouts.size(); ++i)
                laid.Layouts[i]->draw(&painter, QPointF(laid.Positions[i].x(), y + laid.Positions[i].y()));
            y += laid.Height;
        }
    }
    // Reached after a failed page break too, so the painter is ended before the result is given.
    const bool ended = painter.end();
    return ended && pagesStarted;
}

} // namespace files
