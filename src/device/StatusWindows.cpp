/*
 * Shows how far a device transfer has come, with an estimate of the time left, and offers a
 * second, modal window that closes itself after a fixed wait. In fStatus a new caption on
 * Lbl_Devices drives the estimate: the change handler measures the time since the previous change,
 * combines it with the selected count and the value of Progr_Devices, and rewrites lbl_time. The
 * bar therefore has to be set before the caption. The abort flag belongs to the caller, is shared
 * by reference, and is set by an unload but not cleared here.
 */
#include "device/StatusWindows.h"

#include "texts/LoadLanguageTexts.h"
#include "texts/TextTables.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QWidget>

#include <cmath>
#include <utility>

namespace device {

namespace {
constexpr double kStatusWidth = 5200;  // twips
constexpr double kStatusHeight = 2400; // twips
constexpr int kSecondsPerDay = 24 * 60 * 60;

constexpr int kMsgDevices = 40;
constexpr int kMsgParameters = 41;
constexpr int kMsgRemainingTime = 42;
constexpr int kMsgCloseToCancel = 47;
} // namespace

// From 23:59:58 to 00:00:03 secsTo gives -86395, and adding 86400 makes 5. Equal times give 0,
// which is raised to 1 so that the estimate does not collapse to zero.
int StepSeconds(QTime from, QTime to)
{
    int seconds = from.secsTo(to);
    if (seconds < 0)
        seconds += kSecondsPerDay;
    return seconds < 1 ? 1 : seconds;
}

QString RemainingTimeText(int selectedCount, double deviceValue, int stepSeconds)
{
    // With 5 devices selected, the bar at 2 and a step of 12 seconds this is |5 + 1 - 2| x 12 =
    // 48, shown as " 48 sec". The absolute value keeps a bar beyond the count from showing a minus
    // sign.
    const float remaining = std::fabs(float(selectedCount + 1 - deviceValue) * float(stepSeconds));
    return QLatin1Char(' ') + QString::number(qint64(std::llround(remaining))) + QStringLiteral(" sec");
}

fStatus::fStatus(const texts::TextTables &texts, bool &TransferAborted, std::function<int()> selectedCount,
                 Clock clock)
    : m_form(QStringLiteral("fStatus")),
      m_texts(texts),
      m_transferAborted(TransferAborted),
      m_selectedCount(std::move(selectedCount)),
      m_clock(std::move(clock))
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    const struct
    {
        ctl::Control &control;
        const char *name;
        int row;
        int column;
    } placed[] = {
        {lbl_St_Device, "lbl_St_Device", 0, 0},       {Lbl_Devices, "Lbl_Devices", 0, 2},
        {Progr_Devices, "Progr_Devices", 0, 1},       {lbl_St_Parameter, "lbl_St_Parameter", 1, 0},
        {Progr_Parameter, "Progr_Parameter", 1, 1},   {Lbl_Parameters, "Lbl_Parameters", 1, 2},
        {lbl_Zeit, "lbl_Zeit", 2, 0},                 {lbl_time, "lbl_time", 2, 1},
    };
    for (const auto &p : placed) {
        // The names must be in place before ApplyDesignTexts runs, because label() finds its
        // target by name.
        p.control.setName(QString::fromLatin1(p.name));
        grid->addWidget(p.control.widget(), p.row, p.column);
    }
    // The counts and the remaining time change for every device or row of a
    // transfer: labels of a fixed size, wide enough for the largest count or
    // time, take a new caption without laying the window out again.
    const std::pair<QWidget *, QString> changing[] = {
        {Lbl_Devices.widget(), QStringLiteral("00000 / 00000")},
        {Lbl_Parameters.widget(), QStringLiteral("00000 / 00000")},
        {lbl_time.widget(), RemainingTimeText(0, -99999999, 1)},
    };
    for (const auto &[label, widest] : changing) {
        // The time sample works out as |0 + 1 + 99999999| x 1, so " 100000000 sec" sets the width
        // of lbl_time. Two average characters are added as slack.
        const QFontMetrics metrics = label->fontMetrics();
        const int width = metrics.horizontalAdvance(widest) + 2 * metrics.averageCharWidth();
        label->setFixedSize(width, label->sizeHint().height());
    }
    lblclose.setName(QStringLiteral("lblclose"));
    lblclose.setWordWrap(true);
    grid->addWidget(lblclose.widget(), 3, 0, 1, 3);
    m_form.layout()->addWidget(page);
    m_form.setWidth(kStatusWidth);
    m_form.setHeight(kStatusHeight);
    lbl_time.setCaption(QStringLiteral("Time"));
    texts::ApplyDesignTexts(m_form.name(), *this);

    // The handlers are set last, so a design text written to Lbl_Devices above does not count as a
    // device step.
    m_form.onLoad = [this] { Form_Load(); };
    // The argument is left untouched, so this handler does not hold the window open; it only
    // raises the flag.
    m_form.onUnload = [this](bool &) { m_transferAborted = true; };
    Lbl_Devices.onChange = [this] { Lbl_Devices_Change(); };
}

fStatus::~fStatus() = default;

void fStatus::Form_Load()
{
    m_form.setLeft(0);
    m_form.setTop(0);
    lbl_St_Device.setCaption(texts::TextAt(m_texts.MsgText, kMsgDevices));
    lbl_St_Parameter.setCaption(texts::TextAt(m_texts.MsgText, kMsgParameters));
    lbl_Zeit.setCaption(texts::TextAt(m_texts.MsgText, kMsgRemainingTime));
    lblclose.setCaption(texts::TextAt(m_texts.MsgText, kMsgCloseToCancel));
    lbl_time.setCaption(QStringLiteral("Time"));
    g_Stunde = g_Minute = g_Sekunde = 0;
    // Without this the first change after a load would be measured from 00:00:00: at 10:00:00 it
    // would pass for a step of 36000 seconds.
    m_stamped = false;
}

void fStatus::Lbl_Devices_Change()
{
    const QTime now = m_clock ? m_clock() : QTime::currentTime();
    if (m_stamped) {
        const int seconds = StepSeconds(QTime(g_Stunde, g_Minute, g_Sekunde), now);
        const int count = m_selectedCount ? m_selectedCount() : 0;
        lbl_time.setCaption(RemainingTimeText(count, Progr_Devices.value(), seconds));
    }
    // The stamp is renewed on the first change too, so each later step runs from the change just
    // before it.
    g_Stunde = now.hour();
    g_Minute = now.minute();
    g_Sekunde = now.second();
    m_stamped = true;
}

ctl::Label *fStatus::label(const QString &name)
{
    // The progress bars are not in this list, so a text addressed to one of them gets nullptr and
    // ends in passOver.
    for (ctl::Label *l :
         {&lbl_St_Device, &Lbl_Devices, &lbl_St_Parameter, &Lbl_Parameters, &lbl_Zeit, &lbl_time, &lblclose})
        if (l->name() == name)
            return l;
    return nullptr;
}

void fStatus::setCaption(const QString &control, int index, const QString &text)
{
    if (control == m_form.name())
        m_form.setCaption(text);
    else if (ctl::Label *l = label(control))
        l->setCaption(text);
    else
        passOver(control, index);
}

void fStatus::setToolTip(const QString &control, int index, const QString &text)
{
    if (ctl::Label *l = label(control))
        l->setToolTipText(text);
    else
        passOver(control, index);
}

frm_snvt_wait::frm_snvt_wait(ctl::TimerSource &timers) : Timer1(timers), m_form(QStringLiteral("frm_snvt_wait"))
{
    m_form.setCaption(QStringLiteral("SNVT_change"));
    Label1.setName(QStringLiteral("Label1"));
    Label1.setCaption(QStringLiteral("SNVT-UPDATE"));
    Label1.setAlignment(Qt::AlignCenter);
    m_form.layout()->addWidget(Label1.widget());
    m_form.setWidth(3000);
    m_form.setHeight(1200);
    // The timer stays off until Form_Load, so the wait counts from the opening of the window and
    // not from its construction.
    Timer1.setEnabled(false);
    Timer1.setInterval(kWaitMs);
    Timer1.onTimer = [this] { Timer1_Timer(); };
    m_form.onLoad = [this] { Form_Load(); };
    // Stops the timer when the user closes the window early; a later tick would otherwise unload
    // it again.
    m_form.onUnload = [this](bool &) { Timer1.setEnabled(false); };
}

frm_snvt_wait::~frm_snvt_wait() = default;

void frm_snvt_wait::showModal(ctl::Form *owner)
{
    m_form.showModal(owner);
}

void frm_snvt_wait::Form_Load()
{
    m_form.centreOnScreen();
    Timer1.setEnabled(true);
}

void frm_snvt_wait::Timer1_Timer()
{
    // Switched off before the unload, so the timer fires once per load.
    Timer1.setEnabled(false);
    m_form.unload();
}

} // namespace device
