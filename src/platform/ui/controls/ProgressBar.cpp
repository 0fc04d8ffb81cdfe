/*
 * Keeps Min, Max and Value as doubles and shows them on a QProgressBar with a fixed integer range.
 * A refused value throws before a field changes, so the old state stays.
 */
#include "platform/ui/controls/ProgressBar.h"

#include "platform/ui/controls/Errors.h"

#include <QProgressBar>

#include <cmath>

namespace ctl {

namespace {
// The bar draws in thousandths of its range so that fractional values show.
constexpr int kSteps = 1000;
} // namespace

ProgressBar::ProgressBar(QWidget *parent)
    : Control(new QProgressBar(parent), colors::ButtonText, colors::ButtonFace,
              {QPalette::Highlight, QPalette::Window, false})
{
    progressBar()->setRange(0, kSteps);
    progressBar()->setTextVisible(false);
    show();
}

QProgressBar *ProgressBar::progressBar() const
{
    return static_cast<QProgressBar *>(widget());
}

void ProgressBar::setMin(double min)
{
    // To move from 0..100 to 200..300, set Max first: a Min of 200 is refused while Max is 100.
    if (min >= m_max)
        throwInvalidValue(QStringLiteral("Min"));
    m_min = min;
    // Value follows the bound: raising Min to 20 lifts a Value of 5 to 20.
    m_value = std::max(m_value, m_min);
    show();
}

void ProgressBar::setMax(double max)
{
    if (max <= m_min)
        throwInvalidValue(QStringLiteral("Max"));
    m_max = max;
    m_value = std::min(m_value, m_max);
    show();
}

void ProgressBar::setValue(double value)
{
    if (value < m_min || value > m_max)
        throwInvalidValue(QStringLiteral("Value"));
    m_value = value;
    show();
}

void ProgressBar::show()
{
    // With Min 0, Max 50 and Value 12.5 the bar stands at 250 of 1000. The setters refuse equal
    // bounds, which would make the divisor zero.
    if (QProgressBar *bar = progressBar())
        bar->setValue(static_cast<int>(std::lround((m_value - m_min) / (m_max - m_min) * kSteps)));
}

} // namespace ctl
