#pragma once

#include <QLayout>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QLabel;

namespace editors {

// Where the characters [at, at + length) of a label's text stand, from left
// to right in the label's coordinates, as its font draws them.
std::pair<int, int> textRange(const QLabel *label, qsizetype at, qsizetype length);

// The x of a control's mark (the circle of an option button, the box of a
// check box, the middle of anything else) in the control's coordinates.
int markCentre(const QWidget *control);

// A caption with controls under pieces of its text: the option buttons of the
// temperature unit stand under "°C" and "°F" of "Unit temperature   °C   °F".
// The blanks that lead up to the pieces differ by language; the controls
// follow the text as the font draws it, whenever the caption changes.
class CaptionMarksLayout final : public QLayout
{
public:
    CaptionMarksLayout(QWidget *parent, QLabel *caption);
    ~CaptionMarksLayout() override;

    // The control stands under the next occurrence of piece after the
    // pieces added before.
    void addMark(const QString &piece, QWidget *control);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Mark
    {
        QString piece;
        std::unique_ptr<QLayoutItem> item;
    };

    // The controls' rectangles when the caption's top left is at origin.
    std::vector<QRect> marks(const QPoint &origin) const;

    QPointer<QLabel> m_caption;
    std::unique_ptr<QLayoutItem> m_captionItem;
    std::vector<Mark> m_marks;
};

} // namespace editors
