#pragma once
// The data module: one object per program, the gateway to the service and to
// the current instance's local store. Its members are defined in one source
// file per area (core/ for the service side, store/ for the SQLite side).
#include "core/uJsonReaders.h"
#include "core/uTypes.h"
#include "core/uTypesInventory.h"
#include "core/uTypesMonitoring.h"
#include "core/uTypesTickets.h"
#include "platform/GridSheet.h"
#include "platform/XlsxReader.h"
#include "store/TDbSession.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct tyExportSheet;
class TCheckNodeData;
class TCheckNodeFill;
struct tyCrossTab;

class TTessaroITSM : public QObject, public IDbSession
{
    Q_OBJECT

public:
    explicit TTessaroITSM(QObject *pOwner = nullptr);
    ~TTessaroITSM() override;

    // ---- data module shell -------------------------------------------------
    const tyTessaroItsmInstance &Instance() const { return FInstance; }
    bool ApiAccessOk() const { return FApiAccessOk; }
    // Whether the current instance holds a token: access configured is not access granted.
    bool HasToken() const { return FTessaroItsmToken.Success; }
    QString BaseURL() const { return GetTessaroItsmUrl(); }
    bool WithoutDatabase() const { return FWithoutDatabase; }
    void Db_SetWithoutDatabase(bool pValue) { FWithoutDatabase = pValue; }
    const QString &IniFile_Global() const { return FFichIni; }
    const QString &IniFile_Instance() const { return FFichIni_Instance; }
    bool SaveQueries() const { return FSaveQueries; }
    void SetSaveQueries(bool pValue) { FSaveQueries = pValue; }
    const QString &QueriesPath() const { return FSQLPath; }
    void SetQueriesPath(const QString &pPath) { FSQLPath = pPath; }

    QString GetTessaroItsmUrl(const tyTessaroItsmInstance &pInst) const;
    QString GetTessaroItsmUrl() const;

    // The folders and files an instance lives in (folders end with '/').
    static QString ConfigFolder();
    static QString QueriesFolder();
    static QString GlobalIniFile();
    static QString DatabaseFileFor(const QString &pInstanceId);
    static QString InstanceIniFileFor(const QString &pDatabaseFile);
    // The hosted domain shared by every SaaS instance, read now from the global settings file.
    static QString HostedDomain();

    // ---- service side (token, REST road, calls) ----------------------------
    // Switches the module to pInst: folders, token, parameters, database, environments.
    void SetInstance(const tyTessaroItsmInstance &pInst);

    // Service timestamp text -> day count (0 for empty text); no time-zone conversion.
    static double RestTimestamp2DateTime(const QString &pText);

    // Access token. TryGetToken tries the password grant (when user name and
    // password are known), then the client-credentials grant; transport failures raise.
    tyToken TryGetToken(const QString &pUrl, const QString &pClientId, const QString &pClientSecret,
                        const QString &pUserName, const QString &pPassword);
    tyToken GetToken();
    tyToken GetToken(const tyTessaroItsmInstance &pInst);
    // The cached token of the instance database; a value that cannot be
    // unprotected reads as no cached token.
    tyToken DB_GetToken();
    void DB_SaveToken(const tyToken &pToken);

    // How the last service call ended. A failed call (no access, a status other
    // than 200, an unusable answer, an exception) is not an empty answer: callers
    // must not empty a table when LastCallOk() is false.
    tyRestOutcome LastCallOutcome() const { return FLastOutcome; }
    bool LastCallOk() const { return FLastOutcome == tyRestOutcome::Ok; }

    // Configuration parameters.
    tyConfigurationParameters GetConfigurationParameters(bool pAll);
    void Db_SaveConfigurationParameters(const tyConfigurationParameters &pConf, IProgressBar *pProgressBar,
                                        bool pTruncate);
    tyConfigurationParameter DB_GetConfigurationParameter(int pId);

    // Favourite organisations (instance settings file).
    tyNames Favorites_Get();
    void Favorites_Save(const tyNames &pFav);
    // Grid styles (global settings file); reading asks the service for the equipment statuses.
    tyStyles Styles_Get();
    tyStyles Styles() { return Styles_Get(); }
    void Styles_Save(const tyStyles &pStyles);
    void SetStyles(const tyStyles &pStyles) { Styles_Save(pStyles); }
    static TColor Get_Color(const tyReferenceColors &pList, int pId);
    // Environments (table Environment and instance settings file).
    static tyEnvironments GetDefaultEnvironments();
    tyEnvironments DB_GetEnvironments();
    void Db_UpdateEnvironments(const tyEnvironments &pList);
    const tyEnvironments &Environments() const { return FEnvironments; }
    void SetEnvironments(const tyEnvironments &pList) { Db_UpdateEnvironments(pList); }
    TColor GetColorEnvironment(const QString &pEnv) const;

    // Repository objects of a module, optionally of given types.
    tyObjects GetObjects(const QString &pModule, const QString &pTypes);

    // Directory.
    tyOrganizations ListOrganizations();
    tyOrganization GetOrganizationByName(const QString &pOrgName);
    // pOrgId below 1: every team. pWithOrganizations: each team completed by GetTeamInfos.
    tyTeams ListTeams(int pOrgId, bool pWithOrganizations);
    void GetTeamInfos(tyTeam &pTeam);
    tyTeams GetTeamsFromOrganization(const tyOrganizations &pOrga);
    tyOperators ListOperators(int pPage);
    tyEndUsers ListEndUsers(int pPage);
    tyDepartments ListDepartments();
    static QString Names2String(const tyNames &pNames);
    static QString Tags2String(const tyNames &pTags);
    static QString Organization2String(const tyName &pName);
    static tyName String2Organization(const QString &pOrga);
    static tyNames String2Tags(const QString &pString);

    // Equipment.
    tyServers ListServersFromOrganization(int pOrgId);
    tyServer GetServer(int pSrvId);
    tyStorages ListStoragesFromOrganization(int pOrgId, int pPage);
    tyNetworks ListNetworksFromOrganization(int pOrgId, int pPage);
    tySpecificNodes ListSpecificNodesFromOrganization(int pOrgId, int pPage);
    tyHcis ListHciFromOrganization(int pOrgId, int pPage);
    static QString GetCleanServerName(const QString &pName);
    static QString GetCleanDbHost(const QString &pHost);
    static int GetIdFromUuid(const QString &pUuid);
    static QString GetIpFromTechnicalNotes(const QString &pNotes);

    // Database servers and SAP systems: the lists give a first picture, the gets complete it.
    tyDatabases ListDatabasesFromOrganization(int pOrgId, int pPage);
    tyDatabase GetDatabase(int pDbId);
    tySAPSystems ListSapSystemsFromOrganization(int pOrgId, int pPage);
    tySAPSystem GetSapSystem(int pSapId);

    // Relationships between the instance's nodes; page 1 gives every page.
    tyRelationships GetRelationships(int pPage);

    // The vault. A list with page 1 gives every page; without a search text it
    // keeps a copy of the object's entries (no passwords) in the store.
    // pWhat: "SRV", "DTB", "SAP", "ORG" or "VLT"; another code names no object.
    tySecuredDatas ListSecDataFromSomething(const QString &pWhat, int pID, const QString &pSearch, int pPage);
    tySecuredDatas ListSecDataFromServer(int pServID, const QString &pSearch);
    tySecuredDatas ListSecDataFromDatabase(int pDbID, const QString &pSearch);
    tySecuredDatas ListSecDataFromSapSystem(int pSapID, const QString &pSearch);
    tySecuredDatas ListSecDataFromOrganization(int pOrgID, const QString &pSearch);
    // id -1 when nothing was read. pDecrypt: the password deciphered by the
    // service (pKey the passphrase, empty for an entry without one); when the
    // service refuses, the password read with the entry stays.
    tySecuredData GetSecuredData(int pID, bool pDecrypt, const QString &pKey);
    // The deciphered password; empty unless the service answered 200.
    QString DecryptSecuredData(int pID, const QString &pKey);
    // True when the service answered 200. Transport failures and statuses of
    // 500 and above raise to the caller.
    bool CreateSecData(const tySecuredData &pSecData, const QString &pPassphrase = QString());

    // Pages of the service's web interface. pUuid: "SRV-12" and the like
    // (prefix case ignored); empty for a kind without page (HCI included).
    QString GetEquipmentURL(const QString &pUuid, bool pSSP, bool pMetrics) const;
    QString GetTicketURL(int pId) const;
    // The check page with "%ID%" left for the caller to fill in.
    QString GetTessaroItsmCheckUrl() const;
    QString CheckURL() const { return GetTessaroItsmCheckUrl(); }

    // The REST road's shared routines.
    void ManageRESTResponseStatusCodeNot200();

    // ---- store side (connection, statements, schema, saves) ----------------
    // Opens pFile as the store (closing any other; a missing file is created),
    // then creates the missing tables and re-creates the views.
    void Db_Open(const QString &pFile);
    void Db_Close();
    bool Db_IsOpen() const { return FStore.IsOpen(); }
    TDbStore &Db_Store() override { return FStore; }
    // Statement factory: the caller owns what it gets; every run passes the SQL log.
    std::unique_ptr<TDbStatement> DB_CreateCommand() override;
    std::unique_ptr<TDbStatement> DB_CreateQuery() override;
    // Runs one statement text without parameters.
    void DB_ExecuteSQL(const QString &pSQL) override;
    void Db_CreateTables();
    void Db_CreateViews();

    // Saves of the directory.
    void Db_SaveOrganizations(const tyOrganizations &pOrgs, IProgressBar *pProgressBar, bool pTruncate);
    void Db_SaveOperators(const tyOperators &pOperators, IProgressBar *pProgressBar, bool pTruncate);
    void Db_SaveTeams(const tyTeams &pTeams, const tyOperators &pOperators, IProgressBar *pProgressBar, bool pTruncate);
    void DB_SaveDepartments(const tyDepartments &pDepartments, IProgressBar *pProgressBar, bool pTruncate);
    void DB_SaveEndUsers(const tyEndUsers &pEndUsers, IProgressBar *pProgressBar, bool pTruncate);
    // Objects (replaced per module and type) and the tags of one object.
    void Db_SaveObjects(const tyObjects &pObjects, IProgressBar *pProgressBar, bool pTruncate);
    void Db_SaveTags(const QString &pUUID, const tyNames &pTags, bool pTruncate);
    // Equipment: one row per item in Equipment, Equipment_Configuration and Equipment_Accounting.
    void Db_SaveEquipments(const tyServers &pServers, IProgressBar *pProgressBar, bool pTruncate);
    void Db_SaveEquipments(const tyNetworks &pNetworks, IProgressBar *pProgressBar, bool pTruncate);
    void Db_SaveEquipments(const tyStorages &pStorages, IProgressBar *pProgressBar, bool pTruncate);
    void Db_SaveEquipments(const tySpecificNodes &pSpecificNnodes, IProgressBar *pProgressBar, bool pTruncate);
    void Db_SaveEquipments(const tyHcis &pHcis, IProgressBar *pProgressBar, bool pTruncate);
    // Database servers with their databases; SAP systems with instances, components and tags.
    void Db_SaveDatabases(const tyDatabases &pDb, IProgressBar *pProgressBar, bool pTruncate);
    void Db_SaveSAPSystems(const tySAPSystems &pSap, IProgressBar *pProgressBar, bool pTruncate);
    // The vault entries of one object (pLink: kind code and id, "SRV12"), never their passwords.
    void Db_SaveSecuredDatas(const QString &pLink, const tySecuredDatas &pSecuredDatas, IProgressBar *pProgressBar,
                             bool pTruncate);

    // Reads and lookups.
    tyOrganizations Db_ListOrganizations();
    tyServer Db_GetServerDetailsById(int pID);
    tyNames Db_GetTags(const QString &pUUID);
    QString DB_GetTimezoneFromOrganization(const QString &pOrganizationName);
    // By SubType, then reference; a NULL severity reads 0, a NULL colour white.
    tyTicketPriorities DB_GetTicketPriorities();
    tyTicketStatuts DB_GetTicketStatus();
    // Stands where the stored vault copy would be read: always empty, traced as an error.
    tySecuredDatas DB_ListSecDataFromSomething(const QString &pWhat, int pID, const QString &pSearch);
    // One-entry caches: the same arguments again give the remembered uuid without a query.
    QString Db_GetEquipmentUUID(const QString &pOrganization, const QString &pEnvironment, const QString &pName,
                                const QString &pType, const QString &pSubType, const QString &pStatus);
    QString Db_GetSapUUID(const QString &pOrganization, const QString &pEnvironment, const QString &pSystemDescription,
                          const QString &pSystemID);
    QString DB_GetDatabaseUUID(const QString &pServer, const QString &pInstance);
    // Forgets the lookups' answers: SetInstance and the workbook import call it first.
    void Db_ClearLookupCaches();

    // ---- grid and workbook targets ------------------------------------------
    // A window binds its own grid or workbook just before a filler, an export
    // or an import; the module never owns them. A binding whose window has
    // gone reads as unbound: using it raises instead of writing freed memory.
    void Xls_SetGrid(TGridSheet *pGrid) { FGrid = pGrid; }
    void Xls_SetWorkBook(TGridWorkbook *pWorkBook) { FWorkBook = pWorkBook; }
    // Makes sheet pSheet (from 0) of the workbook target the active one.
    void Xls_SetWorkBookSheet(int pSheet);
    // The bound targets; raise EZdkError when unbound or freed.
    TGridSheet *Grid() const;
    TGridWorkbook *WorkBook() const;
    // Table or view pTable of the store, whole, into the grid target.
    void Db_Grid_Fill(const QString &pTable, IProgressBar *pProgressBar);

    // ---- workbook import (store/dTessaroITSM_XlsImport.cpp) -------------------
    // Imports every sheet of pFile that a layout recognises, in one transaction:
    // on any error nothing of the file stays and the error names file, sheet,
    // row and column. Returns the names of the sheets no layout recognised.
    QStringList Xls_ImportWorkbook(const QString &pFile);
    // Appends the file's name and its sheets' fingerprints to MD5.txt and opens it.
    void Xls_GetMD5(const QString &pFile);
    // The fingerprint of the workbook target's active sheet.
    QString XLS_GetMD5CurrentSheet() const;
    // The fingerprint of a sheet from its name and its first two rows (every
    // column, merged texts repeated); pMerged: a cell of row 0 is merged.
    static QString Xls_Fingerprint(const QString &pSheet, const QStringList &pRow0, const QStringList &pRow1,
                                   bool pMerged);
    // Layouts the built-in table lacks: "fingerprint<TAB>importer" lines, read at each import.
    static QString Xls_LayoutsFile();
    // What a workbook may make the reader spend (tests lower it).
    void Xls_SetLimits(const TXlsxLimits &pLimits) { FXlsxLimits = pLimits; }
    // The progress window's title, as the workbench binds it.
    void SetLoadingTitle(std::function<void(const QString &)> pTitle) { FLoadingTitle = std::move(pTitle); }
    // MD5.txt's lines (empty when missing) and its writing, UTF-16 with a byte-order mark.
    static QStringList Md5FileLines();
    static void Md5FileWrite(const QStringList &pLines);

    // ---- grid fillers and workbook exports -----------------------------------
    // pLinksMode: 1 links to the operators' pages, 2 to the self-service
    // pages, anything else no links. pAPI picks the check table sizing the hierarchy.
    void Grid_Fill(const tyChecks &pChecks, IProgressBar *pProgressBar, int pLinksMode, bool pAPI);
    // Service records, one row per record in the order given.
    void Grid_Fill(const tyOrganizations &pOrgas, IProgressBar *pProgressBar);
    void Grid_Fill(const tyObjects &pObjects, IProgressBar *pProgressBar);
    void Grid_Fill(const tyOperators &pOperators, IProgressBar *pProgressBar);
    void Grid_Fill(const tyEndUsers &pEndUsers, IProgressBar *pProgressBar);
    void Grid_Fill(const tyTickets &pTickets, IProgressBar *pProgressBar);
    void Grid_Fill(const tyArticles &pTasks, IProgressBar *pProgressBar);
    // Workbook exports into the workbook target, and the maintenance-window
    // list into the grid target.
    void DB_Grid_Fill_Servers(IProgressBar *pProgressBar);
    void DB_Grid_Fill_SapSystems(IProgressBar *pProgressBar);
    void DB_Grid_Fill_Databases(IProgressBar *pProgressBar);
    void DB_Grid_Fill_ExceptionalMaintenanceWindow(IProgressBar *pProgressBar);
    // Any list of sheet descriptions into the workbook target, replacing its sheets; sheet 0 active.
    void Db_FillWorkbook(const QVector<tyExportSheet> &pSheets, IProgressBar *pProgressBar);
    void Db_FillSheet(TGridSheet *pGrid, const tyExportSheet &pSheet, const tyStyles &pStyles,
                      IProgressBar *pProgressBar);
    // Cross-tabs into the grid target; pInvert swaps rows and columns.
    void DB_Grid_Fill_OrganizationTeams(bool pInvert);
    void DB_Grid_Fill_OperatorsTeams(bool pInvert);
    void DB_Grid_Fill_OperatorsOrganizations(bool pInvert);
    void Db_FillCrossTab(const tyCrossTab &pTab, bool pInvert);
    // A link template with the current instance and the id (percent-encoded) put in.
    QString Grid_LinkAddress(const QString &pTemplate, const QString &pId) const;
    // A link cell: an anchor whose text and address are escaped, highlight colour, underlined.
    static void Grid_SetLink(TGridSheet *pGrid, int pCol, int pRow, const QString &pUrl, const QString &pText);
    // A header cell: white bold centred text on black (a null text leaves the text alone).
    static void Grid_SetHeader(TGridSheet *pGrid, int pCol, int pRow, const QString &pText);

    // ---- monitoring: checks, windows, exports, tickets (service side) --------
    tyNames ListExports();
    tyArrayString GetParameters(int pExportId);
    tyExportResult ExecuteExport(const tyName &pExport, const QString &pName, const QString &pType,
                                 const QString &pValue);
    // The "Checks" export of one organisation, run again after a random wait
    // while the service answers that there are too many export requests; after
    // MaxExportAttempts answers of that kind it raises ERESTError.
    tyExportResult ExecuteChecksExport(const tyName &pExport, const QString &pOrganization);
    static constexpr int MaxExportAttempts = 30;
    tyCheck GetCheck(int pCheckId);
    bool CreateExceptionalMaintenanceWindow(tyExceptionalMaintenanceWindow &pEMW);
    bool UpdateExceptionalMaintenanceWindow(const tyExceptionalMaintenanceWindow &pEMW);
    tyExceptionalMaintenanceWindow GetExceptionalMaintenanceWindow(int pEmwId);
    tyExceptionalMaintenanceWindows ListExceptionalMaintenanceWindow(int pPage);
    tyTickets ListOpenTickets(int pOrgID, const QString &pSearch, int pPage);
    tyArticles ListPendingTasks(int pOrgId, int pPage);

    // ---- monitoring: check tables, windows, tickets (store side) ------------
    void Db_CleanTable(const QString &pTable);
    void Db_CleanTableChecks(bool pAPI);
    void Db_CleanTables();
    void Db_SetXlsId();
    void DB_AddDocumentsIds();
    void Db_SaveChecks(const tyRows &pChecks, IProgressBar *pProgressBar, bool pTruncate);
    void Db_SortChecks(bool pAPI, IProgressBar *pProgressBar = nullptr);
    bool Db_CheckHasChildren(bool pAPI, const QString &pCheckID);
    QString Db_GetCheckParentSchedule(bool pAPI, const QString &pCheckID);
    void Db_CheckUpdateSchedule(bool pAPI, const QString &pParentId, const QString &pParentSchedule);
    tyChecks Db_LoadChecks(bool pAPI);
    void Db_GetChecks(const tyArrayInteger &pcheckIds, tyChecksMW &pChecks);
    void Db_UpdateCheck(bool pAPI, const tyCheck &pCheck);
    int Db_GetChecksMaxIndentation(bool pAPI);
    void Db_UpdateGroupCheck();
    void Db_SaveExceptionalMaintenanceWindows(const tyExceptionalMaintenanceWindows &pMW);
    // Narrows what the exports read (sheet fills, stored organisations, the
    // export's check tree) to the rows of these organisations, by exact name;
    // a row without an organisation is left out. Nothing is deleted: the rows
    // of others stay for the programs that stored them. Cleared by the second.
    void Db_SetOrganizationScope(const tyNames &pOrganizations);
    void Db_ClearOrganizationScope();
    // Whether a row of organisation pName is read under the current scope.
    bool Db_InOrganizationScope(const QString &pName) const;
    tyExceptionalMaintenanceWindows Db_ListExceptionalMaintenanceWindow();
    void DB_SaveTickets(const tyTickets &pTickets, IProgressBar *pProgressBar, bool pTruncate);

    // Database check tools. Analyse, check and sweep run on a second connection
    // to the closed file and always reopen the store.
    void Db_Analyze(QStringList &pResult);
    void Db_CheckOnly(QStringList &pResult);
    void Db_Sweep(QStringList &pResult);
    QString Db_GetMd5Table(const QString &pTable);
    void Db_GetMD5Tables();
    // Where the table fingerprints go (the workbook fingerprints share the file).
    static QString Md5FileName();
    // The progress window and the program that opens a file, as the workbench
    // binds them; unbound, nothing is shown and nothing is started. pBar gives
    // the shown window's bar (nullptr while none is shown).
    void SetLoadingWindow(std::function<void(int)> pShow, std::function<void()> pHide,
                          std::function<IProgressBar *()> pBar = {});
    static void SetFileOpener(std::function<void(const QString &)> pOpener);
    static void OpenFile(const QString &pFile);

protected:
    // The progress window shown with animation pAnimation until the returned scope
    // ends, however it ends: a failure never leaves a window nobody can close.
    class TLoadingShown
    {
    public:
        explicit TLoadingShown(const TTessaroITSM &pDm) : FDm(pDm) {}
        ~TLoadingShown();
        TLoadingShown(const TLoadingShown &) = delete;
        TLoadingShown &operator=(const TLoadingShown &) = delete;

    private:
        const TTessaroITSM &FDm;
    };
    [[nodiscard]] TLoadingShown LoadingShown(int pAnimation);
    // The shown progress window's bar, nullptr when there is none.
    IProgressBar *LoadingBar() const { return FLoadingBar ? FLoadingBar() : nullptr; }

    void DataModuleCreate();
    void DataModuleDestroy();

    // ---- shell fields ------------------------------------------------------
    tyTessaroItsmInstance FInstance;
    tyToken FTessaroItsmToken;
    bool FApiAccessOk = false;
    bool FSaveQueries = false;
    int FNoSQL = 0;
    QString FSQLPath;
    bool FWithoutDatabase = false;
    QString FFichDb;
    QString FFichIni;
    // Read with the settings (creation, instance switch), not at every address built.
    QString FHostedDomain;
    QString FFichIni_Instance;
    bool FFDSQLiteValidate_Ended = false;
    QStringList FFDSQLiteValidate_Strings;
    int FNewRowID = 0;
    // The store as Checks_API was left cleaned and filled: while it stays so,
    // a save leaves the rows already there alone and a sort cleans nothing.
    TDbStore::tyStamp FChecksApiClean;
    // The store as the workbook's Checks was left by its own clean: all but
    // its node data clean, inside a transaction too (a rollback changes the stamp).
    TDbStore::tyStamp FChecksClean;
    // The store as Checks_API was left with every row clean but its node data,
    // which may no longer match Equipment (saved after it): the next clean only
    // fills the node data again.
    TDbStore::tyStamp FChecksApiRowsClean;
    // Kept by a save for the next one while the store stays as that save left
    // it (FChecksApiSaved): the node data read from Equipment, the last RowID written.
    TDbStore::tyStamp FChecksApiSaved;
    std::shared_ptr<const TCheckNodeData> FChecksApiNodes;
    qint64 FChecksApiLastRowID = 0;
    // pNodeDataOnly: the rows are clean but their node data. pFillLater: the
    // node data are not filled but left to the caller, who gets the filler.
    void CleanChecks(bool pAPI, bool pNodeDataOnly, std::unique_ptr<TCheckNodeFill> *pFillLater);
    // Checks_API is clean but maybe its node data in the store as pNow
    // (FChecksApiClean or FChecksApiRowsClean holds).
    bool ChecksApiRowsClean(const TDbStore::tyStamp &pNow) const;
    std::function<void(int)> FLoadingShow;
    std::function<void()> FLoadingHide;
    std::function<IProgressBar *()> FLoadingBar;
    std::function<void(const QString &)> FLoadingTitle;
    TXlsxLimits FXlsxLimits;
    // The wait between two runs of the "Checks" export refused as too many (ms).
    int FExportWaitMinMs = 501;
    int FExportWaitMaxMs = 2000;

    // ---- service side fields -----------------------------------------------
    tyEnvironments FEnvironments;
    // Departments cached by the end-user listing; emptied at every switch with a database.
    tyDepartments FDepartments;
    // One transport for every call of the road (one reused connection).
    std::shared_ptr<THttpTransport> FRESTClient;
    // Status and content of the last answer of the road.
    int FRESTStatus = 0;
    QByteArray FRESTContent;
    tyRestOutcome FLastOutcome = tyRestOutcome::Ok;
    // A token that ran out is renewed once before the next request.
    bool FTokenRenewTried = false;

    // The REST road: access test, request, shape checks, reading, failure and
    // exception traces. The caller runs the paging tail and the exit trace when
    // the result is tyRestEnd::Done.
    tyRestEnd Rest_Road(const tyRestCall &pCall, tyRestTotals *pTotals = nullptr);
    // One request of the road without its entry, checks or catch: address
    // trace, token, body, execute, status trace; 500 and above raise. Returns
    // the status; FRESTStatus and FRESTContent hold the answer.
    int Rest_Send(const tyRestCall &pCall);
    void AssignToken(tyHttpRequest &pRequest) const;
    void Rest_SetOutcome(tyRestOutcome pOutcome);
    // The trace text of a call whose answer did not fit in memory (pAnswerBytes
    // below 0: the pages did not fit together).
    static QString OutOfMemoryMessage(qsizetype pAnswerBytes);
    void Rest_RenewExpiredToken();
    // True when the road's last request ended in its exception trace.
    bool FRestCaught = false;
    // The paged-list routine (core/dTessaroITSM_Paged.h): page pPage of pCall,
    // and on page 1 the later pages, the cut and the exit trace.
    // pAfterTail runs on page 1 after the tail when the totals were read, before the exit trace.
    template <class R>
    QVector<R> Rest_PagedList(const tyPagedCall &pCall, const TJsonFields<R> &pFields, int pPage,
                              const std::function<void(QVector<R> &)> &pAfterTail = {});
    // Runs a call made inside another: the outer call's outcome is kept, a
    // failure of the inner one is added to it.
    void Rest_Nested(const std::function<void()> &pCall);

    // The equipment save shared by the five kinds.
    template <class C>
    void Db_SaveEquipmentList(const C &pItems, const QString &pKind, const QString &pPrefix, bool pServer,
                              IProgressBar *pProgressBar, bool pTruncate);

    // The lookups' one-entry caches.
    QStringList FGetEquipmentUUID_Args;
    QString FGetEquipmentUUID_Uuid;
    QStringList FGetDatabaseUUID_Args;
    QString FGetDatabaseUUID_Uuid;
    QStringList FGetSapUUID_Args;
    QString FGetSapUUID_Uuid;
    QString Db_Lookup(QStringList &pCacheArgs, QString &pCacheUuid, const QStringList &pArgs, const QString &pTable,
                      const QStringList &pAlways, const QStringList &pOptional);

    // ---- store side fields -------------------------------------------------
    // Closes the store when the module goes.
    TDbStore FStore;
    // Names of the organisations the exports are narrowed to, when scoped.
    std::optional<QSet<QString>> FOrganizationScope;
    // The SQL log hooks of the statements the factory makes; each counts,
    // traces and writes the text of the statement about to run.
    void CommandBeforeExecute(TDbStatement &pSender);
    void QueryBeforeExecute(TDbStatement &pSender);
    void QueryBeforeOpen(TDbStatement &pSender);
    void Db_LogStatement(const QString &pSQL);

    // ---- grid and workbook targets ------------------------------------------
    QPointer<TGridSheet> FGrid;
    QPointer<TGridWorkbook> FWorkBook;
};

// The program's single data module.
extern TTessaroITSM *TessaroITSM;
