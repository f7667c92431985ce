#pragma once
// The data module: one object per program, the gateway to the service and to
// the current instance's local store. Its members are defined in one source
// file per area (core/ for the service side, store/ for the SQLite side).
#include "core/uTypes.h"
#include "store/TDbSession.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TTessaroITSM : public QObject, public IDbSession
{
    Q_OBJECT

public:
    explicit TTessaroITSM(QObject *pOwner = nullptr);
    ~TTessaroITSM() override;

    // ---- data module shell -------------------------------------------------
    const tyTessaroItsmInstance &Instance() const { return FInstance; }
    bool ApiAccessOk() const { return FApiAccessOk; }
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
    // The hosted domain shared by every SaaS instance, from the global settings file.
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

protected:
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
    QString FFichIni_Instance;
    bool FFDSQLiteValidate_Ended = false;
    QStringList FFDSQLiteValidate_Strings;
    int FNewRowID = 0;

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
    void AssignToken(tyHttpRequest &pRequest) const;
    void Rest_SetOutcome(tyRestOutcome pOutcome);
    void Rest_RenewExpiredToken();

    // ---- store side fields -------------------------------------------------
    // Closes the store when the module goes.
    TDbStore FStore;
    // The SQL log hooks of the statements the factory makes; each counts,
    // traces and writes the text of the statement about to run.
    void CommandBeforeExecute(TDbStatement &pSender);
    void QueryBeforeExecute(TDbStatement &pSender);
    void QueryBeforeOpen(TDbStatement &pSender);
    void Db_LogStatement(const QString &pSQL);
};

// The program's single data module.
extern TTessaroITSM *TessaroITSM;
