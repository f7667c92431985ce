// Grids of service records: each record kind is a column table driving one fill.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/GridFill.h"

#include <QHash>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Selects how FillRecords writes a value: as text, as an integer, or as a date parsed from the
// service's timestamp text.
enum class tyColKind { Text, Int, DateTime };

// One column: its header, how its cell is written, and the value of a row.
template <typename T> struct tyRecordColumn
{
    QString Header;
    tyColKind Kind;
    // Called once per row and cell. An invalid QVariant from an Int column gives a blank cell,
    // which is how a column says it has no number to show.
    std::function<QVariant(const T &)> Value;
};

template <typename T> using tyRecordColumns = QVector<tyRecordColumn<T>>;

// One grid row: the record it shows, and the record's position in the input.
template <typename T> struct tyGridRow
{
    // Points into the caller's data and owns nothing, so the records must outlive the fill and
    // must not move during it.
    const T *Record;
    // Drives the progress bar. Several rows may carry the same index when one record is spread
    // over them.
    int Index;
    TColor Band = -1; // background of the whole row, -1 none
};

enum class tyFrame {
    Clearing, // the grid is cleared and grows a row at a time
    Sizing,   // the grid is sized once and every cell inside written; formats reset
};

// Fills the grid from a column table: prepares it as pFrame says, writes the headers, then writes
// each row by calling every column's Value and storing the result by Kind. pRecordCount counts
// input records, not rows, because progress follows tyGridRow::Index. Without pHeaders the
// captions go to row 0; a caller with several header rows supplies its own function.
template <typename T>
void FillRecords(TGridSheet *pGrid, const QString &pSheet, IProgressBar *pProgressBar, tyFrame pFrame, int pHeaderRows,
                 const tyRecordColumns<T> &pColumns, const QVector<tyGridRow<T>> &pRows, int pRecordCount,
                 const std::function<void(TGridSheet *)> &pHeaders)
{
    TGridFillScope lScope(pGrid, pSheet, pProgressBar);
    lScope.Run([&] {
        const int lCols = int(pColumns.size());
        if (pFrame == tyFrame::Clearing) {
            pGrid->clear();
            pGrid->setColCount(lCols);
            // Only the header rows exist at first; the loop below adds one row per entry.
            pGrid->setRowCount(pHeaderRows);
        } else {
            // Fixed rows and columns left by an earlier fill are dropped before the size changes.
            // Fixed rows are set again at the end, once the data is in.
            pGrid->setFixedRows(0);
            pGrid->setFixedCols(0);
            // Cells keep their old content in this frame. The loop can overwrite all of them
            // because the grid gets exactly the header rows plus one row per entry.
            pGrid->setRowCount(int(pRows.size()) + pHeaderRows);
            pGrid->setColCount(lCols);
            pGrid->resetFormats();
        }
        if (pHeaders)
            pHeaders(pGrid);
        else
            for (int c = 0; c < lCols; ++c)
                pGrid->setText(c, 0, pColumns[c].Header);
        // The highest index is the count minus 1, so the last record reaches the maximum.
        if (pFrame == tyFrame::Clearing)
            lScope.Start(pRecordCount - 1);
        else { // this frame leaves the bar's minimum as it is
            // The bar is optional, and without one the minimum passed is 0.
            lScope.Start(pRecordCount, pProgressBar ? pProgressBar->minimum() : 0);
            lScope.SetPosition(0);
        }

        // Starts on the last header row and is raised before each write: with 4 header rows the
        // first record lands on row 4.
        int lRow = pHeaderRows - 1;
        for (const tyGridRow<T> &g : pRows) {
            // Follows the record and not the row, so the bar stands still while one record fills
            // several rows.
            lScope.SetPosition(g.Index);
            ++lRow;
            if (pFrame == tyFrame::Clearing)
                pGrid->addRow();
            for (int c = 0; c < lCols; ++c) {
                // Names the cell before its value is computed, so that this covers the Value call
                // as well as the write.
                lScope.At(c, lRow);
                const QVariant v = pColumns[c].Value(*g.Record);
                switch (pColumns[c].Kind) {
                case tyColKind::Text:
                    pGrid->setText(c, lRow, v.toString());
                    break;
                case tyColKind::Int:
                    // The blank is written out instead of skipped: in the Sizing frame the cell
                    // may still show a value from the previous fill.
                    if (v.isValid())
                        pGrid->setInteger(c, lRow, v.toLongLong());
                    else
                        pGrid->setText(c, lRow, QString());
                    break;
                case tyColKind::DateTime:
                    // Here the column's Value returns the raw timestamp text; the conversion
                    // happens in this one place for all record kinds.
                    pGrid->setDateTime(c, lRow, TTessaroITSM::RestTimestamp2DateTime(v.toString()));
                    break;
                }
                // Applied cell by cell, which colours the whole row. -1 is tested before the
                // conversion because it means no band, not a colour.
                if (g.Band != -1)
                    pGrid->setBackground(c, lRow, ColorToRGB(g.Band));
            }
        }
        lScope.At(-1, -1);
        // Header rows are fixed only when at least one data row follows them; an empty input
        // leaves them as ordinary rows.
        if (pGrid->rowCount() > pHeaderRows)
            pGrid->setFixedRows(pHeaderRows);
        pGrid->autoSizeColumns(5);
    });
}

// For record kinds that take one row each: row i shows record i, with no band. The rows hold
// pointers into pRecords, so a caller must keep that vector alive and unchanged until the fill is
// done.
template <typename T> QVector<tyGridRow<T>> OneRowEach(const QVector<T> &pRecords)
{
    QVector<tyGridRow<T>> lRows;
    lRows.reserve(pRecords.size());
    for (int i = 0; i < pRecords.size(); ++i)
        lRows.append({&pRecords[i], i});
    return lRows;
}

QString Active(bool b)
{
    return b ? QStringLiteral("Active") : QStringLiteral("Inactive");
}
QString YesNo(bool b)
{
    return b ? QStringLiteral("Yes") : QStringLiteral("No");
}
// The catalog's name appears only when the feature is on: Yes (Standard) for a catalog named
// Standard, plain No otherwise, even if a catalog is set.
QString YesCatalog(bool b, const tyName &pCatalog)
{
    return b ? QStringLiteral("Yes (") + pCatalog.name + u')' : QStringLiteral("No");
}

// Turns the three known codes into sentences. Any other code, the empty one included, passes
// through unchanged, so a new value stays visible in the grid.
QString Rating(const QString &pRating)
{
    if (pRating == u"DISABLED")
        return QStringLiteral("Disable ticket evaluation by end-users on ticket archiving");
    if (pRating == u"MANDATORY")
        return QStringLiteral("Enforce ticket evaluation by end-users on ticket archiving");
    if (pRating == u"OPTIONAL")
        return QStringLiteral("Activate ticket evaluation by end-users on ticket archiving");
    return pRating;
}

using O = tyOrganization;
// The order is binding: OrganizationHeaders addresses these 27 columns by number, in its spans,
// its own captions and its loops. Eight columns share the header Status and are told apart only by
// the group caption above them. The empty headers of columns 19 to 22 are covered by the merged
// caption that starts at 18.
const tyRecordColumns<O> OrganizationColumns = {
    {QStringLiteral("Id"), tyColKind::Int, [](const O &o) { return QVariant(o.id); }},
    {QStringLiteral("Name"), tyColKind::Text, [](const O &o) { return QVariant(o.name); }},
    {QStringLiteral("Status"), tyColKind::Text, [](const O &o) { return QVariant(Active(o.enabled)); }},
    {QStringLiteral("Notes"), tyColKind::Text, [](const O &o) { return QVariant(o.notes); }},
    {QStringLiteral("Language"), tyColKind::Text, [](const O &o) { return QVariant(o.language); }},
    {QStringLiteral("Time zone"), tyColKind::Text, [](const O &o) { return QVariant(o.timeZone); }},
    {QStringLiteral("Status"), tyColKind::Text, [](const O &o) { return QVariant(Active(o.reportingModuleEnabled)); }},
    {QStringLiteral("Status"), tyColKind::Text, [](const O &o) { return QVariant(Active(o.ticketingModuleEnabled)); }},
    {QStringLiteral("Call management"), tyColKind::Text, [](const O &o) { return QVariant(Active(o.callsEnabled)); }},
    {QStringLiteral("Incident"), tyColKind::Text,
     [](const O &o) { return QVariant(YesCatalog(o.incidentsEnabled, o.incidentCatalog)); }},
    {QStringLiteral("Request"), tyColKind::Text,
     [](const O &o) { return QVariant(YesCatalog(o.requestsEnabled, o.requestCatalog)); }},
    {QStringLiteral("Change"), tyColKind::Text,
     [](const O &o) { return QVariant(YesCatalog(o.changeRequestsEnabled, o.changeRequestCatalog)); }},
    {QStringLiteral("Problem"), tyColKind::Text,
     [](const O &o) { return QVariant(YesCatalog(o.problemsEnabled, o.problemCatalog)); }},
    {QStringLiteral("Release"), tyColKind::Text,
     [](const O &o) { return QVariant(YesCatalog(o.releasesEnabled, o.releaseCatalog)); }},
    {QStringLiteral("Ticket's rating"), tyColKind::Text, [](const O &o) { return QVariant(Rating(o.ticketRating)); }},
    {QStringLiteral("Automatic archiving"), tyColKind::Int,
     [](const O &o) { return QVariant(o.ticketMustBeCompletedAfterDays); }},
    {QStringLiteral("Status"), tyColKind::Text,
     [](const O &o) { return QVariant(Active(o.monitoringAndInfrastructureModuleEnabled)); }},
    {QStringLiteral("Monitoring engine"), tyColKind::Int,
     [](const O &o) { return o.engineId >= 1 ? QVariant(o.engineId) : QVariant(); }},
    {QStringLiteral("Auto-acknowledgement"), tyColKind::Text,
     [](const O &o) { return QVariant(YesNo(o.autoAckInfoAlerts)); }},
    {QString(), tyColKind::Text, [](const O &o) { return QVariant(YesNo(o.autoAckLowAlerts)); }},
    {QString(), tyColKind::Text, [](const O &o) { return QVariant(YesNo(o.autoAckMediumAlerts)); }},
    {QString(), tyColKind::Text, [](const O &o) { return QVariant(YesNo(o.autoAckHighAlerts)); }},
    {QString(), tyColKind::Text, [](const O &o) { return QVariant(YesNo(o.autoAckExtremeAlerts)); }},
    {QStringLiteral("Status"), tyColKind::Text, [](const O &o) { return QVariant(Active(o.officeModuleEnabled)); }},
    {QStringLiteral("Status"), tyColKind::Text, [](const O &o) { return QVariant(Active(o.docModuleEnabled)); }},
    {QStringLiteral("Status"), tyColKind::Text, [](const O &o) { return QVariant(Active(o.passwordModuleEnabled)); }},
    {QStringLiteral("Status"), tyColKind::Text,
     [](const O &o) { return QVariant(Active(o.communicationModuleEnabled)); }},
};

// Rows 0 to 3 of the organisations grid: group captions, then column captions
// merged over rows 2 and 3 unless row 3 has its own.
void OrganizationHeaders(TGridSheet *g)
{
    // A caption spread over columns First to Last, both included, of one header row.
    struct tySpan
    {
        int Row, First, Last;
        const char *Caption;
    };
    // In each of rows 0 and 1 the spans cover columns 0 to 26 without gap or overlap. Adding a
    // column means shifting the numbers after it in both rows.
    static const tySpan Groups[] = {
        {0, 0, 3, "Details"},           {0, 4, 5, "Parameters"},
        {0, 6, 26, "Module Parameter"}, {1, 0, 3, "Organization details"},
        {1, 4, 5, "Parameters"},        {1, 6, 6, "Reporting"},
        {1, 7, 15, "Ticketing"},        {1, 16, 22, "Monitoring and infrastructure"},
        {1, 23, 23, "Office"},          {1, 24, 24, "Documents"},
        {1, 25, 25, "Vault"},           {1, 26, 26, "Communication"},
    };
    for (const tySpan &s : Groups) {
        g->setText(s.First, s.Row, QString::fromLatin1(s.Caption));
        // The width is Last - First + 1 because both ends count: 7 to 15 is 9 columns.
        g->mergeCells(s.First, s.Row, s.Last - s.First + 1, 1);
    }
    // Row 3 captions of their own.
    static const QHash<int, QString> Row3 = {{15, QStringLiteral("Delay (in days) to re-open a ticket")},
                                             {18, QStringLiteral("Information")},
                                             {19, QStringLiteral("Low")},
                                             {20, QStringLiteral("Medium")},
                                             {21, QStringLiteral("High")},
                                             {22, QStringLiteral("Very High")}};
    for (int c = 0; c < 27; ++c) {
        // These five columns share one caption, written after this loop.
        if (c >= 18 && c <= 22)
            continue;
        g->setText(c, 2, OrganizationColumns[c].Header);
        // A column with its own row 3 caption, such as 15, keeps rows 2 and 3 apart. The others
        // get one cell two rows high.
        if (Row3.contains(c))
            g->setText(c, 3, Row3[c]);
        else
            g->mergeCells(c, 2, 1, 2);
    }
    // One caption over columns 18 to 22; the severity of each column then goes in row 3 below it.
    g->setText(18, 2, QStringLiteral("Auto-acknowledgement"));
    g->mergeCells(18, 2, 5, 1);
    for (int c = 18; c <= 22; ++c)
        g->setText(c, 3, Row3[c]);
    // Styles every header cell, those under a merge too. The null text leaves the captions written
    // above in place.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 27; ++c)
            TTessaroITSM::Grid_SetHeader(g, c, r, QString());
}

using J = tyObject;
// Headers are the dotted paths of the members shown, so organization.id comes from the nested
// organization.
const tyRecordColumns<J> ObjectColumns = {
    {QStringLiteral("id"), tyColKind::Int, [](const J &o) { return QVariant(o.id); }},
    {QStringLiteral("module"), tyColKind::Text, [](const J &o) { return QVariant(o.module); }},
    {QStringLiteral("type"), tyColKind::Text, [](const J &o) { return QVariant(o._type); }},
    {QStringLiteral("subType"), tyColKind::Text, [](const J &o) { return QVariant(o.subType); }},
    {QStringLiteral("reference"), tyColKind::Text, [](const J &o) { return QVariant(o._reference); }},
    {QStringLiteral("organization.id"), tyColKind::Int, [](const J &o) { return QVariant(o.organization.id); }},
    {QStringLiteral("organization.name"), tyColKind::Text, [](const J &o) { return QVariant(o.organization.name); }},
};

using K = tyTicket;
// The two date columns hand over the service's text as it is; their kind has FillRecords turn it
// into a date.
const tyRecordColumns<K> TicketColumns = {
    {QStringLiteral("Type"), tyColKind::Text, [](const K &t) { return QVariant(t._type); }},
    {QStringLiteral("Id"), tyColKind::Int, [](const K &t) { return QVariant(t.id); }},
    {QStringLiteral("Organization"), tyColKind::Text, [](const K &t) { return QVariant(t.organization.name); }},
    {QStringLiteral("Priority"), tyColKind::Text, [](const K &t) { return QVariant(t.priority.reference); }},
    {QStringLiteral("Title"), tyColKind::Text, [](const K &t) { return QVariant(t.title); }},
    {QStringLiteral("CreationDate"), tyColKind::DateTime, [](const K &t) { return QVariant(t.creationDate); }},
    {QStringLiteral("Status"), tyColKind::Text, [](const K &t) { return QVariant(t.status._reference); }},
    {QStringLiteral("Assigned Team"), tyColKind::Text, [](const K &t) { return QVariant(t.assignedTeam.name); }},
    {QStringLiteral("Assigned User"), tyColKind::Text, [](const K &t) { return QVariant(t.assignedUser.name); }},
    {QStringLiteral("Last Update"), tyColKind::DateTime, [](const K &t) { return QVariant(t.lastUpdate); }},
};

using A = tyArticle;
// Tasks arrive as tyArticle records. The user shows as fullName, where the team and organization
// show their name.
const tyRecordColumns<A> TaskColumns = {
    {QStringLiteral("Source"), tyColKind::Text, [](const A &a) { return QVariant(a.source); }},
    {QStringLiteral("Organization"), tyColKind::Text, [](const A &a) { return QVariant(a.organization.name); }},
    {QStringLiteral("Description"), tyColKind::Text, [](const A &a) { return QVariant(a.description); }},
    {QStringLiteral("Team"), tyColKind::Text, [](const A &a) { return QVariant(a.team.name); }},
    {QStringLiteral("User"), tyColKind::Text, [](const A &a) { return QVariant(a.user.fullName); }},
    {QStringLiteral("Deadline"), tyColKind::DateTime, [](const A &a) { return QVariant(a.deadlineDate); }},
    {QStringLiteral("Status"), tyColKind::Text, [](const A &a) { return QVariant(a.status.reference); }},
};

// One operator row: the operator, and the one team the row shows.
struct tyOperatorRow
{
    // Not owned: it points into the operators passed to Grid_Fill, which stay put for the whole
    // call.
    const tyOperator *Op;
    QString Team;
};

// Gives text, not a number: -1 for true and 0 for false. The columns using it are therefore of
// kind Text.
QString TwoFactor(bool b)
{
    return b ? u"-1"_s : u"0"_s;
}

// Makes one text column. The header must be a string literal, since the macro pastes u before it
// and _s after it: "id" becomes u"id"_s. The expression is evaluated inside the lambda and reaches
// the row through the name o.
#define OP_TEXT(header, expr)                                                                                          \
    {                                                                                                                  \
        u##header##_s, tyColKind::Text, [](const tyOperatorRow &o) { return QVariant(expr); }                          \
    }
// As OP_TEXT, for a whole number. The value is wrapped as it is, so an id of 0 shows as 0 and not
// as a blank.
#define OP_INT(header, expr)                                                                                           \
    {                                                                                                                  \
        u##header##_s, tyColKind::Int, [](const tyOperatorRow &o) { return QVariant(expr); }                           \
    }
// All but one column read through o.Op and so repeat on each row of an operator. Only teams takes
// the row's own value.
const tyRecordColumns<tyOperatorRow> OperatorColumns = {
    OP_INT("id", o.Op->id),
    OP_TEXT("firstName", o.Op->firstName),
    OP_TEXT("lastName", o.Op->lastName),
    OP_TEXT("position", o.Op->position),
    OP_TEXT("mobileNumber", o.Op->mobileNumber),
    OP_TEXT("phoneNumber", o.Op->phoneNumber),
    OP_TEXT("email", o.Op->email),
    OP_TEXT("notificationEmail", o.Op->notificationEmail),
    OP_TEXT("externalReference", o.Op->externalReference),
    OP_INT("manager.id", o.Op->manager.id),
    OP_TEXT("manager.name", o.Op->manager.name),
    OP_TEXT("remarks", o.Op->remarks),
    OP_TEXT("status", o.Op->status),
    OP_TEXT("login", o.Op->login),
    OP_TEXT("twoFactorAuthActive", TwoFactor(o.Op->twoFactorAuthActive)),
    OP_TEXT("authenticationMode", o.Op->authenticationMode),
    OP_INT("authenticationService.id", o.Op->authenticationService.id),
    OP_TEXT("authenticationService.description;", o.Op->authenticationService.description),
    OP_INT("profile.id", o.Op->profile.id),
    OP_TEXT("profile.description;", o.Op->profile.description),
    OP_INT("department.id", o.Op->department.id),
    OP_TEXT("department.name", o.Op->department.name),
    OP_INT("serviceDeskProfile.id", o.Op->serviceDeskProfile.id),
    OP_TEXT("serviceDeskProfile.description;", o.Op->serviceDeskProfile.description),
    OP_INT("site.id", o.Op->site.id),
    OP_TEXT("site.name", o.Op->site.name),
    OP_TEXT("language", o.Op->language),
    OP_TEXT("dateFormat", o.Op->dateFormat),
    OP_INT("hourFormat", o.Op->hourFormat),
    OP_TEXT("timeZone", o.Op->timeZone),
    OP_TEXT("teams", o.Team),
    OP_TEXT("lastConnectionTimestamp", o.Op->lastConnectionTimestamp),
    OP_TEXT("lastUpdateUser", o.Op->lastUpdateUser),
    OP_TEXT("lastUpdateTimestamp", o.Op->lastUpdateTimestamp),
    OP_TEXT("creationTimestamp", o.Op->creationTimestamp),
    OP_TEXT("creationUser", o.Op->creationUser),
};
#undef OP_TEXT
#undef OP_INT

using U = tyEndUser;
// The counterpart of OP_TEXT for end users: here o is the record itself, with no pointer in
// between.
#define EU_TEXT(header, expr)                                                                                          \
    {                                                                                                                  \
        u##header##_s, tyColKind::Text, [](const U &o) { return QVariant(expr); }                                      \
    }
// As EU_TEXT, with the Int kind, so the cell is written as a number.
#define EU_INT(header, expr)                                                                                           \
    {                                                                                                                  \
        u##header##_s, tyColKind::Int, [](const U &o) { return QVariant(expr); }                                       \
    }
// The password member is never shown.
const tyRecordColumns<U> EndUserColumns = {
    EU_INT("id", o.id),
    EU_INT("department.id", o.department.id),
    EU_TEXT("department.name", o.department.name),
    EU_INT("organization.id", o.organization.id),
    EU_TEXT("organization.name", o.organization.name),
    EU_TEXT("firstName", o.firstName),
    EU_TEXT("lastName", o.lastName),
    EU_TEXT("position", o.position),
    EU_TEXT("email", o.email),
    EU_TEXT("notificationEmail", o.notificationEmail),
    EU_TEXT("externalReference", o.externalReference),
    EU_TEXT("remarks", o.remarks),
    EU_TEXT("status", o.status),
    EU_TEXT("login", o.login),
    EU_TEXT("twoFactorAuthActive", TwoFactor(o.twoFactorAuthActive)),
    EU_TEXT("authenticationMode", o.authenticationMode),
    EU_INT("authenticationService.id", o.authenticationService.id),
    EU_TEXT("authenticationService.description;", o.authenticationService.description),
    EU_INT("profile.id", o.profile.id),
    EU_TEXT("profile.description;", o.profile.description),
    EU_TEXT("language", o.language),
    EU_TEXT("dateFormat", o.dateFormat),
    EU_INT("hourFormat", o.hourFormat),
    EU_TEXT("timeZone", o.timeZone),
    EU_TEXT("lastConnectionTimestamp", o.lastConnectionTimestamp),
    EU_TEXT("lastUpdateUser", o.lastUpdateUser),
    EU_TEXT("lastUpdateTimestamp", o.lastUpdateTimestamp),
};
#undef EU_TEXT
#undef EU_INT

} // namespace

// The one fill with 4 header rows, and so the one that passes its own header function. The row
// list is a temporary that lives until the call returns, and its pointers lead into pOrgas, which
// the caller holds.
void TTessaroITSM::Grid_Fill(const tyOrganizations &pOrgas, IProgressBar *pProgressBar)
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Grid_Fill (Organizations)"));
    FillRecords<O>(Grid(), QStringLiteral("Organizations"), pProgressBar, tyFrame::Clearing, 4, OrganizationColumns,
                   OneRowEach(pOrgas), int(pOrgas.size()), OrganizationHeaders);
    // Reached only when nothing above has thrown.
    lTrace.exit();
}

// The empty last argument is an empty function, which makes FillRecords write the column headers
// to row 0.
void TTessaroITSM::Grid_Fill(const tyObjects &pObjects, IProgressBar *pProgressBar)
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Grid_Fill (Objects)"));
    FillRecords<J>(Grid(), QStringLiteral("Objects"), pProgressBar, tyFrame::Clearing, 1, ObjectColumns,
                   OneRowEach(pObjects), int(pObjects.size()), {});
    lTrace.exit();
}

// Uses the Sizing frame: the grid is resized and overwritten in place, not cleared, and its
// formats are reset.
void TTessaroITSM::Grid_Fill(const tyTickets &pTickets, IProgressBar *pProgressBar)
{
    FillRecords<K>(Grid(), QStringLiteral("Tickets"), pProgressBar, tyFrame::Sizing, 1, TicketColumns,
                   OneRowEach(pTickets), int(pTickets.size()), {});
}

// Same frame as the tickets, so a task with an empty field still overwrites what an earlier fill
// left in that cell.
void TTessaroITSM::Grid_Fill(const tyArticles &pTasks, IProgressBar *pProgressBar)
{
    FillRecords<A>(Grid(), QStringLiteral("Tasks"), pProgressBar, tyFrame::Sizing, 1, TaskColumns, OneRowEach(pTasks),
                   int(pTasks.size()), {});
}

// Works in two passes: the first lists one item per operator and team, the second builds grid rows
// that point at those items. Two operators, the first with teams A and B and the second with none,
// give three rows with indexes 0, 0 and 1, the last one banded.
void TTessaroITSM::Grid_Fill(const tyOperators &pOperators, IProgressBar *pProgressBar)
{
    TDebugMethod lTrace(u"TTessaroITSM.Grid_Fill (Operators)"_s);
    // One row per operator and team; every second operator's rows on the
    // tooltip colour, so each operator reads as a band.
    std::vector<tyOperatorRow> lItems;
    // Runs parallel to lItems: entry k holds the operator index and band of item k, so both must
    // be appended to together.
    QVector<std::pair<int, TColor>> lOwners;
    for (int i = 0; i < pOperators.size(); ++i) {
        // Depends on the operator and not on the row, so all rows of one operator share it: none
        // for operators 0, 2 and 4, coloured for 1, 3 and 5.
        const TColor lBand = i % 2 ? TColor(0xFF000018) : TColor(-1);
        // An operator without teams would otherwise produce no row and vanish from the grid; it
        // gets one with an empty team.
        if (pOperators[i].teams.isEmpty()) {
            lItems.push_back({&pOperators[i], QString()});
            lOwners.append({i, lBand});
        }
        for (const tyName &t : pOperators[i].teams) {
            lItems.push_back({&pOperators[i], t.name});
            lOwners.append({i, lBand});
        }
    }
    // Built only once lItems is complete: appending to a vector can move its elements, and
    // pointers taken earlier would then dangle.
    QVector<tyGridRow<tyOperatorRow>> lRows;
    for (size_t k = 0; k < lItems.size(); ++k)
        lRows.append({&lItems[k], lOwners[int(k)].first, lOwners[int(k)].second});
    // The count is that of the operators, matching the indexes in the rows. Five rows for two
    // operators still run the bar from 0 to 1.
    FillRecords<tyOperatorRow>(Grid(), u"Operators"_s, pProgressBar, tyFrame::Clearing, 1, OperatorColumns, lRows,
                               int(pOperators.size()), {});
    lTrace.exit();
}

// One row per user in the order given, written into a cleared grid under a single header row.
void TTessaroITSM::Grid_Fill(const tyEndUsers &pEndUsers, IProgressBar *pProgressBar)
{
    TDebugMethod lTrace(u"TTessaroITSM.Grid_Fill (EndUsers)"_s);
    FillRecords<U>(Grid(), u"EndUsers"_s, pProgressBar, tyFrame::Clearing, 1, EndUserColumns, OneRowEach(pEndUsers),
                   int(pEndUsers.size()), {});
    lTrace.exit();
}
