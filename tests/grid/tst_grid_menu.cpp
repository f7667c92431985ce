// The main window's export menu: save dialog, filler, written workbook, the
// question that follows. Dialogs are answered through their seams.
#include "app/ZdkApplication.h"
#include "app/uFileDialogs.h"
#include "app/uLoading.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "platform/XlsxReader.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Messages that would have been shown in the exception box. A global, because the hook is a free
// function without access to the test object; init empties it before each test.
QStringList gBoxes;
// Stands in for the modal box, which would otherwise block the run. Tests read an empty gBoxes as
// proof that the menu action raised nothing.
void BoxHook(const QString &pMessage)
{
    gBoxes << pMessage;
}

// The ids agree across the link tables: operator 100 belongs to team 10, and team 10 to
// organization 1. Beta has no team, and SRV-1 carries two tags. Change an id in one table and the
// linked rows must follow.
const char *const Seed = R"(
INSERT INTO Environment (Id, Name) VALUES (1, 'Production');
INSERT INTO Equipment (uuid, id, organization_id, organization_name, environment_name, name, type_reference)
  VALUES ('SRV-1', 1, 1, 'Acme', 'Production', 'web01', 'Server');
INSERT INTO Tags (uuid, id, name) VALUES ('SRV-1', 1, 'web'), ('SRV-1', 2, 'prod');
INSERT INTO Organizations (id, name, enabled) VALUES (1, 'Acme', 1), (2, 'Beta', 0);
INSERT INTO Teams (id, name) VALUES (10, 'Ops');
INSERT INTO Organizations_Teams (organization_id, organization_name, id, name) VALUES (1, 'Acme', 10, 'Ops');
INSERT INTO Operators (id, lastName, firstName, status) VALUES (100, 'Berg', 'Ana', 'ACTIVE');
INSERT INTO Operators_Teams (Operator_id, Operator_firstName, Operator_lastName, Team_id, Team_name)
  VALUES (100, 'Ana', 'Berg', 10, 'Ops');
INSERT INTO SAP_Systems (id, uuid, organization_name, systemId, description) VALUES (1, 'SAP-1', 'Acme', 'PRD', 'ERP');
INSERT INTO SAP_Instances (system_id, equipment_name, systemNumber) VALUES (1, 'sap01', '00');
INSERT INTO DB_Instances (id, uuid, organization_name, description) VALUES (1, 'DTB-1', 'Acme', 'main');
)";

} // namespace

// Runs the export menu of a real main window from start to end. Each test queues the dialog
// answers, triggers an action, then collects what was proposed, asked, opened and written. Answers
// must be queued before the trigger, because the dialogs run inside it.
class tst_GridMenu : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TTessaroITSM> FDm;
    // Files the program asked the desktop to open, in order, recorded by the handler from
    // initTestCase.
    QStringList FOpened;

    // Finds an action by the number in its data, searching submenus too, so the test does not
    // depend on captions. Returns null when the tag is unknown. An action without data reads as 0,
    // so 0 is no usable tag.
    QAction *Entry(TfrmMain &w, int pTag)
    {
        for (QAction *a : w.pmExport->findChildren<QAction *>())
            if (a->data().toInt() == pTag)
                return a;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        TZdkApplication::SetExceptionBoxHook(BoxHook);
        // Replaces the desktop for the whole run. The return value reports success, so a file name
        // containing "unopenable" plays the case where no program can open the file.
        OpenDocumentSetHandler([this](const QString &f) {
            FOpened << f;
            return !f.contains(u"unopenable"_s);
        });
    }
    void init()
    {
        gBoxes.clear();
        FOpened.clear();
        // These calls empty the recorded texts and proposals; the results are dropped so that
        // nothing from an earlier test is counted in the next.
        MessageDlgTakeTexts();
        SaveDialogTakeProposals();
        QFile::remove(FDir.filePath(u"m.sqlite"_s));
        FDm = std::make_unique<TTessaroITSM>();
        FDm->Db_Open(FDir.filePath(u"m.sqlite"_s));
        FDm->DB_ExecuteSQL(QString::fromUtf8(Seed));
        // Published only once the database is open and seeded, and before a test creates the main
        // window that works with it.
        TessaroITSM = FDm.get();
    }
    void cleanup()
    {
        // Cleared before the module is destroyed, so the global does not point to a freed object
        // at any moment.
        TessaroITSM = nullptr;
        FDm.reset();
    }

    void exports_data();
    void exports();
    void cancelWritesAndAsksNothing();
    void failedWriteAsksNothing();
    void nothingToOpenWith();
};

// Grid exports produce the one sheet "Sheet1"; the last three rows export a workbook with several
// named sheets. The proposed names are compared literally and must match the window's spelling.
// The last column decides whether the question is answered with Yes or No.
void tst_GridMenu::exports_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QString>("corner"); // cell A1 of the first sheet
    QTest::addColumn<bool>("open");
    QTest::newRow("organisations") << 1 << u"Organizations.xlsx"_s << QStringList{u"Sheet1"_s} << u"Details"_s << true;
    QTest::newRow("organisations / teams")
        << 2 << u"OrganizationsTeams.xlsx"_s << QStringList{u"Sheet1"_s} << u"Organization\\Teams"_s << false;
    QTest::newRow("teams / organisations")
        << 3 << u"TeamssOrganizations.xlsx"_s << QStringList{u"Sheet1"_s} << u"Teams\\Organization"_s << false;
    QTest::newRow("operators / teams") << 4 << u"OperatorsTeams.xlsx"_s << QStringList{u"Sheet1"_s}
                                       << u"Operators\\Teams"_s << false;
    QTest::newRow("teams / operators") << 5 << u"TeamsOperators.xlsx"_s << QStringList{u"Sheet1"_s}
                                       << u"Teams\\Operators"_s << false;
    QTest::newRow("organisations / operators")
        << 7 << u"OrganizationsOperators.xlsx"_s << QStringList{u"Sheet1"_s} << u"Organizations\\Operators"_s << false;
    QTest::newRow("operators / organisations")
        << 8 << u"OperatorsOrganizations.xlsx"_s << QStringList{u"Sheet1"_s} << u"Operators\\Organizations"_s << false;
    QTest::newRow("servers") << 21 << u"Servers.xlsx"_s
                             << QStringList{u"Servers"_s, u"Accounting"_s, u"Configuration"_s} << u"UUID"_s << true;
    QTest::newRow("databases") << 24 << u"Databases.xlsx"_s << QStringList{u"Instances"_s, u"Databases"_s} << u"UUID"_s
                               << false;
    QTest::newRow("SAP solutions") << 25 << u"SapSolutions.xlsx"_s
                                   << QStringList{u"SAP solutions"_s, u"SAP Instances"_s, u"Components"_s} << u"UUID"_s
                                   << false;
}

void tst_GridMenu::exports()
{
    QFETCH(int, tag);
    QFETCH(QString, proposed);
    QFETCH(QStringList, sheets);
    QFETCH(QString, corner);
    QFETCH(bool, open);
    TfrmMain w;
    const QString lFile = FDir.filePath(proposed);
    // Removes an earlier result, so the reader below can only find a file this export wrote.
    QFile::remove(lFile);
    SaveDialogSetNextAnswer(lFile);
    MessageDlgSetNextAnswer(open ? QMessageBox::Yes : QMessageBox::No);
    QAction *a = Entry(w, tag);
    QVERIFY(a);
    a->trigger();
    // Checked first, so that a failing export reports its own message before the missing dialogs
    // or file do.
    QCOMPARE(gBoxes, QStringList());
    QCOMPARE(SaveDialogTakeProposals(), QStringList{proposed});
    QCOMPARE(MessageDlgTakeTexts(), QStringList{u"Open the file in Excel ?"_s});
    QCOMPARE(FOpened, open ? QStringList{lFile} : QStringList());
    TXlsxReader r(lFile);
    QCOMPARE(r.sheetNames(), sheets);
    QStringList lFirst;
    // Keeps the first cell of the first row only if it really is in column 0, since a row's first
    // delivered cell may lie further right. An absent A1 leaves the list empty and the comparison
    // fails.
    r.readRows(0, [&](int pRow, const QVector<TXlsxCell> &pCells) {
        if (pRow == 0 && !pCells.isEmpty() && pCells.first().Col == 0)
            lFirst << pCells.first().Text;
    });
    QCOMPARE(lFirst, QStringList{corner});
    // The hidden workbook lost its placeholder sheets only when a workbook was exported.
    QCOMPARE(w.AdvGridWorkbook_TessaroITSM->sheetName(0), sheets.size() > 1 ? sheets.first() : u"Sheet 1"_s);
}

void tst_GridMenu::cancelWritesAndAsksNothing()
{
    TfrmMain w;
    // The directory is shared by all tests and may already hold files from exports, so the listing
    // is compared with its earlier state and not with an empty one.
    const QStringList lBefore = QDir(FDir.path()).entryList({u"*.xlsx"_s});
    // An empty file name is how a cancelled save dialog answers.
    SaveDialogSetNextAnswer(QString());
    Entry(w, 3)->trigger();
    QCOMPARE(SaveDialogTakeProposals(), QStringList{u"TeamssOrganizations.xlsx"_s});
    QCOMPARE(MessageDlgTakeTexts(), QStringList());
    QCOMPARE(gBoxes, QStringList());
    QCOMPARE(w.AdvStringGrid_TessaroITSM->rowCount(), 0); // the filler did not run
    QCOMPARE(QDir(FDir.path()).entryList({u"*.xlsx"_s}), lBefore);
}

void tst_GridMenu::failedWriteAsksNothing()
{
    TfrmMain w;
    // The subdirectory does not exist, so the failure comes at the writing step, after the dialog
    // has been accepted.
    SaveDialogSetNextAnswer(FDir.filePath(u"missing/Servers.xlsx"_s));
    Entry(w, 21)->trigger();
    QCOMPARE(gBoxes.size(), 1);
    QVERIFY2(gBoxes.first().contains(u"does not exist"_s), qPrintable(gBoxes.first()));
    QCOMPARE(MessageDlgTakeTexts(), QStringList());
    // The loading window must be gone after an error as well, otherwise it would stay over the
    // main window.
    QCOMPARE(frmLoading, nullptr);
}

void tst_GridMenu::nothingToOpenWith()
{
    TfrmMain w;
    const QString lFile = FDir.filePath(u"unopenable.xlsx"_s);
    SaveDialogSetNextAnswer(lFile);
    // Two answers are needed: Yes for the question whether to open the file, then Ok for the
    // notice that it could not be opened. That second text has to name the file.
    MessageDlgSetNextAnswer(QMessageBox::Yes);
    MessageDlgSetNextAnswer(QMessageBox::Ok);
    Entry(w, 2)->trigger();
    const QStringList lTexts = MessageDlgTakeTexts();
    QCOMPARE(lTexts.size(), 2);
    QVERIFY(lTexts[1].contains(lFile));
}

// The tests create widgets, so this main sets up a full application.
QTEST_MAIN(tst_GridMenu)
#include "tst_grid_menu.moc"
