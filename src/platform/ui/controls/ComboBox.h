#pragma once

#include "platform/ui/controls/Control.h"

#include <functional>

class QComboBox;

namespace ctl {

// Drop-down list (the user picks, never types).
//
// - ListIndex is the selected position, -1 for none. Setting it in code to a
//   different position runs onClick at once; a user's pick runs onClick.
// - Setting Text selects the item with that text (exact, else ignoring case)
//   as setting ListIndex would; a text that is no item raises error 383.
// - Filling the list (AddItem, setList, RemoveItem) and Clear run nothing.
// - setList(i, text): replaces item i when the list has more than i items and
//   appends the text when it has exactly i; any other i raises error 381.
class ComboBox : public Control
{
public:
    explicit ComboBox(QWidget *parent = nullptr);

    QComboBox *comboBox() const;

    int listCount() const;
    QString list(int i) const;
    void setList(int i, const QString &text);
    // Adds at position `at` (-1: at the end).
    void addItem(const QString &text, int at = -1);
    void removeItem(int i);
    void clear();

    int listIndex() const;
    void setListIndex(int index);

    // Text of the selected item ("" when none).
    QString text() const;
    void setText(const QString &text);

    std::function<void()> onClick;

private:
    void userPicked();

};

} // namespace ctl
