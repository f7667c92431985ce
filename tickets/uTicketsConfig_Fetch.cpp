// Open tickets and pending tasks of the selected organisations.
#include "tickets/uTicketsConfig.h"

#include "app/uLoading.h"
#include "core/dTessaroITSM.h"
#include "tickets/uTicketsTrace.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// Lets queued paint and timer events run between service calls, which hold this thread until they
// return. Clicks and keys stay queued, so the user cannot start another action in the middle of a
// fetch.
void Pump()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Ordinal comparison with only the letters a to z folded to A to Z.
int CompareAsciiFolded(const QString &pA, const QString &pB)
{
    const auto fold = [](QChar c) {
        const char16_t u = c.unicode();
        // Folding goes upwards, so 'a' (97) counts as 65 and an underscore (95) sorts after the
        // letters.
        return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
    };
    const qsizetype n = qMin(pA.size(), pB.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = fold(pA.at(i));
        const char16_t b = fold(pB.at(i));
        if (a != b)
            return a < b ? -1 : 1;
    }
    // Reached when one text is a prefix of the other: "Team" sorts before "Team A", and an empty
    // text before any other.
    return pA.size() == pB.size() ? 0 : (pA.size() < pB.size() ? -1 : 1);
}

} // namespace

void TfrmTicketsConfig::GetTickets()
{
    TTicketsTrace trace("GetTickets");
    // Set before the first call, because Mail_03_AddUnassigned measures ticket ages against this
    // moment and Mail_02_AddTitle prints it.
    FExtractionTickets = FNow();
    FTickets.clear();
    TLoadingScope loading(2);
    for (const tyOrganization &orga : FSelectedOrganizations) {
        LoadingSetTitle(orga.name);
        Pump();
        const tyTickets all = TessaroITSM->ListOpenTickets(orga.id, QString(), 1);
        CheckCall(QStringLiteral("The open tickets of ") + orga.name);
        LoadingSetTitle(orga.name + QStringLiteral(" - > 10 exchanges"));
        Pump();
        // This search and the French one below supply nothing but ids: they mark which tickets of
        // the full list carry the supervisor's message in either language.
        const tyTickets en = TessaroITSM->ListOpenTickets(
            orga.id, QStringLiteral("10 exchanges have been added automatically by the supervisor"), 1);
        CheckCall(QStringLiteral("The search of tickets of ") + orga.name);
        LoadingSetTitle(orga.name + QStringLiteral(" - > 10 échanges"));
        Pump();
        const tyTickets fr = TessaroITSM->ListOpenTickets(
            orga.id, QStringLiteral("10 échanges ont été ajoutés automatiquement par le superviseur"), 1);
        CheckCall(QStringLiteral("The search of tickets of ") + orga.name);
        Pump();
        QSet<int> flagged;
        for (const tyTicket &t : en)
            flagged.insert(t.id);
        for (const tyTicket &t : fr)
            flagged.insert(t.id);
        // An id found by a search but absent from the full list adds no ticket. The loop variable
        // is a copy, so it can be flagged and then moved into FTickets.
        for (tyTicket t : all) {
            t.tenExchangesAdded = flagged.contains(t.id);
            FTickets.append(std::move(t));
        }
    }
}

void TfrmTicketsConfig::GetTasks()
{
    TTicketsTrace trace("GetTasks");
    FTasks.clear();
    TLoadingScope loading(2);
    for (const tyOrganization &orga : FSelectedOrganizations) {
        LoadingSetTitle(orga.name);
        Pump();
        FTasks += TessaroITSM->ListPendingTasks(orga.id, 1);
        CheckCall(QStringLiteral("The pending tasks of ") + orga.name);
    }
    // Mail_06_AddPendingTasks opens a new table when the organisation name changes, so tasks of
    // one organisation must stand together.
    SortTasks();
}

int TfrmTicketsConfig::CompareTasks(const tyArticle &pA, const tyArticle &pB)
{
    // The first key that differs decides; the deadline counts just for tasks with the same
    // organisation, source and description.
    if (const int c = CompareAsciiFolded(pA.organization.name, pB.organization.name))
        return c;
    if (const int c = CompareAsciiFolded(pA.source, pB.source))
        return c;
    if (const int c = CompareAsciiFolded(pA.description, pB.description))
        return c;
    const TDateTime a = RestTimestamp2DateTime(pA.deadlineDate);
    const TDateTime b = RestTimestamp2DateTime(pB.deadlineDate);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void TfrmTicketsConfig::SortTasks()
{
    // Stable: tasks that compare equal keep their fetch order.
    std::stable_sort(FTasks.begin(), FTasks.end(),
                     [](const tyArticle &pA, const tyArticle &pB) { return CompareTasks(pA, pB) < 0; });
}
