/*
 * Shows tabs in several rows above a QTabWidget whose own bar is hidden. The QTabWidget holds the
 * pages, captions, enabled states and front index; TabRows reads them from there and passes a
 * choice by mouse, arrow or access key to setCurrentIndex(). The currentChanged signal then
 * repaints the rows and reaches TabStrip, which compares the index with m_current and runs
 * onClick. TabStrip's setters raise m_settingTab while they change the pages, to keep that signal
 * quiet, and call tabsChanged() after changing captions, count or enabled states, because TabRows
 * caches rectangles and shortcuts.
 */
#include "platform/ui/controls/TabStrip.h"

#include "platform/ui/controls/Errors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <vector>

namespace ctl {

namespace detail {

// The tabs of a QTabWidget in rows above its pages. The pages' widget keeps
// the captions, the enabled state and the tab in front; the rows show them and
// bring a tab to the front the way a click on its own bar does.
class TabRows final : public QWidget
{
public:
    TabRows(QTabWidget *pages, QWidget *parent) : QWidget(parent), m_pages(pages)
    {
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        // Without tracking, moves arrive only while a button is down and the hover highlight would
        // not follow the mouse.
        setMouseTracking(true);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Layouts ask heightForWidth() only when the size policy says so; the number of rows
        // depends on it.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        QObject::connect(pages, &QTabWidget::currentChanged, this, [this] { update(); });
    }

    // Captions, their number or their enabled state changed.
    void tabsChanged()
    {
        // A new caption can change tab sizes while width and count stay the same, which place()
        // would not notice by itself.
        m_placedFor = -1;
        grabAccessKeys();
        updateGeometry();
        update();
    }

    QRect tabRect(int tab)
    {
        // Places the tabs first, so the answer holds even before the first paint. An index out of
        // range gives an empty rectangle.
        place(width());
        return tab >= 0 && tab < static_cast<int>(m_rects.size()) ? m_rects[static_cast<std::size_t>(tab)] : QRect();
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        // Splits afresh instead of using the cached rectangles: a layout may try widths the widget
        // does not have.
        const Rows rows = split(width);
        return static_cast<int>(rows.size()) * rowHeight();
    }

    QSize sizeHint() const override
    {
        // As wide as the tabs in one row; a layout gives the height for the
        // width it hands out.
        int total = 0;
        for (int tab = 0; tab < count(); ++tab)
            total += tabSize(tab).width();
        return {total, rowHeight()};
    }

    QSize minimumSizeHint() const override
    {
        // The widest caption sets the least width, since a row can break between tabs but not
        // inside one.
        int widest = 0;
        for (int tab = 0; tab < count(); ++tab)
            widest = std::max(widest, tabSize(tab).width());
        return {widest, rowHeight()};
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            // Ids come from grabAccessKeys(). The event counts as handled even if choose() then
            // refuses a disabled tab.
            const auto found = m_accessKeys.find(static_cast<QShortcutEvent *>(event)->shortcutId());
            if (found != m_accessKeys.end()) {
                choose(found->second);
                return true;
            }
        }
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_placedFor = -1;
    }

    void paintEvent(QPaintEvent *) override
    {
        // option() reads the rectangles and row tables, so they must be up to date before the
        // loop.
        place(width());
        QStylePainter painter(this);
        // Each tab within its own place: a style draws the tab in front
        // reaching into the pages, which would cover the row below.
        for (int tab = 0; tab < count(); ++tab) {
            painter.setClipRect(m_rects[static_cast<std::size_t>(tab)]);
            painter.drawControl(QStyle::CE_TabBarTab, option(tab));
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const int tab = tabAt(event->position().toPoint());
        if (tab >= 0)
            choose(tab);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int tab = tabAt(event->position().toPoint());
        // Repaints only when the mouse reaches another tab or leaves them, not on every move.
        if (tab != m_hover) {
            m_hover = tab;
            update();
        }
        QWidget::mouseMoveEvent(event);
    }

    void leaveEvent(QEvent *event) override
    {
        m_hover = -1;
        update();
        QWidget::leaveEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        int step = 0;
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up)
            step = -1;
        else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)
            step = 1;
        // Other keys stay unhandled so that the parent widget can have them.
        if (step == 0) {
            event->ignore();
            return;
        }
        // Steps over disabled tabs and stops at either end without wrapping. With tab 1 in front
        // and tab 2 disabled, Right brings tab 3 forward.
        for (int tab = m_pages->currentIndex() + step; tab >= 0 && tab < count(); tab += step) {
            if (m_pages->isTabEnabled(tab)) {
                choose(tab);
                break;
            }
        }
    }

private:
    using Rows = std::vector<std::vector<int>>;

    int count() const { return m_pages->count(); }

    QStyleOptionTab baseOption(int tab) const
    {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.text = m_pages->tabText(tab);
        option.documentMode = false;
        // initFrom() took the state of the whole row widget, so a single disabled tab has to be
        // greyed here, in both state and palette.
        if (!m_pages->isTabEnabled(tab)) {
            option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        return option;
    }

    // The size a tab needs for its caption, as the style draws it.
    QSize tabSize(int tab) const
    {
        const QStyleOptionTab option = baseOption(tab);
        // Measures without the ampersand of an access key, which is drawn as an underline and
        // takes no width.
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
        const int hSpace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
        const int vSpace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
        // The font's height is the least, so an empty caption still gives a tab of normal height.
        const QSize contents(text.width() + hSpace, std::max(text.height(), fontMetrics().height()) + vSpace);
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
    }

    int rowHeight() const
    {
        // The tallest tab sets the height of all rows, which lets place() find a row's top by
        // multiplying.
        int height = 0;
        for (int tab = 0; tab < count(); ++tab)
            height = std::max(height, tabSize(tab).height());
        return height;
    }

    // Tabs in order, as few rows as the width allows, the rows about equally
    // long.
    Rows split(int width) const
    {
        std::vector<int> widths;
        for (int tab = 0; tab < count(); ++tab)
            widths.push_back(tabSize(tab).width());
        // Fills rows greedily up to the limit, keeping the order. The limits passed are at least
        // the widest tab, so each tab fits a row of its own and no row stays empty.
        const auto fill = [&](int limit) {
            Rows rows;
            int used = 0;
            for (int tab = 0; tab < count(); ++tab) {
                const int w = widths[static_cast<std::size_t>(tab)];
                if (rows.empty() || used + w > limit) {
                    rows.emplace_back();
                    used = 0;
                }
                rows.back().push_back(tab);
                used += w;
            }
            return rows;
        };
        if (widths.empty())
            return {};
        int lower = *std::max_element(widths.begin(), widths.end());
        int upper = std::max(lower, width);
        const std::size_t needed = fill(upper).size();
        // Searches for the smallest limit that needs no more rows than the full width does. Widths
        // 60, 50, 40 and 30 at width 100 first fill as 60 / 50+40 / 30; the limit shrinks to 70,
        // which gives 60 / 50 / 40+30. At 69 a fourth row would be needed.
        while (lower < upper) {
            const int middle = (lower + upper) / 2;
            if (fill(middle).size() <= needed)
                upper = middle;
            else
                lower = middle + 1;
        }
        return fill(upper);
    }

    // The rectangles of the tabs for a width; several rows fill the width.
    void place(int width)
    {
        // The count is compared too, because Qt may add or remove pages before tabsChanged() has
        // reset m_placedFor.
        if (m_placedFor == width && static_cast<int>(m_rects.size()) == count())
            return;
        m_placedFor = width;
        m_rects.assign(static_cast<std::size_t>(count()), QRect());
        m_rowOf.assign(static_cast<std::size_t>(count()), 0);
        const Rows rows = split(width);
        const int height = rowHeight();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::vector<int> &row = rows[r];
            int used = 0;
            for (int tab : row)
                used += tabSize(tab).width();
            // A single row keeps its natural widths; with several, each row is stretched to the
            // full width so that the right edges line up.
            const int spare = rows.size() > 1 ? std::max(0, width - used) : 0;
            int x = 0;
            for (std::size_t i = 0; i < row.size(); ++i) {
                // The pixels left over by the division go to the first tabs, one each: 32 spare
                // pixels among three tabs give 11, 11 and 10.
                const int share = spare / static_cast<int>(row.size()) +
                                  (static_cast<int>(i) < spare % static_cast<int>(row.size()) ? 1 : 0);
                const int w = tabSize(row[i]).width() + share;
                m_rects[static_cast<std::size_t>(row[i])] = QRect(x, static_cast<int>(r) * height, w, height);
                m_rowOf[static_cast<std::size_t>(row[i])] = static_cast<int>(r);
                x += w;
            }
        }
        // option() needs the ends of each row. front() and back() are valid because split() makes
        // no empty rows.
        m_rowStart.clear();
        for (const std::vector<int> &row : rows)
            m_rowStart.push_back({row.front(), row.back()});
    }

    QStyleOptionTab option(int tab) const
    {
        // Needs place() to have run for the present tabs, as it indexes m_rects, m_rowOf and
        // m_rowStart unchecked.
        QStyleOptionTab option = baseOption(tab);
        option.rect = m_rects[static_cast<std::size_t>(tab)];
        const int current = m_pages->currentIndex();
        if (tab == current) {
            option.state |= QStyle::State_Selected;
            if (hasFocus())
                option.state |= QStyle::State_HasFocus;
        }
        if (tab == m_hover && (option.state & QStyle::State_Enabled))
            option.state |= QStyle::State_MouseOver;
        if (isActiveWindow())
            option.state |= QStyle::State_Active;
        // Position is judged within the tab's own row, so that the style draws proper ends in
        // every row and not just at the first and last tab.
        const auto [first, last] = m_rowStart[static_cast<std::size_t>(m_rowOf[static_cast<std::size_t>(tab)])];
        if (first == last)
            option.position = QStyleOptionTab::OnlyOneTab;
        else if (tab == first)
            option.position = QStyleOptionTab::Beginning;
        else if (tab == last)
            option.position = QStyleOptionTab::End;
        else
            option.position = QStyleOptionTab::Middle;
        // Tabs with neighbouring numbers may stand in different rows. The first tab of a row has
        // no neighbour on its left even if the tab before it is in front.
        if (current == tab - 1 && tab != first)
            option.selectedPosition = QStyleOptionTab::PreviousIsSelected;
        else if (current == tab + 1 && tab != last)
            option.selectedPosition = QStyleOptionTab::NextIsSelected;
        return option;
    }

    int tabAt(const QPoint &point)
    {
        place(width());
        for (int tab = 0; tab < count(); ++tab) {
            if (m_rects[static_cast<std::size_t>(tab)].contains(point))
                return tab;
        }
        return -1;
    }

    // A user's choice: disabled tabs cannot be chosen.
    void choose(int tab)
    {
        // The rows pass each user choice through here; TabStrip::setTab() does not, which is how
        // code can bring a disabled tab forward.
        if (m_pages->isTabEnabled(tab))
            m_pages->setCurrentIndex(tab);
    }

    void grabAccessKeys()
    {
        // The old shortcuts are released first; otherwise a renamed or removed tab would go on
        // answering to its former key.
        for (const auto &[id, tab] : m_accessKeys)
            releaseShortcut(id);
        m_accessKeys.clear();
        for (int tab = 0; tab < count(); ++tab) {
            const QKeySequence key = QKeySequence::mnemonic(m_pages->tabText(tab));
            if (!key.isEmpty())
                m_accessKeys[grabShortcut(key)] = tab;
        }
    }

    QTabWidget *m_pages;
    // Indexed by tab number, not by place in a row, like m_rowOf.
    std::vector<QRect> m_rects;
    std::vector<int> m_rowOf;
    std::vector<std::pair<int, int>> m_rowStart; // first and last tab per row
    std::map<int, int> m_accessKeys;             // shortcut id -> tab
    // The width for which m_rects holds; -1 forces place() to work them out again.
    int m_placedFor = -1;
    int m_hover = -1;
};

} // namespace detail

TabStrip::TabStrip(int tabs, QWidget *parent)
    : Control(new QWidget(parent), colors::ButtonText, colors::ButtonFace,
              {QPalette::ButtonText, QPalette::Button, false})
{
    // The strip: the rows of tabs above the pages.
    auto *column = new QVBoxLayout(widget());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pages = new QTabWidget(widget());
    m_pages->tabBar()->hide();
    auto *rows = new detail::TabRows(m_pages, widget());
    m_rows = rows;
    column->addWidget(rows);
    // The stretch gives spare height to the pages, so the rows keep the height their captions
    // need.
    column->addWidget(m_pages, 1);
    watch(rows);
    QObject::connect(m_pages, &QTabWidget::currentChanged, m_pages, [this](int t) { currentChanged(t); });
    // Comes after the pages and rows exist: without m_pages, setTabs() would return without adding
    // a tab.
    setTabs(tabs);
}

QTabWidget *TabStrip::tabWidget() const
{
    return m_pages;
}

QRect TabStrip::tabRect(int tab) const
{
    checkTab(tab);
    auto *rows = static_cast<detail::TabRows *>(m_rows.data());
    const QRect rect = rows->tabRect(tab);
    // The rows report in their own coordinates; callers get those of the strip's outer widget.
    return QRect(rows->mapTo(widget(), rect.topLeft()), rect.size());
}

void TabStrip::tabsChanged() const
{
    if (m_rows)
        static_cast<detail::TabRows *>(m_rows.data())->tabsChanged();
}

int TabStrip::tabs() const
{
    return m_pages ? m_pages->count() : 0;
}

void TabStrip::setTabs(int count)
{
    QTabWidget *w = tabWidget();
    if (count < 0)
        throwInvalidValue(QStringLiteral("Tabs"));
    if (!w)
        return;
    // Qt picks a new front tab itself while pages come and go. The flag keeps these moves from
    // running onClick; m_current takes over the result at the end, -1 when no tab is left.
    m_settingTab = true;
    // The number is the count before adding, so the first tab is called "Tab 0", matching its
    // index.
    while (w->count() < count)
        w->addTab(new QWidget, QStringLiteral("Tab %1").arg(w->count()));
    while (w->count() > count) {
        // removeTab() takes the page out without deleting it, so the pointer is fetched beforehand
        // and the page deleted here with the controls on it.
        QWidget *last = w->widget(w->count() - 1);
        w->removeTab(w->count() - 1);
        delete last;
    }
    m_settingTab = false;
    m_current = w->currentIndex();
    tabsChanged();
}

void TabStrip::checkTab(int tab) const
{
    // Once the QTabWidget is gone tabs() is 0 and every index is refused, so callers may use
    // tabWidget() without a null check after this.
    if (tab < 0 || tab >= tabs())
        throwInvalidIndex(QStringLiteral("Tab"), tab);
}

QWidget *TabStrip::page(int tab) const
{
    checkTab(tab);
    return tabWidget()->widget(tab);
}

QString TabStrip::tabCaption(int tab) const
{
    checkTab(tab);
    return tabWidget()->tabText(tab);
}

void TabStrip::setTabCaption(int tab, const QString &caption)
{
    checkTab(tab);
    tabWidget()->setTabText(tab, caption);
    tabsChanged();
}

bool TabStrip::tabEnabled(int tab) const
{
    checkTab(tab);
    return tabWidget()->isTabEnabled(tab);
}

void TabStrip::setTabEnabled(int tab, bool enabled)
{
    checkTab(tab);
    m_settingTab = true; // Qt may move the front tab off a disabled one
    tabWidget()->setTabEnabled(tab, enabled);
    m_settingTab = false;
    tabsChanged();
    // The signal was kept quiet, so a move made by Qt is reported here, after the rows are up to
    // date. If disabling tab 0 brings tab 1 forward, onClick gets 0 while tab() already gives 1.
    if (tabWidget()->currentIndex() != m_current) {
        const int previous = m_current;
        m_current = tabWidget()->currentIndex();
        raise(onClick, previous);
    }
}

int TabStrip::tab() const
{
    return m_current;
}

void TabStrip::setTab(int tab)
{
    checkTab(tab);
    if (tab == m_current)
        return;
    const int previous = m_current;
    // Set before the handler runs, so that tab() gives the new tab inside onClick. The flag below
    // stops the signal from reporting the same switch a second time.
    m_current = tab;
    m_settingTab = true;
    tabWidget()->setCurrentIndex(tab);
    m_settingTab = false;
    raise(onClick, previous);
}

void TabStrip::currentChanged(int tab)
{
    if (m_settingTab || tab == m_current)
        return;
    const int previous = m_current;
    m_current = tab;
    // This call comes out of a Qt signal, hence the guard; setTab() raises the event directly to
    // its caller.
    detail::guarded("Click", [&] { raise(onClick, previous); });
}

} // namespace ctl
