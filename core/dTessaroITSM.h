#pragma once
// The data module: one object per program, the gateway to the service and to
// the current instance's local store. Its members are defined in one source
// file per area (core/ for the service side, store/ for the SQLite side).
#include "core/uTypes.h"
#include "store/TDbStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TTessaroITSM : public QObject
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

    // ---- store side (connection, statements, schema, saves) ----------------
    // Opens pFile as the store (closing any other; a missing file is created),
    // then creates the missing tables and re-creates the views.
    void Db_Open(const QString &pFile);
    void Db_Close();
    bool Db_IsOpen() const { return FStore.IsOpen(); }
    TDbStore &Db_Store() { return FStore; }
    // Qt connection name of the open store, for Qt models over it (empty when closed).
    QString Db_ConnectionName() const { return FStore.ConnectionName(); }
    // Statement factory: the caller owns what it gets; every run passes the SQL log.
    std::unique_ptr<TDbStatement> DB_CreateCommand();
    std::unique_ptr<TDbStatement> DB_CreateQuery();
    // Runs one statement text without parameters.
    void DB_ExecuteSQL(const QString &pSQL);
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

    // ---- store side fields -------------------------------------------------
    // Closes the store when the module goes.
    TDbStore FStore;
    // The SQL log: counts, traces and writes the text of each statement run.
    void Db_LogStatement(const QString &pSQL);
};

// The program's single data module.
extern TTessaroITSM *TessaroITSM;
