#pragma once

#include "editors/ValueEditors.h"

namespace editors {

// The date boxes txtdate(1..3) (year, month, day) and time boxes
// txttime(1..3) (hour, minute, second) of the time stamp nviTimeSet, whose
// text txtNvi(0) ("year/month/day hour:minute:second") they rebuild.

// Key filters: the date boxes take digits and Backspace, the time boxes also
// ":"; Enter is dropped and moves the focus to cmdGerAuswahl (so the box is
// repaired); every other character is dropped.
void txtdate_KeyPress(ValueEditorContext &context, int Index, int &KeyAscii);
void txttime_KeyPress(ValueEditorContext &context, int Index, int &KeyAscii);

// Any key released in one of the boxes rebuilds txtNvi(0) from the six boxes
// as they stand (no leading zeros added or taken away); its change handler
// splits the text back into the boxes and marks them.
void txtdate_KeyUp(ValueEditorContext &context, int Index, int KeyCode, int Shift);
void txttime_KeyUp(ValueEditorContext &context, int Index, int KeyCode, int Shift);

// Leaving a box repairs its part (datetime_parts.tsv): an empty part, one
// that is no number, or a number outside the part's bounds becomes the
// part's replacement (year 2006, month and day 1, hour, minute and second 0);
// then txtNvi(0) is rebuilt.
void txtdate_LostFocus(ValueEditorContext &context, int Index);
void txttime_LostFocus(ValueEditorContext &context, int Index);

// Rebuilds txtNvi(0) from txtdate(1..3) and txttime(1..3).
void RebuildTimeStamp(ValueEditorContext &context);

// The handlers end silently on any failure. Sets them on boxes 1 to 3 of
// txtdate and txttime (boxes 0 are hidden staging boxes).
void ConnectDateTimeEditors(ValueEditorContext &context);

} // namespace editors
