/*
 * Wraps a QTreeWidget in nodes that can be reached by index, by key or from their Qt item. The
 * widget owns the items and TreeView owns the TreeNode objects, so adopt() and clear() keep the
 * node list and both lookup tables in step with the widget. Changes made in code raise m_inCode
 * through CodeChange, which lets itemChanged() tell them from the user's ticks. Within one mouse
 * click, m_checkedByClick carries the news of a tick from itemChanged() to itemClicked().
 */
#include "platform/ui/controls/TreeView.h"

#include "platform/ui/controls/Errors.h"
#include "platform/ui/controls/KeyCodes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

namespace ctl {

// The tree widget, reporting a mouse release after it has handled it.
class TreeView::Widget final : public QTreeWidget
{
public:
    explicit Widget(QWidget *parent) : QTreeWidget(parent) {}
    std::function<void(QMouseEvent &)> afterPress;
    std::function<void(QMouseEvent &)> afterRelease;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The hook comes before the base class, so the click's state is reset before Qt can report
        // anything about it.
        if (afterPress)
            afterPress(*event);
        QTreeWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QTreeWidget::mouseReleaseEvent(event);
        if (afterRelease)
            afterRelease(*event);
    }
};

namespace {

// Runs code that changes items without reporting it as the user's doing.
class CodeChange
{
public:
    // Restoring the old value instead of false lets scopes nest: when an inner one ends, the outer
    // change is still marked as made in code.
    explicit CodeChange(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~CodeChange() { m_flag = m_old; }
    CodeChange(const CodeChange &) = delete;
    CodeChange &operator=(const CodeChange &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

// --- TreeNode --------------------------------------------------------------

TreeNode::TreeNode(TreeView &tree, QTreeWidgetItem *item, QString key, int index)
    : m_tree(tree), m_item(item), m_key(std::move(key)), m_index(index)
{
}

QString TreeNode::text() const
{
    return m_item->text(0);
}

void TreeNode::setText(const QString &text)
{
    CodeChange change(m_tree.m_inCode);
    m_item->setText(0, text);
}

void TreeNode::setChecked(bool checked)
{
    // Stored even while the boxes are hidden, so that setCheckboxes(true) can show it later.
    m_checked = checked;
    CodeChange change(m_tree.m_inCode);
    if (m_tree.m_checkboxes)
        m_item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool TreeNode::expanded() const
{
    return m_item->isExpanded();
}

void TreeNode::setExpanded(bool expanded)
{
    m_item->setExpanded(expanded);
}

void TreeNode::setForeColor(OleColor color)
{
    const QColor painted = toQColor(color, m_tree.treeWidget()->palette());
    m_foreColor = color;
    CodeChange change(m_tree.m_inCode);
    m_item->setForeground(0, painted);
}

TreeNode *TreeNode::parent() const
{
    // A root item has no parent item, and nodeOf() turns that null into nullptr.
    return m_tree.nodeOf(m_item->parent());
}

TreeNode *TreeNode::root() const
{
    QTreeWidgetItem *item = m_item;
    while (item->parent())
        item = item->parent();
    return m_tree.nodeOf(item);
}

TreeNode *TreeNode::child() const
{
    return m_item->childCount() > 0 ? m_tree.nodeOf(m_item->child(0)) : nullptr;
}

TreeNode *TreeNode::next() const
{
    // Root items have no parent to ask, so their siblings come from the widget's top-level list.
    // In both lists the last entry has no successor: with three entries and at = 2, 3 < 3 fails
    // and the result is nullptr.
    QTreeWidgetItem *parentItem = m_item->parent();
    if (parentItem) {
        const int at = parentItem->indexOfChild(m_item);
        return at + 1 < parentItem->childCount() ? m_tree.nodeOf(parentItem->child(at + 1)) : nullptr;
    }
    QTreeWidget *w = m_tree.treeWidget();
    const int at = w->indexOfTopLevelItem(m_item);
    return at + 1 < w->topLevelItemCount() ? m_tree.nodeOf(w->topLevelItem(at + 1)) : nullptr;
}

int TreeNode::children() const
{
    return m_item->childCount();
}

QString TreeNode::fullPath() const
{
    QStringList parts;
    // Climbs from this node to the root, putting each text in front, so C under B under A yields
    // A, B, C.
    for (QTreeWidgetItem *item = m_item; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(m_tree.m_separator);
}

// --- TreeView --------------------------------------------------------------

TreeView::TreeView(QWidget *parent)
    : Control(new Widget(parent), colors::WindowText, colors::WindowBackground,
              {QPalette::Text, QPalette::Base, false})
{
    auto *w = static_cast<Widget *>(treeWidget());
    w->setHeaderHidden(true);
    w->setColumnCount(1);
    QObject::connect(w, &QTreeWidget::itemChanged, w, [this](QTreeWidgetItem *item, int) { itemChanged(item); });
    QObject::connect(w, &QTreeWidget::itemClicked, w, [this](QTreeWidgetItem *item, int) { itemClicked(item); });
    // Each press begins with no tick seen. If the click then changes a box, itemChanged() sets the
    // flag before itemClicked() reads it.
    w->afterPress = [this](QMouseEvent &) { m_checkedByClick = false; };
    w->afterRelease = [this](QMouseEvent &e) {
        released(mouseButtons(e.button()), shiftState(e.modifiers()), screen::pixelsToTwipsX(e.position().x()),
                 screen::pixelsToTwipsY(e.position().y()));
    };
}

TreeView::~TreeView()
{
    // The hooks capture this, so they must not stay behind in a widget that lives longer than this
    // object.
    if (auto *w = static_cast<Widget *>(treeWidget())) {
        w->afterPress = nullptr;
        w->afterRelease = nullptr;
    }
}

QTreeWidget *TreeView::treeWidget() const
{
    return static_cast<QTreeWidget *>(widget());
}

void TreeView::setCheckboxes(bool on)
{
    m_checkboxes = on;
    CodeChange change(m_inCode);
    for (const auto &node : m_nodes) {
        // Removing the check state data takes the box away, whereas Unchecked would still draw an
        // empty one. The nodes keep m_checked, so switching off and on again brings the ticks
        // back.
        if (on)
            node->m_item->setCheckState(0, node->m_checked ? Qt::Checked : Qt::Unchecked);
        else
            node->m_item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

// Gives a new item its node and enters it in the lookups; callers hold a CodeChange because
// setting the check state emits itemChanged. The index is the count before adding plus one, so the
// third node gets 3. It stays right because nodes leave only all together, in clear(). The
// returned reference survives growth of the vector, which moves just the owning pointers.
TreeNode &TreeView::adopt(QTreeWidgetItem *item, const QString &key)
{
    auto node = std::unique_ptr<TreeNode>(new TreeNode(*this, item, key, nodeCount() + 1));
    TreeNode &ref = *node;
    m_nodes.push_back(std::move(node));
    m_byItem.insert(item, &ref);
    if (!key.isEmpty())
        m_byKey.insert(key, &ref);
    if (m_checkboxes)
        item->setCheckState(0, Qt::Unchecked);
    return ref;
}

TreeNode &TreeView::addRoot(const QString &key, const QString &text)
{
    // Tested before the item exists, so a refused key leaves the tree unchanged. Empty keys skip
    // the test, since several nodes may have none.
    if (!key.isEmpty() && containsKey(key))
        throwError(err::KeyNotUnique, QStringLiteral("The key \"%1\" is not unique in the tree").arg(key));
    CodeChange change(m_inCode);
    auto *item = new QTreeWidgetItem(treeWidget(), QStringList{text});
    return adopt(item, key);
}

TreeNode &TreeView::addChild(const QString &parentKey, const QString &key, const QString &text)
{
    // An unknown parent key throws in node(), before anything is created.
    return addChild(node(parentKey), key, text);
}

TreeNode &TreeView::addChild(TreeNode &parent, const QString &key, const QString &text)
{
    if (!key.isEmpty() && containsKey(key))
        throwError(err::KeyNotUnique, QStringLiteral("The key \"%1\" is not unique in the tree").arg(key));
    CodeChange change(m_inCode);
    // The parent has to be a node of this tree, because the new node is recorded here while its
    // item goes under the parent's item.
    auto *item = new QTreeWidgetItem(parent.m_item, QStringList{text});
    return adopt(item, key);
}

TreeNode &TreeView::node(int index) const
{
    if (index < 1 || index > nodeCount())
        throwError(err::IndexOutOfBounds, QStringLiteral("The tree has no node %1").arg(index));
    return *m_nodes[static_cast<std::size_t>(index - 1)];
}

TreeNode &TreeView::node(const QString &key) const
{
    TreeNode *found = m_byKey.value(key, nullptr);
    if (!found)
        throwError(err::ElementNotFound, QStringLiteral("The tree has no node with the key \"%1\"").arg(key));
    return *found;
}

void TreeView::clear()
{
    CodeChange change(m_inCode);
    // The lookups are emptied before the items are deleted, so code running meanwhile finds no
    // node rather than one with a dead item. Node references and pointers handed out earlier are
    // invalid afterwards, and indexes start from 1 again.
    m_byKey.clear();
    m_byItem.clear();
    treeWidget()->clear();
    m_nodes.clear();
}

TreeNode *TreeView::nodeOf(QTreeWidgetItem *item) const
{
    return item ? m_byItem.value(item, nullptr) : nullptr;
}

TreeNode *TreeView::selectedItem() const
{
    return nodeOf(treeWidget()->currentItem());
}

void TreeView::itemChanged(QTreeWidgetItem *item)
{
    TreeNode *node = nodeOf(item);
    if (m_inCode || !node || !m_checkboxes)
        return;
    // Qt emits this signal for other item data too, so only a difference from m_checked counts as
    // a tick. The new state is stored before the handler runs, which therefore reads the current
    // value.
    const bool checked = item->checkState(0) == Qt::Checked;
    if (checked == node->m_checked)
        return;
    node->m_checked = checked;
    m_checkedByClick = true;
    detail::guarded("NodeCheck", [&] { detail::fire(onNodeCheck, *node); });
}

void TreeView::itemClicked(QTreeWidgetItem *item)
{
    TreeNode *node = nodeOf(item);
    if (!node || m_checkedByClick)
        return; // a click on the check box is a tick, not a node click
    detail::guarded("NodeClick", [&] { detail::fire(onNodeClick, *node); });
}

void TreeView::released(int button, int shift, double x, double y)
{
    detail::guarded("MouseUp", [&] { detail::fire(onMouseUp, button, shift, x, y); });
}

} // namespace ctl
