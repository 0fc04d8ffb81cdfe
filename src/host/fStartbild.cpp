/*
 * Assembles the splash from two pictures, a title, a progress bar and a device label, and centres
 * it on load. The constructor stacks the controls, applies the same reset values that a later
 * reuse gets, and only then loads the form, because centring needs the final width and height.
 */
#include "host/fStartbild.h"

#include "host/HostPictures.h"
#include "host/Identity.h"
#include "host/PlugInContext.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Picture.h"
#include "platform/ui/controls/ProgressBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr double kWidth = 6600;  // twips
constexpr double kHeight = 4200; // twips
} // namespace

fStartbild::fStartbild(PlugInContext &context)
    : HostWindow(QStringLiteral("fStartbild"), [&context] { context.unloadSplash(); }),
      m_logo(std::make_unique<ctl::PictureBox>()),
      m_product(std::make_unique<ctl::PictureBox>()),
      m_title(std::make_unique<ctl::Label>()),
      m_progress(std::make_unique<ctl::ProgressBar>()),
      m_lblGeraet(std::make_unique<ctl::Label>())
{
    ctl::Form &f = form();
    m_logo->setPicture(pictures::companyLogo());
    m_product->setPicture(pictures::productPicture());
    m_title->setCaption(QStringLiteral("Plug-in for RMU48DSP"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFontBold(true);

    // The stretch between the pictures pushes the logo to the left edge and the product picture to
    // the right.
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(m_logo->widget());
    pictures->addStretch();
    pictures->addWidget(m_product->widget());
    f.layout()->addLayout(pictures);
    f.layout()->addWidget(m_title->widget());

    m_progress->setName(QStringLiteral("Progr_Geraete"));
    f.layout()->addWidget(m_progress->widget());
    m_lblGeraet->setName(QStringLiteral("lblGeraet"));
    f.layout()->addWidget(m_lblGeraet->widget());
    Form_Reset();
    f.onLoad = [this] {
        ctl::Form &self = form();
        self.setLeft((ctl::screen::width() - self.width()) / 2);
        // The 15 is added before halving: on a screen 15000 twips high, a window of 4200 gets its
        // top at 5407.5 instead of 5400.
        self.setTop((ctl::screen::height() - self.height() + 15) / 2);
    };
    f.load();
}

fStartbild::~fStartbild() = default;

// What a new splash has; the device search shows and fills the bar and the
// label below the pictures.
void fStartbild::Form_Reset()
{
    ctl::Form &f = form();
    f.setCaption(QStringLiteral("Kalvorine Feldtechnik GmbH"));
    // The value goes back to 0 before the maximum is set, so a value left by an earlier search
    // cannot exceed the new maximum of 100.
    m_progress->setValue(0);
    m_progress->setMax(100);
    m_progress->setVisible(false);
    m_lblGeraet->setCaption(QString());
    m_lblGeraet->setVisible(false);
    f.setWidth(kWidth);
    f.setHeight(kHeight);
}
