#pragma once
// The node tree with check boxes, its description filter, bulk buttons and the
// list of what is selected: shared by the node picker and the wizard's
// servers card. The ticks live in one set of uuids; each node's Selected flag
// is rebuilt from it, so the tree, the list and the searches never disagree.
#include "maintenance/uMaintenanceData.h"

#include <QObject>
#include <QSet>

class QAbstractButton;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TGridView;

class TNodeSelector : public QObject
{
    Q_OBJECT

public:
    struct tyControls
    {
        QTreeWidget *Tree = nullptr;
        TGridView *List = nullptr;
        QAbstractButton *Remove = nullptr;
        QLineEdit *Filter = nullptr;
        QAbstractButton *ClearFilter = nullptr;
        QList<QAbstractButton *> SelectButtons; // tags 1 all, -1 none, 0 invert
    };
    // The controls of pWindow by their names (the picker and the servers card name them alike).
    static tyControls Controls(QWidget *pWindow);
    // pTypesPerEnvironment: each environment shows only the types of its own checks.
    TNodeSelector(const tyControls &pControls, bool pTypesPerEnvironment, QObject *pParent);

    void SetOrganization(const tyOrganization &pOrganization) { FOrganization = pOrganization; }
    // Rebuilds the catalogue, ticks the servers of pIds and the uuids already
    // ticked, fills the tree and the list.
    void Prepare(const tyArrayInteger &pIds);
    void FillTreeEnvironmentsAndNodes(const QString &pFilter);
    void ShowSelectedNodes();
    // Ticks every server whose name occurs in pText (no regard to case); never unticks.
    void Search(const QString &pText);
    void ClearSelection();

    const tyMWNodes &Nodes() const { return FNodes; }
    QSet<QString> &SelectedNodes() { return FSelectedNodes; }
    const QSet<QString> &DisplayedNodes() const { return FDisplayedNodes; }
    // The ids of the ticked servers, in catalogue order.
    tyArrayInteger SelectedServerIds() const;

signals:
    void selectionChanged();

private:
    void SyncFlags();
    void SetTick(const QString &pUuid, bool pTicked);
    void TreeItemChanged(QTreeWidgetItem *pItem, int pColumn);
    void FilterEntered();
    void ClearFilterClick();
    void SelectClick(int pTag);
    void ListClick();
    void RemoveClick();

    tyControls c;
    bool FTypesPerEnvironment;
    tyOrganization FOrganization;
    tyMWNodes FNodes;
    QSet<QString> FSelectedNodes;
    QSet<QString> FDisplayedNodes;
    QString FLastFilter;
    bool FInitialized = false;
    int FRemoveTag = 0;
};
