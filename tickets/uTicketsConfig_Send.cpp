// Sending: the unattended run, the test mail, and the draft for the mail program.
#include "tickets/uTicketsConfig.h"

#include "app/ZdkApplication.h"
#include "app/uFileDialogs.h"
#include "app/uLoading.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/KnownFolders.h"
#include "platform/SmtpMailer.h"
#include "tickets/uTicketsTrace.h"
#include "ui_uTicketsConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QQueue>
#include <QSaveFile>
#include <QUuid>

namespace {

// Shared by SendMail and the draft, so both ways of sending the report carry the same subject.
const QString kSubject = QStringLiteral("Tessaro ITSM tickets follow-up");

// The queue is built at the first call and lives as long as the program. It belongs to no form, so
// an answer left unused waits for the next test mail, whichever form sends it.
QQueue<QString> &InputAnswers()
{
    static QQueue<QString> answers;
    return answers;
}

// With DisplayName "Production" and Instance "main" the result is "Production (main)". An empty
// DisplayName gives just "main", without brackets.
QString InstanceName(const tyTessaroItsmInstance &pInst)
{
    return pInst.DisplayName.isEmpty() ? pInst.Instance
                                       : pInst.DisplayName + QStringLiteral(" (") + pInst.Instance + QLatin1Char(')');
}

} // namespace

// Each queued answer stands in for one input box in bbtMailTestClick, first in, first out. As long
// as one is waiting, no box is shown.
void TfrmTicketsConfig::InputSetNextAnswer(const QString &pAnswer)
{
    InputAnswers().enqueue(pAnswer);
}

QString TfrmTicketsConfig::SenderAddress()
{
    return TicketsSetting(QStringLiteral("NoReplyAddress"), QStringLiteral("no-reply@zendrak.com"));
}

// Posts FHtmlContent as it stands, with the server and the default recipients held in FSMTPserver,
// so both must be filled before the call. Nothing is checked here: the unattended run does its
// checks in MailTicketsAuto.
void TfrmTicketsConfig::SendMail()
{
    TTicketsTrace trace("SendMail");
    TLoadingScope loading(4);
    LoadingSetTitle(QStringLiteral("Sending the email"));
    tySmtpSettings settings;
    settings.Server = FSMTPserver.Server;
    settings.Port = FSMTPserver.Port;
    settings.User = FSMTPserver.UserName;
    settings.Password = FSMTPserver.Password;
    settings.UseSSL = FSMTPserver.UseSSL;
    tyMailMessage message;
    message.From = SenderAddress();
    message.Subject = kSubject;
    message.Html = FHtmlContent.join(QStringLiteral("\r\n"));
    message.To = FSMTPserver.DefaultTo;
    message.Cc = FSMTPserver.DefaultCC;
    SmtpSend(settings, message);
    // Reached only when SmtpSend returns without throwing. The trace names the server and the port
    // but leaves out the user and the password.
    SendDebug(QStringLiteral("Mail sent through %1, port %2").arg(settings.Server).arg(settings.Port));
}

// Passes silently outside the unattended run or when TessaroITSM is null. LastCallOk takes no
// argument to say which call is meant, so this has to run straight after the call named in pWhat,
// before another one is made.
void TfrmTicketsConfig::CheckCall(const QString &pWhat) const
{
    // A scheduled run must not mail a report built on a failed call as if nothing were wrong.
    if (FAuto && TessaroITSM && !TessaroITSM->LastCallOk())
        throw ERESTError(
            QStringLiteral("%1 failed on instance %2: the mail is not sent.").arg(pWhat, InstanceName(FInstance)));
}

// Checks first, works later: each throw below comes before GetTickets, so a bad configuration ends
// the run before any ticket is collected or mail sent.
void MailTicketsAuto(const QString &pFileName)
{
    TTicketsTrace trace("MailTicketsAuto");
    TfrmTicketsConfig form(frmMain);
    // Must come before the loading, because CheckCall lets failures pass while FAuto is false.
    form.FAuto = true;
    form.LoadTicketsConfig(pFileName);
    if (!TessaroITSM->ApiAccessOk())
        throw ERESTError(QStringLiteral("No access to the service for instance %1: the token was refused or the client "
                                        "id and secret are missing. The mail is not sent.")
                             .arg(InstanceName(form.FInstance)));
    if (form.FSMTPserver.Server.trimmed().isEmpty())
        throw EZdkError(
            QStringLiteral("The tickets file %1 names no SMTP server: the mail is not sent.").arg(pFileName));
    // Both lists are joined with a semicolon and tested as one, so a recipient in copy alone is
    // enough. When both are empty, only ";" is left to split and the run stops.
    if (MailSplitAddresses(form.FSMTPserver.DefaultTo + QLatin1Char(';') + form.FSMTPserver.DefaultCC).isEmpty())
        throw EZdkError(
            QStringLiteral("The tickets file %1 names no default recipient: the mail is not sent.").arg(pFileName));
    // A negative id marks an organization that was not found. A single one stops the whole run,
    // even if the others are known; an empty selection passes.
    for (const tyOrganization &o : form.FSelectedOrganizations)
        if (o.id < 0)
            throw ERESTError(QStringLiteral("The organization of the tickets file was not found on instance %1: the "
                                            "mail is not sent.")
                                 .arg(InstanceName(form.FInstance)));
    // SendMail takes the content as it finds it, so it has to stay last.
    form.GetTickets();
    form.GetTasks();
    form.GenerateMail();
    form.SendMail();
}

// Tries the values now in the edit fields, not those in FSMTPserver, so a server can be tested
// before its settings are kept.
void TfrmTicketsConfig::bbtMailTestClick()
{
    TTicketsTrace trace("bbtMailTestClick");
    const QString proposal = ui->ledtDefaultTo->text();
    QString recipient;
    if (!InputAnswers().isEmpty()) {
        recipient = InputAnswers().dequeue();
        // A null answer takes the proposed address, as a cancelled input box does below. An answer
        // that is empty but not null is kept, and ends the click at the blank test.
        if (recipient.isNull())
            recipient = proposal;
    } else {
        bool ok = false;
        recipient = QInputDialog::getText(this, QStringLiteral("SMTP gateway test"),
                                          QStringLiteral("Recipient's email"), QLineEdit::Normal, proposal, &ok);
        if (!ok)
            recipient = proposal;
    }
    if (recipient.trimmed().isEmpty())
        return;
    tySmtpSettings settings;
    settings.Server = ui->ledtServer->text();
    bool ok = false;
    settings.Port = ui->ledtPort->text().toInt(&ok);
    // Text that is no whole number, such as "" or "abc", falls back to 25, the standard SMTP port;
    // "587" is used as typed.
    if (!ok)
        settings.Port = 25;
    settings.User = ui->ledtUsername->text();
    settings.Password = ui->ledtPassword->text();
    settings.UseSSL = ui->chkSSL->isChecked();
    tyMailMessage message;
    message.From = SenderAddress();
    message.To = recipient;
    message.Subject = QStringLiteral("SMTP gateway test");
    message.Text = QStringLiteral(
        "This is an SMTP gateway test. If you can read this message, then the gateway is working correctly.");
    SmtpSend(settings, message);
    MessageDlg(QStringLiteral("Check your inbox, the email has been sent."), mtInformation, QMessageBox::Ok, this);
}

// Uses the recipients in FslMailTo and FslMailCc, where SendMail uses the defaults of the tickets
// file. No SMTP setting is needed, since the message only goes into a file.
void TfrmTicketsConfig::bbtSendWithOutlookClick()
{
    TTicketsTrace trace("bbtSendWithOutlookClick");
    // The desktop's mail program opens an unsent message: the user reviews it and sends it there.
    tyMailMessage message;
    message.From = SenderAddress();
    message.To = FslMailTo.join(QStringLiteral(", "));
    message.Cc = FslMailCc.join(QStringLiteral(", "));
    message.Subject = kSubject;
    message.Html = FHtmlContent.join(QStringLiteral("\r\n"));
    message.Draft = true;
    const QString folder = KnownFolders::stateFolder() + QStringLiteral("drafts/");
    QDir().mkpath(folder);
    QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A fresh UUID gives each draft its own name, so a second click does not overwrite a draft
    // still open in the mail program.
    const QString file = folder + QStringLiteral("tickets-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QStringLiteral(".eml");
    // Written beside its name and renamed when whole: a full disk must not leave a cut draft to be opened.
    const QByteArray data = MailBuildMessage(message);
    QSaveFile f(file);
    bool written = f.open(QIODevice::WriteOnly);
    if (written) {
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The commit runs only if every byte was accepted. After a short write it is skipped, and
        // nothing appears under the final name.
        written = f.write(data) == data.size() && f.commit();
    }
    // The size is read again from disk after the commit, so this also catches a file that was
    // reported as written but has another length.
    if (!written || QFileInfo(file).size() != data.size()) {
        // The reason is taken before the cleanup. If the write succeeded, only the size can have
        // failed the test, and QSaveFile has no error text for that.
        const QString why = written ? QStringLiteral("the file on disk is not whole") : f.errorString();
        // Cancelling drops the temporary file of an uncommitted write; the removal below deals
        // with a file that was already committed under its final name.
        f.cancelWriting();
        QFile::remove(file);
        throw EFileError(
            QStringLiteral("The message %1 could not be written (%2): no mail program is opened.").arg(file, why));
    }
    // The draft stays on disk when nothing opens it, and the message gives its path so that the
    // user can still find it.
    if (!OpenDocument(file))
        MessageDlg(QStringLiteral("No mail program could open the message %1.").arg(file), mtError, QMessageBox::Ok,
                   this);
}
