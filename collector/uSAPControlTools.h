#pragma once
// The collector's SAP control calls: nine web methods as plain functions that
// return plain records. Each call builds its own port, copies what it keeps and
// frees the rest; a failed call gives an empty result (and Ok false beside it),
// never an exception.
//
// The records live in their own namespace: the data module has a tySAPInstance
// of its own, and the two are never converted into each other.
#include "core/uTools.h"
#include "core/uTypesInventory.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace uSAPControlTools {

// Windows colour values (0x00BBGGRR), as the grids take them.
constexpr TColor clSilver = 0x00C0C0C0;
constexpr TColor clGreen = 0x00008000;
constexpr TColor clYellow = 0x0000FFFF;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clBlue = 0x00FF0000;

struct tyInstanceProperty
{
    QString Property_;
    QString Propertytype;
    QString Value;
};
struct tyInstanceProperties : QVector<tyInstanceProperty>
{
    bool Ok = false;
};

struct tySAPInstance
{
    QString hostname;
    int instanceNr = 0;
    int httpPort = 0;
    int httpsPort = 0;
    QString startPriority;
    QString features;
    QString Dispstatus;
    TColor Color = clSilver;
};
struct tyGetSystemInstanceList : QVector<tySAPInstance>
{
    bool Ok = false;
};

struct tyGetProcessList
{
    int PID = 0;
    QString Name;
    QString Description;
    QString TextStatus;
    QString Dispstatus;
    TColor Color = clSilver;
    QString StartTime;
    QString ElapsedTime;
};
struct tyGetProcessLists : QVector<tyGetProcessList>
{
    bool Ok = false;
};

struct tyInstanceVersionInfo
{
    QString Filename;
    QString VersionInfo;
    QString Time;
};
struct tyGetVersionInfo : QVector<tyInstanceVersionInfo>
{
    bool Ok = false;
};

struct tyAccessPoint
{
    QString Address;
    int Port = 0;
    QString Protocol;
    QString Processname;
    QString Active;
};
struct tyGetAccessPointList : QVector<tyAccessPoint>
{
    bool Ok = false;
};

struct tySystemWorkProcess
{
    QString Instance;
    int No = 0;
    QString Typ;
    int Pid = 0;
    QString Status;
    QString Reason;
    QString Start;
    QString Err;
    QString Sem;
    QString Cpu;
    QString Time;
    QString Program_;
    QString Client;
    QString User;
    QString Action;
    QString Table;
};
struct tyABAPGetSystemWPTable : QVector<tySystemWorkProcess>
{
    bool Ok = false;
};

struct tyJ2EEComponentInfo
{
    QString type_;
    QString name_;
    QString startupmode;
    QString status;
    QString expectedstatus;
    QString details;
    QString dispstatus;
    TColor Color = clSilver;
};
struct tyJ2EEGetComponentList : QVector<tyJ2EEComponentInfo>
{
    bool Ok = false;
};

struct tyOSExecute
{
    int exitcode = 0;
    int pid = 0;
    QStringList lines;
    bool Ok = false;
};

// Time-outs of the calls, in milliseconds. The reachability test has a short
// transfer time-out of its own, so that a host that accepts and never answers
// costs seconds, not minutes; the other calls keep the port's defaults.
struct tySAPControlTimeouts
{
    long ConnectMs = 15000;
    long TransferMs = 300000;
    long AccessCheckTransferMs = 20000;
};
// The time-outs every call of the collector uses (a setting; tests lower them).
tySAPControlTimeouts &SAPControlTimeouts();

QString BuildWSDL(const QString &pHost, int pInstNr, bool pSSL);
bool CallAccessCheck(const QString &pHost, int pInstNr, bool pSSL);
tyInstanceProperties CallGetInstanceProperties(const QString &pHost, int pInstNr, bool pSSL);
tyGetSystemInstanceList CallGetSystemInstanceList(const QString &pHost, int pInstNr, bool pSSL);
tyGetProcessLists CallGetProcessList(const QString &pHost, int pInstNr, bool pSSL);
tyGetVersionInfo CallGetVersionInfo(const QString &pHost, int pInstNr, bool pSSL, const tySecuredData &pSIDADM);
tyGetAccessPointList CallGetAccessPointList(const QString &pHost, int pInstNr, bool pSSL, const tySecuredData &pSIDADM);
tyABAPGetSystemWPTable CallABAPGetSystemWPTable(const QString &pHost, int pInstNr, bool pSSL,
                                                const tySecuredData &pSIDADM);
tyJ2EEGetComponentList CallJ2EEGetComponentList(const QString &pHost, int pInstNr, bool pSSL,
                                                const tySecuredData &pSIDADM);
tyOSExecute CallOsExecute(const QString &pHost, int pInstNr, bool pSSL, const tySecuredData &pSIDADM,
                          const QString &pCommand, bool pAsync, int pTimeout);

} // namespace uSAPControlTools
