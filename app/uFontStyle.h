#pragma once
// A font style and its colour in one small dialog (Qt's font dialog has no colour).
#include "core/uTypesService.h"

#include <QColor>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TfrmFontStyle : public QDialog
{
    Q_OBJECT

public:
    TfrmFontStyle(const tyFontStyles &pStyle, const QColor &pColor, QWidget *pParent = nullptr);

    tyFontStyles Style() const;
    QColor Color() const { return FColor; }
    void SetColor(const QColor &pColor);

private slots:
    void bbtColorClick();
    void UpdateSample();

private:
    QCheckBox *chkBold;
    QCheckBox *chkItalic;
    QCheckBox *chkUnderline;
    QCheckBox *chkStrikeOut;
    QPushButton *bbtColor;
    QLabel *lblSample;
    QColor FColor;
};

// True when the user confirmed; pStyle and pColor then hold the choice.
bool EditFontStyle(tyFontStyles &pStyle, QColor &pColor, QWidget *pParent = nullptr);

// Windows colour values (red in the low byte) and Qt colours.
QColor TColorToQColor(TColor pColor);
TColor QColorToTColor(const QColor &pColor);
// Font styles and Qt fonts.
void ApplyFontStyle(QFont &pFont, const tyFontStyles &pStyle);
tyFontStyles FontStyleOf(const QFont &pFont);
