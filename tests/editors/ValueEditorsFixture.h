#pragma once

// A device of each model read into a main-window form with every value
// editor wired, as the main window wires them; the window can be shown so
// that keys and focus moves arrive as a user's do.

#include "device/ReadingFixture.h"

#include "editors/ValueEditors.h"

#include <QApplication>
#include <QTest>

namespace valuetest {

using namespace readingtest;

// Types `text` into a widget key by key, as a keyboard does; characters
// beyond ASCII (the degree sign, umlauts) included.
inline void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

inline bool red(const ctl::Control &control)
{
    return control.foreColor() == ctl::colors::Red;
}

class ValueEditorsFixture : public ReadingFixture
{
protected:
    void SetUp() override
    {
        ReadingFixture::SetUp();
        editors::ConnectValueEditors(values);
    }

    // Shows the window and makes it the active one, so that focus moves and
    // typed keys reach the editors.
    void showWindow()
    {
        windowShown = true;
        window.resize(1400, 950);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Reads a device into the window (shown to the handlers, not on screen)
    // with the user's decimal sign `sign`; nothing is marked after it.
    void openWithSign(const QString &sign, const QString &programId)
    {
        setDecimalSign(sign);
        windowShown = true;
        open(programId);
        ASSERT_FALSE(anyMarked());
    }

    // Brings the tab that holds `control` to the front.
    void bringUp(const ctl::Control &control)
    {
        for (int tab = 0; tab < form.tabData.tabs() && !control.widget()->isVisible(); ++tab) {
            form.tabData.setTab(tab);
            QApplication::processEvents();
        }
        ASSERT_TRUE(control.widget()->isVisible()) << control.name().toStdString();
    }

    // Gives `control` the focus the way a user does.
    void focus(ctl::Control &control)
    {
        bringUp(control);
        control.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(control.hasFocus()) << control.name().toStdString();
    }

    // Focuses a box, selects its whole text and types `keys` over it.
    void typeOver(ctl::TextBox &box, const QString &keys)
    {
        focus(box);
        QTest::keyClick(box.widget(), Qt::Key_A, Qt::ControlModifier);
        box.setSelStart(0);
        box.setSelLength(int(box.text().size()));
        typeKeys(box.widget(), keys);
    }

    // Moves the focus away from whatever has it (onto the device selection button).
    void leave()
    {
        form.cmdGerAuswahl.setFocus();
        QApplication::processEvents();
    }

    bool applyEnabled() const { return form.cmdApply.enabled() && form.cmdCancel.enabled(); }
    bool applyDisabled() const { return !form.cmdApply.enabled() && !form.cmdCancel.enabled(); }

    editors::ValueEditorContext values{editorContext, [this](const QString &path) { return lookUp(path); }};
};

} // namespace valuetest
