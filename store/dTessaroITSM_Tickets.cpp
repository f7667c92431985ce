// Open tickets in the store.
#include "core/dTessaroITSM.h"
#include "store/TDbSave.h"

namespace {

using R = tyTicket;

// Pairs a column name with the function that reads its value from one record. The record type has
// to be written out at each call, as in Col<R>, because C++ cannot deduce C from a lambda passed
// where a std::function is expected.
template <class C> tySaveColumn<C> Col(const char *pName, std::function<QVariant(const C &)> pValue)
{
    // The name is taken as Latin-1 without conversion, so it must be plain ASCII text. The calls
    // here pass string literals, which live as long as the program.
    return {QLatin1String(pName), std::move(pValue)};
}

// The columns of the Tickets table, each with its reader. A ticket's nested objects are flattened:
// application.id goes to application_id and application.name to application_name. A field added to
// tyTicket reaches this table only once it has an entry here. The lists a ticket holds are absent,
// as they go to child tables built by ChildTable.
const std::vector<tySaveColumn<R>> &TicketColumns()
{
    // Built on the first call and shared by later ones, so the many std::function objects are made
    // once. The lambdas capture nothing and take the ticket as an argument, so no ticket data
    // stays behind in the static list. A column name need not equal the field name: template_id
    // reads _template.id and status_reference reads status._reference, while the column _type
    // keeps its underscore.
    static const std::vector<tySaveColumn<R>> cColumns = {
        Col<R>("access", [](const R &r) { return QVariant(r.access); }),
        Col<R>("actualAcknowledgeDate", [](const R &r) { return QVariant(r.actualAcknowledgeDate); }),
        Col<R>("actualResolutionDate", [](const R &r) { return QVariant(r.actualResolutionDate); }),
        Col<R>("application_id", [](const R &r) { return QVariant(r.application.id); }),
        Col<R>("application_name", [](const R &r) { return QVariant(r.application.name); }),
        Col<R>("archived", [](const R &r) { return QVariant(r.archived); }),
        Col<R>("assignedTeam_id", [](const R &r) { return QVariant(r.assignedTeam.id); }),
        Col<R>("assignedTeam_name", [](const R &r) { return QVariant(r.assignedTeam.name); }),
        Col<R>("assignedUser_id", [](const R &r) { return QVariant(r.assignedUser.id); }),
        Col<R>("assignedUser_name", [](const R &r) { return QVariant(r.assignedUser.name); }),
        Col<R>("author_id", [](const R &r) { return QVariant(r.author.id); }),
        Col<R>("author_name", [](const R &r) { return QVariant(r.author.name); }),
        Col<R>("authorEmail", [](const R &r) { return QVariant(r.authorEmail); }),
        Col<R>("authorEmailNotify", [](const R &r) { return QVariant(r.authorEmailNotify); }),
        Col<R>("authorName", [](const R &r) { return QVariant(r.authorName); }),
        Col<R>("authorSite_id", [](const R &r) { return QVariant(r.authorSite.id); }),
        Col<R>("authorSite_name", [](const R &r) { return QVariant(r.authorSite.name); }),
        Col<R>("change_changelogDescription", [](const R &r) { return QVariant(r.change.changelogDescription); }),
        Col<R>("change_changelogType", [](const R &r) { return QVariant(r.change.changelogType); }),
        Col<R>("change_deploymentPlan", [](const R &r) { return QVariant(r.change.deploymentPlan); }),
        Col<R>("change_impact", [](const R &r) { return QVariant(r.change.impact); }),
        Col<R>("change_reason", [](const R &r) { return QVariant(r.change.reason); }),
        Col<R>("change_risks", [](const R &r) { return QVariant(r.change.risks); }),
        Col<R>("change_rollbackPlan", [](const R &r) { return QVariant(r.change.rollbackPlan); }),
        Col<R>("contract_id", [](const R &r) { return QVariant(r.contract.id); }),
        Col<R>("contract_name", [](const R &r) { return QVariant(r.contract.name); }),
        Col<R>("cost", [](const R &r) { return QVariant(r.cost); }),
        Col<R>("costUnit", [](const R &r) { return QVariant(r.costUnit); }),
        Col<R>("createdBy_id", [](const R &r) { return QVariant(r.createdBy.id); }),
        Col<R>("createdBy_name", [](const R &r) { return QVariant(r.createdBy.name); }),
        Col<R>("creationDate", [](const R &r) { return QVariant(r.creationDate); }),
        Col<R>("description", [](const R &r) { return QVariant(r.description); }),
        Col<R>("endDate", [](const R &r) { return QVariant(r.endDate); }),
        Col<R>("estimatedEffort", [](const R &r) { return QVariant(r.estimatedEffort); }),
        Col<R>("flagApi", [](const R &r) { return QVariant(r.flagApi); }),
        Col<R>("id", [](const R &r) { return QVariant(r.id); }),
        Col<R>("incident_Impact", [](const R &r) { return QVariant(r.incident.Impact); }),
        Col<R>("incident_Urgency", [](const R &r) { return QVariant(r.incident.Urgency); }),
        Col<R>("lastUpdate", [](const R &r) { return QVariant(r.lastUpdate); }),
        Col<R>("ola_id", [](const R &r) { return QVariant(r.ola.id); }),
        Col<R>("ola_description", [](const R &r) { return QVariant(r.ola.description); }),
        Col<R>("olaDate", [](const R &r) { return QVariant(r.olaDate); }),
        Col<R>("olaDelay", [](const R &r) { return QVariant(r.olaDelay); }),
        Col<R>("olaFullDelay", [](const R &r) { return QVariant(r.olaFullDelay); }),
        Col<R>("organization_id", [](const R &r) { return QVariant(r.organization.id); }),
        Col<R>("organization_name", [](const R &r) { return QVariant(r.organization.name); }),
        Col<R>("priority_id", [](const R &r) { return QVariant(r.priority.id); }),
        Col<R>("priority_reference", [](const R &r) { return QVariant(r.priority.reference); }),
        Col<R>("problem_definitiveSolution", [](const R &r) { return QVariant(r.problem.definitiveSolution); }),
        Col<R>("problem_documentSolution_id", [](const R &r) { return QVariant(r.problem.documentSolution.id); }),
        Col<R>("problem_documentSolution_name", [](const R &r) { return QVariant(r.problem.documentSolution.name); }),
        Col<R>("problem_impact", [](const R &r) { return QVariant(r.problem.impact); }),
        Col<R>("problem_knownError", [](const R &r) { return QVariant(r.problem.knownError); }),
        Col<R>("problem_rootCause", [](const R &r) { return QVariant(r.problem.rootCause); }),
        Col<R>("problem_symptom", [](const R &r) { return QVariant(r.problem.symptom); }),
        Col<R>("problem_workaroundSolution", [](const R &r) { return QVariant(r.problem.workaroundSolution); }),
        Col<R>("project_id", [](const R &r) { return QVariant(r.project.id); }),
        Col<R>("project_description", [](const R &r) { return QVariant(r.project.description); }),
        Col<R>("projectStage_id", [](const R &r) { return QVariant(r.projectStage.id); }),
        Col<R>("projectStage_description", [](const R &r) { return QVariant(r.projectStage.description); }),
        Col<R>("rating", [](const R &r) { return QVariant(r.rating); }),
        Col<R>("release_implementationPlan", [](const R &r) { return QVariant(r.release.implementationPlan); }),
        Col<R>("release_testPlan", [](const R &r) { return QVariant(r.release.testPlan); }),
        Col<R>("resolutionDelay", [](const R &r) { return QVariant(r.resolutionDelay); }),
        Col<R>("sla_id", [](const R &r) { return QVariant(r.sla.id); }),
        Col<R>("sla_description", [](const R &r) { return QVariant(r.sla.description); }),
        Col<R>("slaAcknowledgementStatus", [](const R &r) { return QVariant(r.slaAcknowledgementStatus); }),
        Col<R>("slaCompletionStatus", [](const R &r) { return QVariant(r.slaCompletionStatus); }),
        Col<R>("slaResolutionDelay", [](const R &r) { return QVariant(r.slaResolutionDelay); }),
        Col<R>("startDate", [](const R &r) { return QVariant(r.startDate); }),
        Col<R>("status_id", [](const R &r) { return QVariant(r.status.id); }),
        Col<R>("status_category", [](const R &r) { return QVariant(r.status.category); }),
        Col<R>("status_reference", [](const R &r) { return QVariant(r.status._reference); }),
        Col<R>("supplier_id", [](const R &r) { return QVariant(r.supplier.id); }),
        Col<R>("supplier_name", [](const R &r) { return QVariant(r.supplier.name); }),
        Col<R>("task_id", [](const R &r) { return QVariant(r.task.id); }),
        Col<R>("task_description", [](const R &r) { return QVariant(r.task.description); }),
        Col<R>("tasksPublic", [](const R &r) { return QVariant(r.tasksPublic); }),
        Col<R>("template_id", [](const R &r) { return QVariant(r._template.id); }),
        Col<R>("template_description", [](const R &r) { return QVariant(r._template.description); }),
        Col<R>("theoreticalAcknowledgeDate", [](const R &r) { return QVariant(r.theoreticalAcknowledgeDate); }),
        Col<R>("theoreticalResolutionDate", [](const R &r) { return QVariant(r.theoreticalResolutionDate); }),
        Col<R>("ticketOrigin", [](const R &r) { return QVariant(r.ticketOrigin); }),
        Col<R>("title", [](const R &r) { return QVariant(r.title); }),
        Col<R>("_type", [](const R &r) { return QVariant(r._type); }),
        Col<R>("validationLevel_description", [](const R &r) { return QVariant(r.validationLevel.description); }),
        Col<R>("validationLevel_id", [](const R &r) { return QVariant(r.validationLevel.id); }),
        Col<R>("validationLevel_level", [](const R &r) { return QVariant(r.validationLevel.level); }),
        Col<R>("validationWorkflow_id", [](const R &r) { return QVariant(r.validationWorkflow.id); }),
        Col<R>("validationWorkflow_description", [](const R &r) { return QVariant(r.validationWorkflow.description); }),
        Col<R>("waitingDate", [](const R &r) { return QVariant(r.waitingDate); }),
        Col<R>("waitingDelay", [](const R &r) { return QVariant(r.waitingDelay); }),
        Col<R>("writeAccess", [](const R &r) { return QVariant(r.writeAccess); }),
    };
    // Returned by reference to the static list, which stays valid until the program ends; callers
    // cannot change it.
    return cColumns;
}

// One child row per element of a ticket's list, carrying the ticket's id in ticket_id.
template <class C>
tySaveTable<R> ChildTable(const QString &pTable, QVector<C> R::*pList, std::vector<tySaveColumn<C>> pColumns)
{
    // The link to the ticket comes first, then the element's own columns in the order given. For
    // the checks this gives ticket_id, id, description. The names must be gathered here, before
    // pColumns is moved into the lambda below and left without usable content.
    QStringList lNames{QStringLiteral("ticket_id")};
    for (const tySaveColumn<C> &c : pColumns)
        lNames << c.Name;
    // The lambda runs long after this function has returned, so it owns its columns by move. It
    // keeps pList as a pointer to member, which names a list within any ticket and holds no ticket
    // itself; the ticket to read arrives with each call.
    return {pTable, lNames, {}, [pList, lColumns = std::move(pColumns)](TDbStatement &pCmd, const R &pTicket) {
                // A ticket whose list is empty runs no statement and so leaves no row in the child
                // table.
                for (const C &lItem : pTicket.*pList) {
                    // Bound again for each element, so a row never depends on what the statement
                    // still holds from the row before. The value is the id of the ticket that owns
                    // the list, whatever the element says about itself.
                    pCmd.BindInteger("ticket_id", pTicket.id);
                    // Values are bound by column name, so what has to match is the name and not
                    // the position in the list.
                    for (const tySaveColumn<C> &c : lColumns)
                        pCmd.Bind(c.Name, c.Value(lItem));
                    // One execution per element: a ticket with id 7 and three checks gives three
                    // rows, each with 7 in ticket_id.
                    pCmd.Execute();
                    // Window events are handled between two rows, in the middle of the save. Code
                    // reached from an event handler can therefore run while only part of a
                    // ticket's children is written.
                    PumpEvents();
                }
            }};
}

} // namespace

// Describes the save as a plan of five tables, the ticket's own and one for each of its four
// lists, and hands it to Db_SaveRecords together with the tickets. The progress bar and the
// truncation flag are passed on untouched. To store a further list, add a ChildTable to Tables and
// its name to TruncateTables.
void TTessaroITSM::DB_SaveTickets(const tyTickets &pTickets, IProgressBar *pProgressBar, bool pTruncate)
{
    using A = tyAttachment;
    using D = tyDescription;
    using P = tyCustomProperty;
    using T = tyTask;
    // The plan is local and built anew for each call, so settings made here do not carry over to
    // another save. Only the ticket columns are shared between calls.
    tySavePlan<R> lPlan;
    // No trace; plain INSERT: a ticket or element stored twice raises.
    lPlan.Replace = false;
    lPlan.BarToCount = true;
    lPlan.AdvanceProgress = false;
    // The same five names as the tables pushed below. The two lists are written separately and
    // nothing here compares them, so they must be kept in step: a child table named in only one of
    // them would be written but not listed for emptying, or the reverse.
    lPlan.TruncateTables = {QStringLiteral("Tickets"), QStringLiteral("Tickets_Attachments"),
                            QStringLiteral("Tickets_Checks"), QStringLiteral("Tickets_CustomProperties"),
                            QStringLiteral("Tickets_Tasks")};
    // The ticket's own row is described by the shared column list and stands first in the plan,
    // ahead of the four child tables that refer to it through ticket_id.
    lPlan.Tables.push_back(SaveTable(QStringLiteral("Tickets"), TicketColumns()));
    // C is given explicitly because a braced list of columns does not let the compiler settle it
    // in a readable way, and it must agree with the element type of the member list. The column
    // auto is read from _auto, since auto is a reserved word in C++ and cannot name a field. The
    // other columns carry the name of their field.
    lPlan.Tables.push_back(
        ChildTable<A>(QStringLiteral("Tickets_Attachments"), &R::attachments,
                      {Col<A>("id", [](const A &a) { return QVariant(a.id); }),
                       Col<A>("auto", [](const A &a) { return QVariant(a._auto); }),
                       Col<A>("contentType", [](const A &a) { return QVariant(a.contentType); }),
                       Col<A>("dataUrl", [](const A &a) { return QVariant(a.dataUrl); }),
                       Col<A>("description", [](const A &a) { return QVariant(a.description); }),
                       Col<A>("extension", [](const A &a) { return QVariant(a.extension); }),
                       Col<A>("lastUpdateTimestamp", [](const A &a) { return QVariant(a.lastUpdateTimestamp); }),
                       Col<A>("lastUpdateUser", [](const A &a) { return QVariant(a.lastUpdateUser); }),
                       Col<A>("privacy", [](const A &a) { return QVariant(a.privacy); }),
                       Col<A>("size", [](const A &a) { return QVariant(a.size); })}));
    // The checks use the general tyDescription type, so a check is stored with nothing but its id
    // and its text beside the ticket's id.
    lPlan.Tables.push_back(ChildTable<D>(QStringLiteral("Tickets_Checks"), &R::checks,
                                         {Col<D>("id", [](const D &d) { return QVariant(d.id); }),
                                          Col<D>("description", [](const D &d) { return QVariant(d.description); })}));
    // These elements are stored without an id of their own: a row is told apart by the ticket, the
    // property and the selected option. Both nested objects are flattened into an id and a
    // readable text, so the text can be shown without looking up another table.
    lPlan.Tables.push_back(ChildTable<P>(
        QStringLiteral("Tickets_CustomProperties"), &R::customProperties,
        {Col<P>("customProperty_id", [](const P &p) { return QVariant(p.customProperty.id); }),
         Col<P>("customProperty_reference", [](const P &p) { return QVariant(p.customProperty.reference); }),
         Col<P>("selectedOption_id", [](const P &p) { return QVariant(p.selectedOption.id); }),
         Col<P>("selectedOption_description", [](const P &p) { return QVariant(p.selectedOption.description); })}));
    // A task row carries two ticket numbers. The column ticket_id, added by ChildTable, is the id
    // of the ticket whose list held the task; ticketId is the task's own field, stored as it came.
    // Nothing here checks that they agree, so joins to Tickets should use ticket_id. Organization,
    // team and user are each flattened into an id and a name.
    lPlan.Tables.push_back(
        ChildTable<T>(QStringLiteral("Tickets_Tasks"), &R::tasks,
                      {Col<T>("id", [](const T &t) { return QVariant(t.id); }),
                       Col<T>("date", [](const T &t) { return QVariant(t.date); }),
                       Col<T>("deadlineDate", [](const T &t) { return QVariant(t.deadlineDate); }),
                       Col<T>("description", [](const T &t) { return QVariant(t.description); }),
                       Col<T>("estimatedLoad", [](const T &t) { return QVariant(t.estimatedLoad); }),
                       Col<T>("load", [](const T &t) { return QVariant(t.load); }),
                       Col<T>("notes", [](const T &t) { return QVariant(t.notes); }),
                       Col<T>("organization_id", [](const T &t) { return QVariant(t.organization.id); }),
                       Col<T>("organization_name", [](const T &t) { return QVariant(t.organization.name); }),
                       Col<T>("status", [](const T &t) { return QVariant(t.status); }),
                       Col<T>("team_id", [](const T &t) { return QVariant(t.team.id); }),
                       Col<T>("team_name", [](const T &t) { return QVariant(t.team.name); }),
                       Col<T>("ticketId", [](const T &t) { return QVariant(t.ticketId); }),
                       Col<T>("ticketTitle", [](const T &t) { return QVariant(t.ticketTitle); }),
                       Col<T>("ticketType", [](const T &t) { return QVariant(t.ticketType); }),
                       Col<T>("_type", [](const T &t) { return QVariant(t._type); }),
                       Col<T>("user_id", [](const T &t) { return QVariant(t.user.id); }),
                       Col<T>("user_name", [](const T &t) { return QVariant(t.user.name); })}));
    // Nothing has touched the store up to this line; the code above only describes the work. The
    // lambdas are called with tickets from pTickets, and the plan stays alive for the whole call.
    Db_SaveRecords(*this, lPlan, pTickets, pProgressBar, pTruncate);
}
