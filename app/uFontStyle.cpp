/*
 * Converts font styles and colours between the application's own types and Qt's, and lets the user
 * edit both in one modal dialog. EditFontStyle builds the dialog from the caller's values, runs it
 * and copies the result back on OK. Inside the dialog the four check boxes hold the style and
 * FColor holds the colour. A change to either leads to UpdateSample, which redraws the sample text
 * from them, so no second copy of the style has to be kept in step.
 */
#include "app/uFontStyle.h"

#include "app/ZdkSlot.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QColor TColorToQColor(TColor pColor)
{
    // Red sits in the low byte, the reverse of the usual RRGGBB order: 0xFF8000 gives red 0, green
    // 128, blue 255. Bits above the lowest 24 are masked away.
    return QColor(pColor & 0xFF, (pColor >> 8) & 0xFF, (pColor >> 16) & 0xFF);
}

TColor QColorToTColor(const QColor &pColor)
{
    // Red 0, green 128, blue 255 becomes 0xFF8000. The alpha of pColor is dropped.
    return TColor(pColor.red() | (pColor.green() << 8) | (pColor.blue() << 16));
}

void ApplyFontStyle(QFont &pFont, const tyFontStyles &pStyle)
{
    pFont.setBold(pStyle.Bold);
    pFont.setItalic(pStyle.Italic);
    pFont.setUnderline(pStyle.Underline);
    pFont.setStrikeOut(pStyle.StrikeOut);
}

tyFontStyles FontStyleOf(const QFont &pFont)
{
    tyFontStyles s;
    s.Bold = pFont.bold();
    s.Italic = pFont.italic();
    s.Underline = pFont.underline();
    s.StrikeOut = pFont.strikeOut();
    return s;
}

TfrmFontStyle::TfrmFontStyle(const tyFontStyles &pStyle, const QColor &pColor, QWidget *pParent)
    : QDialog(pParent), FColor(pColor)
{
    setObjectName(QStringLiteral("frmFontStyle"));
    setWindowTitle(QStringLiteral("Font"));
    auto *lay = new QVBoxLayout(this);
    auto *styles = new QHBoxLayout;
    chkBold = new QCheckBox(QStringLiteral("Bold"), this);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    chkItalic = new QCheckBox(QStringLiteral("Italic"), this);
    chkItalic->setObjectName(QStringLiteral("chkItalic"));
    chkUnderline = new QCheckBox(QStringLiteral("Underline"), this);
    chkUnderline->setObjectName(QStringLiteral("chkUnderline"));
    chkStrikeOut = new QCheckBox(QStringLiteral("Strike out"), this);
    chkStrikeOut->setObjectName(QStringLiteral("chkStrikeOut"));
    for (QCheckBox *c : {chkBold, chkItalic, chkUnderline, chkStrikeOut}) {
        styles->addWidget(c);
        ZdkConnect(c, &QCheckBox::toggled, this, &TfrmFontStyle::UpdateSample);
    }
    lay->addLayout(styles);
    auto *colorRow = new QHBoxLayout;
    bbtColor = new QPushButton(QStringLiteral("Color..."), this);
    bbtColor->setObjectName(QStringLiteral("bbtColor"));
    // Without this, Enter pressed while the button has the focus would open the colour dialog
    // instead of confirming.
    bbtColor->setAutoDefault(false);
    ZdkConnect(bbtColor, &QPushButton::clicked, this, &TfrmFontStyle::bbtColorClick);
    lblSample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    lblSample->setAlignment(Qt::AlignCenter);
    lblSample->setMinimumSize(160, 32);
    colorRow->addWidget(bbtColor);
    colorRow->addWidget(lblSample, 1);
    lay->addLayout(colorRow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbxButtons"));
    ZdkConnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    ZdkConnect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);

    // The boxes are set only now because a changed box emits toggled, which runs UpdateSample, and
    // that needs lblSample and all four boxes to exist.
    chkBold->setChecked(pStyle.Bold);
    chkItalic->setChecked(pStyle.Italic);
    chkUnderline->setChecked(pStyle.Underline);
    chkStrikeOut->setChecked(pStyle.StrikeOut);
    // A box set to the state it already has emits nothing, so with no style set this call is what
    // first colours the sample.
    UpdateSample();
}

tyFontStyles TfrmFontStyle::Style() const
{
    tyFontStyles s;
    s.Bold = chkBold->isChecked();
    s.Italic = chkItalic->isChecked();
    s.Underline = chkUnderline->isChecked();
    s.StrikeOut = chkStrikeOut->isChecked();
    return s;
}

void TfrmFontStyle::SetColor(const QColor &pColor)
{
    FColor = pColor;
    UpdateSample();
}

void TfrmFontStyle::bbtColorClick()
{
    // Cancelling returns an invalid colour; FColor then stays as it was.
    const QColor c = QColorDialog::getColor(FColor, this, QStringLiteral("Color"));
    if (c.isValid())
        SetColor(c);
}

void TfrmFontStyle::UpdateSample()
{
    // Starting from the label's own font keeps its family and size; only the four style flags
    // change.
    QFont f = lblSample->font();
    ApplyFontStyle(f, Style());
    lblSample->setFont(f);
    QPalette p = lblSample->palette();
    p.setColor(QPalette::WindowText, FColor);
    lblSample->setPalette(p);
}

bool EditFontStyle(tyFontStyles &pStyle, QColor &pColor, QWidget *pParent)
{
    TfrmFontStyle dlg(pStyle, pColor, pParent);
    // On cancel the caller's pStyle and pColor are left untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    pStyle = dlg.Style();
    pColor = dlg.Color();
    return true;
}
