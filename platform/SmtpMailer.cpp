/*
 * Builds a mail as MIME text and hands it to an SMTP server through libcurl. SmtpSend() checks the
 * settings and addresses first, then has MailBuildMessage() produce the whole message in memory,
 * which ReadData() feeds to libcurl piece by piece. Headers are made as lists of uncuttable pieces
 * that FoldedHeader() joins and wraps; the body goes through MailQuotedPrintable().
 * MailParseAddresses() serves both the visible headers and the envelope, so the two name the same
 * people.
 */
#include "platform/SmtpMailer.h"

#include "platform/Exceptions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <curl/curl.h>
#include <mutex>

namespace {

// One header value on one line: a line break in it would start a header of its own.
QString OneLine(const QString &pText)
{
    // Each break character becomes a blank of its own, so CR LF leaves two.
    QString t = pText;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// Header lines are folded to stay within this width where the text allows it.
constexpr qsizetype MaxLine = 76;
// UTF-8 bytes per encoded word: "=?UTF-8?B?" + 52 Base64 characters + "?=" is 64 wide,
// so a word fits on a line with a header name or a folding blank before it.
constexpr qsizetype EncodedWordBytes = 39;

bool IsPrintableAscii(const QString &pText)
{
    // Tabs and other control characters count as not printable, so a text holding them gets
    // encoded. Empty text passes.
    for (QChar c : pText)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

// RFC 2047 words of the text, each made of whole characters and, where the text
// allows, ending after a blank: readers drop the blanks between two words, and
// some do so only where no word of the text is cut.
QList<QByteArray> EncodedWords(const QString &pText)
{
    QList<QByteArray> words;
    QByteArray chunk;
    const auto addWord = [&words](const QByteArray &pBytes) { words << "=?UTF-8?B?" + pBytes.toBase64() + "?="; };
    for (qsizetype i = 0; i < pText.size();) {
        // A surrogate pair is taken as one character; converting its halves separately would not
        // give valid UTF-8.
        const qsizetype n = pText.at(i).isHighSurrogate() && i + 1 < pText.size() ? 2 : 1;
        const QByteArray character = pText.mid(i, n).toUtf8();
        i += n;
        if (!chunk.isEmpty() && chunk.size() + character.size() > EncodedWordBytes) {
            // A blank is one byte that no multi-byte character holds: cutting after it keeps characters whole.
            const qsizetype blank = chunk.lastIndexOf(' ');
            // With 39 bytes collected and the last blank at index 30, the word takes 31 bytes and
            // 8 move on to the next. A blank at index 0 is no place to cut, as the word would hold
            // nothing else.
            qsizetype cut = blank > 0 ? blank + 1 : chunk.size();
            // When the carried rest and the new character would again pass the limit, the whole
            // chunk is used up: 39 bytes with the blank at index 1 leave 37, and a character of 4
            // bytes makes 41.
            if (chunk.size() - cut + character.size() > EncodedWordBytes)
                cut = chunk.size();
            addWord(chunk.left(cut));
            chunk = chunk.mid(cut);
        }
        chunk += character;
    }
    if (!chunk.isEmpty())
        addWord(chunk);
    return words;
}

// A piece of a header value that is never cut, and what stands before it.
struct tyHeaderPiece
{
    QByteArray Separator;
    QByteArray Text;
};

// "Name: value" and its line end; a piece that would pass the width starts a new line,
// the line break taking the place of its separator's blank (unfolding gives the blank back).
QByteArray FoldedHeader(const QByteArray &pName, const QList<tyHeaderPiece> &pPieces)
{
    QByteArray out = pName + ": ";
    qsizetype width = out.size();
    for (qsizetype i = 0; i < pPieces.size(); ++i) {
        const tyHeaderPiece &p = pPieces.at(i);
        // The first piece follows the header name directly, so its separator is dropped and it is
        // never folded.
        const QByteArray separator = i == 0 ? QByteArray() : p.Separator;
        // At width 70, the separator ", " and a text of 10 would reach 82, so the comma ends the
        // line and the text follows a blank on the next, giving width 11. A separator without a
        // blank at its end offers no place to fold.
        if (i > 0 && separator.endsWith(' ') && width + separator.size() + p.Text.size() > MaxLine) {
            out += separator.left(separator.size() - 1) + "\r\n ";
            width = 1;
        } else {
            out += separator;
            width += separator.size();
        }
        out += p.Text;
        width += p.Text.size();
    }
    return out + "\r\n";
}

// atext of RFC 5322: what a display name may hold without quotes (with blanks between).
bool IsAtomText(const QString &pText)
{
    // The blank at the end of the list is deliberate: names of several words need no quotes. Dots
    // and commas are not listed, so names with them do.
    static const QString specials = QStringLiteral("!#$%&'*+-/=?^_`{|}~ ");
    for (QChar c : pText)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || specials.contains(c))))
            return false;
    return true;
}

// Appends the text as pieces that may be folded between. The first carries the caller's separator,
// the later ones a single blank; pEncode forces encoded words even for plain ASCII.
void AddTextPieces(QList<tyHeaderPiece> &pPieces, const QString &pText, const QByteArray &pFirstSeparator,
                   bool pEncode = false)
{
    // Empty parts are kept, so two blanks in a row come back as two when the pieces are joined.
    const QStringList words = pText.split(QLatin1Char(' '));
    // Printable ASCII goes as it is, unless it could be taken for an encoded word or holds a word too long to fold.
    const bool encode =
        pEncode || !IsPrintableAscii(pText) || pText.contains(QLatin1String("=?")) ||
        std::any_of(words.cbegin(), words.cend(), [](const QString &w) { return w.size() > MaxLine - 16; });
    QByteArray separator = pFirstSeparator;
    if (encode) {
        // Blanks between encoded words are not part of the text: they go inside the words.
        for (const QByteArray &w : EncodedWords(pText)) {
            pPieces.append({separator, w});
            separator = " ";
        }
        return;
    }
    for (const QString &w : words) {
        pPieces.append({separator, w.toLatin1()});
        separator = " ";
    }
}

// Gives each address one piece, or the pieces of its name followed by the address in angle
// brackets. A name goes bare if it is plain atoms, quoted if it holds other ASCII marks, and
// encoded otherwise: a name with a comma gets quotes, one with an umlaut gets encoded words.
QList<tyHeaderPiece> AddressPieces(const QList<tyMailAddress> &pAddresses)
{
    QList<tyHeaderPiece> pieces;
    for (const tyMailAddress &a : pAddresses) {
        const QByteArray separator = pieces.isEmpty() ? QByteArray() : QByteArray(", ");
        if (a.Name.isEmpty()) {
            pieces.append({separator, a.Address.toUtf8()});
            continue;
        }
        const bool plain = IsPrintableAscii(a.Name) && !a.Name.contains(QLatin1String("=?"));
        if (plain && IsAtomText(a.Name) && a.Name.size() <= MaxLine - 16)
            pieces.append({separator, a.Name.toLatin1()});
        else if (plain && a.Name.size() <= MaxLine - 18) {
            QString quoted = a.Name;
            // Backslashes are doubled first; the other way round, those added before the quotes
            // would be doubled too.
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            pieces.append({separator, '"' + quoted.toLatin1() + '"'});
        } else // beyond ASCII, or too long for one line: encoded words, which fold
            AddTextPieces(pieces, a.Name, separator, true);
        // The address is a piece of its own, so a line can be folded between a name and its
        // address.
        pieces.append({" ", "<" + a.Address.toUtf8() + ">"});
    }
    return pieces;
}

QByteArray RfcDate(const QDateTime &pDate)
{
    // An invalid date stands for the present moment.
    const QDateTime d = pDate.isValid() ? pDate : QDateTime::currentDateTime();
    const int offset = d.offsetFromUtc() / 60;
    // Sign and digits are formed apart, so an offset of -210 minutes gives -0330. The C locale
    // below keeps day and month names English whatever the user's language.
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(d, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

QString Domain(const QString &pAddress)
{
    const QStringList a = MailSplitAddresses(pAddress);
    // Uses the last "@" of the first address; without one the Message-ID falls back to localhost.
    const qsizetype at = a.isEmpty() ? -1 : a.first().lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QStringLiteral("localhost") : a.first().mid(at + 1);
}

// The message being sent and how far libcurl has read it; Pos never passes the end of Data.
struct TReader
{
    QByteArray Data;
    qsizetype Pos = 0;
};

// Called by libcurl whenever it wants more bytes. It copies what fits and moves on; the 0 returned
// once all is read tells libcurl that the upload is complete.
size_t ReadData(char *pBuffer, size_t pSize, size_t pCount, void *pUser)
{
    auto *r = static_cast<TReader *>(pUser);
    const qsizetype room = qsizetype(pSize * pCount);
    const qsizetype n = qMin(room, r->Data.size() - r->Pos);
    memcpy(pBuffer, r->Data.constData() + r->Pos, size_t(n));
    r->Pos += n;
    return size_t(n);
}

// Owns the list for as long as the transfer needs it: libcurl keeps only the pointer and does not
// copy the entries.
struct TSList
{
    curl_slist *FList = nullptr;
    ~TSList() { curl_slist_free_all(FList); }
    void add(const QByteArray &pText) { FList = curl_slist_append(FList, pText.constData()); }
};

} // namespace

// Splits the text at separators, then takes each piece apart into name and address. "Sales, North"
// in double quotes followed by <x>; y gives two entries: address x with the name Sales, North, and
// address y without a name. Pieces without an address, such as those between two separators, are
// dropped.
QList<tyMailAddress> MailParseAddresses(const QString &pText)
{
    QList<tyMailAddress> result;
    auto add = [&result](const QString &pPiece) {
        const QString piece = OneLine(pPiece).trimmed();
        const qsizetype open = piece.lastIndexOf(QLatin1Char('<'));
        const qsizetype close = piece.lastIndexOf(QLatin1Char('>'));
        tyMailAddress a;
        // Without a proper pair of brackets the whole piece is taken as the address; its form is
        // not checked here.
        if (open >= 0 && close > open) {
            a.Address = piece.mid(open + 1, close - open - 1).trimmed();
            a.Name = piece.left(open).trimmed();
            if (a.Name.size() >= 2 && a.Name.startsWith(QLatin1Char('"')) && a.Name.endsWith(QLatin1Char('"'))) {
                const QString inner = a.Name.mid(1, a.Name.size() - 2);
                a.Name.clear();
                // Undoes the escaping that AddressPieces() applies: a backslash is dropped and the
                // character after it kept as it is.
                for (qsizetype i = 0; i < inner.size(); ++i)
                    a.Name += inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size() ? inner.at(++i) : inner.at(i);
            }
        } else
            a.Address = piece;
        if (!a.Address.isEmpty())
            result << a;
    };
    // "," and ";" separate addresses, except inside a quoted name or the angle brackets.
    QString piece;
    bool quoted = false, angle = false;
    for (qsizetype i = 0; i < pText.size(); ++i) {
        const QChar c = pText.at(i);
        if (quoted) {
            piece += c;
            // The character after a backslash is taken along unseen, so an escaped quote does not
            // end the quoted name. A quote that is never closed keeps the rest of the text in one
            // piece.
            if (c == QLatin1Char('\\') && i + 1 < pText.size())
                piece += pText.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('<'))
            angle = true;
        else if (c == QLatin1Char('>'))
            angle = false;
        else if ((c == QLatin1Char(',') || c == QLatin1Char(';')) && !angle) {
            add(piece);
            piece.clear();
            continue;
        }
        piece += c;
    }
    // The last address has no separator after it, so it is added here.
    add(piece);
    return result;
}

QStringList MailSplitAddresses(const QString &pText)
{
    QStringList result;
    for (const tyMailAddress &a : MailParseAddresses(pText))
        result << a.Address;
    return result;
}

// Encodes the UTF-8 bytes line by line into ASCII lines of at most 76 characters. Line ends come
// out as CR LF, and the last line gets none: the caller adds it.
QByteArray MailQuotedPrintable(const QString &pText)
{
    QString text = pText;
    // Brings both kinds of line end to one form, so that split() leaves no CR at the end of a
    // line.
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
            // A blank or tab at the end of a line is encoded, because mail systems may strip it
            // there. "=" starts an escape and so becomes "=3D" itself.
            const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
            // A line consisting of a single dot ends the message in SMTP, so a dot at the start of
            // a line is written as "=2E".
            if (plain && !(c == '.' && current.isEmpty()))
                piece = QByteArray(1, char(c));
            else
                piece = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // 75 characters and the "=" of the soft break make the 76 that quoted-printable
            // allows. An escape is added whole, so it is never split over two lines.
            if (current.size() + piece.size() > 75) {
                out += current + "=\r\n";
                current.clear();
                // The soft break has put this dot at the start of a line, where the test above did
                // not expect it.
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
    // When both bodies are filled the HTML one is sent and the text is left out; there is no
    // multipart message.
    const bool html = !pMessage.Html.isEmpty();
    // The sender is one address; a list in the setting gives its first.
    const QList<tyMailAddress> from = MailParseAddresses(pMessage.From).mid(0, 1);
    const QList<tyMailAddress> to = MailParseAddresses(pMessage.To);
    const QList<tyMailAddress> cc = MailParseAddresses(pMessage.Cc);
    QByteArray m;
    m += FoldedHeader("From", AddressPieces(from));
    m += FoldedHeader("Reply-To", AddressPieces(from));
    if (!to.isEmpty())
        m += FoldedHeader("To", AddressPieces(to));
    if (!cc.isEmpty())
        m += FoldedHeader("Cc", AddressPieces(cc));
    QList<tyHeaderPiece> subject;
    // The subject is the caller's free text, so line breaks are removed here; for addresses
    // MailParseAddresses() has already done so.
    AddTextPieces(subject, OneLine(pMessage.Subject), QByteArray());
    m += FoldedHeader("Subject", subject);
    m += "Date: " + RfcDate(pMessage.Date) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
         Domain(pMessage.From).toUtf8() + ">\r\n";
    if (pMessage.Draft)
        m += "X-Unsent: 1\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += QByteArray("Content-Type: ") + (html ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    // The empty line ends the headers; everything after it is body.
    m += "\r\n";
    m += MailQuotedPrintable(html ? pMessage.Html : pMessage.Text);
    m += "\r\n";
    return m;
}

// Sends one mail and returns only when the server has taken it; every failure raises
// ETransportError. The checks on settings and addresses come before any connection is opened.
void SmtpSend(const tySmtpSettings &pSettings, const tyMailMessage &pMessage)
{
    const QString where = QStringLiteral("%1, port %2").arg(pSettings.Server).arg(pSettings.Port);
    if (pSettings.Server.trimmed().isEmpty())
        throw ETransportError(QStringLiteral("No SMTP server is set: the mail is not sent."));
    if (!pSettings.UseSSL && !pSettings.User.isEmpty())
        throw ETransportError(QStringLiteral("The SMTP server %1 would receive the password in clear: tick \"SSL\" "
                                             "or leave the user name empty. The mail is not sent.")
                                  .arg(where));
    // To and Cc both go into the envelope, which alone decides who gets the mail; the headers are
    // only shown.
    QStringList recipients = MailSplitAddresses(pMessage.To) + MailSplitAddresses(pMessage.Cc);
    if (recipients.isEmpty())
        throw ETransportError(QStringLiteral("The mail has no recipient: it is not sent."));
    const QStringList senders = MailSplitAddresses(pMessage.From);
    if (senders.isEmpty())
        throw ETransportError(QStringLiteral("The mail has no sender address: it is not sent."));

    static std::once_flag once;
    // The global set-up of libcurl must not run in several threads at once, and call_once makes
    // later callers wait until it is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw ETransportError(QStringLiteral("Cannot start the SMTP client."));
    CURL *c = curl.get();
    char error[CURL_ERROR_SIZE] = {0};
    // On the implicit port TLS starts with the first byte (smtps). On any other port the
    // connection begins as plain smtp and is then raised to TLS.
    const bool implicitTls = pSettings.UseSSL && pSettings.Port == pSettings.ImplicitTlsPort;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"))
                               .arg(pSettings.Server.trimmed())
                               .arg(pSettings.Port)
                               .toUtf8();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, pSettings.ConnectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, pSettings.TimeoutMs);
    // CURLUSESSL_ALL ends the transfer when the server offers no TLS, instead of going on in
    // clear. The cast matters: the option is read as a long from a variable argument list.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(pSettings.UseSSL ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate carries the name of the server.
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
    // The first address only, the same one that MailBuildMessage() puts into From.
    const QByteArray mailFrom = "<" + senders.first().toUtf8() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    TSList rcpt;
    for (const QString &r : recipients)
        rcpt.add("<" + r.toUtf8() + ">");
    // Set after the loop, since FList is null until the first entry has been added.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.FList);
    // Has to live until curl_easy_perform() returns, because libcurl gets only its address.
    TReader reader{MailBuildMessage(pMessage)};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadData);
    curl_easy_setopt(c, CURLOPT_READDATA, &reader);
    // Upload mode makes libcurl send a mail through the read function rather than issue a mere
    // command.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(reader.Data.size()));

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        // The buffer holds the more exact text, often the server's own answer; it stays empty when
        // libcurl had nothing to add, and then the general text of the code is used.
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
        // Both values are filled in by one call, so a percent sign and digit in the server name or
        // detail is not taken for a placeholder.
        throw ETransportError(text.arg(where, detail));
    }
}
