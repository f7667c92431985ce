// Saves of the directory: organisations, operators, teams, departments, end users.
#include "core/dTessaroITSM.h"
#include "core/uInventoryFields.h"
#include "store/TDbSave.h"
#include "store/dTessaroITSM_Columns.h"

namespace C = InventoryColumns;

// Saves five kinds of directory record through Db_SaveRecords, each by a plan of tables, columns
// and row writers. A table entry carries either a row writer from ColumnsRow or a function that
// binds and executes by itself, as nested lists need. Plans that take nothing from the call are
// built once; the one for teams is rebuilt because it refers to the operators passed in.
// Operators_Teams and Organizations_Teams are written from both sides, and each of those saves
// lists its link table for truncation, so the order of saves matters when pTruncate is set.
void TTessaroITSM::Db_SaveOrganizations(const tyOrganizations &pOrgs, IProgressBar *pProgressBar, bool pTruncate)
{
    static const tySavePlan<tyOrganization> lPlan = [] {
        tySavePlan<tyOrganization> p;
        p.Method = QStringLiteral("TTessaroITSM.Db_SaveOrganizations");
        p.TruncateTables = {QStringLiteral("Organizations_Teams"), QStringLiteral("Organizations")};
        // A lookup by name that found nothing gives id -1: no row for it.
        p.Skip = [](const tyOrganization &o) { return o.id < 0; };
        p.Tables.push_back({QStringLiteral("Organizations"),
                            C::Organizations(),
                            ColumnsRow(OrganizationDescription(), C::Organizations()),
                            {}});
        p.Tables.push_back({QStringLiteral("Organizations_Teams"),
                            C::OrganizationsTeams(),
                            {},
                            [](TDbStatement &c, const tyOrganization &o) {
                                // One row per team, with the organisation's id and name repeated:
                                // organisation 4 with teams 7 and 9 gives the pairs (4, 7) and (4,
                                // 9). An organisation without teams adds no row.
                                for (const tyName &t : o.teams) {
                                    c.BindInteger("organization_id", o.id);
                                    c.BindText("organization_name", o.name);
                                    c.BindInteger("id", t.id);
                                    c.BindText("name", t.name);
                                    c.Execute();
                                }
                            }});
        // Skip only holds back records of this save. These statements also cover negative ids
        // already in the tables, such as link rows from Db_SaveTeams, which binds an
        // organisation's id as it finds it.
        p.AfterSQL = {QStringLiteral("DELETE FROM Organizations_Teams WHERE organization_id < 0"),
                      QStringLiteral("DELETE FROM Organizations WHERE id < 0")};
        return p;
    }();
    Db_SaveRecords(*this, lPlan, pOrgs, pProgressBar, pTruncate);
}

// The plan is built on the first call and reused, so its functions must take everything from the
// statement and the record they are given; a captured argument of the first call would be stale in
// the next.
void TTessaroITSM::Db_SaveOperators(const tyOperators &pOperators, IProgressBar *pProgressBar, bool pTruncate)
{
    static const tySavePlan<tyOperator> lPlan = [] {
        tySavePlan<tyOperator> p;
        p.Method = QStringLiteral("TTessaroITSM.Db_SaveOperators");
        p.TruncateTables = {QStringLiteral("Operators_Teams"), QStringLiteral("Operators")};
        p.AdvanceProgress = false;
        // The day counts come from the texts, not from the record's own day counts.
        const std::vector<tyComputedColumn<tyOperator>> lComputed{
            {QStringLiteral("creationTimestampDt"),
             [](TDbStatement &c, const QString &n, const tyOperator &o) {
                 c.BindDateTime(n, RestTimestamp2DateTime(o.creationTimestamp));
             }},
            {QStringLiteral("lastConnectionTimestampDt"), [](TDbStatement &c, const QString &n, const tyOperator &o) {
                 c.BindDateTime(n, RestTimestamp2DateTime(o.lastConnectionTimestamp));
             }}};
        p.Tables.push_back({QStringLiteral("Operators"),
                            C::Operators(),
                            ColumnsRow(OperatorDescription(), C::Operators(), lComputed),
                            {}});
        p.Tables.push_back(
            {QStringLiteral("Operators_Teams"), C::OperatorsTeams(), {}, [](TDbStatement &c, const tyOperator &o) {
                 // The operator's names are copied into each membership row, so a changed name
                 // reaches this table only when the memberships are written again.
                 for (const tyName &t : o.teams) {
                     c.BindInteger("Operator_id", o.id);
                     c.BindText("Operator_firstName", o.firstName);
                     c.BindText("Operator_lastName", o.lastName);
                     c.BindInteger("Team_id", t.id);
                     c.BindText("Team_name", t.name);
                     c.Execute();
                 }
             }});
        return p;
    }();
    Db_SaveRecords(*this, lPlan, pOperators, pProgressBar, pTruncate);
}

// Writes the teams and then both link tables as seen from the team. The truncation list names the
// link tables as a whole, not by team, so a call with pTruncate should bring the complete set of
// teams. The plan holds a reference to pOperators and is therefore local: both must live until
// Db_SaveRecords returns.
void TTessaroITSM::Db_SaveTeams(const tyTeams &pTeams, const tyOperators &pOperators, IProgressBar *pProgressBar,
                                bool pTruncate)
{
    tySavePlan<tyTeam> p;
    p.Method = QStringLiteral("TTessaroITSM.Db_SaveTeams");
    p.TruncateTables = {QStringLiteral("Teams"), QStringLiteral("Operators_Teams"),
                        QStringLiteral("Organizations_Teams")};
    p.PumpPerRecord = false;
    // Static, so that the function for Teams can use it without a capture and the column matching
    // is not repeated for each call.
    static const auto lTeamRow = ColumnsRow(TeamDescription(), C::Teams());
    // Messages are pumped after every row here, not once per team.
    p.Tables.push_back({QStringLiteral("Teams"), C::Teams(), {}, [](TDbStatement &c, const tyTeam &t) {
                            lTeamRow(c, t);
                            c.Execute();
                            PumpEvents();
                        }});
    // A membership needs the operator's names: members not among pOperators get no row.
    p.Tables.push_back(
        {QStringLiteral("Operators_Teams"), C::OperatorsTeams(), {}, [&pOperators](TDbStatement &c, const tyTeam &t) {
             // Each member is looked up by a full pass over pOperators, so 3 members and 200
             // operators take 600 comparisons. The pass does not stop at a match: the number of
             // rows for a member equals the number of operators with its id.
             for (const tyName &m : t.members)
                 for (const tyOperator &o : pOperators) {
                     if (o.id != m.id)
                         continue;
                     c.BindInteger("Operator_id", m.id);
                     c.BindText("Operator_firstName", o.firstName);
                     c.BindText("Operator_lastName", o.lastName);
                     c.BindInteger("Team_id", t.id);
                     c.BindText("Team_name", t.name);
                     c.Execute();
                     PumpEvents();
                 }
         }});
    p.Tables.push_back(
        {QStringLiteral("Organizations_Teams"), C::OrganizationsTeams(), {}, [](TDbStatement &c, const tyTeam &t) {
             // No lookup is needed here, unlike for the members: the team's reference to an
             // organisation already holds both the id and the name that the row stores.
             for (const tyName &org : t.organizations) {
                 c.BindInteger("organization_id", org.id);
                 c.BindText("organization_name", org.name);
                 c.BindInteger("id", t.id);
                 c.BindText("name", t.name);
                 c.Execute();
                 PumpEvents();
             }
         }});
    Db_SaveRecords(*this, p, pTeams, pProgressBar, pTruncate);
}

// One table and one row per department, with no function of its own. A new column therefore needs
// both an entry in C::Department() and a field in DepartmentDescription(), or else a computed
// column passed to ColumnsRow as Db_SaveOperators does.
void TTessaroITSM::DB_SaveDepartments(const tyDepartments &pDepartments, IProgressBar *pProgressBar, bool pTruncate)
{
    static const tySavePlan<tyDepartment> lPlan = [] {
        tySavePlan<tyDepartment> p;
        p.Method = QStringLiteral("TTessaroITSM.DB_SaveDepartments");
        p.TruncateTables = {QStringLiteral("Department")};
        p.AdvanceProgress = false;
        p.Tables.push_back(
            {QStringLiteral("Department"), C::Department(), ColumnsRow(DepartmentDescription(), C::Department()), {}});
        return p;
    }();
    Db_SaveRecords(*this, lPlan, pDepartments, pProgressBar, pTruncate);
}

// The column list decides what is stored: a field of the record without a column in C::EndUsers()
// is left out, so extending that list is what would put further personal data into the table.
void TTessaroITSM::DB_SaveEndUsers(const tyEndUsers &pEndUsers, IProgressBar *pProgressBar, bool pTruncate)
{
    // The password has no column: it is never stored.
    static const tySavePlan<tyEndUser> lPlan = [] {
        tySavePlan<tyEndUser> p;
        p.Method = QStringLiteral("TTessaroITSM.DB_SaveEndUsers");
        p.TruncateTables = {QStringLiteral("EndUsers")};
        p.AdvanceProgress = false;
        p.Tables.push_back(
            {QStringLiteral("EndUsers"), C::EndUsers(), ColumnsRow(EndUserDescription(), C::EndUsers()), {}});
        return p;
    }();
    Db_SaveRecords(*this, lPlan, pEndUsers, pProgressBar, pTruncate);
}
