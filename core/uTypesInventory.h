/*
 * Holds the data of the inventory side as plain values: people, equipment, databases, SAP systems,
 * vault entries and the relationships between nodes. None of the types has a method or checks
 * itself, so keeping related fields in step is left to the code that fills them. Links to other
 * objects are small id-and-text pairs copied into the record, so renaming an object elsewhere does
 * not change the copies held here. A pair starts with id 0, while -1 marks an absent reference, so
 * a test for a missing link has to allow for both.
 */
#pragma once
// Records of the inventory calls: directory, equipment. Their fields are
// described once in core/uInventoryFields.h.
#include "core/uTypesService.h"
#include "core/uTypesTickets.h" // tyTranslations

#include <QString>
#include <QVector>

// Members and organizations are lists of id-and-name pairs; any further detail about them has to
// be looked up by id.
struct tyTeam
{
    int id = 0;
    tyNames members;
    QString name;
    tyNames organizations;
    QString remarks;
};
using tyTeams = QVector<tyTeam>;

struct tyOperator
{
    QString authenticationMode;
    tyDescription authenticationService;
    QString creationTimestamp;
    // Numeric partner of the text above. Nothing here ties the two together, so code that changes
    // one must change the other as well.
    double creationTimestampDt = 0;
    QString creationUser;
    QString dateFormat;
    tyName department;
    QString email;
    QString externalReference;
    QString firstName;
    int hourFormat = 0;
    int id = 0;
    QString language;
    QString lastConnectionTimestamp;
    double lastConnectionTimestampDt = 0;
    QString lastName;
    QString lastUpdateTimestamp;
    QString lastUpdateUser;
    QString login;
    tyName manager;
    QString mobileNumber;
    QString notificationEmail;
    QString phoneNumber;
    QString position;
    tyDescription profile;
    QString remarks;
    tyDescription serviceDeskProfile;
    tyName site;
    QString status;
    // Pairs of id and name, not tyTeam records: remarks or members of a team are not reachable
    // from here without a lookup by id.
    tyNames teams;
    QString timeZone;
    bool twoFactorAuthActive = false;
};
using tyOperators = QVector<tyOperator>;

// Unlike tyOperator, this record keeps its timestamps as text only, so comparing or sorting by
// time needs a conversion first.
struct tyEndUser
{
    int id = 0;
    tyName department;
    tyName organization; // from the department cache, not from the answer
    QString firstName;
    QString lastName;
    QString position;
    QString email;
    QString notificationEmail;
    QString externalReference;
    QString remarks;
    QString status;
    QString login;
    bool twoFactorAuthActive = false;
    QString authenticationMode;
    tyDescription authenticationService;
    tyDescription profile;
    QString language;
    QString dateFormat;
    int hourFormat = 0;
    QString timeZone;
    QString lastConnectionTimestamp;
    QString lastUpdateUser;
    QString lastUpdateTimestamp;
    QString password; // never filled by a call, never stored
};
using tyEndUsers = QVector<tyEndUser>;

// The definition of a property, embedded by value in each tySpecificProperty. Changing one copy
// leaves the others as they were.
struct tyProperty
{
    int id = 0;
    QString lastUpdateTimestamp;
    QString lastUpdateUser;
    bool mandatory = false;
    // Stored separately from the options list and not derived from it. A loop over the options
    // must use options.size(), as this number may differ.
    int numberOfItems = 0;
    QString reference;
    QString propertyType;
    tyDescriptions options;
    tyTranslations translations;
};

// Joins a property's definition with option data for one piece of equipment. The type text exists
// twice, here and in propertyData, and nothing in the record forces the two to agree.
struct tySpecificProperty
{
    int id = 0;
    QString propertyName;
    QString propertyType;
    tyProperty propertyData;
    // Has the same shape as one entry of propertyData.options, so the two can be matched by id.
    tyDescription optionData;
};
using tySpecificProperties = QVector<tySpecificProperty>;

// Used by tyServer as a nested record, whereas tyStorage and tyNetwork carry the corresponding
// fields directly. An amount is therefore server.Accounting.invoiceAmount in one case and
// storage.invoiceAmount in the other, and a new accounting field has to be added in each place
// that needs it.
struct tyAccounting
{
    QString serialNumber; // not read: the member goes to the server's own serialNumber
    QString assetReference;
    QString invoiceReference;
    QString invoiceDate;
    QString orderReference;
    QString amortizationStart;
    int amortizationDuration = 0;
    QString amortizationEnd;
    QString amortizationLast;
    // Whole numbers only: assigning 1250.75 to this field would keep 1250 and drop the rest
    // without an error.
    int invoiceAmount = 0;
    int amortizationDoneAmount = 0;
    int amortizationToGoAmount = 0;
    QString accountingNotes;
};

struct tyServer
{
    QString uuid;
    int id = 0;
    tyName organization;
    // A plain number beside the list below. The list may still be empty while this is above 0, so
    // use organizations.size() as the bound when indexing.
    int numberOfOrganizations = 0;
    tyNames organizations;
    tyName environment;
    QString name;
    QString cleanName;
    QString description;
    // The same kind of reference is spelled _type in tyStorage and _Type in tyNetwork. Names are
    // case-sensitive, so a template written against one spelling does not compile for the others.
    tyReference EquipmentType;
    QString subType;
    tyReference status;
    QString externalReference;
    QString os;
    QString SystemEdition;
    QString SystemVersion;
    QString SystemType;
    QString ProcessorType;
    int ProcessorSpeed = 0;
    int ProcessorCores = 0;
    // Floating point, as is Storage, so fractions such as 1.5 survive; compare with a tolerance
    // after any arithmetic.
    double Memory = 0;
    double Storage = 0;
    QString notes;
    tyName supplier;
    QString brand;
    QString model;
    QString serialNumber;
    int Warranty = 0;
    QString AcquisitionDate;
    QString RenewalDate;
    QString RenewalNotification;
    QString technicalNotes;
    QString locationOption;
    tyDescription location;
    tyDescription locationSite;
    tyName dataCenter;
    tyDescription rack;
    QString SlaIncidents;
    QString SlaRequests;
    QString SlaChanges;
    bool inventoryEnabled = false;
    QString lastInventoryMessage;
    QString lastInventoryTimestamp;
    QString lastInventoryUser;
    bool metricsEnabled = false;
    bool monitoringEnabled = false;
    // Name and id of the engine are separate fields here instead of one pair, so both must be
    // replaced when the engine changes.
    QString EngineName;
    int engineId = 0;
    QString dnsName;
    QString AvailabilityCheck;
    QString ParentNode;
    QString username;
    QString connectionType;
    tyDescription sshKey;
    bool relaxSsl = false;
    bool useHostSystem = false;
    QString hostSystem;
    bool useSsl = false;
    int connectionTimeout = 0;
    // Starts at 0, which is not a port one can connect to. Check for the range 1 to 65535 before
    // using it.
    int port = 0;
    bool ClusterOption = false;
    int snmpPort = 0;
    QString snmpCommunity;
    int snmpVersion = 0;
    QString snmpAuthProtocol;
    QString snmpAuthUsername;
    QString snmpPrivacyProtocol;
    int NbChecks = 0;
    int NbActiveChecks = 0;
    tyNames tags;
    tyAccounting Accounting;
    tySpecificProperties specificProperties;
};
using tyServers = QVector<tyServer>;

struct tyStorage
{
    int id = 0;
    QString uuid;
    tyName organization;
    tyName environment;
    QString name;
    QString description;
    QString accountingNotes;
    int amortizationDoneAmount = 0;
    int amortizationDuration = 0;
    QString amortizationEnd;
    QString amortizationLast;
    QString amortizationStart;
    int amortizationToGoAmount = 0;
    QString assetReference;
    QString brand;
    int connectionTimeout = 0;
    QString connectionType;
    tyName dataCenter;
    QString dnsName;
    int engineId = 0;
    QString externalReference;
    QString hostSystem;
    bool inventoryEnabled = false;
    int invoiceAmount = 0;
    QString invoiceDate;
    QString invoiceReference;
    QString lastInventoryMessage;
    QString lastInventoryTimestamp;
    QString lastInventoryUser;
    tyDescription location;
    QString locationOption;
    tyDescription locationSite;
    bool metricsEnabled = false;
    QString model;
    bool monitoringEnabled = false;
    QString notes;
    int numberOfOrganizations = 0;
    QString orderReference;
    QString organizationFilter;
    tyNames organizations;
    int port = 0;
    tyDescription rack;
    bool relaxSsl = false;
    QString serialNumber;
    QString snmpAuthProtocol;
    QString snmpAuthUsername;
    QString snmpCommunity;
    int snmpPort = 0;
    QString snmpPrivacyProtocol;
    int snmpVersion = 0;
    tyDescription sshKey;
    tyReference status;
    QString subType;
    tyName supplier;
    tyNames tags;
    QString technicalNotes;
    tyReference _type;
    bool useHostSystem = false;
    bool useSsl = false;
    QString username;
};
using tyStorages = QVector<tyStorage>;

// Also the base of tySpecificNode and tyHci, so a field added, renamed or removed here changes all
// three types.
struct tyNetwork
{
    int id = 0;
    QString uuid;
    tyName organization;
    tyName environment;
    tyReference _Type;
    QString subType;
    QString name;
    QString description;
    QString externalReference;
    tyReference status;
    tyNames tags;
    QString notes;
    tyName supplier;
    QString brand;
    QString model;
    QString serialNumber;
    QString technicalNotes;
    QString locationOption;
    tyDescription locationSite;
    tyDescription location;
    tyName dataCenter;
    tyDescription rack;
    bool inventoryEnabled = false;
    QString lastInventoryTimestamp;
    QString lastInventoryUser;
    QString lastInventoryMessage;
    bool metricsEnabled = false;
    bool monitoringEnabled = false;
    int engineId = 0;
    QString dnsName;
    QString username;
    QString connectionType;
    tyDescription sshKey;
    int connectionTimeout = 0;
    int port = 0;
    int snmpPort = 0;
    QString snmpCommunity;
    int snmpVersion = 0;
    QString snmpAuthProtocol;
    QString snmpAuthUsername;
    QString snmpPrivacyProtocol;
    QString assetReference;
    QString hostSystem;
    bool useHostSystem = false;
    bool relaxSsl = false;
    bool useSsl = false;
    int numberOfOrganizations = 0;
    tyNames organizations;
    QString accountingNotes;
    int amortizationDoneAmount = 0;
    int amortizationDuration = 0;
    QString amortizationEnd;
    QString amortizationLast;
    QString amortizationStart;
    int amortizationToGoAmount = 0;
    int invoiceAmount = 0;
    QString invoiceDate;
    QString invoiceReference;
    QString orderReference;
};
using tyNetworks = QVector<tyNetwork>;

// Same fields as a network component; distinct types for the saves' overloads.
struct tySpecificNode : tyNetwork
{
};
using tySpecificNodes = QVector<tySpecificNode>;
// Converts implicitly to tyNetwork, so a call without an overload for this type silently picks the
// one for tyNetwork. The lists do not convert: a tyHcis cannot be passed where tyNetworks is
// expected.
struct tyHci : tyNetwork
{
};
using tyHcis = QVector<tyHci>;

// One entry of tyDatabase::databases, with a metrics flag of its own that is independent of the
// flag in the enclosing record.
struct tyDatabaseInfo
{
    int id = 0;
    QString name;
    bool metricsEnabled = false;
    tyDescription server;
};
using tyDatabaseInfos = QVector<tyDatabaseInfo>;

struct tyDatabase
{
    int id = 0;
    QString uuid;
    QString description;
    QString externalReference;
    QString dbDriver;
    QString connectionType;
    QString connectionOption;
    QString jdbcUrl;
    bool monitoringEnabled = false; // not read, not stored
    bool metricsEnabled = false;
    int port = 0;
    QString username;
    QString remarks;
    tyName organization;
    // Carries the type along with id and name, so the kind of equipment is known without a lookup.
    tyNameType equipment;
    tyDatabaseInfos databases;
};
using tyDatabases = QVector<tyDatabase>;

struct tySAPInstance
{
    // A reference by id and text, so an instance taken out of tySAPSystem::instances can still
    // name a system. Nothing updates it when the instance is moved to another list.
    tyDescription system;
    int id = 0;
    // Text keeps leading zeros: "00" and "01" would turn into 0 and 1 as integers.
    QString systemNumber;
    QString description;
    tyNameType equipment;
    // Separate from equipment.name; setting one does not set the other.
    QString equipmentName;
    int javaCheckPort = 0;
    int javaPort = 0;
    QString instanceType; // member "type"
    bool useForInventory = false;
    bool useForReports = false;
};
using tySAPInstances = QVector<tySAPInstance>;

struct tySAPComponent
{
    QString description;
    int id = 0;
    QString level;
    QString name;
    QString supportPackage;
    QString version;
};
using tySAPComponents = QVector<tySAPComponent>;

struct tySAPSystem
{
    int id = 0;
    QString uuid;
    tyName organization;
    tyName environment;
    QString description;
    QString stackType;
    QString systemId;
    QString infrastructureMode;
    tyNameType equipment;
    QString serverName;
    tyDescription engine;
    QString authenticationMode;
    QString authUser;
    int authPort = 0;
    QString authClientId;
    QString fingerprint;
    QString region;
    QString tenant;
    tyNameType abapCentralService;
    QString username;
    QString password; // never read, never stored
    tyNameType javaCentralService;
    QString javaUsername;
    QString clientId;
    QString router;
    // The group and port below keep their values whatever this flag says, so test the flag before
    // using them. The same holds for sncEnabled and the three texts after it.
    bool logonGroupEnabled = false;
    QString logonGroup;
    int logonGroupPort = 0;
    bool sncEnabled = false;
    QString sncSecurityLevel;
    QString sncMyName;
    QString sncPartnerName;
    bool monitoringEnabled = false;
    bool inventoryEnabled = false;
    QString lastInventoryTimestamp;
    QString lastInventoryMessage;
    QString lastInventoryUser;
    QString remarks;
    QString abapLoadVersion;
    QString componentsVersion;
    QString cuaLoadVersion;
    QString dbHost;
    QString dbLibrary;
    QString dbName;
    QString dbOwner;
    QString dbRelease;
    // Text, like dialogUsersCount below. Convert before calculating or sorting, since as text "9"
    // comes after "10".
    QString dbSize;
    QString dbType;
    QString dialogUsersCount;
    QString externalReference;
    QString installationNumber;
    QString kernelCompiled;
    QString kernelPatchLevel;
    QString kernelRelease;
    QString licenceExpiry;
    QString kind;
    QString rsyn;
    QString unicode;
    QString supportedDatabases;
    QString supportedSapVersions;
    tyNames tags;
    tySAPInstances instances;
    tySAPComponents components;
};
using tySAPSystems = QVector<tySAPSystem>;

// One entry of the vault: an account linked to servers, database servers,
// SAP systems, organisations or vaults. The password is never stored.
struct tySecuredData
{
    int id = 0;
    tyName organization;
    tyName vault;
    tyReference typeSecureData;
    QString description;
    QString username;
    QString password;
    bool passphraseProtected = false;
};
using tySecuredDatas = QVector<tySecuredData>;

// One end of a relationship; uuid is computed from the node type and the id.
struct tyStreamNode
{
    // Not enough to identify a node by itself: nodes of two different types may both have id 12.
    // Compare the type as well, or the uuid.
    int id = 0;
    tyName Organization;
    tyName Environment;
    QString Name;
    QString Description;
    tyName NodeType;
    QString SubType;
    // An ordinary field that does not follow later changes: after altering id or NodeType it has
    // to be computed again.
    QString uuid;
};

// Both ends are full copies, so a node that takes part in two relationships exists twice and an
// edit to one copy does not reach the other. The order matters: exchanging the two nodes reverses
// the direction.
struct tyRelationship
{
    // Identifies the relationship itself and is unrelated to the ids of its two nodes.
    int Id = 0;
    tyStreamNode UpstreamNode;
    tyStreamNode DownstreamNode;
    QString Relation;
};
using tyRelationships = QVector<tyRelationship>;
