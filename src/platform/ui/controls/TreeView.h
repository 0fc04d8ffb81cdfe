#pragma once

#include "platform/ui/controls/Control.h"

#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace ctl {

class TreeView;

// A node of a tree view. Setting Checked or any other property in code runs
// no handler.
class TreeNode
{
public:
    QString text() const;
    void setText(const QString &text);
    QString key() const { return m_key; }
    QVariant tag() const { return m_tag; }
    void setTag(const QVariant &tag) { m_tag = tag; }

    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    bool expanded() const;
    void setExpanded(bool expanded);

    OleColor foreColor() const { return m_foreColor; }
    void setForeColor(OleColor color);

    // Position in the tree's node collection, from 1, in the order of adding.
    int index() const { return m_index; }
    TreeNode *parent() const;
    TreeNode *root() const;
    // First child, next sibling (nullptr at the end).
    TreeNode *child() const;
    TreeNode *next() const;
    int children() const;
    // Texts from the root down, joined by the tree's path separator.
    QString fullPath() const;

    QTreeWidgetItem *item() const { return m_item; }

private:
    friend class TreeView;
    TreeNode(TreeView &tree, QTreeWidgetItem *item, QString key, int index);

    TreeView &m_tree;
    QTreeWidgetItem *m_item;
    QString m_key;
    int m_index;
    QVariant m_tag;
    bool m_checked = false;
    OleColor m_foreColor = colors::WindowText;
};

// Tree view with check boxes. Nodes are found by key (error 35601 when none
// has it) or by index 1..count (error 35600); keys are unique (35602).
//
// A user's tick runs onNodeCheck (a tick in code runs nothing), a click on a
// node onNodeClick, and every mouse button release over the tree onMouseUp
// after the tree has taken the click (so a tick changed by that click is in
// place when onMouseUp runs).
class TreeView : public Control
{
public:
    explicit TreeView(QWidget *parent = nullptr);
    ~TreeView() override;

    QTreeWidget *treeWidget() const;

    bool checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on);
    QString pathSeparator() const { return m_separator; }
    void setPathSeparator(const QString &separator) { m_separator = separator; }

    // A root node at the end; an empty key makes a node found by index only.
    TreeNode &addRoot(const QString &key, const QString &text);
    // The last child of the node with `parentKey` (or of `parent`).
    TreeNode &addChild(const QString &parentKey, const QString &key, const QString &text);
    TreeNode &addChild(TreeNode &parent, const QString &key, const QString &text);

    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    TreeNode &node(int index) const;
    TreeNode &node(const QString &key) const;
    bool containsKey(const QString &key) const { return m_byKey.contains(key); }
    void clear();

    TreeNode *selectedItem() const;

    std::function<void(TreeNode &node)> onNodeCheck;
    std::function<void(TreeNode &node)> onNodeClick;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;

private:
    friend class TreeNode;
    class Widget;

    TreeNode &adopt(QTreeWidgetItem *item, const QString &key);
    TreeNode *nodeOf(QTreeWidgetItem *item) const;
    void itemChanged(QTreeWidgetItem *item);
    void itemClicked(QTreeWidgetItem *item);
    void released(int button, int shift, double x, double y);

    std::vector<std::unique_ptr<TreeNode>> m_nodes;
    QHash<QString, TreeNode *> m_byKey;
    QHash<QTreeWidgetItem *, TreeNode *> m_byItem;
    QString m_separator = QStringLiteral("\\");
    bool m_checkboxes = true;
    bool m_inCode = false;
    bool m_checkedByClick = false;
};

} // namespace ctl
