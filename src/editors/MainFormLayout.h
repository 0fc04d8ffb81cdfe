#pragma once

#include "platform/ui/controls/OleColor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

namespace editors {

// Raised (as the number of a platform::Error) when the form's layout table is
// malformed; the description says where.
inline constexpr long kBadFormLayout = 1001;

// Index of a control of its own (not a member of a control array).
inline constexpr int kSingle = -1;

// One control named in the layout table: "txtNci(11)", "cmdApply",
// "lblNc(11)=SCPTmaxOut [%]:" (a caption that no language changes), or
// "=°C" (a fixed label of no name).
struct ControlRef
{
    QString name;                   // empty for a fixed label
    int index = kSingle;
    std::optional<QString> caption;

    bool isFixedLabel() const { return name.isEmpty(); }
    QString display() const;        // "txtNci(11)" / "=°C"
};

// A control that stands under a piece of a caption's text.
struct CaptionMark
{
    QString piece;                  // "°C"
    ControlRef control;
};

// One grid cell: controls side by side (a box with its spin button), or none;
// or a caption with controls under pieces of its text, over one or more rows.
struct LayoutCell
{
    std::vector<ControlRef> controls; // the caption alone when there are marks
    std::vector<CaptionMark> marks;
    int rows = 1;

    bool empty() const { return controls.empty(); }
};
using LayoutRow = std::vector<LayoutCell>;

// A frame, a group without a frame control ("box") or the device picture, with
// either a grid of rows (label, editor, unit...) or columns of further nodes.
struct LayoutNode
{
    enum class Kind { Frame, Box, Picture };
    Kind kind = Kind::Box;
    QString name;                   // design name of a frame or the picture
    QString drawing;                // what a picture draws ("device", "setpoints")
    std::optional<QString> caption; // a frame caption that no language changes
    bool borderless = false;
    std::vector<LayoutRow> grid;
    std::vector<std::vector<LayoutNode>> columns;
};

struct TabLayout
{
    int tab = 0;
    std::vector<std::vector<LayoutNode>> columns;
};

// Designed properties of a set of controls ("txtNci(21,37,40-42)", "txtNvi"
// for the whole array, "cmd_Poll_ok" for a control of its own).
struct PropertyRule
{
    QString name;
    std::vector<int> indexes;       // empty: every member, or the single control
    std::optional<bool> visible;
    std::optional<int> maxLength;
    std::optional<ctl::OleColor> backColor;
    std::optional<int> width;       // pixels
    std::optional<QString> caption;
    std::optional<QString> text;
};

// The designed items of lists that no language changes.
struct ListRule
{
    QString name;
    std::vector<int> indexes;
    QStringList items;
};

// One spin button of UpD_nci: its step and the range of the box it steps.
struct SpinRule
{
    int index = 0;
    double step = 1;
    int lower = 0;
    int upper = 0;
};

// The layout table of the main window's form.
struct FormLayout
{
    std::vector<TabLayout> tabs;
    std::vector<PropertyRule> properties;
    std::vector<ListRule> lists;
    std::vector<SpinRule> spins;

    // The table shipped with the program. Throws platform::Error
    // (kBadFormLayout) when it is malformed.
    static const FormLayout &builtIn();
    static FormLayout parse(const QByteArray &json);
};

// "0-7,24,26-28" -> 0..7, 24, 26, 27, 28. Throws platform::Error
// (kBadFormLayout) for anything else and for an index of `end` or above; a
// range is bounded before it is expanded.
std::vector<int> parseIndexRanges(const QString &ranges, int end = std::numeric_limits<int>::max());

// "name", "name(3)", "name(3)=caption" or "=caption" (one index at most).
ControlRef parseControlRef(const QString &text);

} // namespace editors
