#pragma once
// The maintenance-window tool's only main window: a start-up view (the memo
// that logs the start, saved beside the program when the window closes) and
// the list view of the windows.
#include "core/uTools.h"
#include "core/uTypes.h"
#include "core/uTypesInventory.h"
#include "core/uTypesMonitoring.h"
#include "core/uTypesService.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <memory>

class QMenu;
class TGridSheet;
class TGridWorkbook;

namespace Ui {
class TfrmMainEMV;
}

// A key file that cannot be used: the message names the file and the line.
#include "platform/Exceptions.h"
ZDK_EXCEPTION(EKeyFileError, EFileError)

// The key file: the first argument unchanged, else the program's path + ".key".
QString EMV_KeyFile(const QStringList &pArguments, const QString &pProgram);
// The log: "<program>.log" beside the program when that folder is writable,
// else the same name in the per-user state folder.
QString EMV_LogFile(const QString &pProgram);
// Whether a key-file line has the stored-secret cipher's form (two Base64
// layers around at least the 8-byte IV); an empty line is a blank value.
bool EMV_CipherForm(const QByteArray &pLine);

class TfrmMainEMV : public QMainWindow
{
    Q_OBJECT

public:
    TfrmMainEMV(const QString &pKeyFile, const QString &pLogFile, QWidget *pParent = nullptr);
    ~TfrmMainEMV() override;

    // Reads and deciphers the key file into the fields and the memo; raises
    // EKeyFileError (bad key) or EFileError (no passphrase, unreadable file).
    void DecodeKeyFile();
    // The start: the key file, then the rest of the initialisation.
    void InitializeProgram();

    // The program's exit code: 1 once the start ended on an error.
    int ExitCode() const { return FExitCode; }
    QStringList MemoLines() const;
    const tyTessaroItsmInstance &Instance() const { return FInstance; }
    const tyEndUser &EndUser() const { return FEndUser; }
    const tyName &Vault() const { return FVault; }

    // --- Reload ([Rendal] of the instance settings file), uMain_EMV_Init.cpp.
    void ReadConfig();
    void SaveConfig();

    // --- Login and the user's vault entry, uMain_EMV_Login.cpp.
    // The vault table, then the password type and the vault of the tool's
    // users (memo lines included). False ends the start: no vault table, or
    // the key's vault not found (memo line, box, exit code 1); the caller
    // closes the window.
    bool FindVaultAndPasswordType();
    // The user's entry: a known user logs in, a new one sets a password.
    // False ends the start (the memo says why; a failed listing of the vault
    // also shows a box and sets exit code 1); the caller closes the window.
    bool LoginUser();
    // Reads the installation's vault table; EFileError when it is missing or unusable.
    void LoadVaultTable();
    QString GetVaultPassphrase(const QString &pMail) const;
    const tyReference &PasswordType() const { return FPasswordType; }
    const tyName &VaultOrganization() const { return FVaultOrganization; }

    // --- List view, editing and exports, uMain_EMV_List.cpp.
    void GetMaintenanceWindows();
    void ShowMaintenanceWindows();
    QString GetTimezoneFromOrganization(int pOrganizationId) const;
    // Start-up panels away, list panels shown.
    void ShowListView();
    const tyOrganizations &Organizations() const { return FOrganizations; }
    const tyExceptionalMaintenanceWindows &MaintenanceWindows() const { return FMaintenanceWindows; }

protected:
    void showEvent(QShowEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void AddLine(const QString &pLine);
    QString Decrypt(const QString &pStored) const;
    void tmrStartTimer();
    // Shows why the start cannot go on, then closes the window (exit 1).
    void EndOnError(const QString &pMessage);

    std::unique_ptr<Ui::TfrmMainEMV> ui;
    QTimer tmrStart;
    QString FKeyFile;
    QString FLogFile;
    QByteArray FPassphrase;
    int FExitCode = 0;
    int FMemoLines = 0;
    bool FStarted = false;

    bool FInitialization = false;
    tyTessaroItsmInstance FInstance;
    tyEndUser FEndUser;
    tyName FVault;

    // Filled by the initialisation, read by the list view.
    tyOrganizations FOrganizations;
    tyNames FOrganizations_Names;
    tyExceptionalMaintenanceWindows FMaintenanceWindows;

    // --- Reload state (uMain_EMV_Init.cpp).
    // The memo's last line, read and replaced (the operator road's id list grows on it).
    QString LastLine() const;
    void SetLastLine(const QString &pLine);
    // Ends the start on a failure: the window closes (log written), exit code 1.
    void StopStart();
    // The local time now, from the clock the tests can set.
    static TDateTime LocalNow();
    // The authorised organisations, end-user road then operator road; false
    // when the start must end (the window is then closed).
    bool FindOrganizations(const tyEndUsers &pEndUsers, const tyOrganizations &pOrganizations);
    bool FindOrganizationsAsOperator(tyOrganizations pOrganizations);
    void AddOrganization(const tyOrganization &pOrganization);
    // One organisation's "Checks" export, asked again after a pause while the
    // service answers that there are too many export requests; false when the
    // answer is not to be used (a failure, too many refusals, the window closed).
    bool RunChecksExport(const tyName &pExport, const QString &pOrganization, tyRows &pRows);
    // Set once the window has closed: the start stops where it stands.
    bool FClosed = false;
    tyServers FServers;
    tyDatabases FDatabases;
    tySAPSystems FSAPSystems;
    tyRows FChecks;
    TDateTime FLastLoadInfra = 0;
    int FDaysLoadInfra = 7;
    TDateTime FLastLoadChecks = 0;
    int FDaysLoadChecks = 1;

    // --- Login state (uMain_EMV_Login.cpp).
    // Ends the login block on an error the user cannot mend here.
    bool LoginStops(const QString &pMessage);
    tyReference FPasswordType;
    tyName FVaultOrganization;
    QString FVaultTable;

    // --- List view state (uMain_EMV_List.cpp).
public:
    // The authorised organisations: FOrganizations, FOrganizations_Names, the
    // exports' organisation scope and the selector, every name ticked, sorted
    // ignoring case. The tests use it.
    void SetOrganizations(const tyOrganizations &pOrganizations);
    // Handlers of the list view.
    void asgMWSelectCell(int pRow);
    void bbtShowClick();
    void bbtAddClick();
    void bbtWizzardClick();
    void bbtEditClick();
    void bbtRefreshClick();
    void cleOrganizationChange();
    void cbMaintenancesChange();
    void bbtDatabase_ExportClick();
    void mnuExpClick(int pTag);
    void bbtAboutClick();
    void mnuLibrairiesClick();
    void bbtConfigClick();

private:
    // Menus, hidden export targets and the list view's connections (from the constructor).
    void CreateListView();
    // The kept window of the grid's current row, nullptr when none.
    const tyExceptionalMaintenanceWindow *SelectedWindow() const;
    // A write for another organisation than an authorised one is never sent.
    bool MayWrite(const tyExceptionalMaintenanceWindow &pWindow) const;
    void RefreshList();

    QMenu *pmExport = nullptr;
    QMenu *pmAbout = nullptr;
    TGridSheet *AdvStringGrid_TessaroITSM = nullptr;
    TGridWorkbook *AdvGridWorkbook_TessaroITSM = nullptr;
};

// The program's start: no key file gives the box "File “…” not found." and no
// window (null); otherwise the window, shown, its start timer armed.
// The tool's exports folder: Documents/Zendrak/zdkTessaroITSM/, created when missing.
QString EMV_ExportFolder();
// Whether pOrganization is one of pAuthorised: same id, and the same name
// ignoring case (a renamed organisation no longer matches).
bool EMV_Authorised(const tyOrganizations &pAuthorised, const tyName &pOrganization);
// The time zone of the last organisation of pOrganizations with id pId, empty when none (traced).
QString EMV_TimezoneFromOrganization(const tyOrganizations &pOrganizations, int pId);
// The listed windows the list keeps, in order: those of an authorised
// organisation whose name is among pTicked (ignoring case), each id once (a
// repeat traced and skipped); an empty zone becomes the organisation's zone
// between parentheses.
tyExceptionalMaintenanceWindows EMV_KeepWindows(const tyExceptionalMaintenanceWindows &pListed,
                                                const tyOrganizations &pAuthorised, const QStringList &pTicked);

std::unique_ptr<TfrmMainEMV> EMV_Start(const QStringList &pArguments, const QString &pProgram);
