#pragma once

#include <QString>

namespace ctl {
class RichTextBox;
}
namespace texts {
struct TextTables;
}

namespace catalogue {

// Shows the hint of a row or tab in the hint pane RTHinweis:
// - "Nvi", "Nci", "Nvo": the text becomes NviHint, NciHint or NvoHint of the
//   row; its title is MsgText 36 ("Nvi", "Nvo") or MsgText 37 ("Nci");
// - "Tab": the text becomes TabHint of the tab, without a title;
// - an empty section does nothing; any other section changes no text.
// A row outside its table leaves the text as it is. For every non-empty
// section the pane's emphasis (bold and underline) is then cleared, set on
// the head of the text as long as the title and on the first occurrence of
// the label MsgText 8 ("Function:"/"Funktion:") within the first 1000
// characters, when there is one; the caret goes to character 130, or to the
// end of a shorter text, with nothing selected.
void ShowHintInPane(ctl::RichTextBox &pane, const texts::TextTables &tables, const QString &section, int index);

} // namespace catalogue
