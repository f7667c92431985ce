// The save helper every Db_Save routine uses.
#include "StoreRows.h"
#include "core/DbugIntf.h"
#include "platform/Exceptions.h"
#include "store/TDbSave.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// One record feeds two tables: id, name and flag go to one Item row, and each string in kids
// becomes a Kid row under the same id.
struct tyItem
{
    int id = -1;
    QString name;
    bool flag = false;
    QVector<QString> kids;
};
using tyItems = QVector<tyItem>;

// Shows both ways a plan can write a table. The Item function only binds, and the save runs the
// statement once per record; the Kid function gets the statement and runs it itself, as often as
// the record needs.
tySavePlan<tyItem> ItemPlan()
{
    tySavePlan<tyItem> lPlan;
    // This text ends up in the trace messages, and the hook set in init() picks them out by the
    // "Db_SaveItems" part.
    lPlan.Method = QStringLiteral("TTessaroITSM.Db_SaveItems");
    // Emptied only when the last argument of Db_SaveRecords is true; otherwise rows whose key is
    // not in the list survive.
    lPlan.TruncateTables = {QStringLiteral("Kid"), QStringLiteral("Item")};
    lPlan.Tables.push_back({QStringLiteral("Item"),
                            {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("flag")},
                            [](TDbStatement &c, const tyItem &r) {
                                // The bind name must match the column's spelling in the list
                                // above, case included: misspeltColumnInBinderRaises() binds "ID"
                                // and expects an error.
                                c.BindInteger("id", r.id);
                                c.BindText("name", r.name);
                                // flag is left unbound for odd ids: it must be NULL, not the last value.
                                if (r.id % 2 == 0)
                                    c.BindBoolean("flag", r.flag);
                            },
                            {}});
    lPlan.Tables.push_back({QStringLiteral("Kid"),
                            {QStringLiteral("item_id"), QStringLiteral("name")},
                            {},
                            [](TDbStatement &c, const tyItem &r) {
                                // Each kid needs its own Execute() before the next one overwrites
                                // the bound values. A record without kids writes no Kid row.
                                for (const QString &lKid : r.kids) {
                                    c.BindInteger("item_id", r.id);
                                    c.BindText("name", lKid);
                                    c.Execute();
                                }
                            }});
    return lPlan;
}

tyItem Item(int pId, const QString &pName, bool pFlag = false, QVector<QString> pKids = {})
{
    tyItem lItem;
    lItem.id = pId;
    lItem.name = pName;
    lItem.flag = pFlag;
    lItem.kids = std::move(pKids);
    return lItem;
}

} // namespace

class TestStoreSave : public QObject
{
    Q_OBJECT

private:
    // Declared before FDm, so it is destroyed after it: the store lets go of its file before the
    // directory is deleted.
    QTemporaryDir FDir;
    std::unique_ptr<TTessaroITSM> FDm;
    // Trace lines of the save under test, trimmed. A save that succeeds leaves two, one that
    // throws leaves only the first.
    QStringList FTrace;

private slots:
    // Qt Test runs this before each test function and again for each data row, so every case
    // starts from a new file with the same seeded rows.
    void init()
    {
        const QString lFile = FDir.filePath(QStringLiteral("save.sqlite"));
        QFile::remove(lFile);
        FDm = std::make_unique<TTessaroITSM>();
        FDm->Db_Open(lFile);
        // Two columns are there to be observed. The plan never writes "other", so it shows whether
        // an old row was replaced; the default of "flag" tells a column left out (0) from one
        // named but unbound (NULL).
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE TABLE Item (id INTEGER, name TEXT, flag INTEGER DEFAULT (0), "
                                          "other TEXT, PRIMARY KEY (id))"));
        FDm->DB_ExecuteSQL(
            QStringLiteral("CREATE TABLE Kid (item_id INTEGER, name TEXT, PRIMARY KEY (item_id, name))"));
        // A row named "bad" fails, as a full disk or a locked file would.
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE TRIGGER ItemBad BEFORE INSERT ON Item WHEN NEW.name = 'bad' "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // Id 1 collides with a record that truncateOrReplace() saves, id 9 does not. Neither names
        // flag, so both get its default 0.
        FDm->DB_ExecuteSQL(
            QStringLiteral("INSERT INTO Item (id, name, other) VALUES (1, 'old', 'x'), (9, 'keep', 'y')"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Kid (item_id, name) VALUES (9, 'k9')"));
        FTrace.clear();
        DbugSetCaptureHook([this](const tyDebugMessage &pMsg) {
            if (pMsg.Text.contains(QStringLiteral("Db_SaveItems")))
                FTrace << pMsg.Text.trimmed();
        });
    }
    void cleanup()
    {
        // The hook captures this and appends to FTrace, so it is removed before the store is
        // destroyed.
        DbugSetCaptureHook({});
        FDm.reset();
    }

    // Expected rows are written as id:name:flag:other, joined with "|"; a NULL reads as an empty
    // part.
    void truncateOrReplace_data()
    {
        QTest::addColumn<bool>("truncate");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("kids");
        // Id 1 is odd, so its flag is unbound and the row reads "1:new::". Id 2 is even with flag
        // true, hence "2:two:1:". The seeded 9 and its kid are gone.
        QTest::newRow("truncate") << true << QStringLiteral("1:new::|2:two:1:") << QStringLiteral("1:a|1:b|2:c");
        // Without truncation row 9 keeps its 0 and "y", and its kid k9 stays. Row 1 still loses
        // its old "x", because replacing by key deletes the whole old row instead of updating it.
        QTest::newRow("replace by key") << false << QStringLiteral("1:new::|2:two:1:|9:keep:0:y")
                                        << QStringLiteral("1:a|1:b|2:c|9:k9");
    }
    void truncateOrReplace()
    {
        QFETCH(bool, truncate);
        QFETCH(QString, items);
        QFETCH(QString, kids);
        const tyItems lItems{Item(1, QStringLiteral("new"), false, {QStringLiteral("a"), QStringLiteral("b")}),
                             Item(2, QStringLiteral("two"), true, {QStringLiteral("c")})};
        Db_SaveRecords(*FDm, ItemPlan(), lItems, nullptr, truncate);
        QStringList lItemRows;
        // The replaced row lost the column the save does not write.
        for (const auto &lRow : Rows(*FDm, QStringLiteral("SELECT id, name, flag, other FROM Item ORDER BY id")))
            lItemRows << QStringLiteral("%1:%2:%3:%4")
                             .arg(lRow[0].toString(), lRow[1].toString(), lRow[2].toString(), lRow[3].toString());
        QCOMPARE(lItemRows.join(QLatin1Char('|')), items);
        QStringList lKidRows;
        for (const auto &lRow : Rows(*FDm, QStringLiteral("SELECT item_id, name FROM Kid ORDER BY item_id, name")))
            lKidRows << lRow[0].toString() + QLatin1Char(':') + lRow[1].toString();
        QCOMPARE(lKidRows.join(QLatin1Char('|')), kids);
        // The save opened its own transaction here, so it must also have ended it.
        QVERIFY(!FDm->Db_Store().InTransaction());
        QCOMPARE(FTrace.size(), 2); // entry and exit
    }

    void unboundColumnIsNullNotPreviousRow()
    {
        // Both records carry flag true and the even one goes first, so a binding left over from id
        // 2 would show up as 1 in row 3.
        const tyItems lItems{Item(2, QStringLiteral("even"), true), Item(3, QStringLiteral("odd"), true)};
        Db_SaveRecords(*FDm, ItemPlan(), lItems, nullptr, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, flag FROM Item ORDER BY id")),
                 (QList<QVariantList>{{qlonglong(2), qlonglong(1)}, {qlonglong(3), QVariant()}}));
    }

    // The range runs from 0 to count - 1, and position 0 is set once before the bar is shown. With
    // advance on, each record then reports its index, so "pos 0" appears twice for three records.
    void progress_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("advance");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("three") << 3 << true << QStringList{QStringLiteral("range 0..2"), QStringLiteral("pos 0"),
                                                           QStringLiteral("show"),       QStringLiteral("pos 0"),
                                                           QStringLiteral("pos 1"),      QStringLiteral("pos 2"),
                                                           QStringLiteral("hide")};
        QTest::newRow("not advanced") << 2 << false
                                      << QStringList{QStringLiteral("range 0..1"), QStringLiteral("pos 0"),
                                                     QStringLiteral("show"), QStringLiteral("hide")};
        // count - 1 would give -1 here; the upper end is held at 0, and the bar is still shown and
        // hidden.
        QTest::newRow("empty list") << 0 << true
                                    << QStringList{QStringLiteral("range 0..0"), QStringLiteral("pos 0"),
                                                   QStringLiteral("show"), QStringLiteral("hide")};
    }
    void progress()
    {
        QFETCH(int, count);
        QFETCH(bool, advance);
        QFETCH(QStringList, calls);
        tyItems lItems;
        for (int i = 0; i < count; ++i)
            lItems << Item(100 + i, QStringLiteral("n"));
        auto lPlan = ItemPlan();
        lPlan.AdvanceProgress = advance;
        TRecordingProgressBar lBar;
        Db_SaveRecords(*FDm, lPlan, lItems, &lBar, true);
        QCOMPARE(lBar.Calls, calls);
        // Equals count exactly because the truncating save removed the two seeded rows first.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT count(*) FROM Item"))[0][0].toInt(), count);
    }

    // Rows before the failing one stay; the error reaches the caller; the bar stays shown.
    void errorKeepsEarlierRows()
    {
        // The trigger refuses the third record. The first two are stored before it, and the fourth
        // must never be reached.
        const tyItems lItems{Item(1, QStringLiteral("a"), false, {QStringLiteral("k")}), Item(2, QStringLiteral("b")),
                             Item(3, QStringLiteral("bad")), Item(4, QStringLiteral("d"))};
        TRecordingProgressBar lBar;
        try {
            Db_SaveRecords(*FDm, ItemPlan(), lItems, &lBar, true);
            QFAIL("no exception");
        } catch (const EDatabaseError &e) {
            // "refused" is the text raised by the trigger, so this proves that the database's own
            // message reaches the caller.
            QVERIFY2(e.message().contains(QStringLiteral("refused")), qPrintable(e.message()));
        }
        QVERIFY(!FDm->Db_Store().InTransaction());
        // The bar stopped at the failing row, then went away with the failed save.
        QCOMPARE(lBar.Calls.mid(lBar.Calls.size() - 2), (QStringList{QStringLiteral("pos 2"), QStringLiteral("hide")}));
        QCOMPARE(FTrace.size(), 1); // no exit trace
        // Committed: a fresh connection sees them.
        FDm->Db_Close();
        FDm->Db_Open(FDir.filePath(QStringLiteral("save.sqlite")));
        // Seeded row 9 is missing too: the emptying of the tables was kept along with the rows
        // written before the error.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id FROM Item ORDER BY id")),
                 (QList<QVariantList>{{qlonglong(1)}, {qlonglong(2)}}));
        // The one kid is "k" of record 1; the seeded k9 went with the truncation.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT count(*) FROM Kid"))[0][0].toInt(), 1);
    }

    // A skipped record must leave no trace at all: no BeforeRecord call, no Item row and no Kid
    // row. Id 0 sits just on the kept side of the r.id < 0 test.
    void skipBeforeAndAfter()
    {
        auto lPlan = ItemPlan();
        QStringList lSeen;
        lPlan.Skip = [](const tyItem &r) { return r.id < 0; };
        lPlan.BeforeRecord = [&](const tyItem &r) { lSeen << r.name; };
        // Runs once the rows are in: "gone" is first inserted as a kid of record 0 and then
        // deleted, while "stay" remains.
        lPlan.AfterSQL = {QStringLiteral("DELETE FROM Kid WHERE name = 'gone'")};
        const tyItems lItems{Item(-1, QStringLiteral("neg"), false, {QStringLiteral("x")}),
                             Item(0, QStringLiteral("zero"), false, {QStringLiteral("gone"), QStringLiteral("stay")})};
        Db_SaveRecords(*FDm, lPlan, lItems, nullptr, false);
        QCOMPARE(lSeen, QStringList{QStringLiteral("zero")});
        // The bound of 9 leaves out the seeded k9, which survives since this save does not
        // truncate. A kid of the skipped -1 would still be caught.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT item_id, name FROM Kid WHERE item_id < 9")),
                 (QList<QVariantList>{{qlonglong(0), QStringLiteral("stay")}}));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT count(*) FROM Item WHERE id < 0"))[0][0].toInt(), 0);
    }

    // A save run inside another's transaction joins it and leaves it open.
    void oneTransactionJoinedWhenNested()
    {
        // Starts false, so the check at the end also fails if BeforeRecord is never called.
        bool lInside = false;
        auto lPlan = ItemPlan();
        lPlan.BeforeRecord = [&](const tyItem &) { lInside = FDm->Db_Store().InTransaction(); };
        {
            TDbTransaction lOuter(FDm->Db_Store());
            Db_SaveRecords(*FDm, lPlan, tyItems{Item(5, QStringLiteral("e"))}, nullptr, false);
            // The nested save has returned, yet the transaction must still be open: ending it
            // belongs to lOuter alone.
            QVERIFY(FDm->Db_Store().InTransaction());
            lOuter.Commit();
        }
        QVERIFY(lInside);
        QVERIFY(!FDm->Db_Store().InTransaction());
    }

    // A transaction begun by hand (typed SQL) is not the save's to join: its
    // rows would live or die with it. Refused before anything is written.
    void foreignTransactionIsRefused()
    {
        FDm->Db_Store().ExecDirect(QStringLiteral("BEGIN"));
        // Truncation is requested on purpose. If the refusal came after the tables were emptied,
        // the seeded rows checked below would be missing.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, Db_SaveRecords(*FDm, ItemPlan(), tyItems{Item(5, QStringLiteral("e"))},
                                                                nullptr, true));
        // SQLite accepts a COMMIT only while a transaction is open, so the refused save must have
        // left the hand-made one alone.
        FDm->Db_Store().ExecDirect(QStringLiteral("COMMIT"));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, name FROM Item ORDER BY id")),
                 (QList<QVariantList>{{qlonglong(1), QStringLiteral("old")}, {qlonglong(9), QStringLiteral("keep")}}));
        // Once it is ended, the same save stores on its own.
        Db_SaveRecords(*FDm, ItemPlan(), tyItems{Item(5, QStringLiteral("e"))}, nullptr, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, name FROM Item ORDER BY id")),
                 (QList<QVariantList>{{qlonglong(5), QStringLiteral("e")}}));
        QVERIFY(!FDm->Db_Store().InTransaction());
    }

    // A timer run by the save's event pump tries to close the store or open
    // another file: refused, and every row still goes to the file the save began on.
    void storeKeptWhileASaveRuns_data()
    {
        QTest::addColumn<bool>("switchFile");
        QTest::newRow("switch to another file") << true;
        QTest::newRow("close") << false;
    }
    void storeKeptWhileASaveRuns()
    {
        QFETCH(bool, switchFile);
        const QString lOther = FDir.filePath(QStringLiteral("other.sqlite"));
        // Both data rows use this file name in the same directory, so the second run would
        // otherwise meet tables that already exist.
        QFile::remove(lOther);
        {
            TTessaroITSM lPrepare;
            lPrepare.Db_Open(lOther);
            // The other file gets both tables, so a save that wrongly moved there could store its
            // rows without an error; the final count of 0 rules that out.
            lPrepare.DB_ExecuteSQL(
                QStringLiteral("CREATE TABLE Item (id INTEGER PRIMARY KEY, name TEXT, flag INTEGER, other TEXT)"));
            lPrepare.DB_ExecuteSQL(QStringLiteral("CREATE TABLE Kid (item_id INTEGER, name TEXT)"));
        }
        tyItems lItems;
        for (int i = 0; i < 50; ++i)
            lItems << Item(100 + i, QStringLiteral("n"));
        QString lRefused;
        // The test runs no event loop of its own, so this fires only when the save processes
        // events. The error is caught inside because Qt does not support exceptions passing
        // through its event handling.
        QTimer::singleShot(0, [&] {
            try {
                if (switchFile)
                    FDm->Db_Open(lOther);
                else
                    FDm->Db_Close();
            } catch (const EDatabaseError &e) {
                lRefused = e.message();
            }
        });
        Db_SaveRecords(*FDm, ItemPlan(), lItems, nullptr, true);
        // Also proves that the timer ran during the save: had it not, lRefused would still be
        // empty.
        QVERIFY2(lRefused.contains(QStringLiteral("while a save, import or sort is running")), qPrintable(lRefused));
        QVERIFY(lRefused.contains(FDir.filePath(QStringLiteral("save.sqlite"))));
        QVERIFY(FDm->Db_IsOpen());
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT count(*) FROM Item"))[0][0].toInt(), 50);
        // The refusal lasts only as long as the save; the same call is accepted afterwards.
        FDm->Db_Open(lOther);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT count(*) FROM Item"))[0][0].toInt(), 0);
    }

    void misspeltColumnInBinderRaises()
    {
        auto lPlan = ItemPlan();
        // Replaces only the Item binder. The column list still says "id", so the parameter is :id
        // and "ID" matches nothing.
        lPlan.Tables[0].Row = [](TDbStatement &c, const tyItem &r) { c.BindInteger("ID", r.id); };
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 Db_SaveRecords(*FDm, lPlan, tyItems{Item(5, QStringLiteral("e"))}, nullptr, false));
    }

    void insertText()
    {
        // Table and column names are quoted, parameters are the bare column names behind a colon.
        // That is why binders pass column names.
        QCOMPARE(TDbSaveRun::InsertSQL(QStringLiteral("Department"), {QStringLiteral("id"), QStringLiteral("_type")}),
                 QStringLiteral("INSERT OR REPLACE INTO \"Department\" (\"id\", \"_type\") VALUES (:id, :_type)"));
    }
};

// Gives the tests a QCoreApplication without any GUI, which the timer in storeKeptWhileASaveRuns()
// needs in order to fire.
QTEST_GUILESS_MAIN(TestStoreSave)
#include "tst_store_save.moc"
