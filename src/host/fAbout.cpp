/*
 * Builds the About window, wires its two links and fills in its texts. The constructor makes the
 * labels, lays them out, adds text setters for two of them, applies the design texts and then
 * loads the form, which centres it and puts the language texts over the design texts. The address
 * labels pass their clicks to the context's shell and set their own pointer through linkPointer as
 * the mouse moves.
 */
#include "host/fAbout.h"

#include "host/HostPictures.h"
#include "host/PlugInContext.h"
#include "platform/Error.h"
#include "platform/ui/Shell.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Picture.h"
#include "texts/LoadLanguageTexts.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QUrl>
#include <QVBoxLayout>

const QString fAbout::kMailAddress = QStringLiteral("info@kalvorine.example");
const QString fAbout::kWebAddress = QStringLiteral("https://www.kalvorine.example");

namespace {
// A point has 20 twips, so the window is 345 by 225 points, or 460 by 300 pixels at 96 dpi.
constexpr double kWidth = 6900;  // twips
constexpr double kHeight = 4500; // twips
const QString kHandCursorFile = QStringLiteral("H_Point.cur");

std::unique_ptr<ctl::Label> label(const QString &name, const QString &caption)
{
    auto made = std::make_unique<ctl::Label>();
    made->setName(name);
    made->setCaption(caption);
    return made;
}
} // namespace

fAbout::fAbout(PlugInContext &context)
    : HostWindow(QStringLiteral("fAbout"), [&context] { context.unloadAbout(); }),
      m_context(context),
      m_logo(std::make_unique<ctl::PictureBox>()),
      m_lblVersion(label(QStringLiteral("lblVersion"), QString())),
      m_lblNote(label(QStringLiteral("lbl_Software_Hinweis"), QString())),
      m_lblCompany(label(QStringLiteral("lblFirma"), QStringLiteral("Kalvorine Feldtechnik GmbH"))),
      m_lblAddress(label(QStringLiteral("lblAdresse"), QStringLiteral("Am Lindenhang 7\n72555 Kalvorn"))),
      m_lblMailCaption(label(QStringLiteral("lblMail"), QStringLiteral("E-Mail:"))),
      m_lblemail(label(QStringLiteral("lblemail"), kMailAddress)),
      m_lblWebCaption(label(QStringLiteral("lblInternet"), QStringLiteral("Internet:"))),
      m_lblHyperlink(label(QStringLiteral("lblHyperlink"), kWebAddress))
{
    ctl::Form &f = form();
    f.setCaption(QStringLiteral("Information"));
    f.setDialogMargins();

    m_logo->setPicture(pictures::companyLogo());
    m_lblNote->setWordWrap(true);
    m_lblCompany->setFontBold(true);

    f.layout()->addWidget(m_logo->widget(), 0, Qt::AlignHCenter);
    for (ctl::Label *line : {m_lblVersion.get(), m_lblNote.get(), m_lblCompany.get(), m_lblAddress.get()})
        f.layout()->addWidget(line->widget());
    auto *links = new QGridLayout;
    links->addWidget(m_lblMailCaption->widget(), 0, 0);
    links->addWidget(m_lblemail->widget(), 0, 1);
    links->addWidget(m_lblWebCaption->widget(), 1, 0);
    links->addWidget(m_lblHyperlink->widget(), 1, 1);
    links->setColumnStretch(1, 1);
    f.layout()->addLayout(links);

    for (ctl::Label *link : {m_lblemail.get(), m_lblHyperlink.get()}) {
        link->setForeColor(ctl::colors::Blue);
        // The pointer is captured by value, since the loop variable is gone by the time the mouse
        // moves.
        link->onMouseMove = [this, link](int, int, double, double) { linkPointer(*link); };
    }
    // The label shows the same constant, so the address seen and the one opened cannot drift
    // apart.
    m_lblemail->onClick = [this] {
        m_context.shell().openAddress(QUrl(QStringLiteral("mailto:") + kMailAddress));
    };
    m_lblHyperlink->onClick = [this] { m_context.shell().openAddress(QUrl(kWebAddress)); };

    // Just these two labels take texts from the tables. With no fallback set, a text for another
    // control, even for the window's own caption, is passed over, and "Information" stays.
    m_texts.addCaption(QStringLiteral("lblVersion"), [this](const QString &text) { m_lblVersion->setCaption(text); });
    m_texts.addCaption(QStringLiteral("lbl_Software_Hinweis"),
                       [this](const QString &text) { m_lblNote->setCaption(text); });
    m_texts.applyDesignTexts(QStringLiteral("fAbout"));

    f.setWidth(kWidth);
    f.setHeight(kHeight);
    // Has to be in place before load() below; the size is set first as well, because centring
    // depends on it.
    f.onLoad = [this] {
        form().centreOnScreen();
        texts::SingleWindowTexts windows(QStringLiteral("fAbout"), m_texts);
        texts::LoadLanguageTexts(texts::kFormAbout, m_context.texts, &windows);
    };
    f.load();
}

fAbout::~fAbout() = default;

void fAbout::linkPointer(ctl::Label &link)
{
    // Built from the program's folder, so the working directory does not matter.
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(kHandCursorFile);
    try {
        link.setMouseIcon(ctl::loadCursor(file));
    } catch (const platform::Error &) {
        // No pointer file of our own: the system's hand.
        link.setMouseIcon(QCursor(Qt::PointingHandCursor));
    }
}
