/*
 * Reads the local store for the maintenance window screens and turns it into node lists, trees,
 * grids, searches for related checks and a check picker. Nodes sit in one flat array and the node
 * tree holds indexes into it, so that array must keep its order while the tree is in use. The
 * searches go from chosen SAP systems or servers to related servers, and to the checks whose
 * subject has an arrow before their name. For the picker, TCheckCatalogue::Load lays the check
 * table out once and TCheckTree::Build walks it, keeping row numbers and a pointer to the
 * catalogue. The catalogue must therefore be loaded first, outlive the tree, and be followed by a
 * new Build after each Load.
 */
#include "maintenance/uMaintenanceData.h"

#include "core/uTools.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {
// Only sets the text; the caller binds the values and then opens it.
std::unique_ptr<TDbStatement> Query(const QString &pSQL)
{
    auto lQuery = TessaroITSM->DB_CreateQuery();
    lQuery->SetSQL(pSQL);
    return lQuery;
}

// ":p0, :p1, ..." for an IN list, each value bound on its own.
QString Placeholders(qsizetype pCount, const QString &pPrefix = QStringLiteral("p"))
{
    // Three values give ":p0, :p1, :p2". None gives an empty text and so an empty IN list, which
    // is why the caller returns early without ids.
    QStringList lNames;
    for (qsizetype i = 0; i < pCount; ++i)
        lNames << QStringLiteral(":%1%2").arg(pPrefix).arg(i);
    return lNames.join(QStringLiteral(", "));
}

// Needs the same prefix and count as the Placeholders call that built the text. The names are
// bound without the colon, and an id that is not a number binds 0.
void BindIds(TDbStatement &pQuery, const QStringList &pIds, const QString &pPrefix = QStringLiteral("p"))
{
    for (qsizetype i = 0; i < pIds.size(); ++i)
        pQuery.BindInteger(QStringLiteral("%1%2").arg(pPrefix).arg(i), pIds.at(i).toLongLong());
}

QString Text(const TDbStatement &pQuery, const char *pColumn)
{
    return pQuery.Value(pColumn).toString();
}

// A sorted list without repeats, as the search keeps ids and SIDs (text order).
void AddSorted(QStringList &pList, const QString &pText)
{
    // Gives the place of an equal text or, failing that, where the new one belongs. The order is
    // that of text, not of numbers: adding "2" to "10", "9" gives "10", "2", "9".
    const auto lAt = std::lower_bound(pList.begin(), pList.end(), pText);
    if (lAt == pList.end() || *lAt != pText)
        pList.insert(lAt, pText);
}
} // namespace

QStringList MW_Environments(int pOrganizationId)
{
    auto lQuery = Query(QStringLiteral("SELECT environment_name\n  FROM vwEnvironment\n WHERE organization_id = "
                                       ":organization_id\nORDER BY Id"));
    lQuery->BindInteger("organization_id", pOrganizationId);
    lQuery->Open();
    QStringList lList;
    while (lQuery->Next())
        lList << lQuery->Value(0).toString();
    return lList;
}

// A null pEnvironment means all environments, while a pointer to an empty text asks for checks
// whose environment is empty. The value is bound under the same condition that put its placeholder
// in the statement.
QStringList MW_CheckTypes(const QString &pOrganization, const QString *pEnvironment)
{
    auto lQuery = Query(QStringLiteral("SELECT DISTINCT equipment_type\nFROM Checks_API\nWHERE organization_name = "
                                       ":organization_name\n") +
                        (pEnvironment ? QStringLiteral("  AND environment_reference = :environment\n") : QString()) +
                        QStringLiteral("ORDER BY equipment_type"));
    lQuery->BindText("organization_name", pOrganization);
    if (pEnvironment)
        lQuery->BindText("environment", *pEnvironment);
    lQuery->Open();
    QStringList lList;
    while (lQuery->Next())
        lList << lQuery->Value(0).toString();
    return lList;
}

// Nodes come out by environment, then type, then name or description, and the tree shows its
// leaves in that order. The types are those of the whole organisation, so an environment may have
// none of a given type.
tyMWNodes MW_NodeCatalogue(const tyOrganization &pOrganization)
{
    tyMWNodes lNodes;
    const QStringList lTypes = MW_CheckTypes(pOrganization.name);
    // Both statements are built once and run again for each environment with new values, hence the
    // Close after each reading. Servers without checks are left out.
    auto lServers = Query(QStringLiteral("SELECT *\nFROM Equipment\nWHERE organization_name = :organization_name\n"
                                         "  AND environment_name = :environment_name\n  AND type_reference = :type\n"
                                         "  AND NbChecks > 0\nORDER BY name"));
    auto lSaps = Query(QStringLiteral("SELECT *\nFROM SAP_Systems\nWHERE organization_name = :organization_name\n"
                                      "  AND environment_name = :environment_name\nORDER BY description"));
    for (const QString &lEnv : MW_Environments(pOrganization.id)) {
        for (const QString &lType : lTypes) {
            if (lType == QLatin1String("Server")) {
                lServers->BindText("organization_name", pOrganization.name);
                lServers->BindText("environment_name", lEnv);
                lServers->BindText("type", lType);
                lServers->Open();
                while (lServers->Next()) {
                    tyMWNode lNode;
                    lNode.typeNode = QStringLiteral("SRV");
                    lNode.id = lServers->Value("id").toInt();
                    lNode.uuid = Text(*lServers, "uuid");
                    lNode.environment = Text(*lServers, "environment_name");
                    lNode.name = Text(*lServers, "name");
                    lNode.cleanName = Text(*lServers, "cleanName");
                    lNode.description = Text(*lServers, "description");
                    lNode.os = Text(*lServers, "os");
                    lNode.status = Text(*lServers, "status_reference");
                    lNodes << lNode;
                }
                lServers->Close();
            } else if (lType == QLatin1String("SAP solution")) {
                lSaps->BindText("organization_name", pOrganization.name);
                lSaps->BindText("environment_name", lEnv);
                lSaps->Open();
                while (lSaps->Next()) {
                    // The name, clean name, system and status keep their defaults for a SAP node;
                    // its markup uses the description instead.
                    tyMWNode lNode;
                    lNode.typeNode = QStringLiteral("SAP");
                    lNode.id = lSaps->Value("id").toInt();
                    lNode.uuid = Text(*lSaps, "uuid");
                    lNode.environment = Text(*lSaps, "environment_name");
                    lNode.description = Text(*lSaps, "description");
                    lNodes << lNode;
                }
                lSaps->Close();
            }
        }
    }
    return lNodes;
}

// Changes only a to z, so "é1b" becomes "é1B" and the length stays the same. Both sides of a
// comparison must go through it to match.
QString MW_AsciiUpper(const QString &pText)
{
    QString lUpper = pText;
    for (QChar &c : lUpper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return lUpper;
}

// Acts like LIKE '%typed%' without regard to ASCII case, on values already in memory.
bool MW_LikeContains(const QString &pText, const QString &pTyped)
{
    const QString lText = MW_AsciiUpper(pText);
    const QString lTyped = MW_AsciiUpper(pTyped);
    // Without a wildcard a plain search is enough; an empty pTyped is contained in each text and
    // so matches all.
    if (!lTyped.contains(QLatin1Char('%')) && !lTyped.contains(QLatin1Char('_')))
        return lText.contains(lTyped);
    // "A%B_" becomes "A.*B.", which matches "XA12BZ". The pattern has no anchors, as the typed
    // text may sit anywhere; other characters are escaped so that a typed dot or bracket stands
    // for itself.
    QString lPattern;
    for (const QChar c : lTyped) {
        if (c == QLatin1Char('%'))
            lPattern += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            lPattern += QLatin1Char('.');
        else
            lPattern += QRegularExpression::escape(QString(c));
    }
    // The option lets a wildcard run across a line break inside the text.
    const QRegularExpression lRe(lPattern, QRegularExpression::DotMatchesEverythingOption);
    return lRe.match(lText).hasMatch();
}

// Builds environment, then type, then node. Branches without leaves are kept, so a type stays
// visible when the filter hides its servers.
tyMWTree MW_NodeTree(const tyOrganization &pOrganization, const tyMWNodes &pNodes, bool pTypesPerEnvironment,
                     const QString &pFilter)
{
    tyMWTree lTree;
    // One query serves all environments unless each is to show only its own types.
    const QStringList lAllTypes = pTypesPerEnvironment ? QStringList() : MW_CheckTypes(pOrganization.name);
    for (const QString &lEnv : MW_Environments(pOrganization.id)) {
        tyMWTreeRoot lRoot;
        lRoot.Environment = lEnv;
        const QStringList lTypes = pTypesPerEnvironment ? MW_CheckTypes(pOrganization.name, &lEnv) : lAllTypes;
        for (const QString &lType : lTypes) {
            tyMWTreeBranch lBranch;
            lBranch.Type = lType;
            // A type other than these two gets no kind, and so a branch without leaves.
            const QString lKind = lType == QLatin1String("Server")         ? QStringLiteral("SRV")
                                  : lType == QLatin1String("SAP solution") ? QStringLiteral("SAP")
                                                                           : QString();
            if (!lKind.isEmpty())
                for (int i = 0; i < pNodes.size(); ++i) {
                    const tyMWNode &lNode = pNodes.at(i);
                    if (lNode.typeNode != lKind || lNode.environment != lEnv)
                        continue;
                    // The description filter applies to servers only.
                    if (lKind == QLatin1String("SRV") && !pFilter.isEmpty() &&
                        !MW_LikeContains(lNode.description, pFilter))
                        continue;
                    // An index into pNodes, not a copy: a later change of the node's Selected flag
                    // is seen through the tree.
                    lBranch.Leaves << i;
                }
            lRoot.Branches << lBranch;
        }
        lTree << lRoot;
    }
    return lTree;
}

QString MW_EnvironmentMarkup(const QString &pEnvironment)
{
    // The font element is left open, as the trees always drew it.
    return QStringLiteral("<b><font color=\"%1\">%2</b>")
        .arg(ColorToHtml1(TessaroITSM->GetColorEnvironment(pEnvironment)), GridMarkupEscape(pEnvironment));
}

// Both texts go into one arg call, which fills the places in a single pass. With chained calls, a
// "%2" inside a node's name would be taken for a place to fill.
QString MW_NodeLeafMarkup(const tyMWNode &pNode)
{
    if (pNode.typeNode == QLatin1String("SRV"))
        return QStringLiteral("<b>%1</b>  %2").arg(GridMarkupEscape(pNode.name), GridMarkupEscape(pNode.description));
    return QStringLiteral("<b>%1</b>").arg(GridMarkupEscape(pNode.description));
}

TGridColor MW_EnvironmentTint(const QString &pEnvironment)
{
    return GetBrightenColor(TessaroITSM->GetColorEnvironment(pEnvironment));
}

namespace {
// Leaves just the header row, so rowCount is the index of the next row to add.
void StartGrid(TGridSheet *pGrid, const QStringList &pHeaders)
{
    pGrid->clear();
    pGrid->setColCount(int(pHeaders.size()));
    pGrid->setRowCount(1);
    for (int c = 0; c < pHeaders.size(); ++c)
        pGrid->setText(c, 0, pHeaders.at(c));
}

void EndGrid(TGridSheet *pGrid)
{
    // The header is fixed only when a data row follows it.
    if (pGrid->rowCount() > 1)
        pGrid->setFixedRows(1);
    pGrid->autoSizeColumns(5);
    // A node or check cell holds two lines.
    pGrid->autoSizeRows(false, 5);
}
} // namespace

void MW_FillChecksGrid(TGridSheet *pGrid, const tyChecksMW &pChecks)
{
    // Lives to the end of the function, so the whole fill falls within one grid update.
    const TGridUpdate lUpdate(pGrid);
    StartGrid(pGrid, {QStringLiteral("Check Id"), QStringLiteral("Node"), QStringLiteral("Check")});
    pGrid->reserveRows(int(pChecks.size()) + 1);
    for (const tyCheckMW &lCheck : pChecks) {
        // Read before addRow, so it is the new row's index: with only the header present it is 1.
        const int r = pGrid->rowCount();
        pGrid->addRow();
        pGrid->setInteger(0, r, lCheck.CheckId);
        pGrid->setMarkup(1, r,
                         QStringLiteral("<b></b>%1  <i>(%2)</i><br><b>%3</b>")
                             .arg(GridMarkupEscape(lCheck.NodeName), GridMarkupEscape(lCheck.Environment),
                                  GridMarkupEscape(lCheck.NodeDescription)));
        pGrid->setBackground(1, r, MW_EnvironmentTint(lCheck.Environment));
        pGrid->setMarkup(2, r,
                         QStringLiteral("<b></b>%1<br><b>%2</b>")
                             .arg(GridMarkupEscape(lCheck.CheckType), GridMarkupEscape(lCheck.Subject)));
    }
    EndGrid(pGrid);
}

// One store lookup for each id, in the order given. The id shown is the one of the record found.
void MW_FillNodesGrid(TGridSheet *pGrid, const tyArrayInteger &pServerIds)
{
    const TGridUpdate lUpdate(pGrid);
    StartGrid(pGrid, {QStringLiteral("Id"), QStringLiteral("Node")});
    for (const int lId : pServerIds) {
        const tyServer lServer = TessaroITSM->Db_GetServerDetailsById(lId);
        const int r = pGrid->rowCount();
        pGrid->addRow();
        pGrid->setInteger(0, r, lServer.id);
        pGrid->setMarkup(1, r,
                         QStringLiteral("<b></b>%1  <i>(%2)</i><br><b>%3</b>")
                             .arg(GridMarkupEscape(lServer.name), GridMarkupEscape(lServer.environment.name),
                                  GridMarkupEscape(lServer.description)));
        pGrid->setBackground(1, r, MW_EnvironmentTint(lServer.environment.name));
    }
    EndGrid(pGrid);
}

void MW_FillSelectedNodesGrid(TGridSheet *pGrid, const tyMWNodes &pNodes, const QSet<QString> &pSelected)
{
    const TGridUpdate lUpdate(pGrid);
    StartGrid(pGrid, {QStringLiteral("uuid"), QStringLiteral("Node")});
    for (const tyMWNode &lNode : pNodes) {
        // Either mark is enough: the node's own flag or its uuid in the caller's set.
        if (!lNode.Selected && !pSelected.contains(lNode.uuid))
            continue;
        const int r = pGrid->rowCount();
        pGrid->addRow();
        pGrid->setText(0, r, lNode.uuid);
        const QString lColor = ColorToHtml1(TessaroITSM->GetColorEnvironment(lNode.environment));
        QString lText = QStringLiteral("<b><font color=\"%1\">").arg(lColor);
        // The kind is read from the uuid. Both branches close the bold and font elements opened
        // above, a server after its description and name, a SAP node after its description alone.
        if (lNode.uuid.startsWith(QLatin1String("SRV")))
            lText += QStringLiteral("%1</font>  %2</b><br>%3 / %4")
                         .arg(GridMarkupEscape(lNode.name), GridMarkupEscape(lNode.description),
                              GridMarkupEscape(lNode.os), GridMarkupEscape(lNode.status));
        else
            lText += GridMarkupEscape(lNode.description) + QStringLiteral("</font></b>");
        pGrid->setMarkup(1, r, lText);
        pGrid->setBackground(1, r, MW_EnvironmentTint(lNode.environment));
    }
    EndGrid(pGrid);
}

// Packs kind and id in one signed number: "SRV-12" gives 12, "SAP-7" gives -7. The number starts
// after the four characters of the prefix; a text without one gives 0, which stands for no node.
int MW_SelectionTag(const QString &pUuid)
{
    bool lOk = false;
    const int lId = pUuid.mid(4).toInt(&lOk);
    if (!lOk)
        return 0;
    return pUuid.startsWith(QLatin1String("SRV")) ? lId : -lId;
}

// Reverses MW_SelectionTag for tags other than 0, the sign choosing the prefix.
QString MW_SelectionUuid(int pTag)
{
    return pTag > 0 ? QStringLiteral("SRV-%1").arg(pTag) : QStringLiteral("SAP-%1").arg(-pTag);
}

// ---- searches ------------------------------------------------------------------------------

namespace {
// The check statement of both searches, its exclusion keyed "prefix + server id".
void PointingChecks(const QString &pTarget, const QString &pPrefix, const QSet<QString> &pExcluded,
                    tyArrayInteger &pChecksId)
{
    // An empty name or SID leaves "%->%%", which takes every check with an arrow.
    if (pTarget.trimmed().isEmpty())
        return;
    // The left join keeps checks whose equipment is not in the table; they have no server id and
    // cannot be excluded. Several equipment rows of one name repeat a check, so the callers remove
    // duplicates at the end.
    auto lQuery = Query(QStringLiteral("SELECT C.CheckID, S.id\nFROM Checks_API C\nLEFT JOIN Equipment S ON "
                                       "S.organization_name = C.organization_name AND S.name = C.equipment_name\n"
                                       "WHERE Upper(Subject) LIKE :pattern"));
    // The target "db01" gives "%->%DB01%": the name may stand anywhere after an arrow. The
    // statement raises the subject to upper case, so the pattern must be raised too.
    lQuery->BindText("pattern", MW_AsciiUpper(QStringLiteral("%->%") + pTarget + QLatin1Char('%')));
    lQuery->Open();
    while (lQuery->Next()) {
        const QVariant lServer = lQuery->Value(1);
        // The prefix makes the key match the form of the caller's set: "SRV-12" for node uuids,
        // plain "12" for ids.
        const QString lKey = lServer.isNull() ? QString() : pPrefix + lServer.toString();
        if (lServer.isNull() || !pExcluded.contains(lKey))
            pChecksId << lQuery->Value(0).toInt();
    }
}

// An unknown id gives an empty name, which PointingChecks ignores.
QString ServerName(int pId)
{
    auto lQuery = Query(QStringLiteral("SELECT name FROM Equipment WHERE id = :id"));
    lQuery->BindInteger("id", pId);
    lQuery->Open();
    return lQuery->Next() ? lQuery->Value(0).toString() : QString();
}
} // namespace

// Adds to what pChecksId already holds and does not remove duplicates. pExcluded takes plain
// server ids, without the "SRV-" prefix.
void MW_AddPointingChecks(const QString &pTarget, const QSet<QString> &pExcluded, tyArrayInteger &pChecksId)
{
    PointingChecks(pTarget, QString(), pExcluded, pChecksId);
}

// Keeps the first of each and their order: 5, 3, 5, 1 becomes 5, 3, 1.
tyArrayInteger MW_Distinct(const tyArrayInteger &pIds)
{
    tyArrayInteger lOut;
    QSet<int> lSeen;
    for (const int lId : pIds)
        if (!lSeen.contains(lId)) {
            lSeen.insert(lId);
            lOut << lId;
        }
    return lOut;
}

// Finds the servers the systems run on, then the checks pointing at a system's SID or at one of
// those servers. Checks that run on the found servers themselves are left out.
tyMWSearch MW_SearchForSap(const QStringList &pSapSystemIds)
{
    tyMWSearch lResult;
    if (pSapSystemIds.isEmpty())
        return lResult;
    const QString lL = Placeholders(pSapSystemIds.size());
    QStringList lServers;
    {
        // A server counts as ABAP central service, as Java central service or as the host of an
        // instance. The same named places stand in all three parts, so binding the ids once is
        // enough.
        auto lQuery = Query(QStringLiteral("SELECT abapCentralService_id AS serverId\n  FROM SAP_Systems\n WHERE id "
                                           "IN (%1)\nUNION\nSELECT javaCentralService_id AS serverId\n  FROM "
                                           "SAP_Systems\n WHERE id IN (%1)\nUNION\nSELECT equipment_id AS serverId\n"
                                           "  FROM SAP_Instances\n WHERE system_id IN (%1)")
                                .arg(lL));
        BindIds(*lQuery, pSapSystemIds);
        lQuery->Open();
        // A system without one of these services gives NULL, which reads as 0 and is dropped here.
        while (lQuery->Next())
            if (lQuery->Value(0).toLongLong() > 0)
                AddSorted(lServers, QString::number(lQuery->Value(0).toLongLong()));
    }
    for (const QString &lId : lServers)
        lResult.Nodes << lId.toInt();
    QStringList lSids;
    {
        auto lQuery = Query(QStringLiteral("SELECT DISTINCT systemId\n  FROM SAP_Systems\n WHERE systemId  IS NOT "
                                           "NULL\n   AND id IN (%1)")
                                .arg(lL));
        BindIds(*lQuery, pSapSystemIds);
        lQuery->Open();
        while (lQuery->Next())
            AddSorted(lSids, lQuery->Value(0).toString());
    }
    // Taken from the complete server list before the first check search, so the order of the
    // searches does not change what is excluded.
    const QSet<QString> lExcluded(lServers.cbegin(), lServers.cend());
    for (const QString &lSid : lSids)
        PointingChecks(lSid, QString(), lExcluded, lResult.ChecksId);
    for (const QString &lId : lServers)
        PointingChecks(ServerName(lId.toInt()), QString(), lExcluded, lResult.ChecksId);
    lResult.ChecksId = MW_Distinct(lResult.ChecksId);
    return lResult;
}

// pSelected is input and output: it brings the ticked servers and leaves with the hosts found as
// well. Say SRV-5 is ticked and is the database host of system ABC, which has an instance on
// server 9. The nodes become 5 and 9, SRV-9 joins pSelected, and the checks pointing at either
// server or at ABC are added.
tyMWSearch MW_SearchForServers(const tyMWNodes &pNodes, QSet<QString> &pSelected)
{
    tyMWSearch lResult;
    const QSet<QString> lTicked = pSelected; // the user's ticks, before the search adds any
    const QString lSrv = QStringLiteral("SRV-");
    // A system without instances still gives a row, but its equipment id reads as 0.
    auto lHosts = Query(QStringLiteral("SELECT DISTINCT Sap.systemId, Inst.equipment_id, Inst.equipment_name\n FROM "
                                       "SAP_Systems Sap\n LEFT JOIN SAP_Instances Inst ON Inst.system_id = Sap.id\n "
                                       "WHERE Sap.cleanDbHost = :cleanName"));
    for (const tyMWNode &lNode : pNodes) {
        // Tests the copy, not the growing set. Servers found by the search are thus not searched
        // in turn, and the result stays one step away from the user's ticks.
        if (lNode.typeNode != QLatin1String("SRV") || !lTicked.contains(lNode.uuid))
            continue;
        lResult.Nodes << lNode.id;
        // Excludes by pSelected as it stands now, including hosts added for servers earlier in the
        // loop.
        PointingChecks(ServerName(lNode.id), lSrv, pSelected, lResult.ChecksId);
        if (lNode.cleanName.isEmpty())
            continue; // would take every SAP system without a database host
        struct tyHostRow
        {
            QString Sid;
            int EquipmentId;
            QString EquipmentName;
        };
        // Read to the end and closed before the inner searches start, which leaves the statement
        // free for the next server.
        QVector<tyHostRow> lRows;
        lHosts->BindText("cleanName", lNode.cleanName);
        lHosts->Open();
        while (lHosts->Next())
            lRows << tyHostRow{lHosts->Value(0).toString(), lHosts->Value(1).toInt(), lHosts->Value(2).toString()};
        lHosts->Close();
        for (const tyHostRow &lRow : lRows)
            for (const tyMWNode &lOther : pNodes) {
                // Only servers present in pNodes can be added, and those the user ticked have
                // their own turn in the outer loop.
                if (lOther.typeNode != QLatin1String("SRV") || lOther.id != lRow.EquipmentId ||
                    lTicked.contains(lOther.uuid))
                    continue;
                lResult.Nodes << lOther.id;
                // Inserted before the two searches below, so checks that run on this host are
                // already excluded from them.
                pSelected.insert(lSrv + QString::number(lRow.EquipmentId));
                PointingChecks(lRow.EquipmentName, lSrv, pSelected, lResult.ChecksId);
                PointingChecks(lRow.Sid, lSrv, pSelected, lResult.ChecksId);
            }
    }
    // A host reached through several instances or systems was added once for each.
    lResult.Nodes = MW_Distinct(lResult.Nodes);
    lResult.ChecksId = MW_Distinct(lResult.ChecksId);
    return lResult;
}

// ---- the check picker ----------------------------------------------------------------------

bool tyCheckCondition::Matches(const tyPickerCheck &pCheck) const
{
    if (!Active)
        return true;
    // A null text means no filter on this field, while an empty one asks for checks with an empty
    // environment. Node and subject have flags of their own for this.
    if (!Environment.isNull() && pCheck.Environment != Environment)
        return false;
    if (!NodeType.isNull() && pCheck.NodeType != NodeType)
        return false;
    if (HasNode && pCheck.Node != Node)
        return false;
    // Compared with the raw subject, so a typed "<" finds the character itself and not its escaped
    // form.
    if (HasSubject && !MW_LikeContains(pCheck.RawSubject, Subject))
        return false;
    return true;
}

namespace {
// Reads the catalogue's columns without a QVariant a value: the organisation,
// node, type and status columns repeat down the table, so each distinct text is
// decoded once and shared by every row holding it. Each value costs as few
// calls into the engine as it can (every call takes the connection's lock).
class TCatalogueReader
{
public:
    // One remembered value for each column. The statement is held by reference and must outlive
    // the reader.
    explicit TCatalogueReader(const TDbStatement &pQuery) : FQuery(pQuery), FLast(pQuery.ColumnCount()) {}

    // An integer column; pNull (when given) tells whether it held NULL (then 0).
    int Integer(int pColumn, bool *pNull = nullptr) const
    {
        const TDbStatement::tyValueKind lKind = FQuery.ValueKind(pColumn);
        if (pNull)
            *pNull = lKind == TDbStatement::tyValueKind::Null;
        // A number stored as text still arrives through the slower default path: "12" gives 12.
        switch (lKind) {
        case TDbStatement::tyValueKind::Integer:
            return int(FQuery.ValueInteger(pColumn));
        case TDbStatement::tyValueKind::Null:
            return 0;
        default:
            return FQuery.Value(pColumn).toInt();
        }
    }
    // A text of its own (a subject): decoded, not kept.
    QString Text(int pColumn) const { return Text(pColumn, FQuery.ValueKind(pColumn)); }
    // Rows come in table order, so a column mostly holds what it held a row before.
    QString Shared(int pColumn)
    {
        // Only text is shared; NULL and numbers take the plain path.
        const TDbStatement::tyValueKind lKind = FQuery.ValueKind(pColumn);
        if (lKind != TDbStatement::tyValueKind::Text)
            return Text(pColumn, lKind);
        const QByteArrayView lBytes = FQuery.ValueView(pColumn);
        tyLast &lLast = FLast[pColumn];
        // Set tells an unused slot from one that holds an empty text; without it, an empty first
        // value would match the blank slot and come back as null.
        if (lLast.Set && lLast.Bytes == lBytes)
            return lLast.Text;
        // Looked up over the engine's bytes, copied only when new.
        auto lAt = FTexts.constFind(QByteArray::fromRawData(lBytes.data(), lBytes.size()));
        // An empty text is kept as empty rather than null, so it stays distinct from a NULL
        // column, as in the private Text.
        if (lAt == FTexts.cend())
            lAt =
                FTexts.insert(lBytes.toByteArray(), lBytes.isEmpty() ? QStringLiteral("") : QString::fromUtf8(lBytes));
        // Takes the key held by the hash, which shares its bytes. The engine's view could not be
        // kept, as it does not outlast the row.
        lLast = tyLast{true, lAt.key(), lAt.value()};
        return lLast.Text;
    }

private:
    QString Text(int pColumn, TDbStatement::tyValueKind pKind) const
    {
        switch (pKind) {
        case TDbStatement::tyValueKind::Null:
            return QString();
        case TDbStatement::tyValueKind::Text: {
            const QByteArrayView lBytes = FQuery.ValueView(pColumn);
            return lBytes.isEmpty() ? QStringLiteral("") : QString::fromUtf8(lBytes);
        }
        default:
            return FQuery.Value(pColumn).toString();
        }
    }

    struct tyLast
    {
        bool Set = false;
        QByteArray Bytes;
        QString Text;
    };
    const TDbStatement &FQuery;
    // One table for all columns, so a text that occurs in two of them is decoded once as well.
    QHash<QByteArray, QString> FTexts;
    std::vector<tyLast> FLast;
};
} // namespace

// Works with two numberings: a row's index in table order, as read, and its place in the final
// layout. The id and child lists are sorted while FRows is still in table order but store places,
// so they must be built before the rows move. Earlier pointers into the catalogue end here.
void TCheckCatalogue::Load(const QString &pOrganization)
{
    FOrganization = pOrganization;
    FRows.clear();
    FMine = 0;
    FById.clear();
    FKidParent.clear();
    FKidIndex.clear();
    // Read once into one array in table order; the rows then move (never
    // copied) to their places: the organisation's by NewRowID, the others after.
    {
        // Sizes the array beforehand, so it need not grow and move its rows while reading. The
        // count is only a hint; a different number of rows still loads.
        auto lCount = Query(QStringLiteral("SELECT COUNT(*) FROM Checks_API"));
        lCount->Open();
        if (lCount->Next())
            FRows.reserve(size_t(lCount->ValueInteger(0)));
    }
    auto lQuery = Query(QStringLiteral(
        "SELECT RowID, NewRowID, Indentation, checkId, parentId, dependencyType, status, organization_name, "
        "environment_reference, equipment_type, equipment_name, NodeDescription, schedule_description, CheckType, "
        "Subject, firstThreshold_severity, HasChildren FROM Checks_API"));
    lQuery->Open();
    TCatalogueReader r(*lQuery);
    while (lQuery->Next()) {
        tyPickerCheck &c = FRows.emplace_back();
        c.RowID = r.Integer(0);
        c.NewRowID = r.Integer(1);
        c.Indentation = r.Integer(2);
        c.CheckID = r.Integer(3);
        // ParentID is 0 for NULL, so HasParent is what tells a top-level check from one whose
        // parent id is really 0.
        bool lNoParent = false;
        c.ParentID = r.Integer(4, &lNoParent);
        c.HasParent = !lNoParent;
        c.Dependency = r.Shared(5);
        c.Status = r.Shared(6);
        c.Organization = r.Shared(7);
        c.Environment = r.Shared(8);
        c.NodeType = r.Shared(9);
        c.Node = r.Shared(10);
        c.NodeDescription = r.Shared(11);
        c.Schedule = r.Shared(12);
        c.CheckType = r.Shared(13);
        // Filtering and sorting use this one. Subject is the form with its angle brackets
        // replaced: "a<b" becomes "a&lt;b".
        c.RawSubject = r.Text(14);
        // Most subjects hold neither: they share the stored text.
        c.Subject = c.RawSubject.contains(QLatin1Char('<')) || c.RawSubject.contains(QLatin1Char('>'))
                        ? QString(c.RawSubject)
                              .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
                              .replace(QLatin1Char('>'), QStringLiteral("&gt;"))
                        : c.RawSubject;
        c.Severity = r.Shared(15);
        c.HasChildren = r.Integer(16) != 0;
    }
    lQuery->Close();
    const size_t lCount = FRows.size();
    // Places: the organisation's rows by NewRowID (equal ones in table order), then the others.
    // lOrder[place] is the row (in table order) that goes there.
    std::vector<int> lOrder;
    lOrder.reserve(lCount);
    for (size_t i = 0; i < lCount; ++i)
        if (FRows[i].Organization == pOrganization)
            lOrder.push_back(int(i));
    // Sorts indexes, not rows, since the rows are large and the table order is still needed below.
    std::stable_sort(lOrder.begin(), lOrder.end(),
                     [this](int a, int b) { return FRows[size_t(a)].NewRowID < FRows[size_t(b)].NewRowID; });
    // The rows placed before this number belong to the organisation, the rest to others.
    FMine = lOrder.size();
    for (size_t i = 0; i < lCount; ++i)
        if (FRows[i].Organization != pOrganization)
            lOrder.push_back(int(i));
    // The inverse of lOrder. Take three rows: 0 is ours with NewRowID 2, 1 belongs to another
    // organisation, 2 is ours with NewRowID 1. Then lOrder is 2, 0, 1, FMine is 2 and lPlace is 1,
    // 2, 0.
    std::vector<int> lPlace(lCount);
    for (size_t p = 0; p < lCount; ++p)
        lPlace[size_t(lOrder[p])] = int(p);
    // Ids and children, keyed as read (table order decides between equals).
    FById.reserve(lCount);
    for (size_t i = 0; i < lCount; ++i)
        FById.emplace_back(FRows[i].CheckID, lPlace[i]);
    // Must be stable: Row takes the last entry of an id, which has to be the last one in the
    // table.
    std::stable_sort(FById.begin(), FById.end(),
                     [](const std::pair<int, int> &a, const std::pair<int, int> &b) { return a.first < b.first; });
    std::vector<int> lKids; // rows in table order
    // Children of all organisations are taken, not just those of pOrganization.
    for (size_t i = 0; i < lCount; ++i)
        if (FRows[i].HasParent)
            lKids.push_back(int(i));
    // ORDER BY CheckType, Subject under each parent; equal ones stay in table order.
    std::stable_sort(lKids.begin(), lKids.end(), [this](int a, int b) {
        const tyPickerCheck &x = FRows[size_t(a)];
        const tyPickerCheck &y = FRows[size_t(b)];
        // The parent comes first, which puts the children of one check side by side for the binary
        // search in Children.
        if (x.ParentID != y.ParentID)
            return x.ParentID < y.ParentID;
        if (x.CheckType != y.CheckType)
            return x.CheckType < y.CheckType;
        return x.RawSubject < y.RawSubject;
    });
    // Two parallel arrays: the sorted parent ids are searched, and the same positions in the other
    // give the places as one unbroken run.
    FKidParent.reserve(lKids.size());
    FKidIndex.reserve(lKids.size());
    for (const int i : lKids) {
        FKidParent.push_back(FRows[size_t(i)].ParentID);
        FKidIndex.push_back(lPlace[size_t(i)]);
    }
    // Each row moves to its place along the cycles of the order: no second array.
    for (size_t i = 0; i < lCount; ++i) {
        // Already in place, or put there by an earlier cycle, which marks each place it fills by
        // setting lOrder[j] to j.
        if (lOrder[i] == int(i))
            continue;
        // Taking this row out leaves a gap; each step fills the gap with the row that belongs
        // there and so moves it on. With lOrder 2, 0, 1, row 0 is held, row 2 goes to place 0, row
        // 1 to place 2, and the held row closes the cycle at place 1.
        tyPickerCheck lHeld = std::move(FRows[i]);
        size_t j = i;
        for (;;) {
            const size_t k = size_t(lOrder[j]);
            lOrder[j] = int(j);
            if (k == i) {
                FRows[j] = std::move(lHeld);
                break;
            }
            FRows[j] = std::move(FRows[k]);
            j = k;
        }
    }
}

const tyPickerCheck *TCheckCatalogue::Row(int pCheckId) const
{
    // The last of the rows of that id.
    auto lAt = std::upper_bound(FById.cbegin(), FById.cend(), pCheckId,
                                [](int pId, const std::pair<int, int> &e) { return pId < e.first; });
    // The entry before the upper bound is the last with an id not above pCheckId, so it still has
    // to be compared.
    if (lAt == FById.cbegin() || (lAt - 1)->first != pCheckId)
        return nullptr;
    return &RowAt((lAt - 1)->second);
}

// A search lists each matching check, children included; otherwise only checks without a parent
// can be roots.
QVector<const tyPickerCheck *> TCheckCatalogue::TopLevel(bool pSearch, const tyCheckCondition &pCondition) const
{
    QVector<const tyPickerCheck *> lTop;
    for (const tyPickerCheck &c : Checks())
        if ((pSearch || !c.HasParent) && pCondition.Matches(c))
            lTop << &c;
    return lTop;
}

// The range found in FKidParent is applied to FKidIndex by position. A check without children
// gives an empty span, and a span is valid until the next Load.
std::span<const int> TCheckCatalogue::Children(int pCheckId) const
{
    const auto lRange = std::equal_range(FKidParent.cbegin(), FKidParent.cend(), pCheckId);
    return {FKidIndex.data() + (lRange.first - FKidParent.cbegin()), size_t(lRange.second - lRange.first)};
}

// Numbers the nodes as they are added: FRow gives a node's catalogue row and FParent its parent's
// number, -1 for a root. An explicit stack replaces recursion, so deep chains do not use up the
// call stack.
void TCheckTree::Build(const TCheckCatalogue &pCatalogue, bool pSearch, const tyCheckCondition &pCondition)
{
    FCatalogue = &pCatalogue;
    FRow.clear();
    FParent.clear();
    const QVector<const tyPickerCheck *> lTop = pCatalogue.TopLevel(pSearch, pCondition);
    // A root's row number is its distance from this pointer, so the checks must begin at row 0 of
    // the array that RowAt indexes.
    const tyPickerCheck *lFirst = pCatalogue.Checks().data();
    // Keeps a child from being added when its id is already in the tree, which also ends the walk
    // when parent links form a loop.
    QSet<int> lVisited;
    // Depth first, children in catalogue order: the order a recursive walk gives.
    struct tyFrame
    {
        int Node;
        std::span<const int> Kids;
        size_t Next;
    };
    std::vector<tyFrame> lStack;
    const auto add = [this](int pRow, int pParent) {
        FRow.push_back(pRow);
        FParent.push_back(pParent);
        return int(FRow.size()) - 1;
    };
    for (const tyPickerCheck *lCheck : lTop) {
        lVisited.insert(lCheck->CheckID);
        const int lNode = add(int(lCheck - lFirst), -1);
        // A search result stays flat: children that match are roots themselves.
        if (pSearch || !lCheck->HasChildren)
            continue;
        lStack.push_back({lNode, pCatalogue.Children(lCheck->CheckID), 0});
        while (!lStack.empty()) {
            // This reference must not be used after the push_back below, which may move the
            // frames.
            tyFrame &f = lStack.back();
            if (f.Next >= f.Kids.size()) {
                lStack.pop_back();
                continue;
            }
            // Next moves on before the child is entered, so the walk resumes at the following
            // sibling when the child's frame is popped.
            const int lIndex = f.Kids[f.Next++];
            const tyPickerCheck &lChild = pCatalogue.RowAt(lIndex);
            if (lVisited.contains(lChild.CheckID))
                continue;
            lVisited.insert(lChild.CheckID);
            const int lChildNode = add(lIndex, f.Node);
            if (lChild.HasChildren)
                lStack.push_back({lChildNode, pCatalogue.Children(lChild.CheckID), 0});
        }
    }
    // Children side by side, each list in the order its nodes were added.
    const size_t lCount = FRow.size();
    // Slot 0 stands for the roots and slot p + 1 for the children of node p. Counts go one slot
    // further, so that the sums below turn them into start positions. For parents -1, 0, -1 the
    // counts are 0, 2, 1, 0, 0 and the starts become 0, 2, 3, 3, 3.
    FFirst.assign(lCount + 2, 0);
    for (const int p : FParent)
        ++FFirst[size_t(p) + 2];
    for (size_t i = 2; i < FFirst.size(); ++i)
        FFirst[i] += FFirst[i - 1];
    FKids.resize(lCount);
    FPlace.resize(lCount);
    // The next free position of each list; FFirst itself must keep the starts.
    std::vector<int> lFill(FFirst.begin(), FFirst.end() - 1);
    for (size_t n = 0; n < lCount; ++n) {
        const size_t lSlot = size_t(FParent[n]) + 1;
        // The node's position among its siblings. In the example above FKids becomes 0, 2, 1 and
        // FPlace 0, 0, 1: node 2 is the second root.
        FPlace[n] = lFill[lSlot] - FFirst[lSlot];
        FKids[size_t(lFill[lSlot]++)] = int(n);
    }
}

// Escapes the raw subject itself; passing Subject would escape its angle brackets twice. Columns
// other than 0 and 1 give a null text.
QString MW_CheckText(int pColumn, const tyPickerCheck &pCheck)
{
    switch (pColumn) {
    case 0:
        return QStringLiteral("<b>%1 - <font color=\"%2\">%3</font></b><br>%4")
            .arg(QString::number(pCheck.CheckID), ColorToHtml1(TessaroITSM->GetColorEnvironment(pCheck.Environment)),
                 GridMarkupEscape(pCheck.Node), GridMarkupEscape(pCheck.RawSubject));
    case 1:
        return QStringLiteral("<b></b>%1<br>Status: %2")
            .arg(GridMarkupEscape(pCheck.CheckType), GridMarkupEscape(pCheck.Status));
    default:
        return QString();
    }
}

tyCheckMW MW_ToCheckMW(const tyPickerCheck &pCheck)
{
    tyCheckMW lCheck;
    lCheck.CheckId = pCheck.CheckID;
    lCheck.CheckType = pCheck.CheckType;
    // The raw form again, because MW_FillChecksGrid does its own escaping.
    lCheck.Subject = pCheck.RawSubject;
    lCheck.Environment = pCheck.Environment;
    lCheck.NodeName = pCheck.Node;
    lCheck.NodeDescription = pCheck.NodeDescription;
    lCheck.Severity1 = pCheck.Severity;
    lCheck.Status = pCheck.Status;
    return lCheck;
}
