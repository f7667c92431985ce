// Store connection, statements and their binding rules, SQL log, schema.
#include "StoreRows.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

#include <sys/stat.h>

namespace {

QString Typeof(TTessaroITSM &pDm, const QString &pSQL)
{
    auto lQuery = pDm.DB_CreateQuery();
    lQuery->SetSQL(pSQL);
    lQuery->Open();
    // Next also moves to the first row, so it has to come before Value.
    if (!lQuery->Next())
        return QStringLiteral("<no row>");
    return lQuery->Value(0).toString();
}

// Gives the whole file as text. The file is opened without the Text flag, so a "\r\n" on disk is
// not turned into "\n" and sqlLog compares the line ends as they were written. "<missing>" tells
// an absent file from an empty one.
QString ReadFile(const QString &pPath)
{
    QFile lFile(pPath);
    if (!lFile.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(lFile.readAll());
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each of its data rows, so
// every case starts with a new store holding the schema plus the empty table T. The temporary
// directory is shared by the whole run: a file one case leaves there is still present for the
// next, so cases that make further files give them names of their own.
class TestStoreDb : public QObject
{
    Q_OBJECT

private:
    // Declared before FDm and therefore destroyed after it: the store lets go of its files before
    // the directory is deleted.
    QTemporaryDir FDir;
    std::unique_ptr<TTessaroITSM> FDm;
    // The path is the same on each call, so a test can close the store and open the same file
    // again.
    QString DbFile() const { return FDir.filePath(QStringLiteral("instance.sqlite")); }

private slots:
    // Also called by hand in statementOutlivesModule, to get a working store after that test has
    // destroyed its own.
    void init()
    {
        QVERIFY(FDir.isValid());
        // The file of the case before must go, or the plain CREATE TABLE below would fail on an
        // existing T. The result is not checked, since the first case has no file to remove.
        QFile::remove(DbFile());
        FDm = std::make_unique<TTessaroITSM>();
        FDm->Db_Open(DbFile());
        // The declared types decide how SQLite converts what is stored: a gets integer affinity, b
        // text, r real, and d numeric, because DATETIME matches none of SQLite's other type rules.
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE TABLE T (a INTEGER, b TEXT, d DATETIME, r REAL)"));
    }
    void cleanup()
    {
        // The hook set in sqlLog holds a reference to a local list of that test. It is removed
        // here, not at the end of the test, because a failed QCOMPARE returns early and would
        // leave the hook pointing at a list that is gone.
        DbugSetCaptureHook({});
        FDm.reset();
    }

    // A value bound for one row never reaches the next one.
    void valueOfRowBeforeIsNotKept()
    {
        // SQLite itself keeps bound values when a statement is reset, so the command has to clear
        // them after each run. The second run binds a alone: the row a = 2 must hold NULL in b and
        // r, not "one" and 1.5.
        auto lCmd = FDm->DB_CreateCommand();
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a, b, r) VALUES (:a, :b, :r)"));
        lCmd->BindInteger("a", 1);
        lCmd->BindText("b", QStringLiteral("one"));
        lCmd->BindFloat("r", 1.5);
        lCmd->Execute();
        lCmd->BindInteger("a", 2);
        lCmd->Execute();
        const auto lRows = Rows(*FDm, QStringLiteral("SELECT a, b IS NULL, r IS NULL FROM T ORDER BY a"));
        QCOMPARE(lRows.size(), 2);
        QCOMPARE(lRows[1][0].toInt(), 2);
        QCOMPARE(lRows[1][1].toInt(), 1);
        QCOMPARE(lRows[1][2].toInt(), 1);
    }

    // Dates are stored as a count of days from 1899-12-30, with the time of day as the fraction.
    // Noon on 2024-01-02 is 45293 whole days plus 0.5. The cases with a fraction go into d, the
    // whole counts into r.
    void dateTimeIsStoredAsReal_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("days");
        QTest::newRow("QDateTime") << QStringLiteral("d") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(12, 0)))
                                   << 45293.5;
        QTest::newRow("QDate") << QStringLiteral("r") << QVariant(QDate(1899, 12, 31)) << 1.0;
        QTest::newRow("day zero") << QStringLiteral("d") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(6, 0)))
                                  << 0.25;
        QTest::newRow("day count") << QStringLiteral("r") << QVariant(2.0) << 2.0;
    }
    void dateTimeIsStoredAsReal()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(double, days);
        auto lCmd = FDm->DB_CreateCommand();
        // A whole day count in a DATETIME column would read back as an integer (numeric affinity).
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a, %1) VALUES (1, :v)").arg(column));
        // Bind picks the storage form from the type inside the variant: a QDateTime, a QDate and a
        // plain double must all arrive as a real.
        lCmd->Bind("v", value);
        lCmd->Execute();
        QCOMPARE(Typeof(*FDm, QStringLiteral("SELECT typeof(%1) FROM T").arg(column)), QStringLiteral("real"));
        auto lQuery = FDm->DB_CreateQuery();
        // The query names the column in upper case and Value asks for it in lower case, so reading
        // by name has to work whichever case the text uses.
        lQuery->SetSQL(QStringLiteral("SELECT %1 FROM T").arg(column.toUpper()));
        lQuery->Open();
        QVERIFY(lQuery->Next());
        QCOMPARE(lQuery->Value(column).toDouble(), days);
    }

    // Parameter names are case sensitive and given without their colon. The last case, x, does
    // occur in the text as ':x', but inside a quoted literal, where it is no marker.
    void unknownParameterNameRaises_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("other case") << QStringLiteral("B");
        QTest::newRow("misspelt") << QStringLiteral("bb");
        QTest::newRow("with colon") << QStringLiteral(":b");
        QTest::newRow("inside a literal") << QStringLiteral("x");
    }
    void unknownParameterNameRaises()
    {
        QFETCH(QString, name);
        auto lCmd = FDm->DB_CreateCommand();
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a, b) VALUES (1, :b || ':x')"));
        QCOMPARE(lCmd->ParamNames(), QStringList{QStringLiteral("b")});
        // The error comes from the bind itself, before any run, so a misspelt name cannot end up
        // as a silent NULL in the table. The typed and the general binder behave alike.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lCmd->BindText(name, QStringLiteral("v")));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lCmd->Bind(name, 5));
    }

    // A null QString is still a text and is stored as ''. Only the variant that holds nothing at
    // all becomes NULL.
    void emptyTextStaysEmptyText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::newRow("null QString") << QVariant(QString()) << QStringLiteral("text");
        QTest::newRow("empty QString") << QVariant(QStringLiteral("")) << QStringLiteral("text");
        QTest::newRow("invalid variant") << QVariant() << QStringLiteral("null");
    }
    void emptyTextStaysEmptyText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        auto lCmd = FDm->DB_CreateCommand();
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a, b) VALUES (1, :b)"));
        lCmd->Bind("b", value);
        lCmd->Execute();
        QCOMPARE(Typeof(*FDm, QStringLiteral("SELECT typeof(b) FROM T")), type);
        // The typed binder agrees for texts.
        lCmd->BindText("b", QString());
        lCmd->Execute();
        // The second run stored '' in each case. The first run adds another '' for the two text
        // cases, giving 2; for the invalid variant it stored NULL, and NULL = '' is not true, so
        // the count stays 1.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT count(*) FROM T WHERE b = ''"))[0][0].toInt(),
                 type == QStringLiteral("text") ? 2 : 1);
    }

    // Texts reach the store as UTF-8 whatever their characters; a statement
    // run again stores only what was bound for that run.
    void textsAreStoredAsUtf8_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("hex"); // of the stored bytes
        // The expected bytes are written as hex(), so a wrong encoding shows up even where the
        // text would look right when read back.
        QTest::newRow("ascii") << QStringLiteral("Server 1") << QStringLiteral("5365727665722031");
        QTest::newRow("accented") << QStringLiteral("R\u00e9seau") << QStringLiteral("52C3A973656175");
        // One character outside the basic plane takes two QChars but four bytes in UTF-8: this
        // value has 3 QChars and 5 bytes, so a length counted in QChars would cut it short.
        QTest::newRow("outside the basic plane")
            << QString::fromUtf8("a\xF0\x9F\x98\x80") << QStringLiteral("61F09F9880");
        // Joined from pieces because a text built from a C string would end at the NUL. All three
        // bytes, 61 00 62, must be stored.
        QTest::newRow("nul inside") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
                                    << QStringLiteral("610062");
    }
    void textsAreStoredAsUtf8()
    {
        QFETCH(QString, value);
        QFETCH(QString, hex);
        auto lCmd = FDm->DB_CreateCommand();
        // The marker :b stands twice in the text but is one parameter: a single bind fills both
        // places, hence the doubled bytes in the expected rows.
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a, b) VALUES (:a, :b || :b)"));
        lCmd->BindInteger("a", 1);
        lCmd->BindText("b", value);
        lCmd->Execute();
        lCmd->BindInteger("a", 2); // b left unbound: NULL, not the first run's text
        lCmd->Execute();
        lCmd->BindInteger("a", 3);
        lCmd->BindText("b", QStringLiteral("z"));
        lCmd->Execute();
        // hex(NULL) is an empty text, the same as for an empty string, so the third column is
        // needed to prove that run 2 stored NULL. Run 3 shows that the command takes new values
        // after a run with an unbound marker: "z" twice is 7A7A.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT a, hex(b), b IS NULL FROM T ORDER BY a")),
                 (QList<QVariantList>{{1, hex + hex, 0}, {2, QStringLiteral(""), 1}, {3, QStringLiteral("7A7A"), 0}}));
    }

    // A marker found once binds as its name does; a value bound through it is
    // spent by the run, like one bound by name.
    void paramBindsAsItsName_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("integer") << QVariant(qlonglong(-7));
        QTest::newRow("text") << QVariant(QStringLiteral("R\u00e9seau"));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("invalid") << QVariant();
        // The length is given because the first byte is zero: measured as a C string, the blob
        // would be empty.
        QTest::newRow("blob") << QVariant(QByteArray("\x00\xff", 2));
        QTest::newRow("float") << QVariant(2.5);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("date") << QVariant(QDate(1899, 12, 31));
    }
    void paramBindsAsItsName()
    {
        QFETCH(QVariant, value);
        auto lCmd = FDm->DB_CreateCommand();
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a, b) VALUES (:a, :b)"));
        // Both markers are looked up once, before the first run, and lA is used again for the
        // third row, so a marker has to stay usable after Execute.
        const TDbStatement::tyParam lA = lCmd->Param("a"), lB = lCmd->Param("b");
        lCmd->BindInteger(lA, 1);
        lCmd->Bind(lB, value);
        lCmd->Execute();
        lCmd->BindInteger("a", 2);
        lCmd->Bind("b", value);
        lCmd->Execute();
        lCmd->BindInteger(lA, 3); // b not bound again: NULL
        lCmd->Execute();
        // The first two rows are compared with each other, not with a fixed type, because b has
        // text affinity: the integer -7 is stored as the text '-7' by either path. quote() shows
        // the content as well, so two blobs or texts of the same type but different bytes would
        // not match.
        const auto lRows = Rows(*FDm, QStringLiteral("SELECT typeof(b), quote(b) FROM T ORDER BY a"));
        QCOMPARE(lRows.size(), 3);
        QCOMPARE(lRows[0], lRows[1]);
        QCOMPARE(lRows[2][0].toString(), QStringLiteral("null"));
    }

    // A marker that is not in the text, or was found for another text, raises.
    void paramOfAnotherTextRaises()
    {
        // Param checks a name as strictly as the binders do: B is not b.
        auto lCmd = FDm->DB_CreateCommand();
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a, b) VALUES (:a, :b)"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lCmd->Param("B"));
        const TDbStatement::tyParam lB = lCmd->Param("b");
        auto lOther = FDm->DB_CreateCommand();
        // The markers stand in the opposite order here. b is second in the first text and first in
        // this one, so a marker taken over by position alone would put the value into a.
        lOther->SetSQL(QStringLiteral("INSERT INTO T (b, a) VALUES (:b, :a)"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lOther->BindText(lB, QStringLiteral("x")));
        // Setting the text again makes earlier markers invalid even when the new text is
        // identical, so markers must be looked up after each SetSQL.
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a, b) VALUES (:a, :b)"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lCmd->BindNull(lB));
        // A default-made marker belongs to no text and is refused too.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lCmd->BindInteger(TDbStatement::tyParam(), 1));
        // The refused binds leave the command usable: a marker looked up for the current text
        // works, and a, never successfully bound, is stored as NULL.
        lCmd->BindText(lCmd->Param("b"), QStringLiteral("y"));
        lCmd->Execute();
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT a IS NULL, b FROM T")),
                 (QList<QVariantList>{{1, QStringLiteral("y")}}));
    }

    // One value read in one call: its kind, and its integer or bytes.
    void valueRefReadsEachKind_data()
    {
        // The expected integer is 0 for all kinds but Integer, and the expected bytes are null for
        // all but Text and Blob, so a value left in the field that does not belong to the kind is
        // noticed.
        QTest::addColumn<QString>("literal");
        QTest::addColumn<int>("kind"); // TDbStatement::tyValueKind
        QTest::addColumn<qlonglong>("integer");
        QTest::addColumn<QByteArray>("bytes");
        using K = TDbStatement::tyValueKind;
        QTest::newRow("null") << QStringLiteral("NULL") << int(K::Null) << 0LL << QByteArray();
        QTest::newRow("integer") << QStringLiteral("42") << int(K::Integer) << 42LL << QByteArray();
        // The lower limit of the 64-bit range, which must come back as an integer and not as a
        // rounded float. C++ has no direct literal for it, hence numeric_limits.
        QTest::newRow("smallest integer") << QStringLiteral("-9223372036854775808") << int(K::Integer)
                                          << std::numeric_limits<qlonglong>::min() << QByteArray();
        QTest::newRow("float") << QStringLiteral("1.5") << int(K::Float) << 0LL << QByteArray();
        QTest::newRow("text") << QStringLiteral("'R\u00e9seau'") << int(K::Text) << 0LL << QByteArray("R\xc3\xa9seau");
        // QByteArray("") is empty but not null, unlike the QByteArray() of the rows for NULL and
        // numbers.
        QTest::newRow("empty text") << QStringLiteral("''") << int(K::Text) << 0LL << QByteArray("");
        QTest::newRow("blob") << QStringLiteral("X'00FF'") << int(K::Blob) << 0LL << QByteArray("\x00\xff", 2);
        QTest::newRow("empty blob") << QStringLiteral("X''") << int(K::Blob) << 0LL << QByteArray("");
    }
    void valueRefReadsEachKind()
    {
        QFETCH(QString, literal);
        QFETCH(int, kind);
        QFETCH(qlonglong, integer);
        QFETCH(QByteArray, bytes);
        auto lQuery = FDm->DB_CreateQuery();
        // The second column, 7, gives a valid index beside the tested one and makes 2 the first
        // index out of range.
        lQuery->SetSQL(QStringLiteral("SELECT %1, 7").arg(literal));
        lQuery->Open();
        QVERIFY(lQuery->Next());
        const TDbStatement::tyValueRef v = lQuery->ValueRef(0);
        QCOMPARE(int(v.Kind), kind);
        QCOMPARE(v.Kind, lQuery->ValueKind(0));
        QCOMPARE(v.Integer, integer);
        // QByteArray counts a null and an empty array as equal, so this comparison cannot tell an
        // empty text from NULL. The isNull check that follows does.
        QCOMPARE(v.Bytes.toByteArray(), bytes);
        // An empty text or blob is there, not absent.
        QCOMPARE(v.Bytes.isNull(),
                 kind != int(TDbStatement::tyValueKind::Text) && kind != int(TDbStatement::tyValueKind::Blob));
        QCOMPARE(lQuery->ValueRef(1).Integer, 7LL);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lQuery->ValueRef(2));
        // Once Next has returned false there is no current row, and index 0, valid a moment ago,
        // raises as well.
        QVERIFY(!lQuery->Next());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lQuery->ValueRef(0));
    }

    // The flag query picks the way to run the text: Open for one that returns rows, Execute for
    // the others. Environment is not created in init; it comes with the schema that Db_Open
    // builds. Its insert gives Id 1 twice in one statement, so it conflicts with itself in an
    // empty table.
    void storeErrorsRaise_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("query");
        QTest::newRow("syntax") << QStringLiteral("INSERT INTO T VALUES (") << false;
        QTest::newRow("missing table") << QStringLiteral("SELECT * FROM Nowhere") << true;
        QTest::newRow("missing column") << QStringLiteral("UPDATE T SET zz = 1") << false;
        QTest::newRow("key conflict") << QStringLiteral("INSERT INTO Environment (Id, Name) VALUES (1, 'a'), (1, 'b')")
                                      << false;
    }
    void storeErrorsRaise()
    {
        QFETCH(QString, sql);
        QFETCH(bool, query);
        auto lStatement = query ? FDm->DB_CreateQuery() : FDm->DB_CreateCommand();
        lStatement->SetSQL(sql);
        try {
            query ? lStatement->Open() : lStatement->Execute();
            QFAIL("no exception");
        } catch (const EDatabaseError &e) {
            // The message has to carry the statement text, so that a logged error shows which SQL
            // failed.
            QVERIFY2(e.message().contains(sql), qPrintable(e.message()));
        }
        // The shortcut without a statement object raises on the same texts, the SELECT included.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->DB_ExecuteSQL(sql));
    }

    void closedStoreRaises()
    {
        // Created while the store is open but not opened yet, so its first Open falls after the
        // close.
        auto lQuery = FDm->DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT 1"));
        FDm->Db_Close();
        QVERIFY(!FDm->Db_IsOpen());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lQuery->Open());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->DB_ExecuteSQL(QStringLiteral("SELECT 1")));
        // A statement that outlived a close never runs on a connection opened
        // later (the same file or another); a new statement does.
        FDm->Db_Open(DbFile());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lQuery->Open());
        auto lAgain = FDm->DB_CreateQuery();
        lAgain->SetSQL(QStringLiteral("SELECT 1"));
        lAgain->Open();
        QVERIFY(lAgain->Next());
        QCOMPARE(lAgain->Value(0).toInt(), 1);
    }

    // A command prepared on one file, the store switched to another: its
    // remaining rows would land there; it refuses instead.
    void statementKeepsItsConnection()
    {
        auto lCmd = FDm->DB_CreateCommand();
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a) VALUES (:a)"));
        lCmd->BindInteger("a", 1);
        lCmd->Execute();
        // Db_Open is called on a store that is already open: it switches to the other file without
        // a Db_Close before it.
        const QString lOther = FDir.filePath(QStringLiteral("other.sqlite"));
        QFile::remove(lOther);
        FDm->Db_Open(lOther);
        // The second file gets the same table T, so the insert would succeed there. The exception
        // below can then come only from the command's tie to its first connection, not from a
        // missing table.
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE TABLE T (a INTEGER, b TEXT, d DATETIME, r REAL)"));
        lCmd->BindInteger("a", 2);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lCmd->Execute());
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT count(*) FROM T"))[0][0].toInt(), 0);
        FDm->Db_Open(DbFile());
        // Back on the first file, the row with a = 1 is alone: the refused run wrote to neither
        // file.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT a FROM T")), (QList<QVariantList>{{qlonglong(1)}}));
    }

    // A forgotten statement neither keeps the file open nor outlives its module unsafely.
    void statementOutlivesModule()
    {
        // With the log switched on, the module's log settings are in use as well when it is
        // destroyed before the command.
        FDm->SetSaveQueries(true);
        FDm->SetQueriesPath(FDir.filePath(QString()));
        auto lCmd = FDm->DB_CreateCommand();
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a) VALUES (1)"));
        FDm.reset();
        // The command must notice that its module is gone and raise the ordinary database error
        // rather than reach into a destroyed object.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lCmd->Execute());
        // The leftover command is released before init removes the file and builds a new store at
        // the same path. The integrity check then shows that the new file is sound.
        lCmd.reset();
        init();
        QCOMPARE(Rows(*FDm, QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), QStringLiteral("ok"));
    }

    void unopenableFileRaises()
    {
        QFile lJunk(FDir.filePath(QStringLiteral("junk.sqlite")));
        QVERIFY(lJunk.open(QIODevice::WriteOnly));
        // SQLite does not read a file when it is merely opened, so content that is no database
        // shows up at the first access. Db_Open has to make that access itself for the error to
        // appear here.
        lJunk.write(QByteArray(4096, 'x'));
        lJunk.close();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->Db_Open(lJunk.fileName()));
        // The store was open on instance.sqlite before the call. A failed switch leaves it closed,
        // not on the old file.
        QVERIFY(!FDm->Db_IsOpen());
        // SQLite creates a missing file but not missing directories.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->Db_Open(FDir.filePath(QStringLiteral("no/such/dir/x.sqlite"))));
    }

    // Under the usual umask the engine would make the file and its -wal and -shm
    // world-readable; they hold tokens and the instance's data.
    void filesAreOwnerOnly()
    {
        // With mask 022 a file created with the usual 0666 ends up as 0644, so a result of 0600
        // must come from the store and not from the environment of the test run.
        const mode_t lMask = ::umask(022);
        // The mask belongs to the whole process and the checks below return early on failure, so a
        // guard puts it back on every way out.
        auto lRestore = qScopeGuard([lMask] { ::umask(lMask); });
        const QString lFile = FDir.filePath(QStringLiteral("private.sqlite"));
        FDm->Db_Open(lFile);
        // The writes make sure that the -wal and -shm files exist. They are checked while the
        // store is open, because SQLite removes them when the last connection closes.
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE TABLE P (a INTEGER)"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO P VALUES (1)"));
        for (const QString &lPath : {lFile, lFile + QStringLiteral("-wal"), lFile + QStringLiteral("-shm")}) {
            struct stat lSt
            {
            };
            QVERIFY2(::stat(QFile::encodeName(lPath).constData(), &lSt) == 0, qPrintable(lPath));
            // st_mode also holds the file type; the mask 0777 leaves the permission bits alone.
            QCOMPARE(lSt.st_mode & 0777, mode_t(0600));
        }
    }

    void connectionSettings()
    {
        QCOMPARE(Typeof(*FDm, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
        QCOMPARE(Typeof(*FDm, QStringLiteral("PRAGMA synchronous")), QStringLiteral("1"));
        QVERIFY(Typeof(*FDm, QStringLiteral("PRAGMA busy_timeout")).toInt() > 0);
    }

    void queryReadsValuesByType()
    {
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO T (a, b, r) VALUES (7, 'x', 2.5)"));
        auto lQuery = FDm->DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT a, b, r, d FROM T WHERE a = :a"));
        lQuery->BindInteger("a", 7);
        lQuery->Open();
        QVERIFY(lQuery->Next());
        // Column names, unlike parameter names, are found in any case. An integer column comes
        // back as a 64-bit value, whatever its size.
        QCOMPARE(lQuery->Value("A").typeId(), int(QMetaType::LongLong));
        QCOMPARE(lQuery->Value("b"), QVariant(QStringLiteral("x")));
        QCOMPARE(lQuery->Value("r").toDouble(), 2.5);
        // NULL reads as an invalid variant, the counterpart of Bind, which stores an invalid
        // variant as NULL. An unknown column has to raise, since an invalid variant would look
        // like a NULL value.
        QVERIFY(!lQuery->Value("d").isValid());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lQuery->Value("nope"));
        QVERIFY(!lQuery->Next());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lQuery->Value(0));
        // Reopened without binding: the marker is NULL, so no row.
        lQuery->Close();
        lQuery->Open();
        QVERIFY(!lQuery->Next());
    }

    // Markers in literals and comments are not parameters; every statement of a text runs.
    void textWithSeveralStatements()
    {
        // The line break ends the comment, so the second insert is run too, and :one asks for no
        // value.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO T (a) VALUES (1); -- :one\nINSERT INTO T (a) VALUES (2);"));
        auto lQuery = FDm->DB_CreateQuery();
        lQuery->SetSQL(
            QStringLiteral("INSERT INTO T (a, b) VALUES (:a, ':b'); SELECT count(*), max(a) FROM T /* :c */"));
        QCOMPARE(lQuery->ParamNames(), QStringList{QStringLiteral("a")});
        lQuery->BindInteger("a", 3);
        // Open runs the insert first and then stands on the rows of the SELECT. With the two rows
        // from above that makes 3 rows, the largest a being the bound 3; ':b' was stored as plain
        // text.
        lQuery->Open();
        QVERIFY(lQuery->Next());
        QCOMPARE(lQuery->Value(0).toInt(), 3);
        QCOMPARE(lQuery->Value(1).toInt(), 3);
    }

    void statementNames()
    {
        auto lCmd1 = FDm->DB_CreateCommand();
        auto lCmd2 = FDm->DB_CreateCommand();
        auto lQuery = FDm->DB_CreateQuery();
        // A name is the kind of statement followed by 32 upper-case hexadecimal digits, and two
        // commands of one store must differ.
        const QRegularExpression lCommand(QStringLiteral("^Command_[0-9A-F]{32}$"));
        QVERIFY(lCommand.match(lCmd1->Name()).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^Query_[0-9A-F]{32}$")).match(lQuery->Name()).hasMatch());
        QVERIFY(lCmd1->Name() != lCmd2->Name());
        // Destroying one command must not disturb another of the same store.
        lCmd1.reset();
        lCmd2->SetSQL(QStringLiteral("INSERT INTO T (a) VALUES (1)"));
        lCmd2->Execute();
        QCOMPARE(lCmd2->RowsAffected(), 1);
    }

    void sqlLog()
    {
        const QString lLogDir = FDir.filePath(QStringLiteral("Queries")) + QLatin1Char('/');
        QDir().mkpath(lLogDir);
        QStringList lNumbers;
        // Collects the number from each log message: the part after the first " = ". The numbers
        // are compared with the file names further down, so the message and the file have to
        // agree.
        DbugSetCaptureHook([&](const tyDebugMessage &pMsg) {
            if (pMsg.Text.contains(QStringLiteral("SQL Log")))
                lNumbers << pMsg.Text.section(QStringLiteral(" = "), 1);
        });
        FDm->SetQueriesPath(lLogDir);

        // Off: nothing counted, nothing written.
        FDm->DB_ExecuteSQL(QStringLiteral("SELECT 1"));
        QVERIFY(lNumbers.isEmpty());
        QVERIFY(QDir(lLogDir).isEmpty());

        FDm->SetSaveQueries(true);
        auto lCmd = FDm->DB_CreateCommand();
        lCmd->SetSQL(QStringLiteral("INSERT INTO T (a, b)\nVALUES (:a, :b)"));
        lCmd->BindInteger("a", 1);
        lCmd->Execute();                                // 1: command execution
        FDm->DB_ExecuteSQL(QStringLiteral("SELECT 2")); // 2: through a command
        auto lQuery = FDm->DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT a FROM T"));
        lQuery->Open(); // 3: query opening
        lQuery->Close();
        FDm->SetSaveQueries(false);
        FDm->DB_ExecuteSQL(QStringLiteral("SELECT 3")); // not logged
        FDm->SetSaveQueries(true);
        // The query was closed above, so it can take a new text. It is then run with Execute,
        // which logs just as Open does.
        lQuery->SetSQL(QStringLiteral("DELETE FROM T WHERE a = 99\r\n"));
        lQuery->Execute(); // 4: query execution, numbering goes on; the final line break adds no line

        // The run with the log off took no number: after 3 comes 4, not 5.
        QCOMPARE(lNumbers,
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(ReadFile(lLogDir + QStringLiteral("1.sql")),
                 QStringLiteral("INSERT INTO T (a, b)\nVALUES (:a, :b)\n"));
        QCOMPARE(ReadFile(lLogDir + QStringLiteral("2.sql")), QStringLiteral("SELECT 2\n"));
        QCOMPARE(ReadFile(lLogDir + QStringLiteral("3.sql")), QStringLiteral("SELECT a FROM T\n"));
        QCOMPARE(ReadFile(lLogDir + QStringLiteral("4.sql")), QStringLiteral("DELETE FROM T WHERE a = 99\n"));
        QCOMPARE(QDir(lLogDir).entryList(QDir::Files).size(), 4);

        // An unwritable log stops the statement; its number is spent all the same.
        FDm->SetQueriesPath(FDir.filePath(QStringLiteral("missing")) + QLatin1Char('/'));
        // The log is written before the statement runs, so a failure to write it keeps the insert
        // from happening. The error is an EFileError, not a database error.
        QVERIFY_THROWS_EXCEPTION(EFileError, FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO T (a) VALUES (5)")));
        // The count below is itself a query. With the log still on it would fail on the missing
        // directory too and use up a number.
        FDm->SetSaveQueries(false);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT count(*) FROM T WHERE a = 5"))[0][0].toInt(), 0);
        FDm->SetSaveQueries(true);
        FDm->SetQueriesPath(lLogDir);
        FDm->DB_ExecuteSQL(QStringLiteral("SELECT 6"));
        // The refused insert took 5, so this statement is 6 and there is no 5.sql.
        QCOMPARE(lNumbers.last(), QStringLiteral("6"));
        QCOMPARE(ReadFile(lLogDir + QStringLiteral("6.sql")), QStringLiteral("SELECT 6\n"));
        QVERIFY(!QFile::exists(lLogDir + QStringLiteral("5.sql")));
    }
};

// ---------------------------------------------------------------------------

class TestStoreSchema : public QObject
{
    Q_OBJECT

private:
    // As in the class above, the directory is declared before the store and so outlives it.
    QTemporaryDir FDir;
    std::unique_ptr<TTessaroITSM> FDm;
    QString DbFile() const { return FDir.filePath(QStringLiteral("schema.sqlite")); }

    // Lists the tables or views in the order they were created, which is the rowid order of
    // sqlite_master. SQLite's own objects, whose names begin with sqlite_, are left out. pType
    // goes into the text as it is and has to be 'table' or 'view'.
    QStringList Names(const QString &pType)
    {
        QStringList lNames;
        for (const auto &lRow : Rows(*FDm, QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' "
                                                          "AND name NOT LIKE 'sqlite_%' ORDER BY rowid")
                                               .arg(pType)))
            lNames << lRow[0].toString();
        return lNames;
    }
    // Gives a picture of the whole schema, one "type|name|sql" text per object in creation order,
    // so comparing two of them reveals an added, dropped or altered object. Indexes SQLite makes
    // by itself are included; they have no SQL, so their last part is empty.
    QStringList MasterSQL()
    {
        QStringList lSQL;
        for (const auto &lRow : Rows(*FDm, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid")))
            lSQL << lRow[0].toString() + QLatin1Char('|') + lRow[1].toString() + QLatin1Char('|') + lRow[2].toString();
        return lSQL;
    }

private slots:
    void init()
    {
        QFile::remove(DbFile());
        FDm = std::make_unique<TTessaroITSM>();
        // No table is created here: on a new file, Db_Open alone has to build the schema.
        FDm->Db_Open(DbFile());
    }
    void cleanup() { FDm.reset(); }

    // Compares the schema with a list kept as a text file, one line per column: table, position,
    // column, type, default and key position, separated by "|". Empty lines and lines starting
    // with # are skipped.
    void newDatabaseHoldsTheSchema()
    {
        QFile lFixture(QStringLiteral(ZDK_TEST_DATA "/store/schema_tables.txt"));
        QVERIFY(lFixture.open(QIODevice::ReadOnly));
        QStringList lExpected;
        QStringList lExpectedTables;
        QStringList lExpectedViews;
        for (const QString &lLine : QString::fromUtf8(lFixture.readAll()).split(QLatin1Char('\n'))) {
            if (lLine.isEmpty() || lLine.startsWith(QLatin1Char('#')))
                continue;
            lExpected << lLine;
            const QString lName = lLine.section(QLatin1Char('|'), 0, 0);
            // A reference, so the name is added to whichever list applies. A table has a line for
            // each column, but its name is taken once, at its first line; the order of first lines
            // must therefore be the creation order.
            QStringList &lNames = lName.startsWith(QLatin1String("vw")) ? lExpectedViews : lExpectedTables;
            if (!lNames.contains(lName))
                lNames << lName;
        }
        // The fixed counts make a table or view dropped from both the schema and the list show up.
        // Adding one means changing the number here.
        QCOMPARE(lExpectedTables.size(), 51);
        QCOMPARE(Names(QStringLiteral("table")), lExpectedTables);
        QCOMPARE(lExpectedViews.size(), 3);
        QCOMPARE(Names(QStringLiteral("view")), lExpectedViews);
        QStringList lActual;
        for (const QString &lTable : lExpectedTables + lExpectedViews) {
            for (const auto &lRow : Rows(*FDm, QStringLiteral("PRAGMA table_info(\"%1\")").arg(lTable))) {
                const QString lDefault = lRow[4].toString();
                // Of the six fields of table_info, number 3, the NOT NULL flag, is not compared. A
                // column without a default gives an empty part, because a NULL turns into an empty
                // text.
                lActual << QStringList{lTable,   lRow[0].toString(), lRow[1].toString(), lRow[2].toString(),
                                       lDefault, lRow[5].toString()}
                               .join(QLatin1Char('|'));
            }
        }
        QCOMPARE(lActual, lExpected);
        // The two defaults whose text differs from "(0)".
        const QString lMaster = MasterSQL().join(QLatin1Char('\n'));
        // The character after the 0 is part of the check: a comma when more columns follow, a
        // parenthesis when this is the last one. A longer value such as 0.5 would not match.
        QVERIFY(lMaster.contains(QStringLiteral("\"Severity\" INTEGER DEFAULT 0,")) ||
                lMaster.contains(QStringLiteral("\"Severity\" INTEGER DEFAULT 0)")));
        // SQLite does not check the tables and columns a view names until the view is used, so it
        // has to be queried once, even with no rows to return.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT * FROM vwServer")).size(), 0);
    }

    void reopeningChangesNothing()
    {
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Organizations (id, name) VALUES (5, 'Org')"));
        FDm->DB_ExecuteSQL(QStringLiteral("ALTER TABLE Organizations ADD COLUMN handMade TEXT"));
        FDm->DB_ExecuteSQL(QStringLiteral("UPDATE Organizations SET handMade = 'kept'"));
        // Taken after the hand-made column was added, so the comparison shows that opening neither
        // removes that column nor rewrites its table.
        const QStringList lBefore = MasterSQL();
        FDm->Db_Close();
        FDm->Db_Open(DbFile());
        QCOMPARE(MasterSQL(), lBefore);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, name, handMade FROM Organizations")),
                 (QList<QVariantList>{{qlonglong(5), QStringLiteral("Org"), QStringLiteral("kept")}}));
    }

    // A store written when the instance properties were keyed by uuid alone:
    // rebuilt once with the (uuid, Property) key, rows and a hand-made column kept.
    void instancePropertiesKeyWidenedAtOpen()
    {
        // Puts a table of the older shape in place of the one Db_Open has just made, with a column
        // of its own at the end.
        FDm->DB_ExecuteSQL(QStringLiteral("DROP TABLE GetInstanceProperties"));
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE TABLE GetInstanceProperties (\"uuid\" TEXT, \"id\" INTEGER, "
                                          "\"Property\" TEXT, \"Type\" TEXT, \"Value\" TEXT, handMade TEXT "
                                          "DEFAULT ('h'), PRIMARY KEY (\"uuid\"))"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO GetInstanceProperties VALUES ('SAP-1', 1, 'p1', 't', 'v1', "
                                          "'x'), ('SAP-2', 2, 'p1', 't', 'v2', NULL)"));
        // pk is 0 for a column outside the key and otherwise its position in the key, counted from
        // 1. Sorting by it gives the key in its own order, "uuid,Property", although id stands
        // between the two in the table.
        const QString lKey = QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                            "pragma_table_info('GetInstanceProperties') WHERE pk > 0 ORDER BY pk)");
        QCOMPARE(Rows(*FDm, lKey)[0][0].toString(), QStringLiteral("uuid"));
        FDm->Db_Close();
        FDm->Db_Open(DbFile());
        QCOMPARE(Rows(*FDm, lKey)[0][0].toString(), QStringLiteral("uuid,Property"));
        const QString lAll = QStringLiteral("SELECT * FROM GetInstanceProperties ORDER BY uuid, Property");
        // The columns keep their order. The NULL in handMade has to stay NULL: a copy that left
        // the column out would fill in its default 'h'.
        const QList<QVariantList> lKept = {{QStringLiteral("SAP-1"), qlonglong(1), QStringLiteral("p1"),
                                            QStringLiteral("t"), QStringLiteral("v1"), QStringLiteral("x")},
                                           {QStringLiteral("SAP-2"), qlonglong(2), QStringLiteral("p1"),
                                            QStringLiteral("t"), QStringLiteral("v2"), QVariant()}};
        QCOMPARE(Rows(*FDm, lAll), lKept);
        // Two properties of one instance now fit; the next open changes nothing.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO GetInstanceProperties (uuid, Property) VALUES ('SAP-1', 'p2')"));
        // The row was inserted without handMade, so 'h' shows that the rebuild carried over the
        // default of the hand-made column too.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT handMade FROM GetInstanceProperties WHERE Property = 'p2'"))[0][0],
                 QVariant(QStringLiteral("h")));
        const QStringList lBefore = MasterSQL();
        FDm->Db_Open(DbFile());
        QCOMPARE(MasterSQL(), lBefore);
        // The two old rows and p2.
        QCOMPARE(Rows(*FDm, lAll).size(), 3);
    }

    void missingTableIsAddedAndViewsRecreated()
    {
        FDm->DB_ExecuteSQL(QStringLiteral("DROP TABLE Tags"));
        FDm->DB_ExecuteSQL(QStringLiteral("DROP VIEW vwServer"));
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE VIEW vwServer AS SELECT 1 AS old"));
        FDm->Db_Open(DbFile());
        QVERIFY(Names(QStringLiteral("table")).contains(QStringLiteral("Tags")));
        auto lQuery = FDm->DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT * FROM vwServer"));
        lQuery->Open();
        // The column count is known once the query is open; the view has no rows here.
        QCOMPARE(lQuery->ColumnCount(), 90);
    }

    // The uuid column has integer affinity, so SQLite turns a text that looks like a number into
    // one: '12' is stored as the integer 12, while 'SRV-3' stays text. Code that reads such a
    // column has to expect both types.
    void affinityOfIntegerDeclaredTextColumns()
    {
        FDm->DB_ExecuteSQL(
            QStringLiteral("INSERT INTO Tags (uuid, id, name) VALUES ('12', 1, 'a'), ('SRV-3', 2, 'b')"));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT typeof(uuid) FROM Tags ORDER BY id")),
                 (QList<QVariantList>{{QStringLiteral("integer")}, {QStringLiteral("text")}}));
    }

    // One of the three rows passes. SRV-2 has no configuration row, and STR-3 is left out although
    // it has a row in all three tables. The serial number must be the accounting one,
    // 'acc-serial', not the 'eq-serial' of Equipment.
    void serverView()
    {
        FDm->DB_ExecuteSQL(QStringLiteral(
            "INSERT INTO Equipment (uuid, id, name, serialNumber, NbChecks) VALUES "
            "('SRV-1', 1, 'full', 'eq-serial', 4), ('SRV-2', 2, 'noconf', '', 0), ('STR-3', 3, 'storage', '', 0)"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Equipment_Accounting (uuid, serialNumber) VALUES "
                                          "('SRV-1', 'acc-serial'), ('SRV-2', 'x'), ('STR-3', 'y')"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Equipment_Configuration (uuid, port) VALUES "
                                          "('SRV-1', 22), ('STR-3', 23)"));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT uuid, name, serialNumber, port, NbChecks FROM vwServer")),
                 (QList<QVariantList>{{QStringLiteral("SRV-1"), QStringLiteral("full"), QStringLiteral("acc-serial"),
                                       qlonglong(22), qlonglong(4)}}));
    }

    // Every organization appears, with or without an operator. B reaches operator 100 through team
    // 10. A has team 11, but its operator 999 is not in Operators, so its operator fields are
    // NULL; C has no team at all.
    void operatorsOrganizationsView()
    {
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Organizations (id, name) VALUES (1, 'B'), (2, 'A'), (3, 'C')"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Teams (id, name) VALUES (10, 'T1'), (11, 'T2')"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Organizations_Teams (organization_id, organization_name, id, "
                                          "name) VALUES (1, 'B', 10, 'T1'), (2, 'A', 11, 'T2')"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Operators_Teams (Operator_id, Operator_firstName, "
                                          "Operator_lastName, Team_id, Team_name) VALUES (100, 'F', 'L', 10, 'T1'), "
                                          "(999, 'G', 'M', 11, 'T2')"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Operators (id, firstName, lastName) VALUES (100, 'F', 'L')"));
        const QVariant lNull;
        // The query has no ORDER BY, so the order by name, giving ids 2, 1, 3, is the view's own.
        // The "-" is not in the inserted data either; it comes from the view and stands only where
        // an operator was found.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT * FROM vwOperatorsOrganizations")),
                 (QList<QVariantList>{{qlonglong(2), QStringLiteral("A"), lNull, lNull, lNull, lNull},
                                      {qlonglong(1), QStringLiteral("B"), qlonglong(100), QStringLiteral("-"),
                                       QStringLiteral("F"), QStringLiteral("L")},
                                      {qlonglong(3), QStringLiteral("C"), lNull, lNull, lNull, lNull}}));
    }

    // Organization 7 uses PRD in two systems and one piece of equipment, yet gets one row. Its QAS
    // has no match in Environment and is dropped. Organization 8 is known through Equipment alone.
    // PRD has Id 0, which must come back as a real value and not as a missing one.
    void environmentView()
    {
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Environment (Id, Name) VALUES (0, 'PRD'), (1, 'DEV')"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO SAP_Systems (id, organization_id, environment_name) VALUES "
                                          "(1, 7, 'PRD'), (2, 7, 'PRD'), (3, 7, 'QAS')"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Equipment (uuid, organization_id, environment_name) VALUES "
                                          "('SRV-1', 7, 'PRD'), ('SRV-2', 8, 'DEV')"));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT organization_id, environment_name, Id FROM vwEnvironment "
                                           "ORDER BY organization_id")),
                 (QList<QVariantList>{{qlonglong(7), QStringLiteral("PRD"), qlonglong(0)},
                                      {qlonglong(8), QStringLiteral("DEV"), qlonglong(1)}}));
    }
};

#include "tst_store_db.moc"

int main(int argc, char **argv)
{
    // Exists before the first test object and outlives both, as Qt expects of the application
    // object.
    QCoreApplication lApp(argc, argv);
    int lResult = 0;
    {
        // Each test object lives in a block of its own, so the first one's store and directory are
        // gone before the second is made.
        TestStoreDb lTest;
        // qExec returns 0 when all went well. Combining with |= keeps a failure of the first class
        // visible in the exit code even if the second one passes.
        lResult |= QTest::qExec(&lTest, argc, argv);
    }
    {
        TestStoreSchema lTest;
        lResult |= QTest::qExec(&lTest, argc, argv);
    }
    return lResult;
}
