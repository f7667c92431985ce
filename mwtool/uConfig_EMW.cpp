/*
 * Lets the user edit the environment list and the check-list styles in a modal dialog. ConfigEMV
 * fills it with Show, runs it, and on OK reads the result back with Environments and Styles. Until
 * then the edits live in the dialog: colours as raw values on the items, bars and labels, font
 * styles in two members. Buttons that share a handler are told apart by their "tag" property, and
 * ListBoxClick and EditKeyUp decide which list buttons are enabled.
 */
#include "mwtool/uConfig_EMW.h"

#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "app/uAppSeams.h"
#include "app/uFontStyle.h"
#include "core/uTools.h"
#include "ui_uConfig_EMW.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace {

// Holds an item's raw TColor, so reading the list back needs no conversion from the brush that
// paints it.
constexpr int cColorRole = Qt::UserRole + 1;

// The "color" property is what Styles reads back and what the colour dialog starts from; the
// palette is for display, with a contrasting text colour.
void SetBackground(QWidget *pWidget, TColor pColor)
{
    pWidget->setProperty("color", int(pColor));
    QPalette p = pWidget->palette();
    p.setColor(QPalette::Window, TColorToQColor(pColor));
    p.setColor(QPalette::WindowText, TColorToQColor(GetContrastedColor(pColor)));
    pWidget->setPalette(p);
}

// Keeps only the colour on the label. The font style can't be read back from here, so the caller
// holds it in FTestStyle or FInactiveStyle.
void SetLabelFont(QWidget *pLabel, TColor pColor, const tyFontStyles &pStyle)
{
    pLabel->setProperty("color", int(pColor));
    QFont f = pLabel->font();
    ApplyFontStyle(f, pStyle);
    pLabel->setFont(f);
    QPalette p = pLabel->palette();
    p.setColor(QPalette::WindowText, TColorToQColor(pColor));
    pLabel->setPalette(p);
}

} // namespace

TfrmConfigEMV::TfrmConfigEMV(QWidget *pParent) : QDialog(pParent), ui(std::make_unique<Ui::TfrmConfigEMV>())
{
    ui->setupUi(this);
    DialogNoEnterButton(this);
    // The tag is read at click time and selects the case in bbtActionClick; a tag without a case
    // changes no row.
    for (QPushButton *b : {ui->bbtRemplacer, ui->bbtAjouter, ui->bbtSupprimer, ui->bbtMonter, ui->bbtDescendre})
        ZdkConnect(b, &QPushButton::clicked, this, [this, b] { bbtActionClick(b->property("tag").toInt()); });
    for (QPushButton *b : {ui->bbtDependencySuccess, ui->bbtDependencyFailure})
        ZdkConnect(b, &QPushButton::clicked, this, [this, b] { bbtColor_Click(b->property("tag").toInt()); });
    for (QPushButton *b : {ui->bbtStatusTesting_, ui->bbtStatusInactive})
        ZdkConnect(b, &QPushButton::clicked, this, [this, b] { bbtFontStyle_Click(b->property("tag").toInt()); });
    ZdkConnect(ui->bbtGetSapColor, &QPushButton::clicked, this, &TfrmConfigEMV::bbtGetSapColorClick);
    ZdkConnect(ui->bbtOk, &QPushButton::clicked, this, [this] { accept(); });
    ZdkConnect(ui->bbtCancel, &QPushButton::clicked, this, [this] { reject(); });
    ZdkConnect(ui->ListBox, &QListWidget::itemClicked, this, &TfrmConfigEMV::ListBoxClick);
    ui->ListBox->installEventFilter(this);
    ui->Edit->installEventFilter(this);
    ui->PageControl->setCurrentWidget(ui->tshTessaroITSM);
}

TfrmConfigEMV::~TfrmConfigEMV() = default;

// Acts on key release, when the edit box already holds the new text and the list its new current
// row. The event is then passed on, so both controls keep their normal key handling.
bool TfrmConfigEMV::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyRelease) {
        if (pWatched == ui->Edit)
            EditKeyUp();
        else if (pWatched == ui->ListBox)
            ListBoxClick();
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void TfrmConfigEMV::Show(const tyTessaroItsmInstance &pInstance, const tyEndUser &pEndUser, const tyEnvironments &pEnv,
                         const tyStyles &pStyles)
{
    // A fixed mask: the secrets never sit in the dialog, whatever their length.
    const QString lMask(20, u'*');
    ui->chkSaaS->setChecked(pInstance.SaaS);
    ui->ledtInstance->setText(pInstance.Instance);
    ui->ledtClientID->setText(pInstance.ClientID);
    ui->ledtClientSecret->setText(lMask);
    ui->ledtApiUsername->setText(pInstance.Username);
    ui->ledtApiPassword->setText(lMask);
    ui->ledtUserEmail->setText(pEndUser.email);

    // Emptied first, so a second Show replaces the rows instead of adding to them.
    ui->ListBox->clear();
    for (const tyEnvironment &e : pEnv)
        AddItem(e.Name, e.Color);

    SetBackground(ui->shpDependencySuccess, pStyles.dependencyTypeSuccess);
    SetBackground(ui->shpDependencyFailure, pStyles.dependencyTypeFailure);
    FTestStyle = pStyles.statusTestStyle;
    FInactiveStyle = pStyles.statusInactiveStyle;
    SetLabelFont(ui->lblStatusTesting, pStyles.statusTestColor, FTestStyle);
    SetLabelFont(ui->lblStatusInactive, pStyles.statusInactiveColor, FInactiveStyle);
}

// The row order becomes the order of the returned list, so moving a row up or down is itself a
// change.
tyEnvironments TfrmConfigEMV::Environments() const
{
    tyEnvironments lList;
    for (int i = 0; i < ui->ListBox->count(); ++i)
        lList.append({ui->ListBox->item(i)->text(), TColor(ui->ListBox->item(i)->data(cColorRole).toInt())});
    return lList;
}

tyStyles TfrmConfigEMV::Styles(const tyStyles &pStyles) const
{
    // Starts from the caller's styles, so fields that have no control here come back unchanged.
    tyStyles s = pStyles;
    s.dependencyTypeSuccess = TColor(ui->shpDependencySuccess->property("color").toInt());
    s.dependencyTypeFailure = TColor(ui->shpDependencyFailure->property("color").toInt());
    s.statusTestColor = TColor(ui->lblStatusTesting->property("color").toInt());
    s.statusTestStyle = FTestStyle;
    s.statusInactiveColor = TColor(ui->lblStatusInactive->property("color").toInt());
    s.statusInactiveStyle = FInactiveStyle;
    return s;
}

// Qt keeps the current item and the selection apart: a row can be current yet not selected. Both
// are required here, and -1 stands for no usable row, which the callers test before touching an
// item.
int TfrmConfigEMV::Selected() const
{
    const QListWidgetItem *lItem = ui->ListBox->currentItem();
    return lItem && lItem->isSelected() ? ui->ListBox->currentRow() : -1;
}

void TfrmConfigEMV::AddItem(const QString &pText, TColor pColor)
{
    ui->ListBox->addItem(pText);
    SetItemColor(ui->ListBox->count() - 1, pColor);
}

// Sets the stored value and both brushes together, so what is shown and what Environments returns
// can't drift apart. pRow must be an existing row, as the item is used without a test.
void TfrmConfigEMV::SetItemColor(int pRow, TColor pColor)
{
    QListWidgetItem *lItem = ui->ListBox->item(pRow);
    lItem->setData(cColorRole, int(pColor));
    lItem->setBackground(TColorToQColor(pColor));
    lItem->setForeground(TColorToQColor(GetContrastedColor(pColor)));
}

// Brings the edit box and the buttons in line with the selection. Replace and add go off because
// the box now repeats the row's own text. With three rows, row 0 can only move down, row 2 only
// up, and row 1 both ways.
void TfrmConfigEMV::ListBoxClick()
{
    const int i = Selected();
    ui->Edit->setText(i >= 0 ? ui->ListBox->item(i)->text() : QString());
    ui->bbtSupprimer->setEnabled(i >= 0);
    ui->bbtRemplacer->setEnabled(false);
    ui->bbtAjouter->setEnabled(false);
    ui->bbtMonter->setEnabled(i > 0);
    ui->bbtDescendre->setEnabled(i >= 0 && i < ui->ListBox->count() - 1);
}

// Decides which buttons suit the typed text. The comparison with the whole list ignores case, the
// one with the selected row does not: with "Prod" selected, typing "prod" enables replace, to
// correct the case, but not add, since the name is already known.
void TfrmConfigEMV::EditKeyUp()
{
    const QString t = ui->Edit->text().trimmed();
    QListWidget *lList = ui->ListBox;
    bool lKnown = false;
    for (int i = 0; i < lList->count() && !lKnown; ++i)
        lKnown = lList->item(i)->text().compare(t, Qt::CaseInsensitive) == 0;
    const int lSel = Selected();
    if (lList->count() == 0) {
        ui->bbtRemplacer->setEnabled(false);
        ui->bbtSupprimer->setEnabled(false);
        ui->bbtAjouter->setEnabled(!t.isEmpty());
    } else if (lSel < 0) {
        ui->bbtRemplacer->setEnabled(false);
        ui->bbtAjouter->setEnabled(!t.isEmpty() && !lKnown);
    } else {
        const bool lDiffers = t != lList->item(lSel)->text();
        ui->bbtRemplacer->setEnabled(lDiffers);
        ui->bbtAjouter->setEnabled(lDiffers && !lKnown);
    }
}

void TfrmConfigEMV::bbtActionClick(int pTag)
{
    QListWidget *lList = ui->ListBox;
    const QString lText = ui->Edit->text();
    const int i = Selected();
    // Works for neighbouring rows only: the lower one is taken out and put back at the upper one's
    // place, which pushes the other down. For rows 2 and 3, item 3 is inserted at 2 and the old
    // item 2 becomes 3.
    auto lSwap = [lList](int a, int b) {
        QListWidgetItem *lLower = lList->takeItem(std::max(a, b));
        lList->insertItem(std::min(a, b), lLower);
    };
    switch (pTag) {
    case 1:
        if (i >= 0)
            lList->item(i)->setText(lText);
        break;
    case 2:
        // A new row starts with colour 0 until the user picks another with the colour button.
        AddItem(lText, 0);
        lList->setCurrentRow(lList->count() - 1);
        break;
    case 3:
        if (i >= 0) {
            // takeItem hands the item's ownership to the caller, so it must be deleted here.
            delete lList->takeItem(i);
            // The row above takes over the selection; when the first row goes, nothing stays
            // current.
            if (i > 0)
                lList->setCurrentRow(i - 1);
            else
                lList->setCurrentItem(nullptr);
        }
        break;
    case 4:
        if (i > 0) {
            lSwap(i, i - 1);
            lList->setCurrentRow(i);
        }
        break;
    case 5:
        if (i >= 0 && i < lList->count() - 1) {
            lSwap(i, i + 1);
            lList->setCurrentRow(i);
        }
        break;
    default:
        break;
    }
    // Runs after each action, since the row count, the selection or the text may have changed.
    ListBoxClick();
}

void TfrmConfigEMV::bbtGetSapColorClick()
{
    const int i = Selected();
    if (i < 0)
        return;
    // The colour dialog works on a local copy, so the item changes only when it reports success.
    TColor lColor = TColor(ui->ListBox->item(i)->data(cColorRole).toInt());
    if (ColorDialogExecute(this, lColor))
        SetItemColor(i, lColor);
}

void TfrmConfigEMV::bbtColor_Click(int pTag)
{
    // Tag 1 is the success bar and tag 2 the failure bar; another tag leaves without opening the
    // dialog.
    QWidget *lBar = pTag == 1 ? ui->shpDependencySuccess : pTag == 2 ? ui->shpDependencyFailure : nullptr;
    if (!lBar)
        return;
    TColor lColor = TColor(lBar->property("color").toInt());
    if (ColorDialogExecute(this, lColor))
        SetBackground(lBar, lColor);
}

void TfrmConfigEMV::bbtFontStyle_Click(int pTag)
{
    QWidget *lLabel = pTag == 1 ? ui->lblStatusTesting : pTag == 2 ? ui->lblStatusInactive : nullptr;
    if (!lLabel)
        return;
    // A reference to the member, so the assignment after OK updates what Styles returns. The
    // dialog edits the separate copy, which is dropped on cancel.
    tyFontStyles &lStyle = pTag == 1 ? FTestStyle : FInactiveStyle;
    tyFontStyles lNewStyle = lStyle;
    QColor lColor = TColorToQColor(TColor(lLabel->property("color").toInt()));
    if (EditFontStyle(lNewStyle, lColor, this)) {
        lStyle = lNewStyle;
        SetLabelFont(lLabel, QColorToTColor(lColor), lStyle);
    }
}

bool ConfigEMV(const tyTessaroItsmInstance &pInstance, const tyEndUser &pEndUser, tyEnvironments &pEnv,
               tyStyles &pStyles, QWidget *pParent)
{
    TfrmConfigEMV lDialog(pParent);
    lDialog.Show(pInstance, pEndUser, pEnv, pStyles);
    if (lDialog.exec() != QDialog::Accepted)
        return false;
    pEnv = lDialog.Environments();
    // pStyles is both the base and the target: Styles copies it, overlays the dialog's fields and
    // returns the result.
    pStyles = lDialog.Styles(pStyles);
    return true;
}
