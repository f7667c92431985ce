// The follow-up mail of 20,000 open tickets (50 organisations) and 5,000 pending
// tasks, against writing the same rows' cells without any selection or lookup.
// Prints both times and their ratio (target: 3); asserts nothing.
#include "bench/BenchTarget.h"
#include "core/dTessaroITSM.h"
#include "tickets/uTicketsConfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Fills a tickets window object, without showing it, with synthetic tickets and tasks, then times
// two passes over those same records: Baseline first, GenerateMail second. All dates hang on one
// fixed moment that Stamp counts back from and FNow returns, so the input does not depend on the
// day of the run. The set-up in main has a fixed order: environment variables before QApplication,
// then the data module with its database, then the window and its records. Sorting and filling
// stay outside both timings.
constexpr int kTickets = 20000;
constexpr int kTasks = 5000;
constexpr int kOrganizations = 50;

// Dates are counted in days, so hours become a fraction of a day: Stamp(36) goes back 1.5 days, to
// 2024-06-13 22:00. The divisor is 24.0 because an integer division would drop the odd hours.
QString Stamp(int pHoursAgo)
{
    return DateTime2RestTimestamp(EncodeDateTime(2024, 6, 15, 10, 0, 0, 0) - pHoursAgo / 24.0);
}

// The same cells, written straight from the records.
qsizetype Baseline(const tyTickets &pTickets, const tyArticles &pTasks)
{
    // A list entry is one line of HTML, the unit in which main reports both results. Fixed text
    // stands where no value is worked out, such as the link target and the priority cell.
    QStringList lines;
    for (const tyTicket &t : pTickets) {
        lines << QStringLiteral("        <tr>")
              << QStringLiteral("          <td nowrap>") + t.organization.name.toHtmlEscaped() + QStringLiteral("</td>")
              << QStringLiteral("          <td nowrap><a href=\"x\">") + QString::number(t.id) +
                     QStringLiteral("</a></td>")
              << QStringLiteral("          <td>") + t.title.toHtmlEscaped() + QStringLiteral("</td>")
              << QStringLiteral("          <td nowrap>") + t.assignedTeam.name.toHtmlEscaped() + QStringLiteral("</td>")
              << QStringLiteral("          <td nowrap>") + Str2Html(t.assignedUser.name) + QStringLiteral("</td>")
              << QStringLiteral("          <td>") +
                     TfrmTicketsConfig::DateTimeCell(RestTimestamp2DateTime(t.creationDate)) + QStringLiteral("</td>")
              << QStringLiteral("          <td>") +
                     TfrmTicketsConfig::DateTimeCell(RestTimestamp2DateTime(t.lastUpdate)) + QStringLiteral("</td>")
              << QStringLiteral("          <td>P5</td>")
              << QStringLiteral("          <td>") + t.status._reference + QStringLiteral("</td>")
              << QStringLiteral("        </tr>");
    }
    for (const tyArticle &a : pTasks)
        lines << QStringLiteral("        <tr>")
              << QStringLiteral("          <td nowrap>") + a.source + QStringLiteral("</td>")
              << QStringLiteral("          <td>") + a.description.toHtmlEscaped() + QStringLiteral("</td>")
              << QStringLiteral("          <td nowrap>") + a.team.name + QStringLiteral("</td>")
              << QStringLiteral("          <td nowrap>") + Str2Html(a.user.fullName) + QStringLiteral("</td>")
              << QStringLiteral("          <td>") +
                     TfrmTicketsConfig::DateTimeCell(RestTimestamp2DateTime(a.deadlineDate)) + QStringLiteral("</td>")
              << QStringLiteral("          <td>") + a.status.reference + QStringLiteral("</td>")
              << QStringLiteral("        </tr>");
    // Eleven entries per ticket and eight per task, so 20,000 * 11 + 5,000 * 8 = 260,000.
    return lines.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Declared before the data module, so it is destroyed after it: the folder with the database
    // file goes only once the module is gone.
    QTemporaryDir home;
    // Settings, state, data and cache folders move below the temporary folder, each named after
    // its variable, so the run keeps out of the user's own. This must come before anything looks
    // up a standard path.
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(v, home.path().toUtf8() + '/' + v);
    // Without X11 or Wayland, QApplication would find no usable platform and abort. The offscreen
    // plugin has to be chosen before the application object is built.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTessaroITSM dm;
    TessaroITSM = &dm;
    dm.Db_Open(home.filePath(QStringLiteral("bench.sqlite")));

    TfrmTicketsConfig w;
    // A fixed clock in place of the real one; the extraction time below takes its value from it.
    w.FNow = [] { return EncodeDateTime(2024, 6, 15, 10, 0, 0, 0); };
    w.FExtractionTickets = w.FNow();
    w.InitHtmlTexts();
    w.FRecipientTo = QStringLiteral("bench@example.com");
    // Only the even team ids are selected, five of ten, while the tickets are spread over all ten:
    // half of them belong to a selected team.
    for (int i = 0; i < 10; ++i) {
        tyTeam t;
        t.id = i;
        t.name = QStringLiteral("Team %1").arg(i);
        if (i % 2 == 0)
            w.FSelectedTeams << t;
    }
    for (int i = 0; i < kOrganizations; ++i) {
        tyOrganization o;
        o.id = i;
        o.name = QStringLiteral("Organisation %1").arg(i);
        w.FSelectedOrganizations << o;
    }
    for (int i = 0; i < kTickets; ++i) {
        tyTicket t;
        t.id = 100000 + i;
        t._type = QStringLiteral("INCIDENT");
        t.title = QStringLiteral("Ticket %1; disk & memory").arg(i);
        // The modulo spreads the tickets evenly, 400 for each organisation.
        t.organization.name = w.FSelectedOrganizations[i % kOrganizations].name;
        t.assignedTeam = {i % 10, QStringLiteral("Team %1").arg(i % 10)};
        // Every third ticket has no assigned user: id -1 and an empty name, so the cells for a
        // missing user are exercised too.
        t.assignedUser = i % 3 == 0 ? tyName{-1, QString()} : tyName{i % 200, QStringLiteral("User %1").arg(i % 200)};
        // The update never precedes the creation, since i % 1000 is at most i % 2000: ticket 1500
        // is created 1,500 hours back and updated 500 hours back.
        t.creationDate = Stamp(i % 2000);
        t.lastUpdate = Stamp(i % 1000);
        t.status._reference = QStringLiteral("Waiting");
        t.priority.reference = QStringLiteral("High");
        t.tenExchangesAdded = i % 10 == 0;
        w.FTickets << t;
    }
    for (int i = 0; i < kTasks; ++i) {
        tyArticle a;
        a.organization.name = w.FSelectedOrganizations[i % kOrganizations].name;
        a.source = QStringLiteral("Scheduler");
        a.description = QStringLiteral("Task %1").arg(i);
        a.team = {i % 10, QStringLiteral("Team %1").arg(i % 10)};
        // Every fourth task has the user id -1 but still a full name, which Baseline writes
        // regardless of the id.
        a.user.id = i % 4 == 0 ? -1 : i % 200;
        a.user.fullName = QStringLiteral("User %1").arg(i % 200);
        a.deadlineDate = Stamp(i % 300);
        a.status.reference = QStringLiteral("Todo");
        w.FTasks << a;
    }
    // Done before the clock starts, so both passes walk the tasks in the same order and neither
    // pays for the sort.
    w.SortTasks();

    QElapsedTimer timer;
    timer.start();
    const qsizetype baselineLines = Baseline(w.FTickets, w.FTasks);
    const double baseline = timer.nsecsElapsed() / 1e9;
    timer.restart();
    w.GenerateMail();
    const double mail = timer.nsecsElapsed() / 1e9;
    std::printf("bench_tickets_mail: %d tickets, %d tasks, %d organisations\n", kTickets, kTasks, kOrganizations);
    std::printf("  GenerateMail   %8.3f s  (%lld lines)\n", mail, static_cast<long long>(w.FHtmlContent.size()));
    std::printf("  cells alone    %8.3f s  (%lld lines)\n", baseline, static_cast<long long>(baselineLines));
    // A baseline too short to measure gives the ratio 0 instead of a division by zero.
    const double ratio = baseline > 0 ? mail / baseline : 0.0;
    std::printf("  ratio          %8.2f  %s\n", ratio, Target(ratio, 3).c_str());
    // The locals die in reverse order after this, the window before the data module; the global no
    // longer points at either's surroundings by then.
    TessaroITSM = nullptr;
    return 0;
}
