#pragma once

#include "platform/ui/controls/Form.h"

#include <functional>

// A window of the host held in a WindowSlot: its ctl::Form is loaded when the
// window is made and unloaded once, whether code unloads it (the slot calls
// unloading()) or the user closes it with the close box (the form's unload
// then hands the window back to its slot through `release`).
class HostWindow
{
public:
    HostWindow(const QString &name, std::function<void()> release);
    virtual ~HostWindow();
    HostWindow(const HostWindow &) = delete;
    HostWindow &operator=(const HostWindow &) = delete;

    ctl::Form &form() { return m_form; }
    const ctl::Form &form() const { return m_form; }

    // Unloads the form (runs Form_Unload); called by the slot.
    void unloading();

    // Whether the slot keeps the window after its unload and loads it again
    // when it is next referred to, instead of building a new one.
    virtual bool keptForReload() const { return false; }
    // Loads a kept window again as a new one is loaded: Form_Reset gives back
    // what building it set, then its load handling runs.
    void reload();

protected:
    // The window's own unload handling.
    virtual void Form_Unload() {}
    virtual void Form_Reset() {}

private:
    ctl::Form m_form;
    std::function<void()> m_release;
    bool m_unloading = false;
};
