/*
 * Keeps a one-line status window placed relative to the splash. The constructor puts in the reset
 * values, attaches the handlers and then loads the form, so the load handler does the first
 * placing and showing. Both public placements go through placeWith with a different divisor, and
 * it takes the splash's height from the shared context.
 */
#include "host/fProgress.h"

#include "host/PlugInContext.h"
#include "host/fStartbild.h"
#include "platform/ui/controls/Label.h"

#include <QVBoxLayout>

namespace {
constexpr double kWidth = 5400;  // twips
constexpr double kHeight = 1200; // twips
// How far the two placements shift the window by the splash's height.
constexpr double kOwnPlaceDivisor = 50.1;
constexpr double kUsersPlaceDivisor = 2.1;
constexpr double kBelowSplashDivisor = 1.1;
} // namespace

fProgress::fProgress(PlugInContext &context)
    : HostWindow(QStringLiteral("fProgress"), [&context] { context.unloadProgress(); }),
      m_context(context),
      m_lblStatus(std::make_unique<ctl::Label>())
{
    ctl::Form &f = form();
    f.setDialogMargins();
    f.layout()->addWidget(m_lblStatus->widget());
    m_lblStatus->setName(QStringLiteral("lblStatus"));
    // Runs before onChange is attached, so the first caption does not yet trigger place(), which
    // would bring the splash into being.
    Form_Reset();

    m_lblStatus->onChange = [this] { place(); };
    f.onActivate = [this] { place(); };
    // The form is placed before it is shown, so it does not first appear elsewhere, and a form
    // already visible is not shown again.
    f.onLoad = [this] {
        place();
        ctl::screen::setMousePointer(ctl::MousePointer::Hourglass);
        if (!form().visible())
            form().show();
        place();
    };
    f.load();
}

fProgress::~fProgress() = default;

QString fProgress::status() const
{
    return m_lblStatus->caption();
}

void fProgress::setStatus(const QString &text)
{
    m_lblStatus->setCaption(text);
}

void fProgress::show()
{
    form().show();
}

void fProgress::show(ctl::Form &owner)
{
    form().show(&owner);
}

void fProgress::place()
{
    placeWith(kOwnPlaceDivisor);
}

void fProgress::placeBesideSplash()
{
    placeWith(kUsersPlaceDivisor);
}

// With a splash 4200 twips high, divisor 50.1 moves the window about 42 twips left of centre (4200
// / 50.1 / 2) and divisor 2.1 moves it 1000. The top lands about 1309 twips below the screen's
// middle: (4200 / 1.1 - 1200) / 2.
void fProgress::placeWith(double splashDivisor)
{
    // Reading the splash's height brings the splash into being (hidden).
    const double splashHeight = m_context.splash().form().height();
    ctl::Form &f = form();
    f.setLeft((ctl::screen::width() - (f.width() + splashHeight / splashDivisor)) / 2);
    f.setTop((ctl::screen::height() - (f.height() - splashHeight / kBelowSplashDivisor)) / 2);
}

void fProgress::Form_Reset()
{
    ctl::Form &f = form();
    f.setCaption(QStringLiteral("RMU48DSP"));
    m_lblStatus->setCaption(QStringLiteral(" Initialisiere PlugIn...."));
    f.setWidth(kWidth);
    f.setHeight(kHeight);
}

void fProgress::Form_Unload()
{
    ctl::screen::setMousePointer(ctl::MousePointer::Default);
}
