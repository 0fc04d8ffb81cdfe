/*
 * Asks which report sections to print and copies the ticks into the caller's PrintChoice. The
 * constructor sets up names, layout, texts and handlers and loads the form last; from then on the
 * form's activation and the button drive the code. The text tables and the choice are held by
 * reference and must outlive the window.
 */
#include "files/fDruckmenue.h"

#include "texts/LoadLanguageTexts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace files {

namespace {
constexpr double kWidth = 4200;  // twips
constexpr double kHeight = 2100; // twips
} // namespace

fDruckmenue::fDruckmenue(texts::TextTables &texts, PrintChoice &choice)
    : m_form(QStringLiteral("fDruckmenue")), m_tables(texts), m_choice(choice)
{
    lblDruckauswahl.setName(QStringLiteral("lblDruckauswahl"));
    chknvi.setName(QStringLiteral("chknvi"));
    chknvo.setName(QStringLiteral("chknvo"));
    chknci.setName(QStringLiteral("chknci"));
    cmdDruck.setName(QStringLiteral("cmdDruck"));
    chknvi.setCaption(QStringLiteral("nvi's"));
    chknvo.setCaption(QStringLiteral("nvo's"));
    chknci.setCaption(QStringLiteral("SCPTs / UCPTs"));

    m_form.setDialogMargins();
    QVBoxLayout *layout = m_form.layout();
    layout->addWidget(lblDruckauswahl.widget());
    auto *boxes = new QHBoxLayout;
    for (ctl::CheckBox *box : {&chknvi, &chknvo, &chknci})
        boxes->addWidget(box->widget());
    layout->addLayout(boxes);
    layout->addWidget(cmdDruck.widget(), 0, Qt::AlignHCenter);
    QWidget::setTabOrder(chknvi.widget(), chknvo.widget());
    QWidget::setTabOrder(chknvo.widget(), chknci.widget());
    QWidget::setTabOrder(chknci.widget(), cmdDruck.widget());

    // The setters keep `this`, so the object must stay at its address. They are registered before
    // the design texts are applied.
    m_texts.addCaption(QStringLiteral("fDruckmenue"), [this](const QString &text) { m_form.setCaption(text); });
    m_texts.addCaption(QStringLiteral("cmdDruck"), texts::kNoIndex,
                       [this](const QString &text) { cmdDruck.setCaption(text); });
    m_texts.addCaption(QStringLiteral("lblDruckauswahl"), texts::kNoIndex,
                       [this](const QString &text) { lblDruckauswahl.setCaption(text); });
    m_texts.applyDesignTexts(QStringLiteral("fDruckmenue"));

    cmdDruck.onClick = [this] { cmdDruck_Click(); };
    m_form.onActivate = [this] { Form_Activate(); };
    m_form.setBorderStyle(ctl::BorderStyle::FixedDialog);
    m_form.setWidth(kWidth);
    m_form.setHeight(kHeight);
    m_form.load();
}

fDruckmenue::~fDruckmenue()
{
    // Members are destroyed in reverse order, m_texts before m_form. An activation arriving while
    // the form goes down would otherwise reach Form_Activate with m_texts already gone.
    m_form.onActivate = nullptr;
}

void fDruckmenue::Form_Activate()
{
    m_form.centreOnScreen();
    texts::SingleWindowTexts windows(QStringLiteral("fDruckmenue"), m_texts);
    texts::LoadLanguageTexts(texts::kFormPrintChoice, m_tables, &windows);
}

// Writes all three flags each time, so an unticked box clears a flag left from an earlier choice.
void fDruckmenue::cmdDruck_Click()
{
    // A greyed box counts as ticked.
    m_choice.PrintNvi = chknvi.value() != ctl::CheckBox::Unchecked;
    m_choice.PrintNvo = chknvo.value() != ctl::CheckBox::Unchecked;
    m_choice.PrintNci = chknci.value() != ctl::CheckBox::Unchecked;
    // Comes after the flags, so they are set by the time the window closes.
    m_form.unload();
}

} // namespace files
