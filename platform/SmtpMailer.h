#pragma once
// Mail by SMTP on libcurl, synchronous. TLS is always verified (system CAs,
// plus SSL_CERT_FILE when set, as for HTTPS). With UseSSL, port 465 speaks TLS
// from the first byte and any other port must offer STARTTLS; without it no
// TLS at all, and then no password is ever sent. Failures raise
// ETransportError naming server and port; nothing is sent after a failure.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct tyMailMessage
{
    QString From; // also Reply-To and the envelope sender
    QString To;   // as typed: several addresses separated by "," or ";", each "a@b" or "Name <a@b>"
    QString Cc;
    QString Subject;
    QString Html;       // the body is HTML when this is set,
    QString Text;       // else plain text
    QDateTime Date;     // now when invalid
    bool Draft = false; // "X-Unsent: 1": a message for the mail program to open and send
};

struct tySmtpSettings
{
    QString Server;
    int Port = 25;
    bool UseSSL = true;
    QString User;
    QString Password;
    int ImplicitTlsPort = 465; // the port that speaks TLS from the first byte
    long ConnectTimeoutMs = 15000;
    long TimeoutMs = 120000;
};

struct tyMailAddress
{
    QString Name; // the display name, unquoted; may be empty
    QString Address;
};

// The addresses of a recipient text: cut at "," and ";" (not inside a quoted
// name), trimmed, empties dropped; "Name <a@b>" and "\"Last, First\" <a@b>" keep their name.
QList<tyMailAddress> MailParseAddresses(const QString &pText);
// The same, the bare addresses only.
QStringList MailSplitAddresses(const QString &pText);
// Quoted-printable of UTF-8 text, CRLF line ends, soft breaks at 76; a leading
// dot is encoded so that no line of the body can end the SMTP data.
QByteArray MailQuotedPrintable(const QString &pText);
// The whole message: headers and a quoted-printable UTF-8 body, CRLF line ends.
// Address lists are written with ", "; names and subjects that are not plain
// ASCII go as RFC 2047 words; header lines are folded to at most 76 characters where they can be.
QByteArray MailBuildMessage(const tyMailMessage &pMessage);
// Sends pMessage to every address of To and Cc.
void SmtpSend(const tySmtpSettings &pSettings, const tyMailMessage &pMessage);
