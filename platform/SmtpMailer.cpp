#include "platform/SmtpMailer.h"

#include "platform/Exceptions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <curl/curl.h>
#include <mutex>

namespace {

// One header value on one line: a line break in it would start a header of its own.
QString OneLine(const QString &pText)
{
    QString t = pText;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

bool IsAscii(const QString &pText)
{
    for (QChar c : pText)
        if (c.unicode() > 126)
            return false;
    return true;
}

QByteArray EncodedWord(const QString &pText)
{
    const QString t = OneLine(pText);
    if (IsAscii(t))
        return t.toLatin1();
    return "=?UTF-8?B?" + t.toUtf8().toBase64() + "?=";
}

QByteArray RfcDate(const QDateTime &pDate)
{
    const QDateTime d = pDate.isValid() ? pDate : QDateTime::currentDateTime();
    const int offset = d.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(d, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

QString Domain(const QString &pAddress)
{
    const QStringList a = MailSplitAddresses(pAddress);
    const qsizetype at = a.isEmpty() ? -1 : a.first().lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QStringLiteral("localhost") : a.first().mid(at + 1);
}

struct TReader
{
    QByteArray Data;
    qsizetype Pos = 0;
};

size_t ReadData(char *pBuffer, size_t pSize, size_t pCount, void *pUser)
{
    auto *r = static_cast<TReader *>(pUser);
    const qsizetype room = qsizetype(pSize * pCount);
    const qsizetype n = qMin(room, r->Data.size() - r->Pos);
    memcpy(pBuffer, r->Data.constData() + r->Pos, size_t(n));
    r->Pos += n;
    return size_t(n);
}

struct TSList
{
    curl_slist *FList = nullptr;
    ~TSList() { curl_slist_free_all(FList); }
    void add(const QByteArray &pText) { FList = curl_slist_append(FList, pText.constData()); }
};

} // namespace

QStringList MailSplitAddresses(const QString &pText)
{
    QStringList result;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (QString piece : pText.split(separators)) {
        piece = piece.trimmed();
        const qsizetype open = piece.lastIndexOf(QLatin1Char('<'));
        const qsizetype close = piece.lastIndexOf(QLatin1Char('>'));
        if (open >= 0 && close > open)
            piece = piece.mid(open + 1, close - open - 1).trimmed();
        if (!piece.isEmpty())
            result << OneLine(piece);
    }
    return result;
}

QByteArray MailQuotedPrintable(const QString &pText)
{
    QString text = pText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QList<QByteArray> lines = text.toUtf8().split('\n');
    QByteArray out;
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QByteArray &line = lines.at(l);
        QByteArray current;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line.at(i));
            const bool last = i == line.size() - 1;
            QByteArray piece;
            const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
            if (plain && !(c == '.' && current.isEmpty()))
                piece = QByteArray(1, char(c));
            else
                piece = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            if (current.size() + piece.size() > 75) {
                out += current + "=\r\n";
                current.clear();
                if (piece == ".")
                    piece = "=2E";
            }
            current += piece;
        }
        out += current;
        if (l < lines.size() - 1)
            out += "\r\n";
    }
    return out;
}

QByteArray MailBuildMessage(const tyMailMessage &pMessage)
{
    const bool html = !pMessage.Html.isEmpty();
    const QByteArray from = OneLine(pMessage.From).toUtf8();
    QByteArray m;
    m += "From: " + from + "\r\n";
    m += "Reply-To: " + from + "\r\n";
    if (!pMessage.To.trimmed().isEmpty())
        m += "To: " + OneLine(pMessage.To).toUtf8() + "\r\n";
    if (!pMessage.Cc.trimmed().isEmpty())
        m += "Cc: " + OneLine(pMessage.Cc).toUtf8() + "\r\n";
    m += "Subject: " + EncodedWord(pMessage.Subject) + "\r\n";
    m += "Date: " + RfcDate(pMessage.Date) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
         Domain(pMessage.From).toUtf8() + ">\r\n";
    if (pMessage.Draft)
        m += "X-Unsent: 1\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += QByteArray("Content-Type: ") + (html ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    m += "\r\n";
    m += MailQuotedPrintable(html ? pMessage.Html : pMessage.Text);
    m += "\r\n";
    return m;
}

void SmtpSend(const tySmtpSettings &pSettings, const tyMailMessage &pMessage)
{
    const QString where = QStringLiteral("%1, port %2").arg(pSettings.Server).arg(pSettings.Port);
    if (pSettings.Server.trimmed().isEmpty())
        throw ETransportError(QStringLiteral("No SMTP server is set: the mail is not sent."));
    if (!pSettings.UseSSL && !pSettings.User.isEmpty())
        throw ETransportError(QStringLiteral("The SMTP server %1 would receive the password in clear: tick \"SSL\" "
                                             "or leave the user name empty. The mail is not sent.")
                                  .arg(where));
    QStringList recipients = MailSplitAddresses(pMessage.To) + MailSplitAddresses(pMessage.Cc);
    if (recipients.isEmpty())
        throw ETransportError(QStringLiteral("The mail has no recipient: it is not sent."));
    const QStringList senders = MailSplitAddresses(pMessage.From);
    if (senders.isEmpty())
        throw ETransportError(QStringLiteral("The mail has no sender address: it is not sent."));

    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw ETransportError(QStringLiteral("Cannot start the SMTP client."));
    CURL *c = curl.get();
    char error[CURL_ERROR_SIZE] = {0};
    const bool implicitTls = pSettings.UseSSL && pSettings.Port == pSettings.ImplicitTlsPort;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"))
                               .arg(pSettings.Server.trimmed())
                               .arg(pSettings.Port)
                               .toUtf8();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, pSettings.ConnectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, pSettings.TimeoutMs);
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(pSettings.UseSSL ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = qgetenv("SSL_CERT_FILE");
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    const QByteArray user = pSettings.User.toUtf8();
    const QByteArray password = pSettings.Password.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray mailFrom = "<" + senders.first().toUtf8() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    TSList rcpt;
    for (const QString &r : recipients)
        rcpt.add("<" + r.toUtf8() + ">");
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.FList);
    TReader reader{MailBuildMessage(pMessage)};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadData);
    curl_easy_setopt(c, CURLOPT_READDATA, &reader);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(reader.Data.size()));

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        const QString detail = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
        const bool noConnection =
            code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_OPERATION_TIMEDOUT;
        QString text = QStringLiteral("The SMTP server %1 did not take the mail: %2");
        if (noConnection)
            text = QStringLiteral("Cannot connect to the SMTP server %1: %2");
        else if (code == CURLE_USE_SSL_FAILED)
            text = QStringLiteral("The SMTP server %1 offers no TLS: %2");
        else if (code == CURLE_LOGIN_DENIED)
            text = QStringLiteral("The SMTP server %1 refused the user name or password: %2");
        throw ETransportError(text.arg(where, detail));
    }
}
