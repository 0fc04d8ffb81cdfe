/*
 * Lays out a caption label with a row of controls beneath it, each centred under the piece of the
 * caption it belongs to. marks() works out the rectangles from the label's text and font, and both
 * sizeHint and setGeometry use it, so the size asked for and the placement follow the same rule.
 * Pieces are searched from left to right, so marks must be added in the order in which their
 * pieces occur in the caption.
 */
#include "editors/CaptionMarks.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace editors {

// Repeats the way QLabel places a single line of plain text, and gives the start and end of a
// piece in the label's own coordinates. Wrapped or rich text would not match.
std::pair<int, int> textRange(const QLabel *label, qsizetype at, qsizetype length)
{
    const QString text = label->text();
    const QFontMetrics metrics = label->fontMetrics();
    const QRect contents = label->contentsRect();
    int indent = label->indent();
    // A negative indent means automatic in QLabel: half the width of an "x" with a frame,
    // otherwise none.
    if (indent < 0)
        indent = label->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    indent += label->margin();
    const int full = metrics.horizontalAdvance(text);
    const Qt::Alignment alignment = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int left = contents.left() + indent;
    // QRect::right() is the last pixel inside, hence the + 1: contents of 0 to 99, no indent and a
    // text of 60 start at 40. Centred, the same text starts at 20.
    if (alignment & Qt::AlignRight)
        left = contents.right() + 1 - indent - full;
    else if (alignment & Qt::AlignHCenter)
        left = contents.left() + (contents.width() - full) / 2;
    const int start = left + metrics.horizontalAdvance(text.left(at));
    return {start, start + metrics.horizontalAdvance(text.mid(at, length))};
}

// For radio buttons and check boxes the centre is that of the indicator, so the button itself and
// not its whole width sits under the text.
int markCentre(const QWidget *control)
{
    const auto indicator = [control](QStyle::SubElement element) {
        QStyleOptionButton option;
        option.initFrom(control);
        option.rect = QRect(QPoint(), control->size().isEmpty() ? control->sizeHint() : control->size());
        return control->style()->subElementRect(element, &option, control).center().x();
    };
    if (qobject_cast<const QRadioButton *>(control))
        return indicator(QStyle::SE_RadioButtonIndicator);
    if (qobject_cast<const QCheckBox *>(control))
        return indicator(QStyle::SE_CheckBoxIndicator);
    return control->sizeHint().width() / 2;
}

CaptionMarksLayout::CaptionMarksLayout(QWidget *parent, QLabel *caption)
    : QLayout(parent), m_caption(caption), m_captionItem(std::make_unique<QWidgetItem>(caption))
{
    setContentsMargins(0, 0, 0, 0);
    addChildWidget(caption);
}

CaptionMarksLayout::~CaptionMarksLayout() = default;

void CaptionMarksLayout::addMark(const QString &piece, QWidget *control)
{
    addChildWidget(control);
    m_marks.push_back({piece, std::make_unique<QWidgetItem>(control)});
    invalidate();
}

void CaptionMarksLayout::addItem(QLayoutItem *item)
{
    // Only the caption and its marks belong here; keep Qt's item anyway.
    m_marks.push_back({QString(), std::unique_ptr<QLayoutItem>(item)});
}

int CaptionMarksLayout::count() const
{
    return static_cast<int>(m_marks.size()) + (m_captionItem ? 1 : 0);
}

QLayoutItem *CaptionMarksLayout::itemAt(int index) const
{
    if (m_captionItem && index == 0)
        return m_captionItem.get();
    // While the caption's item is held it is index 0 and the marks follow from 1; once it has been
    // taken the marks start at 0.
    const int mark = index - (m_captionItem ? 1 : 0);
    return mark >= 0 && mark < static_cast<int>(m_marks.size()) ? m_marks[static_cast<std::size_t>(mark)].item.get()
                                                                 : nullptr;
}

QLayoutItem *CaptionMarksLayout::takeAt(int index)
{
    if (m_captionItem && index == 0)
        return m_captionItem.release();
    const int mark = index - (m_captionItem ? 1 : 0);
    if (mark < 0 || mark >= static_cast<int>(m_marks.size()))
        return nullptr;
    // Releasing the pointer hands the item to the caller, as QLayout expects of takeAt.
    QLayoutItem *item = m_marks[static_cast<std::size_t>(mark)].item.release();
    m_marks.erase(m_marks.begin() + mark);
    return item;
}

std::vector<QRect> CaptionMarksLayout::marks(const QPoint &origin) const
{
    std::vector<QRect> rects;
    const QString text = m_caption ? m_caption->text() : QString();
    // spacing() can be negative when none is set, and is then taken as 0 to keep the row from
    // overlapping the caption.
    const int top = origin.y() + (m_caption ? m_caption->sizeHint().height() + std::max(0, spacing()) : 0);
    qsizetype from = 0;
    for (const Mark &mark : m_marks) {
        QWidget *control = mark.item->widget();
        const QSize size = mark.item->sizeHint();
        const qsizetype at = mark.piece.isEmpty() ? -1 : text.indexOf(mark.piece, from);
        // A mark without a piece, or whose piece is not found, goes to the left edge but still
        // gets a rectangle, because setGeometry pairs rectangles and marks by index.
        if (!control || at < 0) {
            rects.emplace_back(QPoint(origin.x(), top), size);
            continue;
        }
        // Searching on from here tells equal pieces apart: in "1 2 1" the second "1" is found at
        // 4, not at 0.
        from = at + mark.piece.size();
        const auto [left, right] = textRange(m_caption, at, mark.piece.size());
        // A piece from 40 to 60 has its middle at 50; with an indicator centre of 8 the control
        // starts at 42 from the origin.
        rects.emplace_back(QPoint(origin.x() + (left + right) / 2 - markCentre(control), top), size);
    }
    return rects;
}

QSize CaptionMarksLayout::sizeHint() const
{
    QRect all(QPoint(0, 0), m_caption ? m_caption->sizeHint() : QSize());
    for (const QRect &rect : marks(QPoint(0, 0)))
        all |= rect;
    return all.size();
}

QSize CaptionMarksLayout::minimumSize() const
{
    return sizeHint();
}

void CaptionMarksLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // The caption must be placed first, since marks() reads its contents rectangle through
    // textRange.
    if (m_caption && m_captionItem)
        m_captionItem->setGeometry(QRect(rect.topLeft(), m_caption->sizeHint()));
    const std::vector<QRect> rects = marks(rect.topLeft());
    for (std::size_t i = 0; i < m_marks.size(); ++i)
        m_marks[i].item->setGeometry(rects[i]);
}

} // namespace editors
