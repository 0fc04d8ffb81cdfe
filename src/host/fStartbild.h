#pragma once

#include "host/HostWindow.h"

#include <memory>

namespace ctl {
class Label;
class PictureBox;
class ProgressBar;
} // namespace ctl
class PlugInContext;

// The splash window, shown while the plug-in starts and while the device
// selection searches for devices: the company logo, a picture of the unit and
// "Plug-in for RMU48DSP". Its progress bar Progr_Geraete and label lblGeraet
// belong to the device search, which shows, drives and hides them.
// Loading it centres it, 7.5 twips below the middle of the screen.
class fStartbild final : public HostWindow
{
public:
    explicit fStartbild(PlugInContext &context);
    ~fStartbild() override;

    ctl::ProgressBar &Progr_Geraete() { return *m_progress; }
    ctl::Label &lblGeraet() { return *m_lblGeraet; }

    bool keptForReload() const override { return true; }

protected:
    void Form_Reset() override;

private:
    std::unique_ptr<ctl::PictureBox> m_logo;
    std::unique_ptr<ctl::PictureBox> m_product;
    std::unique_ptr<ctl::Label> m_title;
    std::unique_ptr<ctl::ProgressBar> m_progress;
    std::unique_ptr<ctl::Label> m_lblGeraet;
};
