/*
 * Carries out one registration or deregistration picked in a dialog and then ends the program.
 * Loading fills the language list, and the chosen entry is written to the host's PlugInLanguage,
 * which registering reads. Each button handler finishes by calling m_unloadMe, and Form_Unload
 * turns the closing into an end request to the context.
 */
#include "host/fRegisterPlugIn.h"

#include "host/Identity.h"
#include "host/PlugInContext.h"
#include "host/StartRoutine.h"
#include "host/WindowsRegistration.h"
#include "platform/ui/controls/Buttons.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Label.h"
#include "texts/Language.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr double kWidth = 3600;  // twips
constexpr double kHeight = 3300; // twips

// The entries of the language list and the language each registers.
struct LanguageEntry
{
    const char *entry;
    const char *language;
};
// A row's position is also its index in the language list, because Form_Load adds the rows in this
// order and Language_Change looks them up by list index. A new row needs the array size raised
// too.
constexpr std::array<LanguageEntry, 2> kLanguages{{{"Deutsch", "german"}, {"English", "english"}}};

template <typename Control>
std::unique_ptr<Control> named(const QString &name)
{
    auto made = std::make_unique<Control>();
    made->setName(name);
    return made;
}

std::unique_ptr<ctl::CommandButton> button(const QString &name, const QString &caption)
{
    auto made = named<ctl::CommandButton>(name);
    made->setCaption(caption);
    return made;
}

} // namespace

// The base class gets a copy of `release` before the member takes it by move; bases are
// initialised first, so both hold a usable function.
fRegisterPlugIn::fRegisterPlugIn(PlugInContext &context, std::function<void()> release)
    : HostWindow(QStringLiteral("fRegisterPlugIn"), release),
      m_context(context),
      m_unloadMe(std::move(release)),
      m_frameRegister(named<ctl::Frame>(QStringLiteral("Frame_Register"))),
      m_bRegister(button(QStringLiteral("bRegister"), QStringLiteral("&Register Plug-in"))),
      m_bDeregister(button(QStringLiteral("bDeregister"), QStringLiteral("&Deregister Plug-in"))),
      m_frameLanguage(named<ctl::Frame>(QStringLiteral("Frame_Language"))),
      m_language(named<ctl::ComboBox>(QStringLiteral("Language"))),
      m_bExit(button(QStringLiteral("bExit"), QStringLiteral("&Exit")))
{
    ctl::Form &f = form();
    f.setCaption(QStringLiteral("Plug-in name will be set here at run time"));
    f.setBorderStyle(ctl::BorderStyle::FixedDialog);
    f.setDialogMargins();

    m_frameRegister->setCaption(QStringLiteral("Plug-in"));
    auto *registerLayout = new QVBoxLayout(m_frameRegister->groupBox());
    registerLayout->addWidget(m_bRegister->widget());
    registerLayout->addWidget(m_bDeregister->widget());
    m_frameLanguage->setCaption(QStringLiteral("Language"));
    auto *languageLayout = new QVBoxLayout(m_frameLanguage->groupBox());
    languageLayout->addWidget(m_language->widget());

    f.layout()->addWidget(m_frameRegister->widget());
    f.layout()->addWidget(m_frameLanguage->widget());
    f.layout()->addWidget(m_bExit->widget());
    f.layout()->addStretch();

    m_bRegister->onClick = [this] { bRegister_Click(); };
    m_bDeregister->onClick = [this] { bDeregister_Click(); };
    m_bExit->onClick = [this] { bExit_Click(); };

    f.setWidth(kWidth);
    f.setHeight(kHeight);
    // The handler must be attached before load(), which runs it to fill the list and replace the
    // placeholder caption.
    f.onLoad = [this] { Form_Load(); };
    f.load();
}

fRegisterPlugIn::~fRegisterPlugIn() = default;

void fRegisterPlugIn::Form_Load()
{
    form().setCaption(identity::kName);
    form().centreOnScreen();
    // With the handler detached, filling the list and selecting its first entry cannot overwrite
    // the host's language. Clearing first keeps a repeated load from doubling the entries.
    m_language->onClick = nullptr;
    m_language->clear();
    for (const LanguageEntry &entry : kLanguages)
        m_language->addItem(QLatin1String(entry.entry));
    // The first entry is shown; the language is taken from the list only
    // when it changes or on Register.
    m_language->setListIndex(0);
    m_language->onClick = [this] { Language_Change(); };
}

// An index outside the table, such as -1 for no selection, leaves the host's language as it was;
// index 1 stores "english".
void fRegisterPlugIn::Language_Change()
{
    const int selected = m_language->listIndex();
    if (selected >= 0 && selected < int(kLanguages.size()))
        m_context.host.PlugInLanguage = QLatin1String(kLanguages.at(std::size_t(selected)).language);
}

void fRegisterPlugIn::bRegister_Click()
{
    // Takes over the shown entry explicitly: a user who leaves "Deutsch" untouched causes no
    // change event, and "german" would otherwise not be stored. It has to come before the texts
    // are loaded, since they follow this value.
    Language_Change();
    LoadRegistrationTexts(m_context, m_context.host.PlugInLanguage);
    RegisterPlugIn(m_context, true);
    // Comes last because it gives the dialog back to its holder; no member is used after it.
    m_unloadMe();
}

void fRegisterPlugIn::bDeregister_Click()
{
    // The buttons are disabled before pending events are processed, so a waiting click on one of
    // them cannot start a second action. The repaint shows them disabled before the deregistration
    // keeps the thread busy.
    setButtonsEnabled(false);
    form().widget()->repaint();
    QCoreApplication::processEvents();
    // The language comes from ReadLanguageName, not from the list, so the selection in the dialog
    // has no effect on deregistering.
    LoadRegistrationTexts(m_context, texts::ReadLanguageName());
    DeregisterPlugIn(m_context, DeregisterOfferTemplates, true);
    setButtonsEnabled(true);
    m_unloadMe();
}

void fRegisterPlugIn::bExit_Click()
{
    m_unloadMe();
}

void fRegisterPlugIn::setButtonsEnabled(bool enabled)
{
    for (ctl::CommandButton *b : {m_bRegister.get(), m_bDeregister.get(), m_bExit.get()})
        b->setEnabled(enabled);
}

// An end that has already happened is not requested a second time.
void fRegisterPlugIn::Form_Unload()
{
    // Closing the registration dialog, whichever way, ends the program
    // through the main window's EndPlugIn: referring to the window loads it
    // first (its load runs in full), and it goes again with the end. A main
    // window that cannot be loaded does not keep the program.
    if (m_context.ended())
        return;
    // Catches whatever derives from std::exception, platform::Error included, so the request below
    // is still reached.
    try {
        m_context.main();
    } catch (const std::exception &) {
        // The end goes on without it.
    }
    m_context.requestEnd(PlugInContext::EndRequest::Exit);
}
