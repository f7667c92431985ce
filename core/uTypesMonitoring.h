#pragma once
// Records of the monitoring module: checks, maintenance windows and the rows of
// the service's server-side exports. Every record starts zero-filled; the
// readers set the -1 defaults.
#include "core/uTypesService.h"

// ---- checks ------------------------------------------------------------------
struct tyCheckThresholdInformation
{
    QString _message;
    tyDescription notification;
    QString severity;
    tyName team;
};

struct tyLog
{
    tyArrayString details;
    QString _message;
    QString timestamp;
    QString value;
};
using tyLogs = QVector<tyLog>;

struct tyLastResult
{
    QString date;
    tyLogs logs;
    int status = 0;
};

// One monitoring check as the check tree of the store and the check call hold it.
struct tyCheck
{
    int RowID = 0;
    int NewRowID = 0;
    int Indentation = 0;
    int checkId = 0;
    QString GroupCheck;
    int parentId = 0;
    QString dependency;
    QString dependencyType;
    QString status;
    int displayCount = 0;
    tyName organization;
    tyReference environment;
    tyNameType equipment;
    QString NodeDescription;
    QString EquipmentStatus;
    QString CheckType;
    QString subject;
    QString Details;
    tyDescription schedule;
    tyNames applications;
    QString notes;
    tyCheckThresholdInformation firstThreshold;
    tyCheckThresholdInformation secondThreshold;
    tyName actionDocument;
    tyName escalationDocument;
    tyDescription engine;
    QString lastResultMessage;
    tyLastResult lastResult;
    QString lastUpdateUser;
    QString lastUpdateTimestamp;
    bool HasChildren = false;
};
using tyChecks = QVector<tyCheck>;

// A check as a maintenance window lists it.
struct tyCheckMW
{
    int CheckId = 0;
    QString CheckType;
    QString Subject;
    QString Environment;
    QString NodeName;
    QString NodeDescription;
    QString Severity1;
    QString Status;
};
using tyChecksMW = QVector<tyCheckMW>;

// ---- exceptional maintenance windows ------------------------------------------
struct tyExceptionalMaintenanceWindow
{
    int id = 0;
    tyName organization;
    QString description;
    QString notes;
    tyArrayInteger serverIds;
    tyArrayInteger hciIds;
    tyArrayInteger networkIds;
    tyArrayInteger storageIds;
    tyArrayInteger specificNodeIds;
    tyArrayInteger checkIds;
    tyChecksMW Checks; // never on the wire: filled from the store
    QString disengagementMode;
    QString creationUser;
    QString creationTimestamp;
    QString lastUpdateUser;
    QString lastUpdateTimestamp;
    QString timeZone;
    QString startDate;
    QString endDate;
    double startDateDt = 0; // day counts; 0 for an empty text
    double endDateDt = 0;
};
using tyExceptionalMaintenanceWindows = QVector<tyExceptionalMaintenanceWindow>;

// ---- server-side exports ------------------------------------------------------
struct tyCell
{
    QString _type;
    QString columnName;
    QString value;
};
using tyCells = QVector<tyCell>;

struct tyRow
{
    tyCells Cells;
};
using tyRows = QVector<tyRow>;

struct tyExportResult
{
    int id = 0;
    QString name;
    QString author;
    QString timestamp;
    int executionTimeInMs = 0;
    bool timedOut = false; // also set by a 429 answer: the caller retries
    tyRows rows;
};
