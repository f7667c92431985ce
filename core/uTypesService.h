#pragma once
// Records of the service side. Field names are the service's JSON member names
// (a leading underscore where the member name is a reserved word of ours).
// Every record starts zero-filled (0, false, empty): that is what a list entry
// holds until the element loop has read it. The readers set the -1 defaults.
#include <QString>
#include <QVector>

using tyArrayInteger = QVector<int>;
using tyArrayString = QVector<QString>;

// A colour value: red in the lowest byte, then green, then blue.
using TColor = int;

// A font style set.
struct tyFontStyles
{
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const tyFontStyles &) const = default;
};

// Small reference records; an id of -1 means absent.
struct tyName
{
    int id = 0;
    QString name;
    bool operator==(const tyName &) const = default;
};
using tyNames = QVector<tyName>;

struct tyReference
{
    int id = 0;
    QString reference;
};

struct tyDescription
{
    int id = 0;
    QString description;
};
using tyDescriptions = QVector<tyDescription>;

struct tyNameType
{
    int id = 0;
    QString name;
    QString _type;
};

struct tyOrganization
{
    int id = 0;
    QString name;
    bool enabled = false;
    QString notes;
    QString language;
    QString timeZone;
    bool reportingModuleEnabled = false;
    bool ticketingModuleEnabled = false;
    bool callsEnabled = false;
    bool incidentsEnabled = false;
    tyName incidentCatalog;
    bool requestsEnabled = false;
    tyName requestCatalog;
    bool changeRequestsEnabled = false;
    tyName changeRequestCatalog;
    bool problemsEnabled = false;
    tyName problemCatalog;
    bool releasesEnabled = false;
    tyName releaseCatalog;
    QString ticketRating;
    int ticketMustBeCompletedAfterDays = 0;
    bool monitoringAndInfrastructureModuleEnabled = false;
    int engineId = 0;
    bool autoAckExtremeAlerts = false;
    bool autoAckHighAlerts = false;
    bool autoAckMediumAlerts = false;
    bool autoAckLowAlerts = false;
    bool autoAckInfoAlerts = false;
    bool officeModuleEnabled = false;
    bool docModuleEnabled = false;
    bool passwordModuleEnabled = false;
    bool communicationModuleEnabled = false;
    tyNames teams;
};
using tyOrganizations = QVector<tyOrganization>;

struct tyDepartment
{
    int id = 0;
    QString name;
    tyName organization;
};
using tyDepartments = QVector<tyDepartment>;

struct tyConfigurationParameter
{
    int id = 0;
    QString data;
    QString description;
    QString value;
    QString lastUpdateTimestamp;
    QString lastUpdateUser;
};
using tyConfigurationParameters = QVector<tyConfigurationParameter>;

// A reference object of the service's repository.
struct tyObject
{
    int id = 0;
    QString module;
    tyName organization;
    QString _reference;
    QString subType;
    QString _type;
    QString Text;       // not read from the service
    TColor BgColor = 0; // not read from the service
};
using tyObjects = QVector<tyObject>;

struct tyEnvironment
{
    QString Name;
    TColor Color = 0;
    bool operator==(const tyEnvironment &) const = default;
};
using tyEnvironments = QVector<tyEnvironment>;

struct tyReferenceColor
{
    int id = 0;
    QString _reference;
    TColor Color = 0;
};
using tyReferenceColors = QVector<tyReferenceColor>;

struct tyStyles
{
    TColor dependencyTypeSuccess = 0;
    TColor dependencyTypeFailure = 0;
    TColor statusTestColor = 0;
    tyFontStyles statusTestStyle;
    TColor statusInactiveColor = 0;
    tyFontStyles statusInactiveStyle;
    TColor severityVeryHigh = 0;
    TColor severityHigh = 0;
    TColor severityMedium = 0;
    TColor severityLow = 0;
    TColor severityInfo = 0;
    TColor statusYes = 0;
    TColor statusNo = 0;
    tyReferenceColors INFRASTRUCTURE_EQUIPMENT_STATUS;
};

// How the last service call ended: callers must not empty a table after a failure.
enum class tyRestOutcome {
    Ok,        // the answer was read (possibly an empty list)
    NoAccess,  // API access is off: no request was made
    Status,    // the service answered with a status other than 200
    Unusable,  // a shape check refused the answer
    Exception, // transport failure, status 500 or above, conversion failure
};
