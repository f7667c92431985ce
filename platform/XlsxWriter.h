#pragma once
// Writes sheet stores as xlsx workbooks. The file is written beside its final
// name and renamed over it only when complete, so a failed write leaves the
// old file as it was.
//
// A cell is written as the grid shows it: markup cells as their plain text
// (so a zero-padded number behind markup stays text), links as their text,
// integers and floats as numbers, date-times as dates. Hidden columns are left
// out; merges, rotation, colours and font styles are kept; column widths come
// from the sheet's measured widths.
#include "platform/GridSheet.h"

#include <QString>

struct TXlsxWriteOptions
{
    int StartRow = 0; // where the sheet's cell (0, 0) lands
    int StartCol = 0;
    bool AllAsText = false; // every value written as the text the grid shows
    bool OwnerOnly = false; // mode 0600 before the file takes its name: it holds secrets
};

// One sheet; an empty name gives the writer's default name. Raises EFileError.
void XlsxWriteSheet(const TGridSheet &pSheet, const QString &pFile, const QString &pSheetName = QString(),
                    const TXlsxWriteOptions &pOptions = TXlsxWriteOptions());
// Every sheet of the workbook, in order, under their names. Raises EFileError.
void XlsxWriteWorkbook(const TGridWorkbook &pBook, const QString &pFile,
                       const TXlsxWriteOptions &pOptions = TXlsxWriteOptions());

// Called with the name of each workbook once it is written whole; tests use it
// to collect what the suite writes. None by default.
using tyXlsxWrittenHook = void (*)(const QString &pFile);
void XlsxSetWrittenHook(tyXlsxWrittenHook pHook);
