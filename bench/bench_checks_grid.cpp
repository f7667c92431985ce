// 100,000 checks (depth up to 6, links to the operators' pages) through the
// checks grid filler into a grid view shown offscreen. Prints the time from
// the start of the fill to the view's first paint (target: 1 s), and the ratio
// to a baseline that stores the same values, addresses built, in a
// preallocated flat array (target: within 3 times).
#include "bench/BenchTarget.h"
#include "app/TGridView.h"
#include "core/dTessaroITSM.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

// Makes a list of checks in memory, copies it into a plain vector of strings as the yardstick,
// then has the module fill the sheet of a TGridView with the same list. One timer starts with the
// fill and is read twice: when the fill returns, and after the next paint, which TPaintWatch
// notices among the viewport's events. The view has to be visible by then, because the wait ends
// only with a paint.
constexpr int kChecks = 100000;
constexpr int kDepth = 6;

class TBenchModule : public TTessaroITSM
{
public:
    // Set in the constructor, so the instance is known before main asks for the address that
    // Baseline puts in front of its links.
    TBenchModule() { FInstance.Instance = QStringLiteral("acme.example"); }
};

tyChecks MakeChecks()
{
    static const char *const types[] = {"Server", "Storage", "Network", "Database", "SAP", "App", "Other"};
    tyChecks l(kChecks);
    for (int i = 0; i < kChecks; ++i) {
        tyCheck &k = l[i];
        k.checkId = 1000 + i;
        // Runs from 0 to 6 and starts again, so seven rows form one chain: i = 8 has depth 1, id
        // 1008 and parent 1007, the root made at i = 7.
        k.Indentation = i % (kDepth + 1);
        k.parentId = k.Indentation ? k.checkId - 1 : 0;
        k.dependencyType = i % 3 ? QStringLiteral("ON_PARENT_SUCCESS") : QStringLiteral("ON_PARENT_FAILURE");
        k.GroupCheck = i % 5 ? QString() : QString::number(k.checkId - 1);
        k.status = i % 50 ? QStringLiteral("ACTIVE") : QStringLiteral("TEST");
        k.organization.name = QStringLiteral("Organisation %1").arg(i % 40);
        // 900 is not a multiple of 7, so a node comes back under another type: node-0 is Server at
        // i = 0 and SAP at i = 900.
        k.equipment = {i % 900 + 1, QStringLiteral("node-%1").arg(i % 900), QString::fromLatin1(types[i % 7])};
        k.subject = QStringLiteral("<check> number %1").arg(i);
        k.firstThreshold.severity = QStringLiteral("HIGH");
        k.actionDocument = {i % 11, QStringLiteral("Procedure %1").arg(i % 11)};
        k.escalationDocument = {-1, QString()};
        k.lastUpdateTimestamp = QStringLiteral("2025-01-01T10:00:00.000Z");
    }
    return l;
}

// The same values, addresses built, in a flat array sized once.
double Baseline(const tyChecks &pChecks, const QString &pBase)
{
    QElapsedTimer t;
    t.start();
    // 39 columns, the last index used being kDepth + 32. Columns 1 to 7 are the depth levels, and
    // a check's id goes into the one for its Indentation. The allocation falls inside the clock.
    const int cols = kDepth + 33;
    std::vector<QString> cells(size_t(pChecks.size()) * size_t(cols));
    const QString check = pBase + QStringLiteral("/operators/monitoring/supervisor-settings/check/");
    for (int i = 0; i < pChecks.size(); ++i) {
        const tyCheck &k = pChecks[i];
        QString *row = &cells[size_t(i) * size_t(cols)];
        row[0] = check + QString::number(k.checkId);
        row[1 + k.Indentation] = QString::number(k.checkId);
        row[kDepth + 2] = k.GroupCheck;
        row[kDepth + 3] = QString::number(k.parentId);
        row[kDepth + 4] = k.dependencyType;
        row[kDepth + 5] = k.status;
        row[kDepth + 7] = k.organization.name;
        row[kDepth + 10] = pBase + QStringLiteral("/operators/infrastructure/inventory/server/") +
                           QString::number(k.equipment.id) + QStringLiteral("/properties");
        row[kDepth + 13] = k.subject;
        row[kDepth + 19] = k.firstThreshold.severity;
        row[kDepth + 26] = pBase + QStringLiteral("/operators/document/") + QString::number(k.actionDocument.id);
        row[kDepth + 32] = k.lastUpdateTimestamp;
    }
    return double(t.nsecsElapsed()) / 1e9;
}

class TPaintWatch : public QObject
{
public:
    bool Painted = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            Painted = true;
        // False passes the event on, so the viewport still paints. The flag rises before that
        // paint, but main reads it after processEvents has returned, when the paint is done.
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which loads its platform plugin when constructed. A value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    TBenchModule dm;
    dm.Db_Open(dir.filePath(QStringLiteral("bench.sqlite")));
    dm.DB_ExecuteSQL(QStringLiteral("INSERT INTO Checks (checkId, Indentation) VALUES (1, %1)").arg(kDepth));
    const tyChecks checks = MakeChecks();
    const double base = Baseline(checks, dm.GetTessaroItsmUrl());

    TGridView view;
    view.resize(1400, 900);
    view.show();
    // Handles the events of showing the view before the watch and the clock start.
    QApplication::processEvents();
    TPaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    dm.Xls_SetGrid(view.Sheet());
    QElapsedTimer t;
    t.start();
    dm.Grid_Fill(checks, nullptr, 1, false);
    const double fill = double(t.nsecsElapsed()) / 1e9;
    // Forgets paints seen during the fill. update() then requests a new one; without it the loop
    // would spin forever if no paint was pending.
    watch.Painted = false;
    view.viewport()->update();
    while (!watch.Painted)
        QApplication::processEvents();
    // Same clock as the fill, not restarted, so this figure contains the fill time.
    const double paint = double(t.nsecsElapsed()) / 1e9;

    std::printf("bench_checks_grid: %d checks, depth %d, operator links\n", kChecks, kDepth);
    std::printf("  flat array baseline      %.3f s\n", base);
    std::printf("  fill                     %.3f s\n", fill);
    std::printf("  to first paint           %.3f s %s\n", paint, Target(paint, 1, " s").c_str());
    std::printf("  ratio fill / baseline    %.2f %s\n", fill / base, Target(fill / base, 3).c_str());
    return 0;
}
