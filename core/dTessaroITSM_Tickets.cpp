// Open tickets and pending tasks of an organisation.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/dTessaroITSM_Paged.h"
#include "core/uJsonNested.h"

namespace {

// Each table of this kind pairs a JSON key with the record member it fills. It is a function-local
// static, built on first use and then shared, which lets other tables take it by reference
// whatever the initialisation order of the files.
const TJsonFields<tyDescription> &DescFields()
{
    static const TJsonFields<tyDescription> f{JField("id", &tyDescription::id),
                                              JField("description", &tyDescription::description)};
    return f;
}

// Same shape as DescFields but with "reference" as the text key. The two stay separate because a
// table is typed by its record and its member pointers belong to that type.
const TJsonFields<tyReference> &RefFields()
{
    static const TJsonFields<tyReference> f{JField("id", &tyReference::id),
                                            JField("reference", &tyReference::reference)};
    return f;
}

// ---- ticket -------------------------------------------------------------------
const TJsonFields<tyStatus> &StatusFields()
{
    // The JSON key "reference" fills the member _reference; the key text must follow the service,
    // not the C++ name.
    static const TJsonFields<tyStatus> f{JField("category", &tyStatus::category), JField("id", &tyStatus::id),
                                         JField("reference", &tyStatus::_reference)};
    return f;
}

const TJsonFields<tyChange> &ChangeFields()
{
    using C = tyChange;
    // Flat text of the change part of a ticket. TicketFields hooks it in under "change", so these
    // keys are looked up inside that sub-object and not at ticket level.
    static const TJsonFields<C> f{JField("changelogDescription", &C::changelogDescription),
                                  JField("changelogType", &C::changelogType),
                                  JField("deploymentPlan", &C::deploymentPlan),
                                  JField("impact", &C::impact),
                                  JField("reason", &C::reason),
                                  JField("risks", &C::risks),
                                  JField("rollbackPlan", &C::rollbackPlan)};
    return f;
}

const TJsonFields<tyIncident> &IncidentFields()
{
    // Here the keys carry a prefix the members lack: "incidentImpact" fills Impact and
    // "incidentUrgency" fills Urgency. The change and problem tables use plain "impact" instead,
    // so the keys cannot be copied from one table to another.
    static const TJsonFields<tyIncident> f{JField("incidentImpact", &tyIncident::Impact),
                                           JField("incidentUrgency", &tyIncident::Urgency)};
    return f;
}

const TJsonFields<tyProblem> &ProblemFields()
{
    using P = tyProblem;
    // Read from the ticket's "problem" sub-object. Its "impact" is a different value from the one
    // in ChangeFields, kept apart by the sub-object each table is applied to.
    static const TJsonFields<P> f{JField("definitiveSolution", &P::definitiveSolution),
                                  JField("documentSolution", &P::documentSolution),
                                  JField("impact", &P::impact),
                                  JField("knownError", &P::knownError),
                                  JField("rootCause", &P::rootCause),
                                  JField("symptom", &P::symptom),
                                  JField("workaroundSolution", &P::workaroundSolution)};
    return f;
}

const TJsonFields<tyRelease> &ReleaseFields()
{
    // Read from the ticket's "release" sub-object, which has just these two plans.
    static const TJsonFields<tyRelease> f{JField("implementationPlan", &tyRelease::implementationPlan),
                                          JField("testPlan", &tyRelease::testPlan)};
    return f;
}

const TJsonFields<tyValidationLevel> &ValidationLevelFields()
{
    using V = tyValidationLevel;
    // Holds the same id and description as DescFields plus a level, but needs its own table since
    // the members belong to another record type.
    static const TJsonFields<V> f{JField("id", &V::id), JField("description", &V::description),
                                  JField("level", &V::level)};
    return f;
}

const TJsonFields<tyCustomProperty> &CustomPropertyFields()
{
    using P = tyCustomProperty;
    // A custom property is a pair of small records: the property is named by "reference", the
    // chosen option by "description". Swapping the two tables would look for the wrong text key in
    // each.
    static const TJsonFields<P> f{JRecord("customProperty", &P::customProperty, RefFields()),
                                  JRecord("selectedOption", &P::selectedOption, DescFields())};
    return f;
}

const TJsonFields<tyTask> &TaskFields()
{
    using T = tyTask;
    // A task as it appears inside a ticket. All entries are plain fields here, even status, team
    // and user; a pending task, described by ArticleFields, reads its status and user as full
    // records instead.
    static const TJsonFields<T> f{JField("date", &T::date),
                                  JField("deadlineDate", &T::deadlineDate),
                                  JField("description", &T::description),
                                  JField("estimatedLoad", &T::estimatedLoad),
                                  JField("id", &T::id),
                                  JField("load", &T::load),
                                  JField("notes", &T::notes),
                                  JField("organization", &T::organization),
                                  JField("status", &T::status),
                                  JField("team", &T::team),
                                  JField("ticketId", &T::ticketId),
                                  JField("ticketTitle", &T::ticketTitle),
                                  JField("ticketType", &T::ticketType),
                                  JField("type", &T::_type),
                                  JField("user", &T::user)};
    return f;
}

// ---- pending task ------------------------------------------------------------------
const TJsonFields<tyTranslation> &TranslationFields()
{
    using T = tyTranslation;
    // "operator" is a C++ keyword, so its member is _operator while the JSON key keeps the plain
    // word. The same holds for "template" in the tables further down.
    static const TJsonFields<T> f{JField("id", &T::id), JField("language", &T::language),
                                  JField("operator", &T::_operator), JField("contact", &T::contact),
                                  JField("languageCode", &T::languageCode)};
    return f;
}

const TJsonFields<tyTaskState> &TaskStateFields()
{
    using S = tyTaskState;
    // One state record with its translations nested as a list. ArticleFields applies this table
    // twice, to "status" and to "priority", so a key added here is read for both.
    static const TJsonFields<S> f{JField("id", &S::id),
                                  JField("reference", &S::reference),
                                  JField("color", &S::color),
                                  JField("order", &S::order),
                                  JField("sourceSchedulerOrManual", &S::sourceSchedulerOrManual),
                                  JField("sourceProject", &S::sourceProject),
                                  JField("translationKeys", &S::translationKeys),
                                  JRecordList("translations", &S::translations, TranslationFields()),
                                  JField("creationTimestamp", &S::creationTimestamp),
                                  JField("creationUser", &S::creationUser),
                                  JField("lastUpdateTimestamp", &S::lastUpdateTimestamp),
                                  JField("lastUpdateUser", &S::lastUpdateUser)};
    return f;
}

const TJsonFields<tyTaskUser> &TaskUserFields()
{
    using U = tyTaskUser;
    // The full person record of a pending task. Only the "user" entry of ArticleFields goes
    // through it; the user of a ticket's own task is a plain field in TaskFields.
    static const TJsonFields<U> f{JField("id", &U::id),
                                  JField("type", &U::_type),
                                  JField("organization", &U::organization),
                                  JField("department", &U::department),
                                  JField("manager", &U::manager),
                                  JField("position", &U::position),
                                  JField("email", &U::email),
                                  JField("phoneNumber", &U::phoneNumber),
                                  JField("mobileNumber", &U::mobileNumber),
                                  JField("firstName", &U::firstName),
                                  JField("lastName", &U::lastName),
                                  JField("fullName", &U::fullName)};
    return f;
}

const TJsonFields<tyTaskTag> &TaskTagFields()
{
    using T = tyTaskTag;
    // One element of a pending task's "tags". The module entries are separate keys of the tag, one
    // for each module, and are not a nested object.
    static const TJsonFields<T> f{JField("id", &T::id),
                                  JField("description", &T::description),
                                  JField("creationTimestamp", &T::creationTimestamp),
                                  JField("creationUser", &T::creationUser),
                                  JField("lastUpdateTimestamp", &T::lastUpdateTimestamp),
                                  JField("lastUpdateUser", &T::lastUpdateUser),
                                  JField("moduleDocuments", &T::moduleDocuments),
                                  JField("moduleInventory", &T::moduleInventory),
                                  JField("moduleMonitoring", &T::moduleMonitoring),
                                  JField("moduleTasks", &T::moduleTasks),
                                  JField("moduleTickets", &T::moduleTickets),
                                  JField("moduleVault", &T::moduleVault),
                                  JField("objectCount", &T::objectCount)};
    return f;
}

const TJsonFields<tyTaskDocument> &TaskDocumentFields()
{
    using D = tyTaskDocument;
    // One element of "documents". The table covers name, type, place and last update of a
    // document; no key here brings its content.
    static const TJsonFields<D> f{JField("id", &D::id),
                                  JField("name", &D::name),
                                  JField("extension", &D::extension),
                                  JField("mimeType", &D::mimeType),
                                  JField("readAccess", &D::readAccess),
                                  JField("category", &D::category),
                                  JField("driveName", &D::driveName),
                                  JField("lastDocumentUpdateUser", &D::lastDocumentUpdateUser),
                                  JField("lastDocumentUpdateTimestamp", &D::lastDocumentUpdateTimestamp)};
    return f;
}

const TJsonFields<tyTaskArticle> &TaskArticleFields()
{
    using A = tyTaskArticle;
    // One element of the "articles" list inside a pending task. Do not confuse tyTaskArticle with
    // tyArticle: the latter is the pending task itself and contains a list of these.
    static const TJsonFields<A> f{JField("id", &A::id),
                                  JField("categoryName", &A::categoryName),
                                  JField("title", &A::title),
                                  JField("type", &A::_type),
                                  JField("url", &A::url),
                                  JField("kbName", &A::kbName),
                                  JField("kbUrl", &A::kbUrl),
                                  JField("mimeType", &A::mimeType),
                                  JField("extension", &A::extension),
                                  JField("readAccess", &A::readAccess)};
    return f;
}

const TJsonFields<tyTaskUrl> &TaskUrlFields()
{
    using U = tyTaskUrl;
    // One element of "urls": the link, its text, and who changed it last and when.
    static const TJsonFields<U> f{JField("id", &U::id), JField("description", &U::description), JField("url", &U::url),
                                  JField("lastUpdateTimestamp", &U::lastUpdateTimestamp),
                                  JField("lastUpdateUser", &U::lastUpdateUser)};
    return f;
}

const TJsonFields<tyTaskAttachment> &TaskAttachmentFields()
{
    using A = tyTaskAttachment;
    // Serves two places in ArticleFields: the "attachments" list and the single
    // "executionAttachment", which is read by a lambda of its own. A change to a key here affects
    // both.
    static const TJsonFields<A> f{JField("id", &A::id),
                                  JField("description", &A::description),
                                  JField("extension", &A::extension),
                                  JField("contentType", &A::contentType),
                                  JField("dataUrl", &A::dataUrl),
                                  JField("size", &A::size),
                                  JField("lastUpdateTimestamp", &A::lastUpdateTimestamp),
                                  JField("lastUpdateUser", &A::lastUpdateUser)};
    return f;
}

} // namespace

// The full ticket description. Unlike the tables above it stands outside the unnamed namespace, so
// it has external linkage and its name and signature can be relied on from elsewhere.
const TJsonFields<tyTicket> &TicketFields()
{
    using T = tyTicket;
    // Building this table calls the tables of the sub-objects, which are thereby built first. No
    // nested table may lead back to this one: entering a static's initialisation again while it is
    // still running is undefined behaviour.
    static const TJsonFields<T> f{
        // The plain fields, in record order.
        JField("access", &T::access),
        JField("actualAcknowledgeDate", &T::actualAcknowledgeDate),
        JField("actualResolutionDate", &T::actualResolutionDate),
        JField("application", &T::application),
        JField("archived", &T::archived),
        JField("assignedTeam", &T::assignedTeam),
        JField("assignedUser", &T::assignedUser),
        JField("author", &T::author),
        JField("authorEmail", &T::authorEmail),
        JField("authorEmailNotify", &T::authorEmailNotify),
        JField("authorName", &T::authorName),
        JField("authorSite", &T::authorSite),
        JField("checks", &T::checks),
        JField("contract", &T::contract),
        JField("cost", &T::cost),
        JField("costUnit", &T::costUnit),
        JField("createdBy", &T::createdBy),
        JField("creationDate", &T::creationDate),
        JField("description", &T::description),
        JField("endDate", &T::endDate),
        JField("estimatedEffort", &T::estimatedEffort),
        JField("flagApi", &T::flagApi),
        JField("id", &T::id),
        JField("lastUpdate", &T::lastUpdate),
        JField("ola", &T::ola),
        JField("olaDate", &T::olaDate),
        JField("olaDelay", &T::olaDelay),
        JField("olaFullDelay", &T::olaFullDelay),
        JField("organization", &T::organization),
        JField("priority", &T::priority),
        JField("project", &T::project),
        JField("projectStage", &T::projectStage),
        JField("rating", &T::rating),
        JField("resolutionDelay", &T::resolutionDelay),
        JField("sla", &T::sla),
        JField("slaAcknowledgementStatus", &T::slaAcknowledgementStatus),
        JField("slaCompletionStatus", &T::slaCompletionStatus),
        JField("slaResolutionDelay", &T::slaResolutionDelay),
        JField("startDate", &T::startDate),
        JRecord("status", &T::status, StatusFields()),
        JField("supplier", &T::supplier),
        JField("task", &T::task),
        JField("tasksPublic", &T::tasksPublic),
        JField("template", &T::_template),
        JField("theoreticalAcknowledgeDate", &T::theoreticalAcknowledgeDate),
        JField("theoreticalResolutionDate", &T::theoreticalResolutionDate),
        JField("ticketOrigin", &T::ticketOrigin),
        JField("title", &T::title),
        JField("type", &T::_type),
        JField("validationWorkflow", &T::validationWorkflow),
        JField("waitingDate", &T::waitingDate),
        JField("waitingDelay", &T::waitingDelay),
        JField("writeAccess", &T::writeAccess),
        // Then the sub-objects, in this order.
        JRecordList("customProperties", &T::customProperties, CustomPropertyFields()),
        JRecord("change", &T::change, ChangeFields()),
        JRecord("incident", &T::incident, IncidentFields()),
        JRecord("problem", &T::problem, ProblemFields()),
        JRecord("release", &T::release, ReleaseFields()),
        JRecordList("tasks", &T::tasks, TaskFields()),
        JRecord("validationLevel", &T::validationLevel, ValidationLevelFields()),
    };
    return f;
}

// Describes one pending task, the record ListPendingTasks returns. It reuses the task tables above
// for its nested records and lists, and shares none of them with TicketFields.
const TJsonFields<tyArticle> &ArticleFields()
{
    using A = tyArticle;
    // Most entries are made by the helpers; one is written out as a key with its own reading
    // function, because an absent value there needs a special mark.
    static const TJsonFields<A> f{
        JField("id", &A::id),
        JField("organization", &A::organization),
        JField("source", &A::source),
        JField("type", &A::_type),
        JField("template", &A::_template),
        JRecord("status", &A::status, TaskStateFields()),
        JRecord("priority", &A::priority, TaskStateFields()),
        JField("order", &A::order),
        JField("team", &A::team),
        JRecord("user", &A::user, TaskUserFields()),
        JField("description", &A::description),
        JField("details", &A::details),
        JField("estimatedLoad", &A::estimatedLoad),
        JField("insertionDate", &A::insertionDate),
        JField("deadlineDate", &A::deadlineDate),
        JField("loadRequired", &A::loadRequired),
        JField("documentReadRequired", &A::documentReadRequired),
        JField("delay", &A::delay),
        JRecordList("tags", &A::tags, TaskTagFields()),
        JRecordList("documents", &A::documents, TaskDocumentFields()),
        JRecordList("articles", &A::articles, TaskArticleFields()),
        JRecordList("urls", &A::urls, TaskUrlFields()),
        JRecordList("attachments", &A::attachments, TaskAttachmentFields()),
        // Absent: id -1 and size 0; present without a usable "size": size -1.
        {"executionAttachment",
         [](const TJson &pObj, A &a) {
             // The test for an object covers three cases at once: a missing key, an explicit null
             // and a value of another type. "executionAttachment": null is therefore treated
             // exactly like no key at all.
             auto it = pObj.find("executionAttachment");
             if (it != pObj.end() && it->is_object()) {
                 // A real object is read with the same table as the list of attachments, so its id
                 // comes from the JSON and the mark below is not set.
                 ReadRecord(*it, a.executionAttachment, TaskAttachmentFields());
                 return;
             }
             // The whole record is replaced before the id is set, so nothing a reused task record
             // held earlier survives. Setting only the id would leave an old name or size beside
             // it.
             a.executionAttachment = tyTaskAttachment();
             // An id of -1 says that the task has no execution attachment; test it before using
             // the other members.
             a.executionAttachment.id = -1;
         }},
        JField("executionDate", &A::executionDate),
        JField("executionNotes", &A::executionNotes),
        JField("externalReference", &A::externalReference),
        JField("load", &A::load),
        JField("project", &A::project),
        JField("ticket", &A::ticket),
    };
    return f;
}

// Returns the open tickets of one organisation. The method only describes the call; Rest_PagedList
// runs it with TicketFields and gets pPage unchanged.
tyTickets TTessaroITSM::ListOpenTickets(int pOrgID, const QString &pSearch, int pPage)
{
    tyPagedCall lCall;
    lCall.Name = QStringLiteral("TTessaroITSM.ListOpenTickets");
    // Organisation and search are captured by value, so the call object holds its own copies and
    // does not depend on the arguments.
    lCall.TraceArguments = [pOrgID, pSearch](int) {
        SendInteger(QStringLiteral("organizationId"), pOrgID);
        SendDebug(QStringLiteral("Search = \"") + pSearch + QLatin1Char('"'));
    };
    // A GET with a body: the service takes the query from it.
    lCall.Method = QByteArrayLiteral("GET");
    lCall.Path = QStringLiteral("/api/ticket/list/open");
    // Organisation, paging and search text all travel in this body and none of them in the path.
    // An empty search is handed on as it is, without the "-" rule of the secured data list.
    lCall.Body = [pOrgID, pSearch](int pWirePage, int pPageSize) {
        return FlatPageBody(pOrgID, pWirePage, pPageSize, pSearch);
    };
    // Tickets per request. The value reaches the body builder as pPageSize, so this is the one
    // place to change it.
    lCall.PageSize = 500;
    // A page without "content" brings no record, as in the other paged lists.
    lCall.Checks.NoContentIsEmpty = true;
    return Rest_PagedList(lCall, TicketFields(), pPage);
}

// Lists the pending tasks of one organisation as tyArticle records. There is no search argument,
// and no Method is set, so the call keeps the default of tyPagedCall, unlike the explicit GET of
// ListOpenTickets.
tyArticles TTessaroITSM::ListPendingTasks(int pOrgId, int pPage)
{
    tyPagedCall lCall;
    lCall.Name = QStringLiteral("TTessaroITSM.ListPendingTasks");
    lCall.TraceArguments = [pOrgId](int) { SendInteger(QStringLiteral("organizationId"), pOrgId); };
    // Here the organisation goes into the query string: id 12 gives
    // "/api/task/list/pending?organizationId=12". The body builder is never told the id, so
    // dropping it here would lose the restriction to one organisation.
    lCall.Path = QStringLiteral("/api/task/list/pending?organizationId=%1").arg(pOrgId);
    // The function is assigned directly, without a lambda, because it needs nothing beyond the
    // page number and page size it is called with.
    lCall.Body = SearchBeanPageBody;
    // A fifth of the ticket list's 500 per request.
    lCall.PageSize = 100;
    // As with the tickets, an answer without "content" counts as an empty page and not as an
    // error.
    lCall.Checks.NoContentIsEmpty = true;
    return Rest_PagedList(lCall, ArticleFields(), pPage);
}
