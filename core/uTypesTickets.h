/*
 * Plain value records for tickets and pending tasks, built from the small id and text types of
 * uTypesService.h. A tyTicket holds its change, incident, problem and release parts by value, and
 * its tasks, attachments and custom properties as vectors. A pending task is a separate tree with
 * tyArticle at its root; it refers to its ticket and project only through tyDescription members.
 * None of the records has methods or checks, so consistency between fields is up to the code that
 * fills them. The parts come first because a by-value member needs its complete type.
 */
#pragma once
// Records of open tickets and pending tasks. Every record starts zero-filled;
// the readers set the -1 defaults.
#include "core/uTypesService.h"

// ---- tickets -------------------------------------------------------------------
struct tyStatus
{
    QString category;
    int id = 0;
    QString _reference;
};

// tyTicket holds this part by value beside tyIncident, tyProblem and tyRelease, so each ticket
// carries all four whatever its _type says. Their presence therefore tells nothing about the kind
// of ticket; only their contents can.
struct tyChange
{
    QString changelogDescription;
    QString changelogType;
    QString deploymentPlan;
    QString impact;
    QString reason;
    QString risks;
    QString rollbackPlan;
};

struct tyIncident
{
    QString Impact;
    QString Urgency;
};

struct tyProblem
{
    QString definitiveSolution;
    tyName documentSolution;
    QString impact;
    bool knownError = false;
    QString rootCause;
    QString symptom;
    QString workaroundSolution;
};

struct tyRelease
{
    QString implementationPlan;
    QString testPlan;
};

struct tyValidationLevel
{
    QString description;
    int id = 0;
    int level = 0;
};

struct tyCustomProperty
{
    tyReference customProperty;
    tyDescription selectedOption;
};
using tyCustomProperties = QVector<tyCustomProperty>;

// Element of tyTicket::tasks. It repeats the id, title and type of its ticket, so it can be shown
// or stored apart from it. Its status is plain text and its user a tyName, where tyArticle uses
// the fuller tyTaskState and tyTaskUser, so the two task records cannot be assigned to each other.
struct tyTask
{
    QString date;
    QString deadlineDate;
    QString description;
    int estimatedLoad = 0;
    int id = 0;
    int load = 0;
    QString notes;
    tyName organization;
    QString status;
    tyName team;
    int ticketId = 0;
    QString ticketTitle;
    QString ticketType;
    QString _type;
    tyName user;
};
using tyTasks = QVector<tyTask>;

struct tyAttachment
{
    // auto is a C++ keyword and cannot name a member, hence the underscore; the same holds for
    // _template and _operator.
    bool _auto = false; // member "auto"
    QString contentType;
    QString dataUrl;
    QString description;
    QString extension;
    int id = 0;
    QString lastUpdateTimestamp;
    QString lastUpdateUser;
    QString privacy;
    int size = 0;
};
using tyAttachments = QVector<tyAttachment>;

// Copying a ticket is cheaper than its size suggests, since its QString and QVector members are
// implicitly shared until one copy is changed. The dates are strings, so comparing two of them
// compares text, and a date that was not filled is an empty string.
struct tyTicket
{
    bool tenExchangesAdded = false; // set by the late-tickets mail, never read
    bool access = false;
    QString actualAcknowledgeDate;
    QString actualResolutionDate;
    tyName application;
    bool archived = false;
    tyName assignedTeam;
    tyName assignedUser;
    tyAttachments attachments; // not read by the open-tickets call
    tyName author;
    QString authorEmail;
    bool authorEmailNotify = false;
    QString authorName;
    tyName authorSite;
    tyChange change;
    tyDescriptions checks;
    tyName contract;
    int cost = 0;
    QString costUnit;
    tyName createdBy;
    QString creationDate;
    tyCustomProperties customProperties;
    QString description;
    QString endDate;
    int estimatedEffort = 0;
    bool flagApi = false;
    // Stays 0 in a record that did not pass through a reader, while the readers use -1 as their
    // default. Code that tests for a missing id has to know which of the two it was given.
    int id = 0;
    tyIncident incident;
    QString lastUpdate;
    tyDescription ola;
    QString olaDate;
    int olaDelay = 0;
    int olaFullDelay = 0;
    tyName organization;
    tyReference priority;
    tyProblem problem;
    tyDescription project;
    tyDescription projectStage;
    int rating = 0;
    tyRelease release;
    int resolutionDelay = 0;
    tyDescription sla;
    QString slaAcknowledgementStatus;
    QString slaCompletionStatus;
    int slaResolutionDelay = 0;
    QString startDate;
    tyStatus status;
    tyName supplier;
    tyDescription task;
    tyTasks tasks;
    bool tasksPublic = false;
    tyDescription _template; // member "template"
    QString theoreticalAcknowledgeDate;
    QString theoreticalResolutionDate;
    QString ticketOrigin;
    QString title;
    QString _type;
    tyValidationLevel validationLevel;
    tyDescription validationWorkflow;
    QString waitingDate;
    int waitingDelay = 0;
    bool writeAccess = false;
};
using tyTickets = QVector<tyTicket>;

// ---- pending tasks -------------------------------------------------------------
struct tyTranslation
{
    int id = 0;
    QString language;
    QString _operator; // member "operator"
    QString contact;
    QString languageCode;
};
using tyTranslations = QVector<tyTranslation>;

// tyArticle uses this one type for both its status and its priority, so a field added for one also
// appears in the other.
struct tyTaskState
{
    int id = 0;
    QString reference;
    QString color;
    int order = 0;
    bool sourceSchedulerOrManual = false;
    bool sourceProject = false;
    QString translationKeys;
    tyTranslations translations;
    QString creationTimestamp;
    QString creationUser;
    QString lastUpdateTimestamp;
    QString lastUpdateUser;
};

struct tyTaskUser
{
    int id = 0;
    QString _type;
    tyName organization;
    tyName department;
    tyName manager;
    QString position;
    QString email;
    QString phoneNumber;
    QString mobileNumber;
    QString firstName;
    QString lastName;
    QString fullName;
};

struct tyTaskTag
{
    int id = 0;
    QString description;
    QString creationTimestamp;
    QString creationUser;
    QString lastUpdateTimestamp;
    QString lastUpdateUser;
    // The module flags are independent of each other, so several can be true for one tag.
    bool moduleDocuments = false;
    bool moduleInventory = false;
    bool moduleMonitoring = false;
    bool moduleTasks = false;
    bool moduleTickets = false;
    bool moduleVault = false;
    int objectCount = 0;
};
using tyTaskTags = QVector<tyTaskTag>;

struct tyTaskDocument
{
    int id = 0;
    QString name;
    QString extension;
    QString mimeType;
    bool readAccess = false;
    QString category;
    QString driveName;
    QString lastDocumentUpdateUser;
    QString lastDocumentUpdateTimestamp;
};
using tyTaskDocuments = QVector<tyTaskDocument>;

// Element of tyArticle::articles. Despite the similar names, tyArticle is the task itself and this
// is an entry attached to it.
struct tyTaskArticle
{
    int id = 0;
    QString categoryName;
    QString title;
    QString _type;
    QString url;
    QString kbName;
    QString kbUrl;
    QString mimeType;
    QString extension;
    bool readAccess = false;
};
using tyTaskArticles = QVector<tyTaskArticle>;

struct tyTaskUrl
{
    int id = 0;
    QString description;
    QString url;
    QString lastUpdateTimestamp;
    QString lastUpdateUser;
};
using tyTaskUrls = QVector<tyTaskUrl>;

struct tyTaskAttachment
{
    int id = 0;
    QString description;
    QString extension;
    QString contentType;
    QString dataUrl;
    int size = 0;
    QString lastUpdateTimestamp;
    QString lastUpdateUser;
};
using tyTaskAttachments = QVector<tyTaskAttachment>;

// One pending task.
struct tyArticle
{
    int id = 0;
    tyName organization;
    QString source;
    QString _type;
    tyDescription _template; // member "template"
    tyTaskState status;
    tyTaskState priority;
    int order = 0;
    tyName team;
    tyTaskUser user;
    QString description;
    QString details;
    int estimatedLoad = 0;
    QString insertionDate;
    QString deadlineDate;
    bool loadRequired = false;
    bool documentReadRequired = false;
    QString delay;
    tyTaskTags tags;
    tyTaskDocuments documents;
    tyTaskArticles articles;
    tyTaskUrls urls;
    tyTaskAttachments attachments;
    // A single value, unlike the attachments vector above, so it exists even when nothing was
    // filled in. Only its fields can show that, for example an id still at its default.
    tyTaskAttachment executionAttachment;
    QString executionDate;
    QString executionNotes;
    QString externalReference;
    int load = 0;
    tyDescription project;
    tyDescription ticket;
};
using tyArticles = QVector<tyArticle>;

// Ticket priorities and statuses with the severity and colour the user gave them.
struct tyTicketPriority
{
    int id = 0;
    QString SubType;
    QString _reference;
    int Severity = 0;
};
using tyTicketPriorities = QVector<tyTicketPriority>;

struct tyTicketStatut
{
    int id = 0;
    QString SubType;
    QString _reference;
    TColor Color = 0;
};
using tyTicketStatuts = QVector<tyTicketStatut>;
