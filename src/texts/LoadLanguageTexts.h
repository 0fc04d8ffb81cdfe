#pragma once

#include "texts/Language.h"
#include "texts/TextTables.h"
#include "texts/TextTarget.h"

#include <QString>

namespace texts {

// The windows that call LoadLanguageTexts, by FormId.
inline constexpr short kFormMain = 0;            // fMain: also fills the text tables
inline constexpr short kFormDeviceSelection = 1; // fGeraeteauswahl
inline constexpr short kFormAbout = 2;           // fAbout
inline constexpr short kFormPrintChoice = 3;     // fDruckmenue

// Sets the texts of one window in the registered language: reads "Language"
// of the plug-in's key anew (into tables.LanguageName) and applies
// LoadLanguageTextsAs. `windows` may be nullptr where no window exists yet
// (a start by hand fills only the tables).
void LoadLanguageTexts(short FormId, TextTables &tables, WindowTexts *windows);

// The same for a language name already read:
// - English (exactly "english"): the window's English texts; for FormId 0
//   the English texts of fMain, the message tables, the caption of fStatus,
//   the hint pane's greeting and the hint tables, in that order.
// - German (every other name): for FormId 0 the HVAC-mode list of fMain, the
//   message tables, the greeting and the hint tables; the other windows keep
//   their German design texts.
// Any other FormId sets nothing. Entries a language does not set keep what
// they hold. Errors of a window operation end the call and reach the caller;
// what was set before stays set.
void LoadLanguageTextsAs(const QString &languageName, short FormId, TextTables &tables, WindowTexts *windows);

// Sets the German texts with which a window is designed (captions, tool tips,
// tab captions and lists that the English texts replace), for the window to
// call once when it builds its controls. `window` is the window's name
// ("fMain", "fGeraeteauswahl", "fAbout", "fDruckmenue", "fStatus").
void ApplyDesignTexts(const QString &window, TextTarget &target);

} // namespace texts
