#pragma once

#include "host/HostWindow.h"

#include <memory>

namespace ctl {
class Label;
}
class PlugInContext;

// The progress window: one status line that long operations write into while
// the hourglass is shown. It places itself near the screen's horizontal centre
// with its middle close to the lower edge of the centred splash window,
// whether or not the splash is shown, and goes back to that place on every
// activation and every change of its status line.
//
// Loading it places it, shows the hourglass for the whole program and shows
// it (modeless, no owner); unloading it brings the default pointer back.
class fProgress final : public HostWindow
{
public:
    explicit fProgress(PlugInContext &context);
    ~fProgress() override;

    ctl::Label &lblStatus() { return *m_lblStatus; }
    QString status() const;
    void setStatus(const QString &text);

    // Shows the window modeless: without owner, or above `owner`.
    void show();
    void show(ctl::Form &owner);

    // The window's own place (load, activation, status change).
    void place();
    // The place its users move it to (a command, the main window's load):
    // a little further left than its own place.
    void placeBesideSplash();

    bool keptForReload() const override { return true; }

protected:
    void Form_Unload() override;
    void Form_Reset() override;

private:
    void placeWith(double splashDivisor);

    PlugInContext &m_context;
    std::unique_ptr<ctl::Label> m_lblStatus;
};
