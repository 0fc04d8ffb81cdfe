#include "editors/CodeLists.h"

#include "catalogue/FieldHelpers.h"
#include "editors/EditorTables.h"
#include "editors/MainForm.h"
#include "platform/Error.h"

#include <limits>

namespace editors {

std::optional<int> FunctionCodePosition(int code)
{
    return EditorTables::builtIn().functionPosition(code);
}

void FollowCodeLists(MainForm &form, int elementBox)
{
    for (const DisplayCombo *combo : EditorTables::builtIn().combosOfBox(elementBox)) {
        // Read afresh for each list: setting the one before may have rewritten the box.
        const double field = catalogue::ReadHexListField(form.txtNcielement(elementBox).text(), combo->Field);
        // A code too large for any list stands as -1, which no list has.
        const int code = field <= double(std::numeric_limits<int>::max()) ? int(field) : -1;
        ctl::ComboBox &list = form.cmb_display(combo->Combo);
        if (combo->CodeMap == DisplayCombo::Codes::Function) {
            if (const std::optional<int> position = FunctionCodePosition(code))
                list.setListIndex(*position);
            continue;
        }
        if (code < 0 || code >= list.listCount())
            throw platform::Error(380, QStringLiteral("Code %1 has no entry in cmb_display(%2)").arg(field).arg(combo->Combo),
                                  QStringLiteral("FollowCodeLists"));
        list.setListIndex(code);
    }
}

} // namespace editors
