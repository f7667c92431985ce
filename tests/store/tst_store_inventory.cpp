// Inventory saves, reads and lookups, and the record descriptions behind them.
#include "StoreRows.h"
#include "core/DbugIntf.h"
#include "core/uInventoryFields.h"
#include "platform/Exceptions.h"
#include "store/TDbSave.h"
#include "store/TDbSchema.h"
#include "store/dTessaroITSM_Columns.h"

#include <QTemporaryDir>
#include <QTest>

namespace C = InventoryColumns;

namespace {

// Returns the first column of the first row. The "<no row>" text keeps a missing row apart from a
// stored NULL, which comes back as a null variant; a comparison against a real value then fails
// with a readable message.
QVariant One(TTessaroITSM &pDm, const QString &pSQL)
{
    const QList<QVariantList> r = Rows(pDm, pSQL);
    return r.isEmpty() ? QVariant(QStringLiteral("<no row>")) : r.first().value(0);
}

// Meant for SELECT COUNT(*), which yields one row even on an empty table. For a statement that
// finds no row the placeholder text of One would convert to 0, so a 0 from other statements does
// not prove that a row was there.
int Count(TTessaroITSM &pDm, const QString &pSQL)
{
    return One(pDm, pSQL).toInt();
}

// Builds a filled server whose texts follow from the id: Server(1, ...) gives uuid SRV-1, serial
// number SN-1, asset reference A-1 and description "desc 1". Organisation, environment, type, rack
// and both tags are the same for each server, so expected rows differ only in the derived values
// and the name.
tyServer Server(int pId, const QString &pName)
{
    tyServer s;
    s.uuid = QStringLiteral("SRV-%1").arg(pId);
    s.id = pId;
    s.name = pName;
    s.organization = {3, QStringLiteral("North")};
    s.environment = {1, QStringLiteral("PRD")};
    s.EquipmentType = {7, QStringLiteral("Physical")};
    s.rack = {11, QStringLiteral("R1")};
    s.serialNumber = QStringLiteral("SN-%1").arg(pId);
    // Deliberately different from the serial number of the item itself. servers() expects SN-1 in
    // Equipment_Accounting, so this text would show up there if the save took the number from the
    // accounting part.
    s.Accounting.serialNumber = QStringLiteral("never");
    s.Accounting.invoiceAmount = 1200;
    s.Accounting.assetReference = QStringLiteral("A-%1").arg(pId);
    s.Memory = 15.5;
    s.description = QStringLiteral("desc %1").arg(pId);
    s.tags = {{1, QStringLiteral("web")}, {2, QStringLiteral("prod")}};
    return s;
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and again for each row of a _data
// function, so a test starts on an empty store and must insert whatever it relies on. QCOMPARE and
// QVERIFY return from the function they stand in when they fail, which is why a size check placed
// first protects the indexing after it.
class TestStoreInventory : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Exists only between init and cleanup; the helpers dereference it unchecked. It is declared
    // after FDir because members are destroyed in reverse order: the store closes its file before
    // the temporary directory is removed.
    std::unique_ptr<TTessaroITSM> FDm;

    // Each row of a statement as its values joined by "|".
    QStringList Lines(const QString &pSQL)
    {
        // NULL and empty text both become an empty part between two bars, and numbers lose their
        // type. Tests that must tell NULL from an empty string compare the variants of Rows
        // instead.
        QStringList lLines;
        for (const QVariantList &r : Rows(*FDm, pSQL)) {
            QStringList lValues;
            for (const QVariant &v : r)
                lValues << v.toString();
            lLines << lValues.join(QLatin1Char('|'));
        }
        return lLines;
    }

    QStringList SchemaColumns(const QString &pTable)
    {
        QStringList lNames;
        for (const QVariantList &r : Rows(*FDm, QStringLiteral("PRAGMA table_info(\"%1\")").arg(pTable)))
            lNames << r.value(1).toString();
        return lNames;
    }

private slots:
    // The directory lasts for the whole run and the path is the same each time, so the file of the
    // previous test must go before the store is opened; otherwise its rows would leak into the
    // next one. On the first run there is nothing to remove and the call merely returns false.
    void init()
    {
        const QString lFile = FDir.filePath(QStringLiteral("inv.sqlite"));
        QFile::remove(lFile);
        FDm = std::make_unique<TTessaroITSM>();
        FDm->Db_Open(lFile);
    }
    void cleanup()
    {
        // The hook set by tagGuard holds a reference to a local list that is gone by now. Removing
        // it here, before the store closes, also covers a test that returned early on a failed
        // check.
        DbugSetCaptureHook({});
        FDm.reset();
    }

    // ---- record descriptions --------------------------------------------
    void columnTables_data()
    {
        // Each row pairs a table with a column list of the save and the expected length. Equipment
        // and Equipment_Configuration appear twice because servers use longer lists, 50 against 32
        // and 30 against 26 columns, on the same tables. Adding or dropping a saved column means
        // changing the number here.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("count");
        QTest::newRow("Organizations") << "Organizations" << C::Organizations() << 37;
        QTest::newRow("Operators") << "Operators" << C::Operators() << 37;
        QTest::newRow("EndUsers") << "EndUsers" << C::EndUsers() << 27;
        QTest::newRow("Equipment, servers") << "Equipment" << C::Equipment(true) << 50;
        QTest::newRow("Configuration, servers") << "Equipment_Configuration" << C::EquipmentConfiguration(true) << 30;
        QTest::newRow("Equipment, others") << "Equipment" << C::Equipment(false) << 32;
        QTest::newRow("Configuration, others") << "Equipment_Configuration" << C::EquipmentConfiguration(false) << 26;
        QTest::newRow("Accounting") << "Equipment_Accounting" << C::EquipmentAccounting() << 14;
        QTest::newRow("Teams") << "Teams" << C::Teams() << 3;
        QTest::newRow("Department") << "Department" << C::Department() << 4;
        QTest::newRow("Objects") << "Objects" << C::Objects() << 7;
        QTest::newRow("DB_Instances") << "DB_Instances" << C::DBInstances() << 17;
        QTest::newRow("DB_Databases") << "DB_Databases" << C::DBDatabases() << 5;
        QTest::newRow("SAP_Systems") << "SAP_Systems" << C::SAPSystems() << 69;
        QTest::newRow("SAP_Instances") << "SAP_Instances" << C::SAPInstances() << 14;
        QTest::newRow("SAP_Components") << "SAP_Components" << C::SAPComponents() << 7;
        QTest::newRow("SecuredData") << "SecuredData" << C::SecuredData() << 10;
        QTest::newRow("SecuredData_Link") << "SecuredData_Link" << C::SecuredDataLink() << 2;
    }
    void columnTables()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(int, count);
        // The length is compared first, then the number of distinct names. With one name listed
        // twice, 37 entries would pass the first check and leave a set of 36 for the second.
        QCOMPARE(columns.size(), count);
        QCOMPARE(QSet<QString>(columns.begin(), columns.end()).size(), count);
        // Names are matched without regard to case, as SQLite itself treats column names;
        // servers() reads racK_id and truncationPerKind() rack_id from the same table.
        const QStringList lSchema = SchemaColumns(table);
        for (const QString &c : columns)
            QVERIFY2(lSchema.contains(c, Qt::CaseInsensitive), qPrintable(table + QLatin1Char('.') + c));
    }

    void descriptions()
    {
        // These numbers pin the size of each description, so a field added to or dropped from one
        // of them fails here until the number is changed with it.
        QCOMPARE(ServerDescription().TopLevelCount(), 72);
        QCOMPARE(StorageDescription().TopLevelCount(), 60);
        QCOMPARE(NetworkDescription().TopLevelCount(), 59);
        QCOMPARE(OperatorDescription().TopLevelCount(), 32);
        QCOMPARE(EndUserDescription().TopLevelCount(), 24);
        QCOMPARE(OrganizationDescription().TopLevelCount(), 33);
        // Every column of every save takes a field, except the computed ones.
        const QStringList lComputed{QStringLiteral("cleanName"), QStringLiteral("creationTimestampDt"),
                                    QStringLiteral("lastConnectionTimestampDt")};
        // The parameter is generic so that one check serves the descriptions of different records.
        // A failing QVERIFY2 returns from the lambda only: the test is marked as failed, but the
        // remaining calls still run and can report further columns. The part number is passed
        // because Column fills it in, and is not examined.
        auto check = [&](const auto &pRecord, const QStringList &pColumns) {
            for (const QString &c : pColumns) {
                int lPart = -1;
                QVERIFY2(pRecord.Column(c, &lPart) || lComputed.contains(c), qPrintable(c));
            }
        };
        // The server description has to resolve both variants of the two lists, the long one for
        // servers and the short one for other equipment.
        for (bool srv : {true, false}) {
            check(ServerDescription(), C::Equipment(srv));
            check(ServerDescription(), C::EquipmentConfiguration(srv));
        }
        check(ServerDescription(), C::EquipmentAccounting());
        check(StorageDescription(), C::Equipment(false));
        check(NetworkDescription(), C::EquipmentConfiguration(false));
        check(OperatorDescription(), C::Operators());
        check(EndUserDescription(), C::EndUsers());
        check(OrganizationDescription(), C::Organizations());
        check(DatabaseDescription(), C::DBInstances());
        check(DatabaseInfoDescription(), C::DBDatabases());
        check(SAPInstanceDescription(), C::SAPInstances());
        check(SecuredDataDescription(), C::SecuredData());
        // The SAP systems get a loop of their own because their one allowed exception is
        // cleanDbHost, which lComputed does not hold. Adding it there would also excuse it in the
        // other records.
        QCOMPARE(SAPSystemDescription().TopLevelCount(), 63);
        for (const QString &c : C::SAPSystems()) {
            int lPart = -1;
            QVERIFY2(SAPSystemDescription().Column(c, &lPart) || c == QLatin1String("cleanDbHost"), qPrintable(c));
        }
        // A column of another kind than its field's part, or of no field, is refused.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ColumnsRow(EndUserDescription(), {QStringLiteral("password")}));
        // The end user table keeps the department as department_id and department_name, so asking
        // for the reference spelling must throw and not quietly bind nothing.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 ColumnsRow(EndUserDescription(), {QStringLiteral("department_reference")}));
    }

    // ---- directory saves ------------------------------------------------
    void organizations()
    {
        // Rows with a negative id are seeded although the save below runs without truncation. That
        // they are gone afterwards shows that the save cleans up such ids in both tables,
        // including rows it did not write itself. Id 0 is the edge: "Zero" stays.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Organizations (id, name) VALUES (-4, 'stale')"));
        FDm->DB_ExecuteSQL(
            QStringLiteral("INSERT INTO Organizations_Teams (organization_id, organization_name, id, name) "
                           "VALUES (-4, 'stale', 1, 't')"));
        tyOrganizations lOrgs(3);
        lOrgs[0].id = -1;
        lOrgs[0].name = QStringLiteral("missing");
        lOrgs[0].teams = {{9, QStringLiteral("ghost")}};
        lOrgs[1].id = 0;
        lOrgs[1].name = QStringLiteral("Zero");
        lOrgs[2].id = 5;
        lOrgs[2].name = QStringLiteral("Five");
        lOrgs[2].incidentCatalog = {8, QStringLiteral("Incidents")};
        lOrgs[2].communicationModuleEnabled = true;
        // Given in descending id order on purpose, so that the read back in id order, Dev before
        // Ops, cannot come from the order of insertion.
        lOrgs[2].teams = {{2, QStringLiteral("Ops")}, {1, QStringLiteral("Dev")}};
        FDm->Db_SaveOrganizations(lOrgs, nullptr, false);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, name FROM Organizations ORDER BY id")),
                 (QList<QVariantList>{{0, QStringLiteral("Zero")}, {5, QStringLiteral("Five")}}));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT incidentCatalog_id, incidentCatalog_name, "
                                           "communicationModuleEnabled FROM Organizations WHERE id = 5")),
                 (QList<QVariantList>{{8, QStringLiteral("Incidents"), 1}}));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT organization_id, organization_name, id, name "
                                           "FROM Organizations_Teams ORDER BY id")),
                 (QList<QVariantList>{{5, QStringLiteral("Five"), 1, QStringLiteral("Dev")},
                                      {5, QStringLiteral("Five"), 2, QStringLiteral("Ops")}}));
        // Read back: by name, teams in id order.
        const tyOrganizations lBack = FDm->Db_ListOrganizations();
        // The position shows the sort key: "Five" comes first although its id 5 is above the 0 of
        // "Zero". An organisation without teams gets an empty list and is not left out.
        QCOMPARE(lBack.size(), 2);
        QCOMPARE(lBack[0].name, QStringLiteral("Five"));
        QCOMPARE(lBack[0].incidentCatalog, (tyName{8, QStringLiteral("Incidents")}));
        QVERIFY(lBack[0].communicationModuleEnabled);
        QCOMPARE(lBack[0].teams, (tyNames{{1, QStringLiteral("Dev")}, {2, QStringLiteral("Ops")}}));
        QVERIFY(lBack[1].teams.isEmpty());
    }

    void operators()
    {
        // A row of the workbook import: its own columns go when a service row replaces it.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Operators (OperatorType, description, firstName, lastName, "
                                          "serviceDeskVIP) VALUES ('X', '-', 'Ann', 'Lee', 1)"));
        // Both records carry the names of the row inserted above, while the ids differ, so the
        // three compete for one place. The single row left holds OperatorType NULL and
        // serviceDeskVIP 0: it was replaced as a whole, not updated column by column.
        tyOperators lOps(2);
        lOps[0].id = 1;
        lOps[0].firstName = QStringLiteral("Ann");
        lOps[0].lastName = QStringLiteral("Lee");
        lOps[0].email = QStringLiteral("first@x");
        // Copying first leaves the names equal; only what is assigned below tells the later
        // operator from the earlier one.
        lOps[1] = lOps[0];
        lOps[1].id = 2;
        lOps[1].email = QStringLiteral("second@x");
        lOps[1].profile = {4, QStringLiteral("Admin")};
        lOps[1].creationTimestamp = QStringLiteral("2024-01-02T12:00:00.000");
        lOps[1].creationTimestampDt = 1; // ignored: the column is computed from the text
        lOps[1].teams = {{7, QStringLiteral("Ops")}};
        // Records each call as text. Two operators give "range 0..1", a maximum of the count less
        // one, whereas two servers give "range 0..2" in servers().
        TRecordingProgressBar lBar;
        FDm->Db_SaveOperators(lOps, &lBar, true);
        // Same names, same key: the later one.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, email, profile_id, profile_Description, description, "
                                           "OperatorType, serviceDeskVIP FROM Operators")),
                 (QList<QVariantList>{
                     {2, QStringLiteral("second@x"), 4, QStringLiteral("Admin"), QStringLiteral("-"), QVariant(), 0}}));
        QCOMPARE(One(*FDm, QStringLiteral("SELECT creationTimestampDt FROM Operators")).toDouble(),
                 TTessaroITSM::RestTimestamp2DateTime(lOps[1].creationTimestamp));
        // SELECT * also fixes the column order of the table: operator id, first name, last name,
        // team id, team name. The operator id is 2, that of the record which won.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT * FROM Operators_Teams")),
                 (QList<QVariantList>{{2, QStringLiteral("Ann"), QStringLiteral("Lee"), 7, QStringLiteral("Ops")}}));
        // Bar shown, not advanced per record, hidden.
        QCOMPARE(lBar.Calls, (QStringList{QStringLiteral("range 0..1"), QStringLiteral("pos 0"), QStringLiteral("show"),
                                          QStringLiteral("hide")}));
    }

    void teams()
    {
        // The operators are handed in as a lookup list. A team member carries only an id and
        // "Ann", so the "Lee" expected in Operators_Teams can only come from this record, found by
        // id 1.
        tyOperators lOps(1);
        lOps[0].id = 1;
        lOps[0].firstName = QStringLiteral("Ann");
        lOps[0].lastName = QStringLiteral("Lee");
        tyTeams lTeams(2);
        lTeams[0].id = 7;
        lTeams[0].name = QStringLiteral("Ops");
        lTeams[0].remarks = QStringLiteral("first");
        lTeams[0].members = {{1, QStringLiteral("Ann")}, {99, QStringLiteral("Unknown")}};
        lTeams[0].organizations = {{3, QStringLiteral("North")}};
        // Same name, other id: Teams keeps one row per name and the later team, id 8, wins.
        // Members and organisations of the copy are cleared below, so the link rows found at the
        // end come from team 7 alone.
        lTeams[1] = lTeams[0];
        lTeams[1].id = 8;
        lTeams[1].remarks = QStringLiteral("second");
        lTeams[1].members.clear();
        lTeams[1].organizations.clear();
        FDm->Db_SaveTeams(lTeams, lOps, nullptr, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, name, remarks FROM Teams")),
                 (QList<QVariantList>{{8, QStringLiteral("Ops"), QStringLiteral("second")}}));
        // Member 99 is not among the operators: no row for it.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT * FROM Operators_Teams")),
                 (QList<QVariantList>{{1, QStringLiteral("Ann"), QStringLiteral("Lee"), 7, QStringLiteral("Ops")}}));
        // The organisation link needs no lookup list: its id and name are taken from the team's
        // own entry.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT * FROM Organizations_Teams")),
                 (QList<QVariantList>{{3, QStringLiteral("North"), 7, QStringLiteral("Ops")}}));
    }

    void endUsersAndDepartments()
    {
        // A row with the same id and two columns the record below does not set. Without truncation
        // the save still replaces the row for id 4, so VIP falls back from 1 to 0 and Phone from
        // '555' to NULL.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO EndUsers (id, VIP, Phone) VALUES (4, 1, '555')"));
        tyEndUsers lUsers(1);
        lUsers[0].id = 4;
        lUsers[0].organization = {7, QStringLiteral("A")};
        lUsers[0].department = {3, QStringLiteral("D")};
        lUsers[0].profile = {2, QStringLiteral("User")};
        // A text distinctive enough to be searched for in each stored value further down,
        // whichever column it might land in.
        lUsers[0].password = QStringLiteral("s3cret-Pa55");
        FDm->DB_SaveEndUsers(lUsers, nullptr, false);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT organization_id, organization_name, department_id, "
                                           "department_name, profile_id, profile_description, VIP, Phone "
                                           "FROM EndUsers")),
                 (QList<QVariantList>{
                     {7, QStringLiteral("A"), 3, QStringLiteral("D"), 2, QStringLiteral("User"), 0, QVariant()}}));
        // The password is nowhere in the row.
        const QVariantList lRow = Rows(*FDm, QStringLiteral("SELECT * FROM EndUsers")).first();
        // Scanning the whole row, not a list of named columns, also covers columns added to the
        // table later. Taking the first row is valid because the comparison above has already
        // established that there is exactly one.
        for (const QVariant &v : lRow)
            QVERIFY(!v.toString().contains(QStringLiteral("s3cret")));

        tyDepartments lDeps(1);
        // Positional: id, name, then the organisation as id and name. The stored row has the same
        // order with the organisation spread over two columns.
        lDeps[0] = {3, QStringLiteral("D"), {7, QStringLiteral("A")}};
        FDm->DB_SaveDepartments(lDeps, nullptr, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT * FROM Department")),
                 (QList<QVariantList>{{3, QStringLiteral("D"), 7, QStringLiteral("A")}}));
    }

    // ---- objects and tags -----------------------------------------------
    void objects()
    {
        // Truncation works per pair of module and type. CORE with STATUS and CORE with KIND occur
        // in the list saved below, so rows 1 and 2 go; row 3 shares only the module and row 4 only
        // the type with it, and both stay.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Objects (id, module, type, reference) VALUES "
                                          "(1, 'CORE', 'STATUS', 'old'), (2, 'CORE', 'KIND', 'old'), "
                                          "(3, 'CORE', 'OTHER', 'stay'), (4, 'MON', 'STATUS', 'stay')"));
        tyObjects lObjects(3);
        // The initialisers are positional: the fourth value is the reference and the sixth the
        // type. A change in the order of the record's fields would shift them, in part without a
        // compile error, since several are strings.
        lObjects[0] = {10,
                       QStringLiteral("CORE"),
                       {1, QStringLiteral("N")},
                       QStringLiteral("new"),
                       QString(),
                       QStringLiteral("STATUS"),
                       {},
                       0};
        lObjects[1] = {11,        QStringLiteral("CORE"), {}, QStringLiteral("kind"),
                       QString(), QStringLiteral("KIND"), {}, 0};
        // The same pair in other letters: already replaced, not deleted again.
        lObjects[2] = {12,        QStringLiteral("core"),   {}, QStringLiteral("late"),
                       QString(), QStringLiteral("status"), {}, 0};
        // Row 10 surviving beside row 12 shows that a pair is cleared once, before its first
        // insert. A second clearing for "core" and "status" that ignored case would take row 10
        // away again.
        FDm->Db_SaveObjects(lObjects, nullptr, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, reference FROM Objects ORDER BY id")),
                 (QList<QVariantList>{{3, QStringLiteral("stay")},
                                      {4, QStringLiteral("stay")},
                                      {10, QStringLiteral("new")},
                                      {11, QStringLiteral("kind")},
                                      {12, QStringLiteral("late")}}));
        // Without truncation nothing goes.
        FDm->Db_SaveObjects({lObjects[0]}, nullptr, false);
        // Object 10 is saved a second time and the count stays at 5, so an object with a known id
        // takes the place of its row and does not add another.
        QCOMPARE(Count(*FDm, QStringLiteral("SELECT COUNT(*) FROM Objects")), 5);
    }

    // The rows fit a rule that refuses a uuid whose leading number is above zero: 123 and +12-4
    // begin with 123 and 12. 0AB and 000 begin with zero, -12 is negative, and SRV-12 and O'B-1
    // start with no number at all, so these are written.
    void tagGuard_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("written");
        QTest::newRow("kind prefix") << "SRV-12" << true;
        QTest::newRow("bare number") << "123" << false;
        QTest::newRow("signed positive") << "+12-4" << false;
        QTest::newRow("leading zero") << "0AB" << true;
        QTest::newRow("zero") << "000" << true;
        QTest::newRow("negative") << "-12" << true;
        QTest::newRow("quote") << "O'B-1" << true;
    }
    void tagGuard()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, written);
        QStringList lErrors;
        // Collects error messages only, trimmed so that surrounding white space does not matter in
        // the comparison. The lambda refers to the local list, so the hook must not outlive this
        // function; cleanup takes it away.
        DbugSetCaptureHook([&](const tyDebugMessage &m) {
            if (m.Kind == mtError)
                lErrors << m.Text.trimmed();
        });
        FDm->Db_SaveTags(uuid, {{1, QStringLiteral("a")}, {2, QStringLiteral("a")}}, true);
        const QList<QVariantList> lRows = Rows(*FDm, QStringLiteral("SELECT uuid, id, name FROM Tags"));
        if (written) {
            // Same name twice: one row, the later id.
            QCOMPARE(lRows, (QList<QVariantList>{{uuid, 2, QStringLiteral("a")}}));
            QCOMPARE(FDm->Db_GetTags(uuid), (tyNames{{2, QStringLiteral("a")}}));
            QVERIFY(lErrors.isEmpty());
        } else {
            QVERIFY(lRows.isEmpty());
            // A refused uuid raises no exception: the save returns normally, stores nothing and
            // leaves one message, not one for each of the two tags.
            QCOMPARE(lErrors, QStringList{QStringLiteral("Invalid UUID : ") + uuid});
        }
    }

    // An empty list leaves the stored tags alone even with truncation requested, while a list with
    // entries replaces the whole set: after the third save "b" is there and "a" is gone.
    // Db_SaveSecuredDatas differs, there an empty list with truncation does delete.
    void tagsEmptyListKeeps()
    {
        FDm->Db_SaveTags(QStringLiteral("SRV-1"), {{1, QStringLiteral("a")}}, true);
        FDm->Db_SaveTags(QStringLiteral("SRV-1"), {}, true);
        QCOMPARE(Count(*FDm, QStringLiteral("SELECT COUNT(*) FROM Tags")), 1);
        FDm->Db_SaveTags(QStringLiteral("SRV-1"), {{5, QStringLiteral("b")}}, true);
        QCOMPARE(FDm->Db_GetTags(QStringLiteral("SRV-1")), (tyNames{{5, QStringLiteral("b")}}));
    }

    // ---- equipment ------------------------------------------------------
    void servers()
    {
        // A check on a known node and one on none; a row of the workbook import with its own columns.
        FDm->DB_ExecuteSQL(
            QStringLiteral("INSERT INTO Checks (checkId, organization_name, equipment_name, "
                           "environment_reference, NodeDescription) VALUES "
                           "(1, 'North', ' srv01.corp.lan ', 'x', 'x'), (2, 'North', 'gone', 'x', 'x')"));
        // Shares its uuid with the first server saved below. Network_RJ45_Used turning from 4 into
        // NULL shows that the save replaces the row even when truncation is off.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Equipment (uuid, name, Network_RJ45_Used) "
                                          "VALUES ('SRV-1', 'old', 4)"));
        // The names exercise the computed cleanName: " srv01.corp.lan " loses its spaces, is cut
        // at the first dot and put in capitals, giving SRV01, while "(old) srv02" gives an empty
        // text. The name column keeps the spaces, and the seeded check 1 spells the name with the
        // same ones.
        tyServers lServers{Server(1, QStringLiteral(" srv01.corp.lan ")), Server(2, QStringLiteral("(old) srv02"))};
        lServers[0].cleanName = QStringLiteral("ignored");
        TRecordingProgressBar lBar;
        FDm->Db_SaveEquipments(lServers, &lBar, false);
        // The text half of a pair is stored under different endings, type_reference for the type
        // and rack_description for the rack. The cleanName set on the record does not appear, as
        // the column is computed from the name.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT uuid, name, cleanName, type_id, type_reference, racK_id, "
                                           "rack_description, Memory, Network_RJ45_Used, serialNumber "
                                           "FROM Equipment ORDER BY uuid")),
                 (QList<QVariantList>{
                     {QStringLiteral("SRV-1"), QStringLiteral(" srv01.corp.lan "), QStringLiteral("SRV01"), 7,
                      QStringLiteral("Physical"), 11, QStringLiteral("R1"), 15.5, QVariant(), QStringLiteral("SN-1")},
                     {QStringLiteral("SRV-2"), QStringLiteral("(old) srv02"), QString(), 7, QStringLiteral("Physical"),
                      11, QStringLiteral("R1"), 15.5, QVariant(), QStringLiteral("SN-2")}}));
        // Accounting: serial number of the item, the rest from its accounting record.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT serialNumber, assetReference, invoiceAmount "
                                           "FROM Equipment_Accounting WHERE uuid = 'SRV-1'")),
                 (QList<QVariantList>{{QStringLiteral("SN-1"), QStringLiteral("A-1"), 1200}}));
        QCOMPARE(Count(*FDm, QStringLiteral("SELECT COUNT(*) FROM Equipment_Configuration")), 2);
        // The tags go in with the equipment save; no separate call to Db_SaveTags is needed.
        QCOMPARE(FDm->Db_GetTags(QStringLiteral("SRV-2")).size(), 2);
        // Check 1 names the first server and its organisation, so it takes over that server's
        // environment and description. Check 2 matches no equipment and has its old 'x' values
        // reset to NULL, so the save touches checks beyond those of the saved items.
        QCOMPARE(
            Rows(*FDm, QStringLiteral("SELECT checkId, environment_reference, NodeDescription FROM Checks "
                                      "ORDER BY checkId")),
            (QList<QVariantList>{{1, QStringLiteral("PRD"), QStringLiteral("desc 1")}, {2, QVariant(), QVariant()}}));
        // The maximum is the count itself.
        QCOMPARE(lBar.Calls.first(), QStringLiteral("range 0..2"));
        QCOMPARE(lBar.Calls.last(), QStringLiteral("hide"));

        // The lookup takes the numeric id, not the uuid. Parts stored in flat columns come back as
        // nested fields, such as the environment and the equipment type.
        const tyServer lBack = FDm->Db_GetServerDetailsById(1);
        QCOMPARE(lBack.uuid, QStringLiteral("SRV-1"));
        QCOMPARE(lBack.EquipmentType.reference, QStringLiteral("Physical"));
        QCOMPARE(lBack.environment.name, QStringLiteral("PRD"));
        QCOMPARE(lBack.description, QStringLiteral("desc 1"));
    }

    // Servers, networks and storages share the same tables, so truncating one kind must leave the
    // rows of the others. The server saved first has to survive two truncating saves of networks,
    // one with an item and one with an empty list.
    void truncationPerKind()
    {
        FDm->Db_SaveEquipments(tyServers{Server(1, QStringLiteral("a"))}, nullptr, true);
        tyNetworks lNets(1);
        lNets[0].uuid = QStringLiteral("NET-5");
        lNets[0].id = 5;
        lNets[0].name = QStringLiteral("switch.corp");
        lNets[0]._Type = {2, QStringLiteral("Switch")};
        lNets[0].rack = {6, QStringLiteral("R6")};
        // A network carries the amount on the record itself, a server in its Accounting part; both
        // end up in Equipment_Accounting.
        lNets[0].invoiceAmount = 70;
        lNets[0].tags = {{1, QStringLiteral("lan")}};
        FDm->Db_SaveEquipments(lNets, nullptr, true);
        // The clean name follows the same rule as for servers: "switch.corp" is cut at the dot and
        // put in capitals.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT cleanName, type_reference, rack_id FROM Equipment "
                                           "WHERE uuid = 'NET-5'")),
                 (QList<QVariantList>{{QStringLiteral("SWITCH"), QStringLiteral("Switch"), 6}}));
        QCOMPARE(One(*FDm, QStringLiteral("SELECT invoiceAmount FROM Equipment_Accounting WHERE uuid = 'NET-5'")),
                 QVariant(70));
        // An empty list with truncation empties its kind only, tags included; the bar goes 0..0.
        TRecordingProgressBar lBar;
        // The empty list has to spell out its type, since the type is what tells the call which
        // kind to empty; a bare {} would leave nothing to choose by.
        FDm->Db_SaveEquipments(tyNetworks{}, &lBar, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT uuid FROM Equipment")),
                 (QList<QVariantList>{{QStringLiteral("SRV-1")}}));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT DISTINCT uuid FROM Tags")),
                 (QList<QVariantList>{{QStringLiteral("SRV-1")}}));
        QCOMPARE(lBar.Calls, (QStringList{QStringLiteral("range 0..0"), QStringLiteral("pos 0"), QStringLiteral("show"),
                                          QStringLiteral("hide")}));
        // The server must still have its one row in each of the three tables. arg() replaces %1
        // alone; the % of the LIKE pattern is followed by a quote, not a digit, and stays as it
        // is.
        for (const char *lTable : {"Equipment", "Equipment_Configuration", "Equipment_Accounting"})
            QCOMPARE(
                Count(*FDm,
                      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uuid LIKE 'SRV-%'").arg(QLatin1String(lTable))),
                1);
        // A storage is not in the server view.
        tyStorages lStorages(1);
        // The storage is stored with id 9, yet asking for server 9 yields a record with id -1.
        // That value is how callers recognise that no server was found.
        lStorages[0].uuid = QStringLiteral("STR-9");
        lStorages[0].id = 9;
        FDm->Db_SaveEquipments(lStorages, nullptr, false);
        QCOMPARE(FDm->Db_GetServerDetailsById(9).id, -1);
    }

    void databases()
    {
        // Covers both levels of the save: the database servers in DB_Instances and the databases
        // each one lists in DB_Databases.
        tyDatabases lDb(2);
        lDb[0].id = 1;
        lDb[0].uuid = QStringLiteral("DTB-1");
        lDb[0].description = QStringLiteral("ORA");
        lDb[0].organization = {3, QStringLiteral("North")};
        lDb[0].equipment = {5, QStringLiteral("dbhost"), QStringLiteral("SERVER")};
        lDb[0].monitoringEnabled = true;
        // The parent id 77 differs from the id 1 of the surrounding record on purpose. Finding 77
        // in DB_Databases shows that the reference comes from the database entry and is not filled
        // in from its owner.
        lDb[0].databases = {{10, QStringLiteral("sales"), true, {77, QStringLiteral("as the service names it")}},
                            {11, QStringLiteral("hr"), false, {-1, QString()}}};
        // Same organisation and description: the same row, even under another uuid.
        lDb[1] = lDb[0];
        lDb[1].id = 2;
        lDb[1].uuid = QStringLiteral("DTB-2");
        // This "hr" has the same missing parent, -1, as the one with id 11 and so takes its place.
        // "sales" from the first record is not repeated here and stays, which leaves ids 10 and
        // 12.
        lDb[1].databases = {{12, QStringLiteral("hr"), false, {-1, QString()}}};
        TRecordingProgressBar lBar;
        FDm->Db_SaveDatabases(lDb, &lBar, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, uuid, equipment_id, equipment_name, equipment_type, "
                                           "monitoringEnabled FROM DB_Instances")),
                 (QList<QVariantList>{
                     {2, QStringLiteral("DTB-2"), 5, QStringLiteral("dbhost"), QStringLiteral("SERVER"), 0}}));
        // Parent columns from each database's own reference; no reference: -1, and same names replace.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT dbServer_id, dbServer_description, id, name, metricsEnabled "
                                           "FROM DB_Databases ORDER BY id")),
                 (QList<QVariantList>{{77, QStringLiteral("as the service names it"), 10, QStringLiteral("sales"), 1},
                                      {-1, QString(), 12, QStringLiteral("hr"), 0}}));
        // Two records, so the maximum is 1: the count less one, as for the operators.
        QCOMPARE(lBar.Calls.first(), QStringLiteral("range 0..1"));
    }

    // A database error in the middle of a save hides the bar it showed.
    void failedSave_hidesTheBar_data()
    {
        // Each row blocks the inner table of a save, the one filled for the entries inside a
        // record, so the error strikes while the save is already under way.
        QTest::addColumn<QString>("table");
        QTest::newRow("database servers") << QStringLiteral("DB_Databases");
        QTest::newRow("SAP systems") << QStringLiteral("SAP_Instances");
    }
    void failedSave_hidesTheBar()
    {
        QFETCH(QString, table);
        // The trigger makes any insert into the chosen table fail, which reaches the caller as
        // EDatabaseError. A table name cannot be a bound value in SQL, so it is put into the text.
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(table));
        tyDatabases lDb(1);
        lDb[0].id = 1;
        lDb[0].description = QStringLiteral("ORA");
        lDb[0].databases = {{10, QStringLiteral("sales"), true, {1, QStringLiteral("ORA")}}};
        tySAPSystems lSap(1);
        lSap[0].id = 4;
        // One default instance is enough. Without an entry here, or in the database list above, no
        // insert into the blocked table would be tried and nothing would be thrown.
        lSap[0].instances.resize(1);
        TRecordingProgressBar lBar;
        if (table == QLatin1String("DB_Databases"))
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->Db_SaveDatabases(lDb, &lBar, true));
        else
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->Db_SaveSAPSystems(lSap, &lBar, true));
        // Also shows that the store still accepts statements after the failed save.
        FDm->DB_ExecuteSQL(QStringLiteral("DROP TRIGGER refuse"));
        // A final "hide" would prove little if the bar had not been shown, so "show" is checked
        // first. That check also guarantees that the list is not empty when its last entry is
        // read.
        QVERIFY(lBar.Calls.contains(QStringLiteral("show")));
        QCOMPARE(lBar.Calls.last(), QStringLiteral("hide"));
    }

    void sapSystems()
    {
        // One valid system and one with id -1, each with parts of its own, to see what the
        // clean-up at the end of the save removes and what it leaves.
        tySAPSystems lSap(2);
        lSap[0].id = 4;
        lSap[0].uuid = QStringLiteral("SAP-4");
        lSap[0].systemId = QStringLiteral("PRD");
        // The literal holds a single backslash. The clean host drops the leading space and
        // everything from the backslash on and is put in capitals, giving SQLHOST, while dbHost
        // keeps the text unchanged.
        lSap[0].dbHost = QStringLiteral(" sqlhost\\INST01");
        lSap[0].password = QStringLiteral("pw-never-stored");
        lSap[0].authPort = 443;
        lSap[0].abapCentralService = {6, QStringLiteral("ascs"), QStringLiteral("ASCS")};
        lSap[0].tags = {{1, QStringLiteral("erp")}};
        // Both instances sit in system 4, but the stored system id comes from each instance's own
        // reference. The second one refers to -1 and is therefore removed, although its enclosing
        // system is valid.
        lSap[0].instances = {{{4, QStringLiteral("PRD")},
                              1,
                              QStringLiteral("00"),
                              QStringLiteral("D00"),
                              {5, QStringLiteral("app1"), QStringLiteral("SERVER")},
                              QStringLiteral("app1"),
                              0,
                              0,
                              QStringLiteral("DIALOG"),
                              true,
                              false},
                             {{-1, QString()},
                              2,
                              QStringLiteral("01"),
                              QStringLiteral("orphan"),
                              {},
                              QString(),
                              0,
                              0,
                              QString(),
                              false,
                              false}};
        // A component has no reference to a system, so the sap_id 4 expected below comes from the
        // record that contains it. Third and fourth value are level and name, in that order.
        lSap[0].components = {{QStringLiteral("core"), 9, QStringLiteral("1"), QStringLiteral("SAP_BASIS"),
                               QStringLiteral("SP1"), QStringLiteral("7.5")}};
        // An invalid id with a usable uuid. Its tag survives because tags hang on the uuid SAP-X,
        // whereas the system and its components are judged by the id.
        lSap[1].id = -1;
        lSap[1].uuid = QStringLiteral("SAP-X");
        lSap[1].tags = {{2, QStringLiteral("ghost")}};
        lSap[1].components = {{QString(), 1, QString(), QStringLiteral("c"), QString(), QString()}};
        // Truncation is off, so the absence of system -1 afterwards is due to the clean-up alone.
        FDm->Db_SaveSAPSystems(lSap, nullptr, false);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, systemId, dbHost, cleanDbHost, authPort, "
                                           "abapCentralService_type FROM SAP_Systems")),
                 (QList<QVariantList>{{4, QStringLiteral("PRD"), QStringLiteral(" sqlhost\\INST01"),
                                       QStringLiteral("SQLHOST"), 443, QStringLiteral("ASCS")}}));
        // The orphan instance and the components of system -1 are cleaned up; tags of -1 stay.
        QCOMPARE(
            Rows(*FDm, QStringLiteral("SELECT system_id, system_description, id, type, equipment_type "
                                      "FROM SAP_Instances")),
            (QList<QVariantList>{{4, QStringLiteral("PRD"), 1, QStringLiteral("DIALOG"), QStringLiteral("SERVER")}}));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT sap_id, id, name, level FROM SAP_Components")),
                 (QList<QVariantList>{{4, 9, QStringLiteral("SAP_BASIS"), QStringLiteral("1")}}));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT uuid, name FROM Tags ORDER BY uuid")),
                 (QList<QVariantList>{{QStringLiteral("SAP-4"), QStringLiteral("erp")},
                                      {QStringLiteral("SAP-X"), QStringLiteral("ghost")}}));
        const QVariantList lStored = Rows(*FDm, QStringLiteral("SELECT * FROM SAP_Systems")).first();
        for (const QVariant &v : lStored)
            QVERIFY(!v.toString().contains(QStringLiteral("pw-never")));
        // Truncation empties the SAP tables, not the tags.
        FDm->Db_SaveSAPSystems({}, nullptr, true);
        // In contrast to an equipment save, whose truncation takes the tags of its kind along,
        // both tags are still there.
        QCOMPARE(Count(*FDm, QStringLiteral("SELECT COUNT(*) FROM SAP_Systems")), 0);
        QCOMPARE(Count(*FDm, QStringLiteral("SELECT COUNT(*) FROM Tags")), 2);
    }

    // ---- lookups --------------------------------------------------------
    void lookupCache()
    {
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Equipment (uuid, organization_name, environment_name, name) "
                                          "VALUES ('SRV-1', 'North', 'PRD', 'a'), ('SRV-2', 'North', 'DEV', 'b'), "
                                          "('SRV-3', '', 'PRD', 'c')"));
        // Leaves the last three filters empty, so that the results depend on organisation,
        // environment and name alone.
        auto lookup = [&](const QString &pOrg, const QString &pEnv, const QString &pName) {
            return FDm->Db_GetEquipmentUUID(pOrg, pEnv, pName, QString(), QString(), QString());
        };
        QCOMPARE(lookup(QStringLiteral("North"), QString(), QStringLiteral("b")), QStringLiteral("SRV-2"));
        // Empty organisation matches only the empty text; empty environment is no filter.
        QCOMPARE(lookup(QString(), QString(), QStringLiteral("c")), QStringLiteral("SRV-3"));
        // An empty name is no filter either: SRV-1 and SRV-2 both belong to North, and the first
        // of them is returned.
        QCOMPARE(lookup(QStringLiteral("North"), QString(), QString()), QStringLiteral("SRV-1"));
        // A miss is remembered: the row stored meanwhile is not seen...
        QCOMPARE(lookup(QStringLiteral("North"), QString(), QStringLiteral("z")), QString());
        // Written by plain SQL behind the back of the lookup, which has no way to notice it.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Equipment (uuid, organization_name, name) "
                                          "VALUES ('SRV-4', 'North', 'z')"));
        QCOMPARE(lookup(QStringLiteral("North"), QString(), QStringLiteral("z")), QString());
        // ...until another text (case counts) or a clearing.
        QCOMPARE(lookup(QStringLiteral("North"), QString(), QStringLiteral("Z")), QString());
        // The question for "Z" found nothing, as the stored name is a small z, but it displaced
        // the remembered miss. This call therefore reads the table again and finds SRV-4.
        QCOMPARE(lookup(QStringLiteral("North"), QString(), QStringLiteral("z")), QStringLiteral("SRV-4"));
        FDm->DB_ExecuteSQL(QStringLiteral("DELETE FROM Equipment WHERE uuid = 'SRV-4'"));
        // Hits are remembered like misses: the row is already deleted and its uuid still comes
        // back.
        QCOMPARE(lookup(QStringLiteral("North"), QString(), QStringLiteral("z")), QStringLiteral("SRV-4"));
        // Code that changes Equipment and then depends on a lookup has to clear the caches first,
        // or it may get an answer from before the change.
        FDm->Db_ClearLookupCaches();
        QCOMPARE(lookup(QStringLiteral("North"), QString(), QStringLiteral("z")), QString());

        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO DB_Instances (uuid, organization_name, description, "
                                          "equipment_description) VALUES ('DTB-1', 'North', 'ORA1', 'dbhost')"));
        // The first argument is compared with equipment_description and the second with the
        // instance's own description. Both must fit: a wrong host gives an empty text even though
        // ORA1 exists.
        QCOMPARE(FDm->DB_GetDatabaseUUID(QStringLiteral("dbhost"), QStringLiteral("ORA1")), QStringLiteral("DTB-1"));
        QCOMPARE(FDm->DB_GetDatabaseUUID(QStringLiteral("other"), QStringLiteral("ORA1")), QString());
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO SAP_Systems (id, uuid, organization_name, description, "
                                          "systemId) VALUES (1, 'SAP-1', 'North', 'ERP', 'PRD')"));
        // Only organisation and system id are given; the two empty arguments do not restrict the
        // search, so the row is found although its description is "ERP".
        QCOMPARE(FDm->Db_GetSapUUID(QStringLiteral("North"), QString(), QString(), QStringLiteral("PRD")),
                 QStringLiteral("SAP-1"));
    }

    // ---- vault copy -------------------------------------------------------
    void securedData()
    {
        // Builds a vault entry from its id. Only id 2 is passphrase protected, so that flag ends
        // the expected line as 1 for entry 2 and as 0 for entry 1. The password text is one the
        // scan below can recognise.
        auto entry = [](int pId, const QString &pUser) {
            tySecuredData d;
            d.id = pId;
            d.organization = {3, QStringLiteral("North")};
            d.vault = {5, QStringLiteral("Main")};
            d.typeSecureData = {2, QStringLiteral("Account")};
            d.description = QStringLiteral("desc %1").arg(pId);
            d.username = pUser;
            d.password = QStringLiteral("s3cr3t-%1").arg(pId);
            d.passphraseProtected = pId == 2;
            return d;
        };
        // Entries and links are read separately because an entry is stored once, whichever objects
        // use it, and a link row records which object uuid uses which entry.
        const QString lEntries = QStringLiteral("SELECT * FROM SecuredData ORDER BY id");
        const QString lLinks = QStringLiteral("SELECT uuid, id FROM SecuredData_Link ORDER BY uuid, id");
        TRecordingProgressBar lBar;
        // Both objects below list entry 1, so the two saves give two entries but three links.
        FDm->Db_SaveSecuredDatas(QStringLiteral("SRV12"),
                                 {entry(1, QStringLiteral("root")), entry(2, QStringLiteral("adm"))}, &lBar, true);
        FDm->Db_SaveSecuredDatas(QStringLiteral("ORG3"), {entry(1, QStringLiteral("root"))}, nullptr, true);
        // SELECT * pins the full column set of SecuredData: the flag follows directly after the
        // user name and there is no column for the password.
        QCOMPARE(Lines(lEntries), (QStringList{QStringLiteral("1|3|North|5|Main|2|Account|desc 1|root|0"),
                                               QStringLiteral("2|3|North|5|Main|2|Account|desc 2|adm|1")}));
        QCOMPARE(Lines(lLinks),
                 (QStringList{QStringLiteral("ORG3|1"), QStringLiteral("SRV12|1"), QStringLiteral("SRV12|2")}));
        // The bar follows the entries.
        QVERIFY2(lBar.Calls.contains(QStringLiteral("pos 1")), qPrintable(lBar.Calls.join(QLatin1Char(','))));
        // No password anywhere in the store.
        for (const QVariantList &r : Rows(*FDm, lEntries))
            for (const QVariant &v : r)
                QVERIFY(!v.toString().contains(QLatin1String("s3cr3t")));
        // The same list again: the same rows.
        FDm->Db_SaveSecuredDatas(QStringLiteral("ORG3"), {entry(1, QStringLiteral("root"))}, nullptr, true);
        // Saving an unchanged list is repeatable: still three links and two entries, with nothing
        // doubled.
        QCOMPARE(Rows(*FDm, lLinks).size(), 3);
        QCOMPARE(Rows(*FDm, lEntries).size(), 2);
        // The server's list without entry 1: its row goes although the organisation still links it.
        FDm->Db_SaveSecuredDatas(QStringLiteral("SRV12"), {entry(2, QStringLiteral("adm2"))}, nullptr, true);
        QCOMPARE(Rows(*FDm, lEntries).size(), 1);
        // Entry 2 was saved with a new user name under the same id, so its row was replaced and
        // now reads adm2.
        QCOMPARE(One(*FDm, QStringLiteral("SELECT username FROM SecuredData WHERE id = 2")).toString(),
                 QStringLiteral("adm2"));
        QCOMPARE(Lines(lLinks), (QStringList{QStringLiteral("ORG3|1"), QStringLiteral("SRV12|2")}));
        // Without truncation the links stay and add up.
        FDm->Db_SaveSecuredDatas(QStringLiteral("SRV12"), {entry(4, QStringLiteral("x"))}, nullptr, false);
        // The link to entry 2 from the previous save stays and the one to entry 4 is added, hence
        // two.
        QCOMPARE(Count(*FDm, QStringLiteral("SELECT COUNT(*) FROM SecuredData_Link WHERE uuid = 'SRV12'")), 2);
        // An empty list with truncation empties the object; a link holding a quote is a value.
        FDm->Db_SaveSecuredDatas(QStringLiteral("SRV12"), {}, nullptr, true);
        QCOMPARE(Lines(lLinks), QStringList{QStringLiteral("ORG3|1")});
        // Entries 2 and 4, both linked by SRV12, went together with its links.
        QCOMPARE(Rows(*FDm, lEntries).size(), 0);
        // The quote has to pass through both the insert and the delete. Pasted into the SQL text
        // it would end the literal early, and the link could not be written or removed.
        FDm->Db_SaveSecuredDatas(QStringLiteral("VLT'1"), {entry(7, QStringLiteral("q"))}, nullptr, true);
        FDm->Db_SaveSecuredDatas(QStringLiteral("VLT'1"), {}, nullptr, true);
        QCOMPARE(Lines(lLinks), QStringList{QStringLiteral("ORG3|1")});
    }

    // ---- ticket priorities and statuses ------------------------------------
    void ticketReads()
    {
        FDm->DB_ExecuteSQL(
            QStringLiteral("INSERT INTO Tickets_Priority (id, SubType, reference, Severity) VALUES "
                           "(1, 'Incident', 'P2', 3), (2, 'Change', 'P9', NULL), (3, 'Incident', 'P1', 4)"));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Tickets_Status (id, SubType, reference, Color) VALUES "
                                          "(1, 'Incident', 'Open', 255), (2, 'Incident', 'Closed', NULL)"));
        // Sorted by SubType and then by reference: Change P9, Incident P1, Incident P2. The ids
        // run 2, 3, 1, so neither the id nor the order of insertion could give this result.
        const tyTicketPriorities p = FDm->DB_GetTicketPriorities();
        QCOMPARE(p.size(), 3);
        QCOMPARE(p[0].SubType + p[0]._reference, QStringLiteral("ChangeP9"));
        // The stored Severity is NULL and reads as 0.
        QCOMPARE(p[0].Severity, 0);
        QCOMPARE(p[1]._reference, QStringLiteral("P1"));
        QCOMPARE(p[1].Severity, 4);
        QCOMPARE(p[2].id, 1);
        const tyTicketStatuts s = FDm->DB_GetTicketStatus();
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0]._reference, QStringLiteral("Closed"));
        // A NULL colour reads as 0xFFFFFF, not as 0 like a missing severity; a stored value such
        // as 255 comes back unchanged.
        QCOMPARE(s[0].Color, TColor(0xFFFFFF));
        QCOMPARE(s[1].Color, TColor(255));
        QCOMPARE(s[1].id, 1);
    }

    void timeZone()
    {
        // The doubled quote is SQL notation for the name O'Neil. The lookup gets the plain text
        // with a single quote and must treat it as a value; an unknown organisation gives an empty
        // text, not an error.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Organizations (id, name, timeZone) VALUES "
                                          "(1, 'O''Neil', 'Europe/Paris')"));
        QCOMPARE(FDm->DB_GetTimezoneFromOrganization(QStringLiteral("O'Neil")), QStringLiteral("Europe/Paris"));
        QCOMPARE(FDm->DB_GetTimezoneFromOrganization(QStringLiteral("none")), QString());
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp file, and it must come after the
// class definition.
QTEST_GUILESS_MAIN(TestStoreInventory)
#include "tst_store_inventory.moc"
