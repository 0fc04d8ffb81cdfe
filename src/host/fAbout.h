#pragma once

#include "host/HostWindow.h"
#include "host/WindowTextTarget.h"

#include <memory>

namespace ctl {
class Label;
class PictureBox;
} // namespace ctl
class PlugInContext;

// The About window: product and version line, liability note, the maker's
// name, address, mail and web address. The two addresses are links (blue);
// a click hands them to the desktop, the mouse over them shows the hand
// pointer of "H_Point.cur" in the program's folder (the system's hand when
// that file is missing or unreadable).
// Loading it centres it and puts in the texts of the registered language.
class fAbout final : public HostWindow
{
public:
    static const QString kMailAddress;
    static const QString kWebAddress;

    explicit fAbout(PlugInContext &context);
    ~fAbout() override;

    ctl::Label &lblVersion() { return *m_lblVersion; }
    ctl::Label &lbl_Software_Hinweis() { return *m_lblNote; }
    ctl::Label &lblemail() { return *m_lblemail; }
    ctl::Label &lblHyperlink() { return *m_lblHyperlink; }
    // The window's texts (what it passed over: unknownTexts()).
    const WindowTextTarget &texts() const { return m_texts; }

private:
    void linkPointer(ctl::Label &label);

    PlugInContext &m_context;
    WindowTextTarget m_texts;
    std::unique_ptr<ctl::PictureBox> m_logo;
    std::unique_ptr<ctl::Label> m_lblVersion;
    std::unique_ptr<ctl::Label> m_lblNote;
    std::unique_ptr<ctl::Label> m_lblCompany;
    std::unique_ptr<ctl::Label> m_lblAddress;
    std::unique_ptr<ctl::Label> m_lblMailCaption;
    std::unique_ptr<ctl::Label> m_lblemail;
    std::unique_ptr<ctl::Label> m_lblWebCaption;
    std::unique_ptr<ctl::Label> m_lblHyperlink;
};
