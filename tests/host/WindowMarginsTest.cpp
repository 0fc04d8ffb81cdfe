// The plug-in's small windows as they open in either language: the About
// window, the print choice, the transfer status, the device selection, the
// progress window and the registration dialog keep a margin between their
// edges and every control they show.

#include "HostFixture.h"

#include "../catalogue/QtPrinters.h"

#include "device/Apply.h"
#include "device/DeviceEditor.h"
#include "device/DeviceSelection.h"
#include "device/StatusWindows.h"
#include "files/FilesState.h"
#include "files/fDruckmenue.h"
#include "host/LNSPlugInAPI.h"
#include "host/fAbout.h"
#include "host/fMain.h"
#include "host/StartRoutine.h"
#include "host/fProgress.h"
#include "host/fRegisterPlugIn.h"
#include "host/fStartbild.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

using namespace hosttest;

namespace {

// The margin every dialog keeps, in pixels (120 twips).
constexpr int kMargin = 8;

// What a person finds too close to an edge of the window, one line a control:
// its name and how far it stands from the left, top, right and bottom edge.
// Plain container widgets are passed over: they show nothing themselves.
QStringList tooCloseToAnEdge(QWidget *window)
{
    const QRect inside = window->rect().marginsRemoved(QMargins(kMargin, kMargin, kMargin, kMargin));
    QStringList found;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window) || control->metaObject() == &QWidget::staticMetaObject)
            continue;
        const QRect at(control->mapTo(window, QPoint(0, 0)), control->size());
        if (!inside.contains(at))
            found << QStringLiteral("%1 %2: left %3, top %4, right %5, bottom %6")
                         .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
                         .arg(at.left())
                         .arg(at.top())
                         .arg(window->width() - 1 - at.right())
                         .arg(window->height() - 1 - at.bottom());
    }
    return found;
}

// The window's title and the texts of its labels and buttons, one line.
QString textsOf(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    for (QLabel *label : window->findChildren<QLabel *>())
        texts << label->text();
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        texts << button->text();
    return texts.join(QLatin1Char('|'));
}

class WindowMargins : public HostTest
{
protected:
    ~WindowMargins() override { closeAll(); }

    // A director opens the device in the language, as the windows need it.
    void openIn(const QString &language)
    {
        closeAll();
        setLanguage(language);
        makeContext();
        object = std::make_unique<LNSPlugInAPI>(context());
        object->setNetworkName(kNetwork);
        object->setVisible(true);
        object->SendCommand(13, 7, kSubsystem + QLatin1Char('/') + kDevice);
        boxes.clear();
    }

    void closeAll()
    {
        deviceSelection.reset();
        selection.reset();
        printChoice.reset();
        object.reset();
    }

    std::unique_ptr<LNSPlugInAPI> object;
    files::PrintChoice choice;
    std::unique_ptr<files::fDruckmenue> printChoice;
    std::unique_ptr<device::DeviceSelectionContext> selection;
    std::unique_ptr<device::fGeraeteauswahl> deviceSelection;
};

TEST_F(WindowMargins, NoControlTouchesAnEdgeOfASmallWindow)
{
    // Each window shown as the plug-in shows it.
    const std::pair<const char *, std::function<QWidget *()>> windows[] = {
        {"fAbout",
         [this] {
             context().about().form().show();
             return context().about().form().widget();
         }},
        {"fDruckmenue",
         [this] {
             printChoice = std::make_unique<files::fDruckmenue>(context().texts, choice);
             printChoice->form().show();
             EXPECT_TRUE(QTest::qWaitForWindowActive(printChoice->form().widget())) << "its texts come with its activation";
             return printChoice->form().widget();
         }},
        {"fStatus",
         [this] {
             ctl::Form &status = context().main().editor().applyWindows().status().form();
             status.show();
             return status.widget();
         }},
        {"fGeraeteauswahl",
         [this] {
             PlugInContext &c = context();
             selection = std::make_unique<device::DeviceSelectionContext>(device::DeviceSelectionContext{
                 c.device, c.texts, c.messageBoxes(), c.main().editor().editorContext(),
                 [&c] { return c.host.CurrentSystem; },
                 [&c]() -> ctl::ProgressBar & { return c.splash().Progr_Geraete(); },
                 [&c]() -> ctl::Label & { return c.splash().lblGeraet(); }});
             deviceSelection = std::make_unique<device::fGeraeteauswahl>(*selection, [] {});
             deviceSelection->form().show();
             return deviceSelection->form().widget();
         }},
    };
    for (const auto &[name, show] : windows) {
        QStringList texts;
        for (const QString &language : {QStringLiteral("german"), QStringLiteral("english")}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(name), language).toStdString());
            openIn(language);
            QWidget *shown = show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
            QApplication::processEvents();
            EXPECT_EQ(tooCloseToAnEdge(shown), QStringList());
            texts << textsOf(shown);
        }
        EXPECT_NE(texts.at(0), texts.at(1)) << name << " shows the texts of each language";
    }
}

// The progress window of a command and the registration dialog of a start by
// hand (which speaks English in either language).
TEST_F(WindowMargins, NoControlTouchesAnEdgeOfTheProgressWindowOrTheRegistrationDialog)
{
    openIn(QStringLiteral("german"));
    fProgress &progress = context().progress();
    progress.lblStatus().setCaption(QStringLiteral(" Initialisiere PlugIn...."));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress.form().widget()));
    QApplication::processEvents();
    EXPECT_EQ(tooCloseToAnEdge(progress.form().widget()), QStringList()) << "fProgress";

    StartRoutine start(context());
    start.Main(QString());
    ASSERT_NE(start.dialog(), nullptr) << "an empty command line opens the registration dialog";
    QWidget *dialog = start.dialog()->form().widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QApplication::processEvents();
    EXPECT_EQ(tooCloseToAnEdge(dialog), QStringList()) << "fRegisterPlugIn";
}

} // namespace
