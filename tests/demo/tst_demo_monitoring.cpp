// The refresh road's store side against the demo data: the "Checks" export of
// every monitored organisation through the retry routine, saved, cleaned and
// sorted into trees; windows, open tickets and pending tasks listed and saved;
// checks with documents; a window created.
#include "DemoKit.h"
#include "StoreRows.h"

#include <QTemporaryDir>
#include <QtTest>

// Drives the demo service through the real client, dm(), and compares what comes back, or what SQL
// then finds in the local store, with the JSON files the service is fed from. Expected ids and
// counts are read from those files, so the demo data can grow without edits here. init() and
// cleanup() give every test function its own service, so the window that createWindow() adds is
// not left on a service another test uses. refreshRoadStoreSide() is one long chain: its later
// queries count on the rows saved by its earlier steps.
class TestDemoMonitoring : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TDemoService> FDemo;

    // Keeps the order of the file. An organisation without the flag counts as not monitored,
    // through the default of value(), while a missing name makes at() throw.
    static QStringList MonitoredOrganizations()
    {
        QStringList lNames;
        for (const auto &o : TDemoService::file(QStringLiteral("organizations.json")))
            if (o.value("monitoringAndInfrastructureModuleEnabled", false))
                lNames << QString::fromStdString(o.at("name").get<std::string>());
        return lNames;
    }

private slots:
    // Qt Test calls init() before and cleanup() after every test function, unlike initTestCase(),
    // which runs once.
    void init() { FDemo = std::make_unique<TDemoService>(); }
    void cleanup() { FDemo.reset(); }

    void refreshRoadStoreSide()
    {
        TTessaroITSM &dm = FDemo->dm();
        QTemporaryDir lDir;
        dm.Db_Open(lDir.filePath(QStringLiteral("road.sqlite")));
        tyDemoInventory::List(dm).Save(dm);

        // The id -1 stands for "not found": if no export is called "Checks" it survives the loop
        // and the check below fails before any export is run.
        tyName lExport{-1, QString()};
        for (const tyName &e : dm.ListExports())
            if (e.name == QLatin1String("Checks"))
                lExport = e;
        QVERIFY(lExport.id > 0);
        const QStringList lOrgs = MonitoredOrganizations();
        // With one organisation the loop would never reach a save with o > 0, and the adding of
        // rows to an already filled table would go untested.
        QVERIFY(lOrgs.size() > 1);
        int lRows = 0;
        // Made before the sort, because the trace line about unsorted checks is looked up in it
        // afterwards.
        TTraceRecorder trace;
        for (int o = 0; o < lOrgs.size(); ++o) {
            const tyExportResult lResult = dm.ExecuteChecksExport(lExport, lOrgs[o]);
            QVERIFY(!lResult.rows.isEmpty());
            for (const tyRow &r : lResult.rows) // only this organisation's rows
                QVERIFY(std::any_of(r.Cells.begin(), r.Cells.end(), [&](const tyCell &c) {
                    // Both conditions must hold on the same cell, so a row without an
                    // "Organization" column fails just like a row of another organisation.
                    return c.columnName == QLatin1String("Organization") && c.value == lOrgs[o];
                }));
            lRows += int(lResult.rows.size());
            // The last argument is true for the first organisation only. The count of Checks_API
            // below must equal lRows, the sum over all organisations, so the later saves have to
            // add to the first.
            dm.Db_SaveChecks(lResult.rows, nullptr, o == 0);
        }
        // Entry 0 of exports.json holds the rows of all organisations together. A row that no
        // organisation receives, or that two receive, shifts the sum.
        QCOMPARE(lRows, int(TDemoService::file(QStringLiteral("exports.json"))[0].at("rows").size()));
        dm.Db_CleanTables();
        dm.Db_SortChecks(true);
        // The sort reports its leftovers through the trace only, so the whole trace is printed
        // when the line is absent.
        QVERIFY2(trace.has(QStringLiteral("NbUnsorted = 0")), qPrintable(trace.dump()));
        // Trees three deep; every label, French or English, became its code; every node was found.
        QCOMPARE(Rows(dm, QStringLiteral("SELECT COUNT(*), COUNT(NewRowID), MAX(Indentation) FROM Checks_API")),
                 (QList<QVariantList>{{lRows, lRows, 2}}));
        // COUNT(*) > 0 is 1 for any group, so the sizes do not matter here, just the set of codes:
        // a label left untranslated would form a fourth group and fail the comparison.
        QCOMPARE(Rows(dm, QStringLiteral("SELECT status, COUNT(*) > 0 FROM Checks_API GROUP BY status ORDER BY 1")),
                 (QList<QVariantList>{
                     {QStringLiteral("ACTIVE"), 1}, {QStringLiteral("INACTIVE"), 1}, {QStringLiteral("TEST"), 1}}));
        // Counts the rows that break a rule, so 0 is the good answer. The dependency type is
        // looked at for checks with a parent only, as a root depends on nothing.
        QCOMPARE(Rows(dm, QStringLiteral("SELECT COUNT(*) FROM Checks_API WHERE equipment_type NOT IN ('Server', "
                                         "'Storage', 'Network', 'Other') OR firstThreshold_severity NOT IN "
                                         "('VERY_HIGH', 'HIGH', 'MEDIUM', 'LOW', 'INFO') OR (parentId IS NOT NULL "
                                         "AND dependencyType NOT IN ('ON_PARENT_SUCCESS', 'ON_PARENT_FAILURE'))")),
                 (QList<QVariantList>{{0}}));
        QCOMPARE(Rows(dm, QStringLiteral("SELECT COUNT(*) FROM Checks_API WHERE NodeDescription IS NULL")),
                 (QList<QVariantList>{{0}}));
        // Subjects name demo servers and SAP systems.
        QVERIFY(Rows(dm, QStringLiteral("SELECT COUNT(*) FROM Checks_API c JOIN SAP_Systems s ON c.subject LIKE "
                                        "c.equipment_name || ' -> ' || s.systemId || '%' WHERE c.CheckType = 'SAP'"))
                    .value(0)
                    .value(0)
                    .toInt() > 0);

        const tyExceptionalMaintenanceWindows lWindows = dm.ListExceptionalMaintenanceWindow(1);
        QVERIFY(dm.LastCallOk());
        QCOMPARE(IdsOf(lWindows), TDemoService::ids(QStringLiteral("maintenance-windows.json")));
        dm.Db_SaveExceptionalMaintenanceWindows(lWindows);
        QCOMPARE(dm.Db_ListExceptionalMaintenanceWindow().size(), lWindows.size());
        // An object of a window is either a piece of equipment or a check, the latter written as
        // 'CHK-' plus its id, so check 12 is 'CHK-12'. The inventory and the checks must be in the
        // store before this query, or the references would have nothing to match.
        QCOMPARE(Rows(dm, QStringLiteral("SELECT COUNT(*) FROM ExceptionalMaintenanceWindow_Objects WHERE uuid NOT "
                                         "IN (SELECT uuid FROM Equipment) AND uuid NOT IN (SELECT 'CHK-' || CheckID "
                                         "FROM Checks_API)")),
                 (QList<QVariantList>{{0}}));

        tyTickets lTickets;
        for (int lOrg : TDemoService::organizationIds()) {
            const tyTickets lOne = dm.ListOpenTickets(lOrg, QString(), 1);
            QCOMPARE(IdsOf(lOne), TDemoService::ids(QStringLiteral("tickets.json"), lOrg));
            lTickets += lOne;
        }
        // Totals of what the client parsed, to be compared with the three tables after the save.
        // They must be above zero, as otherwise empty tables would pass too.
        int lTasks = 0, lChecks = 0;
        for (const tyTicket &t : lTickets) {
            lTasks += int(t.tasks.size());
            lChecks += int(t.checks.size());
        }
        QVERIFY(lTasks > 0 && lChecks > 0);
        dm.DB_SaveTickets(lTickets, nullptr, true);
        QCOMPARE(Rows(dm, QStringLiteral("SELECT (SELECT COUNT(*) FROM Tickets), (SELECT COUNT(*) FROM Tickets_Tasks), "
                                         "(SELECT COUNT(*) FROM Tickets_Checks)")),
                 (QList<QVariantList>{{int(lTickets.size()), lTasks, lChecks}}));
    }

    // Dates come relative to the time of the request: windows in progress, ended an hour ago, tomorrow; late tickets.
    void datesRelativeToNow()
    {
        TTessaroITSM &dm = FDemo->dm();
        // The service's clock goes through the same text format and parser as the dates it is
        // compared with, so both sides share one conversion. The result counts in days, and the
        // milliseconds are dropped.
        const double lNow =
            TTessaroITSM::RestTimestamp2DateTime(FDemo->now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000Z")));
        int lInProgress = 0, lEndedHourAgo = 0, lTomorrow = 0;
        for (const tyExceptionalMaintenanceWindow &w : dm.ListExceptionalMaintenanceWindow(1)) {
            // A comparison adds 0 or 1. The start belongs to the window and the end does not.
            lInProgress += w.startDateDt <= lNow && lNow < w.endDateDt;
            // 1.0 / 24 day is one hour. The margin of 1e-6 day, about 0.09 seconds, absorbs the
            // rounding of the floating-point dates.
            lEndedHourAgo += qAbs(w.endDateDt - (lNow - 1.0 / 24)) < 1e-6;
            // Tomorrow means 24 to 48 hours ahead, not the next calendar day: at 15:00, a window
            // starting at 14:00 the next day is not counted, one starting at 16:00 is.
            lTomorrow += w.startDateDt >= lNow + 1 - 1e-6 && w.startDateDt < lNow + 2;
        }
        QVERIFY(lInProgress > 0 && lEndedHourAgo > 0 && lTomorrow > 0);
        int lLate = 0, lOnTime = 0, lLateTasks = 0;
        for (int lOrg : TDemoService::organizationIds())
            for (const tyTicket &t : dm.ListOpenTickets(lOrg, QString(), 1)) {
                // A "{{" would be a placeholder that was sent out without being replaced by a
                // date.
                QVERIFY(!t.creationDate.contains(QLatin1String("{{")));
                (TTessaroITSM::RestTimestamp2DateTime(t.theoreticalResolutionDate) < lNow ? lLate : lOnTime)++;
                for (const tyTask &k : t.tasks)
                    lLateTasks += TTessaroITSM::RestTimestamp2DateTime(k.deadlineDate) < lNow;
            }
        QVERIFY(lLate > 0 && lOnTime > 0 && lLateTasks > 0);
        // Two empty lists compare equal for an organisation without tasks, so the total is what
        // proves that some tasks were listed.
        int lPending = 0;
        for (int lOrg : TDemoService::organizationIds()) {
            const tyArticles lList = dm.ListPendingTasks(lOrg, 1);
            QCOMPARE(IdsOf(lList), TDemoService::ids(QStringLiteral("pending-tasks.json"), lOrg));
            lPending += int(lList.size());
        }
        QVERIFY(lPending > 0);
    }

    void checksWithDocuments()
    {
        const auto lDetails = TDemoService::file(QStringLiteral("checks.json"));
        QVERIFY(lDetails.size() > 0);
        // Samples at most five checks spread over the file: 23 entries give a step of 5 and the
        // indexes 0, 5, 10, 15 and 20. The + 1 keeps the step above zero when there are fewer than
        // five entries.
        for (size_t i = 0; i < lDetails.size(); i += lDetails.size() / 5 + 1) {
            const int lId = lDetails[i].at("checkId").get<int>();
            const tyCheck c = FDemo->dm().GetCheck(lId);
            QCOMPARE(c.checkId, lId);
            QVERIFY(!c.actionDocument.name.isEmpty());
            QVERIFY(c.actionDocument.id > 0);
            QVERIFY(c.lastResult.date.startsWith(QLatin1String("2026-12-17T")));
        }
        // An id the service does not know comes back as a check with id -1, not as an exception.
        QCOMPARE(FDemo->dm().GetCheck(1).checkId, -1);
    }

    // A create answers 201 with a new id; the window is then there by id.
    void createWindow()
    {
        TTessaroITSM &dm = FDemo->dm();
        tyExceptionalMaintenanceWindow w;
        w.organization = {1, QStringLiteral("Helvetia Logistique SA")};
        w.description = QStringLiteral("Nouvelle fenêtre");
        w.disengagementMode = QStringLiteral("NODES");
        w.startDate = QStringLiteral("2026-12-18T08:00:00.000Z");
        w.endDate = QStringLiteral("2026-12-18T10:00:00.000Z");
        w.serverIds = {1001};
        // The call puts the new id into w, and the reads and the update below address the window
        // by it.
        QVERIFY(dm.CreateExceptionalMaintenanceWindow(w));
        const QList<int> lIds = TDemoService::ids(QStringLiteral("maintenance-windows.json"));
        // New ids follow the highest one in the file: if that is 40, the created window gets 41.
        QCOMPARE(w.id, *std::max_element(lIds.begin(), lIds.end()) + 1);
        const tyExceptionalMaintenanceWindow lBack = dm.GetExceptionalMaintenanceWindow(w.id);
        QCOMPARE(lBack.description, w.description);
        QCOMPARE(lBack.serverIds, w.serverIds);
        // The id stays the same, so this must change the existing window, and the second read has
        // to show the new text.
        w.description = QStringLiteral("Fenêtre déplacée");
        QVERIFY(dm.UpdateExceptionalMaintenanceWindow(w));
        QCOMPARE(dm.GetExceptionalMaintenanceWindow(w.id).description, w.description);
    }
};

QTEST_GUILESS_MAIN(TestDemoMonitoring)
#include "tst_demo_monitoring.moc"
