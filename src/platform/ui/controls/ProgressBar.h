#pragma once

#include "platform/ui/controls/Control.h"

class QProgressBar;

namespace ctl {

// Progress bar with Min, Max and Value. Max must stay above Min and Value
// within them (error 380 otherwise).
class ProgressBar : public Control
{
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    QProgressBar *progressBar() const;

    double min() const { return m_min; }
    void setMin(double min);
    double max() const { return m_max; }
    void setMax(double max);
    double value() const { return m_value; }
    void setValue(double value);

private:
    void show();

    double m_min = 0;
    double m_max = 100;
    double m_value = 0;
};

} // namespace ctl
