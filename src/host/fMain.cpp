#include "host/fMain.h"

#include "device/DeviceEditor.h"
#include "editors/MainForm.h"
#include "files/FileCommands.h"
#include "host/Identity.h"
#include "host/PlugInContext.h"
#include "host/fAbout.h"
#include "host/fProgress.h"
#include "host/fStartbild.h"
#include "platform/lns/Lns.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/controls/Menu.h"
#include "texts/LoadLanguageTexts.h"

#include <QKeySequence>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr double kDesignWidth = 12300;  // twips
constexpr double kDesignHeight = 10100; // twips: the pages as tall as with one row of tabs

// MsgText entries of the exit question.
constexpr int kMsgOneDirector = 20;
constexpr int kMsgThereAre = 21;
constexpr int kMsgDirectorsUsing = 22;

// The texts of the main window's load: this window for "fMain" (it is being
// loaded, so the context cannot hand it out yet), the context's for the rest.
class LoadingWindowTexts final : public texts::WindowTexts
{
public:
    LoadingWindowTexts(texts::TextTarget &main, texts::WindowTexts &others) : m_main(main), m_others(others) {}
    texts::TextTarget *window(const QString &name) override
    {
        return name == QLatin1String("fMain") ? &m_main : m_others.window(name);
    }

private:
    texts::TextTarget &m_main;
    texts::WindowTexts &m_others;
};

} // namespace

fMain::fMain(PlugInContext &context)
    : HostWindow(QStringLiteral("fMain"),
                 [&context] {
                     context.unloadMain();
                     context.mainWindowClosed();
                 }),
      m_context(context)
{
    ctl::Form &f = form();

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("deviceEditor"));
    m_echLog = new ui::EchLog;
    m_echLog->setObjectName(QStringLiteral("EchLog"));
    m_echLog->setMessageBoxes(context.messageBoxes());
    m_echLog->setFileDialogs(context.fileDialogs());
    // The user shares the height between the device editor and the log list.
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(m_content);
    split->addWidget(m_echLog);
    split->setStretchFactor(0, 1);
    split->setChildrenCollapsible(false);
    split->setSizes({4000, 120});
    f.layout()->addWidget(split, 1);

    // The menus take their captions with the window's design texts below.
    m_mnuOptionen = std::make_unique<ctl::Menu>(f, QString());
    m_mnuClearLog = std::make_unique<ctl::Menu>(*m_mnuOptionen, QString());
    m_mnuSaveLog = std::make_unique<ctl::Menu>(*m_mnuOptionen, QString());
    m_mnuSaveLog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_mnuSaveLogAs = std::make_unique<ctl::Menu>(*m_mnuOptionen, QString());
    m_mnuExit = std::make_unique<ctl::Menu>(*m_mnuOptionen, QString());
    m_mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_mnuHilfe = std::make_unique<ctl::Menu>(f, QString());
    m_mnuAbout = std::make_unique<ctl::Menu>(*m_mnuHilfe, QString());

    m_mnuClearLog->onClick = [this] { m_echLog->Clear(); };
    m_mnuSaveLog->onClick = [this] { m_echLog->SaveLog(); };
    m_mnuSaveLogAs->onClick = [this] { m_echLog->SaveAsLog(); };
    m_mnuExit->onClick = [this] { mnuExit_Click(); };
    m_mnuAbout->onClick = [this] { mnuAbout_Click(); };

    const auto menuText = [this](const char *name, ctl::Menu *menu) {
        m_texts.addCaption(QLatin1String(name), [menu](const QString &text) { menu->setCaption(text); });
    };
    menuText("mnuOptionen", m_mnuOptionen.get());
    menuText("mnuClearLog", m_mnuClearLog.get());
    menuText("mnuSaveLog", m_mnuSaveLog.get());
    menuText("mnuSaveLogAs", m_mnuSaveLogAs.get());
    menuText("mnuExit", m_mnuExit.get());
    menuText("mnuHilfe", m_mnuHilfe.get());
    menuText("mnuAbout", m_mnuAbout.get());
    m_texts.addCaption(QStringLiteral("fMain"), [this](const QString &text) { form().setCaption(text); });

    // The device editor's controls, and the menu entries its form adds to
    // the window's menus, take the texts the window itself has no control for.
    m_editor = std::make_unique<device::DeviceEditor>(context, *this);
    m_editor->form().addMenus(*m_mnuOptionen, *m_mnuExit, *m_mnuHilfe);
    m_fileCommands = std::make_unique<files::FileCommands>(context, *this);
    m_texts.setFallback(&m_editor->form());
    // Every control of the window is made: its design texts.
    m_texts.applyDesignTexts(QStringLiteral("fMain"));
    // The status bar goes below the log list.
    f.layout()->addWidget(m_editor->form().PlugInStatus.widget());

    f.setWidth(kDesignWidth);
    f.setHeight(kDesignHeight);
    f.onResize = [this] { Form_Resize(); };
    f.onLoad = [this] { Form_Load(); };
    f.load();
}

fMain::~fMain() = default;

void fMain::Form_Load()
{
    ctl::Form &f = form();
    f.setCaption(identity::kCompanyCaption);
    f.setLeft((ctl::screen::width() - f.width()) / 2);
    f.setTop((ctl::screen::height() - f.height()) / 2);

    LoadingWindowTexts windows(m_texts, m_context.windowTexts());
    texts::LoadLanguageTexts(texts::kFormMain, m_context.texts, &windows);

    fStartbild &splash = m_context.splash();
    splash.form().show();

    fProgress &progress = m_context.progress();
    const double splashHeight = splash.form().height();
    ctl::Form &p = progress.form();
    p.setLeft((ctl::screen::width() - (p.width() + splashHeight / 2.1)) / 2);
    p.setTop((ctl::screen::height() - (p.height() - splashHeight / 1.1)) / 2);
    progress.show(f);
}

void fMain::Form_Resize()
{
    try {
        if (form().windowState() == ctl::WindowState::Minimized) {
            // Without a current device the caption stays as it is.
            if (const std::shared_ptr<lns::AppDevice> device = m_context.device.CurrentDevice)
                form().setCaption(device->Name());
        } else {
            form().setCaption(identity::kCompanyCaption);
        }
    } catch (const std::exception &) {
        // The caption is a courtesy; a device that cannot be read keeps it.
    }
}

void fMain::Form_Unload()
{
    m_context.windows().unloadAllBut(this);
}

lns::ObjectServer &fMain::lcaOS()
{
    return m_context.objectServer();
}

bool fMain::Visible() const { return form().visible(); }
void fMain::setVisible(bool visible) { form().setVisible(visible); }
double fMain::Height() const { return form().height(); }
void fMain::setHeight(double twips) { form().setHeight(twips); }
double fMain::Width() const { return form().width(); }
void fMain::setWidth(double twips) { form().setWidth(twips); }
double fMain::Left() const { return form().left(); }
void fMain::setLeft(double twips) { form().setLeft(twips); }
double fMain::Top() const { return form().top(); }
void fMain::setTop(double twips) { form().setTop(twips); }
int fMain::WindowState() const { return int(form().windowState()); }
void fMain::setWindowState(int state) { form().setWindowState(ctl::WindowState(state)); }

void fMain::setBorderStyle(int style)
{
    m_borderStyle = style;
    QWidget *window = form().widget();
    const bool fixed = style == BorderFixedSingle || style == BorderFixedDialog || style == BorderFixedToolWindow;
    if (fixed) {
        window->setFixedSize(window->size());
    } else {
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void fMain::ProcessDeviceCommand(const std::shared_ptr<lns::AppDevice> &TheDevice, std::int32_t commandId)
{
    // The device becomes the current one only when the command goes ahead.
    m_editor->ProcessDeviceCommand(TheDevice, commandId);
}

void fMain::EndPlugIn()
{
    try {
        form().hide();
    } catch (const std::exception &) {
        // A window that cannot be hidden goes with the unload below.
    }
    DeviceNetworkVariables.reset();
    // Unloading the main window lets this object go (at the event loop's
    // next turn); nothing of it is used afterwards.
    m_context.shutDown();
}

void fMain::mnuExit_Click()
{
    const int directors = m_context.host.InstanceCount;
    if (directors > 0) {
        const auto &msg = m_context.texts.MsgText;
        const QString question = directors == 1
                                     ? msg[kMsgOneDirector]
                                     : msg[kMsgThereAre] + QString::number(directors) + msg[kMsgDirectorsUsing];
        const ui::MsgAnswer answer =
            m_context.messageBoxes().ask(question, ui::MsgButtons::YesNo, ui::MsgIcon::None, ui::kProgramTitle, 2);
        if (answer != ui::MsgAnswer::Yes)
            return;
    }
    m_context.requestEnd(PlugInContext::EndRequest::Exit);
}

void fMain::mnuAbout_Click()
{
    m_context.about().form().show(&form());
}
