// Store reads and the uuid lookups of the workbook import.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uInventoryFields.h"
#include "store/dTessaroITSM_Columns.h"

namespace {

// Fills pRec from the current row: every column the description gives a field.
template <class R>
void ReadRow(const TDbStatement &pQuery, const TRecordDescription<R> &pRecord, R &pRec, const QStringList &pColumns)
{
    // A column for which the description has no field is skipped. lPart starts at 0 for each
    // column and is handed from Column to Set, so that several columns can fill the parts of one
    // field.
    for (const QString &lColumn : pColumns) {
        int lPart = 0;
        if (const TRecordField<R> *f = pRecord.Column(lColumn, &lPart))
            f->Set(pRec, lPart, pQuery.Value(lColumn));
    }
}

} // namespace

// Lists the organisations by name, each with its teams in id order. The teams come from a second
// query that is opened once per organisation kept.
tyOrganizations TTessaroITSM::Db_ListOrganizations()
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Db_ListOrganizations"));
    tyOrganizations lResult;
    std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT * FROM Organizations ORDER BY name"));
    std::unique_ptr<TDbStatement> lTeams = DB_CreateQuery();
    lTeams->SetSQL(QStringLiteral("SELECT * FROM Organizations_Teams WHERE organization_id = :id ORDER BY id"));
    lQuery->Open();
    while (lQuery->Next()) {
        tyOrganization lOrg;
        ReadRow(*lQuery, OrganizationDescription(), lOrg, InventoryColumns::Organizations());
        // With no scope set every organisation passes. Testing before the teams are read saves a
        // query for those left out.
        if (!Db_InOrganizationScope(lOrg.name))
            continue;
        lTeams->BindInteger("id", lOrg.id);
        lTeams->Open();
        while (lTeams->Next())
            lOrg.teams.append({lTeams->Value("id").toInt(), lTeams->Value("name").toString()});
        // The same statement serves the next organisation, so it is closed before a new id is
        // bound.
        lTeams->Close();
        lResult.append(lOrg);
    }
    lQuery->Close();
    lTrace.exit();
    return lResult;
}

// Fetches one server through the view vwServer and fills it by way of ReadRow. The result's id
// remains -1 if the view has no such row.
tyServer TTessaroITSM::Db_GetServerDetailsById(int pID)
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Db_GetServerDetailsById"));
    // Built on the first call and kept. The list is spelled out here, unlike that of
    // Db_ListOrganizations, so a new server field is not read until its column is added to it.
    static const QStringList kColumns = {QStringLiteral("uuid"),
                                         QStringLiteral("id"),
                                         QStringLiteral("name"),
                                         QStringLiteral("description"),
                                         QStringLiteral("type_id"),
                                         QStringLiteral("type_reference"),
                                         QStringLiteral("status_id"),
                                         QStringLiteral("status_reference"),
                                         QStringLiteral("organization_id"),
                                         QStringLiteral("organization_name"),
                                         QStringLiteral("environment_id"),
                                         QStringLiteral("environment_name"),
                                         QStringLiteral("locationOption"),
                                         QStringLiteral("location_id"),
                                         QStringLiteral("location_description"),
                                         QStringLiteral("os"),
                                         QStringLiteral("technicalNotes"),
                                         QStringLiteral("subType"),
                                         QStringLiteral("dnsName"),
                                         QStringLiteral("useHostSystem"),
                                         QStringLiteral("username"),
                                         QStringLiteral("connectionType"),
                                         QStringLiteral("useSsl"),
                                         QStringLiteral("relaxSsl"),
                                         QStringLiteral("engineId"),
                                         QStringLiteral("metricsEnabled"),
                                         QStringLiteral("monitoringEnabled"),
                                         QStringLiteral("inventoryEnabled"),
                                         QStringLiteral("lastInventoryTimestamp"),
                                         QStringLiteral("lastInventoryUser")};
    tyServer lServer;
    lServer.id = -1;
    std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT * FROM vwServer WHERE id = :id"));
    lQuery->BindInteger("id", pID);
    lQuery->Open();
    if (lQuery->Next())
        ReadRow(*lQuery, ServerDescription(), lServer, kColumns);
    lQuery->Close();
    lTrace.exit();
    return lServer;
}

// Returns the tags of one object, or an empty list if it has none. The query has no ORDER BY, so
// callers should not count on any order.
tyNames TTessaroITSM::Db_GetTags(const QString &pUUID)
{
    tyNames lTags;
    std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
    // The values are read by position below, so id must stay first and name second.
    lQuery->SetSQL(QStringLiteral("SELECT id, name FROM Tags WHERE uuid = :uuid"));
    lQuery->BindText("uuid", pUUID);
    lQuery->Open();
    while (lQuery->Next())
        lTags.append({lQuery->Value(0).toInt(), lQuery->Value(1).toString()});
    lQuery->Close();
    return lTags;
}

// Returns the priorities grouped by SubType and, within one, sorted by reference.
tyTicketPriorities TTessaroITSM::DB_GetTicketPriorities()
{
    tyTicketPriorities lResult;
    std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT * FROM Tickets_Priority ORDER BY SubType, reference"));
    lQuery->Open();
    while (lQuery->Next()) {
        tyTicketPriority p;
        p.id = lQuery->Value("id").toInt();
        p.SubType = lQuery->Value("SubType").toString();
        p._reference = lQuery->Value("reference").toString();
        // A NULL severity reads as 0, since toInt gives 0 for a null value.
        p.Severity = lQuery->Value("Severity").toInt();
        lResult.append(p);
    }
    lQuery->Close();
    return lResult;
}

// Returns the statuses in the same order as the priorities, with a default for a missing colour.
tyTicketStatuts TTessaroITSM::DB_GetTicketStatus()
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.DB_GetTicketStatus"));
    tyTicketStatuts lResult;
    std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT * FROM Tickets_Status ORDER BY SubType, reference"));
    lQuery->Open();
    while (lQuery->Next()) {
        tyTicketStatut s;
        s.id = lQuery->Value("id").toInt();
        s.SubType = lQuery->Value("SubType").toString();
        s._reference = lQuery->Value("reference").toString();
        // Kept as a QVariant because NULL has to be told apart from a stored 0, which is black;
        // toInt alone would turn both into 0.
        const QVariant lColor = lQuery->Value("Color");
        // A status the user gave no colour shows white.
        s.Color = lColor.isNull() ? TColor(0xFFFFFF) : lColor.toInt();
        lResult.append(s);
    }
    lQuery->Close();
    lTrace.exit();
    return lResult;
}

// Gives an empty text both when the organisation is unknown and when its time zone is not filled
// in; the caller cannot tell the two apart.
QString TTessaroITSM::DB_GetTimezoneFromOrganization(const QString &pOrganizationName)
{
    std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT timeZone FROM Organizations WHERE name = :name"));
    lQuery->BindText("name", pOrganizationName);
    lQuery->Open();
    const QString lZone = lQuery->Next() ? lQuery->Value(0).toString() : QString();
    lQuery->Close();
    return lZone;
}

// Finds the uuid of the first row that matches the arguments and remembers the last question with
// its answer. pArgs lines up with pAlways followed by pOptional, so its size must be the sum of
// theirs. The cache belongs to the caller, one pair per kind of lookup, so different lookups do
// not displace each other's answer.
QString TTessaroITSM::Db_Lookup(QStringList &pCacheArgs, QString &pCacheUuid, const QStringList &pArgs,
                                const QString &pTable, const QStringList &pAlways, const QStringList &pOptional)
{
    // Never asked yet: the remembered arguments are all empty texts.
    if (pCacheArgs.isEmpty())
        pCacheArgs = QStringList(pArgs.size(), QString());
    // An unsuccessful lookup is remembered too, as an empty uuid. A row stored in the meantime is
    // not seen until the arguments change or Db_ClearLookupCaches runs. On a fresh cache a
    // question made only of empty texts matches at once and gets an empty uuid without a query.
    if (pArgs == pCacheArgs)
        return pCacheUuid;
    pCacheArgs = pArgs;
    QString lSQL = QStringLiteral("SELECT uuid\n  FROM %1\n WHERE ").arg(pTable);
    QStringList lConditions;
    QList<qsizetype> lBound;
    for (qsizetype i = 0; i < pArgs.size(); ++i) {
        // For equipment, pAlways has one entry, so i = 0 is organization_name and i = 2 is
        // pOptional[1], name.
        const QString &lColumn = i < pAlways.size() ? pAlways[i] : pOptional[i - pAlways.size()];
        // An empty optional argument puts no condition on its column, so it matches any value; an
        // empty argument of the first group is still compared.
        if (i >= pAlways.size() && pArgs[i].isEmpty())
            continue;
        // The parameter carries the argument's own index, so gaps do no harm. With an organisation
        // and a name only, equipment gets "organization_name = :p0 AND name = :p2", and lBound
        // holds 0 and 2 for the binding loop.
        lConditions << QStringLiteral("%1 = :p%2").arg(lColumn).arg(i);
        lBound << i;
    }
    // Stored order, as a scan of the table gives it, whatever index answers.
    lSQL += lConditions.join(QStringLiteral("\n   AND ")) + QStringLiteral("\n ORDER BY rowid");
    std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
    lQuery->SetSQL(lSQL);
    for (qsizetype i : lBound)
        lQuery->BindText(QStringLiteral("p%1").arg(i), pArgs[i]);
    lQuery->Open();
    // Several rows may match when optional arguments are empty; the one with the lowest rowid
    // wins.
    pCacheUuid = lQuery->Next() ? lQuery->Value(0).toString() : QString();
    lQuery->Close();
    return pCacheUuid;
}

// The organisation is always compared, while each of the other five narrows the search only when
// it is filled in. The fewer are given, the more likely it is that the first of several matches is
// returned.
QString TTessaroITSM::Db_GetEquipmentUUID(const QString &pOrganization, const QString &pEnvironment,
                                          const QString &pName, const QString &pType, const QString &pSubType,
                                          const QString &pStatus)
{
    return Db_Lookup(FGetEquipmentUUID_Args, FGetEquipmentUUID_Uuid,
                     {pOrganization, pEnvironment, pName, pType, pSubType, pStatus}, QStringLiteral("Equipment"),
                     {QStringLiteral("organization_name")},
                     {QStringLiteral("environment_name"), QStringLiteral("name"), QStringLiteral("type_reference"),
                      QStringLiteral("subType"), QStringLiteral("status_reference")});
}

QString TTessaroITSM::Db_GetSapUUID(const QString &pOrganization, const QString &pEnvironment,
                                    const QString &pSystemDescription, const QString &pSystemID)
{
    // The values must stand in the order of the column names that follow: pSystemDescription is
    // compared with description, pSystemID with systemId.
    return Db_Lookup(FGetSapUUID_Args, FGetSapUUID_Uuid, {pOrganization, pEnvironment, pSystemDescription, pSystemID},
                     QStringLiteral("SAP_Systems"), {QStringLiteral("organization_name")},
                     {QStringLiteral("environment_name"), QStringLiteral("description"), QStringLiteral("systemId")});
}

QString TTessaroITSM::DB_GetDatabaseUUID(const QString &pServer, const QString &pInstance)
{
    // The instance goes first, opposite to the parameter order, because description heads the
    // column list. Both columns are in the first group, so an empty server or instance is compared
    // as such and not ignored.
    return Db_Lookup(FGetDatabaseUUID_Args, FGetDatabaseUUID_Uuid, {pInstance, pServer}, QStringLiteral("DB_Instances"),
                     {QStringLiteral("description"), QStringLiteral("equipment_description")}, {});
}

// Empty argument lists are what Db_Lookup takes for never asked, so the next real question of each
// kind goes to the store again. Needed once rows behind a remembered answer have changed.
void TTessaroITSM::Db_ClearLookupCaches()
{
    FGetEquipmentUUID_Args.clear();
    FGetEquipmentUUID_Uuid.clear();
    FGetDatabaseUUID_Args.clear();
    FGetDatabaseUUID_Uuid.clear();
    FGetSapUUID_Args.clear();
    FGetSapUUID_Uuid.clear();
}
