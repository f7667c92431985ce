/*
 * Loads the service's organisations into a checkable list, ticks the stored favourites on request
 * and stores the ticked ones. FillOrganizations must run first: it fills FOrganizations, from
 * which bbtSaveClick later takes the ids, and decides whether saving is permitted. Ticks stay in
 * the widget until Save, and Close ends the dialog without storing them.
 */
#include "app/uFavoriteOrganizations.h"

#include "app/ZdkSlot.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "ui_uFavoriteOrganizations.h"

#include <QStyle>

TfrmFavoriteOrganizations::TfrmFavoriteOrganizations(QWidget *pParent)
    : QDialog(pParent), ui(new Ui::TfrmFavoriteOrganizations)
{
    ui->setupUi(this);
    setFixedSize(395, 361);
    ui->bbtClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ZdkConnect(ui->bbtLoad, &QPushButton::clicked, this, &TfrmFavoriteOrganizations::bbtLoadClick);
    ZdkConnect(ui->bbtSave, &QPushButton::clicked, this, &TfrmFavoriteOrganizations::bbtSaveClick);
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFavoriteOrganizations::~TfrmFavoriteOrganizations() = default;

void TfrmFavoriteOrganizations::FillOrganizations()
{
    bool lOk = false;
    FOrganizations.clear();
    try {
        FOrganizations = TessaroITSM->ListOrganizations();
        // A failed call may also come back without an exception, so the module's own status is
        // asked as well; lOk stays false if the call throws.
        lOk = TessaroITSM->LastCallOk();
    } catch (...) {
        SendDebugError(QStringLiteral("ListOrganizations: ") + CurrentExceptionMessage());
        FOrganizations.clear();
    }
    ui->clbOrganizations->clear();
    for (const tyOrganization &o : FOrganizations) {
        auto *lItem = new QListWidgetItem(o.name, ui->clbOrganizations);
        lItem->setFlags(lItem->flags() | Qt::ItemIsUserCheckable);
        lItem->setCheckState(Qt::Unchecked);
    }
    ui->lblListFailed->setText(
        QStringLiteral("The list of organizations could not be read from the service: the favorites cannot be "
                       "saved now."));
    ui->lblListFailed->setVisible(!lOk);
    ui->bbtSave->setEnabled(lOk);
}

void TfrmFavoriteOrganizations::bbtLoadClick()
{
    const tyNames lFavorites = TessaroITSM->Favorites_Get();
    // With no stored favourites the present ticks are left alone; otherwise they are replaced. A
    // favourite that the list does not hold finds no row and is skipped.
    if (lFavorites.isEmpty())
        return;
    QListWidget *lList = ui->clbOrganizations;
    for (int i = 0; i < lList->count(); ++i)
        lList->item(i)->setCheckState(Qt::Unchecked);
    for (const tyName &f : lFavorites)
        for (int i = 0; i < lList->count(); ++i)
            if (lList->item(i)->text().compare(f.name, Qt::CaseInsensitive) == 0) {
                lList->item(i)->setCheckState(Qt::Checked);
                break;
            }
}

void TfrmFavoriteOrganizations::bbtSaveClick()
{
    // Keeps the disabled state in force for a direct call too. Past this point having nothing
    // ticked is valid and stores an empty list.
    if (!ui->bbtSave->isEnabled())
        return;
    tyNames lFavorites;
    QListWidget *lList = ui->clbOrganizations;
    for (int i = 0; i < lList->count(); ++i) {
        if (lList->item(i)->checkState() != Qt::Checked)
            continue;
        tyName lEntry;
        lEntry.name = lList->item(i)->text();
        // An exact comparison is enough here, as the item texts were set from these same names.
        for (const tyOrganization &o : FOrganizations)
            if (o.name == lEntry.name)
                lEntry.id = o.id;
        lFavorites.append(lEntry);
    }
    TessaroITSM->Favorites_Save(lFavorites);
}

void ManageFavoriteOrganizations(QWidget *pParent)
{
    if (!TessaroITSM)
        return;
    TfrmFavoriteOrganizations lDialog(pParent);
    lDialog.FillOrganizations();
    lDialog.exec();
}
