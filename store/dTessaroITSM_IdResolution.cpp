// Ids that a workbook import leaves out, filled in by name or from the service.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "store/uCheckTables.h"

// Fills each missing id by matching names, in an order that matters: team ids, then organizations,
// which are created when absent, then operator ids. Each UPDATE is limited to rows whose id is
// still NULL, so an id already present is kept. A name that finds no match leaves its id NULL, and
// a later call tries it again.
void TTessaroITSM::Db_SetXlsId()
{
    TDbTransaction lTransaction(FStore);
    DB_ExecuteSQL(QStringLiteral("UPDATE Operators_Teams SET Team_id = (SELECT t.id FROM Teams t WHERE t.name = "
                                 "Operators_Teams.Team_name) WHERE Team_id IS NULL"));
    DB_ExecuteSQL(QStringLiteral("UPDATE Organizations_Teams SET id = (SELECT t.id FROM Teams t WHERE t.name = "
                                 "Organizations_Teams.name) WHERE id IS NULL"));
    // Stays 0 when no organization has an id, so the first one created gets 1. MAX over no rows
    // still returns one row, holding NULL, hence the isNull test below.
    int lLastCpt = 0;
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT MAX(id) FROM Organizations WHERE id IS NOT NULL"));
        lQuery->Open();
        if (lQuery->Next() && !lQuery->Value(0).isNull())
            lLastCpt = lQuery->Value(0).toInt();
    }
    // The names are read in full before the first insert, because the query that finds them reads
    // the Organizations table that the inserts change.
    QStringList lMissing;
    {
        auto lQuery = DB_CreateQuery();
        // The name IS NOT NULL condition is needed: a single NULL in the inner list would make NOT
        // IN yield NULL for every unmatched name, and nothing would be listed.
        lQuery->SetSQL(QStringLiteral("SELECT DISTINCT organization_name FROM Organizations_Teams WHERE "
                                      "organization_name NOT IN (SELECT name FROM Organizations WHERE id IS NOT NULL "
                                      "AND name IS NOT NULL)"));
        lQuery->Open();
        while (lQuery->Next())
            lMissing << lQuery->Value(0).toString();
    }
    auto lInsert = DB_CreateCommand();
    lInsert->SetSQL(QStringLiteral("INSERT INTO Organizations (id, name) VALUES (:id, :name)"));
    for (const QString &lName : std::as_const(lMissing)) {
        // Incremented before use: with a highest id of 41, two missing names get 42 and 43.
        lInsert->BindInteger("id", ++lLastCpt);
        lInsert->BindText("name", lName);
        lInsert->Execute();
    }
    // Must follow the inserts, otherwise the rows of an organization just created would keep a
    // NULL organization_id.
    DB_ExecuteSQL(
        QStringLiteral("UPDATE Organizations_Teams SET organization_id = (SELECT o.id FROM Organizations o "
                       "WHERE o.name = Organizations_Teams.organization_name) WHERE organization_id IS NULL"));
    // SQL equality is not true for NULL, so an operator without a first or last name cannot match
    // here; the next statement handles such accounts, on the rows this one left NULL.
    DB_ExecuteSQL(QStringLiteral("UPDATE Operators_Teams SET Operator_id = (SELECT p.id FROM Operators p WHERE "
                                 "p.firstName = Operators_Teams.Operator_firstName AND p.lastName = "
                                 "Operators_Teams.Operator_lastName) WHERE Operator_id IS NULL"));
    // An account of type "API" has no first or last name: its description is
    // what the workbook writes as the last name.
    DB_ExecuteSQL(QStringLiteral("UPDATE Operators_Teams SET Operator_id = (SELECT p.id FROM Operators p WHERE "
                                 "p.firstName IS NULL AND p.lastName IS NULL AND p.OperatorType = 'API' AND "
                                 "p.description = Operators_Teams.Operator_lastName) WHERE Operator_id IS NULL"));
    lTransaction.Commit();
}

// The fetch finishes before the write starts, and its result is the only link between the two.
void TTessaroITSM::DB_AddDocumentsIds()
{
    const QString lMethod = QStringLiteral("TTessaroITSM.DB_AddDocumentsIds");
    SendMethodEnter(lMethod);
    WriteDocumentIds(*this, FetchDocumentIds(*this));
    SendMethodExit(lMethod);
}

// Reads and service calls only: no write, so no transaction is held open
// while the service answers.
QVector<tyDocumentId> FetchDocumentIds(TTessaroITSM &pDm)
{
    // Holds no document kind: the kind finally stored comes from the check that the service
    // returns, not from the pass that listed the entry.
    struct tyDoc
    {
        QString organization_name;
        QString document_name;
    };
    QVector<tyDoc> lDocs;
    // DISTINCT works within one pass only, so a name used for both kinds under one organization is
    // listed twice.
    for (const char *lKind : {"actionDocument", "escalationDocument"}) {
        auto lQuery = pDm.DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT DISTINCT organization_name, %1_name FROM Checks WHERE %1_name IS NOT "
                                      "NULL AND %1_id IS NULL")
                           .arg(QLatin1String(lKind)));
        lQuery->Open();
        while (lQuery->Next())
            lDocs.append({lQuery->Value(0).toString(), lQuery->Value(1).toString()});
    }
    SendInteger(QStringLiteral("Length(Docs)"), int(lDocs.size()));
    QVector<tyDocumentId> lFound;
    for (const tyDoc &d : std::as_const(lDocs)) {
        int lCheckId = -1;
        // One check carrying the document is enough. The action column is tried first, and the
        // escalation column only if that finds none.
        for (const char *lKind : {"actionDocument", "escalationDocument"}) {
            auto lQuery = pDm.DB_CreateQuery();
            lQuery->SetSQL(QStringLiteral("SELECT checkId FROM Checks WHERE organization_name = :org AND %1_name = "
                                          ":name LIMIT 1")
                               .arg(QLatin1String(lKind)));
            lQuery->BindText("org", d.organization_name);
            lQuery->BindText("name", d.document_name);
            lQuery->Open();
            if (lQuery->Next()) {
                lCheckId = lQuery->Value(0).toInt();
                break;
            }
        }
        if (lCheckId <= 0)
            continue;
        const tyCheck lCheck = pDm.GetCheck(lCheckId);
        if (lCheck.checkId != lCheckId)
            continue; // only an answer about the asked check counts
        // The action document first, whichever pass listed the entry.
        if (lCheck.actionDocument.id > 0)
            lFound.append({true, lCheck.actionDocument.id, d.organization_name, d.document_name});
        else if (lCheck.escalationDocument.id > 0)
            lFound.append({false, lCheck.escalationDocument.id, d.organization_name, d.document_name});
    }
    // An entry without a positive document id is left out, so its checks keep their NULL and are
    // listed again by the next call.
    return lFound;
}

// One entry fills all checks of its organization and document name that still lack the id. If two
// entries agree on kind, organization and name, the first fills the rows and the second finds none
// left.
void WriteDocumentIds(TTessaroITSM &pDm, const QVector<tyDocumentId> &pIds)
{
    if (pIds.isEmpty())
        return;
    TDbTransaction lTransaction(pDm.Db_Store());
    for (const tyDocumentId &d : pIds) {
        const QLatin1String lKind(d.Action ? "actionDocument" : "escalationDocument");
        auto lCmd = pDm.DB_CreateCommand();
        // The column names depend on the kind and cannot be bound as parameters, so the SQL is
        // built anew for each entry.
        lCmd->SetSQL(
            QStringLiteral("UPDATE Checks SET %1_id = :id WHERE %1_id IS NULL AND organization_name = :org AND "
                           "%1_name = :name")
                .arg(lKind));
        lCmd->BindInteger("id", d.Id);
        lCmd->BindText("org", d.Organization);
        lCmd->BindText("name", d.Name);
        lCmd->Execute();
    }
    lTransaction.Commit();
}
