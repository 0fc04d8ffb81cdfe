#pragma once

#include "texts/Language.h"

#include <QString>

#include <array>
#include <vector>

namespace texts {

// One text of a text table in one language.
struct TableText
{
    QString table; // "MsgText", "NciHint", ...
    int index = 0;
    QString text;
};

// What a window text row does (see TextTarget).
enum class TextOperation { Caption, ToolTip, TabCaption, PanelToolTip, ClearList, ListItem, Text };

// One text put on a window by LoadLanguageTexts.
struct WindowText
{
    QString window;  // "fMain", "fStatus", ...
    TextOperation operation = TextOperation::Caption;
    QString control; // control name; the window's own name for its caption
    int index = -1;  // member of an indexed control set, -1 for a single control
    int item = -1;   // tab, panel or list item
    QString text;
};

// When a window text set is applied in the main window's call: before the
// text tables are filled, or after the message tables and before the hints.
enum class WindowTextStage { BeforeTables, AfterMessages };

// The German and English texts of the plug-in, read from the data files
// compiled into the program (":/texts/*.json"). Throws platform::Error when
// a data file is missing or malformed (a broken build, never user input).
class TextCatalogue
{
public:
    static TextCatalogue load();

    // The entries of the message tables (RegistrationText, ApiText, MsgText,
    // in that order) set in `language`.
    std::vector<TableText> messages(Language language) const;
    // The entries of the hint tables (NviHint, NvoHint, NciHint, TabHint, in
    // that order) set in `language`; a hint's lines joined by CR LF.
    std::vector<TableText> hints(Language language) const;
    // The window texts of a window's call (FormId) in `language`, in the
    // order they are set.
    std::vector<WindowText> windowTexts(short formId, Language language, WindowTextStage stage) const;

    // The German texts with which a window is designed (the texts that the
    // English call replaces, and the design lists), for the window to set
    // when it is built. Empty for a window without such texts.
    std::vector<WindowText> designTexts(const QString &window) const;

private:
    // One list per language: [0] German, [1] English.
    std::array<std::vector<TableText>, 2> m_messages;
    std::array<std::vector<TableText>, 2> m_hints;
    struct WindowTextSet
    {
        short formId;
        Language language;
        WindowTextStage stage;
        std::vector<WindowText> texts;
    };
    std::vector<WindowTextSet> m_windowTexts;
    std::vector<WindowText> m_designTexts;
};

} // namespace texts
