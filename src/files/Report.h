#pragma once

#include "catalogue/DeviceTables.h"
#include "files/FilesState.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>
#include <functional>

class QPagedPaintDevice;
class QPaintDevice;

namespace lns {
class AppDevice;
}
namespace texts {
struct TextTables;
}

namespace files {

// The printed report of a device's settings, page by page and line by line,
// before it reaches a printer: what is printed can be looked at as it is.

// A text printed from tab column Column (1 at the left margin, counted in
// average character widths of the line's font).
struct ReportField
{
    int Column = 1;
    QString Text;

    friend bool operator==(const ReportField &, const ReportField &) = default;
};

struct ReportLine
{
    int PointSize = 10;
    bool Bold = false;
    bool Underline = false;
    QVector<ReportField> Fields; // none: an empty line

    friend bool operator==(const ReportLine &, const ReportLine &) = default;
};

struct ReportPage
{
    QVector<ReportLine> Lines;
};

struct Report
{
    QVector<ReportPage> Pages;
};

// The device as the page header names it.
struct ReportDevice
{
    QString Name;
    QString NeuronId;
    QString ProgramId;
    QString Subsystem; // the name of the device's own subsystem
};
// Reads the header's data from the device; throws what the device throws.
ReportDevice ReadReportDevice(const lns::AppDevice &device);

// Everything the report prints.
struct ReportSources
{
    ReportDevice Device;
    const catalogue::DeviceTables &Tables;
    // The texts of the element boxes txtNcielement 0 to 23 as they stand in
    // the editor (the structured properties print these, edited or not).
    std::array<QString, 24> ElementTexts;
    const texts::TextTables &Texts;
    QDateTime Now; // date and time of the header
};

// The report of the chosen sections:
//  - every page starts with the page header (device name; Neuron ID, date and
//    time; program ID; subsystem) and the column header line;
//  - configuration properties (PrintNci): the section title, one line per
//    row (owner, name, value last read or applied; the structured properties
//    one line per element box with the box's text); a new page with header
//    and title starts before row 37; rows that only repeat another row where
//    the model lacks a property are left out;
//  - input network variables (PrintNvi): on a new page with the header after
//    the properties, else on the first page;
//  - output network variables (PrintNvo): right after the inputs; after the
//    properties without inputs on a new page that starts with four empty
//    lines and the column header line only.
// A page without lines is not printed.
Report BuildReport(const ReportSources &sources, const PrintChoice &choice);

// Prints the report on `device` (a printer or PDF writer set up by the
// caller): each field at its tab column in the default font face at the
// line's size; a field that starts left of where the previous one ended goes
// to the next line at its column, a field too long for the page wraps at its
// column, and a page that is full continues on a new page. False when the
// device cannot be printed on.
bool PrintReport(const Report &report, QPagedPaintDevice &device);
// The same on any paint device; `newPage` starts a new page on it (false:
// it cannot, and printing ends there).
bool PrintReport(const Report &report, QPaintDevice &device, const std::function<bool()> &newPage);

} // namespace files
