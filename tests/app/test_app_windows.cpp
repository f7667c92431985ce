// The environments editor and the favourite organisations dialog, on a real
// store and the fake service.
#include "AppTestTools.h"
#include "WindowsTestKit.h"
#include "app/uAppSeams.h"
#include "app/uEnvironments.h"
#include "app/uFavoriteOrganizations.h"
#include "app/uFileDialogs.h"
#include "app/uInstanceParameters.h"
#include "app/uMain.h"
#include "core/uTools.h"
#include "platform/IniFile.h"
#include "platform/XlsxReader.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Decodes each literal as UTF-8 and keeps the given order, so data rows can be compared directly
// with lists read from widgets.
QStringList L(std::initializer_list<const char *> pTexts)
{
    QStringList l;
    for (const char *t : pTexts)
        l << QString::fromUtf8(t);
    return l;
}

// Keeps the list order, because the editing tests compare entries by position.
QStringList Names(const tyEnvironments &pList)
{
    QStringList l;
    for (const tyEnvironment &e : pList)
        l << e.Name;
    return l;
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray FileBytes(const QString &pFile)
{
    QFile f(pFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Body of the organisation list as the fake service returns it. Order and repeated names are kept,
// which the "Twin" case relies on.
nlohmann::ordered_json Orgs(std::initializer_list<std::pair<int, const char *>> pList)
{
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto &[id, name] : pList)
        a.push_back({{"id", id}, {"name", name}, {"monitoringAndInfrastructureModuleEnabled", true}});
    return a;
}
} // namespace

class TestAppWindows : public QObject
{
    Q_OBJECT

    TWindowsFixture F;

private slots:
    void initTestCase() { TWindowsFixture::FailOnExceptionBox(); }
    // QtTest calls init() and cleanup() around each data row, not just each function, so every row
    // gets its own Start() and Stop().
    void init() { F.Start(); }
    void cleanup() { F.Stop(); }

    // ---- environments -----------------------------------------------------------
    void environmentsEditing_data();
    void environmentsEditing();
    void environmentsOkAndCancel_data();
    void environmentsOkAndCancel();

    // ---- favourites ----------------------------------------------------------------
    void favorites_data();
    void favorites();

    // ---- parameters and inactive operators ----------------------------------------
    void parametersExport();
    void parametersColumnShownAfterFailure();
    void inactiveOperators_data();
    void inactiveOperators();
    void copyEMails_data();
    void copyEMails();
    void operatorsExportName();

    // ---- the main window opens them --------------------------------------------------
    void mainWindowOpens_data();
    void mainWindowOpens();
    void dbToolsOneLineEach();
};

// Scripts: "sel N" selects entry N, "type T" types T into the box, "btn N"
// presses the action button of tag N, "color C" answers the colour dialog
// with C, "removeAll" removes every entry. States: Replace, Add, Remove, Up,
// Down as 1/0 after the script.
void TestAppWindows::environmentsEditing_data()
{
    QTest::addColumn<QStringList>("script");
    // Only a prefix of the list: entries beyond the ones named here are not compared.
    QTest::addColumn<QStringList>("names"); // first entries expected (the rest as before)
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("edit");

    QTest::newRow("removing the first leaves nothing selected")
        << L({"sel 0", "btn 3"}) << L({"PreProduction", "Integration"}) << "00000"
        << "";
    // Staging starts at index 4 and three moves bring it to 1. It is then neither first nor last,
    // so Up and Down both stay enabled.
    QTest::newRow("three moves up, the selection follows")
        << L({"sel 4", "btn 4", "btn 4", "btn 4"})
        << L({"Production", "Staging", "PreProduction", "Integration", "Training"}) << "00111"
        << "Staging";
    // Entry 11 is the last of the twelve defaults, hence Down is 0. The rows that select entry 0
    // show the other end, with Up at 0.
    QTest::newRow("up disabled on the first, down on the last") << L({"sel 11"}) << L({"Production"}) << "00110"
                                                                << "Decom";
    // The typed name matches entry 8 when case is ignored, while entry 1 is selected, so both
    // Replace and Add are 0.
    QTest::newRow("another entry's name in another case is refused")
        << L({"sel 1", "type TEST"}) << L({"Production", "PreProduction"}) << "00111"
        << "TEST";
    // Here the clashing entry is the selected one, so Replace goes through. Once done, the box
    // equals the entry again and Replace and Add return to 0.
    QTest::newRow("the selected name in another case may replace it")
        << L({"sel 8", "type TEST", "btn 1"})
        << L({"Production", "PreProduction", "Integration", "Training", "Staging", "Secours", "Quality",
              "UserAcceptanceTest", "TEST"})
        << "00111"
        << "TEST";
    QTest::newRow("typing enables replace and add") << L({"sel 0", "type Live"}) << L({"Production"}) << "11101"
                                                    << "Live";
    // Typing alone leaves the three blanks in the box; only the two name buttons react.
    QTest::newRow("a blank name is refused") << L({"sel 0", "type    "}) << L({"Production"}) << "00101"
                                             << "   ";
    // The handlers are called although their buttons are disabled. The list stays as it was and
    // the box goes back to the selected entry's name.
    QTest::newRow("a blank name changes nothing even when pressed")
        << L({"sel 0", "type    ", "btn 1", "btn 2"}) << L({"Production", "PreProduction"}) << "00101"
        << "Production";
    // The names column cannot show the new last entry; the states do: Up is 1 and Down is 0, as
    // for a selected last entry.
    QTest::newRow("add appends, trimmed and selected") << L({"type   Lab ", "btn 2"}) << L({"Production"}) << "00110"
                                                       << "Lab";
    // "decom" matches the default "Decom" without regard to case. Nothing was selected, so the
    // refused name is cleared from the box and all five buttons are off.
    QTest::newRow("add refuses a duplicate") << L({"type decom", "btn 2"}) << L({"Production"}) << "00000"
                                             << "";
    // A single entry is both first and last, so only Remove is enabled.
    QTest::newRow("all removed, a name can be added") << L({"removeAll", "type Lab", "btn 2"}) << L({"Lab"}) << "00100"
                                                      << "Lab";
    // -1 stands for a cancelled dialog. The answer has to be set before "btn 6", the step that
    // asks for the colour.
    QTest::newRow("colour dialog cancelled keeps the colour")
        << L({"sel 0", "color -1", "btn 6"}) << L({"Production"}) << "00101"
        << "Production";
}

void TestAppWindows::environmentsEditing()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, names);
    QFETCH(QString, states);
    QFETCH(QString, edit);

    // The window is never shown: the script drives its widgets and calls its handlers directly,
    // starting from the default list with nothing selected.
    TfrmEnvironments d;
    d.SetEnvironments(TTessaroITSM::GetDefaultEnvironments());
    auto *list = Child<QListWidget>(&d, "lbxEnvironment");
    auto *box = Child<QLineEdit>(&d, "edtEnvironment");
    for (const QString &step : script) {
        // Everything after the first space, further spaces included: "type   Lab " gives "  Lab ",
        // which lets the rows test trimming and blank names.
        const QString arg = step.section(u' ', 1);
        if (step.startsWith(u"sel "_s)) {
            list->setCurrentRow(arg.toInt());
            // Changing the row from code emits no click, so the handler is called by hand. The
            // same goes for the key handler after setText().
            d.lbxEnvironmentClick();
        } else if (step.startsWith(u"type "_s)) {
            box->setText(arg);
            d.edtEnvironmentKeyUp();
        } else if (step.startsWith(u"btn "_s)) {
            d.bbtActionClick(arg.toInt());
        } else if (step.startsWith(u"color "_s)) {
            ColorDialogSetNextAnswer(arg.toInt());
        } else if (step == u"removeAll"_s) {
            // Removes from the end. The loop ends only because each press shortens the list by
            // one.
            while (list->count()) {
                list->setCurrentRow(list->count() - 1);
                d.bbtActionClick(3);
            }
        }
    }
    QCOMPARE(Names(d.Environments()).mid(0, names.size()), names);
    QString got;
    // This order defines the digits of the states column: Replace, Add, Remove, Up, Down.
    for (const char *b : {"bbtRemplacer", "bbtAjouter", "bbtSupprimer", "bbtMonter", "bbtDescendre"})
        got += Child<QPushButton>(&d, b)->isEnabled() ? u'1' : u'0';
    QCOMPARE(got, states);
    QCOMPARE(box->text(), edit);
    // Holds for every script, even those that end with nothing selected.
    QVERIFY(Child<QPushButton>(&d, "bbtGetSapColor")->isEnabled());
}

void TestAppWindows::environmentsOkAndCancel_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK stores 11 entries") << true;
    QTest::newRow("Cancel stores nothing") << false;
}

void TestAppWindows::environmentsOkAndCancel()
{
    QFETCH(bool, ok);
    const QString ini = F.FDm->IniFile_Instance();
    // Taken before the dialog opens, so that Cancel can be held to leaving the file identical byte
    // for byte.
    const QByteArray before = FileBytes(ini);
    QCOMPARE(F.Count(u"SELECT COUNT(*) FROM Environment"_s), 12);
    // Has to be set up before EditEnvironments(), which returns only once the dialog has been
    // closed by this handler.
    WhenModal(
        [ok](QWidget *w) {
            auto *d = static_cast<TfrmEnvironments *>(w);
            // Row 3 is Training. Removing it moves the selection to the row before, Integration at
            // index 2; row 0 has none before it, which is why removing the first entry leaves
            // nothing selected.
            Child<QListWidget>(d, "lbxEnvironment")->setCurrentRow(3);
            d->bbtActionClick(3);
            // Typed, but neither Add nor Replace is pressed. The text must not slip in with the
            // colour: the count stays 11 and entry 02 is still called Integration.
            Child<QLineEdit>(d, "edtEnvironment")->setText(u"Lab"_s);
            d->edtEnvironmentKeyUp();
            ColorDialogSetNextAnswer(0x00FF00);
            d->bbtActionClick(6); // colours the selected entry (Integration)
            ok ? d->accept() : d->reject();
        },
        "TfrmEnvironments");
    EditEnvironments();
    // After Cancel the three places that hold the list are all unchanged: the ini file, the list
    // in memory and the table.
    if (!ok) {
        QCOMPARE(FileBytes(ini), before);
        QCOMPARE(F.FDm->Environments(), TTessaroITSM::GetDefaultEnvironments());
        QCOMPARE(F.Count(u"SELECT COUNT(*) FROM Environment"_s), 12);
        return;
    }
    QCOMPARE(F.FDm->Environments().size(), 11);
    QCOMPARE(F.Count(u"SELECT COUNT(*) FROM Environment"_s), 11);
    // Eleven rows with a highest Id of 10 fit numbering from 0, without a gap where Training was.
    QCOMPARE(F.Count(u"SELECT MAX(Id) FROM Environment"_s), 10);
    IniFile lIni(ini);
    QCOMPARE(lIni.readInteger(u"Environments"_s, u"Nb"_s, 0), 11);
    // The key suffix is the position counted from 0 in two digits, so 02 is the third entry.
    QCOMPARE(lIni.readString(u"Environments"_s, u"EnvNam02"_s), u"Integration"_s);
    QCOMPARE(lIni.readInteger(u"Environments"_s, u"EnvCol02"_s, 0), 0x00FF00);
    QVERIFY(!Names(F.FDm->Environments()).contains(u"Training"_s));
}

// ---- favourites -------------------------------------------------------------------

void TestAppWindows::favorites_data()
{
    QTest::addColumn<int>("status");         // of the organisation list
    QTest::addColumn<QStringList>("stored"); // "id:name" before
    QTest::addColumn<QStringList>("tick");   // items ticked by hand after Load
    QTest::addColumn<QStringList>("loaded"); // ticked after Load
    QTest::addColumn<QStringList>("saved");  // "id:name" after Save

    // "alpha" finds Alpha and is saved with the service's spelling. "Gamma" finds nothing, since
    // the service now has "Gamma SA" under another id; the stored id 3 is not used to find it.
    QTest::newRow("load ignores case, a renamed organisation is dropped")
        << 200 << L({"1:alpha", "3:Gamma"}) << QStringList() << L({"Alpha"}) << L({"1:Alpha"});
    // Ticked as Delta, Alpha, Beta but saved as 1, 2, 4: the order of the list counts, not that of
    // the ticks.
    QTest::newRow("save takes ids by exact name, in list order")
        << 200 << QStringList() << L({"Delta", "Alpha", "Beta"}) << QStringList()
        << L({"1:Alpha", "2:Beta", "4:Delta"});
    // Twin has the ids 5 and 9. Only the first of the two items is ticked, yet 9 is saved, because
    // the id is looked up by name and the later one wins.
    QTest::newRow("two organisations of one name: the last id")
        << 200 << QStringList() << L({"Twin"}) << QStringList() << L({"9:Twin"});
    // With no list, Load ticks nothing, and a save from that state would store an empty set. The
    // favourites must come through unchanged.
    QTest::newRow("a refused list cannot wipe the favourites")
        << 401 << L({"1:Alpha", "2:Beta"}) << QStringList() << QStringList() << L({"1:Alpha", "2:Beta"});
    QTest::newRow("a failing service cannot wipe the favourites")
        << 503 << L({"1:Alpha"}) << QStringList() << QStringList() << L({"1:Alpha"});
}

void TestAppWindows::favorites()
{
    QFETCH(int, status);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, tick);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, saved);

    const auto orgs = Orgs({{1, "Alpha"}, {2, "Beta"}, {5, "Twin"}, {4, "Delta"}, {9, "Twin"}, {7, "Gamma SA"}});
    F.FSvc->addRoute("GET", "/api/organization/list",
                     status == 200 ? TFakeService::jsonValue(orgs) : TFakeService::error(status, u"no"_s));
    tyNames before;
    for (const QString &s : stored)
        before.append({s.section(u':', 0, 0).toInt(), s.section(u':', 1)});
    // Stored before the dialog exists, so that bbtLoadClick() has something to find.
    F.FDm->Favorites_Save(before);

    TfrmFavoriteOrganizations d;
    d.FillOrganizations();
    auto *list = Child<QListWidget>(&d, "clbOrganizations");
    QCOMPARE(list->count(), status == 200 ? 6 : 0);
    QCOMPARE(Child<QPushButton>(&d, "bbtSave")->isEnabled(), status == 200);
    QCOMPARE(Child<QLabel>(&d, "lblListFailed")->isVisibleTo(&d), status != 200);
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(list->item(i)->checkState(), Qt::Unchecked); // nothing ticked on opening

    d.bbtLoadClick();
    QStringList ticked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ticked << list->item(i)->text();
    QCOMPARE(ticked, loaded);
    for (const QString &name : tick) {
        const auto items = list->findItems(name, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        // For a repeated name this ticks the first item only.
        items.first()->setCheckState(Qt::Checked);
    }
    // Called directly, so it also runs when the button is disabled. The 401 and 503 rows thus
    // check that the handler itself leaves the stored favourites alone.
    d.bbtSaveClick();
    QStringList after;
    for (const tyName &n : F.FDm->Favorites_Get())
        after << QString::number(n.id) + u':' + n.name;
    QCOMPARE(after, saved);
}

// ---- parameters and inactive operators ----------------------------------------------

namespace {
// The rows of sheet 0 of pFile, each as its cell texts.
QVector<QStringList> ReadBack(const QString &pFile)
{
    TXlsxReader r(pFile);
    QVector<QStringList> rows;
    r.readRows(0, [&rows](int pRow, const QVector<TXlsxCell> &pCells) {
        // Pads skipped rows and, below, skipped columns, so that rows[r][c] matches the sheet
        // position. A first cell in column 2 gets two empty texts before it.
        while (rows.size() <= pRow)
            rows.append(QStringList());
        for (const TXlsxCell &c : pCells) {
            while (rows[pRow].size() <= c.Col)
                rows[pRow].append(QString());
            rows[pRow][c.Col] = c.Text;
        }
    });
    return rows;
}
} // namespace

void TestAppWindows::parametersExport()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"params.xlsx"_s);
    TfrmInstanceParameters w;
    w.FillGrid();
    // Arguments are column, then row. Column 3 is in the grid but must be absent from the exported
    // header checked below.
    QCOMPARE(w.Grid()->displayText(3, 0), u"data"_s);
    // Both answers are set before the click, as the export asks for a file name and then whether
    // to open the result.
    SaveDialogSetNextAnswer(file);
    MessageDlgSetNextAnswer(QMessageBox::No);
    w.BitBtn2Click();
    QCOMPARE(SaveDialogTakeProposals(), L({"ConfigurationParameter.xlsx"}));
    QCOMPARE(MessageDlgTakeTexts(), L({"Open the file in Excel ?"}));
    const QVector<QStringList> rows = ReadBack(file);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], L({"id", "description", "value", "lastUpdateTimestamp", "lastUpdateUser"}));
    // every cell as text: the padded value keeps its zeros
    QCOMPARE(rows[1].mid(0, 3), L({"0", "zero", "0012"}));
    // ReadBack() keeps only texts, which cannot tell a number from a string, so the file is read
    // again for the cell types.
    TXlsxReader r(file);
    bool allText = true;
    r.readRows(0, [&allText](int, const QVector<TXlsxCell> &pCells) {
        for (const TXlsxCell &c : pCells)
            allText = allText && c.Type == tyXlsxType::String;
    });
    QVERIFY(allText);
    // The column left out of the file has to be visible again afterwards.
    QVERIFY(!w.Grid()->isColumnHidden(3));
}

void TestAppWindows::parametersColumnShownAfterFailure()
{
    TfrmInstanceParameters w;
    w.FillGrid();
    SaveDialogSetNextAnswer(u"/nonexistent-folder/params.xlsx"_s);
    // The folder does not exist, so writing fails. Even when the exception leaves the handler,
    // column 3 must be shown again and no question about opening the file may appear.
    QVERIFY_THROWS_EXCEPTION(EFileError, w.BitBtn2Click());
    QVERIFY(!w.Grid()->isColumnHidden(3));
    QVERIFY(MessageDlgTakeTexts().isEmpty());
}

// Operators "name:status:last connection days ago:created days ago" (-1: never).
void TestAppWindows::inactiveOperators_data()
{
    QTest::addColumn<QStringList>("operators");
    QTest::addColumn<QString>("creationBox");
    QTest::addColumn<QString>("lastConnectionBox");
    QTest::addColumn<QStringList>("listed");

    // Each name carries the age that decides its case, and the checks read the number back from
    // it. 181 and 179 lie on either side of the 180-day limit, 31 and 29 on either side of the
    // 30-day one.
    const QStringList all = L({"A181:ACTIVE:181:400", "B179:ACTIVE:179:400", "C200:INACTIVE:200:400",
                               "D31:ACTIVE:-1:31", "E29:ACTIVE:-1:29", "F181:ACTIVE:-1:181"});
    // C200 is old enough but not ACTIVE. D31 and F181 never connected, so their creation date
    // decides.
    QTest::newRow("defaults") << all << "30"
                              << "180" << L({"A181", "D31", "F181"});
    // D31 drops out because 31 days is below the fallback of 180, while F181 stays.
    QTest::newRow("empty creation box counts 180") << all << ""
                                                   << "180" << L({"A181", "F181"});
    QTest::newRow("empty connection box counts 180") << all << "30"
                                                     << "" << L({"A181", "D31", "F181"});
    // B179 now exceeds 100 days and E29 exceeds 0. C200 stays out whatever the limits, because of
    // its status.
    QTest::newRow("short thresholds") << all << "0"
                                      << "100" << L({"A181", "B179", "D31", "E29", "F181"});
    QTest::newRow("nothing found") << L({"B179:ACTIVE:179:400"}) << "30"
                                   << "180" << QStringList();
}

void TestAppWindows::inactiveOperators()
{
    QFETCH(QStringList, operators);
    QFETCH(QString, creationBox);
    QFETCH(QString, lastConnectionBox);
    QFETCH(QStringList, listed);

    // Read once, so that all the ages are counted from the same moment.
    const TDateTime now = Now();
    for (const QString &o : operators) {
        const QStringList p = o.split(u':');
        auto c = F.FDm->DB_CreateCommand();
        c->SetSQL(u"INSERT INTO Operators (lastName, firstName, email, status, lastConnectionTimestamp, "
                  "lastConnectionTimestampDt, creationTimestamp, creationTimestampDt) "
                  "VALUES (:n, 'X', :n || '@example.org', :s, :lt, :ld, 'c', :cd)"_s);
        c->BindText("n", p[0]);
        c->BindText("s", p[1]);
        // With -1 both connection values stay unbound, which stands for an operator who never
        // connected.
        if (p[2].toInt() >= 0) {
            c->BindText("lt", u"t"_s);
            // The extra 0.01 day, about 14 minutes, makes the age 181.01 instead of exactly 181,
            // so rounding cannot turn the whole-day count into 180.
            c->BindFloat("ld", now - p[2].toInt() - 0.01);
        }
        c->BindFloat("cd", now - p[3].toInt() - 0.01);
        c->Execute();
    }
    TfrmInactiveOperators w;
    Child<QLineEdit>(&w, "edtCreationTimestamp")->setText(creationBox);
    Child<QLineEdit>(&w, "edtLastConnectionTimestamp")->setText(lastConnectionBox);
    w.bbtSearchClick();
    const TGridSheet *g = w.Grid();
    QCOMPARE(g->colCount(), 8);
    QCOMPARE(g->displayText(5, 0), u"Days since last cnx"_s);
    QStringList got;
    // Row 0 holds the titles.
    for (int r = 1; r < g->rowCount(); ++r)
        got << g->displayText(0, r);
    QCOMPARE(got, listed);
    QCOMPARE(g->fixedRows(), listed.isEmpty() ? 0 : 1);
    QCOMPARE(Child<QPushButton>(&w, "bbtCopyEMails")->isEnabled(), !listed.isEmpty());
    QCOMPARE(Child<QPushButton>(&w, "bbtSave")->isEnabled(), !listed.isEmpty());
    for (int r = 1; r < g->rowCount(); ++r) {
        const QString name = g->displayText(0, r);
        // D, E and F are the operators inserted with -1. Their connection cell is empty and the
        // day count in column 5 is 0.
        const bool never = name.startsWith(u'D') || name.startsWith(u'E') || name.startsWith(u'F');
        QCOMPARE(g->displayText(4, r).isEmpty(), never);
        QCOMPARE(g->cell(5, r).Int, never ? 0 : name.mid(1).toInt());
        // For those who never connected, the number in the name is the age since creation; the
        // others were all created 400 days ago.
        QCOMPARE(g->cell(7, r).Int, qint64(never ? name.mid(1).toInt() : 400));
    }
}

void TestAppWindows::copyEMails_data()
{
    QTest::addColumn<QStringList>("emails");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("message");
    // The blank address is skipped without leaving an empty place between separators, and the
    // third one is trimmed.
    QTest::newRow("the second has none") << L({"a@example.org", "  ", " c@example.org "})
                                         << "a@example.org;c@example.org"
                                         << "The list of e-mail addresses has been copied to the clipboard.";
    // With no address at all, the clipboard keeps what it held.
    QTest::newRow("none has one") << L({"", " "}) << "untouched"
                                  << "No e-mail address found.";
}

void TestAppWindows::copyEMails()
{
    QFETCH(QStringList, emails);
    QFETCH(QString, clipboard);
    QFETCH(QString, message);
    int i = 0;
    for (const QString &e : emails) {
        auto c = F.FDm->DB_CreateCommand();
        c->SetSQL(u"INSERT INTO Operators (lastName, firstName, email, status, creationTimestamp, "
                  "creationTimestampDt) VALUES (:n, 'X', :e, 'ACTIVE', 'c', :cd)"_s);
        c->BindText("n", u"Op%1"_s.arg(i++));
        c->BindText("e", e);
        // Created 400 days ago and never connected, so each operator is listed whether or not it
        // has an address.
        c->BindFloat("cd", Now() - 400);
        c->Execute();
    }
    // A known text, so that a clipboard left alone can be told from one that was overwritten.
    QGuiApplication::clipboard()->setText(u"untouched"_s);
    TfrmInactiveOperators w;
    w.bbtSearchClick();
    MessageDlgSetNextAnswer(QMessageBox::Ok);
    w.bbtCopyEMailsClick();
    QCOMPARE(MessageDlgTakeTexts(), QStringList{message});
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestAppWindows::operatorsExportName()
{
    F.Exec(u"INSERT INTO Operators (lastName, firstName, email, status, creationTimestamp, creationTimestampDt) "
           "VALUES ('Old', 'X', 'o@example.org', 'ACTIVE', 'c', 1)"_s);
    // A fixed clock makes the proposed name predictable. Single digits are padded: 9:03:07 becomes
    // 090307.
    AppClockSet([] { return QDateTime(QDate(2026, 6, 5), QTime(9, 3, 7)); });
    // A failing QCOMPARE returns from the function at once; the guard still puts the clock back
    // for the tests that follow.
    const auto restore = qScopeGuard([] { AppClockSet({}); });
    QTemporaryDir dir;
    TfrmInactiveOperators w;
    w.bbtSearchClick();
    SaveDialogSetNextAnswer(dir.filePath(u"ops.xlsx"_s));
    MessageDlgSetNextAnswer(QMessageBox::No);
    w.bbtSaveClick();
    QCOMPARE(SaveDialogTakeProposals(), L({"InactiveOperators_20260605_090307.xlsx"}));
    // Takes the question about opening the file off the record; its text is not under test here.
    MessageDlgTakeTexts();
    const QVector<QStringList> rows = ReadBack(dir.filePath(u"ops.xlsx"_s));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(2), u"Email"_s);
    QCOMPARE(rows[1].value(0), u"Old"_s);
}

// ---- the main window opens them ---------------------------------------------------------

void TestAppWindows::mainWindowOpens_data()
{
    QTest::addColumn<int>("tag"); // a button's tag, or minus an export entry's
    QTest::addColumn<QString>("window");
    QTest::newRow("favourites") << 12 << "TfrmFavoriteOrganizations";
    QTest::newRow("environments") << 13 << "TfrmEnvironments";
    QTest::newRow("SQL console") << 32 << "TfrmQuery";
    QTest::newRow("parameters") << 43 << "TfrmInstanceParameters";
    QTest::newRow("inactive operators, no save dialog") << -6 << "TfrmInactiveOperators";
}

void TestAppWindows::mainWindowOpens()
{
    QFETCH(int, tag);
    QFETCH(QString, window);
    // The favourites window asks for this list; the other windows in the table are opened with the
    // same route in place.
    F.FSvc->addRoute("GET", "/api/organization/list", TFakeService::jsonValue(Orgs({{1, "Alpha"}})));
    TfrmMain w;
    QString opened;
    WhenModal([&opened](QWidget *pWindow) {
        opened = QString::fromLatin1(pWindow->metaObject()->className());
        // The window must be closed here, otherwise the click() or trigger() below would not
        // return.
        pWindow->close();
    });
    if (tag > 0) {
        QPushButton *button = nullptr;
        // A button without a tag property reads as 0 and so cannot match a positive tag.
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->property("tag").toInt() == tag)
                button = b;
        QVERIFY(button && button->isEnabled());
        button->click();
    } else {
        QAction *entry = nullptr;
        // The menu entry carries its number as action data: tag -6 looks for 6.
        for (QAction *a : w.pmExport->findChildren<QAction *>())
            if (a->data().toInt() == -tag)
                entry = a;
        QVERIFY(entry);
        entry->trigger();
    }
    QCOMPARE(opened, window);
    // Opening a window must not ask for a file name, not even from the export menu.
    QVERIFY(SaveDialogTakeProposals().isEmpty());
}

void TestAppWindows::dbToolsOneLineEach()
{
    TfrmMain w;
    QAction *analyze = w.pmDbTools->findChild<QAction *>(u"mnuDbToolsAnalyze"_s);
    QVERIFY(analyze);
    MessageDlgSetNextAnswer(QMessageBox::Ok);
    analyze->trigger();
    const QStringList texts = MessageDlgTakeTexts();
    QCOMPARE(texts.size(), 1);
    // One line for the work done and one for the closing message, all in a single box.
    QCOMPARE(texts[0].split(u'\n').size(), 2);
    QVERIFY(texts[0].endsWith(u"\nStatistics gathered."_s));
}

// Supplies main() with the application object that widgets need. The .moc include follows because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestAppWindows)
#include "test_app_windows.moc"
