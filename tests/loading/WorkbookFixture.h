#pragma once
// The one builder of the import tests' workbooks, on libxlsxwriter: sheets of
// texts, a number where a cell starts with "#", merged ranges, and a styled
// empty cell where a cell reads "~" (present in the file, holding nothing).
#include "core/dTessaroITSM.h"
#include "platform/KnownFolders.h"
#include "store/dTessaroITSM_XlsLayouts.h"

#include <QFile>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <xlsxwriter.h>

struct tyFixtureSheet
{
    QString Name;
    QList<QStringList> Rows;
    QList<QRect> Merges; // (column, row, width, height)
};

inline bool WriteFixture(const QString &pFile, const QList<tyFixtureSheet> &pSheets)
{
    lxw_workbook *lBook = workbook_new(QFile::encodeName(pFile).constData());
    if (!lBook)
        return false;
    lxw_format *lStyled = workbook_add_format(lBook);
    format_set_bold(lStyled);
    for (const tyFixtureSheet &s : pSheets) {
        lxw_worksheet *lSheet = workbook_add_worksheet(lBook, s.Name.toUtf8().constData());
        for (int r = 0; r < s.Rows.size(); ++r)
            for (int c = 0; c < s.Rows[r].size(); ++c) {
                const QString &t = s.Rows[r][c];
                if (t == u"~")
                    worksheet_write_blank(lSheet, lxw_row_t(r), lxw_col_t(c), lStyled);
                else if (t.startsWith(u'#'))
                    worksheet_write_number(lSheet, lxw_row_t(r), lxw_col_t(c), t.mid(1).toDouble(), nullptr);
                else if (!t.isEmpty())
                    worksheet_write_string(lSheet, lxw_row_t(r), lxw_col_t(c), t.toUtf8().constData(), nullptr);
            }
        for (const QRect &m : s.Merges)
            worksheet_merge_range(lSheet, lxw_row_t(m.top()), lxw_col_t(m.left()), lxw_row_t(m.bottom()),
                                  lxw_col_t(m.right()), s.Rows.value(m.top()).value(m.left()).toUtf8().constData(),
                                  nullptr);
    }
    return workbook_close(lBook) == LXW_NO_ERROR;
}

// A large sheet written row by row from pCell(row, column) (rows from 1 under the
// header; a number where the text starts with "#"). In constant-memory mode the writer
// keeps no row and the strings stand in the sheet itself; otherwise they go to the
// shared-strings part, as the service's exports have them.
inline bool WriteGeneratedFixture(const QString &pFile, const QString &pSheet, const QStringList &pHeader, int pRows,
                                  const std::function<QString(int, int)> &pCell, bool pConstantMemory)
{
    lxw_workbook_options lOptions = {};
    lOptions.constant_memory = pConstantMemory ? LXW_TRUE : LXW_FALSE;
    lOptions.use_zip64 = LXW_TRUE;
    lxw_workbook *lBook = workbook_new_opt(QFile::encodeName(pFile).constData(), &lOptions);
    if (!lBook)
        return false;
    lxw_worksheet *lSheet = workbook_add_worksheet(lBook, pSheet.toUtf8().constData());
    for (int c = 0; c < pHeader.size(); ++c)
        worksheet_write_string(lSheet, 0, lxw_col_t(c), pHeader[c].toUtf8().constData(), nullptr);
    for (int r = 1; r <= pRows; ++r)
        for (int c = 0; c < pHeader.size(); ++c) {
            const QString t = pCell(r, c);
            if (t.startsWith(u'#'))
                worksheet_write_number(lSheet, lxw_row_t(r), lxw_col_t(c), t.mid(1).toDouble(), nullptr);
            else if (!t.isEmpty())
                worksheet_write_string(lSheet, lxw_row_t(r), lxw_col_t(c), t.toUtf8().constData(), nullptr);
        }
    return workbook_close(lBook) == LXW_NO_ERROR;
}

// Cell (r, c) of a generated checks sheet (rows from 1): ids, the first hundred checks
// the parents of the rest, and short texts; numbers start with "#".
inline QString GeneratedCheckCell(int r, int c)
{
    switch (c) {
    case 0:
        return u'#' + QString::number(r);
    case 1:
        return r <= 100 ? QString() : u'#' + QString::number(1 + (r - 1) % 100);
    case 3:
        return QStringLiteral("Active");
    case 4:
        return u'#' + QString::number(r % 3);
    default:
        return QStringLiteral("text %1-%2").arg(r % 997).arg(c);
    }
}

// A row of marker cells: each holds its own column number, so one stored row
// shows where every column of a map came from.
inline QStringList MarkerRow(int pColumns)
{
    QStringList r;
    for (int c = 0; c < pColumns; ++c)
        r << QString::number(c);
    return r;
}

// The header of a service layout as the tests write it: the map's store columns.
inline QStringList LayoutHeader(const QString &pImporter, int pCount)
{
    return XlsLayoutHeader(pImporter, pCount);
}

// Registers the fingerprint of sheet pName with header pHeader for pImporter in the layouts file.
inline void RegisterLayout(const QString &pName, const QStringList &pHeader, const QString &pImporter)
{
    QFile f(TTessaroITSM::Xls_LayoutsFile());
    f.open(QIODevice::Append | QIODevice::Text);
    f.write((TTessaroITSM::Xls_Fingerprint(pName, pHeader, {}, false) + u'\t' + pImporter + u'\n').toUtf8());
}

// A row of the service's checks layout (31 columns): id, parent, status, organisation, subject.
inline QStringList CheckRow(const QString &pId, const QString &pParent, const QString &pSubject)
{
    QStringList r(31, QString());
    r[0] = pId;
    r[1] = pParent;
    r[3] = QStringLiteral("Active");
    r[5] = QStringLiteral("Org");
    r[11] = pSubject;
    return r;
}

// A checks workbook of the service's layout, registered as such: a child before its
// root, and a sheet no layout knows ("Notes").
inline void WriteChecksFixture(const QString &pFile)
{
    const QString lImporter = QStringLiteral("XLS_Import_50_Checks_2025_9");
    const QStringList lHeader = LayoutHeader(lImporter, 31);
    RegisterLayout(QStringLiteral("Monitoring checks"), lHeader, lImporter);
    const QList<QStringList> lRows = {lHeader,
                                      CheckRow(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("child")),
                                      CheckRow(QStringLiteral("1"), QString(), QStringLiteral("root"))};
    if (!WriteFixture(pFile, {{QStringLiteral("Monitoring checks"), lRows, {}},
                              {QStringLiteral("Notes"), {{QStringLiteral("free text")}}, {}}}))
        qFatal("fixture not written");
}
