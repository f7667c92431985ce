// The console window offscreen: address rule, method choice, Execute against
// the fake SAP start service on the instance's own port, Stop, saves, copy,
// the help viewer.
#include "../app/AppTestTools.h"
#include "FakeSapControl.h"
#include "app/TGridView.h"
#include "app/ZdkApplication.h"
#include "core/DbugIntf.h"
#include "platform/GridSheet.h"
#include "platform/XlsxReader.h"
#include "sapdeck/uHelp.h"
#include "sapdeck/uMain_SapDeck.h"
#include "sapdeck/uSapControl_WebMethods.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace {
// Connect types in this account. credentialsTakenAtExecute expects exactly this pair in the
// request header, and passwordNeverLeaves searches traces, clipboard and saved file for Password,
// so it must stay a text that no regular output could contain.
const QString User = QStringLiteral("tstadm");
const QString Password = QStringLiteral("Secret1!");

// Builds an expected list in one expression. Inside a QCOMPARE the parentheses of this call keep
// the commas of the braced list from being taken as separators of macro arguments.
QStringList Texts(std::initializer_list<const char *> pTexts)
{
    QStringList list;
    for (const char *text : pTexts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Filled by the hook set in initTestCase and emptied by init, so its size counts the message boxes
// of the current test function or data row only.
QStringList gBoxes;

// Compares pages by object name, so the order of the cards in the stack doesn't matter. The stack
// must hold at least one page, since currentWidget is null otherwise.
QString Card(const QStackedWidget *pCards)
{
    return pCards->currentWidget()->objectName();
}

// The sheet takes the column first and the row second, the reverse of Qt's models; swapping them
// would read the wrong cell without an error.
QStringList RowTexts(const TGridSheet *pSheet, int pRow)
{
    QStringList texts;
    for (int col = 0; col < pSheet->colCount(); ++col)
        texts.append(pSheet->displayText(col, pRow));
    return texts;
}

// Drives one window through its widgets, found by object name, so renaming a widget in the form
// breaks the tests that ask for it.
class TDeck
{
public:
    TfrmSapDeck W;
    template <class T> T *C(const char *pName) { return Child<T>(&W, pName); }
    // setText emits textChanged but not textEdited, so the address has to follow the former. The
    // check box is clicked only when its state differs, because a click toggles it.
    void Address(const QString &pHost, const QString &pNumber, bool pSsl)
    {
        C<QLineEdit>("ledtHost")->setText(pHost);
        C<QLineEdit>("ledtNr")->setText(pNumber);
        if (C<QCheckBox>("chkSecure")->isChecked() != pSsl)
            C<QCheckBox>("chkSecure")->click();
    }
    void Method(const QString &pName) { C<QLineEdit>("aseWebMethod")->setText(pName); }
    void Credentials(const QString &pUser, const QString &pPassword)
    {
        C<QLineEdit>("ledtUsername")->setText(pUser);
        C<QLineEdit>("ledtPassword")->setText(pPassword);
    }
    // The click returns after the run has ended, which is why tests read grid, memo and status
    // right behind it. A failing QVERIFY leaves only this helper; the calling test goes on.
    void Execute()
    {
        QVERIFY(C<QPushButton>("bbtExecute")->isEnabled());
        C<QPushButton>("bbtExecute")->click();
    }
    TGridSheet *Grid() { return W.Grid(); }
    QString Status() { return C<QLabel>("lblStatus")->text(); }
};

// Pads the number to two digits, so 7 is typed as "07". The empty host stands for localhost, where
// the fake listens.
void Connect(TDeck &pDeck, int pNumber, bool pSsl, const QString &pMethod)
{
    pDeck.Address(QString(), QStringLiteral("%1").arg(pNumber, 2, 10, QLatin1Char('0')), pSsl);
    pDeck.Method(pMethod);
    pDeck.Credentials(User, Password);
}

// A console on the fake of a free instance, host empty, method chosen, account typed.
class TDeckOnFake : public TDeck
{
public:
    // The window is the base class, so it exists before the server starts and outlives it. With a
    // null Server nothing is typed in; tests therefore check d.Server before they execute.
    explicit TDeckOnFake(const QString &pMethod, bool pTls = false)
        : Server(TFakeSapControlServer::onFreeInstance(pTls, Number))
    {
        if (Server)
            Connect(*this, Number, pTls, pMethod);
    }
    // Must stay declared before Server. Members are initialised in this order, and onFreeInstance
    // writes the instance number into Number while Server is being built; the other way round the
    // 0 here would overwrite it.
    int Number = 0;
    std::unique_ptr<TFakeSapControlServer> Server;
};
} // namespace

// Qt Test runs each private slot as a test. initTestCase runs once, init before every function and
// again before every data row, and a slot ending in _data supplies the rows for the one of the
// same name.
class TestSapDeckWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startState();
    void methodLists();
    void addresses_data();
    void addresses();
    void methodChoice_data();
    void methodChoice();
    void partialTextKeepsHelp();
    void changingHostHidesResult();
    void executeGrid_data();
    void executeGrid();
    void executeMemo();
    void credentialsTakenAtExecute();
    void noRoutineForUncoded();
    void unreachableHost();
    void stopMidList();
    void closeWhileRunningStops();
    void saves_data();
    void saves();
    void saveOntoUnwritableFile();
    void copy();
    void passwordNeverLeaves();
    void helpViewerSteps();
    void blankHelpOpensNothing();
};

void TestSapDeckWindow::initTestCase()
{
    TZdkApplication::SetExceptionBoxHook([](const QString &pText) { gBoxes.append(pText); });
    // Holds for every window created afterwards. stopMidList and closeWhileRunningStops depend on
    // timer events being delivered while Execute is still running.
    TfrmSapDeck::SetPumpIntervalMs(0);
}

void TestSapDeckWindow::init()
{
    gBoxes.clear();
    // Save hooks in these tests are lambdas that capture locals by reference, so one left over
    // from an earlier test would refer to variables that no longer exist.
    TfrmSapDeck::SetSaveDialog(nullptr);
}

void TestSapDeckWindow::startState()
{
    TDeck d;
    QCOMPARE(d.W.windowTitle(), QStringLiteral("Sap Deck"));
    QCOMPARE(Card(d.C<QStackedWidget>("cpInput")), QStringLiteral("ciNull"));
    QCOMPARE(Card(d.C<QStackedWidget>("cpOutput")), QStringLiteral("coNull"));
    for (const char *b : {"bbtExecute", "bbtStop", "bbtSave", "bbtCopy"})
        QVERIFY2(!d.C<QPushButton>(b)->isEnabled(), b);
    // Without a number there is no address, and without an address or a method Execute stays off.
    QVERIFY(d.C<QLineEdit>("ledtNr")->text().isEmpty());
    QCOMPARE(d.C<QLineEdit>("ledtOSExecuteTimeout")->text(), QStringLiteral("0"));
    QCOMPARE(d.C<QLineEdit>("ledtReadLogFileMaxEntries")->text(), QStringLiteral("0"));
    QVERIFY(d.C<QRadioButton>("rbAccessCheck_One")->isChecked());
    QCOMPARE(d.C<QLineEdit>("ledtPassword")->echoMode(), QLineEdit::Password);
    // Digits only, two at most.
    QTest::keyClicks(d.C<QLineEdit>("ledtNr"), QStringLiteral("a1b23"));
    // Typed key by key: a and b are refused, 1 and 2 are taken, and 3 comes after the limit of two
    // is reached.
    QCOMPARE(d.C<QLineEdit>("ledtNr")->text(), QStringLiteral("12"));
}

void TestSapDeckWindow::methodLists()
{
    TDeck d;
    const QStandardItemModel *list = d.W.MethodList();
    QStringList categories;
    QList<int> counts;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QStandardItem *item = list->item(row);
        // Headings sit in the same list as the methods and differ only in not being selectable.
        // Each heading opens a new counter and the rows below add to it, so the list has to begin
        // with a heading.
        if (!(item->flags() & Qt::ItemIsSelectable)) {
            categories.append(item->text());
            counts.append(0);
        } else {
            QVERIFY(gWM.at(WebMethodIndex(item->text())).Coded);
            ++counts.last();
        }
    }
    QCOMPARE(categories,
             Texts({"General", "ABAP Specific", "AS Java (J2EE Specific)", "ICM Specific", "Gateway Specific"}));
    // 23 methods in all. A method that becomes coded and is listed changes one of these counts.
    // The extra parentheses keep the commas of the list inside one macro argument.
    QCOMPARE(counts, (QList<int>{12, 2, 6, 2, 1}));
    const QComboBox *combo = d.C<QComboBox>("cbAccessCheck");
    QVERIFY(!combo->isEditable());
    // The access check offers uncoded methods too, and row i has to be entry i of gWM.
    QCOMPARE(combo->count(), 119);
    for (int i = 0; i < 119; ++i)
        QCOMPARE(combo->itemText(i), gWM.at(i).Name);
}

void TestSapDeckWindow::addresses_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("ssl");
    QTest::addColumn<QString>("wsdl");
    // The port is 50013 plus 100 times the instance number, or 50014 plus the same with SSL: 7
    // gives 50713, and 99 with SSL gives 59914. "7" and "07" must lead to the same address.
    QTest::newRow("empty host, 7") << ""
                                   << "7" << false << "http://localhost:50713/?wsdl";
    QTest::newRow("07") << ""
                        << "07" << false << "http://localhost:50713/?wsdl";
    QTest::newRow("99 with SSL") << ""
                                 << "99" << true << "https://localhost:59914/?wsdl";
    QTest::newRow("42 with SSL") << ""
                                 << "42" << true << "https://localhost:54214/?wsdl";
    QTest::newRow("0") << ""
                       << "0" << false << "http://localhost:50013/?wsdl";
    // Outer blanks are dropped and the host is put in lower case.
    QTest::newRow("blanks and capitals") << "  SapApp1.Example.COM "
                                         << "10" << false << "http://sapapp1.example.com:51013/?wsdl";
    QTest::newRow("no number") << "sapapp1"
                               << "" << false << "";
}

void TestSapDeckWindow::addresses()
{
    QFETCH(QString, host);
    QFETCH(QString, number);
    QFETCH(bool, ssl);
    QFETCH(QString, wsdl);
    TDeck d;
    // With a known method chosen first, the address alone decides whether Execute is enabled.
    d.Method(QStringLiteral("GetProcessList"));
    d.Address(host, number, ssl);
    QCOMPARE(d.W.WSDL(), wsdl);
    QCOMPARE(d.C<QLineEdit>("ledtWSDL")->text(), wsdl);
    QCOMPARE(d.C<QPushButton>("bbtExecute")->isEnabled(), !wsdl.isEmpty());
}

void TestSapDeckWindow::methodChoice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("help");
    // The index is the position in gWM. Blanks around a name are ignored but case is not, so the
    // lower case row finds nothing and gives -1.
    QTest::newRow("trimmed") << " GetProcessList  " << 12 << "ciNull" << false << true;
    QTest::newRow("lower case") << "getprocesslist" << -1 << "ciNull" << false << false;
    QTest::newRow("OSExecute") << "OSExecute" << 26 << "ciOSExecute" << true << true;
    QTest::newRow("ReadLogFile") << "ReadLogFile" << 28 << "ciReadLogFile" << true << true;
    QTest::newRow("AccessCheck") << "AccessCheck" << 35 << "ciAccessCheck" << false << true;
    QTest::newRow("system WP table") << "ABAPGetSystemWPTable" << 67 << "ciABAPGetSystemWPTable" << true << true;
    // Index 0 is a real match, so a test for "found" has to be index >= 0 and not index > 0.
    QTest::newRow("not coded") << "Start" << 0 << "ciNull" << false << false;
    QTest::newRow("secure, not coded") << "HACheckMaintenanceMode" << 56 << "ciNull" << true << false;
    QTest::newRow("ABAP component list") << "ABAPGetComponentList" << 73 << "ciNull" << true << true;
    QTest::newRow("no help") << "ICMGetThreadList" << 101 << "ciNull" << true << false;
}

void TestSapDeckWindow::methodChoice()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, card);
    QFETCH(bool, red);
    QFETCH(bool, help);
    TDeck d;
    d.Address(QString(), QStringLiteral("00"), false);
    d.Method(QStringLiteral("GetProcessList")); // some help shown first
    d.Method(text);
    QCOMPARE(d.W.WebMethodIndex(), index);
    QCOMPARE(Card(d.C<QStackedWidget>("cpInput")), card);
    // Execute is offered for any known name, coded or not; noRoutineForUncoded covers what happens
    // then.
    QCOMPARE(d.C<QPushButton>("bbtExecute")->isEnabled(), index >= 0);
    for (const char *label : {"ledtUsernameLabel", "ledtPasswordLabel"}) {
        // The two login labels turn red for some methods and must go back for the others.
        // GetProcessList was chosen just before, so a red label comes from the text under test.
        const QColor color = d.C<QLabel>(label)->palette().color(QPalette::WindowText);
        QCOMPARE(color == QColor(255, 0, 0), red);
    }
    // Unknown text leaves the earlier help in place, so the help column means nothing for the row
    // with index -1.
    if (index >= 0)
        QCOMPARE(d.C<QLabel>("hlblHelp")->text().isEmpty(), !help);
}

void TestSapDeckWindow::partialTextKeepsHelp()
{
    TDeck d;
    d.Address(QString(), QStringLiteral("00"), false);
    d.Method(QStringLiteral("OSExecute"));
    const QString help = d.C<QLabel>("hlblHelp")->text();
    QVERIFY(!help.isEmpty());
    // While a name is being typed it passes through unknown prefixes. The help stays for reading,
    // but the method counts as not chosen and Execute goes off at once.
    d.Method(QStringLiteral("OSExec"));
    QCOMPARE(d.C<QLabel>("hlblHelp")->text(), help);
    QVERIFY(!d.C<QPushButton>("bbtExecute")->isEnabled());
    QCOMPARE(d.W.WebMethodIndex(), -1);
}

void TestSapDeckWindow::changingHostHidesResult()
{
    TDeckOnFake d(QStringLiteral("GetProcessList"));
    QVERIFY(d.Server);
    d.Execute();
    QCOMPARE(Card(d.C<QStackedWidget>("cpOutput")), QStringLiteral("coGrid"));
    d.C<QLineEdit>("ledtHost")->setText(QStringLiteral("other"));
    QCOMPARE(Card(d.C<QStackedWidget>("cpOutput")), QStringLiteral("coNull"));
    // Hidden, not cleared; Save still saves the grid.
    QCOMPARE(d.Grid()->rowCount(), 4);
    // Four rows are the header and three processes. The grid keeps them although its card is no
    // longer shown.
    QVERIFY(d.C<QPushButton>("bbtSave")->isEnabled());
    // A marker in the clipboard: if it's still there afterwards, nothing was copied. The slot is
    // called directly, so the result doesn't depend on whether the Copy button is enabled.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    d.W.bbtCopyClick();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestSapDeckWindow::executeGrid_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestSapDeckWindow::executeGrid()
{
    QFETCH(bool, tls);
    TDeckOnFake d(QStringLiteral("J2EEGetProcessList2"), tls);
    QVERIFY(d.Server);
    d.Execute();
    QCOMPARE(Card(d.C<QStackedWidget>("cpOutput")), QStringLiteral("coGrid"));
    // The user opens the Output tab himself.
    QCOMPARE(Child<QTabWidget>(&d.W, "PageControl")->currentWidget()->objectName(), QStringLiteral("tshInput"));
    TGridSheet *grid = d.Grid();
    // One header row and two processes. Column 6 holds the state, so cell (6, 2) belongs to the
    // second process.
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->colCount(), 14);
    QCOMPARE(grid->fixedRows(), 1);
    QCOMPARE(grid->fixedCols(), 0);
    QCOMPARE(grid->displayText(6, 0), QStringLiteral("state"));
    QCOMPARE(grid->displayText(6, 2), QStringLiteral("Stopped"));
    // Red sits in the lowest byte of a TGridColor, unlike the RRGGBB order of web colours.
    QCOMPARE(grid->background(6, 2), TGridColor(0x0000FF)); // red
    QCOMPARE(grid->style(6, 2).FontColor, TGridColor(0xFFFFFF));
    // The last column is kept as a number, not as text.
    QCOMPARE(grid->cell(13, 1).Kind, tyGridKind::Integer);
    // The fixed header row is 22 pixels high, the others as the view draws them.
    auto *view = Child<TGridView>(&d.W, "AdvStringGrid");
    QCOMPARE(view->rowHeight(0), 22);
    QCOMPARE(view->rowHeight(1), view->verticalHeader()->defaultSectionSize());
    // Sized to the widest cell plus 5 pixels.
    int widest = 0;
    // The header in row 0 is measured too, and each cell with its own style, because fonts can
    // differ between rows and change the width.
    for (int row = 0; row < grid->rowCount(); ++row)
        widest = std::max(widest, TGridSheet::textWidth(grid->displayText(6, row), grid->style(6, row)));
    QCOMPARE(grid->colWidth(6), widest + 5);
    QVERIFY(d.C<QPushButton>("bbtSave")->isEnabled());
    QVERIFY(d.C<QPushButton>("bbtCopy")->isEnabled());
    QVERIFY(!d.C<QPushButton>("bbtStop")->isEnabled());
    // The warning about an unencrypted connection appears in the plain run and must be absent
    // under TLS.
    QCOMPARE(d.Status().contains(QStringLiteral("unencrypted")), !tls);
}

void TestSapDeckWindow::executeMemo()
{
    TDeckOnFake d(QStringLiteral("OSExecute"));
    QVERIFY(d.Server);
    // The blanks around the command are there on purpose: the request has to carry them unchanged,
    // while host, method name and login are trimmed.
    d.C<QLineEdit>("ledtOSExecuteCommand")->setText(QStringLiteral(" df -h "));
    d.C<QCheckBox>("tsOsExecuteAsync")->setChecked(true);
    QCOMPARE(d.C<QCheckBox>("tsOsExecuteAsync")->text(), QStringLiteral("Asynchronous"));
    d.Execute();
    QCOMPARE(Card(d.C<QStackedWidget>("cpOutput")), QStringLiteral("coMemo"));
    const QStringList lines = d.C<QPlainTextEdit>("Memo")->toPlainText().split(QLatin1Char('\n'));
    // Exit code and process id come first, then an empty line, then the command's output, which
    // fills the other four of the seven lines.
    QCOMPARE(lines.mid(0, 3), Texts({"ExitCode:0", "PID:31337", ""}));
    QCOMPARE(lines.size(), 7);
    const QByteArray body = d.Server->posts().last().Body;
    QVERIFY(body.contains("<command> df -h </command>"));
    // The check box travels as 1, not as "true".
    QVERIFY(body.contains("<async>1</async>"));
}

void TestSapDeckWindow::credentialsTakenAtExecute()
{
    TDeckOnFake d(QStringLiteral("GetVersionInfo"));
    QVERIFY(d.Server);
    // Typed with blanks, the button clicked without the focus ever leaving the edit.
    d.Credentials(QStringLiteral("  ") + User, Password + QStringLiteral(" "));
    d.Execute();
    QCOMPARE(d.Grid()->rowCount(), 3);
    // Basic authentication is the Base64 form of user:password. Blanks left in either part would
    // change the encoded text, so an exact match proves both were trimmed.
    QCOMPARE(d.Server->posts().last().header("Authorization"),
             "Basic " + (User + QLatin1Char(':') + Password).toLatin1().toBase64());
}

void TestSapDeckWindow::noRoutineForUncoded()
{
    TDeckOnFake d(QStringLiteral("Start"));
    QVERIFY(d.Server);
    d.Execute();
    // Choosing and executing an uncoded method sends nothing at all to the server, and no output
    // card opens.
    QVERIFY(d.Server->requests().isEmpty());
    QCOMPARE(Card(d.C<QStackedWidget>("cpOutput")), QStringLiteral("coNull"));
    QVERIFY(!d.C<QPushButton>("bbtSave")->isEnabled());
    QVERIFY(!d.C<QPushButton>("bbtCopy")->isEnabled());
}

void TestSapDeckWindow::unreachableHost()
{
    // The fake is started only to learn a free instance number and is destroyed at the end of the
    // block, so the console then calls a port where it no longer listens.
    int nr = 0;
    {
        auto gone = TFakeSapControlServer::onFreeInstance(false, nr);
        QVERIFY(gone);
    }
    TDeck d;
    Connect(d, nr, false, QStringLiteral("GetProcessList"));
    d.Execute();
    // After a failed call the header alone remains. It isn't fixed here, whereas a grid with data
    // below the header has one fixed row.
    QCOMPARE(d.Grid()->rowCount(), 1);
    QCOMPARE(RowTexts(d.Grid(), 0), Texts({"Name", "Description", "Textstatus", "Start time", "Elapsed time", "PID"}));
    QCOMPARE(d.Grid()->fixedRows(), 0);
    QVERIFY(d.C<QPushButton>("bbtSave")->isEnabled());
    QVERIFY(d.C<QPushButton>("bbtCopy")->isEnabled());
    // The window is never shown in this test, so isVisible would be false whatever the label's
    // state; isVisibleTo asks whether it would appear together with its window.
    QVERIFY(d.C<QLabel>("lblStatus")->isVisibleTo(&d.W));
    QVERIFY(d.Status().startsWith(QStringLiteral("GetProcessList failed: ")));
}

void TestSapDeckWindow::stopMidList()
{
    TDeckOnFake d(QStringLiteral("GetProcessList"));
    QVERIFY(d.Server);
    QByteArray xml = "<SAPControl:GetProcessListResponse xmlns:SAPControl=\"urn:SAPControl\"><process>";
    // A list this long leaves time for an event to arrive while the grid is still being filled.
    for (int i = 0; i < 500; ++i)
        xml += "<item><name>p" + QByteArray::number(i) + "</name><pid>" + QByteArray::number(i) + "</pid></item>";
    d.Server->setAnswer(QStringLiteral("GetProcessList"), xml + "</process></SAPControl:GetProcessListResponse>");
    QStringList whileRunning;
    // Queued before the run starts, the timer can fire only once events are handled inside
    // Execute. With d.W as context it is dropped if the window goes first.
    QTimer::singleShot(0, &d.W, [&] {
        for (const char *name : {"bbtExecute", "bbtSave", "bbtCopy", "bbtClose", "pnlTop", "cpInput"})
            if (d.C<QWidget>(name)->isEnabled())
                whileRunning.append(QString::fromLatin1(name));
        QVERIFY(d.C<QPushButton>("bbtStop")->isEnabled());
        d.C<QPushButton>("bbtStop")->click();
    });
    d.Execute();
    QVERIFY2(whileRunning.isEmpty(), qPrintable(whileRunning.join(QLatin1Char(','))));
    // A complete run gives 501 rows, the header and 500 processes. More than 1 and fewer than 501
    // means the stop came in the middle and the rows read so far were kept.
    QVERIFY(d.Grid()->rowCount() > 1);
    QVERIFY(d.Grid()->rowCount() < 501);
    // A stopped run is finished like a complete one: the header is fixed and the columns are
    // sized. A width above the 5 pixels of padding shows that text was measured.
    QCOMPARE(d.Grid()->fixedRows(), 1);
    QVERIFY(d.Grid()->colWidth(0) > 5);
    QVERIFY(!d.C<QPushButton>("bbtStop")->isEnabled());
    QVERIFY(d.C<QPushButton>("bbtExecute")->isEnabled());
    QVERIFY(d.C<QWidget>("pnlTop")->isEnabled());
}

void TestSapDeckWindow::closeWhileRunningStops()
{
    TDeckOnFake d(QStringLiteral("AccessCheck"));
    QVERIFY(d.Server);
    // Needed for the checks on isVisible below, which is false for a window that was never shown.
    d.W.show();
    d.C<QRadioButton>("rbAccessCheck_All")->setChecked(true);
    bool visibleAfterClose = false;
    // Closing during a run only asks for the stop. The window must still be visible right after
    // close() and disappear once the run has ended, so the state is recorded here and compared
    // after Execute.
    QTimer::singleShot(0, &d.W, [&] {
        d.W.close();
        visibleAfterClose = d.W.isVisible();
    });
    d.Execute();
    QVERIFY(visibleAfterClose);
    // A header and one row for each of the 119 methods would make 120 rows, so fewer means the
    // check was cut short.
    QVERIFY(d.Grid()->rowCount() < 120);
    QVERIFY(!d.W.isVisible());
}

void TestSapDeckWindow::saves_data()
{
    QTest::addColumn<QString>("method");
    // 1 saves a workbook, 2 a CSV file and 3 plain text, the same number that mnuSaveClick takes.
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("expected"); // empty: a workbook
    // Lines end in CR LF. Only the field with commas inside is quoted, and empty fields stay bare,
    // as in "Stopped,,,0".
    QTest::newRow("CSV") << "GetProcessList" << 2
                         << QByteArray("Name,Description,Textstatus,Start time,Elapsed time,PID\r\n"
                                       "msg_server,MessageServer,Running,2026 12 01 08:00:03,392:11:20,4242\r\n"
                                       "disp+work,Dispatcher,\"Running, Message Server connection ok, Dialog Queue "
                                       "time: 0.00 sec\",2026 12 01 08:00:04,392:11:19,4243\r\n"
                                       "igswd_mt,IGS Watchdog,Stopped,,,0\r\n");
    // Plain text ends its lines with LF and has one after the last line as well, unlike the copied
    // text in copy().
    QTest::newRow("text") << "GetLogFileList" << 3
                          << QByteArray("/usr/sap/TST/D00/work/dev_disp\n/usr/sap/TST/D00/work/available.log\n");
    QTest::newRow("xlsx") << "ListLogFiles" << 1 << QByteArray();
    QTest::newRow("xlsx with colours") << "GetProcessList" << 1 << QByteArray();
}

void TestSapDeckWindow::saves()
{
    QFETCH(QString, method);
    QFETCH(int, tag);
    QFETCH(QByteArray, expected);
    TDeckOnFake d(method);
    QVERIFY(d.Server);
    d.Execute();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("result")); // used as typed: no extension added
    QString filter;
    // Takes the place of the file dialog: it records the filter it was offered and answers with a
    // path. It captures locals, so it is valid only within this test.
    TfrmSapDeck::SetSaveDialog([&](const QString &pFilter) {
        filter = pFilter;
        return file;
    });
    // Opening the menu decides which entries show: a grid offers Excel, a memo only text. The menu
    // is closed again before the entry's slot is called directly.
    d.W.bbtSaveClick();
    auto *excel = d.W.findChild<QAction *>(QStringLiteral("mnuSaveExcel"));
    auto *text = d.W.findChild<QAction *>(QStringLiteral("mnuSaveText"));
    QCOMPARE(excel->isVisible(), tag != 3);
    QCOMPARE(text->isVisible(), tag == 3);
    d.W.findChild<QMenu *>(QStringLiteral("pmSave"))->close();
    d.W.mnuSaveClick(tag);
    QVERIFY(QFile::exists(file));
    QCOMPARE(filter, tag == 1   ? QStringLiteral("Excel file (*.xlsx)")
                     : tag == 2 ? QStringLiteral("CSV file (*.csv)")
                                : QStringLiteral("Text file (*.txt)"));
    // CSV and text are compared byte for byte, line ends included. Workbooks continue below and
    // are read back cell by cell.
    if (!expected.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
        return;
    }
    TXlsxReader reader(file);
    QCOMPARE(reader.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    // The workbook holds what the grid shows, header row, values and colours.
    TGridSheet back;
    reader.loadSheet(0, back);
    const TGridSheet *shown = d.Grid();
    QCOMPARE(back.rowCount(), shown->rowCount());
    QCOMPARE(back.colCount(), shown->colCount());
    for (int row = 0; row < shown->rowCount(); ++row)
        for (int col = 0; col < shown->colCount(); ++col) {
            QCOMPARE(back.displayText(col, row), shown->displayText(col, row));
            QCOMPARE(back.background(col, row), shown->background(col, row));
        }
    // The raw cells are read as well, because equal display texts would not show whether a value
    // was stored as a number or as text.
    QList<QVector<TXlsxCell>> rows;
    reader.readRows(0, [&rows](int, const QVector<TXlsxCell> &pCells) { rows.append(pCells); });
    if (method == QLatin1String("ListLogFiles")) {
        // 5368709120 is 5 times 1024 cubed, beyond the 4294967295 that fits in 32 bits, so a size
        // cut to 32 bits on the way would show up here.
        QCOMPARE(rows[2][1].Text, QStringLiteral("5368709120"));
        QCOMPARE(rows[2][1].Type, tyXlsxType::Number);
    }
}

void TestSapDeckWindow::saveOntoUnwritableFile()
{
    TDeckOnFake d(QStringLiteral("GetProcessList"));
    QVERIFY(d.Server);
    d.Execute();
    QTemporaryDir dir;
    // A path below a plain file can't be created on any platform, even with administrator rights,
    // which a read-only flag would not guarantee.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TfrmSapDeck::SetSaveDialog([&](const QString &) { return blocker.fileName() + QStringLiteral("/x.csv"); });
    d.W.findChild<QAction *>(QStringLiteral("mnuSaveCSV"))->trigger();
    // The failure has to reach the user as exactly one box that names the file.
    QCOMPARE(gBoxes.size(), 1);
    QVERIFY(gBoxes.first().contains(QStringLiteral("x.csv")));
}

void TestSapDeckWindow::copy()
{
    TDeckOnFake d(QStringLiteral("GetAccessPointList"));
    QVERIFY(d.Server);
    d.Execute();
    d.C<QPushButton>("bbtCopy")->click();
    // Cells are separated by tabs and every row, the last included, ends with a line feed.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Address\tPort\tProtocol\tProcess Name\tActive\n"
                                                               "10.0.0.5\t3200\tDIAG\tdisp+work\tYes\n"
                                                               "10.0.0.5\t50013\tHTTP\tsapstartsrv\tYes\n"));
    // The same window goes from a grid result to a memo result, so Copy has to follow the card now
    // shown. Memo text is copied without a closing line feed.
    d.Method(QStringLiteral("GetLogFileList"));
    d.Execute();
    d.C<QPushButton>("bbtCopy")->click();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("/usr/sap/TST/D00/work/dev_disp\n/usr/sap/TST/D00/work/available.log"));
    // Copying must not leave the memo's text marked.
    QVERIFY(!d.C<QPlainTextEdit>("Memo")->textCursor().hasSelection());
}

void TestSapDeckWindow::passwordNeverLeaves()
{
    QStringList traces;
    // The hook writes into a local list, so it has to be taken out again before the function ends.
    DbugSetCaptureHook([&traces](const tyDebugMessage &pMessage) { traces.append(pMessage.Text); });
    TDeckOnFake d(QStringLiteral("OSExecute"));
    QVERIFY(d.Server);
    d.Execute();
    d.C<QPushButton>("bbtCopy")->click();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("memo.txt"));
    TfrmSapDeck::SetSaveDialog([&](const QString &) { return file; });
    // Tag 3, because OSExecute puts its result in the memo.
    d.W.mnuSaveClick(3);
    // A refused login shows its reason, not what was typed.
    d.Credentials(User, QStringLiteral("Wrong-Secret"));
    d.Execute();
    DbugSetCaptureHook(nullptr);
    // The first run was accepted and the second refused, so the traces cover both paths. Clipboard
    // and file hold the output of the accepted run.
    QVERIFY(!traces.join(QLatin1Char('\n')).contains(Password));
    QVERIFY(!DbugLogLines().join(QLatin1Char('\n')).contains(Password));
    QVERIFY(!QApplication::clipboard()->text().contains(Password));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains(Password.toUtf8()));
    QVERIFY(!d.Status().contains(QStringLiteral("Wrong-Secret")));
    QVERIFY(!d.C<QLineEdit>("ledtWSDL")->text().contains(Password));
}

void TestSapDeckWindow::helpViewerSteps()
{
    QList<int> sizes;
    QStringList shown;
    // Runs while the viewer is open, because ShowHelp returns only after it is closed. The click
    // on bbtClose at the end is therefore what lets the test continue.
    auto step = [&](QWidget *pHelp) {
        auto *viewer = qobject_cast<TfrmHelp *>(pHelp);
        shown.append(pHelp->windowTitle() + QLatin1Char('|') +
                     Child<QTextBrowser>(pHelp, "hlblHelp")->toPlainText().trimmed());
        sizes.append(viewer->HelpPointSize());
        for (int i = 0; i < 3; ++i)
            Child<QPushButton>(pHelp, "bbtMinus")->click();
        sizes.append(viewer->HelpPointSize());
        for (int i = 0; i < 3; ++i)
            Child<QPushButton>(pHelp, "bbtPlus")->click();
        sizes.append(viewer->HelpPointSize());
        // Twelve steps down from 9 would give -3; the size has to stop at 1.
        for (int i = 0; i < 12; ++i)
            Child<QPushButton>(pHelp, "bbtMinus")->click();
        sizes.append(viewer->HelpPointSize());
        Child<QPushButton>(pHelp, "bbtClose")->click();
    };
    // Registered before ShowHelp, which blocks, and once for each opening.
    WhenModal(step, "TfrmHelp");
    // Blanks around the text are kept: the trim only decides whether anything opens.
    ShowHelp(QStringLiteral(" \r\nRuns <b>one</b> command.\r\n"));
    // Each opening starts again at 9 points.
    WhenModal(step, "TfrmHelp");
    ShowHelp(QStringLiteral("Again"));
    QCOMPARE(shown, Texts({"Help|Runs one command.", "Help|Again"}));
    // Four sizes per opening: at the start, after three steps down, after three up, and at the
    // lower limit. The fifth value is 9 although the first viewer was left at 1.
    QCOMPARE(sizes, (QList<int>{9, 6, 9, 1, 9, 6, 9, 1}));
}

void TestSapDeckWindow::blankHelpOpensNothing()
{
    TDeck d;
    d.Address(QString(), QStringLiteral("00"), false);
    d.Method(QStringLiteral("ICMGetThreadList")); // no help
    int opened = 0;
    // A viewer that opens by mistake is counted and closed, so the test fails on the count instead
    // of hanging in a modal window.
    WhenModal(
        [&opened](QWidget *pWindow) {
            ++opened;
            pWindow->close();
        },
        "TfrmHelp", 5);
    // Both ways in are tried: the double click on an empty help label and a direct call with
    // nothing but white space.
    d.W.hlblHelpDblClick();
    ShowHelp(QStringLiteral(" \r\n\t "));
    // Gives the watcher time to run before the count is checked.
    QTest::qWait(100);
    QCOMPARE(opened, 0);
    // A null string counts as blank; a single visible character between blanks does not.
    QVERIFY(HelpIsBlank(QString()));
    QVERIFY(!HelpIsBlank(QStringLiteral(" x ")));
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here;
// without it the program would not link.
QTEST_MAIN(TestSapDeckWindow)
#include "tst_sapdeck_window.moc"
