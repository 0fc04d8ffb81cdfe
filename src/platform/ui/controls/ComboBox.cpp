/*
 * Wraps a non-editable QComboBox as an indexed list with one selected position. Indexes are
 * checked before the box is touched, and a bad one raises an error, except in list(), which gives
 * an empty text. A selection made in code goes through setListIndex(), also when it is made by
 * text, and raises onClick there; a user's pick arrives through userPicked().
 */
#include "platform/ui/controls/ComboBox.h"

#include "platform/ui/controls/Errors.h"

#include <QComboBox>

namespace ctl {

ComboBox::ComboBox(QWidget *parent)
    : Control(new QComboBox(parent), colors::WindowText, colors::WindowBackground,
              {QPalette::ButtonText, QPalette::Base, false})
{
    QComboBox *box = comboBox();
    box->setEditable(false);
    // activated reports user picks only, also of the item already selected. setCurrentIndex() does
    // not emit it, so filling the list runs no handler.
    QObject::connect(box, &QComboBox::activated, box, [this] { userPicked(); });
}

QComboBox *ComboBox::comboBox() const
{
    return static_cast<QComboBox *>(widget());
}

int ComboBox::listCount() const
{
    return comboBox() ? comboBox()->count() : 0;
}

QString ComboBox::list(int i) const
{
    if (i < 0 || i >= listCount())
        return QString(); // as the list box property reads past its end
    return comboBox()->itemText(i);
}

void ComboBox::setList(int i, const QString &text)
{
    const int count = listCount();
    if (i < 0 || i > count)
        throwInvalidIndex(QStringLiteral("List"), i);
    if (i < count)
        comboBox()->setItemText(i, text);
    else
        addItem(text);
}

void ComboBox::addItem(const QString &text, int at)
{
    const int count = listCount();
    if (at < -1 || at > count)
        throwInvalidIndex(QStringLiteral("AddItem"), at);
    QComboBox *box = comboBox();
    if (!box)
        return;
    // Remembered because inserting into an empty box makes Qt select the new item.
    const int before = box->currentIndex();
    box->insertItem(at < 0 ? count : at, text);
    // A dropdown list that was empty must not select its first item by itself.
    if (before < 0 && box->currentIndex() >= 0)
        box->setCurrentIndex(-1);
}

void ComboBox::removeItem(int i)
{
    if (i < 0 || i >= listCount())
        throwInvalidIndex(QStringLiteral("RemoveItem"), i);
    QComboBox *box = comboBox();
    // Read before the removal, as Qt then selects a neighbour. With item 1 of three selected,
    // removing 1 leaves -1, while removing 0 leaves the same item selected at 0.
    const bool wasSelected = box->currentIndex() == i;
    box->removeItem(i);
    if (wasSelected)
        box->setCurrentIndex(-1);
}

void ComboBox::clear()
{
    if (comboBox())
        comboBox()->clear();
}

int ComboBox::listIndex() const
{
    return comboBox() ? comboBox()->currentIndex() : -1;
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= listCount())
        throwInvalidValue(QStringLiteral("ListIndex"));
    if (index == listIndex())
        return;
    // The box exists here: without it the count is 0 and the index -1, so any value has already
    // raised an error or returned.
    comboBox()->setCurrentIndex(index);
    raise(onClick);
}

QString ComboBox::text() const
{
    return comboBox() ? comboBox()->currentText() : QString();
}

void ComboBox::setText(const QString &text)
{
    QComboBox *box = comboBox();
    // The exact search goes first so that items differing only in case can both be reached: with
    // "ab" and "AB", the text "AB" finds 1, where the second search would stop at 0.
    int found = box ? box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    if (found < 0 && box)
        found = box->findText(text, Qt::MatchFixedString);
    if (found < 0)
        throwError(err::TextReadOnly, QStringLiteral("The list has no item \"%1\"").arg(text));
    setListIndex(found);
}

void ComboBox::userPicked()
{
    detail::guarded("Click", [this] { raise(onClick); });
}

} // namespace ctl
