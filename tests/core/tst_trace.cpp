/*
 * Checks the trace functions by capturing each message in a hook and comparing its text, kind and
 * command, then the bytes built from a message and the log kept in memory. Every test starts with
 * an empty prefix, an empty log and an empty list of captured messages. Entering a method indents
 * the lines that follow on the same thread, and leaving it takes the indent back. Saving writes
 * the log to a file, in a fallback folder if the requested one cannot be used, and a failing hook
 * must not disturb the caller.
 */
#include "core/DbugIntf.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

namespace {
const QChar kNbsp(0x00A0);
const QString kName = QStringLiteral("TTessaroITSM.ListOrganizations");
} // namespace

class TestTrace : public QObject
{
    Q_OBJECT

private:
    // Filled by the hook in the order of sending. Tests index into it, so an additional message
    // from a tested function shifts the positions they rely on.
    QList<tyDebugMessage> FSeen;

private slots:
    void init()
    {
        FSeen.clear();
        StartDebugWin(); // empty prefix
        SendDebugClear();
        // Installed last, so that the clear message sent just above is not captured and the tests
        // can count from zero.
        DbugSetCaptureHook([this](const tyDebugMessage &m) { FSeen << m; });
    }
    // The hook captures this object, so it is removed after each test. This also takes away the
    // throwing hook left by neverThrows().
    void cleanup() { DbugSetCaptureHook({}); }

    void texts_data();
    void texts();
    void indentation();
    void indentationPerThread();
    void payload_data();
    void payload();
    void clearAndLog();
    void saveLog();
    void saveLogFallback();
    void neverThrows();
};

// Names the function a data row calls. Rows store it as int, which Qt can hold in a test column
// without registering a new type.
enum TCall {
    cDebug, cWarning, cError, cInformation, cConfirmation, cClear, cEnter, cExit, cExitError, cSeparator,
    cBoolTrue, cBoolFalse, cInteger, cIntegerPercent, cQueryNumber, cDebugEx
};

void TestTrace::texts_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("command");

    QTest::newRow("debug") << int(cDebug) << "hello" << "hello" << int(mtCustom) << 4;
    QTest::newRow("warning") << int(cWarning) << "w" << "w" << int(mtWarning) << 4;
    QTest::newRow("error") << int(cError) << "e" << "e" << int(mtError) << 4;
    QTest::newRow("information") << int(cInformation) << "i" << "i" << int(mtInformation) << 4;
    QTest::newRow("confirmation") << int(cConfirmation) << "c" << "c" << int(mtConfirmation) << 4;
    QTest::newRow("clear") << int(cClear) << "" << QString(QChar(3)) << int(mtCustom) << 3;
    // The command is derived from the text: exactly one character U+0003 gives 3, exactly one
    // U+0007 gives 7, whichever function sent it. Anything else is 4, including the later row that
    // only begins with U+0003. The kind still follows the function called.
    QTest::newRow("U+0003 from debug") << int(cDebug) << QString(QChar(3)) << QString(QChar(3)) << int(mtCustom) << 3;
    QTest::newRow("U+0007 from error") << int(cError) << QString(QChar(7)) << QString(QChar(7)) << int(mtError) << 7;
    QTest::newRow("begins with U+0003") << int(cDebug) << QString(QChar(3)) + QStringLiteral("x")
                                        << QString(QChar(3)) + QStringLiteral("x") << int(mtCustom) << 4;
    QTest::newRow("enter") << int(cEnter) << kName << QStringLiteral("Entering") + kNbsp + kName << int(mtCustom) << 4;
    QTest::newRow("exit") << int(cExit) << kName << QStringLiteral("Exiting") + kNbsp + kName << int(mtCustom) << 4;
    // A no-break space at the end is all that sets an exit after an error apart from a normal one.
    QTest::newRow("exit after error") << int(cExitError) << kName
                                      << QStringLiteral("Exiting") + kNbsp + kName + kNbsp << int(mtCustom) << 4;
    QTest::newRow("separator") << int(cSeparator) << "" << "------------------------------" << int(mtCustom) << 4;
    QTest::newRow("boolean true") << int(cBoolTrue) << "FApiAccessOk" << "FApiAccessOk = True" << int(mtCustom) << 4;
    QTest::newRow("boolean false") << int(cBoolFalse) << "Ok" << "Ok = False" << int(mtCustom) << 4;
    QTest::newRow("integer negative") << int(cInteger) << "Count" << "Count = -5" << int(mtCustom) << 4;
    // The name is text, not a format. If the number were filled in by a second substitution, the
    // %2 inside the name would be replaced too.
    QTest::newRow("identifier with %2") << int(cIntegerPercent) << "100%2" << "100%2 = 7" << int(mtCustom) << 4;
    QTest::newRow("query number") << int(cQueryNumber) << "" << QString(QChar(2)) + QStringLiteral("SQL Log = 12")
                                  << int(mtCustom) << 4;
    QTest::newRow("debugEx kind") << int(cDebugEx) << "x" << "x" << int(mtInformation) << 4;
}

void TestTrace::texts()
{
    QFETCH(int, call);
    QFETCH(QString, argument);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(int, command);

    switch (TCall(call)) {
    case cDebug: SendDebug(argument); break;
    case cWarning: SendDebugWarning(argument); break;
    case cError: SendDebugError(argument); break;
    case cInformation: SendDebugInformation(argument); break;
    case cConfirmation: SendDebugConfirmation(argument); break;
    case cClear: SendDebugClear(); break;
    case cEnter: SendMethodEnter(argument); break;
    case cExit: SendMethodExit(argument); break;
    case cExitError: SendMethodExitError(argument); break;
    case cSeparator: SendSeparator(); break;
    case cBoolTrue: SendBoolean(argument, true); break;
    case cBoolFalse: SendBoolean(argument, false); break;
    case cInteger: SendInteger(argument, -5); break;
    case cIntegerPercent: SendInteger(argument, 7); break;
    case cQueryNumber: SendQueryNumber(12); break;
    case cDebugEx: SendDebugEx(argument, mtInformation); break;
    }
    QCOMPARE(FSeen.size(), 1);
    QCOMPARE(FSeen[0].Text, text);
    QCOMPARE(int(FSeen[0].Kind), kind);
    QCOMPARE(int(FSeen[0].Command), command);
    // Entering a method leaves this thread's prefix four blanks deep, so it is set back to empty.
    StartDebugWin();
}

void TestTrace::indentation()
{
    // The entering line is sent before the prefix grows and the leaving line after it shrinks, so
    // both stand at the same depth. Here A is at 0, B at 4, "inside" at 8, then B at 4 and A at 0
    // again.
    SendMethodEnter(QStringLiteral("A"));
    SendMethodEnter(QStringLiteral("B"));
    SendDebug(QStringLiteral("inside"));
    SendMethodExit(QStringLiteral("B"));
    SendMethodExitError(QStringLiteral("A"));
    SendMethodExit(QStringLiteral("C")); // empty prefix stays empty and the line still goes
    SendIndent();
    SendDebug(QStringLiteral("indented"));
    SendUnIndent();
    // One more than the number of indents: the prefix is already empty and stays so, which "flush"
    // then shows.
    SendUnIndent();
    SendDebug(QStringLiteral("flush"));

    QStringList texts;
    for (const tyDebugMessage &m : FSeen)
        texts << m.Text;
    const QString e = QStringLiteral("Entering") + kNbsp;
    const QString x = QStringLiteral("Exiting") + kNbsp;
    QCOMPARE(texts, QStringList({e + QStringLiteral("A"), QStringLiteral("    ") + e + QStringLiteral("B"),
                                 QStringLiteral("        inside"), QStringLiteral("    ") + x + QStringLiteral("B"),
                                 x + QStringLiteral("A") + kNbsp, x + QStringLiteral("C"),
                                 QStringLiteral("    indented"), QStringLiteral("flush")}));

    SendIndent();
    SendIndent();
    StartDebugWin(); // resets the calling thread's prefix
    SendDebug(QStringLiteral("reset"));
    QCOMPARE(FSeen.last().Text, QStringLiteral("reset"));
}

void TestTrace::indentationPerThread()
{
    // The main thread is now four blanks deep. The other thread must still start at the margin,
    // and its own indent must not add to the one here.
    SendMethodEnter(QStringLiteral("Main"));
    QString otherFirst;
    std::thread other([&] {
        SendDebug(QStringLiteral("other"));
        SendIndent();
        SendDebug(QStringLiteral("other indented"));
    });
    // Waiting here fixes the order of the captured messages and keeps the two threads from
    // appending to the list at the same time.
    other.join();
    SendDebug(QStringLiteral("main"));

    QStringList texts;
    for (const tyDebugMessage &m : FSeen)
        texts << m.Text;
    QCOMPARE(texts, QStringList({QStringLiteral("Entering") + kNbsp + QStringLiteral("Main"), QStringLiteral("other"),
                                 QStringLiteral("    other indented"), QStringLiteral("    main")}));
}

void TestTrace::payload_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The length is passed explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    QTest::newRow("empty") << 4 << int(mtCustom) << "" << QByteArray("\x04\x05\x00", 3);
    // The layout is command, kind, the text in UTF-16 with the low byte first, and one closing
    // zero byte. The literal is split because "\x01A" would be read as the single hexadecimal
    // escape 1A.
    QTest::newRow("warning A") << 4 << int(mtWarning) << "A" << QByteArray("\x04\x01" "A\x00\x00", 5);
    QTest::newRow("clear") << 3 << int(mtCustom) << QString(QChar(3)) << QByteArray("\x03\x05\x03\x00\x00", 5);
    QTest::newRow("no-break space") << 4 << int(mtError) << QString(kNbsp) << QByteArray("\x04\x02\xA0\x00\x00", 5);
    // This character takes two UTF-16 units, D83D and DE00. QString::size() counts units, so the
    // length is 2 * 2 + 3 = 7.
    QTest::newRow("outside the BMP") << 4 << int(mtCustom) << QString::fromUtf8("\xF0\x9F\x98\x80")
                                     << QByteArray("\x04\x05\x3D\xD8\x00\xDE\x00", 7);
}

void TestTrace::payload()
{
    QFETCH(int, command);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    tyDebugMessage m;
    m.Command = uint8_t(command);
    m.Kind = TMsgDlgType(kind);
    m.Text = text;
    const QByteArray p = DbugPayload(m);
    QCOMPARE(p.size(), 2 * text.size() + 3);
    QCOMPARE(p, bytes);
}

void TestTrace::clearAndLog()
{
    SendDebug(QStringLiteral("one"));
    SendIndent();
    SendDebug(QStringLiteral("two"));
    SendUnIndent();
    // The log keeps each line with the indent it was sent with. Clearing empties it and leaves no
    // entry for the clear message itself.
    QCOMPARE(DbugLogLines(), QStringList({QStringLiteral("one"), QStringLiteral("    two")}));
    SendDebugClear();
    QCOMPARE(DbugLogLines(), QStringList());
}

void TestTrace::saveLog()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zdkTessaroITSM.log"));
    // A log of an earlier run, readable by all: replaced, and owner-only since it names hosts and accounts.
    {
        // The inner block closes this file before the log is saved over it. The old content is
        // longer than the new, so a save that did not truncate would leave a tail behind.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older and longer log\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ReadOther));
    }
    SendMethodEnter(QStringLiteral("X"));
    SendQueryNumber(3);
    SendMethodExit(QStringLiteral("X"));
    SendDebugSaveLog(file);

    // Three lines of trace are followed by two messages for the save: the command U+0007, then the
    // file name as an ordinary line with command 4.
    QCOMPARE(FSeen.size(), 5);
    QCOMPARE(int(FSeen[3].Command), 7);
    QCOMPARE(FSeen[3].Text, QString(QChar(7)));
    QCOMPARE(int(FSeen[4].Command), 4);
    QCOMPARE(FSeen[4].Text, file);

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(f.readAll());
    // The query line was sent inside X, so its four blanks come before the U+0002 mark. Every
    // line, the last included, ends with a line feed.
    const QString expected = QStringLiteral("Entering") + kNbsp + QStringLiteral("X\n    ") + QChar(2)
                             + QStringLiteral("SQL Log = 3\nExiting") + kNbsp + QStringLiteral("X\n");
    QCOMPARE(content, expected);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask keeps the nine permission bits and drops the file type that st_mode also holds.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    // The save command and the file name are not part of the log.
    QCOMPARE(DbugLogLines().size(), 3);
}

void TestTrace::saveLogFallback()
{
    const QString fallback = DbugFallbackLogFolder();
    QCOMPARE(fallback, qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Zendrak/zdkTessaroITSM/"));
    // A file left by an earlier run would let the checks below pass without anything being saved.
    QFile::remove(fallback + QStringLiteral("prog.log"));

    SendDebug(QStringLiteral("kept"));
    // The folder does not exist, so the log goes to the fallback folder under the same file name.
    SendDebugSaveLog(QStringLiteral("/nonexistent-folder-for-the-test/prog.log"));

    QVERIFY(!QFile::exists(QStringLiteral("/nonexistent-folder-for-the-test/prog.log")));
    QFile f(fallback + QStringLiteral("prog.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("kept\n"));
}

void TestTrace::neverThrows()
{
    // The exception must stop inside the trace functions, because code being traced does not
    // expect one from them.
    DbugSetCaptureHook([](const tyDebugMessage &) { throw std::runtime_error("hook"); });
    SendDebug(QStringLiteral("goes on"));
    SendMethodEnter(QStringLiteral("Y"));
    SendMethodExit(QStringLiteral("Y"));
    // The lines reach the log although the hook failed each time. The last one has no indent, so
    // the prefix also went up and down as usual.
    QCOMPARE(DbugLogLines().last(), QStringLiteral("Exiting") + kNbsp + QStringLiteral("Y"));
}

// Runs with QCoreApplication, so no display is needed. The moc file is included below because a
// class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
