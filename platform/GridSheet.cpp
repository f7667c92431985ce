/*
 * Stores a grid's cells, styles, merged ranges and sizes, and the workbook that owns such sheets.
 * Cells lie row by row in one vector and refer by number to shared styles and to markup that is
 * parsed on first use. Merged ranges are kept as a list plus an index from cell to range, and the
 * two must change together. Edits are announced through touched, which stays silent between
 * beginUpdate and endUpdate, so a large fill belongs inside such a pair. Automatic sizing relies
 * on text measures shared by all sheets, with built-in estimates when none is set.
 */
#include "platform/GridSheet.h"

#include "platform/Exceptions.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>

size_t qHash(const TGridStyle &pStyle, size_t pSeed) noexcept
{
    return qHashMulti(pSeed, pStyle.Background, pStyle.FontColor, pStyle.Bold, pStyle.Italic, pStyle.Underline,
                      pStyle.StrikeOut, int(pStyle.Align), pStyle.Rotation);
}

// ---- markup ----------------------------------------------------------------

namespace {

// QStringView's indexOf and trimmed, inline: markup texts are short and a
// large grid has hundreds of thousands of them.
qsizetype FindChar(QStringView pText, char16_t pChar, qsizetype pFrom)
{
    const char16_t *lBegin = pText.utf16();
    for (qsizetype i = pFrom; i < pText.size(); ++i)
        if (lBegin[i] == pChar)
            return i;
    return -1;
}

QStringView Trimmed(QStringView pText)
{
    qsizetype b = 0, e = pText.size();
    while (b < e && pText[b].isSpace())
        ++b;
    while (e > b && pText[e - 1].isSpace())
        --e;
    return pText.mid(b, e - b);
}

struct tyEntity
{
    QStringView Name;
    char16_t Char;
};
constexpr tyEntity Entities[] = {{u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"nbsp", 0xA0}};

// The character of the entity starting at pAt ('&'), and where the text goes on; 0 when none.
QChar EntityAt(QStringView pText, qsizetype pAt, qsizetype &pNext)
{
    // The search ends six places after the '&', so a stray ampersand does not cause a scan of the
    // whole text. "&nbsp;" has its semicolon at distance 5. An entity name longer than five
    // letters would need both limits raised. pNext is written only on a hit.
    const qsizetype lSemi = FindChar(pText.left(pAt + 7), u';', pAt + 1);
    if (lSemi > pAt && lSemi - pAt <= 6) {
        const QStringView lName = pText.mid(pAt + 1, lSemi - pAt - 1);
        for (const auto &e : Entities)
            if (lName == e.Name) {
                pNext = lSemi + 1;
                return QChar(e.Char);
            }
    }
    return QChar();
}

QString DecodeEntities(QStringView pText)
{
    if (!pText.contains(u'&'))
        return pText.toString();
    QString lOut;
    // One pass, and decoded characters are not looked at again: "&amp;lt;" becomes "&lt;", not
    // "<".
    for (qsizetype i = 0; i < pText.size();) {
        qsizetype lNext = 0;
        const QChar c = pText[i] == u'&' ? EntityAt(pText, i, lNext) : QChar();
        if (!c.isNull()) {
            lOut += c;
            i = lNext;
        } else
            lOut += pText[i++];
    }
    return lOut;
}

QString RawAttributeValue(QStringView pTag, QStringView pName)
{
    const qsizetype lAt = pTag.indexOf(pName, 0, Qt::CaseInsensitive);
    if (lAt < 0)
        return {};
    qsizetype i = lAt + pName.size();
    while (i < pTag.size() && pTag[i].isSpace())
        ++i;
    if (i >= pTag.size() || pTag[i] != u'=')
        return {};
    ++i;
    while (i < pTag.size() && pTag[i].isSpace())
        ++i;
    if (i >= pTag.size())
        return {};
    const QChar lQuote = pTag[i];
    // A quoted value may contain spaces and, when its closing quote is missing, runs to the end of
    // the tag. An unquoted value ends at the first space.
    if (lQuote == u'"' || lQuote == u'\'') {
        const qsizetype lEnd = pTag.indexOf(lQuote, i + 1);
        return pTag.mid(i + 1, (lEnd < 0 ? pTag.size() : lEnd) - i - 1).toString();
    }
    qsizetype lEnd = i;
    while (lEnd < pTag.size() && !pTag[lEnd].isSpace())
        ++lEnd;
    return pTag.mid(i, lEnd - i).toString();
}

QString AttributeValue(QStringView pTag, QStringView pName)
{
    return DecodeEntities(RawAttributeValue(pTag, pName));
}

// A tag's name in lower case, as a view into pBuf for the short ASCII names all
// the markup uses (no copy), else into pLong.
QStringView TagName(QStringView pName, char16_t (&pBuf)[4], QString &pLong)
{
    // Four characters suffice for "font", the longest name Parse knows. The returned view points
    // into pBuf or pLong and is good until the next call with the same buffers.
    if (pName.size() <= 4) {
        bool lAscii = true;
        for (qsizetype k = 0; k < pName.size() && lAscii; ++k) {
            const char16_t c = pName[k].unicode();
            lAscii = c < 0x80;
            pBuf[k] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        }
        if (lAscii)
            return QStringView(pBuf, pName.size());
    }
    pLong = pName.toString().toLower();
    return pLong;
}

TGridColor HtmlColor(const QString &pText)
{
    if (pText.size() != 7 || pText[0] != u'#')
        return GridNoColor;
    bool lOk = false;
    const uint lRgb = QStringView(pText).mid(1).toUInt(&lOk, 16);
    if (!lOk)
        return GridNoColor;
    // Red and blue change places, because a TGridColor keeps red in its lowest byte: "#FF8000"
    // becomes 0x0080FF.
    return TGridColor(((lRgb & 0xFF) << 16) | (lRgb & 0xFF00) | ((lRgb >> 16) & 0xFF));
}

} // namespace

namespace {

// Walks a markup text: pText gets the plain text in pieces ('\n' for <br>),
// pTag(name, closing, body) every other tag.
template <typename FText, typename FTag> void WalkMarkup(QStringView pSrc, FText pText, FTag pTag)
{
    char16_t lBuf[4];
    QString lLong;
    qsizetype i = 0;
    while (i < pSrc.size()) {
        const QChar c = pSrc[i];
        if (c == u'<') {
            const qsizetype lEnd = FindChar(pSrc, u'>', i + 1);
            if (lEnd < 0) { // a lone '<' is text
                pText(pSrc.mid(i, 1));
                ++i;
                continue;
            }
            // Trimming before and after the slash lets "< / b >" count as a closing b. The name
            // stops at the first character that is no letter, so "br/" is read as "br".
            const QStringView lTag = Trimmed(pSrc.mid(i + 1, lEnd - i - 1));
            i = lEnd + 1;
            const bool lClosing = !lTag.isEmpty() && lTag[0] == u'/';
            const QStringView lBody = lClosing ? Trimmed(lTag.mid(1)) : lTag;
            qsizetype lNameEnd = 0;
            while (lNameEnd < lBody.size() && lBody[lNameEnd].isLetter())
                ++lNameEnd;
            const QStringView lName = TagName(lBody.left(lNameEnd), lBuf, lLong);
            // The closing flag is not consulted here: <br>, <br/> and </br> each give one line
            // break.
            if (lName == u"br")
                pText(QStringView(u"\n"));
            else
                pTag(lName, lClosing, lBody);
            continue;
        }
        if (c == u'&') {
            qsizetype lNext = 0;
            const QChar e = EntityAt(pSrc, i, lNext);
            if (!e.isNull()) {
                // The view points at a local character, so pText must use or copy it before
                // returning.
                pText(QStringView(&e, 1));
                i = lNext;
                continue;
            }
        }
        // Plain text up to the next tag or entity, in one piece.
        qsizetype j = i + 1;
        // Starting behind the current character takes an '&' that begins no entity along as text
        // and guarantees that the loop moves on.
        while (j < pSrc.size() && pSrc[j] != u'<' && pSrc[j] != u'&')
            ++j;
        pText(pSrc.mid(i, j - i));
        i = j;
    }
}

} // namespace

TGridMarkup TGridMarkup::Parse(const QString &pMarkup)
{
    TGridMarkup lOut;
    // Plain text is never longer than its markup, since entities and tags shrink to one character
    // or none, so one reservation is enough.
    lOut.Plain.reserve(pMarkup.size());
    // Counters instead of flags keep nested tags right: in <b><b>x</b>y</b> the y is still bold.
    int lBold = 0, lItalic = 0, lUnderline = 0;
    QVector<TGridColor> lColors;
    QString lHref;
    TGridRun lRun;
    // Ends the current run and opens the next with the state as it now stands, so it must be
    // called after the state has changed. The run being ended took its format when it was opened.
    // Empty runs are dropped: "a<b>b</b>" gives a plain run at 0 and a bold run at 1, each of
    // length 1.
    auto lFlush = [&] {
        lRun.Length = int(lOut.Plain.size()) - lRun.Start;
        if (lRun.Length > 0)
            lOut.Runs.append(lRun);
        lRun = TGridRun();
        lRun.Start = int(lOut.Plain.size());
        lRun.Bold = lBold > 0;
        lRun.Italic = lItalic > 0;
        lRun.Underline = lUnderline > 0;
        lRun.Color = lColors.isEmpty() ? GridNoColor : lColors.last();
        lRun.Href = lHref;
    };
    WalkMarkup(
        pMarkup, [&](QStringView pText) { lOut.Plain.append(pText); },
        [&](QStringView pName, bool pClosing, QStringView pBody) {
            // The max with 0 below makes a stray closing tag harmless to later opening ones.
            const int lStep = pClosing ? -1 : 1;
            if (pName == u"b")
                lBold = std::max(0, lBold + lStep);
            else if (pName == u"i")
                lItalic = std::max(0, lItalic + lStep);
            else if (pName == u"u")
                lUnderline = std::max(0, lUnderline + lStep);
            else if (pName == u"font") {
                if (pClosing) {
                    if (!lColors.isEmpty())
                        lColors.removeLast();
                } else {
                    const TGridColor lColor = HtmlColor(AttributeValue(pBody, u"color"));
                    // A font tag without a usable colour still pushes an entry, repeating the
                    // outer colour, so that its closing tag removes its own entry and not the
                    // outer one.
                    lColors.append(lColor == GridNoColor && !lColors.isEmpty() ? lColors.last() : lColor);
                }
            } else if (pName == u"a")
                lHref = pClosing ? QString() : AttributeValue(pBody, u"href");
            else
                return;
            // Unknown tags have returned by now, so they vanish from the text without splitting a
            // run.
            lFlush();
        });
    // Ends the last run, which no tag may have closed.
    lFlush();
    return lOut;
}

namespace {

// The longest line of the markup's plain text, without building it.
int MarkupLongestLine(QStringView pMarkup)
{
    // lLine lives across pieces because tags and entities split a line into several:
    // "ab<b>cd</b><br>e" adds 2 and 2 for the first line, restarts at the break, and gives 4.
    qsizetype lLine = 0, lLongest = 0;
    WalkMarkup(
        pMarkup,
        [&](QStringView pText) {
            for (qsizetype lStart = 0;;) {
                const qsizetype lEnd = FindChar(pText, u'\n', lStart);
                lLine += (lEnd < 0 ? pText.size() : lEnd) - lStart;
                lLongest = std::max(lLongest, lLine);
                if (lEnd < 0)
                    break;
                lLine = 0;
                lStart = lEnd + 1;
            }
        },
        [](QStringView, bool, QStringView) {});
    return int(lLongest);
}

} // namespace

QString GridMarkupEscape(const QString &pText)
{
    // Counts the growth first so that the result is allocated once at its exact size. Each amount
    // is the entity's length less the character it replaces: "a<b" grows by 3 to the 6 characters
    // of "a&lt;b".
    qsizetype lExtra = 0;
    for (const QChar c : pText)
        switch (c.unicode()) {
        case u'<':
        case u'>':
            lExtra += 3;
            break;
        case u'&':
            lExtra += 4;
            break;
        case u'"':
            lExtra += 5;
            break;
        }
    // Most values hold none of the four: they are shared, not copied.
    if (lExtra == 0)
        return pText;
    // The buffer starts uninitialised and has no slack, so the cases below must write exactly what
    // the count above foresaw. A new entity has to be added to both switches.
    QString lOut(pText.size() + lExtra, Qt::Uninitialized);
    QChar *o = lOut.data();
    const auto lPut = [&o](QStringView pPiece) {
        std::copy(pPiece.begin(), pPiece.end(), o);
        o += pPiece.size();
    };
    for (const QChar c : pText) {
        switch (c.unicode()) {
        case u'<':
            lPut(u"&lt;");
            break;
        case u'>':
            lPut(u"&gt;");
            break;
        case u'&':
            lPut(u"&amp;");
            break;
        case u'"':
            lPut(u"&quot;");
            break;
        default:
            *o++ = c;
        }
    }
    return lOut;
}

// ---- sheet -----------------------------------------------------------------

namespace {
// A static inside a function is built on first use, so the measure can be set during start-up
// without depending on the order in which globals are initialised.
TGridTextWidth &TextWidthSeam()
{
    static TGridTextWidth lMeasure;
    return lMeasure;
}
qint64 CellKey(int pCol, int pRow)
{
    // Row in the upper half, column in the lower: column 2, row 3 gives 3 * 2^32 + 2. The cast to
    // quint32 keeps a negative column from spreading its sign into the row.
    return (qint64(pRow) << 32) | quint32(pCol);
}
// The length of QString::number(pValue), without building it.
int NumberLength(qint64 pValue)
{
    // Negating in unsigned arithmetic also works for the smallest qint64. For -120 the count
    // starts at 2 for sign and first digit, and two divisions bring it to 4.
    quint64 u = pValue < 0 ? 0 - quint64(pValue) : quint64(pValue);
    int n = pValue < 0 ? 2 : 1;
    while (u >= 10) {
        u /= 10;
        ++n;
    }
    return n;
}
} // namespace

TGridSheet::TGridSheet(QObject *pParent) : QObject(pParent)
{
    // Number 0 is the default style in both the list and the index; resetFormats restores the same
    // pair.
    FStyles.append(TGridStyle());
    FStyleIndex.insert(TGridStyle(), 0);
}

TGridSheet::~TGridSheet() = default;

void TGridSheet::outOfRange(int pCol, int pRow) const
{
    throw ERangeError(QStringLiteral("Cell (column %1, row %2) lies outside the grid of %3 columns and %4 rows")
                          .arg(pCol)
                          .arg(pRow)
                          .arg(FCols)
                          .arg(FRows));
}

void TGridSheet::touched()
{
    if (FUpdates == 0)
        emit changed();
}

void TGridSheet::beginUpdate()
{
    ++FUpdates;
}

void TGridSheet::endUpdate()
{
    // Updates nest, and only the outermost end emits, whether or not anything changed. A surplus
    // call is ignored.
    if (FUpdates > 0 && --FUpdates == 0)
        emit changed();
}

void TGridSheet::setColCount(int pCols)
{
    pCols = std::max(0, pCols);
    if (pCols == FCols)
        return;
    // With cells stored row by row, a new width moves every row but the first: going from 3 to 5
    // columns, the cell at column 0 of row 1 moves from index 3 to index 5.
    std::vector<TGridCell> lCells(size_t(FRows) * size_t(pCols));
    const int lKeep = std::min(pCols, FCols);
    for (int r = 0; r < FRows; ++r)
        for (int c = 0; c < lKeep; ++c)
            lCells[size_t(r) * size_t(pCols) + size_t(c)] = std::move(FCells[size_t(r) * size_t(FCols) + size_t(c)]);
    FCells = std::move(lCells);
    FCols = pCols;
    FHidden.resize(FCols);
    FWidths.resize(FCols);
    QVector<QRect> lMerges;
    // A range reaching past the new edge is dropped whole, not clipped. QRect's right() is the
    // last column inside the range, hence the plain less-than.
    for (const QRect &m : std::as_const(FMerges))
        if (m.right() < FCols)
            lMerges.append(m);
    if (lMerges.size() != FMerges.size()) {
        // The survivors' positions in the list have shifted, so both list and index are rebuilt
        // through mergeCells. That checks ranges against the column count, which is why FCols was
        // set first.
        FMerges.clear();
        FMergeIndex.clear();
        for (const QRect &m : std::as_const(lMerges))
            mergeCells(m.left(), m.top(), m.width(), m.height());
    }
    // Keeps the rule setFixedCols enforces: no more fixed columns than columns.
    FFixedCols = std::min(FFixedCols, FCols);
    touched();
}

void TGridSheet::setRowCount(int pRows)
{
    pRows = std::max(0, pRows);
    if (pRows == FRows)
        return;
    // Rows follow one another in memory, so growing or cutting the end leaves the remaining cells
    // in place, unlike a change of width.
    FCells.resize(size_t(pRows) * size_t(FCols));
    // FHeights stays empty until a height is set or computed, which spares the memory for sheets
    // that use none.
    if (!FHeights.isEmpty())
        FHeights.resize(pRows);
    const bool lShrink = pRows < FRows;
    FRows = pRows;
    if (lShrink) {
        QVector<QRect> lMerges;
        for (const QRect &m : std::as_const(FMerges))
            if (m.bottom() < FRows)
                lMerges.append(m);
        if (lMerges.size() != FMerges.size()) {
            FMerges.clear();
            FMergeIndex.clear();
            for (const QRect &m : std::as_const(lMerges))
                mergeCells(m.left(), m.top(), m.width(), m.height());
        }
        FFixedRows = std::min(FFixedRows, FRows);
    }
    touched();
}

void TGridSheet::clear()
{
    // The sheet keeps its dimensions. Resetting the cells also drops their numbers into FParsed,
    // which is emptied next.
    FCells.assign(FCells.size(), TGridCell());
    FParsed.clear();
    FFixedRows = 0;
    FFixedCols = 0;
    resetFormats();
}

void TGridSheet::resetFormats()
{
    // Cells must return to style 0 before the list is cut to that one entry, or their numbers
    // would point past its end.
    for (TGridCell &c : FCells)
        c.Style = 0;
    FStyles.resize(1);
    // Remembered steps name style numbers that no longer exist, so they go as well.
    FSteps.fill(tyStyleStep());
    FStyleIndex.clear();
    FStyleIndex.insert(TGridStyle(), 0);
    FMerges.clear();
    FMergeIndex.clear();
    FHidden.fill(false);
    FWidths.fill(0);
    FHeights.clear();
    touched();
}

// Shared first half of the typed setters. It sends no notification; the caller stores the value
// and then calls touched.
void TGridSheet::setValue(int pCol, int pRow, tyGridKind pKind)
{
    TGridCell &c = at(pCol, pRow);
    c.Kind = pKind;
    c.Markup = false;
    c.Parsed = -1;
}

void TGridSheet::setText(int pCol, int pRow, const QString &pText)
{
    TGridCell &c = at(pCol, pRow);
    c.Text = pText;
    // Empty text makes the cell Empty, so automatic sizing passes over it.
    c.Kind = pText.isEmpty() ? tyGridKind::Empty : tyGridKind::Text;
    c.Markup = false;
    c.Parsed = -1;
    c.Int = 0;
    touched();
}

void TGridSheet::setInteger(int pCol, int pRow, qint64 pValue)
{
    setValue(pCol, pRow, tyGridKind::Integer);
    TGridCell &c = at(pCol, pRow);
    c.Text.clear();
    c.Int = pValue;
    touched();
}

void TGridSheet::setFloat(int pCol, int pRow, double pValue)
{
    setValue(pCol, pRow, tyGridKind::Float);
    TGridCell &c = at(pCol, pRow);
    c.Text.clear();
    c.Real = pValue;
    touched();
}

void TGridSheet::setDateTime(int pCol, int pRow, double pDayCount)
{
    setValue(pCol, pRow, tyGridKind::DateTime);
    TGridCell &c = at(pCol, pRow);
    c.Text.clear();
    c.Real = pDayCount;
    touched();
}

void TGridSheet::setMarkup(int pCol, int pRow, const QString &pMarkup)
{
    TGridCell &c = at(pCol, pRow);
    c.Text = pMarkup;
    c.Kind = tyGridKind::Text;
    c.Markup = true;
    c.Int = 0;
    // Parsed when first drawn or read: a large fill shows a screenful of it.
    if (c.Parsed >= 0)
        FParsed[size_t(c.Parsed)].reset();
    else {
        // The new slot holds nothing until parsed() fills it. A cell that already has a slot
        // reuses it, and resetting it above forces a new parse of the new text.
        c.Parsed = int(FParsed.size());
        FParsed.emplace_back();
    }
    touched();
}

void TGridSheet::clearCell(int pCol, int pRow)
{
    TGridCell &c = at(pCol, pRow);
    // The content goes but the formatting stays.
    const int lStyle = c.Style;
    c = TGridCell();
    c.Style = lStyle;
    touched();
}

const TGridMarkup *TGridSheet::markup(int pCol, int pRow) const
{
    const TGridCell &c = cell(pCol, pRow);
    return c.Markup && c.Parsed >= 0 ? parsed(c) : nullptr;
}

const TGridMarkup *TGridSheet::parsed(const TGridCell &pCell) const
{
    // Needs a cell whose Parsed is not negative. Since the slot holds a pointer, the result stays
    // put while FParsed grows; it ends when the cell gets new markup or the sheet is cleared.
    std::unique_ptr<TGridMarkup> &p = FParsed[size_t(pCell.Parsed)];
    if (!p)
        p = std::make_unique<TGridMarkup>(TGridMarkup::Parse(pCell.Text));
    return p.get();
}

QString TGridSheet::formatDateTime(double pDayCount)
{
    // Whole milliseconds, rounded, so 0.9999999 of a day is midnight of the next.
    const qint64 lMs = qint64(std::llround(pDayCount * 86400000.0));
    // Rounds down for negative values too, so that the rest is a time from midnight onwards: -0.25
    // gives day -1 and a rest of 18 hours, thus 1899-12-29 18:00:00.
    const qint64 lDays = lMs >= 0 ? lMs / 86400000 : -((-lMs + 86399999) / 86400000);
    const qint64 lRest = lMs - lDays * 86400000;
    // Day 0 is 30 December 1899, so 1.5 reads as 1899-12-31 12:00:00.
    const QDate lDate = QDate(1899, 12, 30).addDays(lDays);
    const qint64 lSecs = lRest / 1000;
    return QStringLiteral("%1 %2:%3:%4")
        .arg(lDate.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(lSecs / 3600, 2, 10, QLatin1Char('0'))
        .arg(lSecs / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(lSecs % 60, 2, 10, QLatin1Char('0'));
}

QString TGridSheet::formatValue(const TGridCell &pCell, const TGridMarkup *pMarkup)
{
    switch (pCell.Kind) {
    case tyGridKind::Empty:
        return {};
    case tyGridKind::Text:
        return pMarkup ? pMarkup->Plain : pCell.Text;
    case tyGridKind::Integer:
        return QString::number(pCell.Int);
    case tyGridKind::Float:
        // The shortest digits that read back as the same double: 0.1 shows as "0.1" without
        // trailing noise.
        return QString::number(pCell.Real, 'g', QLocale::FloatingPointShortest);
    case tyGridKind::DateTime:
        return formatDateTime(pCell.Real);
    }
    return {};
}

QString TGridSheet::displayText(int pCol, int pRow) const
{
    // The requested cell is checked before the merge look-up, which itself accepts any position.
    // Each cell of a merged range then answers with the text of its top left cell.
    check(pCol, pRow);
    const QRect lMerge = mergeAt(pCol, pRow);
    const int c = lMerge.left(), r = lMerge.top();
    return formatValue(cell(c, r), markup(c, r));
}

// ---- styles ----------------------------------------------------------------

int TGridSheet::intern(const TGridStyle &pStyle)
{
    // Equal styles share one number, so the list grows with the number of distinct styles and not
    // with the cells. Appending may move the list, which ends references obtained from style().
    const auto lIt = FStyleIndex.constFind(pStyle);
    if (lIt != FStyleIndex.constEnd())
        return *lIt;
    FStyles.append(pStyle);
    FStyleIndex.insert(pStyle, int(FStyles.size() - 1));
    return int(FStyles.size() - 1);
}

const TGridStyle &TGridSheet::style(int pCol, int pRow) const
{
    return FStyles[cell(pCol, pRow).Style];
}

void TGridSheet::setStyle(int pCol, int pRow, const TGridStyle &pStyle)
{
    at(pCol, pRow).Style = intern(pStyle);
    touched();
}

template <typename F> void TGridSheet::editStyle(int pCol, int pRow, int pOp, quint32 pArg, F pEdit)
{
    TGridCell &c = at(pCol, pRow);
    // FSteps remembers which style results from applying one edit to another style, so colouring a
    // long run of like cells avoids hashing a whole style each time. The key combines old style,
    // operation and argument, and picks one of 64 places.
    const quint64 lKey = (quint64(quint32(c.Style)) << 32 | (quint64(pOp) << 28)) ^ pArg;
    static_assert(std::tuple_size_v<decltype(FSteps)> == 64);
    tyStyleStep &lStep = FSteps[(lKey * 0x9E3779B97F4A7C15ull) >> 58]; // the top 6 bits
    // Two steps can land on the same place, so all three parts are compared. A clash merely
    // recomputes and overwrites the entry.
    if (lStep.From != c.Style || lStep.Op != pOp || lStep.Arg != pArg) {
        // Works on a copy, because styles are shared with other cells and must not be edited in
        // place.
        TGridStyle lStyle = FStyles[c.Style];
        pEdit(lStyle);
        lStep = {c.Style, pOp, pArg, intern(lStyle)};
    }
    c.Style = lStep.To;
    touched();
}

void TGridSheet::setBackground(int pCol, int pRow, TGridColor pColor)
{
    // Each setter has its own operation number; without it, a background and a font colour of the
    // same value would be taken for the same step. The argument must capture everything the edit
    // depends on.
    editStyle(pCol, pRow, 1, quint32(pColor), [&](TGridStyle &s) { s.Background = pColor; });
}

TGridColor TGridSheet::background(int pCol, int pRow) const
{
    const TGridColor lColor = style(pCol, pRow).Background;
    return lColor == GridNoColor ? GridWhite : lColor;
}

void TGridSheet::setFontColor(int pCol, int pRow, TGridColor pColor)
{
    editStyle(pCol, pRow, 2, quint32(pColor), [&](TGridStyle &s) { s.FontColor = pColor; });
}

void TGridSheet::setFontStyle(int pCol, int pRow, bool pBold, bool pItalic, bool pUnderline, bool pStrikeOut)
{
    // Packs the four flags into one argument: bold with underline gives 1 + 4 = 5. All four are
    // set together, so a flag passed as false is switched off.
    const quint32 lArg = quint32(pBold) | quint32(pItalic) << 1 | quint32(pUnderline) << 2 | quint32(pStrikeOut) << 3;
    editStyle(pCol, pRow, 3, lArg, [&](TGridStyle &s) {
        s.Bold = pBold;
        s.Italic = pItalic;
        s.Underline = pUnderline;
        s.StrikeOut = pStrikeOut;
    });
}

void TGridSheet::setAlignment(int pCol, int pRow, tyGridAlign pAlign)
{
    editStyle(pCol, pRow, 4, quint32(pAlign), [&](TGridStyle &s) { s.Align = pAlign; });
}

void TGridSheet::setRotation(int pCol, int pRow, int pDegrees)
{
    editStyle(pCol, pRow, 5, quint32(pDegrees), [&](TGridStyle &s) { s.Rotation = pDegrees; });
}

// ---- merges ----------------------------------------------------------------

void TGridSheet::mergeCells(int pCol, int pRow, int pCols, int pRows)
{
    if (pCols < 1 || pRows < 1)
        throw ERangeError(QStringLiteral("A merged range needs at least one column and one row"));
    // Both corners are checked before anything changes, so a range outside the grid leaves the
    // existing ranges intact.
    check(pCol, pRow);
    check(pCol + pCols - 1, pRow + pRows - 1);
    const QRect lRect(pCol, pRow, pCols, pRows);
    // A new range replaces the ranges it overlaps, found through the index: a
    // sheet of many ranges loads in the time of their cells, not ranges squared.
    bool lOverlaps = false;
    for (int r = lRect.top(); r <= lRect.bottom() && !lOverlaps; ++r)
        for (int c = lRect.left(); c <= lRect.right() && !lOverlaps; ++c)
            lOverlaps = FMergeIndex.contains(CellKey(c, r));
    if (lOverlaps) {
        QVector<QRect> lKeep;
        for (const QRect &m : std::as_const(FMerges))
            if (!m.intersects(lRect))
                lKeep.append(m);
        FMerges = lKeep;
        // Removing ranges shifts the positions the index refers to, so it is rebuilt completely
        // from the kept ones.
        FMergeIndex.clear();
        for (int i = 0; i < FMerges.size(); ++i)
            for (int r = FMerges[i].top(); r <= FMerges[i].bottom(); ++r)
                for (int c = FMerges[i].left(); c <= FMerges[i].right(); ++c)
                    FMergeIndex.insert(CellKey(c, r), i);
    }
    // A single cell is not stored as a range. Merging 1 by 1 on a merged cell thus dissolves the
    // range that covered it.
    if (pCols == 1 && pRows == 1) {
        touched();
        return;
    }
    FMerges.append(lRect);
    for (int r = lRect.top(); r <= lRect.bottom(); ++r)
        for (int c = lRect.left(); c <= lRect.right(); ++c)
            FMergeIndex.insert(CellKey(c, r), int(FMerges.size() - 1));
    touched();
}

QRect TGridSheet::mergeAt(int pCol, int pRow) const
{
    const auto lIt = FMergeIndex.constFind(CellKey(pCol, pRow));
    // An unmerged cell answers as a range of its own, so callers need no special case.
    return lIt == FMergeIndex.constEnd() ? QRect(pCol, pRow, 1, 1) : FMerges[*lIt];
}

// ---- layout ----------------------------------------------------------------

void TGridSheet::setColumnHidden(int pCol, bool pHidden)
{
    if (pCol < 0 || pCol >= FCols)
        throw ERangeError(QStringLiteral("Column %1 lies outside the grid of %2 columns").arg(pCol).arg(FCols));
    FHidden[pCol] = pHidden;
    touched();
}

bool TGridSheet::isColumnHidden(int pCol) const
{
    // A column outside the grid counts as not hidden, whereas the setter raises an error for it.
    return pCol >= 0 && pCol < FCols && FHidden[pCol];
}

void TGridSheet::setFixedRows(int pRows)
{
    if (pRows < 0 || pRows > FRows)
        throw ERangeError(
            QStringLiteral("Fixed rows (%1) must lie between 0 and the row count (%2)").arg(pRows).arg(FRows));
    FFixedRows = pRows;
    touched();
}

void TGridSheet::setFixedCols(int pCols)
{
    if (pCols < 0 || pCols > FCols)
        throw ERangeError(
            QStringLiteral("Fixed columns (%1) must lie between 0 and the column count (%2)").arg(pCols).arg(FCols));
    FFixedCols = pCols;
    touched();
}

int TGridSheet::colWidth(int pCol) const
{
    if (pCol < 0 || pCol >= FCols)
        return 0;
    // Zero or less stands for the default width, so setting 0 restores the default and does not
    // hide the column.
    return FWidths[pCol] > 0 ? FWidths[pCol] : DefaultColWidth;
}

void TGridSheet::setColWidth(int pCol, int pWidth)
{
    if (pCol < 0 || pCol >= FCols)
        throw ERangeError(QStringLiteral("Column %1 lies outside the grid of %2 columns").arg(pCol).arg(FCols));
    FWidths[pCol] = pWidth;
    touched();
}

void TGridSheet::setTextWidth(TGridTextWidth pMeasure)
{
    // Applies to all sheets at once. An empty measure brings back the estimate in textWidth.
    TextWidthSeam() = std::move(pMeasure);
}

int TGridSheet::textWidth(const QString &pText, const TGridStyle &pStyle)
{
    if (TextWidthSeam())
        return TextWidthSeam()(pText, pStyle);
    // Without a view: an average glyph of the default grid font.
    return int(pText.size()) * (pStyle.Bold ? 8 : 7);
}

namespace {
TGridLineHeight &LineHeightSeam()
{
    static TGridLineHeight lSeam;
    return lSeam;
}
} // namespace

void TGridSheet::setLineHeight(TGridLineHeight pMeasure)
{
    LineHeightSeam() = std::move(pMeasure);
}

int TGridSheet::lineHeight(const TGridStyle &pStyle)
{
    if (LineHeightSeam())
        return LineHeightSeam()(pStyle);
    return 16; // the default grid font's line, without a view
}

int TGridSheet::rowHeight(int pRow) const
{
    // 0 means that no height has been set for the row.
    if (pRow < 0 || pRow >= FRows || FHeights.isEmpty())
        return 0;
    return FHeights[pRow];
}

void TGridSheet::setRowHeight(int pRow, int pHeight)
{
    if (pRow < 0 || pRow >= FRows)
        throw ERangeError(QStringLiteral("Row %1 lies outside the grid of %2 rows").arg(pRow).arg(FRows));
    // The first height allocates an entry for each row; the others stay at 0.
    if (FHeights.isEmpty())
        FHeights.resize(FRows);
    FHeights[pRow] = std::max(0, pHeight);
    touched();
}

void TGridSheet::autoSizeRows(bool pFixedIncluded, int pMargin)
{
    if (FHeights.isEmpty())
        FHeights.resize(FRows);
    for (int r = pFixedIncluded ? 0 : FFixedRows; r < FRows; ++r) {
        int lHeight = 0;
        for (int c = 0; c < FCols; ++c) {
            const TGridCell &lCell = FCells[size_t(r) * size_t(FCols) + size_t(c)];
            if (lCell.Kind == tyGridKind::Empty)
                continue;
            // Text in a range several rows high can spread over them, so it must not stretch one
            // row. A range that is merely wide still counts. The emptiness test spares sheets
            // without merges the look-up.
            if (!FMergeIndex.isEmpty() && FMergeIndex.contains(CellKey(c, r)) && mergeAt(c, r).height() > 1)
                continue;
            const TGridStyle &lStyle = FStyles[lCell.Style];
            const QString lText = formatValue(lCell, lCell.Markup ? parsed(lCell) : nullptr);
            // Text turned by 90 degrees needs its width as height, while 0 and 180 stack lines as
            // usual: two line breaks make three lines, 3 * 16 + 2 = 50 with the built-in line
            // height.
            if (lStyle.Rotation % 180 != 0) {
                for (const QStringView lLine : QStringView(lText).split(u'\n'))
                    lHeight = std::max(lHeight, textWidth(lLine.toString(), lStyle));
            } else {
                // The view draws a cell's lines one below the other, inside a pixel above and below.
                lHeight = std::max(lHeight, int(lText.count(u'\n') + 1) * lineHeight(lStyle) + 2);
            }
        }
        // The margin is added only where something was measured; a row without such cells gets 0.
        FHeights[r] = lHeight > 0 ? lHeight + pMargin : 0;
    }
    touched();
}

void TGridSheet::autoSizeColumns(int pMargin)
{
    // Measuring every cell of a large grid costs seconds; the widest text is
    // nearly always among the longest ones, so only those are measured.
    constexpr int Candidates = 24;
    struct tyCand
    {
        int Len;
        int Row;
    };
    struct tyColumn
    {
        std::vector<tyCand> Top;
        // Length of the shortest candidate kept, so that most cells are turned away by a single
        // comparison.
        int MinLen = -1;
    };
    std::vector<tyColumn> lColumns(static_cast<size_t>(FCols));
    // One place more than is kept, because a newcomer is added before the shortest is taken out.
    for (tyColumn &t : lColumns)
        t.Top.reserve(Candidates + 1);
    // Rows that hold a merged range wider than a cell; the others need no look-up.
    std::vector<bool> lMergedRows(static_cast<size_t>(FRows));
    for (const QRect &m : std::as_const(FMerges))
        if (m.width() > 1)
            for (int r = m.top(); r <= m.bottom(); ++r)
                lMergedRows[size_t(r)] = true;
    // Row by row, as the cells lie in memory; each column keeps its own candidates.
    for (int r = 0; r < FRows; ++r) {
        const TGridCell *lRow = &FCells[size_t(r) * size_t(FCols)];
        for (int c = 0; c < FCols; ++c) {
            const TGridCell &lCell = lRow[c];
            if (lCell.Kind == tyGridKind::Empty)
                continue;
            // Text in a range wider than one column has more room than this column, so it does not
            // count here.
            if (lMergedRows[size_t(r)] && FMergeIndex.contains(CellKey(c, r)) && mergeAt(c, r).width() > 1)
                continue;
            // Lengths serve to rank the cells, not to size them, so estimates do: a date and time
            // has 19 characters in the form formatDateTime writes, and other non-integer numbers
            // are taken as 12 to avoid formatting them.
            int lLen;
            if (lCell.Markup)
                lLen = MarkupLongestLine(lCell.Text);
            else if (lCell.Kind == tyGridKind::Text)
                lLen = int(lCell.Text.size());
            else if (lCell.Kind == tyGridKind::DateTime)
                lLen = 19;
            else
                lLen = lCell.Kind == tyGridKind::Integer ? NumberLength(lCell.Int) : 12;
            tyColumn &t = lColumns[size_t(c)];
            // Once 24 candidates are held, a cell must be longer than the shortest to enter; at
            // equal length the earlier row stays.
            if (int(t.Top.size()) < Candidates || lLen > t.MinLen) {
                t.Top.push_back({lLen, r});
                const auto lShorter = [](const tyCand &a, const tyCand &b) { return a.Len < b.Len; };
                if (int(t.Top.size()) > Candidates)
                    t.Top.erase(std::min_element(t.Top.begin(), t.Top.end(), lShorter));
                t.MinLen = std::min_element(t.Top.begin(), t.Top.end(), lShorter)->Len;
            }
        }
    }
    for (int c = 0; c < FCols; ++c) {
        int lWidth = 0;
        for (const tyCand &t : lColumns[size_t(c)].Top) {
            const TGridCell &lCell = FCells[size_t(t.Row) * size_t(FCols) + size_t(c)];
            const TGridStyle &lStyle = FStyles[lCell.Style];
            const QString lText = formatValue(lCell, lCell.Markup ? parsed(lCell) : nullptr);
            if (lStyle.Rotation % 180 != 0)
                continue; // a turned text is as wide as a line
            // Each line is measured by itself, as line breaks do not add to the width.
            for (const QStringView lLine : QStringView(lText).split(u'\n'))
                lWidth = std::max(lWidth, textWidth(lLine.toString(), lStyle));
        }
        // A column with nothing to measure gets the margin alone; with a margin of 0, colWidth
        // then answers with the default width.
        FWidths[c] = lWidth + pMargin;
    }
    touched();
}

// ---- workbook --------------------------------------------------------------

TGridWorkbook::TGridWorkbook(QObject *pParent) : QObject(pParent) {}

TGridSheet *TGridWorkbook::sheet(int pIndex) const
{
    if (pIndex < 0 || pIndex >= FSheets.size())
        throw ERangeError(
            QStringLiteral("Sheet %1 does not exist (the workbook has %2)").arg(pIndex).arg(FSheets.size()));
    return FSheets[pIndex];
}

QString TGridWorkbook::sheetName(int pIndex) const
{
    // Called for its range check, which serves the names too because both lists run in parallel.
    sheet(pIndex);
    return FNames[pIndex];
}

TGridSheet *TGridWorkbook::addSheet(const QString &pName)
{
    // The workbook is the sheet's QObject parent and so destroys it at its own end, unless
    // removeSheet does so earlier.
    auto *lSheet = new TGridSheet(this);
    FSheets.append(lSheet);
    FNames.append(pName);
    if (FActive < 0)
        FActive = 0;
    // Emitted after lists and active index agree, so a listener can query the workbook straight
    // away.
    emit sheetsChanged();
    return lSheet;
}

void TGridWorkbook::removeSheet(int pIndex)
{
    TGridSheet *lSheet = sheet(pIndex);
    // Both lists let go of the sheet before it is deleted, so no entry refers to a destroyed
    // object.
    FSheets.removeAt(pIndex);
    FNames.removeAt(pIndex);
    delete lSheet;
    // Keeps the active index inside the list: with three sheets and the last one active, removing
    // that one activates index 1. Removing the only sheet gives -1.
    if (FActive >= FSheets.size())
        FActive = int(FSheets.size()) - 1;
    emit sheetsChanged();
}

void TGridWorkbook::clear()
{
    // Goes through removeSheet, so listeners hear of each removal, and the active index ends at
    // -1.
    while (!FSheets.isEmpty())
        removeSheet(0);
}

void TGridWorkbook::setActiveSheet(int pIndex)
{
    // Raises the range error before the active index changes.
    sheet(pIndex);
    FActive = pIndex;
    emit sheetsChanged();
}

TGridSheet *TGridWorkbook::grid() const
{
    // Null when the workbook has no sheets, so callers must be ready for that.
    return FActive >= 0 && FActive < FSheets.size() ? FSheets[FActive] : nullptr;
}
