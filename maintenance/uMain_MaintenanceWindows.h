#pragma once
// The main window's "Maintenance windows" tab: the refresh of the local store
// for the favourite organisations with the monitoring module, the list of the
// ticked organisations' windows through the time filter, and the buttons that
// display, edit and add windows and write end-user keys (tags 61 to 65).
#include "core/uTypesMonitoring.h"
#include "core/uTypesService.h"

#include <QObject>
#include <QStringList>

class QAbstractButton;
class QComboBox;
class TCheckListEdit;
class TfrmMain;
class TGridView;

class TMaintenanceWindowsTab : public QObject
{
    Q_OBJECT

public:
    // Binds the tab's controls and buttons of pMain.
    explicit TMaintenanceWindowsTab(TfrmMain *pMain);

    // Mode 1 checks only, 2 infrastructure only, 3 both.
    void MaintenanceWindowsRefresh(int pMode);
    void MaintenanceWindowsGet();
    void MaintenanceWindowsShow();

    // Handlers.
    void mnuMWClick(int pMode);
    void mnuMW_MWClick();
    void cleOrganizationChange();
    void cbMaintenancesChange();
    void bbtRefreshClick(QWidget *pButton);
    void bbtDisplayClick();
    void bbtEditClick();
    void bbtAddClick();
    void bbtEndUserClick();

    const tyOrganizations &Organizations() const { return FOrganizations; }
    const tyExceptionalMaintenanceWindows &MaintenanceWindows() const { return FMaintenanceWindows; }
    bool Busy() const { return FBusy; }

private:
    // The organisation of pFavourite: same id and same name, the last one; nullptr when none.
    const tyOrganization *MatchFavourite(const tyName &pFavourite) const;
    void AddOrganization(const tyOrganization &pOrganization);
    // The kept window of the grid's current row, nullptr when none.
    const tyExceptionalMaintenanceWindow *CurrentWindow() const;

    TfrmMain *FMain;
    TCheckListEdit *cleOrganization;
    QComboBox *cbMaintenances;
    TGridView *asgMain;
    QAbstractButton *bbtShow;
    QAbstractButton *bbtEdit;

    bool FInit = false;
    // A refresh or a list is running: another one does not start inside it.
    bool FBusy = false;
    tyOrganizations FOrganizations;
    QStringList FslOrganizations;
    tyExceptionalMaintenanceWindows FMaintenanceWindows;
};

// Creates the tab's handler object as a child of pMain and binds it.
TMaintenanceWindowsTab *InstallMaintenanceWindowsTab(TfrmMain *pMain);
