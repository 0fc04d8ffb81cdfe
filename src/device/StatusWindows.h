#pragma once

#include "platform/ui/controls/Form.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressBar.h"
#include "platform/ui/controls/Timer.h"
#include "texts/TextTarget.h"

#include <QTime>

#include <functional>

namespace texts {
struct TextTables;
}

namespace device {

// The transfer status window: how far a transfer to the chosen devices has
// come (devices and parameters, each as a progress bar and a count text) and
// an estimate of the time left. Closing it is how the user stops a transfer:
// every unload, Apply's own included, sets TransferAborted, which Apply tests
// before each device and row.
//
// Loading it puts it into the top left corner of the screen, writes its label
// texts in the language of the text tables and starts the time stamp afresh.
// Every change of Lbl_Devices (once per device) updates lbl_time: the seconds
// the previous device took, times the devices not yet finished (the one being
// written included). The first device has no earlier step: lbl_time then
// keeps "Time".
class fStatus final : public texts::TextTarget
{
public:
    using Clock = std::function<QTime()>;

    // `selectedCount` gives SelectedCount of the device selection; `clock` the
    // time of day (the system's when empty; tests inject one).
    fStatus(const texts::TextTables &texts, bool &TransferAborted, std::function<int()> selectedCount,
            Clock clock = {});
    ~fStatus() override;

    ctl::Form &form() { return m_form; }

    ctl::Label lbl_St_Device;
    ctl::ProgressBar Progr_Devices;
    ctl::Label Lbl_Devices;
    ctl::Label lbl_St_Parameter;
    ctl::ProgressBar Progr_Parameter;
    ctl::Label Lbl_Parameters;
    ctl::Label lbl_Zeit;
    ctl::Label lbl_time;
    ctl::Label lblclose;

    // Hour, minute and second of the last change of Lbl_Devices; 0 at load.
    int g_Stunde = 0;
    int g_Minute = 0;
    int g_Sekunde = 0;

    // texts::TextTarget: the window's caption and the captions and tool tips
    // of its labels; it has no tabs, panels, lists or text panes.
    void setCaption(const QString &control, int index, const QString &text) override;
    void setToolTip(const QString &control, int index, const QString &text) override;
    void setTabCaption(const QString &control, int tab, const QString &) override { passOver(control, tab); }
    void setPanelToolTip(const QString &control, int panel, const QString &) override { passOver(control, panel); }
    void clearList(const QString &control, int index) override { passOver(control, index); }
    void setListItem(const QString &control, int index, int, const QString &) override { passOver(control, index); }
    void setText(const QString &control, const QString &) override { passOver(control, texts::kNoIndex); }

private:
    void Form_Load();
    void Lbl_Devices_Change();
    ctl::Label *label(const QString &name);

    ctl::Form m_form;
    const texts::TextTables &m_texts;
    bool &m_transferAborted;
    std::function<int()> m_selectedCount;
    Clock m_clock;
    bool m_stamped = false; // a device step has been stamped since the load
};

// The seconds from one time of day to a later one (across midnight when the
// later reads earlier), at least 1.
int StepSeconds(QTime from, QTime to);

// The remaining-time text of fStatus: one blank, |devicesLeft x seconds| in
// decimal digits, " sec".
QString RemainingTimeText(int selectedCount, double deviceValue, int stepSeconds);

// The wait window of a type change: shown modally over the main window while
// an input network variable takes its new type; it closes itself when Timer1
// (5000 ms) ticks, or earlier when the user closes it.
class frm_snvt_wait
{
public:
    static constexpr int kWaitMs = 5000;

    explicit frm_snvt_wait(ctl::TimerSource &timers = ctl::qtTimers());
    ~frm_snvt_wait();

    ctl::Form &form() { return m_form; }

    // Shows the window modally (above `owner` when given) and returns when it
    // has unloaded.
    void showModal(ctl::Form *owner);

    ctl::Label Label1;
    ctl::Timer Timer1;

private:
    void Form_Load();
    void Timer1_Timer();

    ctl::Form m_form;
};

} // namespace device
