/*
 * Runs the unload handling once per load, whether code or the user starts it: both paths set
 * m_unloading, and release is called only when the user's close came first.
 */
#include "host/HostWindow.h"

HostWindow::HostWindow(const QString &name, std::function<void()> release)
    : m_form(name), m_release(std::move(release))
{
    m_form.onUnload = [this](bool &) {
        const bool fromCode = m_unloading;
        m_unloading = true;
        Form_Unload();
        // Closed by the user: the slot lets the window go.
        if (!fromCode && m_release)
            m_release();
    };
}

HostWindow::~HostWindow()
{
    // m_release is destroyed before m_form, so the handler must not fire then.
    m_form.onUnload = nullptr;
}

void HostWindow::reload()
{
    m_unloading = false;
    Form_Reset();
    m_form.load();
}

void HostWindow::unloading()
{
    if (m_unloading)
        return;
    m_unloading = true;
    if (m_form.isLoaded())
        m_form.unload(ctl::UnloadMode::FormCode);
}
