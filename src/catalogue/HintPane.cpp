/*
 * Picks a hint text and a title by section name, puts the text in the pane, then marks it up
 * through the pane's selection. The text must be set first, because the later steps measure and
 * search what the pane shows. Each pane action runs as its own step, so one that throws a
 * std::exception does not stop the rest.
 */
#include "catalogue/HintPane.h"

#include "platform/ui/controls/RichTextBox.h"
#include "texts/TextTables.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace catalogue {

namespace {

constexpr int kWholeText = 10000;
constexpr int kLabelSearchEnd = 1000;
constexpr int kCaret = 130;
constexpr int kTitleRows = 36;      // MsgText: "SNVT Typ:" / "SNVT Type:"
constexpr int kPropertyTitle = 37;  // MsgText: "SCPT Typ:" / "SCPT Type:"
constexpr int kLabel = 8;           // MsgText: "Funktion:" / "Function:"

template <std::size_t N>
std::optional<QString> row(const std::array<QString, N> &table, int index)
{
    // A negative index is refused first, since the cast would turn it into a huge unsigned value.
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return std::nullopt;
    return table[static_cast<std::size_t>(index)];
}

void emphasise(ctl::RichTextBox &pane, int start, int length, bool on)
{
    pane.setSelStart(start);
    pane.setSelLength(length);
    pane.setSelBold(on);
    pane.setSelUnderline(on);
}

// A failing formatting step is skipped; the next one runs.
void step(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const std::exception &) {
    }
}

} // namespace

void ShowHintInPane(ctl::RichTextBox &pane, const texts::TextTables &tables, const QString &section, int index)
{
    if (section.isEmpty())
        return;

    QString title;
    std::optional<QString> text;
    if (section == QLatin1String("Nvi")) {
        title = tables.MsgText[kTitleRows];
        text = row(tables.NviHint, index);
    } else if (section == QLatin1String("Nci")) {
        title = tables.MsgText[kPropertyTitle];
        text = row(tables.NciHint, index);
    } else if (section == QLatin1String("Nvo")) {
        title = tables.MsgText[kTitleRows];
        text = row(tables.NvoHint, index);
    } else if (section == QLatin1String("Tab")) {
        text = row(tables.TabHint, index);
    }
    // Without a text the pane keeps its old one, yet the emphasis below is still redone on it.
    if (text)
        step([&] { pane.setText(*text); });

    step([&] { emphasise(pane, 0, kWholeText, false); });
    if (!title.isEmpty())
        step([&] { emphasise(pane, 0, static_cast<int>(title.size()), true); });
    step([&] {
        const QString label = tables.MsgText[kLabel];
        // An empty label counts as not found, so the pane is never searched for an empty string.
        const int found = label.isEmpty() ? -1 : pane.find(label, 0, kLabelSearchEnd);
        if (found >= 0)
            emphasise(pane, found, static_cast<int>(label.size()), true);
    });
    step([&] {
        // With 50 characters the caret goes to 50, with 400 to 130.
        pane.setSelStart(std::min(kCaret, static_cast<int>(pane.text().size())));
        pane.setSelLength(0);
    });
}

} // namespace catalogue
