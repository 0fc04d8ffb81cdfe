#pragma once

#include <QString>

namespace ui {
class EchLog;
class Shell;
} // namespace ui

namespace files {

// The help menu's documents of the current device's model: the description
// (a PDF below "Dokumentation") and the readme text, both below the
// program's folder, opened with the program the desktop associates with them.

// The full path of a document: the program folder followed by the
// catalogue's document path (written with "\" as the original catalogue does;
// any separator works). An empty document path names the program folder
// itself, which is then what opens.
QString DocumentPath(const QString &programFolder, const QString &document);

// The log rows of a document that could not be opened.
inline const QString kDescriptionFailed = QStringLiteral("Error: loading Description        (mnuBeschreibung_Click(fMain))");
inline const QString kReadmeFailed = QStringLiteral("Error: loading Readme        (mnuReadme_Click(fMain))");

// Opens a document through the shell and returns at once. A document that
// does not exist, or that the desktop cannot open, adds `failureRow` and a
// row with the reason to the log list; nothing else is shown.
// `missingText` is the reason for a missing file ("%1" the path).
void OpenModelDocument(ui::Shell &shell, ui::EchLog &log, const QString &programFolder, const QString &document,
                       const QString &failureRow, const QString &missingText);

} // namespace files
