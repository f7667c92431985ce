/*
 * Lets the user pick servers of one organisation in a maximised modal dialog and hands the picked
 * ids back only when it is accepted. ChooseNodes keeps the dialog on its stack, the constructor
 * gives a TNodeSelector the organisation and the incoming ids, and ServerIds asks that selector
 * for the outcome once exec has returned.
 */
#include "maintenance/uChooseNodes.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "core/dTessaroITSM.h"
#include "maintenance/uNodeSelector.h"
#include "ui_uChooseNodes.h"

#include <QDialog>
#include <memory>

class TfrmChooseNodes : public QDialog
{
    Q_OBJECT

public:
    TfrmChooseNodes(const QString &pOrganizationName, const tyArrayInteger &pIds, QWidget *pParent)
        : QDialog(pParent), ui(new Ui::TfrmChooseNodes)
    {
        // Has to come first: the buttons connected below do not exist until it has run.
        ui->setupUi(this);
        DialogNoEnterButton(this);
        FSelector = new TNodeSelector(TNodeSelector::Controls(this), true, this);
        const tyOrganization lOrganization = TessaroITSM->GetOrganizationByName(pOrganizationName);
        FSelector->SetOrganization(lOrganization);
        setWindowTitle(QStringLiteral("Nodes selection for ") + lOrganization.name);
        FSelector->Prepare(pIds);
        ZdkConnect(ui->bbtOk, &QPushButton::clicked, this, &QDialog::accept);
        ZdkConnect(ui->bbtCancel, &QPushButton::clicked, this, &QDialog::reject);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    ~TfrmChooseNodes() override = default;

    tyArrayInteger ServerIds() const { return FSelector->SelectedServerIds(); }

private:
    std::unique_ptr<Ui::TfrmChooseNodes> ui;
    TNodeSelector *FSelector = nullptr;
};

bool ChooseNodes(const QString &pOrganizationName, tyArrayInteger &pIds, QWidget *pParent)
{
    TfrmChooseNodes lDialog(pOrganizationName, pIds, pParent);
    if (lDialog.exec() != QDialog::Accepted)
        return false;
    // The dialog object outlives exec, so its selector can still be asked here.
    pIds = lDialog.ServerIds();
    return true;
}

#include "uChooseNodes.moc"
