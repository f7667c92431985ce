/*
 * Opens the tool's main window and loads its settings from an enciphered key file. EMV_Start
 * checks that the key file exists and shows the window; the first show starts a short timer, whose
 * tick calls InitializeProgram once the event loop runs. DecodeKeyFile checks the file's form,
 * loads the passphrase, deciphers the values into members and reports each step in the memo. That
 * memo is also the log: closeEvent writes its lines to the log file.
 */
#include "mwtool/uMain_EMV.h"

#include "app/ZdkSlot.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "maintenance/uEndUserKey.h"
#include "platform/Cipher.h"
#include "platform/KnownFolders.h"
#include "ui_uMain_EMV.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSaveFile>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

const QString cCaption = u"Exceptional maintenance windows"_s;
// Stands in for the secrets in the memo, and so in the log file written from it.
const QString cMask = QString(20, u'*');

} // namespace

QString EMV_KeyFile(const QStringList &pArguments, const QString &pProgram)
{
    if (!pArguments.isEmpty())
        return pArguments.first();
    // The suffix is appended, not swapped for an existing extension: "tool.exe" gives
    // "tool.exe.key".
    return pProgram + u".key"_s;
}

QString EMV_LogFile(const QString &pProgram)
{
    const QFileInfo lProgram(pProgram);
    const QFileInfo lFolder(lProgram.absolutePath());
    // The log goes beside the program when that folder is writable, otherwise into the user's
    // state folder under the same file name.
    if (lFolder.isDir() && lFolder.isWritable())
        return lProgram.absoluteFilePath() + u".log"_s;
    return KnownFolders::stateFolder() + lProgram.fileName() + u".log"_s;
}

// Checks the form only, without deciphering: an empty line stands for an empty value, any other
// must be Base64 within Base64. The smallest accepted content, 8 bytes, gives 12 characters after
// the inner encoding and 16 after the outer. The strict option matters, as the default decoding
// skips invalid characters and would let a damaged line through.
bool EMV_CipherForm(const QByteArray &pLine)
{
    if (pLine.isEmpty())
        return true;
    const auto lOuter = QByteArray::fromBase64Encoding(pLine, QByteArray::AbortOnBase64DecodingErrors);
    if (!lOuter)
        return false;
    const auto lInner = QByteArray::fromBase64Encoding(*lOuter, QByteArray::AbortOnBase64DecodingErrors);
    return lInner && lInner.decoded.size() >= 8;
}

TfrmMainEMV::TfrmMainEMV(const QString &pKeyFile, const QString &pLogFile, QWidget *pParent)
    : QMainWindow(pParent), ui(std::make_unique<Ui::TfrmMainEMV>()), FKeyFile(pKeyFile), FLogFile(pLogFile)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_QuitOnClose);
    SendDebugClear();
    ui->memInit->clear();
    // Start-up view only; the list view comes once the initialisation succeeded.
    ui->pnlTop->hide();
    ui->pnlClient->hide();
    ui->pnlBottom->hide();
    ui->pnlClient_Init->show();
    ui->pnlBottom_Init->show();
    ui->ProgressBar->hide();
    QFont lFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lFixed.setPixelSize(19);
    ui->memInit->setFont(lFixed);
    QPalette lPalette = ui->memInit->palette();
    lPalette.setColor(QPalette::Base, Qt::black);
    lPalette.setColor(QPalette::Text, QColor(0xE7, 0xA8, 0x44));
    ui->memInit->setPalette(lPalette);

    tmrStart.setSingleShot(true);
    tmrStart.setInterval(100);
    ZdkConnect(&tmrStart, &QTimer::timeout, this, &TfrmMainEMV::tmrStartTimer);
    ZdkConnect(ui->btnClose_Init, &QPushButton::clicked, this, [this] { close(); });
    CreateListView();
}

TfrmMainEMV::~TfrmMainEMV()
{
    // The exports' narrowing is this window's: the data module reads everything again without it.
    if (TessaroITSM)
        TessaroITSM->Db_ClearOrganizationScope();
}

void TfrmMainEMV::showEvent(QShowEvent *pEvent)
{
    QMainWindow::showEvent(pEvent);
    // A window can be shown more than once, for instance after being hidden; the flag keeps the
    // initialisation to a single run.
    if (!FStarted) {
        FStarted = true;
        tmrStart.start();
    }
}

void TfrmMainEMV::tmrStartTimer()
{
    tmrStart.stop();
    InitializeProgram();
}

// The message goes into the memo before close, because closeEvent saves the memo as the log. The
// exit code set here is the one main returns.
void TfrmMainEMV::EndOnError(const QString &pMessage)
{
    AddLine(pMessage);
    MessageDlg(pMessage, mtError, QMessageBox::Ok, this);
    FExitCode = 1;
    close();
}

void TfrmMainEMV::AddLine(const QString &pLine)
{
    // Counted, not read from the document: a first line that is empty would
    // otherwise vanish into the document's own empty block.
    QTextCursor lCursor(ui->memInit->document());
    lCursor.movePosition(QTextCursor::End);
    // The first line fills the block that an empty document already has; each later one opens a
    // new block before its text.
    if (FMemoLines++ > 0)
        lCursor.insertBlock();
    lCursor.insertText(pLine);
    ui->memInit->setTextCursor(lCursor);
    ui->memInit->ensureCursorVisible();
}

QStringList TfrmMainEMV::MemoLines() const
{
    // Splitting an empty text would give one empty line, so an unused memo is told by the counter.
    if (FMemoLines == 0)
        return {};
    return ui->memInit->toPlainText().split(u'\n');
}

// Needs FPassphrase, which DecodeKeyFile loads before its first use. An empty value stays empty,
// to match the empty lines EMV_CipherForm accepts.
QString TfrmMainEMV::Decrypt(const QString &pStored) const
{
    if (pStored.isEmpty())
        return {};
    return Cipher::decrypt(pStored, FPassphrase);
}

void TfrmMainEMV::DecodeKeyFile()
{
    AddLine(u"Read file \"%1\""_s.arg(FKeyFile));
    QFile lFile(FKeyFile);
    if (!lFile.open(QIODevice::ReadOnly))
        throw EFileError(u"Cannot read the key file \"%1\": %2"_s.arg(FKeyFile, lFile.errorString()));
    // Reads at most 1 MiB, so a wrong, huge file is not pulled into memory whole.
    const QByteArray lBytes = lFile.read(1 << 20);
    lFile.close();

    // Lines are taken by position: a short key or a damaged line would shift or
    // garble a value, so both stop the start before anything is deciphered.
    QList<QByteArray> lLines = lBytes.split('\n');
    // A final line break leaves one empty piece: "a\nb\n" splits into "a", "b" and "". Only that
    // last piece is dropped, because an empty line further up is a value with its own position.
    if (!lLines.isEmpty() && lLines.last().isEmpty())
        lLines.removeLast();
    for (QByteArray &lLine : lLines)
        if (lLine.endsWith('\r'))
            lLine.chop(1);
    if (lLines.size() < cEndUserKeyLines)
        throw EKeyFileError(
            u"The key file \"%1\" is incomplete: line %2 is missing."_s.arg(FKeyFile).arg(lLines.size() + 1));
    for (int i = 0; i < cEndUserKeyLines; ++i)
        if (!EMV_CipherForm(lLines.at(i)))
            throw EKeyFileError(
                u"The key file \"%1\" is damaged: line %2 is not an enciphered value."_s.arg(FKeyFile).arg(i + 1));

    // Loaded only after the form checks have passed, and before EndUserKey_Read, whose callback
    // deciphers with it.
    FPassphrase = Cipher::loadPassphrase();
    const tyEndUserKey lKey = EndUserKey_Read(lBytes, [this](const QString &s) { return Decrypt(s); });
    // Another installation's passphrase deciphers into noise: the address shows it.
    if (!IsValidEmail(lKey.Email))
        throw EKeyFileError(
            u"The key file \"%1\" cannot be read here: line 8 does not decipher to an e-mail address (a key made by another installation?)."_s
                .arg(FKeyFile));

    AddLine(QString());
    AddLine(u"Tessaro ITSM:"_s);
    // Reset first, so fields the key does not set hold their defaults.
    FInstance = tyTessaroItsmInstance();
    FInstance.SaaS = lKey.SaaS;
    FInstance.Instance = lKey.Instance;
    FInstance.ClientID = lKey.ClientID;
    FInstance.ClientSecret = lKey.ClientSecret;
    FInstance.Username = lKey.Username;
    FInstance.Password = lKey.Password;
    AddLine(FInstance.SaaS ? u"- SaaS"_s : u"- On Premise"_s);
    AddLine(u"- Instance ....... : "_s + FInstance.Instance);
    AddLine(u"- ClientID ....... : "_s + FInstance.ClientID);
    AddLine(u"- Client Secret .. : "_s + cMask);
    AddLine(u"- API Username ... : "_s + FInstance.Username);
    AddLine(u"- API Password ... : "_s + cMask);
    FVault = tyName();
    FVault.id = lKey.VaultId;
    AddLine(QString());
    AddLine(u"Vault for passwords: "_s + QString::number(FVault.id));
    FEndUser.email = lKey.Email;
    AddLine(u"User: "_s + FEndUser.email);
    setWindowTitle(cCaption + u" - "_s + FEndUser.email);
}

void TfrmMainEMV::closeEvent(QCloseEvent *pEvent)
{
    FClosed = true;
    SendDebug(u"Save log"_s);
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the previous log whole.
    QSaveFile lLog(FLogFile);
    if (lLog.open(QIODevice::WriteOnly)) {
        // Restricted to the owner before any content is written.
        lLog.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray lBytes;
        for (const QString &lLine : MemoLines())
            lBytes += lLine.toUtf8() + "\r\n";
        lLog.write(lBytes);
        if (lLog.commit())
            KnownFolders::makePrivate(FLogFile);
        else
            SendDebugError(u"Cannot write the log \"%1\""_s.arg(FLogFile));
    } else {
        SendDebugError(u"Cannot write the log \"%1\": %2"_s.arg(FLogFile, lLog.errorString()));
    }
    // The close is accepted even when the log could not be written; the failure goes to the debug
    // output.
    pEvent->accept();
}

// Returns null when the key file is absent, which main turns into exit code 1. Otherwise the
// caller owns the window, already shown but not yet initialised.
std::unique_ptr<TfrmMainEMV> EMV_Start(const QStringList &pArguments, const QString &pProgram)
{
    const QString lKeyFile = EMV_KeyFile(pArguments, pProgram);
    if (!QFileInfo(lKeyFile).isFile()) {
        MessageDlg(u"File \u201C%1\u201D not found."_s.arg(lKeyFile), mtError, QMessageBox::Ok);
        return nullptr;
    }
    auto lWindow = std::make_unique<TfrmMainEMV>(lKeyFile, EMV_LogFile(pProgram));
    lWindow->show();
    return lWindow;
}
