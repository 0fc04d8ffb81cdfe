#pragma once

#include "catalogue/DeviceTables.h"
#include "platform/ui/Controls.h"
#include "texts/TextTarget.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace editors {

// The editors of the main window fMain: the tab strip tabData with its fifteen
// pages, every control on them by its design name and index, the hint pane,
// the buttons and monitoring controls below the tabs and the status bar.
//
// The form is built from its layout table (data/mainform.json): which control
// sits on which tab, in which frame and beside which label, the captions that
// no language changes, the item lists, length limits, colours and the range
// table of the spin buttons. The captions that the English texts replace are
// the window's German design texts: the main window applies them, once the
// form and the menu entries it adds (addMenus) are made, through its texts
// target, which hands the form's texts to the form's texts::TextTarget
// (texts::ApplyDesignTexts("fMain", ...)); then the language's texts
// (texts::LoadLanguageTexts).
//
// Control arrays and their indexes:
//   txtNci 0-60, 70-75       txtNcielement 0-23      txtNvi 0-23   txtNvo 0-19
//   txtdate 0-3, txttime 0-3 cmb_display 0-14        cmb_nci 24, 28, 36
//   cmb_nvi 2, 10-14         UCPTdisplConfig 0-15    UCPTgeneralCP1 0-8
//   UCPTgeneralCP2 0-2       Unit 0-1                cmd_Nvi_Reset 6-9
//   UpD_nci 8-23, 27, 30-33, 37-50, 53-60, 70-75, 100-105, 110-112
//   lbl_desc 0-15, lbldisplay 0-15, lbl_text 0-1, lblNcback 0-1, lblNctime 0-13,
//   lblNc, lblNvi (by input row), lblNvo (by output row)
// Hidden staging controls (never shown, never focused): txtNci 0-7, 24-26, 28,
// 29, 34-36, 51, 52; txtNcielement 2, 3, 10, 11, 15; txtNvi 0, 2, 10-14;
// txtdate 0; txttime 0; UCPTdisplConfig 8.
//
// The form only builds and lays out; the handlers are set by the editors and
// the device access on the controls' events.
class MainForm final : public texts::TextTarget
{
public:
    // Builds every control into `container` (which the main window owns).
    // `timers` drives the spin-button repeat timer (tests pass a manual clock).
    explicit MainForm(QWidget *container, ctl::TimerSource &timers = ctl::qtTimers());
    ~MainForm() override;
    MainForm(const MainForm &) = delete;
    MainForm &operator=(const MainForm &) = delete;

    // ---- tab strip, hint pane, status bar ----
    static constexpr int kTabs = 15;
    ctl::TabStrip tabData;          // tabs 0 to kTabs - 1
    ctl::RichTextBox RTHinweis;     // hint pane
    ctl::Label Lbl_Info;            // "Information:" above the hint pane
    ctl::StatusBar PlugInStatus;    // panels 1 device, 2 type, 3 Neuron ID, 4 state, 5 monitoring

    // ---- property, element and network-variable editors ----
    ctl::ControlArray<ctl::TextBox> txtNci{QStringLiteral("txtNci")};
    ctl::ControlArray<ctl::TextBox> txtNcielement{QStringLiteral("txtNcielement")};
    ctl::ControlArray<ctl::TextBox> txtNvi{QStringLiteral("txtNvi")};
    ctl::ControlArray<ctl::TextBox> txtNvo{QStringLiteral("txtNvo")};
    ctl::ControlArray<ctl::TextBox> txtdate{QStringLiteral("txtdate")};
    ctl::ControlArray<ctl::TextBox> txttime{QStringLiteral("txttime")};
    ctl::ControlArray<ctl::ComboBox> cmb_display{QStringLiteral("cmb_display")};
    ctl::ControlArray<ctl::ComboBox> cmb_nci{QStringLiteral("cmb_nci")};
    ctl::ControlArray<ctl::ComboBox> cmb_nvi{QStringLiteral("cmb_nvi")};
    ctl::ControlArray<ctl::CheckBox> UCPTdisplConfig{QStringLiteral("UCPTdisplConfig")};
    ctl::ControlArray<ctl::CheckBox> UCPTgeneralCP1{QStringLiteral("UCPTgeneralCP1")};
    ctl::ControlArray<ctl::CheckBox> UCPTgeneralCP2{QStringLiteral("UCPTgeneralCP2")};
    ctl::ControlArray<ctl::OptionButton> Unit{QStringLiteral("Unit")};
    ctl::ControlArray<ctl::CommandButton> cmd_Nvi_Reset{QStringLiteral("cmd_Nvi_Reset")};
    // Spin buttons; Min and Max hold the range table of the boxes they step.
    ctl::ControlArray<ctl::UpDown> UpD_nci{QStringLiteral("UpD_nci")};
    // The spin buttons' repeat timer (250 ms, off at load).
    ctl::Timer Timer;

    // ---- labels ----
    ctl::ControlArray<ctl::Label> lbl_desc{QStringLiteral("lbl_desc")};
    ctl::ControlArray<ctl::Label> lbldisplay{QStringLiteral("lbldisplay")};
    ctl::ControlArray<ctl::Label> lbl_text{QStringLiteral("lbl_text")};
    ctl::ControlArray<ctl::Label> lblNcback{QStringLiteral("lblNcback")};
    ctl::ControlArray<ctl::Label> lblNctime{QStringLiteral("lblNctime")};
    ctl::ControlArray<ctl::Label> lblNc{QStringLiteral("lblNc")};
    ctl::ControlArray<ctl::Label> lblNvi{QStringLiteral("lblNvi")};
    ctl::ControlArray<ctl::Label> lblNvo{QStringLiteral("lblNvo")};

    // ---- below the tabs ----
    ctl::CommandButton cmdGerAuswahl;
    ctl::CommandButton cmdApply;
    ctl::CommandButton cmdCancel;
    ctl::Label lbl_Monitoring;
    ctl::CheckBox chkMonitor;
    ctl::Label lblPolling;
    ctl::TextBox txtPoll;           // poll interval in seconds, "5" at load
    ctl::CommandButton cmd_Poll_ok; // hidden at load

    // A frame by its design name (Frame1 to Frame30, Frametime, FrameDate);
    // error 340 for another name.
    ctl::Frame &Frame(const QString &name) const;
    std::vector<QString> frameNames() const;

    // The step of spin button `index` (0.1, 0.5 or 1); error 340 for an index
    // without a spin button.
    double spinStep(int index) const;

    // Any named control: an array member (name and index) or a control of its
    // own (texts::kNoIndex); nullptr when the form has none.
    ctl::Control *control(const QString &name, int index) const;
    // Every named control with its index (texts::kNoIndex for a single one).
    std::vector<std::pair<QString, int>> controlNames() const;

    // Adds the form's menu entries to the main window's menus: the parameter
    // and print entries of the first menu before `exitEntry`, with their
    // separators, and the document entries at the end of the help menu. The
    // entries come without captions (separators too): the window's design
    // texts caption them, so they are added before those are applied.
    void addMenus(ctl::Menu &firstMenu, ctl::Menu &exitEntry, ctl::Menu &helpMenu);
    // The entries (error 340 before addMenus).
    ctl::Menu &mnuParameter_laden() const;
    ctl::Menu &mnuParameter_speichern() const;
    ctl::Menu &mnuDrucken() const;
    ctl::Menu &mnuBeschreibung() const;
    ctl::Menu &mnuReadme() const;

    // The page widget of the whole form (tabs, hint pane, buttons, status bar).
    QWidget *container() const { return m_container; }

    // ---- texts::TextTarget: the form's own controls, its menu entries once
    // added; texts of controls the form does not have are passed over and
    // remembered (unknownTexts()).
    void setCaption(const QString &control, int index, const QString &text) override;
    void setToolTip(const QString &control, int index, const QString &text) override;
    void setTabCaption(const QString &control, int tab, const QString &text) override;
    void setPanelToolTip(const QString &control, int panel, const QString &text) override;
    void clearList(const QString &control, int index) override;
    void setListItem(const QString &control, int index, int item, const QString &text) override;
    void setText(const QString &control, const QString &text) override;

    // Row r's editor boxes for the device tables: txtNci(r), txtNvi(r),
    // txtNvo(r), nullptr where the form has no such box.
    const catalogue::DataPointBoxes &boxes() const;

    // What the form keeps of each named control (defined with the form).
    struct Entry;

private:
    class Builder;
    class Boxes;

    void registerSingles();
    Entry *entry(const QString &control, int index);

    QWidget *m_container;
    std::unique_ptr<Boxes> m_boxes;
    std::map<std::pair<QString, int>, std::unique_ptr<Entry>> m_entries;
    std::map<QString, std::unique_ptr<ctl::Frame>> m_frames;
    std::vector<std::unique_ptr<ctl::Label>> m_fixedLabels;
    std::map<int, double> m_spinSteps;
    std::vector<std::unique_ptr<ctl::Menu>> m_menus;
    std::map<QString, ctl::Menu *> m_menuByName;
};

} // namespace editors
