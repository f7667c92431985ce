/*
 * Builds a text from a sheet's name and header cells and digests it with MD5, so that equal
 * layouts give equal fingerprints. One path reads the cells from a grid, the other takes them as a
 * list; both trim and mark empty cells the same way, and must keep doing so or their digests stop
 * matching.
 */
#include "core/uSheetFingerprint.h"

#include <QCryptographicHash>

namespace {

const QChar kEmptyCell(0x00FA); // "ú"

QString Md5Hex(const QString &pText)
{
    return QString::fromLatin1(QCryptographicHash::hash(pText.toUtf8(), QCryptographicHash::Md5).toHex());
}

void AppendRow(QString &pText, const TGridSheet &pSheet, int pRow)
{
    // A row past the end reads as empty cells, as the grid's cell reader gives them.
    const bool lInside = pRow < pSheet.rowCount();
    // Walks the sheet's full column count, so trailing empty columns count too: "A" and one empty
    // cell add "Aú".
    for (int c = 0; c < pSheet.colCount(); ++c) {
        const QString lCell = lInside ? TrimControls(pSheet.displayText(c, pRow)) : QString();
        if (lCell.isEmpty())
            pText += kEmptyCell;
        else
            pText += lCell;
    }
}

} // namespace

QString TrimControls(const QString &pText)
{
    qsizetype lStart = 0;
    qsizetype lEnd = pText.size();
    while (lStart < lEnd && pText.at(lStart).unicode() <= 32)
        ++lStart;
    while (lEnd > lStart && pText.at(lEnd - 1).unicode() <= 32)
        --lEnd;
    return pText.mid(lStart, lEnd - lStart);
}

QString SheetFingerprintText(const TGridSheet &pSheet, const QString &pSheetName)
{
    QString lText = pSheetName;
    if (pSheet.rowCount() == 0)
        return lText;
    AppendRow(lText, pSheet, 0);
    bool lMerged = false;
    // A span other than 1 by 1 means a merged cell. One such cell in the first row is enough to
    // bring in the whole second row.
    for (int c = 0; c < pSheet.colCount() && !lMerged; ++c)
        lMerged = pSheet.mergeAt(c, 0).size() != QSize(1, 1);
    if (lMerged)
        AppendRow(lText, pSheet, 1);
    return lText;
}

QString SheetFingerprint(const TGridSheet &pSheet, const QString &pSheetName)
{
    return Md5Hex(SheetFingerprintText(pSheet, pSheetName));
}

QString SheetFingerprintOf(const QString &pSheetName, const QStringList &pHeaderCells)
{
    QString lText = pSheetName;
    for (const QString &lCell : pHeaderCells) {
        const QString lTrimmed = TrimControls(lCell);
        if (lTrimmed.isEmpty())
            lText += kEmptyCell;
        else
            lText += lTrimmed;
    }
    return Md5Hex(lText);
}
