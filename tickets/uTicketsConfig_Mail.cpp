// The follow-up mail: fragments, ticket and task tables, recipients.
#include "tickets/uTicketsConfig.h"

#include "app/uLoading.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "tickets/uTicketsTrace.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Tessaro ITSM tickets follow-up");
constexpr qint64 kMsPerMinute = 60000;
constexpr qint64 kMsPerHour = 3600000;
constexpr qint64 kMsPerDay = 86400000;

// Day counts differ in the last bits: whole units are counted on milliseconds.
qint64 Milliseconds(TDateTime pFrom, TDateTime pTo)
{
    // A TDateTime counts days as a floating-point number, so a span of exactly one day may come
    // out a hair short and would be cut to 0 whole days. Rounding to milliseconds first prevents
    // this: 0.25 day becomes 21600000, which is 6 hours. The result is negative when pTo lies
    // before pFrom.
    return qint64(std::llround((pTo - pFrom) * double(kMsPerDay)));
}

QString Esc(const QString &pText)
{
    return pText.toHtmlEscaped();
}

QStringList Replaced(const QStringList &pLines, const QString &pPlaceholder, const QString &pValue)
{
    // Works on a copy, so the configured fragment keeps its placeholder for the next mail. The
    // value is inserted as HTML, without escaping.
    QStringList out = pLines;
    for (QString &l : out)
        l.replace(pPlaceholder, pValue, Qt::CaseInsensitive);
    return out;
}

// Ends the table cell as well as the text, so the caller opens the cell but must not close it.
// Suffix(5, true) shows "(5 days)" in red on a line of its own.
QString Suffix(qint64 pAge, bool pDays)
{
    return QStringLiteral("<br><strong style=\"color:red;\">(") + QString::number(pAge) +
           (pDays ? QStringLiteral("&nbsp;days)</strong></td>") : QStringLiteral("&nbsp;hours)</strong></td>"));
}

QString Cell(TColor pBackground, const QString &pText, bool pNoWrap)
{
    // A system colour is turned into plain RGB first, so that the contrasting text colour is
    // worked out from the shade that is shown.
    const TColor bg = ColorToRGB(pBackground);
    // The four texts are filled in by a single arg call, so a "%1" inside a status name stays as
    // it is. pText goes in as HTML: callers escape anything that comes from the service.
    return QStringLiteral("<td align=\"center\"%1 color=%2 bgcolor=%3>%4</td>")
        .arg(pNoWrap ? QStringLiteral(" nowrap") : QString(), ColorToHtml1(GetContrastedColor(bg)), ColorToHtml1(bg),
             pText);
}

// A recipient list tested without regard to case, in insertion order.
struct TAddressList
{
    // A reference to the caller's list: add changes that list directly. The list must outlive this
    // object and grow through add alone, or Keys no longer matches it.
    QStringList &List;
    QSet<QString> Keys;
    explicit TAddressList(QStringList &pList) : List(pList)
    {
        for (const QString &a : pList)
            Keys.insert(a.toLower());
    }
    bool contains(const QString &pText) const { return Keys.contains(pText.toLower()); }
    // Of two spellings that differ just in case, the first one added is kept and the second
    // ignored.
    void add(const QString &pText)
    {
        if (Keys.contains(pText.toLower()))
            return;
        Keys.insert(pText.toLower());
        List.append(pText);
    }
};

} // namespace

QString TicketsSetting(const QString &pKey, const QString &pDefault)
{
    // The settings file is opened anew for each call, so a changed setting counts from the next
    // call on.
    return IniFile(TTessaroITSM::GlobalIniFile()).readString(QStringLiteral("Tickets"), pKey, pDefault);
}

TDateTime TfrmTicketsConfig::ServiceTime(const QString &pTimestamp)
{
    // The service writes UTC; the mail compares and shows local time.
    const TDateTime utc = RestTimestamp2DateTime(pTimestamp);
    // An empty timestamp keeps the value that the conversion gives it; shifting it by the zone
    // offset would turn it into a different moment.
    if (pTimestamp.trimmed().isEmpty())
        return utc;
    // For example, 10:00 UTC becomes 12:00 where local time is two hours ahead. The offset is the
    // one valid on that day, so summer time is respected.
    return QDateTimeToDateTime(DateTimeToQDateTime(utc, QTimeZone::utc()).toLocalTime());
}

QString TfrmTicketsConfig::DateTimeCell(TDateTime pDateTime)
{
    // The value is local time already. Labelling it UTC keeps Qt from shifting it a second time
    // and from stumbling over hours that a clock change skips.
    const QDateTime dt = DateTimeToQDateTime(pDateTime, QTimeZone::utc());
    const QLocale locale;
    QString text = locale.toString(dt.date(), QLocale::ShortFormat);
    // A value at exactly midnight is shown as a date alone.
    if (dt.time() != QTime(0, 0)) {
        // The long time format names the zone ("t"): the cell's time is plain local time.
        QString format = locale.timeFormat(QLocale::LongFormat);
        // Taking out the zone letter can leave a blank at the end of the format, which trimmed
        // removes below.
        format.remove(QLatin1Char('t'));
        text += QLatin1Char(' ') + locale.toString(dt.time(), format.trimmed());
    }
    return Str2Html(text);
}

// Wraps the address given by the TessaroITSM method of the same name in a link whose text is the
// ticket number.
QString TfrmTicketsConfig::GetTicketURL(const tyTicket &pTicket) const
{
    return QStringLiteral("<a href=\"") + TessaroITSM->GetTicketURL(pTicket.id) + QStringLiteral("\">") +
           QString::number(pTicket.id) + QStringLiteral("</a>");
}

QString TfrmTicketsConfig::GetHtmlTdPriority(const tyTicket &pTicket) const
{
    // Stays 0 when no entry has both the ticket's type and its priority reference, and 0 falls to
    // the default case, P5. The loop does not stop at a match, so the last matching entry decides.
    // The table is filled by GenerateMail and has to be loaded before rows are built.
    int severity = 0;
    for (const tyTicketPriority &p : FPriorities)
        if (p.SubType == pTicket._type && p._reference == pTicket.priority.reference)
            severity = p.Severity;
    switch (severity) {
    case 1:
        return Cell(FStyles.severityVeryHigh, QStringLiteral("P1"), false);
    case 2:
        return Cell(FStyles.severityHigh, QStringLiteral("P2"), false);
    case 3:
        return Cell(FStyles.severityMedium, QStringLiteral("P3"), false);
    case 4:
        return Cell(FStyles.severityLow, QStringLiteral("P4"), false);
    default:
        return Cell(FStyles.severityInfo, QStringLiteral("P5"), false);
    }
}

QString TfrmTicketsConfig::GetHtmlTdStatus(const tyTicket &pTicket) const
{
    // The type is compared along with the reference, so a status of the same name under another
    // ticket type does not lend its colour.
    TColor colour = 0xFFFFFF; // a status the table does not know
    for (const tyTicketStatut &s : FStatuses)
        if (s.SubType == pTicket._type && s._reference == pTicket.status._reference)
            colour = s.Color;
    return Cell(colour, Esc(pTicket.status._reference), true);
}

QString TfrmTicketsConfig::GetHtmlTdTaskStatus(const tyArticle &pTask)
{
    static const struct
    {
        const char *Reference;
        TColor Colour;
    } colours[] = {{"Todo", 0x9A9AEF}, {"In progress", 0xF9CA91}, {"Waiting", 0x80CCFF}, {"Completed", 0xA7D6A5}};
    TColor colour = 0xFFFFFF;
    // References are matched without regard to case, unlike ticket statuses, and one that is not
    // in the table keeps the white background.
    for (const auto &c : colours)
        if (pTask.status.reference.compare(QLatin1String(c.Reference), Qt::CaseInsensitive) == 0)
            colour = c.Colour;
    // Every task status takes black text, whatever its background.
    return QStringLiteral("<td align=\"center\" nowrap color=#000000 bgcolor=%1>%2</td>")
        .arg(ColorToHtml1(colour), Esc(pTask.status.reference));
}

// ---- the document ---------------------------------------------------------------------

void TfrmTicketsConfig::GenerateMail()
{
    TTicketsTrace trace("GenerateMail");
    // The three tables are loaded before any row is built, because GetHtmlTdPriority and
    // GetHtmlTdStatus read them for each ticket.
    FPriorities = TessaroITSM->DB_GetTicketPriorities();
    FStyles = TessaroITSM->Styles_Get();
    FStatuses = TessaroITSM->DB_GetTicketStatus();
    // Ids of an earlier assembly do not make recipients of this one.
    FSlRecipientTo.clear();
    // The header empties FHtmlContent and the later steps append to it, so the order of the calls
    // is the order of the document. The four sections from unassigned tickets to pending tasks
    // also collect recipient ids in FSlRecipientTo.
    Mail_01_AddHeader();
    Mail_02_AddTitle();
    Mail_03_AddUnassigned();
    Mail_04_AddWithoutUpdate();
    Mail_05_Gt10Exchanges();
    Mail_06_AddPendingTasks();
    // Must run after the sections that collect the ids and before the footer, which prints the
    // resulting lists.
    Mail_Recipients();
    Mail_07_AddFooter();
}

void TfrmTicketsConfig::Mail_01_AddHeader()
{
    FHtmlContent.clear();
    FHtmlContent << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("  <head>")
                 << QStringLiteral("    <meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">")
                 << QStringLiteral("    <title>Tessaro ITSM tickets follow-up</title>")
                 << QStringLiteral("    <style>");
    // The style lines go in unescaped, between the opening and closing style tags.
    FHtmlContent += FHtmlTexts.CSS;
    FHtmlContent << QStringLiteral("    </style>")
                 << QStringLiteral(
                        "    <link rel=\"icon\" href=\"data:image/png;base64,"
                        "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAFUlEQVR42mNgmH6XNDSqYVTD8NUAAOdYdBDlx1"
                        "3YAAAAAElFTkSuQmCC\">")
                 << QStringLiteral("  </head>");
}

void TfrmTicketsConfig::Mail_02_AddTitle()
{
    // Opens the body, which Mail_07_AddFooter closes. Organisation and team names are escaped one
    // by one before they are joined.
    FHtmlContent << QStringLiteral("  <body>");
    FHtmlContent += Replaced(FHtmlTexts.H1, QStringLiteral("%TITLE%"), kTitle);
    QStringList orgas, teams;
    for (const tyOrganization &o : FSelectedOrganizations)
        orgas << Esc(o.name);
    for (const tyTeam &t : FSelectedTeams)
        teams << Esc(t.name);
    int y, m, d, h, n, s, ms;
    // The time printed is that of the last GetTickets, not that of the mail's assembly; n receives
    // the minutes.
    DecodeDateTime(FExtractionTickets, y, m, d, h, n, s, ms);
    FHtmlContent << QStringLiteral("    <h2>Parameters</h2>") << QStringLiteral("    <p><b>Organization(s)</b><br>")
                 << QStringLiteral("    ") + orgas.join(QStringLiteral(", ")) + QStringLiteral("</p>")
                 << QStringLiteral("    <p><b>Team(s)</b><br>")
                 << QStringLiteral("    ") + teams.join(QStringLiteral(", ")) + QStringLiteral("</p>")
                 << QStringLiteral("    <p><b>Extraction</b><br>")
                 << QStringLiteral("    ") + NumStr(d, 2) + QLatin1Char('.') + NumStr(m, 2) + QLatin1Char('.') +
                        NumStr(y, 4) + QStringLiteral(" - ") + NumStr(h, 2) + QLatin1Char(':') + NumStr(n, 2) +
                        QStringLiteral("&nbsp;CET</p>");
}

// Writes the heading row and leaves the table body open: the caller adds the rows and then closes
// both body and table. Column titles are taken as HTML, since some contain non-breaking spaces.
// The task tables use this method too.
void TfrmTicketsConfig::AddTicketTable(const QStringList &pColumns)
{
    FHtmlContent << QStringLiteral("    <table style=\"width: 100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"5\">")
                 << QStringLiteral("      <thead>") << QStringLiteral("        <tr>");
    for (const QString &c : pColumns)
        FHtmlContent << QStringLiteral("          <td align=\"center\">") + c + QStringLiteral("</td>");
    FHtmlContent << QStringLiteral("        </tr>") << QStringLiteral("      </thead>")
                 << QStringLiteral("      <tbody>");
}

// pCreationSuffix / pUpdateSuffix: 0 none, 1 hours since, 2 days since.
void TfrmTicketsConfig::AddTicketRow(const tyTicket &pTicket, bool pWithUser, int pCreationSuffix, int pUpdateSuffix)
{
    // Ages shown in the rows are measured from now, while the unassigned section selects its
    // tickets by their age at extraction.
    const TDateTime now = FNow();
    // Builds a whole date cell. With a suffix, Suffix closes the cell; without one, the last
    // return does.
    const auto dateCell = [&](TDateTime pValue, int pSuffix) {
        QString cell = QStringLiteral("          <td align=\"center\">") + DateTimeCell(pValue);
        // The absolute value keeps the hours positive when the service's clock runs ahead of this
        // one. Division drops the remainder, so 90 minutes count as 1 hour.
        if (pSuffix == 1)
            return cell + Suffix(qAbs(Milliseconds(pValue, now)) / kMsPerHour, false);
        // Days keep their sign. Thirty-six hours give 1 day, and less than a full day either way
        // gives 0.
        if (pSuffix == 2)
            return cell + Suffix(Milliseconds(pValue, now) / kMsPerDay, true);
        return cell + QStringLiteral("</td>");
    };
    QString title = pTicket.title;
    // The added blank gives a long title a place to wrap. It has to be done before Esc, or the
    // semicolons that end HTML entities would get a blank too.
    title.replace(QLatin1Char(';'), QStringLiteral("; "));
    FHtmlContent << QStringLiteral("        <tr>")
                 << QStringLiteral("          <td nowrap>") + Esc(pTicket.organization.name) + QStringLiteral("</td>")
                 << QStringLiteral("          <td nowrap>") + GetTicketURL(pTicket) + QStringLiteral("</td>")
                 << QStringLiteral("          <td>") + Esc(title) + QStringLiteral("</td>")
                 << QStringLiteral("          <td nowrap>") + Esc(pTicket.assignedTeam.name) + QStringLiteral("</td>");
    // Must agree with the headings: true goes with kColumnsWithUser, false with
    // kColumnsUnassigned. Otherwise the cells from here on stand under the wrong titles.
    if (pWithUser)
        FHtmlContent << QStringLiteral("          <td nowrap>") + Str2Html(Esc(pTicket.assignedUser.name)) +
                            QStringLiteral("</td>");
    FHtmlContent << dateCell(ServiceTime(pTicket.creationDate), pCreationSuffix)
                 << dateCell(ServiceTime(pTicket.lastUpdate), pUpdateSuffix)
                 << QStringLiteral("          ") + GetHtmlTdPriority(pTicket)
                 << QStringLiteral("          ") + GetHtmlTdStatus(pTicket) << QStringLiteral("        </tr>");
}

namespace {
// The order must match the cells written by AddTicketRow without the user: eight columns.
const QStringList kColumnsUnassigned{QStringLiteral("Organization"),
                                     QStringLiteral("Ticket"),
                                     QStringLiteral("Title"),
                                     QStringLiteral("Assigned&nbsp;Team"),
                                     QStringLiteral("Creation&nbsp;Date"),
                                     QStringLiteral("Last&nbsp;Update"),
                                     QStringLiteral("Priority"),
                                     QStringLiteral("Status")};
// The same columns with the assigned user in fifth place, for rows written with pWithUser set.
const QStringList kColumnsWithUser{QStringLiteral("Organization"),
                                   QStringLiteral("Ticket"),
                                   QStringLiteral("Title"),
                                   QStringLiteral("Assigned&nbsp;Team"),
                                   QStringLiteral("Assigned&nbsp;User"),
                                   QStringLiteral("Creation&nbsp;Date"),
                                   QStringLiteral("Last&nbsp;Update"),
                                   QStringLiteral("Priority"),
                                   QStringLiteral("Status")};

// Keeps the order of first appearance. The caller fills pKeys from pList beforehand, in lower
// case; an id missing from the keys could otherwise enter the list twice.
void AddOnce(QStringList &pList, QSet<QString> &pKeys, const QString &pId)
{
    if (pKeys.contains(pId.toLower()))
        return;
    pKeys.insert(pId.toLower());
    pList << pId;
}
} // namespace

void TfrmTicketsConfig::Mail_03_AddUnassigned()
{
    // Holds pointers into FTickets, so FTickets must not change before the rows are written.
    QVector<const tyTicket *> selected;
    // Whole minutes are compared, and the limit itself is not enough. With a limit of 15, a ticket
    // created 15 minutes 59 seconds before extraction counts as 15 and is left out; at 16 minutes
    // it is taken. A user name made of blanks counts as unassigned.
    for (const tyTicket &t : FTickets)
        if (t.assignedUser.name.trimmed().isEmpty() &&
            qAbs(Milliseconds(ServiceTime(t.creationDate), FExtractionTickets)) / kMsPerMinute > FNbMinutes)
            selected << &t;
    const QString minutes = QString::number(FNbMinutes);
    // The title is written in either case; the text for an empty or a filled list follows it.
    FHtmlContent += Replaced(FHtmlTexts.Unassigned_Title, QStringLiteral("%NBMINUTES%"), minutes);
    if (selected.isEmpty()) {
        FHtmlContent += Replaced(FHtmlTexts.Unassigned_Without, QStringLiteral("%NBMINUTES%"), minutes);
        return;
    }
    FHtmlContent += Replaced(FHtmlTexts.Unassigned_With, QStringLiteral("%NBMINUTES%"), minutes);
    AddTicketTable(kColumnsUnassigned);
    // Starts from the ids already collected, so that a team or user named by several sections is
    // listed once.
    QSet<QString> keys;
    for (const QString &id : FSlRecipientTo)
        keys.insert(id.toLower());
    for (const tyTicket *t : selected) {
        AddTicketRow(*t, false, 1, 0);
        // Nobody is assigned, so the whole team is to be told: team 12 gives "TEAM-12".
        // Mail_Recipients later skips an id with a negative number.
        AddOnce(FSlRecipientTo, keys, QStringLiteral("TEAM-") + QString::number(t->assignedTeam.id));
    }
    FHtmlContent << QStringLiteral("      </tbody>") << QStringLiteral("    </table>");
}

void TfrmTicketsConfig::Mail_04_AddWithoutUpdate()
{
    QSet<QString> ignored;
    // Type and reference form one key, compared with exact case, so a status is ignored just for
    // the ticket type it was chosen for.
    for (const tyTicketStatut &s : FIgnoredStatus)
        ignored.insert(s.SubType + QStringLiteral(" / ") + s._reference);
    // Limits this section to the selected teams; with no team selected, no ticket qualifies. The
    // unassigned and more-than-ten-exchanges sections do not apply this limit.
    QSet<int> teams;
    for (const tyTeam &t : FSelectedTeams)
        teams.insert(t.id);
    const TDateTime now = FNow();
    QVector<const tyTicket *> selected;
    // Compared in milliseconds, not whole days: with 14 days the limit is 1209600000, and a ticket
    // qualifies from one millisecond beyond it.
    for (const tyTicket &t : FTickets)
        if (Milliseconds(ServiceTime(t.lastUpdate), now) > qint64(FNbDays) * kMsPerDay &&
            !ignored.contains(t._type + QStringLiteral(" / ") + t.status._reference) &&
            teams.contains(t.assignedTeam.id))
            selected << &t;
    const QString days = QString::number(FNbDays);
    FHtmlContent += FHtmlTexts.WithoutUpdate_Title;
    if (selected.isEmpty()) {
        FHtmlContent += Replaced(FHtmlTexts.WithoutUpdate_Without, QStringLiteral("%NBDAYS%"), days);
        return;
    }
    FHtmlContent += Replaced(FHtmlTexts.WithoutUpdate_With, QStringLiteral("%NBDAYS%"), days);
    AddTicketTable(kColumnsWithUser);
    QSet<QString> keys;
    for (const QString &id : FSlRecipientTo)
        keys.insert(id.toLower());
    for (const tyTicket *t : selected) {
        // The creation date stands alone, and the last update gets its age in days, the value this
        // section is about.
        AddTicketRow(*t, true, 0, 2);
        // The assigned user is told here, not the team. A number that matches no active operator
        // yields no address later on.
        AddOnce(FSlRecipientTo, keys, QStringLiteral("USR-") + QString::number(t->assignedUser.id));
    }
    FHtmlContent << QStringLiteral("      </tbody>") << QStringLiteral("    </table>");
}

void TfrmTicketsConfig::Mail_05_Gt10Exchanges()
{
    QVector<const tyTicket *> selected;
    // The flag was set by GetTickets from its two text searches, so this section makes no service
    // call.
    for (const tyTicket &t : FTickets)
        if (t.tenExchangesAdded)
            selected << &t;
    // With no such ticket the section is left out altogether, title included, whereas the two
    // sections before it print a text for an empty list.
    if (selected.isEmpty())
        return;
    FHtmlContent += FHtmlTexts.More10;
    AddTicketTable(kColumnsWithUser);
    QSet<QString> keys;
    for (const QString &id : FSlRecipientTo)
        keys.insert(id.toLower());
    for (const tyTicket *t : selected) {
        AddTicketRow(*t, true, 2, 2);
        AddOnce(FSlRecipientTo, keys, QStringLiteral("USR-") + QString::number(t->assignedUser.id));
    }
    FHtmlContent << QStringLiteral("      </tbody>") << QStringLiteral("    </table>");
}

// Lists the tasks overdue by a full day or more, with one table for each run of tasks of the same
// organisation. It relies on the order that SortTasks gave FTasks.
void TfrmTicketsConfig::Mail_06_AddPendingTasks()
{
    FHtmlContent += Replaced(FHtmlTexts.H1, QStringLiteral("%TITLE%"), QStringLiteral("Tessaro ITSM Pending tasks"));
    FHtmlContent += FHtmlTexts.Tasks;
    QString current;
    bool open = false;
    const TDateTime now = FNow();
    QSet<QString> keys;
    for (const QString &id : FSlRecipientTo)
        keys.insert(id.toLower());
    for (const tyArticle &task : FTasks) {
        const TDateTime deadline = ServiceTime(task.deadlineDate);
        // Counts whole days past the deadline. A deadline 25 hours ago gives 1 and is listed; one
        // 23 hours ago gives 0 and is skipped, as is a deadline still to come.
        const qint64 days = Milliseconds(deadline, now) / kMsPerDay;
        if (days <= 0)
            continue;
        // Testing open as well makes the first task start a table even if its organisation name is
        // empty and so equals the initial current. Skipped tasks do not get here, so an
        // organisation without overdue tasks has no heading.
        if (!open || task.organization.name != current) {
            if (open)
                FHtmlContent << QStringLiteral("      </tbody>") << QStringLiteral("    </table>");
            current = task.organization.name;
            FHtmlContent << QStringLiteral("    <h2>") + Esc(current) + QStringLiteral("</h2>");
            AddTicketTable({QStringLiteral("Source"), QStringLiteral("Description"), QStringLiteral("Team"),
                            QStringLiteral("User"), QStringLiteral("Deadline"), QStringLiteral("Status")});
            open = true;
        }
        // The six cells follow the six titles above. The deadline cell is closed by Suffix.
        FHtmlContent << QStringLiteral("        <tr>")
                     << QStringLiteral("          <td nowrap>") + Esc(task.source) + QStringLiteral("</td>")
                     << QStringLiteral("          <td>") + Esc(task.description) + QStringLiteral("</td>")
                     << QStringLiteral("          <td nowrap>") + Esc(task.team.name) + QStringLiteral("</td>")
                     << QStringLiteral("          <td nowrap>") + Str2Html(Esc(task.user.fullName)) +
                            QStringLiteral("</td>")
                     << QStringLiteral("          <td align=\"center\">") + DateTimeCell(deadline) + Suffix(days, true)
                     << QStringLiteral("          ") + GetHtmlTdTaskStatus(task) << QStringLiteral("        </tr>");
        // A negative user id means that the task has no user, so the id of its team is collected
        // in place of a user's.
        AddOnce(FSlRecipientTo, keys,
                task.user.id < 0 ? QStringLiteral("TEAM-") + QString::number(task.team.id)
                                 : QStringLiteral("USR-") + QString::number(task.user.id));
    }
    // Closes the last table; if no task was listed, there is none to close.
    if (open)
        FHtmlContent << QStringLiteral("      </tbody>") << QStringLiteral("    </table>");
}

namespace {
// A fixed recipient text cut into addresses: "," and ";" separate, blanks go, empty pieces are dropped.
QStringList FixedAddresses(const QString &pText)
{
    // "a, b;;c" becomes "a;b;;c" and gives the three pieces a, b and c.
    QString t = pText;
    t.replace(QLatin1Char(','), QLatin1Char(';'));
    t.remove(QLatin1Char(' '));
    QStringList out;
    for (const QString &piece : t.split(QLatin1Char(';')))
        if (!piece.isEmpty())
            out << piece;
    return out;
}
} // namespace

// Fills FslMailTo and FslMailCc, either from the fixed texts or from the ids in FSlRecipientTo,
// which are turned into the addresses of active operators.
void TfrmTicketsConfig::Mail_Recipients()
{
    // One filled text is enough to switch the calculation off for both lists: with just a Cc text,
    // the To list ends up empty. No service call is made in this mode.
    if (!FRecipientTo.isEmpty() || !FRecipientCc.isEmpty()) {
        FslMailTo = FixedAddresses(FRecipientTo);
        FslMailCc = FixedAddresses(FRecipientCc);
        return;
    }
    TLoadingScope loading(4);
    LoadingSetTitle(QStringLiteral("Search for email recipients"));
    const tyOperators operators = TessaroITSM->ListOperators(1);
    CheckCall(QStringLiteral("The list of operators"));
    // Maps an operator id to positions in operators, leaving out those who are not active or have
    // no address. A vector is used because an id may occur more than once.
    QHash<int, QVector<int>> byId;
    for (int i = 0; i < operators.size(); ++i)
        if (operators.at(i).status == QLatin1String("ACTIVE") && !operators.at(i).notificationEmail.isEmpty())
            byId[operators.at(i).id] << i;
    // The lists must be emptied before the TAddressList objects are built, since these take over
    // whatever the lists contain as known addresses.
    FslMailTo.clear();
    FslMailCc.clear();
    TAddressList to(FslMailTo), cc(FslMailCc);
    const auto addresses = [&](int pOperatorId) {
        QStringList out;
        // An unknown or left-out operator has no entry, so value returns an empty vector and no
        // address is added.
        for (int i : byId.value(pOperatorId))
            out << operators.at(i).notificationEmail;
        return out;
    };
    // Collects the ids in lower case, which is why the selected teams are looked up with "team-"
    // further down.
    QSet<QString> recipientIds;
    for (const QString &id : FSlRecipientTo) {
        recipientIds.insert(id.toLower());
        if (id.startsWith(QLatin1String("TEAM-"))) {
            bool ok = false;
            // The number starts after the five characters of "TEAM-". An unreadable or negative
            // number is skipped without a service call.
            const int teamId = id.mid(5).toInt(&ok);
            if (!ok || teamId < 0)
                continue;
            tyTeam team;
            team.id = teamId;
            // GetTeamInfos is given a team with nothing but its id and fills in the members that
            // the loop below reads.
            TessaroITSM->GetTeamInfos(team);
            CheckCall(QStringLiteral("The members of team ") + QString::number(teamId));
            for (const tyName &member : team.members)
                for (const QString &a : addresses(member.id))
                    to.add(a);
        } else if (id.startsWith(QLatin1String("USR-"))) {
            bool ok = false;
            const int userId = id.mid(4).toInt(&ok);
            // Turning the number back into text accepts just the plain form: "USR-42" passes,
            // while "USR-042" or "USR-+42" is ignored.
            if (ok && QString::number(userId) == id.mid(4))
                for (const QString &a : addresses(userId))
                    to.add(a);
        }
    }
    // Runs once the To list is complete. Members of the selected teams go to Cc unless their
    // address is already in To, so nobody gets the mail on both lists. A team whose own id was
    // collected is skipped, as its members are in To already.
    for (const tyTeam &selected : FSelectedTeams) {
        if (recipientIds.contains(QStringLiteral("team-") + QString::number(selected.id)))
            continue;
        tyTeam team;
        team.id = selected.id;
        TessaroITSM->GetTeamInfos(team);
        CheckCall(QStringLiteral("The members of team ") + selected.name);
        for (const tyName &member : team.members)
            for (const QString &a : addresses(member.id))
                if (!to.contains(a))
                    cc.add(a);
    }
}

void TfrmTicketsConfig::Mail_07_AddFooter()
{
    // The opposite of the test in Mail_Recipients: both texts empty means that the lists were
    // worked out there. The two conditions have to stay in step.
    const bool computed = FRecipientTo.isEmpty() && FRecipientCc.isEmpty();
    // Computed recipients are listed here only: the recipient texts stay empty, so the mode stays automatic.
    const QString to = computed ? FslMailTo.join(QStringLiteral(", ")) : Esc(FRecipientTo);
    const QString cc = computed ? FslMailCc.join(QStringLiteral(", ")) : Esc(FRecipientCc);
    FHtmlContent += Replaced(FHtmlTexts.H1, QStringLiteral("%TITLE%"), QStringLiteral("Why did I receive this email?"));
    FHtmlContent += Replaced(FHtmlTexts.Why, QStringLiteral("%TESSARO_ITSM%"), TessaroITSM->GetTessaroItsmUrl());
    FHtmlContent << QStringLiteral("    <h2>DEBUG</h2>")
                 << QStringLiteral(
                        "    <p>Here is the list of email recipients if the program was not running in debug mode.</p>")
                 << QStringLiteral("    <p><b>SendTo:</b><br>") << QStringLiteral("    ") + to + QStringLiteral("</p>")
                 << QStringLiteral("    <p><b>CC:</b><br>") << QStringLiteral("    ") + cc + QStringLiteral("</p>")
                 << QStringLiteral("    <p>&nbsp;</p>") << QStringLiteral("    <p>&nbsp;</p>")
                 << QStringLiteral("    <p align=\"center\">This email was generated by <a href=\"") +
                        Esc(TicketsSetting(QStringLiteral("MakerPage"),
                                           QStringLiteral("https://www.zendrak.com/zdkTessaroITSM"))) +
                        QStringLiteral("\" target=\"_blank\">Zendrak's Tessaro ITSM tool</a>.</p>")
                 << QStringLiteral("  </body>") << QStringLiteral("</html>");
}

QString TfrmTicketsConfig::SaveHtml(const QString &pFolder) const
{
    QString folder = pFolder;
    // An empty folder stays empty, which puts the file in the current directory; "out" becomes
    // "out/".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString file = folder + QStringLiteral("tickets.html");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(file, f.errorString()));
    // Lines are joined with Windows line breaks, and the last one gets a break too.
    const QString text = FHtmlContent.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The byte order mark of little-endian UTF-16. Browsers give it priority over the character
    // set named in the page's meta tag. The length is passed explicitly, so exactly these two
    // bytes are taken.
    QByteArray bytes("\xFF\xFE", 2);
    // A UTF-16 unit takes two bytes, hence the doubled size. The units are copied in memory order,
    // which agrees with the mark on a little-endian machine: "A" is written as 41 00.
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // A failed write returns -1 and a short one a smaller number; both differ from the size and
    // throw.
    if (f.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(file, f.errorString()));
    return file;
}
