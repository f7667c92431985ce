/*
 * Keeps a tree of nodes with check boxes, a filter and a list of the ticked nodes in step with
 * each other. Every change of a tick goes first to FSelectedNodes and to the Selected flags; the
 * tree and the list are then redrawn from these, and selectionChanged tells the owner.
 * SetOrganization has to come before Prepare, which loads the catalogue that all other methods
 * work on. Filtering only narrows what the tree displays: ticks on hidden nodes stay.
 */
#include "maintenance/uNodeSelector.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "maintenance/uMaintenanceWidgets.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

TNodeSelector::TNodeSelector(const tyControls &pControls, bool pTypesPerEnvironment, QObject *pParent)
    : QObject(pParent), c(pControls), FTypesPerEnvironment(pTypesPerEnvironment)
{
    MW_SetupTree(c.Tree);
    MW_SetupList(c.List);
    ZdkConnect(c.Tree, &QTreeWidget::itemChanged, this, &TNodeSelector::TreeItemChanged);
    ZdkConnect(c.Filter, &QLineEdit::returnPressed, this, &TNodeSelector::FilterEntered);
    ZdkConnect(c.ClearFilter, &QAbstractButton::clicked, this, &TNodeSelector::ClearFilterClick);
    for (QAbstractButton *lButton : std::as_const(c.SelectButtons)) {
        // Read once, at connection time, so the tags must be set before the selector is built.
        const int lTag = lButton->property("tag").toInt();
        ZdkConnect(lButton, &QAbstractButton::clicked, this, [this, lTag] { SelectClick(lTag); });
    }
    ZdkConnect(c.List, &QAbstractItemView::clicked, this, &TNodeSelector::ListClick);
    ZdkConnect(c.Remove, &QAbstractButton::clicked, this, &TNodeSelector::RemoveClick);
}

// Must be called after the window's setupUi. findChild gives nullptr for a name that is not there,
// and the constructor uses these pointers without a test, so a window has to contain all of these
// names.
TNodeSelector::tyControls TNodeSelector::Controls(QWidget *pWindow)
{
    tyControls lControls;
    lControls.Tree = pWindow->findChild<QTreeWidget *>(QStringLiteral("actvEnvironmentsAndNodes"));
    lControls.List = pWindow->findChild<TGridView *>(QStringLiteral("asgList"));
    lControls.Remove = pWindow->findChild<QAbstractButton *>(QStringLiteral("bbtRemove"));
    lControls.Filter = pWindow->findChild<QLineEdit *>(QStringLiteral("edtFilterDescription"));
    lControls.ClearFilter = pWindow->findChild<QAbstractButton *>(QStringLiteral("bbtRemoveFilterDescription"));
    for (const char *lName : {"bbtSelectAll", "bbtSelectNone", "bbtInvertSelect"})
        lControls.SelectButtons << pWindow->findChild<QAbstractButton *>(QLatin1String(lName));
    return lControls;
}

void TNodeSelector::SyncFlags()
{
    for (tyMWNode &lNode : FNodes)
        lNode.Selected = FSelectedNodes.contains(lNode.uuid);
}

void TNodeSelector::Prepare(const tyArrayInteger &pIds)
{
    // Keeps TreeItemChanged silent until the catalogue and the tree belong together again.
    FInitialized = false;
    FLastFilter.clear();
    FNodes = MW_NodeCatalogue(FOrganization);
    // Ids are compared for "SRV" nodes only, so a node of another type with the same number is not
    // ticked. Nothing is removed from the set here; after a change of organization ClearSelection
    // has to come first.
    for (const tyMWNode &lNode : std::as_const(FNodes))
        if (lNode.typeNode == QLatin1String("SRV") && pIds.contains(lNode.id))
            FSelectedNodes.insert(lNode.uuid);
    SyncFlags();
    FillTreeEnvironmentsAndNodes(QString());
    FInitialized = true;
    ShowSelectedNodes();
}

void TNodeSelector::FillTreeEnvironmentsAndNodes(const QString &pFilter)
{
    FLastFilter = pFilter;
    // Setting texts and check states emits itemChanged; without the block each new leaf would come
    // back as if the user had ticked it.
    const QSignalBlocker lBlock(c.Tree);
    c.Tree->setUpdatesEnabled(false);
    c.Tree->clear();
    c.Tree->setColumnCount(2);
    c.Tree->setHeaderLabels({QStringLiteral("Nodes"), QStringLiteral("uuid")});
    FDisplayedNodes.clear();
    for (const tyMWTreeRoot &lRoot : MW_NodeTree(FOrganization, FNodes, FTypesPerEnvironment, pFilter)) {
        auto *lEnv = new QTreeWidgetItem(c.Tree);
        MW_SetMarkup(lEnv, 0, MW_EnvironmentMarkup(lRoot.Environment));
        for (const tyMWTreeBranch &lBranch : lRoot.Branches) {
            auto *lType = new QTreeWidgetItem(lEnv);
            lType->setText(0, lBranch.Type);
            for (const int lIndex : lBranch.Leaves) {
                const tyMWNode &lNode = FNodes.at(lIndex);
                auto *lLeaf = new QTreeWidgetItem(lType);
                MW_SetMarkup(lLeaf, 0, MW_NodeLeafMarkup(lNode));
                // TreeItemChanged reads the uuid back from this column to know which node was
                // ticked.
                lLeaf->setText(1, lNode.uuid);
                lLeaf->setFlags(lLeaf->flags() | Qt::ItemIsUserCheckable);
                lLeaf->setCheckState(0, FSelectedNodes.contains(lNode.uuid) ? Qt::Checked : Qt::Unchecked);
                // SelectClick limits itself to this set, so it must match the leaves just built.
                FDisplayedNodes.insert(lNode.uuid);
            }
        }
    }
    if (!pFilter.isEmpty())
        c.Tree->expandAll();
    c.Tree->setUpdatesEnabled(true);
}

void TNodeSelector::ShowSelectedNodes()
{
    MW_FillSelectedNodesGrid(c.List->Sheet(), FNodes, FSelectedNodes);
    // One row is the header alone, so there is nothing to remove.
    if (c.List->Sheet()->rowCount() < 2)
        c.Remove->setEnabled(false);
    emit selectionChanged();
}

void TNodeSelector::SetTick(const QString &pUuid, bool pTicked)
{
    if (pTicked)
        FSelectedNodes.insert(pUuid);
    else
        FSelectedNodes.remove(pUuid);
    // The flag is updated along with the set because SelectClick inverts by the flag and
    // SelectedServerIds reads it.
    for (tyMWNode &lNode : FNodes)
        if (lNode.uuid == pUuid)
            lNode.Selected = pTicked;
}

void TNodeSelector::TreeItemChanged(QTreeWidgetItem *pItem, int pColumn)
{
    if (!FInitialized || pColumn != 0 || !(pItem->flags() & Qt::ItemIsUserCheckable))
        return;
    SetTick(pItem->text(1), pItem->checkState(0) == Qt::Checked);
    ShowSelectedNodes();
}

void TNodeSelector::FilterEntered()
{
    if (c.Filter->text().isEmpty()) {
        ClearFilterClick();
        return;
    }
    FillTreeEnvironmentsAndNodes(c.Filter->text());
}

void TNodeSelector::ClearFilterClick()
{
    c.Filter->clear();
    FillTreeEnvironmentsAndNodes(QString());
}

void TNodeSelector::SelectClick(int pTag)
{
    for (tyMWNode &lNode : FNodes) {
        // Bulk buttons leave nodes hidden by the filter alone. With two leaves displayed, one
        // ticked, invert swaps these two and keeps the ticks of all others.
        if (!FDisplayedNodes.contains(lNode.uuid))
            continue;
        const bool lTicked = pTag == 1 ? true : pTag == -1 ? false : !lNode.Selected;
        SetTick(lNode.uuid, lTicked);
    }
    // Uses the filter last applied, not the text in the edit, which may have been typed without
    // Enter.
    FillTreeEnvironmentsAndNodes(FLastFilter);
    ShowSelectedNodes();
}

void TNodeSelector::Search(const QString &pText)
{
    const QString lText = pText.toUpper();
    // An empty name would be found in any text, hence the first test. The name may stand anywhere
    // in the text, and the node type plays no part.
    for (const tyMWNode &lNode : std::as_const(FNodes))
        if (!lNode.name.isEmpty() && lText.contains(lNode.name.toUpper()))
            FSelectedNodes.insert(lNode.uuid);
    SyncFlags();
    FillTreeEnvironmentsAndNodes(FLastFilter);
    ShowSelectedNodes();
}

// Neither redraws nor emits; the tree and the list follow at the next Prepare.
void TNodeSelector::ClearSelection()
{
    FSelectedNodes.clear();
    SyncFlags();
}

tyArrayInteger TNodeSelector::SelectedServerIds() const
{
    tyArrayInteger lIds;
    // Goes by the flags, not the set, so a change made through SelectedNodes() counts only after
    // SyncFlags has run.
    for (const tyMWNode &lNode : FNodes)
        if (lNode.Selected && lNode.typeNode == QLatin1String("SRV"))
            lIds << lNode.id;
    return lIds;
}

void TNodeSelector::ListClick()
{
    const int lRow = c.List->currentIndex().row();
    const TGridSheet *lSheet = c.List->Sheet();
    // Row 0 is the header, and an invalid index gives row -1.
    if (lRow < 1 || lRow >= lSheet->rowCount()) {
        c.Remove->setEnabled(false);
        return;
    }
    c.Remove->setEnabled(true);
    FRemoveTag = MW_SelectionTag(lSheet->displayText(0, lRow));
}

void TNodeSelector::RemoveClick()
{
    if (FRemoveTag == 0)
        return;
    SetTick(MW_SelectionUuid(FRemoveTag), false);
    // Forgotten after use, so another click removes nothing until a row is clicked again.
    FRemoveTag = 0;
    FillTreeEnvironmentsAndNodes(FLastFilter);
    ShowSelectedNodes();
}
