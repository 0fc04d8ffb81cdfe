/*
 * Copies texts from the catalogue into windows and text tables. LoadLanguageTexts() stores the
 * registered language name and hands it to LoadLanguageTextsAs(), which picks the entries for one
 * form and language. Window entries go through apply() to their target, table entries through
 * fill(). ApplyDesignTexts() uses the same apply() for the design texts of a single window.
 */
#include "texts/LoadLanguageTexts.h"

#include "texts/TextCatalogue.h"


namespace texts {

namespace {

void fill(TextTables &tables, const std::vector<TableText> &entries)
{
    for (const TableText &entry : entries) {
        // The catalogue has checked every table name and index.
        TableNamed(tables, entry.table)[static_cast<std::size_t>(entry.index)] = entry.text;
    }
}

void apply(TextTarget &target, const WindowText &text)
{
    // The operation decides which position counts: captions use index, tabs and panels use item,
    // and list items use both.
    switch (text.operation) {
    case TextOperation::Caption:
        target.setCaption(text.control, text.index, text.text);
        break;
    case TextOperation::ToolTip:
        target.setToolTip(text.control, text.index, text.text);
        break;
    case TextOperation::TabCaption:
        target.setTabCaption(text.control, text.item, text.text);
        break;
    case TextOperation::PanelToolTip:
        target.setPanelToolTip(text.control, text.item, text.text);
        break;
    case TextOperation::ClearList:
        target.clearList(text.control, text.index);
        break;
    case TextOperation::ListItem:
        target.setListItem(text.control, text.index, text.item, text.text);
        break;
    case TextOperation::Text:
        target.setText(text.control, text.text);
        break;
    }
}

void applyAll(WindowTexts *windows, const std::vector<WindowText> &texts)
{
    // Without windows the caller still gets the tables filled.
    if (!windows)
        return;
    // Entries for a window that yields no target are skipped and the rest still apply.
    for (const WindowText &text : texts)
        if (TextTarget *target = windows->window(text.window))
            apply(*target, text);
}

} // namespace

void ApplyDesignTexts(const QString &window, TextTarget &target)
{
    for (const WindowText &text : TextCatalogue::load().designTexts(window))
        apply(target, text);
}

void LoadLanguageTexts(short FormId, TextTables &tables, WindowTexts *windows)
{
    tables.LanguageName = ReadLanguageName();
    LoadLanguageTextsAs(tables.LanguageName, FormId, tables, windows);
}

void LoadLanguageTextsAs(const QString &languageName, short FormId, TextTables &tables, WindowTexts *windows)
{
    // An unknown form changes nothing here, though LoadLanguageTexts() has already stored the
    // language name.
    if (FormId < kFormMain || FormId > kFormPrintChoice)
        return;
    const Language language = LanguageFromName(languageName);
    const TextCatalogue catalogue = TextCatalogue::load();

    applyAll(windows, catalogue.windowTexts(FormId, language, WindowTextStage::BeforeTables));
    // Only the main form fills the tables; other forms end with their first window texts.
    if (FormId != kFormMain)
        return;
    fill(tables, catalogue.messages(language));
    applyAll(windows, catalogue.windowTexts(FormId, language, WindowTextStage::AfterMessages));
    fill(tables, catalogue.hints(language));
}

} // namespace texts
