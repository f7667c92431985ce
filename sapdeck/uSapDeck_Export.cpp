/*
 * Turns grid cells, as displayed, into CSV or tab-separated text, and a list of lines into a text
 * file. Both file writers build their whole content in memory before WriteWhole touches the disk;
 * DeckGridText only returns its string.
 */
#include "sapdeck/uSapDeck_Export.h"

#include "platform/Exceptions.h"
#include "platform/GridSheet.h"

#include <QSaveFile>

namespace {
void WriteWhole(const QString &pFile, const QByteArray &pData)
{
    QSaveFile file(pFile);
    // The order matters: commit() runs only after a full write, and leaving without it discards
    // the temporary file. Opened without the Text flag, so line ends go out unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(pData) != pData.size() || !file.commit())
        throw EFileError(QStringLiteral("Unable to write the file \"%1\": %2").arg(pFile, file.errorString()));
}
} // namespace

QString DeckCsvField(const QString &pText)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : pText)
        if (special.contains(c)) {
            quote = true;
            break;
        }
    if (!quote)
        return pText;
    QString text = pText;
    // Inner quotes are doubled before the outer pair is added, so a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void DeckWriteCsv(const TGridSheet &pSheet, const QString &pFile)
{
    QString text;
    for (int row = 0; row < pSheet.rowCount(); ++row) {
        for (int col = 0; col < pSheet.colCount(); ++col) {
            if (col > 0)
                text += QLatin1Char(',');
            text += DeckCsvField(pSheet.displayText(col, row));
        }
        text += QStringLiteral("\r\n");
    }
    WriteWhole(pFile, text.toUtf8());
}

void DeckWriteText(const QStringList &pLines, const QString &pFile)
{
    QByteArray data;
    for (const QString &line : pLines)
        data += line.toUtf8() + '\n';
    WriteWhole(pFile, data);
}

QString DeckGridText(const TGridSheet &pSheet)
{
    QStringList rows;
    for (int row = 0; row < pSheet.rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < pSheet.colCount(); ++col)
            cells.append(pSheet.displayText(col, row));
        rows.append(cells.join(QLatin1Char('\t')));
    }
    // The last row also ends in a line feed; a grid without rows gives an empty string.
    return rows.join(QLatin1Char('\n')) + (rows.isEmpty() ? QString() : QStringLiteral("\n"));
}
