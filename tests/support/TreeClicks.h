#pragma once

// A user's mouse on a tree view: where a node's check box and text sit in the
// tree's viewport, and the clicks on them as the person makes them (press and
// release, so the tree's tick, click and mouse-up handlers all run). The tree
// must be shown and the node visible (its root expanded).

#include "platform/ui/controls/TreeView.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

namespace treeclicks {

inline QPoint checkBoxOf(const ctl::TreeView &tree, const ctl::TreeNode &node)
{
    QTreeWidget *w = tree.treeWidget();
    QStyleOptionViewItem option;
    option.initFrom(w);
    option.rect = w->visualItemRect(node.item());
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = node.text();
    return w->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, w).center();
}

inline QPoint textOf(const ctl::TreeView &tree, const ctl::TreeNode &node)
{
    return tree.treeWidget()->visualItemRect(node.item()).center();
}

// The user ticks or unticks the node with the mouse.
inline void clickCheckBox(const ctl::TreeView &tree, const ctl::TreeNode &node)
{
    QTest::mouseClick(tree.treeWidget()->viewport(), Qt::LeftButton, {}, checkBoxOf(tree, node));
}

// The user clicks the node's text.
inline void clickText(const ctl::TreeView &tree, const ctl::TreeNode &node)
{
    QTest::mouseClick(tree.treeWidget()->viewport(), Qt::LeftButton, {}, textOf(tree, node));
}

} // namespace treeclicks
