// The API test harness offscreen against the fake service: export-id parsing,
// the messages of its buttons, the check id rule, favourites by name and id.
#include "LoadApiTestKit.h"
#include "WorkbookFixture.h"
#include "app/uFileDialogs.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "loading/uFullTestAPI.h"
#include "loading/uLoadingWindows.h"
#include "tests/app/AppTestTools.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The search starts at the card and not at the form, so the card number passed must be that of the
// card holding the button.
QPushButton *Button(TfrmFullTestAPI *pForm, int pCard, const char *pName)
{
    return Child<QPushButton>(pForm->CardOf(pCard), pName);
}

// Clicks a button whose box is answered by the seam; the texts of the boxes shown.
QStringList ClickAnswered(QPushButton *pButton, int pBoxes = 1)
{
    // The texts recorded so far are taken and dropped, so the list returned at the end holds only
    // the boxes of this click.
    MessageDlgTakeTexts();
    // Answers are queued before the click because click() runs the handler to its end before it
    // returns. With pBoxes at 0 nothing is queued, for clicks that must show no box.
    for (int i = 0; i < pBoxes; ++i)
        MessageDlgSetNextAnswer(QMessageBox::Ok);
    pButton->click();
    return MessageDlgTakeTexts();
}

// A failed QVERIFY2 leaves only this helper: the failure is recorded, but the calling test carries
// on. The macro expands to a plain return, so the function has to stay void.
void Tick(QListWidget *pList, const QString &pText)
{
    const auto lFound = pList->findItems(pText, Qt::MatchExactly);
    // This check has to precede first(), which must not be called on an empty list.
    QVERIFY2(!lFound.isEmpty(), qPrintable(pText));
    lFound.first()->setCheckState(Qt::Checked);
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so routes added,
// ticks set and rows stored by one case do not reach the next.
class TestFullTestApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLoadApiModule> FM;
    // Declared after the module, so that implicit destruction also takes the form first.
    std::unique_ptr<TfrmFullTestAPI> FForm;

private slots:
    void initTestCase() { TTestCa::shared(); }
    void init()
    {
        // Module, routes, form: the routes go into the module's fake service, and the form comes
        // last so that it finds both in place. A test needing another answer adds its own route
        // later.
        FM = std::make_unique<TLoadApiModule>();
        AddDownloadRoutes(FM->Svc);
        FForm = std::make_unique<TfrmFullTestAPI>();
    }
    void cleanup()
    {
        // Reverse order of init: the form goes while the module still exists.
        FForm.reset();
        FM.reset();
    }

    // The expected values follow a cut at the first " (". "Checks (v2) (12)" gives the name
    // "Checks", but what follows that cut is not a plain number, so there is no id even though the
    // text ends in one. The name is expected in the failing rows too.
    void exportId_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("name and id") << u"Checks (12)"_s << true << 12 << u"Checks"_s;
        QTest::newRow("name holding ' ('") << u"Checks (v2) (12)"_s << false << 0 << u"Checks"_s;
        QTest::newRow("no id") << u"Checks"_s << false << 0 << u"Checks"_s;
        QTest::newRow("blank in the name") << u"Monitoring checks (7)"_s << true << 7 << u"Monitoring checks"_s;
    }
    void exportId()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, id);
        QFETCH(QString, name);
        int lId = 0;
        QCOMPARE(TfrmFullTestAPI::ExportIdOf(text, lId), ok);
        // The id is compared only after a successful parse; what lId holds after a refusal is left
        // open.
        if (ok)
            QCOMPARE(lId, id);
        QCOMPARE(TfrmFullTestAPI::ExportNameOf(text), name);
    }

    void menuSelectsCards()
    {
        auto *lCards = Child<QStackedWidget>(FForm.get(), "pcCards");
        // Card 10 is checked as the opening card here, since the loop leaves its tag out.
        QCOMPARE(lCards->currentWidget(), FForm->CardOf(10));
        for (int tag : {11, 12, 20, 21, 22, 23, 24, 30, 31, 32, 33, 40, 41, 50, 60}) {
            // The temporary byte array lives until the end of the full expression, so the pointer
            // from constData() stays valid during the lookup.
            Child<QPushButton>(FForm.get(), QStringLiteral("bbtMenu%1").arg(tag).toLatin1().constData())->click();
            QCOMPARE(lCards->currentWidget(), FForm->CardOf(tag));
        }
        QCOMPARE(Child<QLabel>(FForm->CardOf(31), "lblTitle31")->text(), u"Token"_s);
        QCOMPARE(Child<QLabel>(FForm->CardOf(24), "lblTitle24")->text(), u"Core - Parameters"_s);
    }

    // What a button says, and whether it called the service.
    void messages_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("text");
        // True for the rows that download something; false where a missing choice must stop the
        // button before any request goes out.
        QTest::addColumn<bool>("called");
        QTest::newRow("end users") << 10 << QByteArray("bbtListEndUsers")
                                   << u"Information from 1 end users was retrieved via the API."_s << true;
        QTest::newRow("operators") << 12 << QByteArray("bbtListOperators")
                                   << u"Information from 1 operators was retrieved via the API."_s << true;
        QTest::newRow("departments") << 20 << QByteArray("bbtListDepartments")
                                     << u"Information from 1 departments was retrieved via the API."_s << true;
        QTest::newRow("objects without a module") << 21 << QByteArray("bbtGetObjects") << u"Choose a module"_s << false;
        QTest::newRow("parameters without an export")
            << 11 << QByteArray("bbtGetParameters") << u"Please select an export from the list"_s << false;
        QTest::newRow("save checks before an export")
            << 11 << QByteArray("bbtDb_SaveChecks") << u"Export 1 was not executed."_s << false;
        QTest::newRow("organisation details, none ticked")
            << 22 << QByteArray("bbtGetOrganizationByName") << u"Select at least one organization"_s << false;
        QTest::newRow("databases, none ticked")
            << 30 << QByteArray("bbtListDatabasesFromOrganization") << u"Select at least one organization"_s << false;
        QTest::newRow("team details, none ticked")
            << 23 << QByteArray("bbtGetTeamInfos") << u"Select at least one team"_s << false;
        QTest::newRow("database details, none ticked")
            << 30 << QByteArray("bbtGetDatabase") << u"Select at least one database"_s << false;
    }
    void messages()
    {
        QFETCH(int, card);
        QFETCH(QByteArray, button);
        QFETCH(QString, text);
        QFETCH(bool, called);
        // Forgets requests made while the form was set up, so the count below belongs to the click
        // alone.
        FM->Svc.clearRequests();
        // Comparing the whole list also proves that exactly one box appeared.
        QCOMPARE(ClickAnswered(Button(FForm.get(), card, button.constData())), QStringList{text});
        QCOMPARE(FM->Svc.requestCount() > 0, called);
    }

    void exportChoice()
    {
        // Export 1 has " (" in its own name, the shape ExportIdOf refuses, while export 2 has a
        // plain name. Index 0 therefore ends in "Invalid exportId" and index 1 gets through with
        // id 2.
        FM->Svc.addRoute("GET", "/api/export/list",
                         TFakeService::jsonValue(
                             ojson::array({{{"id", 1}, {"name", "Checks (v2)"}}, {{"id", 2}, {"name", "Servers"}}})));
        FM->Svc.addRoute("GET", "/api/export/2/parameters",
                         TFakeService::jsonValue(ojson::array({{{"name", "organization"}}})));
        Button(FForm.get(), 11, "bbtListExports")->click();
        auto *cb = Child<QComboBox>(FForm->CardOf(11), "cbExports");
        QCOMPARE(cb->count(), 2);
        cb->setCurrentIndex(0);
        QCOMPARE(ClickAnswered(Button(FForm.get(), 11, "bbtGetParameters")), QStringList{u"Invalid exportId"_s});
        cb->setCurrentIndex(1);
        // The export id is valid now, so the next missing choice, the organisation, is what gets
        // reported.
        QCOMPARE(ClickAnswered(Button(FForm.get(), 11, "bbtExecuteExport")),
                 QStringList{u"Please select an organization"_s});
        // Without this, earlier requests could be counted in the size checked below.
        FM->Svc.clearRequests();
        Button(FForm.get(), 11, "bbtGetParameters")->click();
        QCOMPARE(FM->Svc.requestsTo("/api/export/2/parameters").size(), 1);
    }

    // No team from the service: the teams come from the repository objects.
    void teamsFromObjects()
    {
        // An empty array is a successful answer without teams, and that is what triggers the
        // fallback.
        FM->Svc.addRoute("POST", "/api/teams", TFakeService::jsonValue(ojson::array()));
        // The object's reference, not its id, becomes the text in the team list.
        FM->Svc.addRoute("GET", "/api/repository/objects",
                         TFakeService::jsonValue(ojson::array(
                             {{{"id", 101}, {"module", "CORE"}, {"reference", "Team A"}, {"type", "TEAM"}}})));
        QCOMPARE(ClickAnswered(Button(FForm.get(), 23, "bbtListTeams")),
                 QStringList{u"Information from 1 teams was retrieved via the API (using Objects)."_s});
        QCOMPARE(Child<QListWidget>(FForm->CardOf(23), "chklbxTeams")->item(0)->text(), u"Team A"_s);
    }

    void teamsOfTickedOrganisations()
    {
        // The list has to be filled before anything can be ticked. Its entries read "name / id",
        // and Tick needs that full text.
        ClickAnswered(Button(FForm.get(), 22, "bbtListOrganizations"));
        auto *lOrgs = Child<QListWidget>(FForm->CardOf(22), "chklbxOrganizations");
        Tick(lOrgs, u"Delta / 1"_s);
        Tick(lOrgs, u"Alpha / 2"_s);
        // The ticks made on card 22 steer the button on card 23: two ticked organisations give the
        // second number in the message.
        QCOMPARE(ClickAnswered(Button(FForm.get(), 23, "bbtListTeams")),
                 QStringList{u"Information from 2 teams from 2 organizations was retrieved via the API ."_s});
    }

    void getCheck_data()
    {
        QTest::addColumn<QString>("answer");
        // Whether a check is loaded first, which is also the expected state of the update button
        // before the tested answer.
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("called");
        QTest::addColumn<bool>("after");
        QTest::newRow("existing check") << u"5"_s << false << true << true;
        // Input that is not a valid id is refused without a request, and the check loaded earlier
        // stays usable.
        QTest::newRow("not a number") << u"abc"_s << true << false << true;
        QTest::newRow("negative") << u"-3"_s << true << false << true;
        // A well-formed id is sent to the service. When no such check comes back, the update
        // button goes off, although check 5 had enabled it before.
        QTest::newRow("unknown check") << u"6"_s << true << true << false;
    }
    void getCheck()
    {
        QFETCH(QString, answer);
        QFETCH(bool, before);
        QFETCH(bool, called);
        QFETCH(bool, after);
        FM->Svc.addRoute("GET", "/api/monitoring/check/5", TFakeService::jsonValue({{"checkId", 5}, {"name", "c"}}));
        QPushButton *lUpdate = Button(FForm.get(), 40, "bbtDb_UpdateCheck");
        QVERIFY(!lUpdate->isEnabled());
        if (before) {
            // The answer has to be waiting before the click, because the click asks for the id.
            TfrmFullTestAPI::SetNextCheckIdAnswer(u"5"_s);
            Button(FForm.get(), 40, "bbtGetCheck")->click();
        }
        QCOMPARE(lUpdate->isEnabled(), before);
        // Drops the request of the preparing load, which would otherwise make "called" true in the
        // refused rows.
        FM->Svc.clearRequests();
        TfrmFullTestAPI::SetNextCheckIdAnswer(answer);
        Button(FForm.get(), 40, "bbtGetCheck")->click();
        QCOMPARE(FM->Svc.requestCount() > 0, called);
        QCOMPARE(lUpdate->isEnabled(), after);
    }

    // A favourite ticks its organisation only when both name and id are the same.
    void loadFavourites()
    {
        ClickAnswered(Button(FForm.get(), 22, "bbtListOrganizations"));
        // "delta" with id 1 matches "Delta / 1", so case does not count in the name. "Alpha" with
        // id 9 matches nothing, because the listed Alpha has id 2.
        FM->Dm.Favorites_Save({{1, u"delta"_s}, {9, u"Alpha"_s}});
        auto *lOrgs = Child<QListWidget>(FForm->CardOf(22), "chklbxOrganizations");
        // Ticked beforehand to show that loading favourites also clears ticks that are not among
        // them.
        Tick(lOrgs, u"Charlie / 3"_s);
        Child<QPushButton>(FForm->CardOf(22), "bbtFavorites_Get")->click();
        QStringList lTicked;
        for (int i = 0; i < lOrgs->count(); ++i)
            if (lOrgs->item(i)->checkState() == Qt::Checked)
                lTicked << lOrgs->item(i)->text();
        QCOMPARE(lTicked, QStringList{u"Delta / 1"_s});
    }

    // The checks import runs through the main window while it exists: the chosen file fills
    // the workbook table and its unknown sheet is named; without the window the button is off.
    void workbookImportThroughTheMainWindow()
    {
        const char *const kImport = "bbtXLS_Import_50_Checks_2025_9";
        // The form from init was built without a main window.
        QVERIFY(!Button(FForm.get(), 11, kImport)->isEnabled());
        const QString lFile = FM->Dir.filePath(u"checks_q3.xlsx"_s);
        WriteChecksFixture(lFile);
        {
            // The inner block limits the main window's life, so the last check can run after it is
            // gone.
            TfrmMain lMain;
            RegisterLoadingWindows(lMain);
            // A second form is needed, built while the main window exists. Being declared later,
            // it is also destroyed before that window.
            TfrmFullTestAPI lForm;
            QPushButton *lButton = Button(&lForm, 11, kImport);
            QVERIFY(lButton->isEnabled());
            // Empties the recorded filters, so the comparison below sees only this dialog.
            OpenFilesDialogTakeFilters();
            OpenFilesDialogSetNextAnswer({lFile});
            QCOMPARE(ClickAnswered(lButton),
                     QStringList{u"These sheets have a layout the import does not know and were not imported:\n"
                                 u"checks_q3.xlsx - Notes"_s});
            QCOMPARE(OpenFilesDialogTakeFilters(), QStringList{u"Checks |checks*.xlsx"_s});
            QCOMPARE(FM->Rows(u"Checks"_s), 2);

            // Cancelling the dialog imports nothing.
            OpenFilesDialogSetNextAnswer({});
            // An empty file list stands for Cancel. No box is expected, hence 0 answers and an
            // empty list of texts.
            QCOMPARE(ClickAnswered(lButton, 0), QStringList());
        }
        // Again a new form, so its button reflects the state after the window's end.
        TfrmFullTestAPI lAfter;
        QVERIFY(!Button(&lAfter, 11, kImport)->isEnabled());
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFullTestApi)
#include "tst_full_test_api.moc"
