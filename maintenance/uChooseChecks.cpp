#include "maintenance/uChooseChecks.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "core/dTessaroITSM.h"
#include "maintenance/uMaintenanceData.h"
#include "maintenance/uMaintenanceWidgets.h"
#include "ui_uChooseChecks.h"

#include <QDialog>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <memory>

class TfrmChooseChecks : public QDialog
{
    Q_OBJECT

public:
    TfrmChooseChecks(const QString &pOrganizationName, const tyArrayInteger &pIds, QWidget *pParent);
    ~TfrmChooseChecks() override = default;

    // The chosen ids in text order ("100" before "20"), those above 0 only.
    tyArrayInteger CheckIds() const;

protected:
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    void FillTreeEnvironmentsAndNodes(const QString &pFilter);
    void FillChecks(bool pSearch, const tyCheckCondition &pCondition);
    void AddsChildren(QTreeWidgetItem *pNode, int pParent, QSet<int> &pVisited);
    QTreeWidgetItem *AddCheck(QTreeWidgetItem *pParent, const tyPickerCheck &pCheck);
    void ShowSelectedChecks();
    void SetTick(int pId, bool pTicked);
    void atvEnvironmentsAndNodesAfterSelectNode();
    void actvChecksChanged(QTreeWidgetItem *pItem, int pColumn);
    void edtFilterSubjectKeyUp();
    void bbtRemoveFilterSubjectClick();
    void edtFilterDescriptionKeyUp();
    void bbtRemoveFilterDescriptionClick();
    void bbtSelectClick(int pTag);
    void asgListClickCell();
    void bbtRemoveClick();

    std::unique_ptr<Ui::TfrmChooseChecks> ui;
    bool FInitialized = false;
    tyOrganization FOrganization;
    TCheckCatalogue FCatalogue;
    QSet<QString> FSelectedChecks;
    QSet<QString> FDisplayedChecks;
    bool FLastShowChecks_WithSearch = false;
    tyCheckCondition FLastShowChecks_Filter;
    // The condition each node of the node tree applies, by the index kept in the node.
    QVector<tyCheckCondition> FConditions;
    int FRemoveTag = -1;
};

TfrmChooseChecks::TfrmChooseChecks(const QString &pOrganizationName, const tyArrayInteger &pIds, QWidget *pParent)
    : QDialog(pParent), ui(new Ui::TfrmChooseChecks)
{
    ui->setupUi(this);
    DialogNoEnterButton(this);
    MW_SetupTree(ui->atvEnvironmentsAndNodes);
    MW_SetupTree(ui->actvChecks);
    MW_SetupList(ui->asgList);
    FOrganization = TessaroITSM->GetOrganizationByName(pOrganizationName);
    setWindowTitle(QStringLiteral("Checks selection for ") + FOrganization.name);

    FCatalogue.Load(FOrganization.name);
    for (const int lId : pIds)
        FSelectedChecks.insert(QString::number(lId));
    for (tyPickerCheck &lCheck : FCatalogue.Checks())
        lCheck.Selected = FSelectedChecks.contains(QString::number(lCheck.CheckID));
    FillTreeEnvironmentsAndNodes(QString());
    FillChecks(false, tyCheckCondition());
    ShowSelectedChecks();
    FInitialized = true;

    ZdkConnect(ui->atvEnvironmentsAndNodes, &QTreeWidget::itemSelectionChanged, this,
               &TfrmChooseChecks::atvEnvironmentsAndNodesAfterSelectNode);
    ZdkConnect(ui->actvChecks, &QTreeWidget::itemChanged, this, &TfrmChooseChecks::actvChecksChanged);
    ZdkConnect(ui->edtFilterSubject, &QLineEdit::returnPressed, this, &TfrmChooseChecks::edtFilterSubjectKeyUp);
    ZdkConnect(ui->bbtRemoveFilterSubject, &QAbstractButton::clicked, this,
               &TfrmChooseChecks::bbtRemoveFilterSubjectClick);
    ZdkConnect(ui->edtFilterDescription, &QLineEdit::returnPressed, this, &TfrmChooseChecks::edtFilterDescriptionKeyUp);
    ZdkConnect(ui->bbtRemoveFilterDescription, &QAbstractButton::clicked, this,
               &TfrmChooseChecks::bbtRemoveFilterDescriptionClick);
    for (QAbstractButton *lButton : {ui->bbtSelectAll, ui->bbtSelectNone, ui->bbtInvertSelect}) {
        const int lTag = lButton->property("tag").toInt();
        ZdkConnect(lButton, &QAbstractButton::clicked, this, [this, lTag] { bbtSelectClick(lTag); });
    }
    ZdkConnect(ui->asgList, &QAbstractItemView::clicked, this, &TfrmChooseChecks::asgListClickCell);
    ZdkConnect(ui->bbtRemove, &QAbstractButton::clicked, this, &TfrmChooseChecks::bbtRemoveClick);
    ZdkConnect(ui->bbtOk, &QPushButton::clicked, this, &QDialog::accept);
    ZdkConnect(ui->bbtCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmChooseChecks::resizeEvent(QResizeEvent *pEvent)
{
    QDialog::resizeEvent(pEvent);
    // The node tree keeps a quarter of the width.
    const int lWidth = ui->splTrees->width();
    ui->splTrees->setSizes({lWidth / 4, lWidth - lWidth / 4});
}

void TfrmChooseChecks::FillTreeEnvironmentsAndNodes(const QString &pFilter)
{
    QTreeWidget *lTree = ui->atvEnvironmentsAndNodes;
    const QSignalBlocker lBlock(lTree);
    lTree->clear();
    lTree->setColumnCount(1);
    lTree->setHeaderLabels({QStringLiteral("Nodes")});
    FConditions.clear();
    const auto lCondition = [this](QTreeWidgetItem *pItem, tyCheckCondition pCondition) {
        pCondition.Active = true;
        pItem->setData(0, Qt::UserRole, int(FConditions.size()));
        FConditions << pCondition;
    };
    const tyMWNodes lNodes = MW_NodeCatalogue(FOrganization);
    for (const tyMWTreeRoot &lRoot : MW_NodeTree(FOrganization, lNodes, false, pFilter)) {
        auto *lEnv = new QTreeWidgetItem(lTree);
        MW_SetMarkup(lEnv, 0, MW_EnvironmentMarkup(lRoot.Environment));
        tyCheckCondition lEnvCondition;
        lEnvCondition.Environment = lRoot.Environment;
        lCondition(lEnv, lEnvCondition);
        for (const tyMWTreeBranch &lBranch : lRoot.Branches) {
            auto *lType = new QTreeWidgetItem(lEnv);
            lType->setText(0, lBranch.Type);
            tyCheckCondition lTypeCondition = lEnvCondition;
            lTypeCondition.NodeType = lBranch.Type;
            lCondition(lType, lTypeCondition);
            for (const int lIndex : lBranch.Leaves) {
                const tyMWNode &lNode = lNodes.at(lIndex);
                auto *lLeaf = new QTreeWidgetItem(lType);
                MW_SetMarkup(lLeaf, 0, MW_NodeLeafMarkup(lNode));
                tyCheckCondition lLeafCondition = lTypeCondition;
                lLeafCondition.HasNode = true;
                lLeafCondition.Node = lNode.typeNode == QLatin1String("SRV") ? lNode.name : lNode.description;
                lCondition(lLeaf, lLeafCondition);
            }
        }
    }
}

QTreeWidgetItem *TfrmChooseChecks::AddCheck(QTreeWidgetItem *pParent, const tyPickerCheck &pCheck)
{
    auto *lItem = pParent ? new QTreeWidgetItem(pParent) : new QTreeWidgetItem(ui->actvChecks);
    const QString lId = QString::number(pCheck.CheckID);
    FDisplayedChecks.insert(lId);
    MW_SetMarkup(lItem, 0, MW_CheckText(0, pCheck));
    lItem->setFlags(lItem->flags() | Qt::ItemIsUserCheckable);
    lItem->setCheckState(0, FSelectedChecks.contains(lId) ? Qt::Checked : Qt::Unchecked);
    MW_SetMarkup(lItem, 1, MW_CheckText(1, pCheck));
    lItem->setText(2, lId);
    return lItem;
}

void TfrmChooseChecks::AddsChildren(QTreeWidgetItem *pNode, int pParent, QSet<int> &pVisited)
{
    for (const int lIndex : FCatalogue.Children(pParent)) {
        const tyPickerCheck &lChild = FCatalogue.RowAt(lIndex);
        // A dependency cycle in the store would never end.
        if (pVisited.contains(lChild.CheckID))
            continue;
        pVisited.insert(lChild.CheckID);
        QTreeWidgetItem *lItem = AddCheck(pNode, lChild);
        if (lChild.HasChildren)
            AddsChildren(lItem, lChild.CheckID, pVisited);
    }
}

void TfrmChooseChecks::FillChecks(bool pSearch, const tyCheckCondition &pCondition)
{
    FLastShowChecks_WithSearch = pSearch;
    FLastShowChecks_Filter = pCondition;
    FDisplayedChecks.clear();
    QTreeWidget *lTree = ui->actvChecks;
    const QSignalBlocker lBlock(lTree);
    lTree->setUpdatesEnabled(false);
    lTree->clear();
    lTree->setColumnCount(3);
    lTree->setHeaderLabels({QStringLiteral("Check"), QStringLiteral("Type / Status"), QStringLiteral("CheckId")});
    lTree->setColumnHidden(2, true);
    QSet<int> lVisited;
    for (const tyPickerCheck *lCheck : FCatalogue.TopLevel(pSearch, pCondition)) {
        lVisited.insert(lCheck->CheckID);
        QTreeWidgetItem *lItem = AddCheck(nullptr, *lCheck);
        if (!pSearch && lCheck->HasChildren)
            AddsChildren(lItem, lCheck->CheckID, lVisited);
    }
    lTree->header()->setStretchLastSection(false);
    lTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lTree->setUpdatesEnabled(true);
}

void TfrmChooseChecks::ShowSelectedChecks()
{
    tyChecksMW lRows;
    for (const tyPickerCheck &lCheck : std::as_const(FCatalogue.Checks()))
        if (lCheck.Selected)
            lRows << MW_ToCheckMW(lCheck);
    MW_FillChecksGrid(ui->asgList->Sheet(), lRows);
    if (ui->asgList->Sheet()->rowCount() < 2)
        ui->bbtRemove->setEnabled(false);
}

void TfrmChooseChecks::SetTick(int pId, bool pTicked)
{
    for (tyPickerCheck &lCheck : FCatalogue.Checks())
        if (lCheck.CheckID == pId)
            lCheck.Selected = pTicked;
    if (pTicked)
        FSelectedChecks.insert(QString::number(pId));
    else
        FSelectedChecks.remove(QString::number(pId));
}

void TfrmChooseChecks::atvEnvironmentsAndNodesAfterSelectNode()
{
    QTreeWidgetItem *lItem = ui->atvEnvironmentsAndNodes->currentItem();
    if (!lItem)
        return;
    const int lIndex = lItem->data(0, Qt::UserRole).toInt();
    if (lIndex < 0 || lIndex >= FConditions.size())
        return;
    FInitialized = false;
    FillChecks(false, FConditions.at(lIndex));
    FInitialized = true;
    ShowSelectedChecks();
}

void TfrmChooseChecks::actvChecksChanged(QTreeWidgetItem *pItem, int pColumn)
{
    if (!FInitialized || pColumn != 0)
        return;
    bool lOk = false;
    const int lId = pItem->text(2).toInt(&lOk);
    if (!lOk || lId < 0)
        return;
    // That check only: its parent and children keep their ticks.
    SetTick(lId, pItem->checkState(0) == Qt::Checked);
    ShowSelectedChecks();
}

void TfrmChooseChecks::edtFilterSubjectKeyUp()
{
    if (ui->edtFilterSubject->text().isEmpty()) {
        bbtRemoveFilterSubjectClick();
        return;
    }
    tyCheckCondition lCondition;
    lCondition.Active = true;
    lCondition.HasSubject = true;
    lCondition.Subject = ui->edtFilterSubject->text();
    FillChecks(true, lCondition);
}

void TfrmChooseChecks::bbtRemoveFilterSubjectClick()
{
    ui->edtFilterSubject->clear();
    FillChecks(false, tyCheckCondition());
}

void TfrmChooseChecks::edtFilterDescriptionKeyUp()
{
    if (ui->edtFilterDescription->text().isEmpty()) {
        bbtRemoveFilterDescriptionClick();
        return;
    }
    FillTreeEnvironmentsAndNodes(ui->edtFilterDescription->text());
}

void TfrmChooseChecks::bbtRemoveFilterDescriptionClick()
{
    ui->edtFilterDescription->clear();
    FillTreeEnvironmentsAndNodes(QString());
}

void TfrmChooseChecks::bbtSelectClick(int pTag)
{
    for (tyPickerCheck &lCheck : FCatalogue.Checks()) {
        const QString lId = QString::number(lCheck.CheckID);
        if (!FDisplayedChecks.contains(lId))
            continue;
        lCheck.Selected = pTag == 1 ? true : pTag == -1 ? false : !lCheck.Selected;
        if (lCheck.Selected)
            FSelectedChecks.insert(lId);
        else
            FSelectedChecks.remove(lId);
    }
    FillChecks(FLastShowChecks_WithSearch, FLastShowChecks_Filter);
    ShowSelectedChecks();
}

void TfrmChooseChecks::asgListClickCell()
{
    const int lRow = ui->asgList->currentIndex().row();
    const TGridSheet *lSheet = ui->asgList->Sheet();
    if (lRow < 1 || lRow >= lSheet->rowCount()) {
        ui->bbtRemove->setEnabled(false);
        FRemoveTag = -1;
        return;
    }
    ui->bbtRemove->setEnabled(true);
    FRemoveTag = int(lSheet->cell(0, lRow).Int);
}

void TfrmChooseChecks::bbtRemoveClick()
{
    if (FRemoveTag < 0)
        return;
    SetTick(FRemoveTag, false);
    FillChecks(FLastShowChecks_WithSearch, FLastShowChecks_Filter);
    ShowSelectedChecks();
}

tyArrayInteger TfrmChooseChecks::CheckIds() const
{
    QStringList lSorted(FSelectedChecks.cbegin(), FSelectedChecks.cend());
    lSorted.sort();
    tyArrayInteger lIds;
    for (const QString &lText : std::as_const(lSorted)) {
        bool lOk = false;
        const int lId = lText.toInt(&lOk);
        if (lOk && lId > 0)
            lIds << lId;
    }
    return lIds;
}

bool ChooseChecks(const QString &pOrganizationName, tyArrayInteger &pIds, QWidget *pParent)
{
    TfrmChooseChecks lDialog(pOrganizationName, pIds, pParent);
    if (lDialog.exec() != QDialog::Accepted)
        return false;
    pIds = lDialog.CheckIds();
    return true;
}

#include "uChooseChecks.moc"
