#include "editors/CodeLists.h"

#include "catalogue/FieldHelpers.h"
#include "editors/MainForm.h"

namespace editors {

namespace {

// The groups of function codes and how far their list positions lie below
// the codes.
struct CodeGroup
{
    int firstCode;
    int lastCode;
    int offset;
};
constexpr CodeGroup kFunctionCodes[] = {{0, 4, 0}, {0x10, 0x18, 11}, {0x20, 0x23, 18}, {0x30, 0x37, 30}, {0x40, 0x45, 38}};

int fieldOf(MainForm &form, int elementBox, int field)
{
    return int(catalogue::ReadHexListField(form.txtNcielement(elementBox).text(), field));
}

} // namespace

std::optional<int> FunctionCodePosition(int code)
{
    for (const CodeGroup &group : kFunctionCodes) {
        if (code >= group.firstCode && code <= group.lastCode)
            return code - group.offset;
    }
    return std::nullopt;
}

void FollowCodeLists(MainForm &form, int elementBox)
{
    switch (elementBox) {
    case 2:
    case 3: {
        const int firstList = elementBox == 2 ? 0 : 3;
        const int fields = elementBox == 2 ? 3 : 2;
        for (int f = 0; f < fields; ++f)
            form.cmb_display(firstList + f).setListIndex(fieldOf(form, elementBox, f));
        break;
    }
    case 10:
    case 11:
        for (int f = 0; f < 4; ++f) {
            if (const std::optional<int> position = FunctionCodePosition(fieldOf(form, elementBox, f)))
                form.cmb_display(7 + 4 * (elementBox - 10) + f).setListIndex(*position);
        }
        break;
    default:
        break;
    }
}

} // namespace editors
