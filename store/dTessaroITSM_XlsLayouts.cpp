// The column maps of the sheets the workbook import recognises, and the
// built-in fingerprint table. Each map lists the statement's columns in order.
#include "store/dTessaroITSM_XlsLayouts.h"

#include "core/dTessaroITSM.h"
#include "core/uCollectorWorkbook.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <memory>

namespace {

using C = tyXlsConv;

// Consecutive sheet columns from pFirst, all read as text.
tyXlsColumns Texts(int pFirst, std::initializer_list<const char *> pNames)
{
    // The running column number advances once per name, so Texts(4, {"description",
    // "type_reference"}) reads cells 4 and 5. A sheet column that is skipped or needs another
    // conversion ends the run, and the caller joins a new one with +. The names are stored as
    // plain pointers, so they must be literals or otherwise outlive the table.
    tyXlsColumns lColumns;
    int lCol = pFirst;
    for (const char *n : pNames)
        lColumns.append({n, lCol++, C::Text});
    return lColumns;
}

// The four used/total port pairs of a node, from sheet column pFirst on.
tyXlsColumns Ports(int pFirst)
{
    // Each pair takes two table columns but a single sheet column: Ports(31) yields eight entries
    // that read cells 31 to 34. A sheet laid out after the ports must therefore count on four
    // cells, not eight.
    tyXlsColumns lColumns;
    int lCol = pFirst;
    for (const char *lPair :
         {"Network_RJ45", "Network_FiberPorts", "Electricity_InputPorts", "Electricity_OutputPorts"}) {
        // The list is static and shared by all calls, and it grows by eight names per call. Only
        // the pointers returned by constData() go into the columns. Growing the list may move the
        // QByteArray objects but not the character buffers they own, so earlier pointers stay
        // valid. Removing or editing an entry would leave a column pointing at freed text.
        static QList<QByteArray> sNames; // keeps the composed names alive for the table's life
        sNames.append(QByteArray(lPair) + "_Used");
        lColumns.append({sNames.last().constData(), lCol, C::Used});
        sNames.append(QByteArray(lPair) + "_Total");
        // The same lCol is used again here on purpose: the cell holds both figures, and the
        // conversion decides which one is taken.
        lColumns.append({sNames.last().constData(), lCol, C::Total});
        ++lCol;
    }
    return lColumns;
}

tyXlsColumns NodeHead()
{
    // Cell 0 feeds both columns: the uuid is stored as it stands and the numeric id is derived
    // from it. The uuid entry comes first, so XlsLayoutHeader labels cell 0 "uuid".
    return {{"uuid", 0, C::Text}, {"id", 0, C::IdOfUuid}};
}

// The node's check counts, written by the configuration sheets beside their row.
const char *kCheckCountsSQL =
    "  UPDATE Equipment\n  SET NbChecks = :NbChecks,\n      NbActiveChecks = :NbActiveChecks\n"
    "  WHERE uuid = :uuid";

// Builds the importer of a configuration sheet, which has two targets: pColumns goes to
// Equipment_Configuration, and the check counts go to Equipment through a second statement.
// pChecks is the sheet column of NbChecks, and NbActiveChecks is read from the cell after it. With
// pChecks 24, as on the server sheet, the counts come from cells 24 and 25, right behind the last
// configuration column at 23.
tyXlsImporter Configuration(const char *pName, const char *pTitle, const tyXlsColumns &pColumns, int pChecks)
{
    tyXlsImporter i;
    i.Name = QLatin1String(pName);
    i.Title = QLatin1String(pTitle);
    i.Table = QStringLiteral("Equipment_Configuration");
    i.Lookup = tyXlsLookup::NodeByEnvironment;
    // Sheet column -1 marks a value that has no cell of its own. Here it is the uuid of the node
    // that the lookup finds, and it is placed ahead of the columns read from the sheet.
    i.Columns = tyXlsColumns{{"uuid", -1, C::FoundUuid}} + pColumns;
    // The placeholders of this statement and the names in AfterColumns must agree: :uuid,
    // :NbChecks and :NbActiveChecks. Renaming one side alone breaks the binding.
    i.AfterSQL = QLatin1String(kCheckCountsSQL);
    i.AfterColumns = {
        {"uuid", -1, C::FoundUuid}, {"NbChecks", pChecks, C::Integer}, {"NbActiveChecks", pChecks + 1, C::Integer}};
    return i;
}

// Builds the importer of a sheet whose rows belong to an object that is already stored. The
// owner's uuid comes from pLookup, not from a cell, so pColumns must not list it again. The maps
// that use NodeByEnvironment start at cell 3, AccountingServers at 4 and AccountingOther at 5; the
// cells before that are not stored by the map. Callers that need another key pass an empty
// pColumns and replace Columns afterwards.
tyXlsImporter Detail(const char *pName, const char *pTitle, const char *pTable, tyXlsLookup pLookup,
                     const tyXlsColumns &pColumns)
{
    tyXlsImporter i;
    i.Name = QLatin1String(pName);
    i.Title = QLatin1String(pTitle);
    i.Table = QLatin1String(pTable);
    i.Lookup = pLookup;
    i.Columns = tyXlsColumns{{"uuid", -1, C::FoundUuid}} + pColumns;
    return i;
}

// Builds the importer of a sheet that carries its own keys, so Lookup keeps its default. pEmptied
// is a list separate from pTable and can name further tables: the checks sheet gives both Checks
// and GroupCheck.
tyXlsImporter Plain(const char *pName, const char *pTitle, const char *pTable, const tyXlsColumns &pColumns,
                    QStringList pEmptied = {})
{
    tyXlsImporter i;
    i.Name = QLatin1String(pName);
    i.Title = QString::fromUtf8(pTitle);
    i.Table = QLatin1String(pTable);
    i.Columns = pColumns;
    i.Emptied = std::move(pEmptied);
    return i;
}

// A sheet of the collector workbook that is recognised and stores nothing.
tyXlsImporter Nothing(const char *pName)
{
    // Table and Columns stay empty. The entry is still needed, because a digest that leads to this
    // name must find an importer in XlsImporterByName instead of a null pointer.
    tyXlsImporter i;
    i.Name = QLatin1String(pName);
    return i;
}

// Looks up a label and falls back to the text itself, so an unknown label or one that is already
// English passes through unchanged. The result refers either to the table's value or to pText, so
// it must not be kept longer than both of them live.
const QString &Tr(const QHash<QString, QString> &pTable, const QString &pText)
{
    const auto it = pTable.constFind(pText);
    return it == pTable.constEnd() ? pText : *it;
}

// One end of a relationship, completed from the stored objects.
struct tyEnd
{
    // These five fields are filled from the sheet row before CompleteStreamNode runs, which then
    // translates Kind and leaves the other four as they are.
    QString Organization, Environment, Name, Description, Kind;
    // In the ids -1 stands for "no match", while a stored object whose id column is NULL gives 0.
    qint64 OrgId = -1, EnvId = -1, KindId = -1;
    QString SubType, Uuid;
};

// Translates the kind of a relationship end and looks for the stored object it names. The kind
// selects the table: DB_Instances, SAP_Systems, or Equipment for everything else. An end that is
// not found raises no error: its texts stay, its uuid and subtype are cleared, and its
// organisation and environment ids become -1. The caller can thus store the relationship in either
// case.
void CompleteStreamNode(TTessaroITSM &pDm, tyEnd &pEnd)
{
    // The kinds must be translated before the comparisons below, which know the English labels
    // only. Left untranslated, "Base de données" would fall through to the Equipment search.
    static const QHash<QString, QString> kKinds = {
        {QStringLiteral("Serveur"), QStringLiteral("Server")},
        {QStringLiteral("Stockage"), QStringLiteral("Storage")},
        {QStringLiteral("Réseau"), QStringLiteral("Network")},
        {QStringLiteral("Base de données"), QStringLiteral("Database")},
        {QStringLiteral("Solution SAP"), QStringLiteral("SAP Solution")},
        {QStringLiteral("Plateforme HCI"), QStringLiteral("HCI")},
    };
    pEnd.Kind = Tr(kKinds, pEnd.Kind);
    auto lQuery = pDm.DB_CreateQuery();
    // Reads an id from the current row, so it may be called only after Next() has returned true.
    // It captures lQuery by reference and serves all three branches.
    const auto lId = [&](const char *pColumn) {
        const QVariant v = lQuery->Value(pColumn);
        return v.isNull() ? qint64(0) : v.toLongLong();
    };
    if (pEnd.Kind == u"Database") {
        // The environment does not count for a database end.
        lQuery->SetSQL(
            QStringLiteral("  SELECT *\n  FROM DB_Instances\n  WHERE organization_name = :organization_name\n"
                           "    -- AND environment_name = :environment_name\n"
                           "    AND description = :description"));
        lQuery->BindText("organization_name", pEnd.Organization);
        lQuery->BindText("description", pEnd.Description);
        lQuery->Open();
        // The kind id is fixed for databases and set before the search, so an instance that is not
        // found still reports 4. An unmatched Equipment end gets -1 instead.
        pEnd.KindId = 4;
        // The environment took no part in the match, so no environment id is claimed even when the
        // instance is found. The environment name from the sheet is still stored beside the -1.
        pEnd.EnvId = -1;
        // The first row wins. The query has no ORDER BY, so when two instances of an organisation
        // share a description, the database decides which one is linked.
        if (lQuery->Next()) {
            pEnd.OrgId = lId("organization_id");
            pEnd.SubType = lQuery->Value("dbDriver").toString();
            pEnd.Uuid = lQuery->Value("uuid").toString();
        } else {
            pEnd.OrgId = -1;
            pEnd.SubType.clear();
            pEnd.Uuid.clear();
        }
    } else if (pEnd.Kind == u"SAP Solution") {
        // An SAP system is matched by organisation, environment and description. The name cell of
        // the sheet is not used in the search, though it is stored with the relationship.
        lQuery->SetSQL(QStringLiteral("  SELECT *\n  FROM SAP_Systems\n  WHERE organization_name = :organization_name\n"
                                      "    AND environment_name = :environment_name\n"
                                      "    AND description = :description"));
        lQuery->BindText("organization_name", pEnd.Organization);
        lQuery->BindText("environment_name", pEnd.Environment);
        lQuery->BindText("description", pEnd.Description);
        lQuery->Open();
        // As with databases, the kind id is set whether or not the system is found.
        pEnd.KindId = 5;
        if (lQuery->Next()) {
            pEnd.OrgId = lId("organization_id");
            pEnd.EnvId = lId("environment_id");
            pEnd.SubType = lQuery->Value("stackType").toString();
            pEnd.Uuid = lQuery->Value("uuid").toString();
        } else {
            pEnd.OrgId = pEnd.EnvId = -1;
            pEnd.SubType.clear();
            pEnd.Uuid.clear();
        }
    } else {
        // This branch takes the servers, storage, network and HCI kinds, and also any text missing
        // from kKinds. Name and description must both match, together with organisation and
        // environment, so an equipment renamed since the sheet was written is not found.
        lQuery->SetSQL(QStringLiteral("  SELECT *\n  FROM Equipment\n  WHERE organization_name = :organization_name\n"
                                      "    AND environment_name = :environment_name\n    AND name = :name\n"
                                      "    AND description = :description"));
        lQuery->BindText("organization_name", pEnd.Organization);
        lQuery->BindText("environment_name", pEnd.Environment);
        lQuery->BindText("name", pEnd.Name);
        lQuery->BindText("description", pEnd.Description);
        lQuery->Open();
        if (lQuery->Next()) {
            pEnd.OrgId = lId("organization_id");
            pEnd.EnvId = lId("environment_id");
            // The kind id comes from the stored row, not from the sheet's label. If the two
            // disagree, the relationship holds the label of the sheet and the id of the equipment.
            pEnd.KindId = lId("type_id");
            pEnd.SubType = lQuery->Value("subType").toString();
            pEnd.Uuid = lQuery->Value("uuid").toString();
        } else {
            // With no match even the kind id is unknown here, because this branch has no fixed
            // number to fall back on.
            pEnd.OrgId = pEnd.EnvId = pEnd.KindId = -1;
            pEnd.SubType.clear();
            pEnd.Uuid.clear();
        }
    }
    // The query is closed last because each branch reads its values straight from the open row.
    lQuery->Close();
}

// Builds the importer whose columns are all computed: no entry names a sheet cell, and CustomRow
// supplies the values by column name. As a consequence XlsLayoutHeader can only return
// placeholders such as "c0" and "c1" for this sheet.
tyXlsImporter Relationships()
{
    tyXlsImporter i;
    i.Name = QStringLiteral("XLS_Import_36_Relationships_2025_11");
    i.Title = QStringLiteral("infrastructure_wiring_connections - Relationships");
    i.Table = QStringLiteral("Relationships");
    i.Emptied = {QStringLiteral("Relationships")};
    // The two passes produce 21 columns: ten for the upstream end, then Relationship, then ten for
    // the downstream end.
    for (const char *lSide : {"UpstreamNode", "DownstreamNode"}) {
        static QList<QByteArray> sNames; // keeps the composed names alive for the table's life
        for (const char *lColumn :
             {"Organization_Id", "Organization_Name", "Environment_Id", "Environment_Name", "Node_Type_Id",
              "Node_Type_Reference", "Node_SubType", "Node_Name", "Node_Description", "Uuid"}) {
            // The composed names must equal the keys that CustomRow writes, for example
            // "UpstreamNode" + "_" + "Uuid" against pSide + "_Uuid". Change a column name in both
            // places or its value no longer reaches its column.
            sNames.append(QByteArray(lSide) + '_' + lColumn);
            i.Columns.append({sNames.last().constData(), -1, C::Computed});
        }
        // Only the first pass adds the relation, which places it between the two ends.
        if (qstrcmp(lSide, "UpstreamNode") == 0)
            i.Columns.append({"Relationship", -1, C::Computed});
    }
    // The function captures nothing and gets the data module and the row as arguments, so it can
    // be kept in the static importer table and called for any import.
    i.CustomRow = [](TTessaroITSM &pDm, const TXlsRow &pRow, QVariantHash &pValues) {
        // The relations are stored in English. A label missing from this table is stored as it is
        // written in the sheet.
        static const QHash<QString, QString> kRelations = {
            {QStringLiteral("Exécute"), QStringLiteral("Runs")},
            {QStringLiteral("Héberge"), QStringLiteral("Hosts")},
            {QStringLiteral("Contient"), QStringLiteral("Contains")},
            {QStringLiteral("Utilise"), QStringLiteral("Uses")},
            {QStringLiteral("Impacte"), QStringLiteral("Impacts")},
            {QStringLiteral("Sauvegarde"), QStringLiteral("Backs up")},
            {QStringLiteral("Synchronisé avec"), QStringLiteral("Synchronized with")},
            {QStringLiteral("Réplique de"), QStringLiteral("Replica of")},
            {QStringLiteral("En cluster avec"), QStringLiteral("Clustered with")},
            {QStringLiteral("Surveille"), QStringLiteral("Monitors")},
            {QStringLiteral("Alimente"), QStringLiteral("Powers")},
            {QStringLiteral("Connecté à (Fibre)"), QStringLiteral("Connected to (Fiber)")},
            {QStringLiteral("Connecté à (RJ45)"), QStringLiteral("Connected to (RJ45)")},
            {QStringLiteral("Fournit"), QStringLiteral("Provides")},
            {QStringLiteral("Virtualise"), QStringLiteral("Virtualizes")},
        };
        // Reads one end from five neighbouring cells: organisation, environment, name, description
        // and kind. With pFirst 10 these are cells 10 to 14. pSide supplies the prefix of the
        // keys, so both ends share this code.
        const auto lEnd = [&](int pFirst, const QString &pSide) {
            tyEnd e;
            e.Organization = pRow.Cell(pFirst);
            e.Environment = pRow.Cell(pFirst + 1);
            e.Name = pRow.Cell(pFirst + 2);
            e.Description = pRow.Cell(pFirst + 3);
            e.Kind = pRow.Cell(pFirst + 4);
            // This must run before the values are written: it replaces Kind with its English label
            // and fills the ids, the subtype and the uuid.
            CompleteStreamNode(pDm, e);
            pValues[pSide + QStringLiteral("_Organization_Id")] = e.OrgId;
            pValues[pSide + QStringLiteral("_Organization_Name")] = e.Organization;
            pValues[pSide + QStringLiteral("_Environment_Id")] = e.EnvId;
            pValues[pSide + QStringLiteral("_Environment_Name")] = e.Environment;
            pValues[pSide + QStringLiteral("_Node_Type_Id")] = e.KindId;
            pValues[pSide + QStringLiteral("_Node_Type_Reference")] = e.Kind;
            pValues[pSide + QStringLiteral("_Node_SubType")] = e.SubType;
            pValues[pSide + QStringLiteral("_Node_Name")] = e.Name;
            pValues[pSide + QStringLiteral("_Node_Description")] = e.Description;
            pValues[pSide + QStringLiteral("_Uuid")] = e.Uuid;
        };
        lEnd(0, QStringLiteral("UpstreamNode"));
        lEnd(10, QStringLiteral("DownstreamNode"));
        // The relation sits in cell 6, between the upstream cells 0 to 4 and the downstream cells
        // 10 to 14. The remaining cells in between are not read here.
        pValues[QStringLiteral("Relationship")] = Tr(kRelations, pRow.Cell(6));
    };
    return i;
}

// Builds the whole importer table, one entry per kind of sheet. Entries are found by Name, not by
// position, so their order in the vector carries no meaning for XlsImporterByName. Names must be
// unique, since the first match is returned. The sheet numbers are zero-based and have to follow
// the real layout: one column added to a sheet shifts every number after it.
QVector<tyXlsImporter> MakeImporters()
{
    using L = tyXlsLookup;
    QVector<tyXlsImporter> v;

    // Two cells are used twice. Cell 3 gives both name and the cleaned form of it, and cell 30
    // gives both dataCenter_name, the last of the twelve texts that start at 19, and
    // rack_description. The ports follow in cells 31 to 34.
    tyXlsImporter lServers = Plain(
        "XLS_Import_00_Server_Servers_2025_9", "infrastructure_nodes_server - Servers", "Equipment",
        NodeHead() + Texts(1, {"organization_name", "environment_name", "name"}) +
            tyXlsColumns{{"cleanName", 3, C::CleanName}} +
            Texts(4, {"description", "type_reference", "subType", "status_reference"}) +
            Texts(9, {"externalReference", "os", "SystemEdition", "SystemVersion", "SystemType", "ProcessorType"}) +
            tyXlsColumns{{"ProcessorSpeed", 15, C::Integer},
                         {"ProcessorCores", 16, C::Integer},
                         {"Memory", 17, C::Decimal},
                         {"Storage", 18, C::Decimal}} +
            Texts(19,
                  {"notes", "supplier_name", "brand", "model", "serialNumber", "Warranty", "AcquisitionDate",
                   "RenewalDate", "RenewalNotification", "technicalNotes", "location_description", "dataCenter_name"}) +
            tyXlsColumns{{"rack_description", 30, C::Text}} + Ports(31));
    // Cell 8 is the gap between status_reference at 7 and externalReference at 9: the tags are
    // handled apart from the table's own columns. The field has to be set before append(), which
    // stores a copy.
    lServers.TagsColumn = 8;
    v.append(lServers);

    // The thirteen texts fill cells 4 to 16. The accounting sheet of the other equipment stores
    // the same columns in the same table but starts one cell later and uses another lookup, so the
    // two maps can't be exchanged.
    v.append(
        Detail("XLS_Import_01_Equipment_Accounting_2025_9", "infrastructure_nodes_server - Accounting",
               "Equipment_Accounting", L::AccountingServers,
               Texts(4, {"serialNumber", "assetReference", "invoiceReference", "invoiceDate", "orderReference",
                         "amortizationStart", "amortizationDuration", "amortizationEnd", "amortizationLast",
                         "invoiceAmount", "amortizationDoneAmount", "amortizationToGoAmount", "accountingNotes"})));
    // The protection states and dates are all kept as text, in cells 3 to 11.
    v.append(
        Detail("XLS_Import_02_Server_Security_2025_9", "infrastructure_nodes_server - Security", "Equipment_Security",
               L::NodeByEnvironment,
               Texts(3, {"FirewallDomain", "FirewallPublic", "FirewallPrivate", "AntivirusStatus", "AntivirusLastScan",
                         "AntivirusLastUpdateDate", "SystemLastUpdate", "BitLockerStatusON", "BitLockerStatusOFF"})));
    v.append(Detail("XLS_Import_03_Equipment_IpAddresses_2025_9", "IP addresses", "Equipment_IpAddresses",
                    L::NodeByEnvironment,
                    Texts(3, {"IpAddress", "Netmask", "Gateway", "Description", "PublicIp", "Vlan"})));
    // Speed is a number in the middle of text columns, which is why the run is split: texts in 3
    // and 4, the integer in 5, texts again from 6 to 12.
    v.append(Detail("XLS_Import_04_Server_NetworkInterfaces_2025_9", "infrastructure_nodes_server - Network interfaces",
                    "Equipment_NetworkInterfaces", L::NodeByEnvironment,
                    Texts(3, {"Description", "Type"}) + tyXlsColumns{{"Speed", 5, C::Integer}} +
                        Texts(6, {"MacAddress", "Status", "IpAddress", "Netmask", "Gateway", "PublicIp", "Vlan"})));
    // Id is an ordinary integer cell here. The link to the server is the uuid column that Detail
    // adds.
    v.append(Detail("XLS_Import_05_Server_Processors_2025_9", "infrastructure_nodes_server - Processors",
                    "Equipment_Processors", L::NodeByEnvironment,
                    tyXlsColumns{{"Type", 3, C::Text},
                                 {"ClockSpeed", 4, C::Integer},
                                 {"NumberOfCores", 5, C::Integer},
                                 {"Id", 6, C::Integer}}));
    // SlotNumber is read as text in spite of its name, so a slot label that is not a number does
    // no harm.
    v.append(Detail(
        "XLS_Import_06_Server_Memory_2025_9", "infrastructure_nodes_server - Memory", "Equipment_Memory",
        L::NodeByEnvironment,
        tyXlsColumns{
            {"Type", 3, C::Text}, {"Speed", 4, C::Integer}, {"Capacity", 5, C::Integer}, {"SlotNumber", 6, C::Text}}));
    // The four texts end at cell 6, and the two numbers follow in 7 and 8.
    v.append(Detail("XLS_Import_07_Server_PhysicalDisks_2025_9", "infrastructure_nodes_server - Physical disks",
                    "Equipment_PhysicalDisks", L::NodeByEnvironment,
                    Texts(3, {"Type", "brand", "Model", "serialNumber"}) +
                        tyXlsColumns{{"Capacity", 7, C::Integer}, {"BlockSize", 8, C::Integer}}));
    // The sizes Capacity, FreeSpace and UsedSpace are stored as text, and only the two percentages
    // are integers. UsedSpace lies between the percentages in cell 9, so the columns after the
    // first run are listed one by one.
    v.append(Detail("XLS_Import_08_Server_LogicalDisks_2025_9", "infrastructure_nodes_server - Logical disks",
                    "Equipment_LogicalDisks", L::NodeByEnvironment,
                    Texts(3, {"MountPoint", "Device", "FileSystem", "Capacity", "FreeSpace"}) +
                        tyXlsColumns{{"FreeSpacePCent", 8, C::Integer},
                                     {"UsedSpace", 9, C::Text},
                                     {"UsedSpacePCent", 10, C::Integer}}));
    v.append(Detail("XLS_Import_09_Server_Updates_2025_9", "infrastructure_nodes_server - Updates", "Equipment_Updates",
                    L::NodeByEnvironment, Texts(3, {"Name", "Version", "Publisher", "Size", "InstallationDate"})));
    // The widest of the configuration maps: cells 3 to 23 without a gap, then the check counts at
    // 24 and 25. The last argument must move along whenever a column is inserted before it.
    v.append(Configuration("XLS_Import_10_Server_Configuration_2025_9", "infrastructure_nodes_server - Configuration",
                           tyXlsColumns{{"inventoryEnabled", 3, C::YesWord},
                                        {"metricsEnabled", 4, C::YesWord},
                                        {"monitoringEnabled", 5, C::YesWord}} +
                               Texts(6, {"EngineName", "dnsName", "AvailabilityCheck", "ParentNode", "username",
                                         "connectionType", "sshKey_description"}) +
                               tyXlsColumns{{"useSsl", 13, C::YesWord},
                                            {"relaxSsl", 14, C::YesWord},
                                            {"connectionTimeout", 15, C::Integer},
                                            {"port", 16, C::Integer},
                                            {"ClusterOption", 17, C::YesWord},
                                            {"snmpPort", 18, C::Integer},
                                            {"snmpCommunity", 19, C::Text},
                                            {"snmpVersion", 20, C::Integer}} +
                               Texts(21, {"snmpAuthProtocol", "snmpAuthUsername", "snmpPrivacyProtocol"}),
                           24));

    // Network nodes: the operating system comes before the status here.
    tyXlsImporter lNodes =
        Plain("XLS_Import_11_Equipment_Nodes_2025_9", "infrastructure_nodes_network - Network nodes", "Equipment",
              NodeHead() +
                  Texts(1, {"organization_name", "environment_name", "name", "description", "type_reference", "subType",
                            "os", "status_reference"}) +
                  Texts(10, {"externalReference", "notes", "supplier_name", "brand", "model", "serialNumber",
                             "Warranty", "AcquisitionDate", "RenewalDate", "RenewalNotification", "technicalNotes",
                             "location_description", "dataCenter_name"}) +
                  tyXlsColumns{{"rack_description", 22, C::Text}} + Ports(23));
    // The tags again fill the gap in the map, here cell 9 between status_reference at 8 and
    // externalReference at 10. Unlike the server map, this one has no cleanName column.
    lNodes.TagsColumn = 9;
    v.append(lNodes);

    // Here the thirteen texts start at cell 5 and end at 17, one cell later than on the server
    // sheet.
    v.append(
        Detail("XLS_Import_12_Equipment_Accounting_2025_9", "Accounting", "Equipment_Accounting", L::AccountingOther,
               Texts(5, {"serialNumber", "assetReference", "invoiceReference", "invoiceDate", "orderReference",
                         "amortizationStart", "amortizationDuration", "amortizationEnd", "amortizationLast",
                         "invoiceAmount", "amortizationDoneAmount", "amortizationToGoAmount", "accountingNotes"})));
    // This sheet has no inventoryEnabled, SSL or cluster columns, so the numbers differ from the
    // server configuration from cell 3 on. Its check counts are in cells 20 and 21.
    v.append(Configuration("XLS_Import_13_Network_Configuration_2025_9", "infrastructure_nodes_network - Configuration",
                           tyXlsColumns{{"metricsEnabled", 3, C::YesWord}, {"monitoringEnabled", 4, C::YesWord}} +
                               Texts(5, {"EngineName", "dnsName", "AvailabilityCheck", "ParentNode", "username",
                                         "connectionType", "sshKey_description"}) +
                               tyXlsColumns{{"connectionTimeout", 12, C::Integer},
                                            {"port", 13, C::Integer},
                                            {"snmpPort", 14, C::Integer},
                                            {"snmpCommunity", 15, C::Text},
                                            {"snmpVersion", 16, C::Integer}} +
                               Texts(17, {"snmpAuthProtocol", "snmpAuthUsername", "snmpPrivacyProtocol"}),
                           20));
    // Of the three switches at the start of the server sheet only monitoringEnabled is present,
    // which moves the remaining columns one cell left of the network sheet. The counts are in 19
    // and 20.
    v.append(Configuration("XLS_Import_15_Equipment_Configuration_2025_9",
                           "infrastructure_nodes_storage - Configuration",
                           tyXlsColumns{{"monitoringEnabled", 3, C::YesWord}} +
                               Texts(4, {"EngineName", "dnsName", "AvailabilityCheck", "ParentNode", "username",
                                         "connectionType", "sshKey_description"}) +
                               tyXlsColumns{{"connectionTimeout", 11, C::Integer},
                                            {"port", 12, C::Integer},
                                            {"snmpPort", 13, C::Integer},
                                            {"snmpCommunity", 14, C::Text},
                                            {"snmpVersion", 15, C::Integer}} +
                               Texts(16, {"snmpAuthProtocol", "snmpAuthUsername", "snmpPrivacyProtocol"}),
                           19));

    // Custom nodes have neither subType nor os, so status_reference is already at cell 6 and the
    // tags at 7. As with the other nodes, dataCenter_name and rack_description share a cell, here
    // 20, and the ports start right after it.
    tyXlsImporter lCustom =
        Plain("XLS_Import_14_Custom_Nodes_2025_9", "infrastructure_nodes_custom - Nodes", "Equipment",
              NodeHead() +
                  Texts(1, {"organization_name", "environment_name", "name", "description", "type_reference",
                            "status_reference"}) +
                  Texts(8, {"externalReference", "notes", "supplier_name", "brand", "model", "serialNumber", "Warranty",
                            "AcquisitionDate", "RenewalDate", "RenewalNotification", "technicalNotes",
                            "location_description", "dataCenter_name"}) +
                  tyXlsColumns{{"rack_description", 20, C::Text}} + Ports(21));
    lCustom.TagsColumn = 7;
    v.append(lCustom);

    // Cell 4 is left out of the map and cell 6 holds the tags, hence the breaks around
    // equipment_description. organization_name and environment_name are not columns of this sheet:
    // they reach DB_Instances through the statement that belongs to the databases sheet.
    tyXlsImporter lInstances =
        Plain("XLS_Import_20_Databases_Instances_2025_9", "infrastructure_databases - Instances", "DB_Instances",
              tyXlsColumns{{"uuid", 0, C::Text}, {"id", 0, C::IdOfUuid}} +
                  Texts(1, {"description", "dbDriver", "externalReference"}) +
                  tyXlsColumns{{"equipment_description", 5, C::Text}} +
                  Texts(7, {"connectionOption", "remarks", "connectionType", "username"}) +
                  tyXlsColumns{{"port", 11, C::IntOrMinus1},
                               {"jdbcUrl", 12, C::Text},
                               {"monitoringEnabled", 13, C::YesWord},
                               {"metricsEnabled", 14, C::YesWord}} +
                  Texts(15, {"metricsLastUpdateTimestamp", "lastUpdateUser", "lastUpdateTimestamp", "creationUser",
                             "creationTimestamp"}));
    lInstances.TagsColumn = 6;
    // This is the only importer in the table that asks for an update by uuid, and the uuid it
    // needs is read from cell 0.
    lInstances.UpdateByUuid = true;
    v.append(lInstances);

    tyXlsImporter lDatabases = Detail("XLS_Import_21_Databases_Databases_2025_9",
                                      "infrastructure_databases - Databases", "DB_Databases", L::DatabaseInstance, {});
    // Replaces the columns that Detail prepared, including the leading uuid: these rows refer to
    // their instance by its id. Cells 0 and 1 are missing on purpose, as they are used by the
    // statement below and not stored in DB_Databases.
    lDatabases.Columns = {{"dbServer_id", -1, C::FoundId},
                          {"dbServer_description", 2, C::Text},
                          {"id", -1, C::MinusOne},
                          {"name", 3, C::Text}};
    // An instance that already has an organisation or environment keeps them.
    lDatabases.AfterSQL = QStringLiteral("  UPDATE DB_Instances\n     SET organization_name = :organization_name,\n"
                                         "         environment_name  = :environment_name\n   WHERE uuid = :uuid\n"
                                         "     AND organization_name IS NULL\n     AND environment_name IS NULL");
    // The names match the placeholders of AfterSQL. The uuid is that of the instance found for the
    // row, so each database row offers its organisation and environment to its own instance.
    lDatabases.AfterColumns = {
        {"organization_name", 0, C::Text}, {"environment_name", 1, C::Text}, {"uuid", -1, C::FoundUuid}};
    v.append(lDatabases);

    // Cell 8 holds the tags and cell 11 is not mapped. From 21 on, 29 texts run to cell 49.
    // Figures such as dbSize and dialogUsersCount are among them and are therefore stored as
    // written.
    tyXlsImporter lSap =
        Plain("XLS_Import_30_SAP_Solutions_2025_9", "infrastructure_sap_systems - SAP solutions", "SAP_Systems",
              NodeHead() +
                  Texts(1, {"organization_name", "environment_name", "systemId", "description", "stackType",
                            "externalReference", "infrastructureMode"}) +
                  Texts(9, {"abapCentralService_name", "javaCentralService_name"}) +
                  tyXlsColumns{{"monitoringEnabled", 12, C::YesWord},
                               {"inventoryEnabled", 13, C::YesWord},
                               {"engine_description", 14, C::Text},
                               {"username", 15, C::Text},
                               {"clientId", 16, C::Text},
                               {"logonGroupEnabled", 17, C::YesWord},
                               {"logonGroupPort", 18, C::IntOrMinus1},
                               {"logonGroup", 19, C::Text},
                               {"sncEnabled", 20, C::YesWord}} +
                  Texts(21, {"sncSecurityLevel",
                             "sncMyName",
                             "sncPartnerName",
                             "ConnectionDBCO",
                             "remarks",
                             "lastInventoryUser",
                             "lastInventoryTimestamp",
                             "lastInventoryMessage",
                             "componentsVersion",
                             "installationNumber",
                             "licenceExpiry",
                             "dialogUsersCount",
                             "unicode",
                             "kernelRelease",
                             "kernelCompiled",
                             "kernelPatchLevel",
                             "abapLoadVersion",
                             "cuaLoadVersion",
                             "kind",
                             "rsyn",
                             "dbType",
                             "dbRelease",
                             "dbName",
                             "dbSize",
                             "dbHost",
                             "dbOwner",
                             "dbLibrary",
                             "supportedDatabases",
                             "supportedSapVersions"}));
    lSap.TagsColumn = 8;
    v.append(lSap);

    // The instance number is kept as written: "00" stays "00".
    v.append(Plain("XLS_Import_31_SAP_Instances_2025_9", "infrastructure_sap_systems - SAP Instances", "SAP_Instances",
                   {{"system_id", 0, C::IdOfUuid},
                    {"system_description", 4, C::Text},
                    {"equipment_name", 5, C::Text},
                    {"systemNumber", 7, C::Text},
                    {"javaPort", 8, C::IntOrMinus1},
                    {"javaCheckPort", 9, C::IntOrMinus1}}));

    // Components belong to an SAP system and not to a node, so Detail's uuid column is replaced by
    // the found id. The sheet gives components no number of their own, so the row number serves as
    // id.
    tyXlsImporter lComponents = Detail("XLS_Import_32_SAP_Components_2025_9", "infrastructure_sap_systems - Components",
                                       "SAP_Components", L::SapSystem, {});
    lComponents.Columns = tyXlsColumns{{"sap_id", -1, C::FoundId}, {"id", -1, C::RowNumber}} +
                          Texts(4, {"name", "description", "supportPackage", "version", "level"});
    v.append(lComponents);

    // Here the uuid is the only key and no id is derived from it, which is why NodeHead is not
    // used. The tags are in cell 7, between Mode and Connector.
    tyXlsImporter lApps = Plain(
        "XLS_Import_35_App_Apps_2025_9", "infrastructure_nodes_app - Apps", "Application",
        Texts(0, {"uuid", "organization_name", "environment_name", "description", "subType", "externalReference",
                  "Mode"}) +
            Texts(8, {"Connector", "EngineName"}) +
            tyXlsColumns{{"monitoringEnabled", 10, C::YesWord}, {"NbChecks", 11, C::Integer}, {"notes", 12, C::Text}});
    lApps.TagsColumn = 7;
    v.append(lApps);

    v.append(Relationships());

    // The id comes from the row number, so it depends on the order of the sheet and says nothing
    // about an earlier import. The texts are interrupted wherever a yes/no word or the hour format
    // needs a conversion: cells 7, 18, 20 and 23. No table is listed as emptied, unlike for the
    // operators below.
    v.append(
        Plain("XLS_Import_40_EndUsers_2025_9", "administration_end-users - End-users", "EndUsers",
              tyXlsColumns{{"id", -1, C::RowNumber}} +
                  Texts(0, {"organization_name", "department_name", "GeographicalSite", "firstName", "lastName",
                            "Manager", "position"}) +
                  tyXlsColumns{{"VIP", 7, C::YesWord}} +
                  Texts(8, {"email", "Phone", "CellPhone", "SystemUser", "externalReference", "PhoneIdentificationCode",
                            "remarks", "status", "login", "authenticationService_description"}) +
                  tyXlsColumns{{"twoFactorAuthActive", 18, C::YesWord},
                               {"profile_description", 19, C::Text},
                               {"InventoryMobileApp", 20, C::YesWord},
                               {"language", 21, C::Text},
                               {"dateFormat", 22, C::Text},
                               {"hourFormat", 23, C::HourFormat}} +
                  Texts(24, {"timeZone", "lastConnectionTimestamp", "lastUpdateTimestamp", "lastUpdateUser",
                             "notificationEmail"})));
    // Cells 0 to 8 are texts. The phone and fax numbers are among them, so leading zeros and plus
    // signs are kept.
    v.append(Plain(
        "XLS_Import_41_GeographicalSites_2025_9", "administration_locations - Geographical sites", "Locations",
        Texts(0, {"organization_name", "name", "address", "zipCode", "City", "Country", "Phone", "Fax", "remarks"}) +
            tyXlsColumns{{"NbAssignedEndUsers", 9, C::Integer}}));
    // The texts start at cell 1, as cell 0 is not mapped and the id is the row number. The service
    // desk columns from 21 to 27 describe the same person in a second role, with an organisation,
    // profile and VIP flag of their own. The map ends at cell 32.
    v.append(Plain("XLS_Import_42_Operators_2025_9", "administration_operators - Operators", "Operators",
                   tyXlsColumns{{"id", -1, C::RowNumber}} +
                       Texts(1, {"OperatorType", "description", "firstName", "lastName", "position", "email",
                                 "phoneNumber", "mobileNumber", "externalReference", "remarks", "status", "login",
                                 "authenticationService_Description"}) +
                       tyXlsColumns{{"twoFactorAuthActive", 14, C::YesWord}} +
                       Texts(15, {"profile_Description", "language", "dateFormat"}) +
                       tyXlsColumns{{"hourFormat", 18, C::HourFormat},
                                    {"timeZone", 19, C::Text},
                                    {"notificationEmail", 20, C::Text},
                                    {"serviceDeskAccess", 21, C::YesWord}} +
                       Texts(22, {"serviceDeskOrganization_name", "department_name", "serviceDeskProfile_Description",
                                  "site_name", "manager_name"}) +
                       tyXlsColumns{{"serviceDeskVIP", 27, C::YesWord}} +
                       Texts(28, {"lastConnectionTimestamp", "creationTimestamp", "creationUser", "lastUpdateTimestamp",
                                  "lastUpdateUser"}),
                   {QStringLiteral("Operators")}));
    // This sheet and the operators sheet of the teams fill the same table from opposite sides: the
    // team name is in cell 2 here and in cell 0 there. Both also name Operators_Teams as a table
    // to empty.
    v.append(Plain("XLS_Import_43_OperatorsTeams_2025_9", "administration_operators - Teams", "Operators_Teams",
                   Texts(0, {"Operator_firstName", "Operator_lastName", "Team_name"}),
                   {QStringLiteral("Operators_Teams")}));
    v.append(Plain(
        "XLS_Import_44_Teams_2025_9", "administration_teams - Teams", "Teams",
        tyXlsColumns{{"id", -1, C::RowNumber}} +
            Texts(0, {"name", "remarks", "creationTimestamp", "creationUser", "lastUpdateTimestamp", "lastUpdateUser"}),
        {QStringLiteral("Teams")}));
    // A pure link table: the organisation and the team are stored by name, not by id.
    v.append(Plain("XLS_Import_45_TeamsOrganizations_2025_9", "administration_teams - Organizations",
                   "Organizations_Teams", Texts(0, {"organization_name", "name"}),
                   {QStringLiteral("Organizations_Teams")}));
    // The same three columns as in the operators' teams sheet, but with the team first, which is
    // why a map of its own is needed.
    v.append(Plain("XLS_Import_46_TeamsOperators_2025_9", "administration_teams - Operators", "Operators_Teams",
                   Texts(0, {"Team_name", "Operator_firstName", "Operator_lastName"}),
                   {QStringLiteral("Operators_Teams")}));

    // RowID is the row number, while checkId and parentId are the numbers written in the sheet.
    // The 26 texts run from cell 5 to 30. Status, severity and similar columns arrive as labels,
    // which the step set in After turns into codes once the rows are stored.
    tyXlsImporter lChecks = Plain("XLS_Import_50_Checks_2025_9", "checks - Export - Monitoring checks", "Checks",
                                  tyXlsColumns{{"RowID", -1, C::RowNumber},
                                               {"checkId", 0, C::Integer},
                                               {"parentId", 1, C::Integer},
                                               {"dependencyType", 2, C::Text},
                                               {"status", 3, C::Text},
                                               {"displayCount", 4, C::Integer}} +
                                      Texts(5, {"organization_name",
                                                "environment_reference",
                                                "equipment_type",
                                                "equipment_name",
                                                "EquipmentStatus",
                                                "CheckType",
                                                "subject",
                                                "Details",
                                                "schedule_description",
                                                "applications",
                                                "Notes",
                                                "firstThreshold_message",
                                                "firstThreshold_severity",
                                                "firstThreshold_team_name",
                                                "firstThreshold_notification_description",
                                                "secondThreshold_message",
                                                "secondThreshold_severity",
                                                "secondThreshold_team_name",
                                                "secondThreshold_notification_description",
                                                "actionDocument_name",
                                                "escalationDocument_name",
                                                "engine_description",
                                                "lastResultMessage",
                                                "lastResultTimestamp",
                                                "lastUpdateUser",
                                                "lastUpdateTimestamp"}),
                                  {QStringLiteral("Checks"), QStringLiteral("GroupCheck")});
    // The labels become codes; the service download's table is left alone.
    lChecks.After = [](TTessaroITSM &pDm) { pDm.Db_CleanTableChecks(false); };
    lChecks.CheckRows = true;
    v.append(lChecks);

    v.append(Nothing("XLS_Import_90_GetMoreInfos"));
    // Two identifying columns are read from separate cells here: the uuid from 0 and the id from
    // 1. Elsewhere in this table an id is derived from the uuid's own cell.
    tyXlsImporter lProperties =
        Plain("XLS_Import_91_GetInstanceProperties", "GetMoreInfos - GetInstanceProperties", "GetInstanceProperties",
              {{"uuid", 0, C::Text},
               {"id", 1, C::IdOrMinus1},
               {"Property", 2, C::Text},
               {"Type", 3, C::Text},
               {"Value", 4, C::Text}});
    // Copying Table keeps the two names equal, so the rows removed per uuid are those of the table
    // being filled. Assign it again if Table is changed later.
    lProperties.DeletePerUuid = lProperties.Table;
    v.append(lProperties);
    // InstanceNr is read as a number, so "00" becomes 0 here, unlike systemNumber of the SAP
    // instances, which stays text. StartPriority can have a fraction such as 0.3 and therefore
    // needs the decimal conversion.
    tyXlsImporter lInstanceList =
        Plain("XLS_Import_92_GetSystemInstanceList", "GetMoreInfos - GetSystemInstanceList", "GetSystemInstanceList",
              {{"uuid", 0, C::Text},
               {"id", 1, C::IdOrMinus1},
               {"Hostname", 2, C::Text},
               {"InstanceNr", 3, C::Integer},
               {"httpPort", 4, C::Integer},
               {"httpsPort", 5, C::Integer},
               {"StartPriority", 6, C::Decimal},
               {"Features", 7, C::Text},
               {"Dispstatus", 8, C::Text}});
    lInstanceList.DeletePerUuid = lInstanceList.Table;
    v.append(lInstanceList);
    // These sheets have digests in the fingerprint table, so each needs an entry although none of
    // their rows are stored.
    for (const char *n : {"XLS_Import_93_GetProcessList", "XLS_Import_94_GetVersionInfo",
                          "XLS_Import_95_GetAccessPointList", "XLS_Import_96_J2EEGetComponentList"})
        v.append(Nothing(n));
    return v;
}

} // namespace

const QString &TXlsRow::Cell(int pCol) const
{
    // The function returns a reference, so the empty result needs an object that outlives the
    // call. A row shorter than the map reads as empty cells, and so does the column number -1:
    // with 10 cells, Cell(10) and Cell(-1) both return this string.
    static const QString kEmpty;
    return pCol >= 0 && pCol < FCells.size() ? FCells[pCol] : kEmpty;
}

const QVector<tyXlsImporter> &XlsImporters()
{
    // Built on the first call and constant from then on. C++ runs such an initialisation once even
    // when several threads arrive together, which also protects the static name lists that
    // MakeImporters fills. The pointers that XlsImporterByName hands out stay valid because the
    // vector is not changed afterwards.
    static const QVector<tyXlsImporter> kImporters = MakeImporters();
    return kImporters;
}

// Finds an importer by its exact name, including upper and lower case. An unknown name gives a
// null pointer, so callers have to test the result. The pointer belongs to the static table and
// must not be deleted.
const tyXlsImporter *XlsImporterByName(const QString &pName)
{
    for (const tyXlsImporter &i : XlsImporters())
        if (i.Name == pName)
            return &i;
    return nullptr;
}

// The layouts of the service's exports and of the collector workbook. The
// service's header texts are its own: only these digests of them are known.
const QVector<tyXlsFingerprint> &XlsFingerprints()
{
    // Several digests may lead to one importer: most names have two, and the network nodes map has
    // four. The names are plain text that the compiler does not compare with MakeImporters, so a
    // misspelt one builds without complaint and only shows when XlsImporterByName returns null.
    // When an importer is renamed, change its entries here too.
    static const QVector<tyXlsFingerprint> kTable = {
        {"d2f977ccc8375362051684aa6d33544e", "XLS_Import_00_Server_Servers_2025_9"},
        {"3a4f61baaff68bf8161cf4e6a91144a1", "XLS_Import_00_Server_Servers_2025_9"},
        {"fc5bc16b5d619ffd531088613e090d06", "XLS_Import_01_Equipment_Accounting_2025_9"},
        {"9d63b21e27a0c344613a19cacd164a05", "XLS_Import_01_Equipment_Accounting_2025_9"},
        {"b2fb978fa3ec3a2c4fe779da4f414885", "XLS_Import_02_Server_Security_2025_9"},
        {"62705bd57bcf2e2dc0b21a0ec37fa2de", "XLS_Import_02_Server_Security_2025_9"},
        {"ccb4912b35261e2280355d72946d72e4", "XLS_Import_03_Equipment_IpAddresses_2025_9"},
        {"fff6a50232234f771dd4eb10e6ce5102", "XLS_Import_03_Equipment_IpAddresses_2025_9"},
        {"adbd9b1c93824cd6047e5ce1736f7dce", "XLS_Import_04_Server_NetworkInterfaces_2025_9"},
        {"4fa44cc52f4143e8bf48ee99488faf18", "XLS_Import_04_Server_NetworkInterfaces_2025_9"},
        {"554378dfe490ade93064c8c4ac7456b3", "XLS_Import_05_Server_Processors_2025_9"},
        {"b8c8b766619e3359e2bf70808246c18f", "XLS_Import_05_Server_Processors_2025_9"},
        {"93820fa22f8c8f85102ae85cf2ebaf73", "XLS_Import_06_Server_Memory_2025_9"},
        {"8157fad2d02f2ed0bebf089d043ea800", "XLS_Import_06_Server_Memory_2025_9"},
        {"da71d73d71ce6ba1dbbb92f457912464", "XLS_Import_07_Server_PhysicalDisks_2025_9"},
        {"e7b70466cf1ba1b33633bef69595a98d", "XLS_Import_07_Server_PhysicalDisks_2025_9"},
        {"c9fd3a43a74d81fda984c44dd39ac416", "XLS_Import_08_Server_LogicalDisks_2025_9"},
        {"6703c46f49bf4c349abfa0f3b9c9fcad", "XLS_Import_08_Server_LogicalDisks_2025_9"},
        {"93365c753bea67ce58f7c177f2b3164a", "XLS_Import_09_Server_Updates_2025_9"},
        {"a7fa5860dd30b40a5ad98387d04411c6", "XLS_Import_09_Server_Updates_2025_9"},
        {"bf5e9b1f3ac2162a3f8f054bfee20e8e", "XLS_Import_10_Server_Configuration_2025_9"},
        {"3dcc9ea835508e8220c5e5cba6b8a19d", "XLS_Import_10_Server_Configuration_2025_9"},
        {"9542517ed7ace9f442d0a817eeb8cd40", "XLS_Import_11_Equipment_Nodes_2025_9"},
        {"bdb60098e4dd129bed9ba6cb2886a3a9", "XLS_Import_11_Equipment_Nodes_2025_9"},
        {"5bf2ced03c2bc083ca7cd7526baba092", "XLS_Import_12_Equipment_Accounting_2025_9"},
        {"67fb1158e31937ef5f6ae5ff52c83698", "XLS_Import_12_Equipment_Accounting_2025_9"},
        {"929c02693bb65b1322edebee24d14c23", "XLS_Import_13_Network_Configuration_2025_9"},
        {"933d81aef1d19a6252b255252a8c9e26", "XLS_Import_13_Network_Configuration_2025_9"},
        {"518ac2dd430aedce72f73d36c11e3a36", "XLS_Import_11_Equipment_Nodes_2025_9"},
        {"8c11f72e8e1e4e1a063d79c8a9ab68be", "XLS_Import_11_Equipment_Nodes_2025_9"},
        {"037014668136fe1d48c0f6ca8082f0b5", "XLS_Import_15_Equipment_Configuration_2025_9"},
        {"77d3fe4fb3b3ae049a2385823a9b0f46", "XLS_Import_15_Equipment_Configuration_2025_9"},
        {"91074784817abbdb95f5989da185bac1", "XLS_Import_14_Custom_Nodes_2025_9"},
        {"8a9f0e6df2d306fe44af569c042bccb4", "XLS_Import_14_Custom_Nodes_2025_9"},
        {"2323283b8792baf8afa701f7dc4252a6", "XLS_Import_20_Databases_Instances_2025_9"},
        {"0409e291a529622bcc32c73142487138", "XLS_Import_20_Databases_Instances_2025_9"},
        {"c80c90ca662d08aec2277020164000e4", "XLS_Import_21_Databases_Databases_2025_9"},
        {"0ca696c99395420b898e2e3554fb4d63", "XLS_Import_21_Databases_Databases_2025_9"},
        {"562b995dfb74d7a43adabaffdf68bec9", "XLS_Import_30_SAP_Solutions_2025_9"},
        {"cad4706e5e157d65bcde791a1ddad7e8", "XLS_Import_30_SAP_Solutions_2025_9"},
        {"46a25159930d428429f296a261a910cb", "XLS_Import_31_SAP_Instances_2025_9"},
        {"4bea6c2c1c172aa8baf5aeb361784b4b", "XLS_Import_31_SAP_Instances_2025_9"},
        {"aa6beab235c26a5058f78f407a222ad4", "XLS_Import_32_SAP_Components_2025_9"},
        {"df654c0fb916c76a90b693af651eb705", "XLS_Import_32_SAP_Components_2025_9"},
        {"67e01fba5e6c0aea8c2c274f5a18b89e", "XLS_Import_35_App_Apps_2025_9"},
        {"14c7ab7ef9b5b9933aef1f54d10c674f", "XLS_Import_35_App_Apps_2025_9"},
        {"ccee208e39e135d7febe7f89ec1227d9", "XLS_Import_36_Relationships_2025_11"},
        {"496d2648141beb3c79713a71e44c3556", "XLS_Import_36_Relationships_2025_11"},
        {"23a27752ee9f2d4b6996e22f704bd1d3", "XLS_Import_40_EndUsers_2025_9"},
        {"60fd4d0020047313a3830ea9b50adfd7", "XLS_Import_40_EndUsers_2025_9"},
        {"b2a56d2dcfaebf5f8400e74a55700560", "XLS_Import_41_GeographicalSites_2025_9"},
        {"bbe95c4b2662f6821219cd655aef3df4", "XLS_Import_41_GeographicalSites_2025_9"},
        {"dcf3b9bc79d52f17b45dafcdab15b2e7", "XLS_Import_42_Operators_2025_9"},
        {"717e26109a3c5997458b12f30b8c6837", "XLS_Import_42_Operators_2025_9"},
        {"b4273b6f06660e74515d1cfe6864dc04", "XLS_Import_43_OperatorsTeams_2025_9"},
        {"da36bbe8d0eff31ddf725122607ab5e2", "XLS_Import_43_OperatorsTeams_2025_9"},
        {"2d0792d595f3f8e439657966c2b3716e", "XLS_Import_44_Teams_2025_9"},
        {"11900e0e36ab9d386c8e475a30de0ace", "XLS_Import_44_Teams_2025_9"},
        {"24b71f6566c1e0d0a5bb708fd7fae480", "XLS_Import_45_TeamsOrganizations_2025_9"},
        {"c35ef41fc1364b69f6cd6e1d7f81db78", "XLS_Import_45_TeamsOrganizations_2025_9"},
        {"107edb1ec05279537683488e6ef3ba94", "XLS_Import_46_TeamsOperators_2025_9"},
        {"ae9413baf8b384c30028b6e743b88886", "XLS_Import_46_TeamsOperators_2025_9"},
        {"b6e4ecc8d2db09ca89350be3a4d09240", "XLS_Import_50_Checks_2025_9"},
        {"09e90fefc2954dbefd8e67be2a81e94f", "XLS_Import_50_Checks_2025_9"},
        {"ad93b202e96ef5abe37db96163791db6", "XLS_Import_90_GetMoreInfos"},
        {"1ed462b510a34c50136ab1c6757ac16c", "XLS_Import_91_GetInstanceProperties"},
        {"9776490dc57d93eec127a0897d72f98e", "XLS_Import_92_GetSystemInstanceList"},
        {"02ca3bd127bfbf0091214483579ea65b", "XLS_Import_93_GetProcessList"},
        {"68a8e3fb5e1e5d6f12d9ca6f05946f6a", "XLS_Import_94_GetVersionInfo"},
        {"b1670c5091d7026a2c5f515d10bec111", "XLS_Import_95_GetAccessPointList"},
        {"a4fdca4ab0045381a4707e9514f143b9", "XLS_Import_96_J2EEGetComponentList"},
    };
    return kTable;
}

const QSet<QString> &XlsUnreadFingerprints()
{
    // The first digest is obtained from a function when the set is first used, the others are
    // fixed. The two fixed ones do not appear in the table above, so no importer answers for them.
    static const QSet<QString> kUnread = {
        CollectorSettingsFingerprint(),
        QStringLiteral("a7e3940cd2076a7a948012ffa680e60b"), // ABAPGetSystemWPTable
        QStringLiteral("8e1f71dc2edbb8b30aaf6edec10c5e9f"), // J2E_Versions
    };
    return kUnread;
}

// Produces pCount column titles for a sheet from the importer's own map. For the servers and
// pCount 5 the result is uuid, organization_name, environment_name, name, description. Cells
// without a map entry keep the placeholder made of "c" and their number. This includes the tags
// column and the check counts, which are not part of Columns. An unknown importer gives
// placeholders throughout.
QStringList XlsLayoutHeader(const QString &pImporter, int pCount)
{
    QStringList lHeader;
    // Remembers which cells already have a title, so that the first column mapped to a cell wins.
    // On the server sheet cell 3 stays "name" although cleanName reads it as well, and cell 30
    // stays "dataCenter_name".
    QVector<bool> lTaken(pCount, false);
    for (int c = 0; c < pCount; ++c)
        lHeader << QStringLiteral("c%1").arg(c);
    if (const tyXlsImporter *i = XlsImporterByName(pImporter))
        for (const tyXlsColumn &m : i->Columns)
            if (m.Sheet >= 0 && m.Sheet < pCount && !lTaken[m.Sheet]) {
                // Only columns with a real cell within the requested width get here. Found,
                // computed and row-number columns have sheet number -1 and would otherwise index
                // outside the list.
                lHeader[m.Sheet] = QLatin1String(m.Store);
                lTaken[m.Sheet] = true;
            }
    return lHeader;
}

// Reads a cell as a whole number. An empty cell or a lone dash counts as 0, and any other text
// that is not entirely a number raises EConvertError. "12 GB" is thus refused here, while
// XlsReadDecimal takes the 12.
qint64 XlsReadInteger(const QString &pText)
{
    const QString lText = TrimCtl(pText);
    if (lText.isEmpty() || lText == u"-")
        return 0;
    // The exact conversion comes first because a double holds whole numbers exactly only up to
    // 2^53: 9007199254740993 would come out as 9007199254740992 by way of lReal.
    bool lOk = false;
    const qint64 lValue = lText.toLongLong(&lOk);
    if (lOk)
        return lValue;
    // A number with a decimal or thousands separator is rounded, halves to even.
    double lReal = QLocale::c().toDouble(lText, &lOk);
    // The C locale has priority, and the system locale is asked only about texts the first one
    // refuses. The meaning of such a text, "12,5" for instance, depends on the regional settings
    // of the machine.
    if (!lOk)
        lReal = QLocale::system().toDouble(lText, &lOk);
    // The limit lies just below the largest qint64, about 9.223e18. Converting a larger double, an
    // infinity or a NaN to an integer is undefined in C++, so these raise the error before the
    // cast.
    if (!lOk || !std::isfinite(lReal) || std::fabs(lReal) > 9.2e18)
        throw EConvertError(QStringLiteral("Cell does not contain integer value"));
    // In the default rounding mode nearbyint sends a half to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4. With std::round both would move away from zero.
    return qint64(std::nearbyint(lReal));
}

// Reads the number at the start of a cell and ignores what follows, so "12.5 GB" gives 12.5. A
// text that does not begin with a number gives 0 instead of an error. The exception is left for a
// beginning that looks like a number but can't be converted.
double XlsReadDecimal(const QString &pText)
{
    const QString lText = TrimCtl(pText);
    // The number at the start of the text: digits, sign, separators and exponent.
    static const QRegularExpression kLead(QStringLiteral("^[-+]?[0-9.,]*(?:[eE][-+]?[0-9]+)?"));
    // Every part of the pattern is optional, so it matches any text, at worst with an empty
    // result. No check for a failed match is needed.
    const QString lLead = kLead.match(lText).captured(0);
    // Without a digit there is nothing to convert: an empty cell, "-" and "n/a" all end here with
    // 0. The test is needed because the pattern also accepts a lone sign or separator, which would
    // raise the error below.
    if (!lLead.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return 0;
    bool lOk = false;
    // The same order as in XlsReadInteger: C locale first, then the system's. A text that both can
    // read is therefore understood the same way on every machine.
    double lValue = QLocale::c().toDouble(lLead, &lOk);
    if (!lOk)
        lValue = QLocale::system().toDouble(lLead, &lOk);
    // Reached by text that fits the pattern but is no usable number, such as 1e999, which exceeds
    // the range of a double.
    if (!lOk || !std::isfinite(lValue))
        throw EConvertError(QStringLiteral("Cell does not contain a float value"));
    return lValue;
}

// Reads optional numbers and does not throw: whatever is not a plain int becomes -1. "8080" gives
// 8080, while an empty cell, "80.5" and 3000000000, which is too large for an int, all give -1. A
// cell that really contains -1 can't be told apart from a missing one.
int XlsReadIntOrMinus1(const QString &pText)
{
    bool lOk = false;
    const int lValue = pText.trimmed().toInt(&lOk);
    return lOk ? lValue : -1;
}
