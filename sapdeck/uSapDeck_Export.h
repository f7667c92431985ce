#pragma once
// What the console writes of its result besides the workbook: CSV and text
// files, and the grid as clipboard text. Files are written beside their name
// and renamed over it when complete, so a failed save leaves the old file whole.
#include <QString>
#include <QStringList>

class TGridSheet;

// Comma-separated, UTF-8 without BOM, quoted where needed (RFC 4180), CRLF. Raises EFileError.
void DeckWriteCsv(const TGridSheet &pSheet, const QString &pFile);
// One line per entry, UTF-8, LF after each line. Raises EFileError.
void DeckWriteText(const QStringList &pLines, const QString &pFile);
// Tab-separated rows, as spreadsheets paste them.
QString DeckGridText(const TGridSheet &pSheet);
// One CSV field.
QString DeckCsvField(const QString &pText);
