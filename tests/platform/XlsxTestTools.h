/*
 * Turns XML fragments into a small .xlsx file and turns a sheet read by TXlsxReader into plain
 * strings a test can compare. MiniWorkbook builds the parts in memory as a map from name to
 * content, which a test can alter before WriteZip puts them into an archive. ReadSheetTable works
 * from the other end, on a reader that is already open, and lays the cells out by row and column.
 * The functions share no state.
 */
#pragma once
// Small workbooks built part by part, and written workbooks read back as tables.
#include "platform/XlsxReader.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <zip.h>

// Writes an archive with the given parts (name -> content), stored uncompressed.
inline bool WriteZip(const QString &pFile, const QMap<QString, QByteArray> &pParts)
{
    int lErr = 0;
    // ZIP_TRUNCATE drops whatever the file held, so no part of an earlier workbook survives under
    // the same path.
    zip_t *z = zip_open(pFile.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &lErr);
    if (!z)
        return false;
    QList<QByteArray> lKeep; // sources read the buffers at close
    for (auto it = pParts.cbegin(); it != pParts.cend(); ++it) {
        // The source is told not to free the buffer (last argument 0) and reads it only in
        // zip_close, so the bytes must live until then. When the list grows, the QByteArray
        // objects may move but their heap data does not, so pointers already handed out stay
        // valid.
        lKeep.append(it.value());
        zip_source_t *s = zip_source_buffer(z, lKeep.last().constData(), zip_uint64_t(lKeep.last().size()), 0);
        if (!s || zip_file_add(z, it.key().toUtf8().constData(), s, ZIP_FL_OVERWRITE) < 0) {
            // The archive takes over a source only when zip_file_add succeeds; after a failure it
            // still belongs to the caller. Freeing a null source does nothing. zip_discard then
            // drops the archive without writing it.
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    // The file is written here and not while parts are added, so this result decides whether the
    // workbook exists.
    return zip_close(z) == 0;
}

// A minimal workbook: one sheet per entry of pSheets (name, sheetData and after), optional shared strings and styles.
inline QMap<QString, QByteArray> MiniWorkbook(const QList<QPair<QString, QByteArray>> &pSheets,
                                              const QByteArray &pShared = {}, const QByteArray &pStyles = {})
{
    QMap<QString, QByteArray> p;
    // The list of content types stays empty; the parts are tied together by the relationships
    // alone.
    p[QStringLiteral("[Content_Types].xml")] =
        "<?xml version=\"1.0\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"></Types>";
    p[QStringLiteral("_rels/.rels")] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    QByteArray lBook = "<?xml version=\"1.0\"?><workbook "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray lRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < pSheets.size(); ++i) {
        // One number serves as sheetId, relationship id and file name, and the three must agree.
        // The second sheet, i = 1, gets sheetId 2, rId2 and worksheets/sheet2.xml. Sheet names go
        // into the XML as they are, so the caller has to escape special characters.
        const QByteArray n = QByteArray::number(i + 1);
        lBook += "<sheet name=\"" + pSheets[i].first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        lRels += "<Relationship Id=\"rId" + n +
                 "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                 "Target=\"worksheets/sheet" +
                 n + ".xml\"/>";
        p[QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)] =
            "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
            pSheets[i].second + "</worksheet>";
    }
    // The part and its relationship are added together or not at all. The ids rS and rT cannot
    // collide with the numbered rId of a sheet.
    if (!pShared.isEmpty()) {
        lRels += "<Relationship Id=\"rS\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                 "Target=\"sharedStrings.xml\"/>";
        p[QStringLiteral("xl/sharedStrings.xml")] =
            "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
            pShared + "</sst>";
    }
    if (!pStyles.isEmpty()) {
        lRels += "<Relationship Id=\"rT\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                 "Target=\"styles.xml\"/>";
        p[QStringLiteral("xl/styles.xml")] = "<?xml version=\"1.0\"?><styleSheet "
                                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                             pStyles + "</styleSheet>";
    }
    // Stored last, because both texts grow with each sheet and the optional parts before they can
    // be closed.
    p[QStringLiteral("xl/workbook.xml")] = lBook + "</sheets></workbook>";
    p[QStringLiteral("xl/_rels/workbook.xml.rels")] = lRels + "</Relationships>";
    return p;
}

// A sheet as rows of "text|type" cells ("" for a missing cell), the extent
// deciding the size. Types: s string, n number, b boolean, d date, e error.
inline QStringList ReadSheetTable(TXlsxReader &pReader, int pSheet)
{
    const auto lExt = pReader.extent(pSheet);
    // The table starts full of empty strings, so rows and cells the reader does not report keep
    // their place. The extent must cover each reported cell, as rows and columns are used directly
    // as indexes.
    QVector<QStringList> lRows(lExt.Rows, QStringList(lExt.Cols, QString()));
    pReader.readRows(pSheet, [&](int pRow, const QVector<TXlsxCell> &pCells) {
        for (const TXlsxCell &c : pCells) {
            // Indexed by the numeric value of the cell type, so the letters must keep the order of
            // that enumeration: 0 gives s, 1 n, 2 b, 3 d and 4 e.
            static const char lTypes[] = "snbde";
            lRows[pRow][c.Col] = c.Text + u'|' + QLatin1Char(lTypes[int(c.Type)]);
        }
    });
    QStringList lOut;
    for (const QStringList &r : lRows)
        lOut << r.join(u';');
    return lOut;
}
