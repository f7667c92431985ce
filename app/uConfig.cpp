/*
 * Edits the settings in a modal dialog that works on copies. SetConfig fills the dialog from the
 * caller's record and the stored styles, runs it, and writes back only if it was accepted. Colours
 * and font styles live in the palettes and fonts of the sample widgets until ReadStyles collects
 * them. Instances live in FInstances, while the edit fields show the selected line; FShowing is
 * set while code fills those fields, so that the change handler does not write half-filled values
 * back.
 */
#include "app/uConfig.h"

#include "app/ZdkSlot.h"
#include "app/uFontStyle.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/Cipher.h"
#include "ui_uConfig.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QScopeGuard>
#include <QStyle>

namespace {

// Ties a button to what it edits: Tag equals the button's "tag" property, Key completes the widget
// names ("shpHIGH" for the bar, "lblHIGH" for its label), Color points to the member of tyStyles.
// A new row needs both widgets in the form, since ShowStyles and ContrastBarLabels use them
// without a null test.
struct tyBar
{
    int Tag;
    const char *Key;
    TColor tyStyles::*Color;
};
// Colour buttons' tags, their bars and the styles they show, in the order of the styles.
const tyBar kBars[] = {{1, "ON_PARENT_SUCCESS", &tyStyles::dependencyTypeSuccess},
                       {2, "ON_PARENT_FAILURE", &tyStyles::dependencyTypeFailure},
                       {11, "VERY_HIGH", &tyStyles::severityVeryHigh},
                       {12, "HIGH", &tyStyles::severityHigh},
                       {13, "MEDIUM", &tyStyles::severityMedium},
                       {14, "LOW", &tyStyles::severityLow},
                       {15, "INFO", &tyStyles::severityInfo}};

// The palette is the only place a chosen colour is kept before saving, so BarColor must read the
// same role, Window, that is set here.
void SetBarColor(QFrame *pBar, TColor pColor)
{
    QPalette p = pBar->palette();
    p.setColor(QPalette::Window, TColorToQColor(pColor));
    pBar->setPalette(p);
}

TColor BarColor(const QFrame *pBar)
{
    return QColorToTColor(pBar->palette().color(QPalette::Window));
}

void SetLabelColor(QLabel *pLabel, TColor pColor)
{
    QPalette p = pLabel->palette();
    p.setColor(QPalette::WindowText, TColorToQColor(pColor));
    pLabel->setPalette(p);
}

// Reads back the WindowText role that SetLabelColor writes; the two must change together.
TColor LabelColor(const QLabel *pLabel)
{
    return QColorToTColor(pLabel->palette().color(QPalette::WindowText));
}

void SetLabelStyle(QLabel *pLabel, TColor pColor, const tyFontStyles &pStyle)
{
    SetLabelColor(pLabel, pColor);
    QFont f = pLabel->font();
    ApplyFontStyle(f, pStyle);
    pLabel->setFont(f);
}

} // namespace

TfrmConfig::TfrmConfig(QWidget *pParent) : QDialog(pParent), ui(new Ui::TfrmConfig)
{
    ui->setupUi(this);
    setFixedSize(453, 516);
    ui->lblSecretWarning->setVisible(false);
    // The style's own arrows: an icon theme may be missing on the desktop.
    ui->bbtInstanceUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ui->bbtInstanceDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    // Connected by the prefix of the object name: a button renamed in the form without its prefix
    // would silently do nothing.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        if (b->objectName().startsWith(QLatin1String("bbtColor_")))
            ZdkConnect(b, &QPushButton::clicked, this, &TfrmConfig::bbtColor_Click);
        else if (b->objectName().startsWith(QLatin1String("bbtFont_")))
            ZdkConnect(b, &QPushButton::clicked, this, &TfrmConfig::bbtFontStyle_Click);
    }
    ZdkConnect(ui->bbtConnectionTest, &QPushButton::clicked, this, &TfrmConfig::bbtConnectionTestClick);
    ZdkConnect(ui->bbtInstanceAdd, &QPushButton::clicked, this, &TfrmConfig::bbtInstanceAddClick);
    ZdkConnect(ui->bbtInstanceRemove, &QPushButton::clicked, this, &TfrmConfig::bbtInstanceRemoveClick);
    ZdkConnect(ui->bbtInstanceUp, &QPushButton::clicked, this, &TfrmConfig::bbtInstanceUpDownClick);
    ZdkConnect(ui->bbtInstanceDown, &QPushButton::clicked, this, &TfrmConfig::bbtInstanceUpDownClick);
    ZdkConnect(ui->edtInstance, &QLineEdit::textChanged, this, &TfrmConfig::edtInstanceChange);
    // clicked and not toggled: it fires for the user only, not for the setChecked calls made while
    // a line is being shown.
    ZdkConnect(ui->chkSaaS, &QCheckBox::clicked, this, &TfrmConfig::edtInstanceChange);
    // editingFinished comes with Return or when the field loses the focus, so a line is stored
    // without a button of its own.
    for (QLineEdit *e : {ui->edtInstance, ui->ledtClientID, ui->ledtClientSecret, ui->ledtDisplayName})
        ZdkConnect(e, &QLineEdit::editingFinished, this, &TfrmConfig::edtExit);
    ZdkConnect(ui->ledtClientSecret, &QLineEdit::textChanged, this, &TfrmConfig::ledtClientSecretChange);
    // A click or a key moving the selection shows the line.
    ZdkConnect(ui->lbxInstances, &QListWidget::currentRowChanged, this, &TfrmConfig::lbxInstancesClick);
    ZdkConnect(ui->adeScreenshotsPathBrowse, &QToolButton::clicked, this, &TfrmConfig::adeScreenshotsPathBrowse);
}

TfrmConfig::~TfrmConfig()
{
    // Hidden while the controls still exist: an edit that loses the focus on the
    // way out runs edtExit, which must not find them gone.
    hide();
}

// Null for a tag outside the table, such as the 0 a handler uses when it has no sender.
QFrame *TfrmConfig::Bar(int pTag) const
{
    for (const tyBar &b : kBars)
        if (b.Tag == pTag)
            return findChild<QFrame *>(QStringLiteral("shp") + QLatin1String(b.Key));
    return nullptr;
}

// Recomputes the label colours from the bars as they are now, so it has to run after a bar has
// changed.
void TfrmConfig::ContrastBarLabels()
{
    for (const tyBar &b : kBars) {
        const QFrame *bar = Bar(b.Tag);
        SetLabelColor(findChild<QLabel *>(QStringLiteral("lbl") + QLatin1String(b.Key)),
                      GetContrastedColor(BarColor(bar)));
    }
}

void TfrmConfig::ShowStyles(const tyStyles &pStyles)
{
    // Kept whole, so that style members without a control here pass unchanged through ReadStyles.
    FStyles = pStyles;
    for (const tyBar &b : kBars)
        SetBarColor(Bar(b.Tag), pStyles.*b.Color);
    SetLabelStyle(ui->lblTEST, pStyles.statusTestColor, pStyles.statusTestStyle);
    SetLabelStyle(ui->lblINACTIVE, pStyles.statusInactiveColor, pStyles.statusInactiveStyle);
    // Last, because the contrast is computed from the bar colours set above.
    ContrastBarLabels();
}

// Starts from the styles given to ShowStyles and overwrites just the members the dialog shows.
tyStyles TfrmConfig::ReadStyles() const
{
    tyStyles s = FStyles;
    for (const tyBar &b : kBars)
        s.*b.Color = BarColor(Bar(b.Tag));
    s.statusTestColor = LabelColor(ui->lblTEST);
    s.statusTestStyle = FontStyleOf(ui->lblTEST->font());
    s.statusInactiveColor = LabelColor(ui->lblINACTIVE);
    s.statusInactiveStyle = FontStyleOf(ui->lblINACTIVE->font());
    return s;
}

// One handler serves the colour buttons and tells them apart by sender(), which works because
// ZdkConnect passes this dialog as the context. Called without a sender, it finds no bar and
// changes no colour.
void TfrmConfig::bbtColor_Click()
{
    const int tag = sender() ? sender()->property("tag").toInt() : 0;
    if (QFrame *bar = Bar(tag)) {
        const QColor c = QColorDialog::getColor(TColorToQColor(BarColor(bar)), this, QStringLiteral("Color"));
        // A cancelled dialog returns an invalid colour; the bar then keeps its own.
        if (c.isValid())
            SetBarColor(bar, QColorToTColor(c));
    }
    ContrastBarLabels();
}

void TfrmConfig::bbtFontStyle_Click()
{
    const int tag = sender() ? sender()->property("tag").toInt() : 0;
    // These tags are numbered apart from kBars: here 1 and 2 are the two status labels, there the
    // two dependency bars.
    QLabel *label = tag == 1 ? ui->lblTEST : tag == 2 ? ui->lblINACTIVE : nullptr;
    if (!label)
        return;
    // Style and colour are edited as copies and reach the label only if EditFontStyle returns
    // true.
    tyFontStyles style = FontStyleOf(label->font());
    QColor color = TColorToQColor(LabelColor(label));
    if (EditFontStyle(style, color, this))
        SetLabelStyle(label, QColorToTColor(color), style);
}

// The row is also checked against FInstances, because list and vector are changed one after the
// other; -1 means that no valid line is selected.
int TfrmConfig::SelectedIndex() const
{
    const int row = ui->lbxInstances->currentRow();
    return (row >= 0 && row < FInstances.size()) ? row : -1;
}

void TfrmConfig::SelectLine(int pIndex)
{
    ui->lbxInstances->setCurrentRow(pIndex);
    // Called by hand because currentRowChanged is not emitted when pIndex is already the current
    // row, although the data behind it may have changed. Running twice does no harm.
    lbxInstancesClick();
}

void TfrmConfig::FillInstances()
{
    {
        // Clearing and refilling move the current row, and lbxInstancesClick would then run
        // against a half-built list.
        const QSignalBlocker block(ui->lbxInstances);
        ui->lbxInstances->clear();
        for (const tyTessaroItsmInstance &inst : FInstances)
            ui->lbxInstances->addItem(inst.DisplayName);
    }
    if (!FInstances.isEmpty()) {
        SelectLine(0);
        return;
    }
    // Keeps edtInstanceChange from reacting to the fields being cleared.
    FShowing = true;
    ui->ledtGuid->clear();
    ui->ledtDisplayName->clear();
    ui->edtInstance->clear();
    ui->chkSaaS->setChecked(false);
    ui->ledtClientID->clear();
    ui->ledtClientSecret->clear();
    ui->hlblInstance->clear();
    FShowing = false;
    ui->bbtInstanceRemove->setEnabled(false);
    ui->bbtInstanceUp->setEnabled(false);
    ui->bbtInstanceDown->setEnabled(false);
}

void TfrmConfig::lbxInstancesClick()
{
    const int i = SelectedIndex();
    if (i < 0)
        return;
    const tyTessaroItsmInstance inst = FInstances.at(i);
    {
        // The controls are filled first and the entry updated once afterwards:
        // filling them one by one would hand the previous line's SaaS state to this one.
        FShowing = true;
        // Resets the flag even if filling throws; left set, it would make edtInstanceChange ignore
        // the user's typing for good.
        const auto done = qScopeGuard([this] { FShowing = false; });
        ui->ledtGuid->setText(inst.Guid);
        ui->ledtDisplayName->setText(inst.DisplayName);
        ui->chkSaaS->setChecked(inst.SaaS);
        ui->edtInstance->setText(inst.Instance);
        ui->ledtClientID->setText(inst.ClientID);
        ui->ledtClientSecret->setText(inst.ClientSecret);
    }
    // Called once now that the fields agree with each other: it builds the preview and stores the
    // address in lower case.
    edtInstanceChange();
    ui->bbtInstanceRemove->setEnabled(true);
    ui->bbtInstanceUp->setEnabled(i > 0);
    ui->bbtInstanceDown->setEnabled(i < FInstances.size() - 1);
}

void TfrmConfig::edtInstanceChange()
{
    if (FShowing)
        return;
    const QString instance = ui->edtInstance->text().toLower();
    // The preview is rich text, so typed characters such as "<" are escaped or they would be taken
    // for markup.
    QString preview = QStringLiteral("https://<b>") + instance.toHtmlEscaped() + QStringLiteral("</b>");
    if (ui->chkSaaS->isChecked())
        preview += QLatin1Char('.') + TTessaroITSM::HostedDomain().toHtmlEscaped();
    ui->hlblInstance->clear();
    ui->hlblInstance->setText(preview);
    const int i = SelectedIndex();
    if (i >= 0) {
        FInstances[i].Instance = instance;
        FInstances[i].SaaS = ui->chkSaaS->isChecked();
    }
}

// Stores the fields in the selected line, trimming the name, client id and secret, then rebuilds
// the list because it shows the display name.
void TfrmConfig::edtExit()
{
    const int i = SelectedIndex();
    if (i < 0)
        return;
    tyTessaroItsmInstance &inst = FInstances[i];
    inst.DisplayName = ui->ledtDisplayName->text().trimmed();
    inst.Instance = ui->edtInstance->text().toLower();
    inst.ClientID = ui->ledtClientID->text().trimmed();
    inst.ClientSecret = ui->ledtClientSecret->text().trimmed();
    // An instance edited here keeps only its client id and secret; a stored user name and password
    // are dropped.
    inst.Username.clear();
    inst.Password.clear();
    FillInstances();
    SelectLine(i);
}

// Only warns and does not prevent saving. It has no FShowing test, so the warning is also right
// for a line that has just been selected.
void TfrmConfig::ledtClientSecretChange()
{
    ui->lblSecretWarning->setVisible(!Cipher::fitsWindows1252(ui->ledtClientSecret->text()));
}

void TfrmConfig::bbtInstanceAddClick()
{
    tyTessaroItsmInstance inst;
    // The identifier is given once, at creation; later edits of the line leave it alone.
    inst.Guid = GetNewGUID();
    FInstances.append(inst);
    FillInstances();
    SelectLine(int(FInstances.size()) - 1);
    ui->pgcConfig->setCurrentWidget(ui->tshTessaro);
    ui->edtInstance->setFocus();
}

// Asks first. After the removal FillInstances selects the first remaining line, or clears the
// fields if none is left.
void TfrmConfig::bbtInstanceRemoveClick()
{
    const int i = SelectedIndex();
    if (i < 0)
        return;
    const QString question = QStringLiteral("Remove instance \"") + FInstances.at(i).Instance + QStringLiteral("\" ?");
    if (MessageDlg(question, mtConfirmation, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    FInstances.removeAt(i);
    FillInstances();
}

void TfrmConfig::bbtInstanceUpDownClick()
{
    const int i = SelectedIndex();
    const int step = sender() ? sender()->property("tag").toInt() : 0;
    const int target = i + step;
    if (i < 0 || step == 0 || target < 0 || target >= FInstances.size())
        return;
    FInstances.swapItemsAt(i, target);
    FillInstances();
    // The selection follows the moved line, so repeated clicks carry it further.
    SelectLine(target);
}

void TfrmConfig::bbtConnectionTestClick()
{
    // The controls as they stand, untrimmed: the test shows what would be sent.
    // A click leaves the focus in the edit (the button takes focus from the
    // keyboard only), so the field is not trimmed by leaving it first.
    tyTessaroItsmInstance inst;
    inst.SaaS = ui->chkSaaS->isChecked();
    inst.Instance = ui->edtInstance->text();
    inst.ClientID = ui->ledtClientID->text();
    inst.ClientSecret = ui->ledtClientSecret->text();
    if (!TessaroITSM)
        return;
    // Tests a temporary record without a Guid; FInstances is not changed by the result.
    const tyToken token = TessaroITSM->GetToken(inst);
    if (token.Success)
        MessageDlg(QStringLiteral("Access OK"), mtInformation, QMessageBox::Ok, this);
    else
        MessageDlg(QStringLiteral("Access error"), mtError, QMessageBox::Ok, this);
}

void TfrmConfig::adeScreenshotsPathBrowse()
{
    const QString dir =
        QFileDialog::getExistingDirectory(this, QStringLiteral("ScreenshotsPath"), ui->adeScreenshotsPath->text());
    // A cancelled dialog returns an empty path, and the current one stays.
    if (!dir.isEmpty())
        ui->adeScreenshotsPath->setText(dir);
}

// Returns false and leaves pConfig and the stored styles untouched unless the dialog is accepted.
// ActiveInstance, DocsPath and QueriesPath are not edited here and keep their values in either
// case.
bool SetConfig(tyConfig &pConfig, QWidget *pParent)
{
    TfrmConfig dlg(pParent);
    // Without the data module the dialog starts from default styles, and they are not saved at the
    // end.
    dlg.ShowStyles(TessaroITSM ? TessaroITSM->Styles_Get() : tyStyles());
    dlg.FInstances = pConfig.Instances;
    dlg.FillInstances();
    dlg.ui->chkCreateScreenshots->setChecked(pConfig.CreateScreenshots);
    dlg.ui->adeScreenshotsPath->setText(pConfig.ScreenshotsPath);
    dlg.ui->chkMetricsOnTheLeft->setChecked(pConfig.MetricsOnTheLeft);
    dlg.ui->pgcConfig->setCurrentWidget(dlg.ui->tshColors);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.FStyles = dlg.ReadStyles();
    // The styles are handed to the data module here, whereas storing pConfig is left to the
    // caller, who learns from the result that it may have changed.
    if (TessaroITSM)
        TessaroITSM->Styles_Save(dlg.FStyles);
    pConfig.Instances = dlg.FInstances;
    pConfig.CreateScreenshots = dlg.ui->chkCreateScreenshots->isChecked();
    pConfig.ScreenshotsPath = dlg.ui->adeScreenshotsPath->text();
    pConfig.MetricsOnTheLeft = dlg.ui->chkMetricsOnTheLeft->isChecked();
    return true;
}
