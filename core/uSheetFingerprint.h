#pragma once
// The fingerprint that recognises a workbook sheet by its layout: the sheet
// name and its header row (and the second header row when the first holds a
// merged cell), digested. The import engine picks a sheet importer by it and
// the collector checks its input workbook with it; both must compute it alike.
#include "platform/GridSheet.h"

#include <QString>
#include <QStringList>

// The text digested: the sheet name, then each header cell of every column,
// trimmed of codes 0 to 32 only, "ú" for an empty cell, nothing between.
// A merged range counts with its text in every cell it covers.
QString SheetFingerprintText(const TGridSheet &pSheet, const QString &pSheetName);
// Lower-case hex MD5 of SheetFingerprintText, UTF-8.
QString SheetFingerprint(const TGridSheet &pSheet, const QString &pSheetName);
// The fingerprint of a layout given as texts: the name and the header cells in
// order (both header rows' cells already repeated where merged).
QString SheetFingerprintOf(const QString &pSheetName, const QStringList &pHeaderCells);
// Trims codes 0 to 32 at both ends (QString::trimmed also takes other spaces).
QString TrimControls(const QString &pText);
