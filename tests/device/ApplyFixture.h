#pragma once

// The reading fixture (nine devices, a main-window form and the device access
// wired to both) with Apply and Cancel connected to the form.

#include "ReadingFixture.h"

#include "device/Apply.h"
#include "editors/EditorContext.h"
#include "editors/ValueEditors.h"
#include "platform/ui/controls/Timer.h"

#include <QStringList>
#include <QTimer>

namespace applytest {

// A number as the object server writes it, whatever its decimal sign.
inline double number(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// Message boxes answered by a function (which may act while the box is up).
class CallbackBoxes final : public ui::MessageBoxes
{
public:
    explicit CallbackBoxes(std::function<ui::MsgAnswer(const ui::MessageRequest &)> answer)
        : m_answer(std::move(answer))
    {
    }
    ui::MsgAnswer show(const ui::MessageRequest &request) override
    {
        shown.append(request);
        return m_answer(request);
    }
    QVector<ui::MessageRequest> shown;

private:
    std::function<ui::MsgAnswer(const ui::MessageRequest &)> m_answer;
};

class ApplyFixture : public readingtest::ReadingFixture
{
protected:
    void SetUp() override
    {
        ReadingFixture::SetUp();
        editors::ConnectValueEditors(values);
        device::ConnectApplyAndCancel(apply);
    }

    // Opens a device and shows the window, so that edits are marked.
    void openShown(const QString &programId)
    {
        open(programId);
        windowShown = true;
        log.Clear();
        boxes.clear();
    }

    // Edits element box `box` of property row `row`: the element editors
    // mark the box and the row's box.
    void editElement(int box, const QString &text, int row)
    {
        form.txtNcielement(box).setText(text);
        ASSERT_TRUE(marked(form.txtNcielement(box)));
        ASSERT_TRUE(marked(form.txtNci(row)));
    }

    QStringList logTexts() const
    {
        QStringList rows;
        for (qsizetype i = 0; i < log.count(); ++i)
            rows.append(log.row(i).text);
        return rows;
    }

    // The rows logged as errors and notices.
    QStringList errorRows() const
    {
        QStringList rows;
        for (qsizetype i = 0; i < log.count(); ++i)
            if (log.row(i).kind == ui::LogKind::Error)
                rows.append(log.row(i).text);
        return rows;
    }

    static bool marked(const ctl::Control &control) { return control.foreColor() == ctl::colors::Red; }

    std::shared_ptr<lns::NetworkVariable> variableOf(const QString &programId, int item)
    {
        return devices.at(programId)->Interface()->NetworkVariables()->Item(item);
    }

    // "Floor 1 : <device name>" as the protocol starts its lines.
    QString lineStart(const QString &programId) const
    {
        return QStringLiteral("Floor 1 : ") + devices.at(programId)->Name();
    }

    // Lets the 5000 ms of every wait window of a type change pass as soon as
    // it is shown; counts the windows shown.
    void passTheWaits()
    {
        waitWindow = &windows.wait();
        waitWindow->form().onLoad = [this, load = waitWindow->form().onLoad] {
            load();
            ++waitsShown;
            QTimer::singleShot(0, waitWindow->Label1.widget(), [this] { timers.advance(5000); });
        };
    }

    // The device context with other message boxes.
    device::DeviceContext contextWith(ui::MessageBoxes &other)
    {
        return device::DeviceContext{context.editors,       context.catalogue, context.texts,
                                     other,                 context.objectServer, context.host,
                                     context.formSteps,     context.CurrentDevice,
                                     context.DeviceNetworkVariables, context.GetCpByTypeIndex};
    }

    // The main window's value editors (element boxes, lists, check boxes, ...).
    editors::ValueEditorContext values{editorContext, [this](const QString &path) { return lookUp(path); }};
    DeviceAccessState access;
    device::ApplyState applyState;
    ctl::ManualTimers timers;
    device::ApplyWindows windows{texts, access, timers};
    device::frm_snvt_wait *waitWindow = nullptr;
    int waitsShown = 0;
    int busy = 0;
    int busyCalls = 0;
    int selectionClosed = 0;
    device::ApplyContext apply{context,
                               access,
                               applyState,
                               windows,
                               nullptr,
                               [this] {
                                   ++busy;
                                   ++busyCalls;
                                   return std::shared_ptr<void>(static_cast<void *>(nullptr),
                                                                [this](void *) { --busy; });
                               },
                               [this] { ++selectionClosed; },
                               [this] { return synchronise; }};
    bool synchronise = false;
};

} // namespace applytest
