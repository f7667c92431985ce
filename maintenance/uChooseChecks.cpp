/*
 * Shows a dialog in which checks of one organization are ticked, and hands their ids back. Picking
 * a node on the left or searching by subject sets a condition; FillChecks builds the flat FTree
 * from the catalogue under it, and TCheckTreeModel shows that tree. A tick goes from the model's
 * Ticked signal through SetTick into two records that must agree: the Selected flags of the
 * catalogue, which fill the list of chosen checks, and FSelectedChecks, which sets the tree's
 * ticks and gives the result. Checks hidden by a condition keep their state in both.
 */
#include "maintenance/uChooseChecks.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "core/dTessaroITSM.h"
#include "maintenance/uMaintenanceData.h"
#include "maintenance/uMaintenanceWidgets.h"
#include "ui_uChooseChecks.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <memory>

namespace {
// The checks tree as the view asks it: rows, texts and ticks of the nodes it
// lays out, from the flat tree; nothing is made for rows never shown.
class TCheckTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    using QAbstractItemModel::QAbstractItemModel;

    // Shows pTree (kept by the caller until the next Reset); a node is ticked when its id is in pTicked.
    void Reset(const TCheckTree *pTree, const QSet<QString> &pTicked)
    {
        // The begin and end calls bracket the change of tree, because each index the view holds
        // carries a node number of the former one.
        beginResetModel();
        FTree = pTree;
        // The ids are converted from text once, so that each node below costs one integer lookup
        // instead of a new string.
        QSet<int> lTicked;
        for (const QString &lId : pTicked)
            lTicked.insert(lId.toInt());
        // One entry for each node, all unticked; with nothing selected the loop below can be left
        // out.
        FTicks.assign(size_t(pTree->Count()), 0);
        if (!lTicked.isEmpty())
            for (int n = 0; n < pTree->Count(); ++n)
                FTicks[size_t(n)] = lTicked.contains(pTree->Check(n).CheckID) ? 1 : 0;
        endResetModel();
    }

    QModelIndex index(int pRow, int pColumn, const QModelIndex &pParent) const override
    {
        // An invalid parent gives -1, the number under which the flat tree keeps its top-level
        // nodes.
        const int lParent = Node(pParent);
        if (!FTree || pRow < 0 || pColumn < 0 || pColumn >= 3 || pRow >= FTree->ChildCount(lParent))
            return {};
        // The node number travels in the index itself, so the other methods reach their node
        // without a search.
        return createIndex(pRow, pColumn, quintptr(FTree->Child(lParent, pRow)));
    }
    QModelIndex parent(const QModelIndex &pChild) const override
    {
        if (!FTree || !pChild.isValid())
            return {};
        const int lParent = FTree->Parent(int(pChild.internalId()));
        // A negative parent marks a top-level node. Otherwise the row is the parent's place among
        // its own siblings, and the column is 0 because children hang from that column only.
        return lParent < 0 ? QModelIndex() : createIndex(FTree->Place(lParent), 0, quintptr(lParent));
    }
    int rowCount(const QModelIndex &pParent) const override
    {
        // Only column 0 has children; without this test the view would find the same subtree under
        // each column.
        if (!FTree || pParent.column() > 0)
            return 0;
        return FTree->ChildCount(Node(pParent));
    }
    int columnCount(const QModelIndex &) const override { return 3; }

    QVariant data(const QModelIndex &pIndex, int pRole) const override
    {
        if (!FTree || !pIndex.isValid())
            return {};
        const int lNode = int(pIndex.internalId());
        const tyPickerCheck &lCheck = FTree->Check(lNode);
        // Columns 0 and 1 answer the delegate's markup role, and only column 0 gives a check
        // state. The remaining column is the plain check id.
        switch (pIndex.column()) {
        case 0:
            if (pRole == TGridDelegate::MarkupRole)
                return MW_CheckText(0, lCheck);
            if (pRole == Qt::CheckStateRole)
                return FTicks[size_t(lNode)] ? Qt::Checked : Qt::Unchecked;
            return {};
        case 1:
            return pRole == TGridDelegate::MarkupRole ? QVariant(MW_CheckText(1, lCheck)) : QVariant();
        default:
            return pRole == Qt::DisplayRole || pRole == Qt::EditRole ? QVariant(QString::number(lCheck.CheckID))
                                                                     : QVariant();
        }
    }
    // A tick from the view (mouse or space) or a caller: that node only.
    bool setData(const QModelIndex &pIndex, const QVariant &pValue, int pRole) override
    {
        // Only a check state for column 0 is accepted; false tells the view that nothing changed.
        if (!FTree || !pIndex.isValid() || pIndex.column() != 0 || pRole != Qt::CheckStateRole)
            return false;
        const int lNode = int(pIndex.internalId());
        FTicks[size_t(lNode)] = pValue.toInt() == Qt::Checked ? 1 : 0;
        // The new state is stored before both signals go out, so that a receiver reading the model
        // back sees the new tick.
        emit dataChanged(pIndex, pIndex, {Qt::CheckStateRole});
        emit Ticked(FTree->Check(lNode).CheckID, FTicks[size_t(lNode)] != 0);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &pIndex) const override
    {
        if (!pIndex.isValid())
            return Qt::NoItemFlags;
        // The flags are the same in all columns, but a box is drawn only where data() gives a
        // check state, which is column 0.
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    }
    QVariant headerData(int pSection, Qt::Orientation pOrientation, int pRole) const override
    {
        static const char *const lTitles[] = {"Check", "Type / Status", "CheckId"};
        if (pOrientation != Qt::Horizontal || pRole != Qt::DisplayRole || pSection < 0 || pSection >= 3)
            return {};
        return QString::fromLatin1(lTitles[pSection]);
    }

signals:
    // Sent by setData only. Reset changes the ticks without it, so filling the tree is not taken
    // for a choice.
    void Ticked(int pCheckId, bool pTicked);

private:
    int Node(const QModelIndex &pIndex) const { return pIndex.isValid() ? int(pIndex.internalId()) : -1; }

    // Not owned: it points to the FTree of the dialog, which has to outlive its use here.
    const TCheckTree *FTree = nullptr;
    std::vector<char> FTicks; // per node
};
} // namespace

// Owns the catalogue, the flat tree and the set of chosen ids; the model only looks at the tree.
// Methods that change the choice refresh the list, and also the tree when the change did not come
// from it.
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
    void ShowSelectedChecks();
    void SetTick(int pId, bool pTicked);
    void atvEnvironmentsAndNodesAfterSelectNode();
    void actvChecksChanged(int pId, bool pTicked);
    void edtFilterSubjectKeyUp();
    void bbtRemoveFilterSubjectClick();
    void edtFilterDescriptionKeyUp();
    void bbtRemoveFilterDescriptionClick();
    void bbtSelectClick(int pTag);
    void asgListClickCell();
    void bbtRemoveClick();

    std::unique_ptr<Ui::TfrmChooseChecks> ui;
    // False while the trees are being filled; actvChecksChanged then ignores ticks.
    bool FInitialized = false;
    tyOrganization FOrganization;
    TCheckCatalogue FCatalogue;
    TCheckTree FTree;
    TCheckTreeModel *FModel = nullptr;
    // Ids as text, the form whose sort order CheckIds returns.
    QSet<QString> FSelectedChecks;
    // The arguments of the latest FillChecks, kept so that the same view can be built again after
    // the ticks change.
    bool FLastShowChecks_WithSearch = false;
    tyCheckCondition FLastShowChecks_Filter;
    // The condition each node of the node tree applies, by the index kept in the node.
    QVector<tyCheckCondition> FConditions;
    // Id of the check in the clicked row of the list, -1 when there is none to remove.
    int FRemoveTag = -1;
};

TfrmChooseChecks::TfrmChooseChecks(const QString &pOrganizationName, const tyArrayInteger &pIds, QWidget *pParent)
    : QDialog(pParent), ui(new Ui::TfrmChooseChecks)
{
    ui->setupUi(this);
    DialogNoEnterButton(this);
    MW_SetupTree(ui->atvEnvironmentsAndNodes);
    MW_SetupTree(ui->actvChecks);
    FModel = new TCheckTreeModel(ui->actvChecks);
    ui->actvChecks->setModel(FModel);
    MW_SetupList(ui->asgList);
    // From here on the name in the record found is used, not the parameter.
    FOrganization = TessaroITSM->GetOrganizationByName(pOrganizationName);
    setWindowTitle(QStringLiteral("Checks selection for ") + FOrganization.name);

    FCatalogue.Load(FOrganization.name);
    // Ids that the catalogue does not hold stay in this set too. They do not appear in the list,
    // but CheckIds returns them when they are above 0.
    for (const int lId : pIds)
        FSelectedChecks.insert(QString::number(lId));
    // Copies the starting choice into the catalogue's flags, from which ShowSelectedChecks fills
    // the list. It has to follow Load, which supplies the checks.
    for (tyPickerCheck &lCheck : FCatalogue.Checks())
        lCheck.Selected = FSelectedChecks.contains(QString::number(lCheck.CheckID));
    FillTreeEnvironmentsAndNodes(QString());
    FillChecks(false, tyCheckCondition());
    ShowSelectedChecks();
    // The first fill is over, so ticks count from now on; the signals are connected only after it.
    FInitialized = true;

    ZdkConnect(ui->atvEnvironmentsAndNodes, &QTreeWidget::itemSelectionChanged, this,
               &TfrmChooseChecks::atvEnvironmentsAndNodesAfterSelectNode);
    ZdkConnect(FModel, &TCheckTreeModel::Ticked, this, &TfrmChooseChecks::actvChecksChanged);
    ZdkConnect(ui->edtFilterSubject, &QLineEdit::returnPressed, this, &TfrmChooseChecks::edtFilterSubjectKeyUp);
    ZdkConnect(ui->bbtRemoveFilterSubject, &QAbstractButton::clicked, this,
               &TfrmChooseChecks::bbtRemoveFilterSubjectClick);
    ZdkConnect(ui->edtFilterDescription, &QLineEdit::returnPressed, this, &TfrmChooseChecks::edtFilterDescriptionKeyUp);
    ZdkConnect(ui->bbtRemoveFilterDescription, &QAbstractButton::clicked, this,
               &TfrmChooseChecks::bbtRemoveFilterDescriptionClick);
    for (QAbstractButton *lButton : {ui->bbtSelectAll, ui->bbtSelectNone, ui->bbtInvertSelect}) {
        // The tag is read once, here, and captured by value; a later change of the property would
        // have no effect.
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
    // The second part is what remains after the division, so no pixel is lost: a width of 1001
    // gives 250 and 751. Each resize sets these sizes again, even if the user had moved the
    // splitter.
    ui->splTrees->setSizes({lWidth / 4, lWidth - lWidth / 4});
}

void TfrmChooseChecks::FillTreeEnvironmentsAndNodes(const QString &pFilter)
{
    QTreeWidget *lTree = ui->atvEnvironmentsAndNodes;
    // Clearing and refilling must not look like a selection, which would rebuild the checks from
    // conditions that are being replaced.
    const QSignalBlocker lBlock(lTree);
    lTree->clear();
    lTree->setColumnCount(1);
    lTree->setHeaderLabels({QStringLiteral("Nodes")});
    // Items hold positions in this vector, so the two are always emptied together.
    FConditions.clear();
    // Takes the condition by value, marks it active and stores it. The size before the append is
    // its position: the first item gets 0, the second 1.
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
            // Each level starts from a copy of its parent's condition and narrows it: the
            // environment, then the type as well, then the single node.
            tyCheckCondition lTypeCondition = lEnvCondition;
            lTypeCondition.NodeType = lBranch.Type;
            lCondition(lType, lTypeCondition);
            for (const int lIndex : lBranch.Leaves) {
                // The leaves are positions in lNodes, so MW_NodeTree has to be given this same
                // list.
                const tyMWNode &lNode = lNodes.at(lIndex);
                auto *lLeaf = new QTreeWidgetItem(lType);
                MW_SetMarkup(lLeaf, 0, MW_NodeLeafMarkup(lNode));
                tyCheckCondition lLeafCondition = lTypeCondition;
                lLeafCondition.HasNode = true;
                // Nodes of type SRV are matched by their name, the others by their description.
                lLeafCondition.Node = lNode.typeNode == QLatin1String("SRV") ? lNode.name : lNode.description;
                lCondition(lLeaf, lLeafCondition);
            }
        }
    }
}

void TfrmChooseChecks::FillChecks(bool pSearch, const tyCheckCondition &pCondition)
{
    FLastShowChecks_WithSearch = pSearch;
    FLastShowChecks_Filter = pCondition;
    QTreeView *lTree = ui->actvChecks;
    const QSignalBlocker lBlock(lTree);
    lTree->setUpdatesEnabled(false);
    // Build changes the tree that the model already points to, so Reset has to follow at once to
    // bring the indexes and the ticks to the new nodes.
    FTree.Build(FCatalogue, pSearch, pCondition);
    FModel->Reset(&FTree, FSelectedChecks);
    // The id column stays in the model but out of sight. Column 0 takes the spare width, and
    // column 1 only what its contents need.
    lTree->setColumnHidden(2, true);
    lTree->header()->setStretchLastSection(false);
    lTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lTree->setUpdatesEnabled(true);
}

void TfrmChooseChecks::ShowSelectedChecks()
{
    tyChecksMW lRows;
    for (const tyPickerCheck &lCheck : std::as_const(FCatalogue).Checks())
        if (lCheck.Selected)
            lRows << MW_ToCheckMW(lCheck);
    MW_FillChecksGrid(ui->asgList->Sheet(), lRows);
    // Row 0 of the sheet is the heading, so fewer than 2 rows means that no check is chosen and
    // there is nothing to remove.
    if (ui->asgList->Sheet()->rowCount() < 2)
        ui->bbtRemove->setEnabled(false);
}

// Writes the tick to both records and redraws nothing; the caller refreshes the list, and the tree
// where needed.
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
    // There is no current item when the tree is empty, for instance after a filter that matches no
    // node.
    if (!lItem)
        return;
    const int lIndex = lItem->data(0, Qt::UserRole).toInt();
    if (lIndex < 0 || lIndex >= FConditions.size())
        return;
    // Ticks are ignored during the rebuild. FSelectedChecks is not touched, so what was ticked
    // under the former condition remains chosen.
    FInitialized = false;
    FillChecks(false, FConditions.at(lIndex));
    FInitialized = true;
    ShowSelectedChecks();
}

void TfrmChooseChecks::actvChecksChanged(int pId, bool pTicked)
{
    if (!FInitialized || pId < 0)
        return;
    // That check only: its parent and children keep their ticks.
    SetTick(pId, pTicked);
    // The tree already shows the tick that was just made, so only the list is filled again.
    ShowSelectedChecks();
}

void TfrmChooseChecks::edtFilterSubjectKeyUp()
{
    // Enter in an empty field means the same as the button that removes the filter.
    if (ui->edtFilterSubject->text().isEmpty()) {
        bbtRemoveFilterSubjectClick();
        return;
    }
    // Starts from a fresh condition, so the search replaces the condition of the selected node
    // instead of adding to it.
    tyCheckCondition lCondition;
    lCondition.Active = true;
    lCondition.HasSubject = true;
    lCondition.Subject = ui->edtFilterSubject->text();
    FillChecks(true, lCondition);
}

void TfrmChooseChecks::bbtRemoveFilterSubjectClick()
{
    ui->edtFilterSubject->clear();
    // Goes back to the default condition, the one the dialog opens with.
    FillChecks(false, tyCheckCondition());
}

void TfrmChooseChecks::edtFilterDescriptionKeyUp()
{
    if (ui->edtFilterDescription->text().isEmpty()) {
        bbtRemoveFilterDescriptionClick();
        return;
    }
    // Narrows the node tree only; the checks on the right stay as they are until a node is
    // selected.
    FillTreeEnvironmentsAndNodes(ui->edtFilterDescription->text());
}

void TfrmChooseChecks::bbtRemoveFilterDescriptionClick()
{
    ui->edtFilterDescription->clear();
    FillTreeEnvironmentsAndNodes(QString());
}

void TfrmChooseChecks::bbtSelectClick(int pTag)
{
    // Only checks now in the tree are affected. With 4 and 7 displayed, 7 ticked, and 9 ticked but
    // filtered out, inverting ticks 4, unticks 7 and leaves 9 alone.
    QSet<int> lDisplayed;
    lDisplayed.reserve(FTree.Count());
    for (int n = 0; n < FTree.Count(); ++n)
        lDisplayed.insert(FTree.Check(n).CheckID);
    for (tyPickerCheck &lCheck : FCatalogue.Checks()) {
        if (!lDisplayed.contains(lCheck.CheckID))
            continue;
        const QString lId = QString::number(lCheck.CheckID);
        // A tag of 1 selects, -1 deselects, and other values invert. The set is then changed to
        // match the flag.
        lCheck.Selected = pTag == 1 ? true : pTag == -1 ? false : !lCheck.Selected;
        if (lCheck.Selected)
            FSelectedChecks.insert(lId);
        else
            FSelectedChecks.remove(lId);
    }
    // The model keeps its own copy of the ticks, so the same view is built again to show the new
    // ones.
    FillChecks(FLastShowChecks_WithSearch, FLastShowChecks_Filter);
    ShowSelectedChecks();
}

void TfrmChooseChecks::asgListClickCell()
{
    const int lRow = ui->asgList->currentIndex().row();
    const TGridSheet *lSheet = ui->asgList->Sheet();
    // Row 0 is the heading and -1 means no current cell; neither names a check, so the button and
    // the remembered id are reset.
    if (lRow < 1 || lRow >= lSheet->rowCount()) {
        ui->bbtRemove->setEnabled(false);
        FRemoveTag = -1;
        return;
    }
    ui->bbtRemove->setEnabled(true);
    // Column 0 of the row holds the check id. It is kept as an id and not as a row, because rows
    // move when the list is filled again.
    FRemoveTag = int(lSheet->cell(0, lRow).Int);
}

void TfrmChooseChecks::bbtRemoveClick()
{
    if (FRemoveTag < 0)
        return;
    SetTick(FRemoveTag, false);
    // The removed check may be visible in the tree, so the tree is built again along with the
    // list.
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
        // Drops text that is not a number and ids of 0 or less: "100", "20" and "0" give 100, 20.
        if (lOk && lId > 0)
            lIds << lId;
    }
    return lIds;
}

// Returns true only when the dialog is accepted; otherwise pIds is left unchanged. An accepted
// dialog with nothing ticked gives true and an empty pIds, so the caller must not take an empty
// list for a cancel.
bool ChooseChecks(const QString &pOrganizationName, tyArrayInteger &pIds, QWidget *pParent)
{
    TfrmChooseChecks lDialog(pOrganizationName, pIds, pParent);
    if (lDialog.exec() != QDialog::Accepted)
        return false;
    pIds = lDialog.CheckIds();
    return true;
}

#include "uChooseChecks.moc"
