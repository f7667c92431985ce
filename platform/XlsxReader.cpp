/*
 * Reads an .xlsx workbook out of its zip archive into sheet names, styles, rows of cells and
 * merged ranges. The constructor reads the relationships, the sheet list, the shared strings and
 * the styles; sheet parts are read later, on request. A sheet takes two passes: extent measures it
 * and readRows hands out its cells. extent tries the byte-wise Scan first and falls back to Walk
 * on the XML reader, and readRows uses the byte-wise FastWalk just for sheets Scan accepted. The
 * streams opened on the parts share one count of inflated bytes, and what is wrong in a workbook
 * is raised as EFileError.
 */
#include "platform/XlsxReader.h"

#include "platform/Exceptions.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <zip.h>

namespace {

// InflateInto and the ring slots of TInflateAhead both rely on this size for their buffers. The
// limits on kept bytes in Scan and FastWalk are multiples of it, so changing it moves them too: 16
// chunks are 1 MiB.
constexpr qint64 ChunkSize = 64 * 1024;

// One part of the archive read through the XML reader a chunk at a time,
// counting inflated bytes against the limits.
class TPartStream
{
public:
    // Keeps references to pLimits and pTotal, so both must outlive the stream. A failure here
    // leaves no open entry behind: the destructor does not run for a constructor that throws, and
    // FZf is still null.
    TPartStream(zip_t *pZip, zip_int64_t pIndex, const QString &pFile, const QString &pPart, const TXlsxLimits &pLimits,
                qint64 &pTotal)
        : FFile(pFile), FPart(pPart), FLimits(pLimits), FTotal(pTotal)
    {
        FZf = zip_fopen_index(pZip, zip_uint64_t(pIndex), 0);
        if (!FZf)
            Fail(QString::fromUtf8(zip_error_strerror(zip_get_error(pZip))));
    }
    ~TPartStream()
    {
        if (FZf)
            zip_fclose(FZf);
    }

    // The next token, feeding the reader whenever it runs dry. QXmlStreamReader reports missing
    // bytes as a premature end, an error it recovers from once addData brings more; any other
    // error fails the part.
    QXmlStreamReader::TokenType Next()
    {
        for (;;) {
            const auto lToken = FXml.readNext();
            // FEof ends the loop: after the last byte the same error means a document cut short,
            // and without the test a truncated part would be fed empty chunks forever.
            if (FXml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !FEof) {
                Feed();
                continue;
            }
            if (FXml.hasError())
                Fail(FXml.errorString());
            return lToken;
        }
    }
    QXmlStreamReader &Xml() { return FXml; }
    // Both halves are needed. The reader's atEnd is also true while it merely waits for more
    // bytes, so it counts only once the entry has ended. Loops over this also break on EndDocument
    // themselves.
    bool AtEnd() const { return FXml.atEnd() && FEof; }

    // The text content of the current element, its children's text included.
    QString ElementText()
    {
        QString lText;
        // Starts at 1 because the caller has just read the start tag. "<v>a<x>b</x></v>" runs 1,
        // 2, 1, 0 and gives "ab", leaving the reader on the element's own end tag.
        int lDepth = 1;
        while (lDepth > 0) {
            const auto t = Next();
            if (t == QXmlStreamReader::StartElement)
                ++lDepth;
            else if (t == QXmlStreamReader::EndElement)
                --lDepth;
            else if (t == QXmlStreamReader::Characters) {
                lText += FXml.text();
                // Tested while the text grows, so a text over the limit stops early instead of
                // being collected whole first.
                CheckText(lText.size());
            }
            else if (t == QXmlStreamReader::EndDocument || t == QXmlStreamReader::Invalid)
                Fail(QStringLiteral("unexpected end of the part"));
        }
        return lText;
    }
    // Moves to the end tag of the element whose start tag was just read, by the same depth count
    // as ElementText. Its text is dropped, so no length limit applies to it.
    void Skip()
    {
        int lDepth = 1;
        while (lDepth > 0) {
            const auto t = Next();
            if (t == QXmlStreamReader::StartElement)
                ++lDepth;
            else if (t == QXmlStreamReader::EndElement)
                --lDepth;
            else if (t == QXmlStreamReader::EndDocument || t == QXmlStreamReader::Invalid)
                Fail(QStringLiteral("unexpected end of the part"));
        }
    }
    [[noreturn]] void Fail(const QString &pWhy) const
    {
        // The three texts go in through one arg call: a "%2" inside a file name is then left as it
        // is and not taken for a place marker.
        throw EFileError(QStringLiteral("The workbook \"%1\" cannot be read (%2: %3)").arg(FFile, FPart, pWhy));
    }
    void CheckText(qint64 pChars) const
    {
        // The length is in UTF-16 units, as QString counts: a character beyond the basic plane
        // counts as two.
        if (pChars > FLimits.MaxCellChars)
            Fail(QStringLiteral("a text longer than %1 characters").arg(FLimits.MaxCellChars));
    }

    // The next inflated bytes of the part, counted against the limits; empty at its end.
    QByteArray Inflate()
    {
        QByteArray lBuf(ChunkSize, Qt::Uninitialized);
        lBuf.truncate(InflateInto(lBuf.data()));
        return lBuf;
    }
    // The same into pTo, which holds ChunkSize bytes; how many came, 0 at the end.
    qsizetype InflateInto(char *pTo)
    {
        // libzip may deliver fewer bytes than asked for. Zero is the end of the entry and a
        // negative number an error, whose text belongs to the entry and not to the archive.
        const zip_int64_t n = zip_fread(FZf, pTo, zip_uint64_t(ChunkSize));
        if (n < 0)
            Fail(QString::fromUtf8(zip_error_strerror(zip_file_get_error(FZf))));
        if (n == 0)
            return 0;
        // Counted after the read, so a part is stopped at most one chunk, 65536 bytes, past its
        // limit. The total is the reader's own and runs on from part to part.
        FRead += n;
        FTotal += n;
        if (FRead > FLimits.MaxEntryBytes)
            Fail(QStringLiteral("the part inflates beyond %1 bytes").arg(FLimits.MaxEntryBytes));
        if (FTotal > FLimits.MaxTotalBytes)
            Fail(QStringLiteral("the workbook inflates beyond %1 bytes").arg(FLimits.MaxTotalBytes));
        return qsizetype(n);
    }
    // Takes back what this stream counted, for a part read again from the start.
    void Forget()
    {
        // Scan calls this before Walk opens the same part again; otherwise the abandoned attempt
        // would count against MaxTotalBytes as well. Clearing FRead keeps a second call from
        // subtracting twice.
        FTotal -= FRead;
        FRead = 0;
    }

private:
    // One chunk from the archive to the XML reader. An empty chunk can mean only the end of the
    // entry, since InflateInto raises on errors.
    void Feed()
    {
        const QByteArray lBuf = Inflate();
        if (lBuf.isEmpty()) {
            FEof = true;
            FXml.addData(QByteArray()); // lets the reader report a truncated document
            return;
        }
        FXml.addData(lBuf);
    }

    QString FFile;
    QString FPart;
    // This and FTotal belong to the reader's tyImpl, which sits on the heap and does not move
    // while streams refer to it.
    const TXlsxLimits &FLimits;
    qint64 &FTotal;
    zip_file_t *FZf = nullptr;
    QXmlStreamReader FXml;
    qint64 FRead = 0;
    // Set by Feed alone. A stream drained through InflateInto, as TInflateAhead does, leaves it
    // false, so AtEnd says nothing there.
    bool FEof = false;
};

// A part's inflated chunks, made on a thread of its own a few chunks ahead of
// the reader, so that inflating and reading the bytes overlap. The chunks and
// any failure come in the order and at the place TPartStream::Inflate gives
// them. They pass through a fixed ring of buffers: memory stays flat however
// long the part, and the inflating thread writes into memory it used before.
// Nothing else may use the archive while one of these runs.
class TInflateAhead
{
public:
    explicit TInflateAhead(TPartStream &pStream) : FStream(pStream), FThread([this] { Run(); }) {}
    // Joins before the members go, since destroying a joinable std::thread ends the program. Users
    // declare this object after the stream it reads, so that it is destroyed first, also when an
    // exception unwinds them.
    ~TInflateAhead() { Stop(); }
    TInflateAhead(const TInflateAhead &) = delete;
    TInflateAhead &operator=(const TInflateAhead &) = delete;

    // Appends the next chunk to pBuf; false at the part's end. Raises what inflating it raised.
    bool AppendTo(QByteArray &pBuf)
    {
        // The lock covers only the counters and flags; the copying of a chunk below runs without
        // it, so the inflating thread can go on meanwhile.
        std::unique_lock lLock(FLock);
        // An empty ring is waited on until several chunks stand ready: a
        // wake-up per chunk would cost about as much as inflating it.
        if (FCount == 0)
            FChanged.wait(lLock, [this] { return FCount >= Batch || FDone; });
        // Still empty after the wait means the thread is done. Chunks filled before a failure are
        // thus handed out first, and the failure comes exactly where the reader would have met it.
        // A further call gives the same answer again.
        if (FCount == 0) {
            if (FError)
                std::rethrow_exception(FError);
            return false;
        }
        // The slot stays the reader's own until FCount goes down, because the other thread writes
        // only behind the filled ones. That is what allows the copy without the lock.
        const tySlot &lSlot = FSlots[FHead];
        lLock.unlock();
        pBuf.append(lSlot.Data.get(), lSlot.Size); // the inflater leaves a filled slot alone
        lLock.lock();
        FHead = (FHead + 1) % Slots;
        // True just when the count falls from 17 to 16, as 16 + 16 == 32. The inflater sleeps only
        // on a full ring, and the count falls one at a time, so this value cannot be jumped over
        // and one wake-up is enough.
        const bool lWake = --FCount + Batch == Slots; // the inflater waits for this
        lLock.unlock();
        if (lWake)
            FChanged.notify_all();
        return true;
    }
    // Ends the thread; the stream is the caller's alone again.
    void Stop()
    {
        {
            // Set under the lock, or the thread could test the flag, miss the notification and
            // then go to sleep for good.
            const std::lock_guard lLock(FLock);
            FStop = true;
        }
        FChanged.notify_all();
        // False after a first Stop, so the destructor may follow an explicit call. Once joined,
        // the byte counts the thread wrote are visible to the caller.
        if (FThread.joinable())
            FThread.join();
    }

private:
    // With 64 KiB to a slot the ring holds at most 2 MiB.
    static constexpr size_t Slots = 32;
    // Half the ring. The reader waits for this many filled slots and the inflater for this many
    // free ones; a Batch above Slots would leave both conditions unreachable.
    static constexpr size_t Batch = 16;
    struct tySlot
    {
        // Made when the slot is first used and kept afterwards, so a short part pays only for the
        // slots it reaches.
        std::unique_ptr<char[]> Data;
        qsizetype Size = 0;
    };

    // The thread's loop: wait for room, inflate into a free slot without the lock, then publish it
    // under the lock. It leaves at the part's end, at a failure or when told to stop.
    void Run()
    {
        for (;;) {
            size_t lAt = 0;
            {
                std::unique_lock lLock(FLock);
                // Sleeps only when all 32 slots are filled, and then until 16 are free, so that
                // the two threads do not wake each other for single chunks.
                if (FCount == Slots)
                    FChanged.wait(lLock, [this] { return FCount + Batch <= Slots || FStop; });
                if (FStop)
                    return;
                // The slot behind the last filled one, wrapping round: FHead 30 with 5 filled
                // slots gives 35 % 32 = 3.
                lAt = (FHead + FCount) % Slots; // free: the reader takes only filled slots
            }
            tySlot &lSlot = FSlots[lAt];
            if (!lSlot.Data)
                lSlot.Data = std::make_unique<char[]>(size_t(ChunkSize));
            qsizetype n = 0;
            std::exception_ptr lError;
            // An exception leaving the thread function would end the program, so it is stored and
            // raised again by AppendTo on the reader's thread.
            try {
                n = FStream.InflateInto(lSlot.Data.get());
            } catch (...) {
                lError = std::current_exception();
            }
            const bool lEnd = lError || n == 0;
            bool lWake = lEnd;
            {
                const std::lock_guard lLock(FLock);
                // An end or a failure adds no slot; it only sets the flags, which the reader looks
                // at once the filled slots are used up.
                if (lEnd) {
                    FError = lError;
                    FDone = true;
                } else {
                    lSlot.Size = n;
                    // Only the step from 15 to 16 notifies, the point a waiting reader's condition
                    // turns true. A part with fewer chunks wakes it through lEnd instead.
                    lWake = ++FCount == Batch; // the reader waits for this
                }
            }
            if (lWake)
                FChanged.notify_all();
            if (lEnd)
                return;
        }
    }

    TPartStream &FStream;
    std::mutex FLock;
    std::condition_variable FChanged;
    tySlot FSlots[Slots];
    size_t FHead = 0;  // the next filled slot
    size_t FCount = 0; // filled slots
    // Null at an ordinary end. Written together with FDone under the lock, so a reader that sees
    // FDone sees the error too.
    std::exception_ptr FError;
    bool FDone = false;
    bool FStop = false;
    std::thread FThread; // last: starts once the fields above are made
};

// The built-in formats that show a date or a time: 14 to 22, 45 to 47 and the
// East Asian 27 to 36 and 50 to 58. 48 is scientific, 49 text.
bool IsBuiltinDate(int pId)
{
    return (pId >= 14 && pId <= 22) || (pId >= 27 && pId <= 36) || (pId >= 45 && pId <= 47) ||
           (pId >= 50 && pId <= 58);
}

// Built-in formats of a time without a date.
bool IsBuiltinTime(int pId)
{
    // Asked only for ids IsBuiltinDate accepted. 22 is left out since it shows a date along with
    // the time, and the East Asian ids keep the date form.
    return (pId >= 18 && pId <= 21) || (pId >= 45 && pId <= 47);
}

// A custom format shows a date or time when it holds d, m, y, h or s outside quotes and brackets.
bool IsDateFormat(const QString &pCode)
{
    // "yyyy-mm" is a date by its first letter, while "0\" days\"" without the backslashes,
    // "[Red]0" and "\\d0" with one backslash are not: the d stands in quotes, in brackets or
    // behind an escape. "[h]:mm" is recognised by the m outside the brackets.
    bool lQuoted = false;
    int lBracket = 0;
    for (qsizetype i = 0; i < pCode.size(); ++i) {
        const QChar c = pCode[i];
        if (c == u'"')
            lQuoted = !lQuoted;
        else if (lQuoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[')
            ++lBracket;
        else if (c == u']')
            lBracket = std::max(0, lBracket - 1);
        else if (lBracket == 0 && QStringLiteral("dmyhsDMYHS").contains(c))
            return true;
    }
    return false;
}

// A date format that shows hours or seconds but no day or year.
bool IsTimeFormat(const QString &pCode)
{
    // "hh:mm" is a time; "dd.mm.yyyy hh:mm" ends at its first d as none; "mmm" has neither h nor s
    // and stays a date. Minutes and months share a letter, so m alone decides nothing.
    bool lQuoted = false, lTime = false;
    int lBracket = 0;
    for (qsizetype i = 0; i < pCode.size(); ++i) {
        const QChar c = pCode[i].toLower();
        if (c == u'"')
            lQuoted = !lQuoted;
        else if (lQuoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[')
            ++lBracket;
        else if (c == u']')
            lBracket = std::max(0, lBracket - 1);
        else if (lBracket == 0 && (c == u'd' || c == u'y'))
            return false;
        else if (c == u'h' || c == u's')
            lTime = true; // "[h]" counts too
    }
    return lTime;
}

// The width of a code made of zeros alone: "00000" gives 5, so that 42 can be shown as "00042".
// "0.00", "#,##0" and an empty code give 0, which means no padding.
int ZeroPadWidth(const QString &pCode)
{
    if (pCode.isEmpty())
        return 0;
    for (const QChar c : pCode)
        if (c != u'0')
            return 0;
    return int(pCode.size());
}

// Takes the last six hex digits, so alpha is ignored, and swaps red and blue: "FFFF8000" has red
// FF, green 80 and blue 00 and becomes 0x0080FF. Fewer than six digits or a non-hex digit gives
// GridNoColor.
TGridColor ArgbToBgr(const QString &pArgb)
{
    bool lOk = false;
    const uint v = QStringView(pArgb).right(6).toUInt(&lOk, 16);
    if (!lOk || pArgb.size() < 6)
        return GridNoColor;
    return TGridColor(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

// A day serial as a date, with the time added when it is not midnight. Day 0 is 1899-12-30: 45292
// gives "2024-01-01" and 45292.5 gives "2024-01-01 12:00:00".
QString FormatDaySerial(double pSerial)
{
    // Rounded before day and time are split: a serial a hair below midnight then carries into the
    // next day and cannot show an hour 24.
    const qint64 lMs = qint64(std::llround(pSerial * 86400000.0));
    // Rounds down for negative serials too, where plain division would round towards zero. -0.25
    // is -21600000 ms: the day becomes -1 and the rest 64800000 ms, 18:00 on 1899-12-29.
    const qint64 lDays = lMs >= 0 ? lMs / 86400000 : -((-lMs + 86399999) / 86400000);
    const qint64 lRest = lMs - lDays * 86400000;
    const QDate lDate = QDate(1899, 12, 30).addDays(lDays);
    QString lText = lDate.toString(QStringLiteral("yyyy-MM-dd"));
    if (lRest != 0) {
        const qint64 s = lRest / 1000;
        lText += QStringLiteral(" %1:%2:%3")
                     .arg(s / 3600, 2, 10, QLatin1Char('0'))
                     .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(s % 60, 2, 10, QLatin1Char('0'));
    }
    return lText;
}

// A time of day as "HH:mm:ss", whatever whole days the serial holds.
QString FormatTimeSerial(double pSerial)
{
    // 1.75 is 151200 seconds, which leaves 64800 and reads "18:00:00". The remainder of a negative
    // serial is negative in C++, hence the added day below.
    qint64 s = qint64(std::llround(pSerial * 86400.0)) % 86400;
    if (s < 0)
        s += 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Every whole number a double holds exactly is given in full digits.
constexpr double kExactWhole = 9007199254740992.0; // 2^53

QString FormatNumber(double v)
{
    // 1e15 gives "1000000000000000" and not an exponent. The bound also keeps the cast inside
    // qint64; fractions and larger values get the shortest digits that read back as the same
    // double.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) <= kExactWhole)
        return QString::number(qint64(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Characters XML cannot carry are written "_xHHHH_"; "_x005F_" is an escaped
// underscore, so "_x005F_x000D_" reads "_x000D_".
QString DecodeEscapes(const QString &pText)
{
    // Most texts hold no "_x" and return here without a copy being built.
    qsizetype i = pText.indexOf(QLatin1StringView("_x"));
    if (i < 0)
        return pText;
    QString lOut;
    lOut.reserve(pText.size());
    qsizetype lFrom = 0;
    // An escape is seven characters long, so one that would run past the end is left as plain
    // text.
    for (; i >= 0 && i + 7 <= pText.size(); i = pText.indexOf(QLatin1StringView("_x"), i)) {
        bool lOk = pText[i + 6] == u'_';
        ushort lCode = 0;
        for (qsizetype k = i + 2; lOk && k < i + 6; ++k) {
            const char16_t c = pText[k].unicode();
            const int h = c >= u'0' && c <= u'9' ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                   : -1;
            lOk = h >= 0;
            lCode = ushort(lCode * 16 + h);
        }
        if (!lOk) {
            // No escape here: goes on one character later, and the text stays in the stretch that
            // is copied at the next escape or at the end.
            ++i;
            continue;
        }
        lOut += QStringView(pText).mid(lFrom, i - lFrom);
        lOut += QChar(lCode);
        // Steps over the whole escape, so a decoded underscore cannot start a new one: in
        // "_x005F_x000D_" the search resumes at "x000D_" and finds nothing more.
        i += 7;
        lFrom = i;
    }
    lOut += QStringView(pText).mid(lFrom);
    return lOut;
}

// The archive path of a relationship target, seen from the directory pBase.
// "worksheets/sheet1.xml" from "xl" gives "xl/worksheets/sheet1.xml", "../a.xml" gives "a.xml",
// and a leading "/" starts from the root.
QString ResolvePart(const QString &pBase, const QString &pTarget)
{
    if (pTarget.startsWith(u'/'))
        return pTarget.mid(1);
    QStringList lParts = pBase.split(u'/', Qt::SkipEmptyParts);
    for (const QString &p : pTarget.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u"..") {
            // A ".." at the root is dropped, so the result cannot climb out of the archive's root.
            if (!lParts.isEmpty())
                lParts.removeLast();
        } else if (p != u".")
            lParts.append(p);
    }
    return lParts.join(u'/');
}

// Where the byte pWhat first stands in [pFrom, pEnd), or nullptr. The stretches
// between a sheet's tags are short: a loop finds them before memchr would start.
inline const char *FindByte(const char *pFrom, const char *pEnd, char pWhat)
{
    for (int k = 0; k < 32 && pFrom < pEnd; ++k, ++pFrom)
        if (*pFrom == pWhat)
            return pFrom;
    // pFrom has moved on by then, so memchr starts where the loop stopped. An empty range gives
    // nullptr without a call.
    return pFrom < pEnd ? static_cast<const char *>(std::memchr(pFrom, pWhat, size_t(pEnd - pFrom))) : nullptr;
}

// Whether pText is the literal pWhat: inline, as the tags of a sheet are compared millions of times.
template <size_t N> inline bool Is(QByteArrayView pText, const char (&pWhat)[N])
{
    // N counts the literal's closing zero, hence N - 1 characters.
    if (pText.size() != qsizetype(N - 1))
        return false;
    for (size_t k = 0; k + 1 < N; ++k)
        if (pText[qsizetype(k)] != pWhat[k])
            return false;
    return true;
}

// Bytes without the blanks around them, as QByteArrayView::trimmed takes them;
// inline, as every cell value passes here.
inline QByteArrayView TrimBlanks(QByteArrayView pText)
{
    const auto lBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype b = 0, e = pText.size();
    while (b < e && lBlank(pText[b]))
        ++b;
    while (e > b && lBlank(pText[e - 1]))
        --e;
    return pText.sliced(b, e - b);
}

// Whether the bytes read as themselves in XML text: no reference, no line end to make "\n".
inline bool Literal(QByteArrayView pText)
{
    // Lets callers take an attribute's bytes as they stand and skip AppendText. An empty view
    // passes.
    for (const char c : pText)
        if (c == '&' || c == '\r')
            return false;
    return true;
}

// Whether the name pA is the bytes pB.
inline bool Same(const std::string &pA, QByteArrayView pB)
{
    // Two empty names are equal without memcmp, which must not be given the null pointer an empty
    // view may hold.
    return qsizetype(pA.size()) == pB.size() && (pA.empty() || std::memcmp(pA.data(), pB.data(), pA.size()) == 0);
}

// What a byte is to the markup scanner: one table look-up instead of a chain of compares.
enum : uint8_t { kBlank = 1, kSlash = 2, kGt = 4, kEq = 8, kColon = 16 };
// Built at compile time. The classes are single bits, so one test can ask for several, such as
// blank, "/" or ">" as the end of a name.
constexpr std::array<uint8_t, 256> kByteClass = [] {
    std::array<uint8_t, 256> t{};
    t[' '] = t['\t'] = t['\r'] = t['\n'] = kBlank;
    t['/'] = kSlash;
    t['>'] = kGt;
    t['='] = kEq;
    t[':'] = kColon;
    return t;
}();
inline uint8_t ByteClass(char c)
{
    // Without the cast a byte above 0x7F would be a negative index where char is signed.
    return kByteClass[static_cast<unsigned char>(c)];
}

// The four blanks of XML only, narrower than TrimBlanks, which also takes vertical tab and form
// feed.
inline bool IsXmlSpace(char c)
{
    return ByteClass(c) & kBlank;
}

// One markup construct of a sheet part as both byte-wise passes read it, from
// b[i] == '<' in the bytes b[0..n). A construct the bytes end inside is Cut:
// the caller keeps it and reads on with the next chunk.
struct tyMarkup
{
    // Cut is the starting value, so ReadMarkup can return at any point where the bytes run out.
    enum tyKind { Cut, Declaration, Comment, CData, DocType, EndTag, StartTag, Bad } Kind = Cut;
    qsizetype End = -1;  // one past the construct; unknown for Cut and DocType
    // A view into the caller's buffer, like Local below: good until that buffer is changed.
    // FastWalk therefore copies the names it must remember.
    QByteArrayView Name;  // a tag's name
    QByteArrayView Local; // the same without its namespace prefix
    bool Empty = false;  // a start tag closed by "/>"
};

// pAttribute(name, value) gets a start tag's attributes in order, also those of
// a tag that turns out cut (the caller then drops them). Bad: a start tag that
// is not well-formed (an attribute without "=" or quotes, a "/" not before ">").
template <typename Fn> tyMarkup ReadMarkup(const char *b, qsizetype n, qsizetype i, Fn pAttribute)
{
    // Decides by the byte after "<" and then reads to the construct's end. It keeps no state
    // between calls: a cut construct is read again from its "<" once more bytes are there.
    tyMarkup m;
    // Ends at the first pWhat from pFrom on.
    const auto lEndsAt = [&](tyMarkup::tyKind pKind, const char *pWhat, qsizetype pFrom) {
        // Keeps the length n - pFrom from going negative.
        pFrom = std::min(pFrom, n);
        const qsizetype k = QByteArrayView(b + pFrom, n - pFrom).indexOf(QByteArrayView(pWhat));
        if (k >= 0) {
            m.Kind = pKind;
            // The search begins behind the opening mark, so "<!-->" does not count as a closed
            // comment, and a ">" inside a comment or CDATA section ends nothing.
            m.End = pFrom + k + qsizetype(std::strlen(pWhat));
        }
        return m;
    };
    if (n - i < 2)
        return m;
    if (b[i + 1] == '?')
        return lEndsAt(tyMarkup::Declaration, "?>", i + 2);
    if (b[i + 1] == '!') {
        // "<![CDATA[" is nine bytes long; with fewer at hand it cannot be told from a document
        // type, so the caller brings more first.
        if (n - i < 9)
            return m;
        if (QByteArrayView(b + i, 4) == "<!--")
            return lEndsAt(tyMarkup::Comment, "-->", i + 4);
        if (QByteArrayView(b + i, 9) == "<![CDATA[")
            return lEndsAt(tyMarkup::CData, "]]>", i + 9);
        // Whatever else starts with "<!" ends up here. End stays -1, as both callers stop at this
        // kind.
        m.Kind = tyMarkup::DocType;
        return m;
    }
    if (b[i + 1] == '/') {
        // For "</x:row >" Name becomes "x:row" and Local "row": the name ends at the first blank
        // and Local starts behind the last colon.
        const char *lGt = FindByte(b + i + 2, b + n, '>');
        if (lGt) {
            m.Kind = tyMarkup::EndTag;
            m.End = lGt - b + 1;
            const char *e = b + i + 2, *lLocal = e;
            for (; e < lGt && !IsXmlSpace(*e); ++e)
                if (*e == ':')
                    lLocal = e + 1;
            m.Name = QByteArrayView(b + i + 2, e - (b + i + 2));
            m.Local = QByteArrayView(lLocal, e - lLocal);
        }
        return m;
    }
    qsizetype q = i + 1, lLocal = i + 1;
    for (; q < n; ++q) {
        const uint8_t c = ByteClass(b[q]);
        if (c & (kBlank | kSlash | kGt))
            break;
        if (c & kColon)
            lLocal = q + 1;
    }
    m.Name = QByteArrayView(b + i + 1, q - (i + 1));
    m.Local = QByteArrayView(b + lLocal, q - lLocal);
    for (;;) {
        while (q < n && IsXmlSpace(b[q]))
            ++q;
        if (q >= n)
            return m;
        if (b[q] == '>') {
            m.Kind = tyMarkup::StartTag;
            m.End = q + 1;
            return m;
        }
        // The next byte decides between "/>" and a malformed tag, so a "/" at the very end of the
        // bytes is Cut and not Bad.
        if (b[q] == '/') {
            if (q + 1 >= n)
                return m;
            m.Kind = b[q + 1] == '>' ? tyMarkup::StartTag : tyMarkup::Bad;
            m.Empty = true;
            m.End = q + 2;
            return m;
        }
        const qsizetype a = q;
        while (q < n && !(ByteClass(b[q]) & (kBlank | kEq | kGt | kSlash)))
            ++q;
        const QByteArrayView lAttr(b + a, q - a);
        while (q < n && IsXmlSpace(b[q]))
            ++q;
        if (q >= n)
            return m;
        // "<c r>" arrives here with ">" where "=" belongs, and "<c =\"1\">" without the
        // backslashes arrives with an empty name.
        if (lAttr.isEmpty() || b[q] != '=') {
            m.Kind = tyMarkup::Bad;
            return m;
        }
        ++q;
        while (q < n && IsXmlSpace(b[q]))
            ++q;
        if (q >= n)
            return m;
        if (b[q] != '"' && b[q] != '\'') {
            m.Kind = tyMarkup::Bad;
            return m;
        }
        // Looks for the same quote that opened the value, so a ">" or the other kind of quote
        // inside it does not end the tag.
        const char *lEnd = FindByte(b + q + 1, b + n, b[q]);
        if (!lEnd)
            return m;
        // The value is passed as it stands in the file, references unresolved; callers test it or
        // resolve it themselves.
        pAttribute(lAttr, QByteArrayView(b + q + 1, lEnd - (b + q + 1)));
        q = lEnd - b + 1;
    }
}

// A plain reference ("AB12", letters then digits, nothing else) read straight
// from its bytes; false for anything else, which the text rules then take.
bool PlainRef(QByteArrayView pRef, int &pCol, int &pRow)
{
    // Reads "AB12" as column 27 and row 11, counted from zero: A is 1, then 1 * 26 + 2 = 28, less
    // one. The outputs are written only on success.
    qsizetype i = 0;
    int lCol = 0;
    for (; i < pRef.size() && i < 3; ++i) {
        // Clearing bit 0x20 turns lower case into upper case; a digit becomes a control code below
        // "A" and ends the letters.
        const char c = char(pRef[i] & ~0x20);
        if (c < 'A' || c > 'Z')
            break;
        lCol = lCol * 26 + (c - 'A' + 1);
    }
    const qsizetype lDigits = pRef.size() - i;
    // At most seven digits, so lRow cannot overflow. A leading zero goes to the text rules, and a
    // fourth letter fails the digit test below.
    if (i == 0 || lDigits < 1 || lDigits > 7 || pRef[i] == '0')
        return false;
    int lRow = 0;
    for (; i < pRef.size(); ++i) {
        if (pRef[i] < '0' || pRef[i] > '9')
            return false;
        lRow = lRow * 10 + (pRef[i] - '0');
    }
    // Beyond the sheet's last column or row this is not yet an error: XlsxParseRef sees the text
    // next, refuses it too, and its caller reports it.
    if (lCol > 16384 || lRow > 1048576)
        return false;
    pCol = lCol - 1;
    pRow = lRow - 1;
    return true;
}

// Where the cells of a sheet fall, from its row and cell tags alone: one set of
// rules for the quick scan of the extent and the full read.
struct TSheetPlace
{
    // Counted from zero; -1 until the first row or cell.
    int Row = -1;
    int Col = -1;
    bool InRow = false;

    template <typename FailFn> void RowStart(QStringView pR, FailFn pFail)
    {
        bool lOk = false;
        // A row without a number follows the one before. Row counts from zero and lR from one,
        // hence + 2: at the start -1 gives 1, and after row index 4 comes 6, which is index 5.
        const int lR = pR.isEmpty() ? Row + 2 : pR.toInt(&lOk);
        if (!pR.isEmpty() && (!lOk || lR < 1 || lR > 1048576))
            pFail(QStringLiteral("row number \"%1\"").arg(pR.toString()));
        Row = lR - 1;
        // So that a first cell without a reference lands in column 0.
        Col = -1;
        InRow = true;
    }
    template <typename FailFn> void CellStart(QStringView pR, FailFn pFail)
    {
        if (!pR.isEmpty()) {
            int c = 0, rr = 0;
            if (!XlsxParseRef(pR, c, rr))
                pFail(QStringLiteral("cell reference \"%1\"").arg(pR.toString()));
            // Inside a <row> the row's own number holds and the row in the reference is ignored;
            // outside one the reference is all there is.
            Col = c;
            if (!InRow)
                Row = rr;
        } else {
            // A cell without a reference stands right of the cell before it, whether that one had
            // a reference or not.
            ++Col;
            if (Col >= 16384)
                pFail(QStringLiteral("more than 16384 columns in row %1").arg(Row + 1));
        }
        // A cell without a reference before any row belongs to the first row.
        if (Row < 0)
            Row = 0;
    }
    // The same from a tag's bytes: plain numbers and references directly,
    // anything else through pText (the bytes as text).
    template <typename FailFn, typename TextFn> void RowStartBytes(QByteArrayView pR, FailFn pFail, TextFn pText)
    {
        int lR = 0;
        // Seven digits at most keep lR within an int. An empty number, a leading zero or a sign is
        // left to RowStart.
        bool lPlain = !pR.isEmpty() && pR.size() <= 7 && pR[0] != '0';
        for (qsizetype i = 0; lPlain && i < pR.size(); ++i) {
            lPlain = pR[i] >= '0' && pR[i] <= '9';
            lR = lR * 10 + (pR[i] - '0');
        }
        // A number too large goes the same way, so that RowStart alone words the failure.
        if (!lPlain || lR > 1048576)
            return RowStart(pText(pR), pFail);
        Row = lR - 1;
        Col = -1;
        InRow = true;
    }
    template <typename FailFn, typename TextFn> void CellStartBytes(QByteArrayView pR, FailFn pFail, TextFn pText)
    {
        // The view pText returns need only live through this call to CellStart.
        int c = 0, rr = 0;
        if (pR.isEmpty() || !PlainRef(pR, c, rr))
            return CellStart(pText(pR), pFail);
        Col = c;
        if (!InRow)
            Row = rr;
    }
};

// A mergeCell's range as (column, row, width, height); false when it is none.
bool MergeRange(QStringView pRef, QRect &pRange)
{
    // "A1" without a colon and ":B2" are no ranges; callers pass over such a mergeCell instead of
    // failing the sheet.
    const qsizetype lColon = pRef.indexOf(u':');
    int c1, r1, c2, r2;
    if (lColon <= 0 || !XlsxParseRef(pRef.left(lColon), c1, r1) || !XlsxParseRef(pRef.mid(lColon + 1), c2, r2))
        return false;
    // The corners may come in any order: "C3:A1" and "A1:C3" both give columns 0 to 2 and rows 0
    // to 2. This QRect constructor includes both corners, so the width is 3.
    pRange = QRect(QPoint(std::min(c1, c2), std::min(r1, r2)), QPoint(std::max(c1, c2), std::max(r1, r2)));
    return true;
}

} // namespace

// Letters then a row number, in either case, as indexes from zero: "A1" gives 0 and 0. On false
// the outputs are left untouched.
bool XlsxParseRef(QStringView pRef, int &pCol, int &pRow)
{
    qsizetype i = 0;
    qint64 lCol = 0;
    while (i < pRef.size() && pRef[i].isLetter()) {
        const char16_t c = pRef[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return false;
        lCol = lCol * 26 + (c - u'A' + 1);
        // Tested at each letter, so a long run of letters stops before lCol can overflow.
        if (lCol > 16384)
            return false;
        ++i;
    }
    // Letters alone or digits alone are no cell.
    if (i == 0 || i == pRef.size())
        return false;
    bool lOk = false;
    const qint64 lRow = pRef.mid(i).toLongLong(&lOk);
    if (!lOk || lRow < 1 || lRow > 1048576)
        return false;
    pCol = int(lCol - 1);
    pRow = int(lRow - 1);
    return true;
}

// Base 26 without a zero digit, hence n - 1 at each step. Column 27: n is 28, giving B, then 27 /
// 26 = 1 gives A, together "AB". A negative column gives an empty name.
QString XlsxColumnName(int pCol)
{
    QString lName;
    for (int n = pCol + 1; n > 0; n = (n - 1) / 26)
        lName.prepend(QChar(u'A' + (n - 1) % 26));
    return lName;
}

// What the constructor reads once and the sheet passes then share. After opening, only Total and
// Scanned change.
struct TXlsxReader::tyImpl
{
    QString File;
    TXlsxLimits Limits;
    zip_t *Zip = nullptr;
    // Inflated bytes of the parts read so far. A sheet read by extent and again by readRows counts
    // both times, so MaxTotalBytes must leave room for two passes.
    qint64 Total = 0;
    QStringList Names;
    // Runs parallel to Names: the same index is the same sheet.
    QStringList SheetParts;
    // By position, as cells refer to them by number.
    QStringList Shared;
    // One entry for each xf of cellXfs, in file order, as a cell's "s" is an index into it. It
    // holds at least one entry once ReadWorkbook is through.
    QVector<TXlsxStyle> Styles;
    bool Date1904 = false;
    QSet<int> Scanned; // sheets whose first pass read their tags byte-wise

    // Discard closes the archive without writing anything. Zip is null when opening failed, and
    // this still runs then.
    ~tyImpl()
    {
        if (Zip)
            zip_discard(Zip);
    }

    [[noreturn]] void Fail(const QString &pWhy) const
    {
        throw EFileError(QStringLiteral("The workbook \"%1\" cannot be read (%2)").arg(File, pWhy));
    }

    zip_int64_t Locate(const QString &pPart) const
    {
        // The case of the name is ignored, and a negative index means there is no such part.
        return zip_name_locate(Zip, pPart.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    // Null comes back only for an optional part that is absent. The stream refers to this object's
    // Limits and Total and reads from Zip, so it must be gone before tyImpl is.
    std::unique_ptr<TPartStream> Open(const QString &pPart, bool pRequired)
    {
        const zip_int64_t lIndex = Locate(pPart);
        if (lIndex < 0) {
            if (pRequired)
                Fail(QStringLiteral("part %1 is missing").arg(pPart));
            return nullptr;
        }
        return std::make_unique<TPartStream>(Zip, lIndex, File, pPart, Limits, Total);
    }

    // Relationship id -> target, and type suffix -> target, of a .rels part.
    void ReadRels(const QString &pRels, const QString &pBase, QHash<QString, QString> &pById,
                  QHash<QString, QString> &pByType)
    {
        // A missing .rels part leaves both tables empty, and the callers then go by their
        // defaults.
        auto s = Open(pRels, false);
        if (!s)
            return;
        qint64 lCount = 0;
        while (!s->AtEnd()) {
            const auto t = s->Next();
            if (t == QXmlStreamReader::EndDocument)
                break;
            if (t == QXmlStreamReader::StartElement && s->Xml().name() == u"Relationship") {
                if (++lCount > Limits.MaxRelationships)
                    Fail(QStringLiteral("%1 holds more than %2 relationships").arg(pRels).arg(Limits.MaxRelationships));
                const auto a = s->Xml().attributes();
                const QString lTarget = ResolvePart(pBase, a.value(QLatin1StringView("Target")).toString());
                pById.insert(a.value(QLatin1StringView("Id")).toString(), lTarget);
                // Only the piece behind the last "/" of the type is kept, such as "styles". Of
                // several relationships with one type the last wins, so pByType suits only types
                // that occur once; sheets are found by id.
                const QString lType = a.value(QLatin1StringView("Type")).toString();
                pByType.insert(lType.mid(lType.lastIndexOf(u'/') + 1), lTarget);
            }
        }
    }

    // Follows the chain from the root relationships to the workbook part, to its own
    // relationships, and on to sheets, shared strings and styles. The relationships come first,
    // because each <sheet> is looked up in them at once.
    void ReadWorkbook()
    {
        QHash<QString, QString> lRootById, lRootByType;
        ReadRels(QStringLiteral("_rels/.rels"), QString(), lRootById, lRootByType);
        const QString lBook = lRootByType.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
        const QString lDir = lBook.contains(u'/') ? lBook.left(lBook.lastIndexOf(u'/')) : QString();
        // The relationships of a part lie in "_rels" beside it: "xl/workbook.xml" has the
        // directory "xl" and the part "xl/_rels/workbook.xml.rels".
        const QString lRels = (lDir.isEmpty() ? QString() : lDir + u'/') + QStringLiteral("_rels/") +
                              lBook.mid(lBook.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
        QHash<QString, QString> lById, lByType;
        ReadRels(lRels, lDir, lById, lByType);

        auto s = Open(lBook, true);
        while (!s->AtEnd()) {
            const auto t = s->Next();
            if (t == QXmlStreamReader::EndDocument)
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            const auto a = s->Xml().attributes();
            if (s->Xml().name() == u"workbookPr") {
                const auto v = a.value(QLatin1StringView("date1904"));
                Date1904 = v == u"1" || v == u"true";
            } else if (s->Xml().name() == u"sheet") {
                if (Names.size() >= Limits.MaxSheets)
                    Fail(QStringLiteral("more than %1 sheets").arg(Limits.MaxSheets));
                QString lId;
                // Compares the name without its prefix, so the relationship id is found whatever
                // prefix the file binds. "sheetId" is a different name and does not match.
                for (const auto &lAttr : a)
                    if (lAttr.name() == u"id")
                        lId = lAttr.value().toString();
                const QString lPart = lById.value(lId);
                // Fails the whole workbook on opening, so that SheetParts holds a path for each
                // name.
                if (lPart.isEmpty())
                    Fail(QStringLiteral("sheet \"%1\" has no part").arg(a.value(QLatin1StringView("name")).toString()));
                s->CheckText(a.value(QLatin1StringView("name")).size());
                Names.append(a.value(QLatin1StringView("name")).toString());
                SheetParts.append(lPart);
            }
        }
        // Both are optional. Without shared strings a cell that refers to one fails later in
        // Convert; without styles the default below stands in.
        if (lByType.contains(QStringLiteral("sharedStrings")))
            ReadShared(lByType.value(QStringLiteral("sharedStrings")));
        if (lByType.contains(QStringLiteral("styles")))
            ReadStyles(lByType.value(QStringLiteral("styles")));
        // Cells with an index out of range are given style 0, and NumberText indexes Styles
        // without a test, so entry 0 must exist.
        if (Styles.isEmpty())
            Styles.append(TXlsxStyle());
    }

    // Text of an <si> or <is>: its <t> and the <t> of its runs, phonetic runs left out.
    static QString RichText(TPartStream &s)
    {
        // Called right after the start tag. "<si><r><t>Ab</t></r><r><t>c</t></r></si>" gives
        // "Abc": a run only deepens the count, while ElementText and Skip consume their own end
        // tags and leave it alone.
        QString lText;
        int lDepth = 1;
        while (lDepth > 0) {
            const auto t = s.Next();
            if (t == QXmlStreamReader::StartElement) {
                const auto n = s.Xml().name();
                if (n == u"t") {
                    // Each <t> is decoded by itself, so an escape cannot form across two runs. The
                    // joined length is tested as well, since many short runs can add up.
                    lText += DecodeEscapes(s.ElementText());
                    s.CheckText(lText.size());
                }
                else if (n == u"rPh" || n == u"phoneticPr")
                    s.Skip();
                else
                    ++lDepth;
            } else if (t == QXmlStreamReader::EndElement)
                --lDepth;
            else if (t == QXmlStreamReader::EndDocument || t == QXmlStreamReader::Invalid)
                s.Fail(QStringLiteral("unexpected end of the part"));
        }
        return lText;
    }

    void ReadShared(const QString &pPart)
    {
        auto s = Open(pPart, false);
        if (!s)
            return;
        qint64 lBytes = 0;
        while (!s->AtEnd()) {
            const auto t = s->Next();
            if (t == QXmlStreamReader::EndDocument)
                break;
            if (t == QXmlStreamReader::StartElement && s->Xml().name() == u"si") {
                // An empty string is kept too: dropping it would shift the numbers of those behind
                // it.
                Shared.append(RichText(*s));
                // An estimate of the memory held: two bytes a character plus 32 for each string,
                // so ten characters count 52. The fixed share makes a long list of empty strings
                // reach the limit as well.
                lBytes += Shared.last().size() * 2 + 32;
                if (lBytes > Limits.MaxSharedStringBytes)
                    Fail(QStringLiteral("the shared strings exceed %1 bytes").arg(Limits.MaxSharedStringBytes));
            }
        }
    }

    void ReadStyles(const QString &pPart)
    {
        // Collects formats, fonts and fills while reading and turns each xf into a finished style
        // at once. This works because those lists stand before cellXfs in a styles part.
        auto s = Open(pPart, false);
        if (!s)
            return;
        QHash<int, QString> lFormats;
        struct tyFont
        {
            bool B = false, I = false, U = false, S = false;
            TGridColor Color = GridNoColor;
        };
        QVector<tyFont> lFonts;
        QVector<TGridColor> lFills;
        // The list being read. It is needed because the same element names occur elsewhere:
        // cellStyleXfs has xf elements and dxfs has fonts and fills, and counting those would
        // shift the indexes cells use.
        QString lSection;
        auto &x = s->Xml();
        while (!s->AtEnd()) {
            const auto t = s->Next();
            if (t == QXmlStreamReader::EndDocument)
                break;
            if (t == QXmlStreamReader::EndElement) {
                if (x.name() == lSection)
                    lSection.clear();
                continue;
            }
            if (t != QXmlStreamReader::StartElement)
                continue;
            const auto n = x.name();
            const auto a = x.attributes();
            // Tested before each element adds to a list, so no list grows more than one past the
            // limit.
            CheckStyleCounts(lFormats.size(), lFonts.size(), lFills.size());
            if (n == u"numFmt") {
                // Each cell format reads its code again: a long one must not multiply.
                s->CheckText(a.value(QLatin1StringView("formatCode")).size());
                lFormats.insert(a.value(QLatin1StringView("numFmtId")).toInt(),
                                a.value(QLatin1StringView("formatCode")).toString());
            } else if (n == u"fonts" || n == u"fills" || n == u"cellXfs" || n == u"cellStyleXfs" || n == u"dxfs")
                lSection = n.toString();
            else if (lSection == u"fonts") {
                // A bare "<b/>" switches bold on, as a missing val differs from both "0" and
                // "false". Elements before the first font are passed over.
                if (n == u"font")
                    lFonts.append(tyFont());
                else if (lFonts.isEmpty())
                    continue;
                else if (n == u"b")
                    lFonts.last().B =
                        a.value(QLatin1StringView("val")) != u"0" && a.value(QLatin1StringView("val")) != u"false";
                else if (n == u"i")
                    lFonts.last().I =
                        a.value(QLatin1StringView("val")) != u"0" && a.value(QLatin1StringView("val")) != u"false";
                else if (n == u"strike")
                    lFonts.last().S =
                        a.value(QLatin1StringView("val")) != u"0" && a.value(QLatin1StringView("val")) != u"false";
                else if (n == u"u")
                    lFonts.last().U = a.value(QLatin1StringView("val")) != u"none";
                else if (n == u"color" && a.hasAttribute(QLatin1StringView("rgb")))
                    lFonts.last().Color = ArgbToBgr(a.value(QLatin1StringView("rgb")).toString());
            } else if (lSection == u"fills") {
                // A fill starts without a colour and gets one only from an fgColor with an rgb
                // value; a colour given any other way leaves GridNoColor.
                if (n == u"fill")
                    lFills.append(GridNoColor);
                else if (n == u"fgColor" && !lFills.isEmpty() && a.hasAttribute(QLatin1StringView("rgb")))
                    lFills.last() = ArgbToBgr(a.value(QLatin1StringView("rgb")).toString());
            } else if (lSection == u"cellXfs") {
                if (n == u"xf") {
                    TXlsxStyle lStyle;
                    lStyle.NumFmtId = a.value(QLatin1StringView("numFmtId")).toInt();
                    lStyle.NumFmt = lFormats.value(lStyle.NumFmtId);
                    // A file may give its own code for a built-in id: the code then decides.
                    const bool lCustom = lFormats.contains(lStyle.NumFmtId);
                    // "contains" and not an empty text decides, so a built-in id the file
                    // redefines follows its new code even when that code is empty.
                    lStyle.IsDate = lCustom ? IsDateFormat(lStyle.NumFmt) : IsBuiltinDate(lStyle.NumFmtId);
                    // A time format is a date format as well; NumberText therefore asks for IsTime
                    // first.
                    lStyle.IsTime = lStyle.IsDate && (lCustom ? IsTimeFormat(lStyle.NumFmt) : IsBuiltinTime(lStyle.NumFmtId));
                    lStyle.ZeroPad = lStyle.NumFmtId >= 164 ? ZeroPadWidth(lStyle.NumFmt) : 0;
                    const int lFont = a.value(QLatin1StringView("fontId")).toInt();
                    // Font 0, and an index outside the list, leave the grid style as it was made.
                    if (lFont > 0 && lFont < lFonts.size()) {
                        const tyFont &f = lFonts[lFont];
                        lStyle.Grid.Bold = f.B;
                        lStyle.Grid.Italic = f.I;
                        lStyle.Grid.Underline = f.U;
                        lStyle.Grid.StrikeOut = f.S;
                        lStyle.Grid.FontColor = f.Color;
                    }
                    const int lFill = a.value(QLatin1StringView("fillId")).toInt();
                    if (lFill >= 2 && lFill < lFills.size()) // 0 and 1 are the reserved none and gray125
                        lStyle.Grid.Background = lFills[lFill];
                    Styles.append(lStyle);
                } else if (n == u"alignment" && !Styles.isEmpty()) {
                    const auto h = a.value(QLatin1StringView("horizontal"));
                    // An alignment is a child of the xf just appended, so it belongs to the last
                    // style. Values other than left, center and right become Default.
                    Styles.last().Grid.Align = h == u"left"     ? tyGridAlign::Left
                                               : h == u"center" ? tyGridAlign::Center
                                               : h == u"right"  ? tyGridAlign::Right
                                                                : tyGridAlign::Default;
                    Styles.last().Grid.Rotation = a.value(QLatin1StringView("textRotation")).toInt();
                }
            }
        }
        // The test in the loop runs before an element is added, so the last ones added are only
        // seen here.
        CheckStyleCounts(lFormats.size(), lFonts.size(), lFills.size());
    }

    void CheckStyleCounts(qsizetype pFormats, qsizetype pFonts, qsizetype pFills) const
    {
        if (std::max({pFormats, pFonts, pFills, Styles.size()}) > Limits.MaxStyles)
            Fail(QStringLiteral("the styles hold more than %1 formats, fonts or fills").arg(Limits.MaxStyles));
    }

    // The pass over the XML reader, for sheets Scan gave up on or extent has not measured. With
    // pValues false a cell brings only its place; otherwise its style, type and text too.
    // Callbacks run in file order.
    template <typename OnCell, typename OnRowEnd, typename OnMerge>
    void Walk(int pSheet, OnCell pCell, OnRowEnd pRowEnd, OnMerge pMerge, bool pValues)
    {
        if (pSheet < 0 || pSheet >= SheetParts.size())
            throw ERangeError(QStringLiteral("Sheet %1 does not exist in \"%2\"").arg(pSheet).arg(File));
        auto s = Open(SheetParts[pSheet], true);
        auto &x = s->Xml();
        TSheetPlace lAt;
        const auto lFail = [&s](const QString &pWhy) { s->Fail(pWhy); };
        while (!s->AtEnd()) {
            const auto t = s->Next();
            if (t == QXmlStreamReader::EndDocument)
                break;
            // The reader reports "<row/>" as a start and an end, so empty rows need no case of
            // their own here, unlike in the byte-wise passes.
            if (t == QXmlStreamReader::EndElement && x.name() == u"row" && lAt.InRow) {
                lAt.InRow = false;
                pRowEnd(lAt.Row);
                continue;
            }
            if (t != QXmlStreamReader::StartElement)
                continue;
            const auto n = x.name();
            if (n == u"row") {
                lAt.RowStart(x.attributes().value(QLatin1StringView("r")), lFail);
            } else if (n == u"c") {
                // Copied out before the cell's children are read, because the reader replaces its
                // attributes with each new token.
                const auto a = x.attributes();
                lAt.CellStart(a.value(QLatin1StringView("r")), lFail);
                const int lRow = lAt.Row;
                TXlsxCell lCell;
                lCell.Col = lAt.Col;
                if (!pValues) {
                    s->Skip();
                    pCell(lRow, lCell);
                    continue;
                }
                const QString lType = a.value(QLatin1StringView("t")).toString();
                lCell.Style = a.value(QLatin1StringView("s")).toInt();
                // A missing "s" reads as 0, and an index without a style falls back to 0 instead
                // of failing the sheet.
                if (lCell.Style < 0 || lCell.Style >= Styles.size())
                    lCell.Style = 0;
                QString lV;
                // Tells a cell without a value from one with an empty value. A cell that only
                // carries a style goes out with empty text, not through Convert.
                bool lHasV = false;
                int lDepth = 1;
                while (lDepth > 0) {
                    const auto ct = s->Next();
                    if (ct == QXmlStreamReader::StartElement) {
                        // Only direct children arrive here: other elements, a formula for one, are
                        // skipped whole together with anything named "v" inside them.
                        if (x.name() == u"v") {
                            lV = s->ElementText();
                            lHasV = true;
                        } else if (x.name() == u"is") {
                            lV = RichText(*s);
                            lHasV = true;
                        } else
                            s->Skip();
                    } else if (ct == QXmlStreamReader::EndElement)
                        --lDepth;
                    else if (ct == QXmlStreamReader::EndDocument || ct == QXmlStreamReader::Invalid)
                        s->Fail(QStringLiteral("unexpected end of the part"));
                }
                if (lHasV)
                    Convert(*s, lType, lV, lCell);
                pCell(lRow, lCell);
            } else if (n == u"mergeCell") {
                QRect lRange;
                if (MergeRange(x.attributes().value(QLatin1StringView("ref")), lRange))
                    pMerge(lRange);
            }
        }
    }

    // The extent's cells and merges from the sheet's tags alone, without the
    // XML reader: a cell's content is stepped over byte-wise, which makes the
    // first pass a fraction of the second. False when the part holds what only
    // the reader takes right (a document type, an entity or unusual byte in a
    // reference, another encoding, a document cut short or not well formed
    // where it shows); the caller then walks the part with the reader.
    template <typename OnCell, typename OnMerge> bool Scan(int pSheet, OnCell pCell, OnMerge pMerge)
    {
        // Walk is called next with the same index and raises the range error.
        if (pSheet < 0 || pSheet >= SheetParts.size())
            return false;
        auto s = Open(SheetParts[pSheet], true);
        // Declared after s, so it is stopped before the stream goes, on each way out of this
        // function.
        TInflateAhead lAhead(*s);
        const auto lFail = [&s](const QString &pWhy) { s->Fail(pWhy); };
        // The order matters: the thread must have ended before its count is taken back and before
        // Walk opens the archive again. Cells already passed to pCell are not undone here; extent
        // starts its result anew.
        const auto lGiveUp = [&s, &lAhead] {
            lAhead.Stop();
            s->Forget();
            return false;
        };
        QByteArray lBuf;
        lAhead.AppendTo(lBuf);
        // The byte order mark has to go, or it would count as text outside the root.
        if (lBuf.startsWith("\xEF\xBB\xBF"))
            lBuf.remove(0, 3);
        // A zero byte: not an encoding that keeps ASCII in single bytes.
        const auto lHasZero = [](QByteArrayView pBytes) { return pBytes.contains('\0'); };
        // UTF-16 and UTF-32 put zero bytes around each ASCII character, so the first chunk is
        // enough to tell them.
        if (lHasZero(lBuf))
            return lGiveUp();
        qsizetype p = 0;
        TSheetPlace lAt;
        // Only counts open elements. That each end tag matches its start is not tested here;
        // FastWalk does that with the names.
        int lDepth = 0;
        // For "<c><v>1</v></c>" it runs 1, 2, 1, 0. While it is above zero, tags only move the
        // count, so nothing inside a cell is taken for a row or a cell.
        int lSkip = 0; // depth inside a cell's content
        bool lRoot = false;
        QVarLengthArray<char16_t, 32> lWide;
        // Whether a reference reads as its bytes; when it might read otherwise, the reader decides.
        const auto lPlainBytes = [](QByteArrayView pFrom) {
            // Only printable ASCII without "&" and "<" passes. In such bytes each one is a
            // character of its own, which is what lText below relies on.
            for (const char ch : pFrom) {
                const auto c = static_cast<unsigned char>(ch);
                if (c < 0x20 || c > 0x7E || c == '&' || c == '<')
                    return false;
            }
            return true;
        };
        // The bytes of a plain reference as text.
        const auto lText = [&lWide](QByteArrayView pFrom) {
            // The view points into lWide, so it holds only until the next call.
            lWide.resize(pFrom.size());
            for (qsizetype k = 0; k < pFrom.size(); ++k)
                lWide[k] = char16_t(static_cast<unsigned char>(pFrom[k]));
            return QStringView(lWide.data(), pFrom.size());
        };
        for (;;) {
            const char *b = lBuf.constData();
            const qsizetype n = lBuf.size();
            const char *lLt = FindByte(b + p, b + n, '<');
            const qsizetype i = lLt ? lLt - b : n;
            // Where no element is open only blanks may stand, before the root as well as behind
            // it.
            if (lDepth == 0)
                for (qsizetype k = p; k < i; ++k)
                    if (!IsXmlSpace(b[k]))
                        return lGiveUp(); // text outside the root
            // A construct is taken whole; one cut by the chunk's end waits for the next chunk.
            bool lCut = false;
            qsizetype q = i;
            if (lLt) {
                QByteArrayView lR, lRef;
                bool lHasR = false, lHasRef = false;
                const tyMarkup m = ReadMarkup(b, n, i, [&](QByteArrayView pAttr, QByteArrayView pValue) {
                    // The first "r" is the one kept. lR and lRef are made anew for each construct,
                    // so values from a cut tag are forgotten and read again.
                    if (Is(pAttr, "r") && !lHasR) {
                        lR = pValue;
                        lHasR = true;
                    } else if (Is(pAttr, "ref") && !lHasRef) {
                        lRef = pValue;
                        lHasRef = true;
                    }
                });
                q = m.End;
                switch (m.Kind) {
                case tyMarkup::Cut:
                    lCut = true;
                    break;
                case tyMarkup::DocType: // a document type may declare entities
                case tyMarkup::Bad:
                    return lGiveUp();
                case tyMarkup::Declaration:
                    if (QByteArrayView(b + i, q - i).startsWith("<?xml")) {
                        const QByteArray lDecl = QByteArray(b + i, q - i).toLower();
                        const qsizetype e = lDecl.indexOf("encoding");
                        // Without an encoding XML means UTF-8. With one, "utf-8" must follow the
                        // word; the declaration was put in lower case for this.
                        if (e >= 0 && lDecl.indexOf("utf-8", e) < 0)
                            return lGiveUp();
                    }
                    break;
                case tyMarkup::Comment:
                    break;
                case tyMarkup::CData:
                    if (lDepth == 0)
                        return lGiveUp();
                    break;
                case tyMarkup::EndTag: {
                    // An end tag with nothing open is left to the reader, which then words the
                    // failure.
                    if (m.Name.isEmpty() || --lDepth < 0)
                        return lGiveUp();
                    const QByteArrayView lLocal = m.Local;
                    // The cell's own end tag takes the count from 1 to 0, and from there rows and
                    // cells are read again.
                    if (lSkip > 0)
                        --lSkip;
                    else if (Is(lLocal, "row") && lAt.InRow)
                        lAt.InRow = false;
                    break;
                }
                case tyMarkup::StartTag: {
                    // A second root element is not well-formed; lRoot remembers that one was seen.
                    if (m.Name.isEmpty() || (lDepth == 0 && lRoot))
                        return lGiveUp();
                    lRoot = true;
                    if (!m.Empty)
                        ++lDepth;
                    const QByteArrayView lLocal = m.Local;
                    if (lSkip > 0) {
                        if (!m.Empty)
                            ++lSkip;
                    } else if (Is(lLocal, "row")) {
                        if (!lPlainBytes(lR))
                            return lGiveUp();
                        // A row without a number has an empty lR, which passes lPlainBytes and
                        // lets the numbering run on. A bad number raises at once through lFail
                        // instead of giving up, since the reader would refuse it too.
                        lAt.RowStartBytes(lR, lFail, lText);
                        if (m.Empty)
                            lAt.InRow = false;
                    } else if (Is(lLocal, "c")) {
                        if (!lPlainBytes(lR))
                            return lGiveUp();
                        lAt.CellStartBytes(lR, lFail, lText);
                        pCell(lAt.Row, lAt.Col);
                        // "<c/>" has no end tag to wait for, so lSkip must stay 0.
                        if (!m.Empty)
                            lSkip = 1;
                    } else if (Is(lLocal, "mergeCell")) {
                        if (!lPlainBytes(lRef))
                            return lGiveUp();
                        QRect lRange;
                        if (MergeRange(lText(lRef), lRange))
                            pMerge(lRange);
                    }
                    break;
                }
                }
            }
            if (lLt && !lCut) {
                p = q;
                continue;
            }
            // Keeps the cut construct, if any, and reads on.
            lBuf.remove(0, lLt ? i : n);
            // What is left starts with the cut construct, if there is one, and is read again from
            // its first byte.
            p = 0;
            // The bytes up to here were already tested for zeros, so only the new chunk is. It is
            // also the length of the cut construct, rescanned with each chunk and therefore given
            // up beyond 1 MiB.
            const qsizetype lKept = lBuf.size();
            // The part is accepted only when no construct is left open, all elements are closed
            // and there was a root. Anything else looks cut short.
            if (!lAhead.AppendTo(lBuf))
                return lLt || lDepth != 0 || !lRoot ? lGiveUp() : true;
            // A construct this long is no cell's tag: the reader takes it without rescanning.
            if (lHasZero(QByteArrayView(lBuf).sliced(lKept)) || lKept > 16 * ChunkSize)
                return lGiveUp();
        }
    }

    // Appends the text pFrom[0..pSize) to pOut as it reads in XML: references
    // resolved, line ends made "\n". A reference it does not know fails the part.
    static void AppendText(TPartStream &s, std::string &pOut, const char *pFrom, qsizetype pSize, bool pCData)
    {
        // Copies the stretches between special bytes in one piece. Inside CDATA an "&" is an
        // ordinary character, while line ends are made "\n" there too.
        const char *e = pFrom + pSize;
        while (pFrom < e) {
            const char *lStop = pFrom;
            while (lStop < e && *lStop != '\r' && (pCData || *lStop != '&'))
                ++lStop;
            pOut.append(pFrom, size_t(lStop - pFrom));
            if (lStop == e)
                break;
            if (*lStop == '\r') {
                pOut.push_back('\n');
                // "\r\n" becomes a single "\n", and so does a lone "\r". A pair split between two
                // calls would give two, which is why FastWalk holds back a final "\r".
                pFrom = lStop + 1 < e && lStop[1] == '\n' ? lStop + 2 : lStop + 1;
                continue;
            }
            const char *lSemi = static_cast<const char *>(std::memchr(lStop, ';', size_t(e - lStop)));
            if (!lSemi)
                s.Fail(QStringLiteral("a reference without its end"));
            const QByteArrayView lName(lStop + 1, lSemi - lStop - 1);
            if (lName == "amp")
                pOut.push_back('&');
            else if (lName == "lt")
                pOut.push_back('<');
            else if (lName == "gt")
                pOut.push_back('>');
            else if (lName == "quot")
                pOut.push_back('"');
            else if (lName == "apos")
                pOut.push_back('\'');
            else {
                bool lOk = lName.size() > 1 && lName[0] == '#';
                uint lCode = 0;
                if (lOk) {
                    const bool lHex = lName[1] == 'x';
                    const QByteArrayView lDigits = lName.sliced(lHex ? 2 : 1);
                    // Eight digits are the most a uint surely holds: FFFFFFFF in hex and 99999999
                    // in decimal. For longer ones lCode may wrap, but lOk is false by then.
                    lOk = !lDigits.isEmpty() && lDigits.size() <= 8;
                    for (const char c : lDigits) {
                        const int h = c >= '0' && c <= '9'          ? c - '0'
                                      : lHex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : lHex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                     : -1;
                        lOk = lOk && h >= 0;
                        lCode = lCode * (lHex ? 16 : 10) + uint(std::max(h, 0));
                    }
                    // "&#x41;" gives 4 * 16 + 1 = 65, the letter A. Zero, surrogates and codes
                    // above 0x10FFFF are no characters of XML text and fail the part.
                    lOk = lOk && lCode > 0 && lCode <= 0x10FFFF && (lCode < 0xD800 || lCode > 0xDFFF);
                }
                if (!lOk)
                    s.Fail(QStringLiteral("the reference \"&%1;\"").arg(QString::fromLatin1(lName.first(std::min<qsizetype>(lName.size(), 40)))));
                const char32_t lChar = char32_t(lCode);
                pOut.append(QString::fromUcs4(&lChar, 1).toUtf8().toStdString());
            }
            pFrom = lSemi + 1;
        }
    }

    // The second pass of a sheet the first pass took from its tags alone
    // (Scan): the same byte-wise reading, keeping what a cell holds. Far
    // quicker than the XML reader; used only on parts Scan accepted whole, so
    // what it meets there is plain, well-formed UTF-8 without a document type.
    template <typename OnCell, typename OnRowEnd> void FastWalk(int pSheet, OnCell pCell, OnRowEnd pRowEnd)
    {
        auto s = Open(SheetParts[pSheet], true);
        TInflateAhead lAhead(*s);
        const auto lFail = [&s](const QString &pWhy) { s->Fail(pWhy); };
        QByteArray lBuf;
        lAhead.AppendTo(lBuf);
        if (lBuf.startsWith("\xEF\xBB\xBF"))
            lBuf.remove(0, 3);
        QVarLengthArray<char16_t, 32> lWide;
        const auto lView = [&](QByteArrayView pFrom) {
            lWide.resize(pFrom.size());
            for (qsizetype k = 0; k < pFrom.size(); ++k) {
                const auto c = static_cast<unsigned char>(pFrom[k]);
                // Scan refused such bytes in row and cell references, so meeting one now means the
                // part differs from what it read.
                if (c < 0x20 || c > 0x7E || c == '&' || c == '<')
                    s->Fail(QStringLiteral("the part changed between its passes"));
                lWide[k] = char16_t(c);
            }
            return QStringView(lWide.data(), pFrom.size());
        };
        // A rough bound in bytes that can be tested cheaply while a text is gathered; the exact
        // length in characters is tested when the text is decoded.
        const qint64 lMaxBytes = Limits.MaxCellChars * 12; // what that many characters take at most as XML
        TSheetPlace lAt;
        // An element's depth is the number of names here before its own is added: the root has 0.
        // The depths below use the same count. The names are copies, as lBuf moves on.
        std::vector<std::string> lOpen; // names of the open elements, to match their ends
        int lCellDepth = -1;            // depth of the open cell, -1 outside one
        int lCapture = -1;              // depth of the element whose text is kept, -1 none
        int lPhonetic = -1;             // depth of a phonetic run inside an inline string
        int lIsDepth = -1;              // depth of the open inline string
        bool lInline = false;
        bool lHasV = false;
        std::string lType, lRaw, lTmp; // kept across cells: no allocation per cell
        QString lText;
        TXlsxCell lCell;
        qsizetype p = 0;
        const auto lKeepText = [&](const char *pFrom, qsizetype pSize, bool pCData) {
            // Blanks between tags, and formula text, come by here too; without an open capture
            // they are dropped.
            if (lCapture < 0 || pSize == 0)
                return;
            AppendText(*s, lRaw, pFrom, pSize, pCData);
            // The value passed is one above the limit, so CheckText is sure to raise its usual
            // message.
            if (qint64(lRaw.size()) > lMaxBytes)
                s->CheckText(Limits.MaxCellChars + 1);
        };
        const auto lEndCapture = [&] {
            // An inline string may hold several texts, so each is decoded and joined to lText as
            // it ends. The text of a <v> stays in lRaw as bytes until the cell is closed.
            if (lInline) {
                lText += DecodeEscapes(QString::fromUtf8(lRaw.data(), qsizetype(lRaw.size())));
                s->CheckText(lText.size());
            }
            lCapture = -1;
        };
        const auto lEndCell = [&] {
            // An inline string is complete and needs no conversion; the bytes of a <v> are read by
            // the cell's type and style.
            if (lHasV) {
                if (lInline)
                    lCell.Text = lText;
                else
                    ConvertBytes(*s, lType, lRaw, lCell);
            }
            // lCell is empty after the move; the next <c> assigns a fresh one before it is used.
            pCell(lAt.Row, std::move(lCell));
            lCellDepth = -1;
        };
        for (;;) {
            const char *b = lBuf.constData();
            const qsizetype n = lBuf.size();
            const char *lLt = FindByte(b + p, b + n, '<');
            const qsizetype i = lLt ? lLt - b : n;
            bool lCut = false;
            if (!lLt) {
                // Text running past the chunk: kept whole unless long, then up to a safe point.
                qsizetype k = n;
                // Up to 512 KiB a text simply waits for its end in the buffer. A longer one is
                // handed over in pieces, so the buffer stays small.
                if (n - p > 8 * ChunkSize) {
                    // A last "&" without a ";" behind it is a reference cut by the chunk's end; it
                    // is kept back so that AppendText sees it whole.
                    const char *lAmp = static_cast<const char *>(::memrchr(b + p, '&', size_t(n - p)));
                    if (lAmp && !std::memchr(lAmp, ';', size_t(b + n - lAmp)))
                        k = lAmp - b;
                    if (k > p && b[k - 1] == '\r')
                        --k;
                }
                // Nothing is taken yet: p stays where it is, and the text is looked through again
                // with the next chunk.
                if (k == n && n - p <= 8 * ChunkSize)
                    lCut = true;
                else {
                    lKeepText(b + p, k - p, false);
                    p = k;
                    lCut = true;
                }
            } else {
                // The text before a tag is used at once and p moved to the "<". If the tag turns
                // out cut, the next round starts there and the text is not added twice.
                lKeepText(b + p, i - p, false);
                p = i;
            }
            qsizetype q = i;
            if (lLt) {
                QByteArrayView lR, lT, lS;
                const tyMarkup m = ReadMarkup(b, n, i, [&](QByteArrayView pAttr, QByteArrayView pValue) {
                    // Null stands for "not seen yet" here, so an attribute with an empty value is
                    // given a view that is not null, and a second one of that name cannot replace
                    // it.
                    if (pValue.isNull())
                        pValue = QByteArrayView("", 0);
                    if (Is(pAttr, "r") && lR.isNull())
                        lR = pValue;
                    else if (Is(pAttr, "t") && lT.isNull())
                        lT = pValue;
                    else if (Is(pAttr, "s") && lS.isNull())
                        lS = pValue;
                });
                q = m.End;
                switch (m.Kind) {
                case tyMarkup::Cut:
                    lCut = true;
                    break;
                case tyMarkup::DocType:
                case tyMarkup::Bad:
                    // Fail does not return, so nothing runs on into the cases below.
                    s->Fail(QStringLiteral("the part changed between its passes"));
                case tyMarkup::Declaration:
                case tyMarkup::Comment:
                    break;
                case tyMarkup::CData:
                    // Cuts off "<![CDATA[", nine bytes, in front and "]]>", three bytes, behind.
                    lKeepText(b + i + 9, q - 3 - (i + 9), true);
                    break;
                case tyMarkup::EndTag: {
                    // Compares the names with their prefixes. Scan counted depths only, so a
                    // document with crossed tags is found here.
                    if (lOpen.empty() || !Same(lOpen.back(), m.Name))
                        s->Fail(QStringLiteral("the end tag \"%1\" closes another element")
                                    .arg(QString::fromUtf8(m.Name.first(std::min<qsizetype>(m.Name.size(), 40)))));
                    lOpen.pop_back();
                    // Taken after the name is removed, which gives the same number the element had
                    // at its start tag.
                    const int lDepth = int(lOpen.size()); // depth of the element just closed
                    const QByteArrayView lLocal = m.Local;
                    // The element just closed ends whichever of the following carries its depth:
                    // the kept text, the phonetic run, the inline string or the cell.
                    if (lCapture == lDepth)
                        lEndCapture();
                    if (lPhonetic == lDepth)
                        lPhonetic = -1;
                    if (lIsDepth == lDepth)
                        lIsDepth = -1;
                    if (lCellDepth == lDepth)
                        lEndCell();
                    else if (lCellDepth < 0 && Is(lLocal, "row") && lAt.InRow) {
                        lAt.InRow = false;
                        pRowEnd(lAt.Row);
                    }
                    break;
                }
                case tyMarkup::StartTag: {
                    const bool lEmpty = m.Empty;
                    const int lDepth = int(lOpen.size()); // depth of this element
                    // An element closed by "/>" gets no end tag, so it is not remembered; the
                    // branches below close what it opens themselves.
                    if (!lEmpty)
                        lOpen.emplace_back(m.Name.data(), size_t(m.Name.size()));
                    const QByteArrayView lLocal = m.Local;
                    // While a text is kept or a phonetic run is open, further tags change nothing:
                    // text inside them still joins the value, or is still left out. "v" and "is"
                    // count only as direct children of the cell.
                    if (lCellDepth >= 0) {
                        // Inside a cell: its value, or the texts of its inline string.
                        if (lCapture >= 0 || lPhonetic >= 0) {
                        } else if (Is(lLocal, "v") && lDepth == lCellDepth + 1) {
                            // Also set for "<v/>", which is a value, though an empty one. Clearing
                            // lRaw lets a later <v> replace an earlier one, as in Walk.
                            lHasV = true;
                            lInline = false;
                            lRaw.clear();
                            if (!lEmpty)
                                lCapture = lDepth;
                        } else if (Is(lLocal, "is") && lDepth == lCellDepth + 1) {
                            lHasV = true;
                            lInline = true;
                            lText.clear();
                            if (!lEmpty)
                                lIsDepth = lDepth;
                        } else if (lIsDepth >= 0 && Is(lLocal, "t")) {
                            // Clears only the bytes of this text; what earlier texts of the string
                            // gave is already in lText.
                            lRaw.clear();
                            if (!lEmpty)
                                lCapture = lDepth;
                        } else if (lIsDepth >= 0 && (Is(lLocal, "rPh") || Is(lLocal, "phoneticPr"))) {
                            if (!lEmpty)
                                lPhonetic = lDepth;
                        }
                    } else if (Is(lLocal, "row")) {
                        lAt.RowStartBytes(lR, lFail, lView);
                        // No end tag will follow, so the row is reported here, as Walk does.
                        if (lEmpty) {
                            lAt.InRow = false;
                            pRowEnd(lAt.Row);
                        }
                    } else if (Is(lLocal, "c")) {
                        lAt.CellStartBytes(lR, lFail, lView);
                        lCell = TXlsxCell();
                        lCell.Col = lAt.Col;
                        // A missing "s" is an empty view: Index gives -1 for it and the test below
                        // makes it style 0. Only a value with a reference needs the detour through
                        // lTmp.
                        if (Literal(lS))
                            lCell.Style = Index(lS);
                        else {
                            lTmp.clear();
                            AppendText(*s, lTmp, lS.data(), lS.size(), false);
                            lCell.Style = Index(QByteArrayView(lTmp.data(), qsizetype(lTmp.size())));
                        }
                        if (lCell.Style < 0 || lCell.Style >= Styles.size())
                            lCell.Style = 0;
                        lType.clear();
                        if (Literal(lT))
                            lType.append(lT.data(), size_t(lT.size()));
                        else
                            AppendText(*s, lType, lT.data(), lT.size(), false);
                        lHasV = lInline = false;
                        lCellDepth = lDepth;
                        // "<c/>" is handed out at once with its place and style; waiting for an
                        // end tag would swallow the cells behind it.
                        if (lEmpty)
                            lEndCell();
                    }
                    break;
                }
                }
            }
            if (lLt && !lCut) {
                p = q;
                continue;
            }
            // Keeps the cut construct, if any, and reads on.
            lBuf.remove(0, p);
            // What stays is either a cut tag or a text not yet used up, now at the front of the
            // buffer.
            p = 0;
            const qsizetype lKept = lBuf.size();
            if (!lAhead.AppendTo(lBuf)) {
                // Only blanks may follow the root; anything else, or an element still open, means
                // the part broke off.
                if (!lBuf.trimmed().isEmpty() || !lOpen.empty())
                    s->Fail(QStringLiteral("unexpected end of the part"));
                return;
            }
            // 16 chunks are what Scan allows a cut construct and 8 what a text may wait for, so a
            // sheet it accepted does not keep more than these 1.5 MiB.
            if (lKept > 16 * ChunkSize + 8 * ChunkSize)
                s->Fail(QStringLiteral("the part changed between its passes"));
        }
    }

    // A small whole number written in plain digits (blanks around allowed); -1 for anything else.
    static int Index(QByteArrayView pText)
    {
        // Nine digits at most stay below the limit of an int. The -1 for a sign, a fraction or an
        // empty text fails the range tests of the callers.
        pText = TrimBlanks(pText);
        if (pText.isEmpty() || pText.size() > 9)
            return -1;
        int n = 0;
        for (const char c : pText) {
            if (c < '0' || c > '9')
                return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    }

    // A cell value as UTF-8 bytes: numbers and shared strings taken straight
    // from the bytes, the rare kinds through Convert.
    void ConvertBytes(TPartStream &s, const std::string &pType, const std::string &pV, TXlsxCell &pCell) const
    {
        // Only the view is trimmed. pV goes on to Convert as it is, since blanks belong to the
        // text of a string cell.
        const QByteArrayView lV = TrimBlanks(QByteArrayView(pV.data(), qsizetype(pV.size())));
        if (pType.empty() || pType == "n") {
            double v = 0;
            const auto [lEnd, lErr] = std::from_chars(lV.data(), lV.data() + lV.size(), v);
            // The whole value must be used up and finite. Anything else goes to Convert, whose
            // rules then accept it or word the failure.
            if (!lV.isEmpty() && lErr == std::errc() && lEnd == lV.data() + lV.size() && std::isfinite(v)) {
                NumberText(v, pCell);
                return;
            }
        } else if (pType == "s") {
            // A number that is no valid index falls through as well, so that the error for a
            // missing shared string is raised in one place.
            const int i = Index(lV);
            if (i >= 0 && i < Shared.size()) {
                pCell.Text = Shared[i];
                return;
            }
        }
        // Turns both byte strings into text, which costs an allocation; number cells and shared
        // strings have normally returned before this.
        Convert(s, QString::fromUtf8(pType.data(), qsizetype(pType.size())), QString::fromUtf8(pV.data(), qsizetype(pV.size())),
                pCell);
    }

    // The ranges a grid of pCols x pRows keeps: those inside it, a later range
    // replacing the earlier ones it overlaps. Walked from the last, marking
    // the cells taken; the ranges' cells together may not pass pAllowed.
    QVector<QRect> ResolveMerges(const QString &pSheet, const QVector<QRect> &pMerges, int pCols, int pRows,
                                 qint64 pAllowed) const
    {
        if (pMerges.isEmpty())
            return pMerges;
        QVector<QRect> lInside;
        qint64 lCovered = 0;
        // A range reaching past the grid is dropped whole, not cut to fit. right() and bottom()
        // are the last column and row inside the range, hence "<".
        for (const QRect &m : pMerges)
            if (m.right() < pCols && m.bottom() < pRows) {
                lInside.append(m);
                // Overlapping ranges count each time, so the sum is exactly the number of cells
                // the marking loops below will visit.
                lCovered += qint64(m.width()) * m.height();
            }
        if (lCovered > pAllowed)
            Fail(QStringLiteral("the merged ranges of sheet \"%1\" cover %2 cells, more than %3")
                     .arg(pSheet)
                     .arg(lCovered)
                     .arg(pAllowed));
        // One bit for each cell of the grid. extent calls this after testing the grid's area
        // against the same limit, which bounds the size.
        std::vector<bool> lTaken(size_t(pCols) * size_t(pRows));
        QVector<QRect> lKept;
        for (qsizetype i = lInside.size() - 1; i >= 0; --i) {
            const QRect &m = lInside[i];
            // A range that loses still marks its cells. Of A1:B1, B1:C1 and C1:D1 only the last is
            // kept: the second meets it at C1 but marks B1, and so the first is dropped as well.
            bool lFree = true;
            for (int r = m.top(); r <= m.bottom(); ++r)
                for (int c = m.left(); c <= m.right(); ++c) {
                    // vector<bool> hands out a proxy and not a copy, so the assignment two lines
                    // down does change lTaken.
                    auto lCell = lTaken[size_t(r) * size_t(pCols) + size_t(c)];
                    lFree = lFree && !lCell;
                    lCell = true;
                }
            // A range of a single cell merges nothing and is left out, though its cell was marked
            // above.
            if (lFree && (m.width() > 1 || m.height() > 1))
                lKept.append(m);
        }
        // They were gathered from the last to the first; this restores the order of the file.
        std::reverse(lKept.begin(), lKept.end());
        return lKept;
    }

    // Turns a value into type and text by the cell's "t"; string cells keep the type a new
    // TXlsxCell has. A missing or unknown type is read as a number and fails when it is none.
    void Convert(TPartStream &s, const QString &pType, const QString &pV, TXlsxCell &pCell) const
    {
        s.CheckText(pV.size());
        // A formula whose result was never computed leaves its value empty.
        if (pV.isEmpty() && pType != u"s")
            return;
        if (pType == u"s") {
            bool lOk = false;
            const int i = pV.trimmed().toInt(&lOk);
            if (!lOk || i < 0 || i >= Shared.size())
                s.Fail(QStringLiteral("shared string %1 does not exist").arg(pV));
            pCell.Text = Shared[i];
        } else if (pType == u"inlineStr" || pType == u"str") {
            pCell.Text = pV;
        } else if (pType == u"b") {
            pCell.Type = tyXlsxType::Boolean;
            pCell.Text =
                pV.trimmed() == u"1" || pV.trimmed() == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (pType == u"e") {
            pCell.Type = tyXlsxType::Error;
            pCell.Text = pV;
        } else if (pType == u"d") {
            pCell.Type = tyXlsxType::Date;
            // Reads a date with a time first and then a date alone. Midnight is shown without its
            // time, as FormatDaySerial does for serials.
            QDateTime lAt = QDateTime::fromString(pV.trimmed(), Qt::ISODateWithMs);
            if (!lAt.isValid())
                lAt = QDateTime(QDate::fromString(pV.trimmed(), Qt::ISODate), QTime(0, 0));
            if (!lAt.isValid())
                s.Fail(QStringLiteral("date \"%1\"").arg(pV));
            pCell.Text = lAt.time() == QTime(0, 0) ? lAt.toString(QStringLiteral("yyyy-MM-dd"))
                                                   : lAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        } else {
            bool lOk = false;
            double v = pV.trimmed().toDouble(&lOk);
            if (!lOk)
                s.Fail(QStringLiteral("number \"%1\"").arg(pV));
            NumberText(v, pCell);
        }
    }

    // A number cell's text as its style shows it.
    void NumberText(double v, TXlsxCell &pCell) const
    {
        // Indexed without a test: Walk and FastWalk have replaced indexes out of range by 0 before
        // this.
        const TXlsxStyle &lStyle = Styles[pCell.Style];
        if (lStyle.IsTime) {
            pCell.Type = tyXlsxType::Date;
            pCell.Text = FormatTimeSerial(v);
        } else if (lStyle.IsDate) {
            pCell.Type = tyXlsxType::Date;
            // Moves a serial counted from 1904-01-01 to the base FormatDaySerial uses: serial 0
            // becomes 1462, and 1462 days after 1899-12-30 is 1904-01-01. Times without a date
            // need no shift.
            pCell.Text = FormatDaySerial(Date1904 ? v + 1462 : v);
        } else {
            pCell.Type = tyXlsxType::Number;
            pCell.Text = FormatNumber(v);
            // With ZeroPad 5, 42 becomes "00042". Longer numbers are not cut, and negative values
            // and fractions are shown without padding.
            if (lStyle.ZeroPad > 0 && v >= 0 && v == std::floor(v) && v <= kExactWhole)
                pCell.Text = pCell.Text.rightJustified(lStyle.ZeroPad, u'0');
        }
    }
};

// Opens the archive and reads all but the sheets, so sheet names and styles are there at once. If
// anything here throws, d is already built and its destructor closes the archive.
TXlsxReader::TXlsxReader(const QString &pFile, const TXlsxLimits &pLimits) : d(std::make_unique<tyImpl>())
{
    d->File = pFile;
    d->Limits = pLimits;
    int lErr = 0;
    d->Zip = zip_open(QFile::encodeName(pFile).constData(), ZIP_RDONLY, &lErr);
    if (!d->Zip) {
        // zip_open gives only a code when it fails, as there is no archive to ask. The text is
        // copied before lError is released, since it may belong to it.
        zip_error_t lError;
        zip_error_init_with_code(&lError, lErr);
        const QString lWhy = QString::fromUtf8(zip_error_strerror(&lError));
        zip_error_fini(&lError);
        d->Fail(lWhy);
    }
    // Tested before the first part is opened.
    const zip_int64_t lEntries = zip_get_num_entries(d->Zip, 0);
    if (lEntries > d->Limits.MaxEntries)
        d->Fail(QStringLiteral("%1 parts, more than %2").arg(lEntries).arg(d->Limits.MaxEntries));
    d->ReadWorkbook();
}

// Defined here because unique_ptr needs the complete tyImpl to delete it.
TXlsxReader::~TXlsxReader() = default;

QStringList TXlsxReader::sheetNames() const
{
    return d->Names;
}
int TXlsxReader::sheetCount() const
{
    return int(d->Names.size());
}
const QVector<TXlsxStyle> &TXlsxReader::styles() const
{
    // A reference into the reader, valid as long as the reader is. A cell's Style is an index into
    // it.
    return d->Styles;
}

// Measures a sheet from its cells' places and gathers the merged ranges. It also enters the sheet
// in Scanned, so calling it before readRows is what makes FastWalk available.
TXlsxReader::tyExtent TXlsxReader::extent(int pSheet)
{
    tyExtent lExt;
    const QString lSheet = pSheet >= 0 && pSheet < d->Names.size() ? d->Names[pSheet] : QString();
    const auto lCell = [&](int pRow, int pCol) {
        lExt.Rows = std::max(lExt.Rows, pRow + 1);
        lExt.Cols = std::max(lExt.Cols, pCol + 1);
        // Counts <c> elements, so one written twice counts twice. Empty but styled cells count and
        // widen the grid too.
        if (++lExt.Cells > d->Limits.MaxCells)
            d->Fail(QStringLiteral("sheet \"%1\" holds more than %2 cells").arg(lSheet).arg(d->Limits.MaxCells));
    };
    const auto lMerge = [&](const QRect &pMerge) {
        if (lExt.Merges.size() >= d->Limits.MaxMerges)
            d->Fail(QStringLiteral("sheet \"%1\" holds more than %2 merged ranges").arg(lSheet).arg(d->Limits.MaxMerges));
        lExt.Merges.append(pMerge);
    };
    if (d->Scan(pSheet, lCell, lMerge)) {
        d->Scanned.insert(pSheet);
    } else {
        // Scan may have reported cells and ranges before it gave up; without a fresh start Walk
        // would count them again.
        lExt = tyExtent();
        d->Walk(
            pSheet, [&](int pRow, const TXlsxCell &pCell) { lCell(pRow, pCell.Col); }, [](int) {}, lMerge, false);
    }
    // In 64 bits, because a lone cell in the last corner spans 1048576 * 16384 = 17179869184
    // cells, more than an int holds.
    const qint64 lArea = qint64(lExt.Rows) * lExt.Cols;
    // The grid may be GridSpread times as large as the number of cells present. MinGridCells lets
    // a small sheet be sparse, and MaxGridCells caps the result whatever the other two give.
    const qint64 lAllowed =
        std::min(d->Limits.MaxGridCells, std::max(d->Limits.MinGridCells, d->Limits.GridSpread * lExt.Cells));
    if (lArea > lAllowed)
        d->Fail(QStringLiteral("sheet \"%1\" spans A1:%2%3, %4 cells of grid for %5 cells present, more than %6")
                    .arg(lSheet, XlsxColumnName(lExt.Cols - 1))
                    .arg(lExt.Rows)
                    .arg(lArea)
                    .arg(lExt.Cells)
                    .arg(lAllowed));
    // Done once the area has passed, since ResolveMerges sets up a mark for each grid cell. A
    // sheet without cells has no columns and so loses its ranges here.
    lExt.Merges = d->ResolveMerges(lSheet, lExt.Merges, lExt.Cols, lExt.Rows, lAllowed);
    return lExt;
}

// Calls pRow once for each run of cells in one row, in file order; rows without cells are not
// reported. The vector is cleared and used again after the call, so pRow must copy what it wants
// to keep.
void TXlsxReader::readRows(int pSheet, const tyRowFn &pRow)
{
    QVector<TXlsxCell> lCells;
    int lCurrent = -1;
    const auto lCell = [&](int pR, TXlsxCell pCell) {
        // Cells outside a <row> bring no row end, so a change of the row number closes the run
        // before.
        if (pR != lCurrent && !lCells.isEmpty()) { // cells outside any <row>
            pRow(lCurrent, lCells);
            lCells.clear();
        }
        lCurrent = pR;
        lCells.append(std::move(pCell));
    };
    const auto lRowEnd = [&](int pR) {
        if (!lCells.isEmpty())
            pRow(pR, lCells);
        lCells.clear();
    };
    // Only sheets extent has scanned may take the quick way, as FastWalk relies on what Scan ruled
    // out. Without an earlier extent the XML reader does the work.
    if (d->Scanned.contains(pSheet))
        d->FastWalk(pSheet, lCell, lRowEnd);
    else
        d->Walk(pSheet, lCell, lRowEnd, [](const QRect &) {}, true);
    // Hands out the last cells when no row end followed them.
    if (!lCells.isEmpty())
        pRow(lCurrent, lCells);
}

// Sizes the grid from the first pass and fills it in the second, so it does not grow cell by cell.
// A failure in the measuring leaves pGrid untouched.
void TXlsxReader::loadSheet(int pSheet, TGridSheet &pGrid)
{
    const tyExtent lExt = extent(pSheet);
    TGridUpdate lUpdate(&pGrid);
    // The columns are set while the grid has no rows.
    pGrid.setRowCount(0);
    pGrid.setColCount(lExt.Cols);
    pGrid.setRowCount(lExt.Rows);
    pGrid.clear();
    readRows(pSheet, [&](int pRow, const QVector<TXlsxCell> &pCells) {
        for (const TXlsxCell &c : pCells) {
            if (pRow >= lExt.Rows || c.Col >= lExt.Cols)
                continue; // the file changed between the passes
            pGrid.setText(c.Col, pRow, c.Text);
            const TGridStyle &lStyle = d->Styles[c.Style].Grid;
            // Cells in the default style are left alone, so only those with a look of their own
            // get one.
            if (!lStyle.IsDefault())
                pGrid.setStyle(c.Col, pRow, lStyle);
        }
    });
    // These ranges lie inside the grid and do not overlap each other, as ResolveMerges has seen to
    // it.
    for (const QRect &m : lExt.Merges)
        pGrid.mergeCells(m.left(), m.top(), m.width(), m.height());
}

// Replaces the contents of pBook with the sheets in file order. A sheet that fails raises out of
// here, and pBook then holds the sheets added up to that point.
void TXlsxReader::loadWorkbook(TGridWorkbook &pBook)
{
    pBook.clear();
    for (int i = 0; i < sheetCount(); ++i)
        loadSheet(i, *pBook.addSheet(d->Names[i]));
    if (pBook.sheetCount() > 0)
        pBook.setActiveSheet(0);
}
