#pragma once
// The collector workbook: the request the workbench hands to the information
// collector (which instance, which database servers and SAP systems, which
// operating-system accounts) and the carrier of its answers back.
//
// Sheet 1 "TessaroITSM" holds the instance, every value enciphered (B3 to B10,
// read by position). Sheet 2 "GetMoreInfos" holds one row per database server
// ("DTB-" + id) and per SAP system (its uuid) from row 3 on. Both sheets are
// recognised by their fingerprints; no header text may change.
//
// Used by the wizard (build, preview, save) and by the collector (check, read).
#include "core/uTypes.h"
#include "platform/GridSheet.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>

inline const QString kCollectorSettingsSheet = QStringLiteral("TessaroITSM");
inline const QString kCollectorRequestSheet = QStringLiteral("GetMoreInfos");
inline const QString kCollectorRequestFingerprint = QStringLiteral("ad93b202e96ef5abe37db96163791db6");

enum class tyCollectorKind { Database, Sap, Other };

// One request row. Account ids are vault (secured-data) entry ids; -1 = none chosen.
struct tyCollectorRow
{
    tyCollectorKind Kind = tyCollectorKind::Other;
    QString Uuid;        // column A: "DTB-12", "SAP-7"
    int SidAdm = -1;     // E, database rows
    int AbapSidAdm = -1; // F, SAP rows
    int JavaSidAdm = -1; // G, SAP rows
    int Row = -1;        // grid row it was read from (from 0), -1 when built

    static tyCollectorRow Database(int pDbId, int pSidAdm);
    static tyCollectorRow Sap(const QString &pUuid, int pAbapSidAdm, int pJavaSidAdm);
};
using tyCollectorRows = QVector<tyCollectorRow>;

// "GetMoreInfos_" + the organisation's name with every blank made "_" + ".xlsx".
QString CollectorWorkbook_FileName(const QString &pOrganizationName);

// The settings sheet's expected fingerprint, computed from its header texts.
QString CollectorSettingsFingerprint();

// Rebuilds both sheets of pBook from scratch (settings first, request second,
// request sheet active). Values of pInst are enciphered with pPassphrase;
// hosted gives "-1", self-hosted "0". Database rows come before SAP rows.
void CollectorWorkbook_Build(TGridWorkbook &pBook, const tyTessaroItsmInstance &pInst,
                             const tyCollectorRows &pDatabases, const tyCollectorRows &pSaps,
                             const QByteArray &pPassphrase);
// Builds and writes the workbook (temporary file, then rename). Raises EFileError.
void CollectorWorkbook_Write(const QString &pFile, const tyTessaroItsmInstance &pInst,
                             const tyCollectorRows &pDatabases, const tyCollectorRows &pSaps,
                             const QByteArray &pPassphrase);

// ---- reading (the collector) ------------------------------------------------
enum class tyCollectorCheck {
    Ok,
    MissingSheet,   // fewer than two sheets
    SettingsLayout, // the first sheet's fingerprint differs
    RequestLayout,  // the second sheet's fingerprint differs
};
// Checks the first two sheets by fingerprint, by position.
tyCollectorCheck CollectorWorkbook_Check(const TGridWorkbook &pBook);
// A sentence naming what is wrong, empty for Ok.
QString CollectorWorkbook_CheckText(tyCollectorCheck pCheck);

// B3 to B10 of the settings sheet, deciphered; hosted exactly when B5 reads "-1".
tyTessaroItsmInstance CollectorWorkbook_Instance(const TGridSheet &pSettings, const QByteArray &pPassphrase);
// The request rows from row 3 on: "DTB" rows are databases, "SAP" rows SAP
// systems (case as written), others Other. An account cell that is not a
// whole number of 1 or more reads as -1.
tyCollectorRows CollectorWorkbook_Rows(const TGridSheet &pRequest);
// The number after the first hyphen of a uuid, -1 when there is none.
int CollectorWorkbook_IdOf(const QString &pUuid);

// Loads pFile into a new workbook and checks it; raises EFileError for an
// unreadable file or a wrong layout, so the caller's workbook stays as it was.
std::unique_ptr<TGridWorkbook> CollectorWorkbook_Load(const QString &pFile);
