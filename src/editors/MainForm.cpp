/*
 * Builds the main window from the layout table and then serves as a registry of its controls by
 * name and index. The constructor registers the single controls, assembles the fixed window
 * skeleton, and lets a Builder create the array members, frames and pages that the table mentions.
 * Controls created this way land in m_entries, frames in m_frames and the later added menus in
 * m_menuByName. The lookups and the text setters at the end work on these maps, so a setter
 * reaches only what has been registered by then.
 */
#include "editors/MainForm.h"

#include "editors/CaptionMarks.h"
#include "editors/MainFormPicture.h"
#include "editors/SnvtTypeDescriptors.h"
#include "editors/MainFormLayout.h"
#include "platform/Error.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <set>
#include <type_traits>

namespace editors {

// What the form knows of one named control.
struct MainForm::Entry
{
    // Points to a control owned by the form or one of its arrays; the entry itself owns nothing,
    // so the control must stay at its address.
    ctl::Control *control = nullptr;
    // Empty for control types without a caption; callers test it before use. In the same way the
    // two pointers below are null unless the control is of that type.
    std::function<void(const QString &)> setCaption;
    ctl::ComboBox *combo = nullptr;
    ctl::TextBox *textBox = nullptr;
};

// Row r's boxes for the device tables.
class MainForm::Boxes final : public catalogue::DataPointBoxes
{
public:
    explicit Boxes(const MainForm &form) : m_form(form) {}

    ctl::TextBox *txtNci(int row) const override { return find(m_form.txtNci, row); }
    ctl::TextBox *txtNvi(int row) const override { return find(m_form.txtNvi, row); }
    ctl::TextBox *txtNvo(int row) const override { return find(m_form.txtNvo, row); }

private:
    // Tests for the row first, so a row without a box yields null instead of an access to a
    // missing array element.
    static ctl::TextBox *find(const ctl::ControlArray<ctl::TextBox> &array, int row)
    {
        return array.contains(row) ? &array.at(row) : nullptr;
    }

    const MainForm &m_form;
};

namespace {

// Ends construction of the form: a fault in the layout table is thrown out of the MainForm
// constructor rather than skipped.
[[noreturn]] void badLayout(const QString &what)
{
    throw platform::Error(kBadFormLayout, QStringLiteral("Form layout: %1").arg(what));
}

// Decides at compile time what a control can do, so each new control type gets a caption setter as
// soon as it has a matching setCaption. The setter captures the control by reference, hence works
// only while that control lives.
template <typename T>
MainForm::Entry makeEntry(T &control)
{
    MainForm::Entry entry;
    entry.control = &control;
    if constexpr (requires { control.setCaption(QString()); })
        entry.setCaption = [&control](const QString &text) { control.setCaption(text); };
    if constexpr (std::is_same_v<T, ctl::ComboBox>)
        entry.combo = &control;
    if constexpr (std::is_same_v<T, ctl::TextBox>)
        entry.textBox = &control;
    return entry;
}

// Lays a page out afresh whenever it is shown: texts and styles that reach
// its controls while the page is in the back do not update the layouts of a
// page that has never been shown.
class RelayoutOnShow final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Runs before the widget handles its Show event. Returning false lets the event go on to the
    // widget as usual; the filter only marks the layouts as stale, and Qt recalculates them
    // afterwards.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // The cast holds because the filter is installed on page content widgets only.
            auto *page = static_cast<QWidget *>(watched);
            for (QLayout *layout : page->findChildren<QLayout *>())
                layout->invalidate();
            if (page->layout())
                page->layout()->invalidate();
        }
        return false;
    }
};

} // namespace

// Builds the controls and their layout from the layout table.
class MainForm::Builder
{
public:
    explicit Builder(MainForm &form) : m_form(form) {}

    // The order of the passes matters. Pages come before the property rules, because a rule
    // without indexes reaches only members that exist by then. The list rules come after the type
    // lists, so a rule that names list 5 or 6 replaces the type names. The search for unplaced
    // controls is last, since every earlier pass can create more of them.
    void build(const FormLayout &layout)
    {
        for (const SpinRule &spin : layout.spins) {
            // The name UpD_nci leads to the creator of the UpDown array, so the member is surely
            // an UpDown and the static cast holds. A spin button named only here is created by
            // this call.
            ctl::UpDown &upDown = static_cast<ctl::UpDown &>(*control({QStringLiteral("UpD_nci"), spin.index, {}}));
            upDown.setMin(spin.lower);
            upDown.setMax(spin.upper);
            // The step is kept by the form, where spinStep() finds it; only the bounds go into the
            // control.
            m_form.m_spinSteps[spin.index] = spin.step;
        }
        for (const TabLayout &tab : layout.tabs) {
            // Checked before the page is fetched, so a wrong number in the table ends as a layout
            // error that names the tab.
            if (tab.tab < 0 || tab.tab >= m_form.tabData.tabs())
                badLayout(QStringLiteral("tab %1 does not exist").arg(tab.tab));
            // A page scrolls when the window is smaller than its frames.
            QWidget *page = m_form.tabData.page(tab.tab);
            auto *pageLayout = new QVBoxLayout(page);
            pageLayout->setContentsMargins(0, 0, 0, 0);
            auto *scroll = new QScrollArea(page);
            scroll->setFrameShape(QFrame::NoFrame);
            // Lets the content grow with the visible area; scroll bars appear once the area is
            // smaller than the content's minimum size.
            scroll->setWidgetResizable(true);
            pageLayout->addWidget(scroll);
            auto *content = new QWidget(scroll);
            auto *row = new QHBoxLayout(content);
            addColumns(row, tab.columns, content);
            row->addStretch(1);
            scroll->setWidget(content);
            // The filter is a child of the content widget and is deleted with it.
            content->installEventFilter(new RelayoutOnShow(content));
        }
        for (const PropertyRule &rule : layout.properties)
            forEach(rule.name, rule.indexes, [&](Entry &entry) { apply(rule, entry); });
        // The type lists of the two changeable inputs hold the type names in
        // the order of the type table.
        for (int index : {5, 6})
            for (const SnvtTypeDescriptor &type : SnvtTypeDescriptors())
                m_form.cmb_display(index).addItem(type.SnvtName);
        for (const ListRule &rule : layout.lists) {
            forEach(rule.name, rule.indexes, [&](Entry &entry) {
                // Naming a control that is no combo box is an error of the table, not a rule to
                // ignore.
                if (!entry.combo)
                    badLayout(QStringLiteral("%1 has no list").arg(rule.name));
                entry.combo->clear();
                for (const QString &item : rule.items)
                    entry.combo->addItem(item);
            });
        }
        // Everything that is not placed on a page waits, hidden, in the
        // container: the staging boxes and check box 8.
        for (auto &[key, entry] : m_form.m_entries) {
            // A Qt widget without a parent would be a window of its own. The explicit hide is
            // needed as well, because a child that was never hidden would appear together with its
            // container.
            QWidget *widget = entry->control->widget();
            if (widget && !widget->parentWidget()) {
                widget->setParent(m_form.m_container);
                widget->hide();
            }
        }
    }

private:
    // The control a reference names; array members are made at their first
    // mention.
    ctl::Control *control(const ControlRef &ref)
    {
        // Single controls are found here, as they were registered before the build. Array members
        // are found from their second mention on.
        if (Entry *existing = m_form.entry(ref.name, ref.index))
            return existing->control;
        const auto creator = m_creators.find(ref.name);
        // An array name without an index cannot be created: kSingle stands for a control that is
        // no array member.
        if (creator == m_creators.end() || ref.index == kSingle)
            badLayout(QStringLiteral("the form has no control %1").arg(ref.display()));
        return creator->second(ref.index);
    }

public:
    // Registers how to make a member, but makes none yet. Must be called for each array before
    // build(), or the first mention of its name fails. The creator also enters the new member into
    // m_entries, so creation and registration cannot drift apart.
    template <typename T>
    void addArray(ctl::ControlArray<T> &array, const QString &name)
    {
        m_creators[name] = [this, &array, name](int index) -> ctl::Control * {
            T &member = array.add(index);
            m_form.m_entries[{name, index}] = std::make_unique<Entry>(makeEntry(member));
            return &member;
        };
    }

private:
    // Has two modes. With indexes, each listed member is created if needed and then handed to the
    // action, so a rule alone can bring a control into being. Without indexes, the action runs on
    // the members registered so far, and finding none is an error, which catches a misspelt name.
    void forEach(const QString &name, const std::vector<int> &indexes, const std::function<void(Entry &)> &act)
    {
        if (indexes.empty()) {
            bool any = false;
            for (auto &[key, entry] : m_form.m_entries) {
                if (key.first == name) {
                    act(*entry);
                    any = true;
                }
            }
            if (!any)
                badLayout(QStringLiteral("the form has no control %1").arg(name));
            return;
        }
        for (int index : indexes) {
            control({name, index, {}});
            act(*m_form.entry(name, index));
        }
    }

    // Touches only what the rule sets; an unset field leaves the control's state as it was. When
    // several rules name the same control, the later one wins field by field.
    static void apply(const PropertyRule &rule, Entry &entry)
    {
        ctl::Control &control = *entry.control;
        if (rule.visible)
            control.setVisible(*rule.visible);
        if (rule.backColor)
            control.setBackColor(*rule.backColor);
        if (rule.width) {
            // Lists grow with their longest item; boxes and buttons keep the width.
            if (entry.combo)
                control.widget()->setMinimumWidth(*rule.width);
            else
                control.widget()->setFixedWidth(*rule.width);
        }
        if (rule.caption) {
            // A caption, limit or text for a control of the wrong type stops the build, so such a
            // rule cannot be lost unnoticed.
            if (!entry.setCaption)
                badLayout(QStringLiteral("%1 has no caption").arg(rule.name));
            entry.setCaption(*rule.caption);
        }
        if (rule.maxLength || rule.text) {
            if (!entry.textBox)
                badLayout(QStringLiteral("%1 is no text box").arg(rule.name));
            // The limit is set before the text, so the text goes in under the new limit.
            if (rule.maxLength)
                entry.textBox->setMaxLength(*rule.maxLength);
            if (rule.text)
                entry.textBox->setText(*rule.text);
        }
    }

    // Each column becomes a vertical stack. The stretch at its end takes the spare height, so
    // columns of unequal length all begin at the top.
    void addColumns(QBoxLayout *row, const std::vector<std::vector<LayoutNode>> &columns, QWidget *parent)
    {
        for (const std::vector<LayoutNode> &column : columns) {
            auto *stack = new QVBoxLayout;
            for (const LayoutNode &node : column)
                stack->addWidget(buildNode(node, parent));
            stack->addStretch(1);
            row->addLayout(stack);
        }
    }

    // Creates the widget of one node and fills it. A node with columns goes back through
    // addColumns, which calls this method for each child, so frames can nest to any depth; a node
    // without columns ends the recursion with a grid of controls. A node that has columns ignores
    // its grid.
    QWidget *buildNode(const LayoutNode &node, QWidget *parent)
    {
        QWidget *widget = nullptr;
        switch (node.kind) {
        case LayoutNode::Kind::Frame: {
            // Frames are found by name alone. A second one of the same name would replace the
            // first in m_frames and destroy it while its widget is still in the layout.
            if (m_form.m_frames.count(node.name) != 0)
                badLayout(QStringLiteral("frame %1 is placed twice").arg(node.name));
            auto frame = std::make_unique<ctl::Frame>(parent);
            frame->setName(node.name);
            frame->setBorderless(node.borderless);
            if (node.caption)
                frame->setCaption(*node.caption);
            widget = frame->widget();
            // The map takes over the frame object; the widget pointer fetched before the move
            // stays valid, because moving a unique_ptr does not move the object it owns.
            m_form.m_frames[node.name] = std::move(frame);
            break;
        }
        case LayoutNode::Kind::Picture:
            widget = makePicture(node.drawing, parent);
            // An unknown drawing name gives null, which must be caught before the widget is used
            // below.
            if (!widget)
                badLayout(QStringLiteral("%1 has no drawing \"%2\"").arg(node.name, node.drawing));
            widget->setObjectName(node.name);
            break;
        case LayoutNode::Kind::Box:
            widget = new QWidget(parent);
            break;
        }
        if (!node.columns.empty()) {
            auto *row = new QHBoxLayout(widget);
            // Margins stay only where a visible border surrounds the columns; nested boxes would
            // otherwise add up their margins and push the controls out of line.
            if (node.kind != LayoutNode::Kind::Frame || node.borderless)
                row->setContentsMargins(0, 0, 0, 0);
            addColumns(row, node.columns, widget);
        } else {
            auto *grid = new QGridLayout(widget);
            if (node.kind == LayoutNode::Kind::Box || node.borderless)
                grid->setContentsMargins(0, 0, 0, 0);
            // The kind guarantees that the widget came from makePicture, which the cast relies on.
            // The picture gets the grid while it is still without cells.
            if (node.kind == LayoutNode::Kind::Picture)
                static_cast<FormPicture *>(widget)->arrange(grid);
            addGrid(grid, node, widget);
        }
        return widget;
    }

    // Places the cells by their position in the table: row r and cell c go to grid row r and
    // column c. Rows may differ in length, and a row without any cells counts as a blank row too.
    void addGrid(QGridLayout *grid, const LayoutNode &node, QWidget *parent)
    {
        int columns = 0;
        for (int r = 0; r < static_cast<int>(node.grid.size()); ++r) {
            const LayoutRow &row = node.grid[static_cast<std::size_t>(r)];
            for (int c = 0; c < static_cast<int>(row.size()); ++c) {
                const LayoutCell &cell = row[static_cast<std::size_t>(c)];
                // The cell is skipped but its column number is used up, so blank cells shift the
                // following controls to the right.
                if (cell.empty())
                    continue;
                // AlignAbsolute keeps the controls on the left even where the layout direction
                // runs from right to left.
                const Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
                // A row of one control spans the grid (check boxes with their caption).
                const int span = row.size() == 1 ? -1 : 1;
                // Marks take precedence over the number of controls. This is the only kind of cell
                // that can span several rows; the other two take one row each.
                if (!cell.marks.empty()) {
                    grid->addWidget(placeCaptionMarks(cell, parent), r, c, cell.rows, span, alignment);
                } else if (cell.controls.size() == 1) {
                    QWidget *widget = place(cell.controls.front(), parent);
                    // A check box alone in its row fills it, so that the boxes
                    // of a frame line up after their right-aligned captions.
                    const bool fill = span == -1 && qobject_cast<QCheckBox *>(widget);
                    grid->addWidget(widget, r, c, 1, span, fill ? Qt::Alignment() : alignment);
                } else {
                    // Several controls in one cell sit side by side without a gap, and the stretch
                    // keeps them together at the left. All of them share one grid column, so they
                    // do not disturb the alignment of the rows around them.
                    auto *side = new QHBoxLayout;
                    side->setSpacing(0);
                    for (const ControlRef &ref : cell.controls)
                        side->addWidget(place(ref, parent));
                    side->addStretch(1);
                    grid->addLayout(side, r, c, 1, span, alignment);
                }
            }
            // A row of empty cells keeps a little distance between groups.
            if (std::all_of(row.begin(), row.end(), [](const LayoutCell &cell) { return cell.empty(); }))
                grid->setRowMinimumHeight(r, 8);
            // Holds the length of the longest row. Columns count from 0, so with rows of 2 and 4
            // cells the controls use columns 0 to 3 and the stretch goes to column 4, which holds
            // no cell of its own.
            columns = std::max(columns, static_cast<int>(row.size()));
        }
        // The free width goes to the right of the last column.
        grid->setColumnStretch(columns, 1);
    }

    // A caption with its controls under pieces of its text, as one widget.
    QWidget *placeCaptionMarks(const LayoutCell &cell, QWidget *parent)
    {
        // The caption and its controls get a common parent, so the grid handles them as one cell.
        // The first control of the cell must be a label, as the marks refer to pieces of its text;
        // a cell with marks therefore needs at least one control.
        auto *holder = new QWidget(parent);
        auto *caption = qobject_cast<QLabel *>(place(cell.controls.front(), holder));
        if (!caption)
            badLayout(QStringLiteral("%1 is no label").arg(cell.controls.front().display()));
        auto *layout = new CaptionMarksLayout(holder, caption);
        layout->setSpacing(2);
        for (const CaptionMark &mark : cell.marks)
            layout->addMark(mark.piece, place(mark.control, holder));
        return holder;
    }

    // Labels on a frame show the frame's background, not a face of their own.
    static void showFrameBackground(ctl::Control &control)
    {
        if (qobject_cast<QLabel *>(control.widget()))
            control.widget()->setAutoFillBackground(false);
    }

    // Gives a control its place on the form and returns its widget for the caller's layout. A
    // fixed label is created on the spot, has no registry entry and cannot be reached by name
    // later. Every other reference goes through control(), which finds or creates the member.
    QWidget *place(const ControlRef &ref, QWidget *parent)
    {
        if (ref.isFixedLabel()) {
            auto label = std::make_unique<ctl::Label>(parent);
            label->setCaption(ref.caption.value_or(QString()));
            showFrameBackground(*label);
            QWidget *widget = label->widget();
            // The form owns the label from here on; the widget is fetched first because the local
            // pointer is empty after the move.
            m_form.m_fixedLabels.push_back(std::move(label));
            return widget;
        }
        ctl::Control *placed = control(ref);
        // A widget can have one parent only, so a second placement would silently pull it out of
        // its first place. The insert reports a pair of name and index that is already there.
        if (!m_placed.insert({ref.name, ref.index}).second)
            badLayout(QStringLiteral("%1 is placed twice").arg(ref.display()));
        if (ref.caption) {
            // Cannot be null, because control() has just found or registered this very entry.
            Entry *entry = m_form.entry(ref.name, ref.index);
            if (!entry->setCaption)
                badLayout(QStringLiteral("%1 has no caption").arg(ref.display()));
            entry->setCaption(*ref.caption);
        }
        // Check boxes whose caption ends in ":" carry their box after the caption.
        if (auto *checkBox = qobject_cast<QCheckBox *>(placed->widget()))
            checkBox->setLayoutDirection(Qt::RightToLeft);
        showFrameBackground(*placed);
        placed->widget()->setParent(parent);
        return placed->widget();
    }

    MainForm &m_form;
    std::map<QString, std::function<ctl::Control *(int)>> m_creators;
    // Remembers the placed controls by name and index. Mentions in spin, property and list rules
    // do not count as placement and may repeat.
    std::set<std::pair<QString, int>> m_placed;
};

// Single controls are registered and put into the window before the Builder runs. The table can
// then refer to them, and the Builder's last pass, which hides widgets without a parent, leaves
// them alone.
MainForm::MainForm(QWidget *container, ctl::TimerSource &timers)
    : tabData(kTabs), PlugInStatus(5), Timer(timers), m_container(container), m_boxes(std::make_unique<Boxes>(*this))
{
    Timer.setEnabled(false);
    Timer.setInterval(250);
    registerSingles();

    // The window: the tabs with the hint pane beside them, the buttons and the
    // monitoring controls below, the status bar last.
    // A container that has a layout already takes the form as one widget.
    QWidget *area = container;
    // A Qt widget holds one layout at most, so the form cannot install its own on such a
    // container. An inner widget carries it instead, and the old margins go to zero so that the
    // form still reaches the edges.
    if (QLayout *existing = container->layout()) {
        area = new QWidget(container);
        existing->setContentsMargins(0, 0, 0, 0);
        existing->addWidget(area);
    }
    auto *outer = new QVBoxLayout(area);
    auto *split = new QSplitter(Qt::Horizontal, area);
    split->addWidget(tabData.widget());
    auto *hintSide = new QWidget(split);
    auto *hintColumn = new QVBoxLayout(hintSide);
    hintColumn->setContentsMargins(0, 0, 0, 0);
    hintColumn->addWidget(Lbl_Info.widget());
    hintColumn->addWidget(RTHinweis.widget(), 1);
    split->addWidget(hintSide);
    // Extra width goes to the tabs, while the hint pane keeps its size when the window grows.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setChildrenCollapsible(false);
    hintSide->setMinimumWidth(140);
    // The splitter scales these sizes to the real width. At 1035 pixels the pane's share would be
    // 1035 * 140 / 4140 = 35, so its minimum of 140 applies and the tabs get the rest.
    split->setSizes({4000, 140});
    outer->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    for (ctl::Control *control : std::initializer_list<ctl::Control *>{&lbl_Monitoring, &chkMonitor, &lblPolling,
                                                                        &txtPoll, &cmd_Poll_ok})
        buttons->addWidget(control->widget());
    buttons->addStretch(1);
    for (ctl::Control *control : std::initializer_list<ctl::Control *>{&cmdGerAuswahl, &cmdApply, &cmdCancel})
        buttons->addWidget(control->widget());
    // Only now do the widgets in this row get a parent: a layout without one cannot give them any
    // until it joins another layout.
    outer->addLayout(buttons);
    outer->addWidget(PlugInStatus.widget());
    // Device name and state take the free width; type, Neuron ID and
    // monitoring state keep theirs.
    PlugInStatus.panel(2).setMinWidth(1000);
    PlugInStatus.panel(3).setMinWidth(2200);
    PlugInStatus.panel(4).setMinWidth(1500);
    PlugInStatus.panel(5).setMinWidth(1500);

    // Needed during construction only. The entries it leaves behind refer to the controls and not
    // to the Builder, so it can go at the end of the constructor.
    Builder builder(*this);
    builder.addArray(txtNci, QStringLiteral("txtNci"));
    builder.addArray(txtNcielement, QStringLiteral("txtNcielement"));
    builder.addArray(txtNvi, QStringLiteral("txtNvi"));
    builder.addArray(txtNvo, QStringLiteral("txtNvo"));
    builder.addArray(txtdate, QStringLiteral("txtdate"));
    builder.addArray(txttime, QStringLiteral("txttime"));
    builder.addArray(cmb_display, QStringLiteral("cmb_display"));
    builder.addArray(cmb_nci, QStringLiteral("cmb_nci"));
    builder.addArray(cmb_nvi, QStringLiteral("cmb_nvi"));
    builder.addArray(UCPTdisplConfig, QStringLiteral("UCPTdisplConfig"));
    builder.addArray(UCPTgeneralCP1, QStringLiteral("UCPTgeneralCP1"));
    builder.addArray(UCPTgeneralCP2, QStringLiteral("UCPTgeneralCP2"));
    builder.addArray(Unit, QStringLiteral("Unit"));
    builder.addArray(cmd_Nvi_Reset, QStringLiteral("cmd_Nvi_Reset"));
    builder.addArray(UpD_nci, QStringLiteral("UpD_nci"));
    builder.addArray(lbl_desc, QStringLiteral("lbl_desc"));
    builder.addArray(lbldisplay, QStringLiteral("lbldisplay"));
    builder.addArray(lbl_text, QStringLiteral("lbl_text"));
    builder.addArray(lblNcback, QStringLiteral("lblNcback"));
    builder.addArray(lblNctime, QStringLiteral("lblNctime"));
    builder.addArray(lblNc, QStringLiteral("lblNc"));
    builder.addArray(lblNvi, QStringLiteral("lblNvi"));
    builder.addArray(lblNvo, QStringLiteral("lblNvo"));
    // All arrays must be registered by this point. A layout fault leaves the constructor as an
    // exception.
    builder.build(FormLayout::builtIn());

    // The window may be made smaller than the form: the pages scroll, the
    // rest is clipped, as the window's size is the director's to choose.
    container->setMinimumSize(200, 150);

    RTHinweis.setLocked(true);
    // Set after the build, so no property rule changes this starting state. Nothing has been
    // edited yet, and the change handling enables the buttons later.
    cmdApply.setEnabled(false);
    cmdCancel.setEnabled(false);
}

// The body runs before any member is destroyed, so every control in the registry still exists
// while its handlers are cleared.
MainForm::~MainForm()
{
    // The frames and pages go before the controls on them and take their
    // widgets along; a box that loses the focus that way reports nothing to
    // handlers whose editors may be gone already.
    for (auto &[key, entry] : m_entries) {
        entry->control->onGotFocus = nullptr;
        entry->control->onLostFocus = nullptr;
    }
}

const catalogue::DataPointBoxes &MainForm::boxes() const
{
    return *m_boxes;
}

// Enters each single control under kSingle, the index that tells it from array members. The
// generic lambda keeps the concrete type, which makeEntry needs to find out what the control can
// do.
void MainForm::registerSingles()
{
    const auto single = [this](const QString &name, auto &control) {
        control.setName(name);
        m_entries[{name, kSingle}] = std::make_unique<Entry>(makeEntry(control));
    };
    single(QStringLiteral("tabData"), tabData);
    single(QStringLiteral("RTHinweis"), RTHinweis);
    single(QStringLiteral("Lbl_Info"), Lbl_Info);
    single(QStringLiteral("PlugInStatus"), PlugInStatus);
    single(QStringLiteral("cmdGerAuswahl"), cmdGerAuswahl);
    single(QStringLiteral("cmdApply"), cmdApply);
    single(QStringLiteral("cmdCancel"), cmdCancel);
    single(QStringLiteral("lbl_Monitoring"), lbl_Monitoring);
    single(QStringLiteral("chkMonitor"), chkMonitor);
    single(QStringLiteral("lblPolling"), lblPolling);
    single(QStringLiteral("txtPoll"), txtPoll);
    single(QStringLiteral("cmd_Poll_ok"), cmd_Poll_ok);
}

MainForm::Entry *MainForm::entry(const QString &control, int index)
{
    const auto it = m_entries.find({control, index});
    return it == m_entries.end() ? nullptr : it->second.get();
}

// Looks among the registered controls first and falls back to frames, which exist only under
// kSingle. Menus are not searched. Null means that the form has no such control, so callers must
// test the result.
ctl::Control *MainForm::control(const QString &name, int index) const
{
    const auto it = m_entries.find({name, index});
    if (it != m_entries.end())
        return it->second->control;
    if (index == kSingle) {
        const auto frame = m_frames.find(name);
        if (frame != m_frames.end())
            return frame->second.get();
    }
    return nullptr;
}

// Frames are listed under kSingle like single controls, so each pair can be passed to control()
// again. The result is a snapshot taken at the time of the call.
std::vector<std::pair<QString, int>> MainForm::controlNames() const
{
    std::vector<std::pair<QString, int>> names;
    for (const auto &[key, entry] : m_entries)
        names.push_back(key);
    for (const auto &[name, frame] : m_frames)
        names.emplace_back(name, kSingle);
    return names;
}

ctl::Frame &MainForm::Frame(const QString &name) const
{
    const auto it = m_frames.find(name);
    if (it == m_frames.end())
        ctl::throwError(ctl::err::ArrayElementMissing, QStringLiteral("The form has no frame %1").arg(name));
    return *it->second;
}

std::vector<QString> MainForm::frameNames() const
{
    std::vector<QString> names;
    for (const auto &[name, frame] : m_frames)
        names.push_back(name);
    return names;
}

// Known only for spin buttons with a spin rule in the layout table; any other index throws, even
// if a member with that index exists.
double MainForm::spinStep(int index) const
{
    const auto it = m_spinSteps.find(index);
    if (it == m_spinSteps.end())
        ctl::throwError(ctl::err::ArrayElementMissing,
                        QStringLiteral("Control array element UpD_nci(%1) does not exist").arg(index));
    return it->second;
}

// Each entry of the first menu is inserted directly before the exit entry, which pushes the
// earlier ones up. The order of the names is therefore the order on screen, and mnuDummy4 ends up
// next to the exit entry. The menus start without a caption; setCaption finds them by name from
// here on.
void MainForm::addMenus(ctl::Menu &firstMenu, ctl::Menu &exitEntry, ctl::Menu &helpMenu)
{
    const auto add = [this](ctl::Menu &parent, const QString &name, ctl::Menu *before) {
        auto menu = std::make_unique<ctl::Menu>(parent, QString());
        if (before)
            parent.menu()->insertAction(before->action(), menu->action());
        // The map keeps a bare pointer for lookup while m_menus owns the object, so the pointer is
        // valid as long as the menu stays in m_menus.
        m_menuByName[name] = menu.get();
        m_menus.push_back(std::move(menu));
    };
    for (const char *name : {"mnuDummy", "mnuParameter_laden", "mnuParameter_speichern", "mnuDummy3", "mnuDrucken",
                             "mnuDummy4"})
        add(firstMenu, QString::fromLatin1(name), &exitEntry);
    add(helpMenu, QStringLiteral("mnuBeschreibung"), nullptr);
    add(helpMenu, QStringLiteral("mnuReadme"), nullptr);
}

namespace {
// Throws as long as addMenus has not run, so the accessors below must not be used before it.
ctl::Menu &menuNamed(const std::map<QString, ctl::Menu *> &menus, const char *name)
{
    const auto it = menus.find(QString::fromLatin1(name));
    if (it == menus.end())
        ctl::throwError(ctl::err::ArrayElementMissing, QStringLiteral("The menu %1 is not loaded").arg(name));
    return *it->second;
}
} // namespace

ctl::Menu &MainForm::mnuParameter_laden() const { return menuNamed(m_menuByName, "mnuParameter_laden"); }
ctl::Menu &MainForm::mnuParameter_speichern() const { return menuNamed(m_menuByName, "mnuParameter_speichern"); }
ctl::Menu &MainForm::mnuDrucken() const { return menuNamed(m_menuByName, "mnuDrucken"); }
ctl::Menu &MainForm::mnuBeschreibung() const { return menuNamed(m_menuByName, "mnuBeschreibung"); }
ctl::Menu &MainForm::mnuReadme() const { return menuNamed(m_menuByName, "mnuReadme"); }

// Tries controls, then frames, then menus. A registered control without a caption setter does not
// end the search but falls through to the next branch. Frames and menus match only with kSingle,
// so an index on such a name leads to passOver.
void MainForm::setCaption(const QString &control, int index, const QString &text)
{
    if (Entry *found = entry(control, index); found && found->setCaption) {
        found->setCaption(text);
    } else if (const auto frame = m_frames.find(control); index == kSingle && frame != m_frames.end()) {
        frame->second->setCaption(text);
    } else if (const auto menu = m_menuByName.find(control); index == kSingle && menu != m_menuByName.end()) {
        menu->second->setCaption(text);
    } else {
        passOver(control, index);
    }
}

// Unlike setCaption, this reaches registered controls only; the names of frames and menus go to
// passOver.
void MainForm::setToolTip(const QString &control, int index, const QString &text)
{
    if (Entry *found = entry(control, index))
        found->control->setToolTipText(text);
    else
        passOver(control, index);
}

void MainForm::setTabCaption(const QString &control, int tab, const QString &text)
{
    if (control == QLatin1String("tabData"))
        tabData.setTabCaption(tab, text);
    else
        passOver(control, tab);
}

void MainForm::setPanelToolTip(const QString &control, int panel, const QString &text)
{
    if (control == QLatin1String("PlugInStatus"))
        PlugInStatus.panel(panel).setToolTipText(text);
    else
        passOver(control, panel);
}

void MainForm::clearList(const QString &control, int index)
{
    // A name that exists but is no combo box is treated like an unknown one. The same test guards
    // setListItem.
    if (Entry *found = entry(control, index); found && found->combo)
        found->combo->clear();
    else
        passOver(control, index);
}

void MainForm::setListItem(const QString &control, int index, int item, const QString &text)
{
    if (Entry *found = entry(control, index); found && found->combo)
        found->combo->setList(item, text);
    else
        passOver(control, index);
}

// Takes only the hint pane; the text boxes are not reachable this way, so catalogue text cannot
// overwrite a value in an editor.
void MainForm::setText(const QString &control, const QString &text)
{
    if (control == QLatin1String("RTHinweis"))
        RTHinweis.setText(text);
    else
        passOver(control, kSingle);
}

} // namespace editors
