// The columns of the inventory saves.
#include "store/dTessaroITSM_Columns.h"

namespace InventoryColumns {

// The list is built on the first call and the same object is handed out on every later one, so
// callers share one instance and must treat it as read-only. C++11 makes that first initialisation
// thread-safe, so two threads calling at once still get one fully built list. The other functions
// in this namespace follow the same pattern.
const QStringList &Organizations()
{
    // The order written here is the order a caller iterates. Each of the five ticket kinds takes
    // three consecutive places: its enabled flag, then the id and name of its catalogue. Incidents
    // sit at indexes 9 to 11, requests at 12 to 14, and releases end at 23. A column inserted
    // before them shifts every later index, so code that pairs values by position has to change
    // with it. QStringLiteral lays the text out at compile time, which leaves only the list itself
    // to be built at run time.
    static const QStringList c{QStringLiteral("id"),
                               QStringLiteral("name"),
                               QStringLiteral("enabled"),
                               QStringLiteral("notes"),
                               QStringLiteral("language"),
                               QStringLiteral("timeZone"),
                               QStringLiteral("reportingModuleEnabled"),
                               QStringLiteral("ticketingModuleEnabled"),
                               QStringLiteral("callsEnabled"),
                               QStringLiteral("incidentsEnabled"),
                               QStringLiteral("incidentCatalog_id"),
                               QStringLiteral("incidentCatalog_name"),
                               QStringLiteral("requestsEnabled"),
                               QStringLiteral("requestCatalog_id"),
                               QStringLiteral("requestCatalog_name"),
                               QStringLiteral("changeRequestsEnabled"),
                               QStringLiteral("changeRequestCatalog_id"),
                               QStringLiteral("changeRequestCatalog_name"),
                               QStringLiteral("problemsEnabled"),
                               QStringLiteral("problemCatalog_id"),
                               QStringLiteral("problemCatalog_name"),
                               QStringLiteral("releasesEnabled"),
                               QStringLiteral("releaseCatalog_id"),
                               QStringLiteral("releaseCatalog_name"),
                               QStringLiteral("ticketRating"),
                               QStringLiteral("ticketMustBeCompletedAfterDays"),
                               QStringLiteral("monitoringAndInfrastructureModuleEnabled"),
                               QStringLiteral("engineId"),
                               QStringLiteral("autoAckExtremeAlerts"),
                               QStringLiteral("autoAckHighAlerts"),
                               QStringLiteral("autoAckMediumAlerts"),
                               QStringLiteral("autoAckLowAlerts"),
                               QStringLiteral("autoAckInfoAlerts"),
                               QStringLiteral("officeModuleEnabled"),
                               QStringLiteral("docModuleEnabled"),
                               QStringLiteral("passwordModuleEnabled"),
                               QStringLiteral("communicationModuleEnabled")};
    // Returning a reference is valid because the static outlives the call; it is destroyed only at
    // program exit. Code running in the destructor of another static object should not rely on it,
    // as it may already be gone by then.
    return c;
}

// Rows described by this list carry two id and name pairs, so the organization's pair needs its
// prefix to keep the four column names distinct. The bare id and name are the second pair.
const QStringList &OrganizationsTeams()
{
    // The same four names appear in Department() in a different order: here organization_id is at
    // index 0 and id at index 2, while there id is at 0 and organization_id at 2. Comparing the
    // two as sets would not tell them apart, and swapping them would put values under the wrong
    // headings wherever columns are matched by position.
    static const QStringList c{QStringLiteral("organization_id"), QStringLiteral("organization_name"),
                               QStringLiteral("id"), QStringLiteral("name")};
    return c;
}

// Names run alphabetically here, unlike the other people list, EndUsers(), which starts with id.
// The key is therefore not the first column: id is found at index 13, and code that takes index 0
// as the key would read authenticationMode instead.
const QStringList &Operators()
{
    // Two details break a plain sort. An _id column precedes its _Description partner, and
    // Description has a capital D in the three places it occurs. QString comparison is
    // case-sensitive by default, so a lookup for profile_description fails on this list although
    // it succeeds on the one from EndUsers(). Of the timestamps, creationTimestamp and
    // lastConnectionTimestamp have a second column ending in Dt, while lastUpdateTimestamp has
    // none.
    static const QStringList c{QStringLiteral("authenticationMode"),
                               QStringLiteral("authenticationService_id"),
                               QStringLiteral("authenticationService_Description"),
                               QStringLiteral("creationTimestamp"),
                               QStringLiteral("creationTimestampDt"),
                               QStringLiteral("creationUser"),
                               QStringLiteral("dateFormat"),
                               QStringLiteral("department_id"),
                               QStringLiteral("department_name"),
                               QStringLiteral("email"),
                               QStringLiteral("externalReference"),
                               QStringLiteral("firstName"),
                               QStringLiteral("hourFormat"),
                               QStringLiteral("id"),
                               QStringLiteral("language"),
                               QStringLiteral("lastConnectionTimestamp"),
                               QStringLiteral("lastConnectionTimestampDt"),
                               QStringLiteral("lastName"),
                               QStringLiteral("lastUpdateTimestamp"),
                               QStringLiteral("lastUpdateUser"),
                               QStringLiteral("login"),
                               QStringLiteral("manager_id"),
                               QStringLiteral("manager_name"),
                               QStringLiteral("mobileNumber"),
                               QStringLiteral("notificationEmail"),
                               QStringLiteral("phoneNumber"),
                               QStringLiteral("position"),
                               QStringLiteral("profile_id"),
                               QStringLiteral("profile_Description"),
                               QStringLiteral("remarks"),
                               QStringLiteral("serviceDeskProfile_id"),
                               QStringLiteral("serviceDeskProfile_Description"),
                               QStringLiteral("site_id"),
                               QStringLiteral("site_name"),
                               QStringLiteral("status"),
                               QStringLiteral("timeZone"),
                               QStringLiteral("twoFactorAuthActive")};
    return c;
}

// A link between two records has no id of its own here, so a row can be identified only by
// Operator_id and Team_id taken together. One operator in three teams would take three rows that
// repeat the operator's columns.
const QStringList &OperatorsTeams()
{
    // Prefixes start with a capital letter in this list, whereas organization_ and department_
    // elsewhere are lower case. The spelling has to be kept exactly, since a case-sensitive lookup
    // for operator_id finds nothing.
    static const QStringList c{QStringLiteral("Operator_id"), QStringLiteral("Operator_firstName"),
                               QStringLiteral("Operator_lastName"), QStringLiteral("Team_id"),
                               QStringLiteral("Team_name")};
    return c;
}

// The shortest of the people-related lists. It has no organization column, so the tie between a
// team and an organization is carried by OrganizationsTeams() and has to be joined through the
// team's id.
const QStringList &Teams()
{
    static const QStringList c{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("remarks")};
    return c;
}

// A department names its organization in the row itself, so no separate link list is needed as
// there is for teams. The organization's name is carried beside its id, which lets a reader show
// it without a join.
const QStringList &Department()
{
    // The record's own id and name lead and the organization's pair follows, which is the reverse
    // of OrganizationsTeams().
    static const QStringList c{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("organization_id"),
                               QStringLiteral("organization_name")};
    return c;
}

// Twenty-five of these columns have a counterpart in Operators(), and the organization pair is the
// only addition. The two lists still can't stand in for each other, because the order differs and
// two of the counterparts are spelled differently.
const QStringList &EndUsers()
{
    // The counterparts that differ are authenticationService_description and profile_description,
    // with a small d here and a capital D in Operators(). Code handling both kinds of people needs
    // the right list for each, or a case-insensitive comparison. The timestamps have no Dt
    // companions here, so only the one form of lastConnectionTimestamp is available.
    static const QStringList c{QStringLiteral("id"),
                               QStringLiteral("department_id"),
                               QStringLiteral("department_name"),
                               QStringLiteral("organization_id"),
                               QStringLiteral("organization_name"),
                               QStringLiteral("firstName"),
                               QStringLiteral("lastName"),
                               QStringLiteral("position"),
                               QStringLiteral("email"),
                               QStringLiteral("notificationEmail"),
                               QStringLiteral("externalReference"),
                               QStringLiteral("remarks"),
                               QStringLiteral("status"),
                               QStringLiteral("login"),
                               QStringLiteral("twoFactorAuthActive"),
                               QStringLiteral("authenticationMode"),
                               QStringLiteral("authenticationService_id"),
                               QStringLiteral("authenticationService_description"),
                               QStringLiteral("profile_id"),
                               QStringLiteral("profile_description"),
                               QStringLiteral("language"),
                               QStringLiteral("dateFormat"),
                               QStringLiteral("hourFormat"),
                               QStringLiteral("timeZone"),
                               QStringLiteral("lastConnectionTimestamp"),
                               QStringLiteral("lastUpdateUser"),
                               QStringLiteral("lastUpdateTimestamp")};
    return c;
}

// One row can describe records of different kinds, so module, type and subType travel with the id.
// An id read without them may be ambiguous if two kinds number their records separately.
const QStringList &Objects()
{
    // Several names share a line here, but the order is still read left to right and then down: id
    // is 0, type is 2, organization_id is 4 and reference is 6.
    static const QStringList c{
        QStringLiteral("id"),       QStringLiteral("module"),          QStringLiteral("type"),
        QStringLiteral("subType"),  QStringLiteral("organization_id"), QStringLiteral("organization_name"),
        QStringLiteral("reference")};
    return c;
}

// Both uuid and id are present, and they are separate columns that must not be exchanged.
// Equipment() also opens with these two names in this order.
const QStringList &Tags()
{
    // Nothing in this list says what kind of record a row belongs to, so a reader has to know that
    // from the context in which the list was used.
    static const QStringList c{QStringLiteral("uuid"), QStringLiteral("id"), QStringLiteral("name")};
    return c;
}

// Servers spell the rack column "racK_id", the other kinds "rack_id".
const QStringList &Equipment(bool pServer)
{
    // Fifty columns, of which eighteen are absent from lOther: nine on system and hardware from os
    // to Storage, four from Warranty to RenewalNotification, and five at the end from SlaIncidents
    // to NbActiveChecks. The first sixteen, uuid to externalReference, match lOther in name and
    // position. After that the indexes part: notes is at 25 here and at 16 there.
    static const QStringList lServer{QStringLiteral("uuid"),
                                     QStringLiteral("id"),
                                     QStringLiteral("organization_id"),
                                     QStringLiteral("organization_name"),
                                     QStringLiteral("numberOfOrganizations"),
                                     QStringLiteral("environment_id"),
                                     QStringLiteral("environment_name"),
                                     QStringLiteral("name"),
                                     QStringLiteral("cleanName"),
                                     QStringLiteral("description"),
                                     QStringLiteral("type_id"),
                                     QStringLiteral("type_reference"),
                                     QStringLiteral("subType"),
                                     QStringLiteral("status_id"),
                                     QStringLiteral("status_reference"),
                                     QStringLiteral("externalReference"),
                                     QStringLiteral("os"),
                                     QStringLiteral("SystemEdition"),
                                     QStringLiteral("SystemVersion"),
                                     QStringLiteral("SystemType"),
                                     QStringLiteral("ProcessorType"),
                                     QStringLiteral("ProcessorSpeed"),
                                     QStringLiteral("ProcessorCores"),
                                     QStringLiteral("Memory"),
                                     QStringLiteral("Storage"),
                                     QStringLiteral("notes"),
                                     QStringLiteral("supplier_id"),
                                     QStringLiteral("supplier_name"),
                                     QStringLiteral("brand"),
                                     QStringLiteral("model"),
                                     QStringLiteral("serialNumber"),
                                     QStringLiteral("Warranty"),
                                     QStringLiteral("AcquisitionDate"),
                                     QStringLiteral("RenewalDate"),
                                     QStringLiteral("RenewalNotification"),
                                     QStringLiteral("technicalNotes"),
                                     QStringLiteral("locationOption"),
                                     QStringLiteral("location_id"),
                                     QStringLiteral("location_description"),
                                     QStringLiteral("locationSite_id"),
                                     QStringLiteral("locationSite_description"),
                                     QStringLiteral("dataCenter_id"),
                                     QStringLiteral("dataCenter_name"),
                                     QStringLiteral("racK_id"),
                                     QStringLiteral("rack_description"),
                                     QStringLiteral("SlaIncidents"),
                                     QStringLiteral("SlaRequests"),
                                     QStringLiteral("SlaChanges"),
                                     QStringLiteral("NbChecks"),
                                     QStringLiteral("NbActiveChecks")};
    // Thirty-two columns. A column meant for both kinds has to be added to each list by hand,
    // because neither is derived from the other. Positions can't be carried across after
    // externalReference: the rack id is at index 30 here and at 43 in lServer, the gap of 13 being
    // the nine system columns plus the four on warranty and renewal that come before it.
    static const QStringList lOther{QStringLiteral("uuid"),
                                    QStringLiteral("id"),
                                    QStringLiteral("organization_id"),
                                    QStringLiteral("organization_name"),
                                    QStringLiteral("numberOfOrganizations"),
                                    QStringLiteral("environment_id"),
                                    QStringLiteral("environment_name"),
                                    QStringLiteral("name"),
                                    QStringLiteral("cleanName"),
                                    QStringLiteral("description"),
                                    QStringLiteral("type_id"),
                                    QStringLiteral("type_reference"),
                                    QStringLiteral("subType"),
                                    QStringLiteral("status_id"),
                                    QStringLiteral("status_reference"),
                                    QStringLiteral("externalReference"),
                                    QStringLiteral("notes"),
                                    QStringLiteral("supplier_id"),
                                    QStringLiteral("supplier_name"),
                                    QStringLiteral("brand"),
                                    QStringLiteral("model"),
                                    QStringLiteral("serialNumber"),
                                    QStringLiteral("technicalNotes"),
                                    QStringLiteral("locationOption"),
                                    QStringLiteral("location_id"),
                                    QStringLiteral("location_description"),
                                    QStringLiteral("locationSite_id"),
                                    QStringLiteral("locationSite_description"),
                                    QStringLiteral("dataCenter_id"),
                                    QStringLiteral("dataCenter_name"),
                                    QStringLiteral("rack_id"),
                                    QStringLiteral("rack_description")};
    // Both statics are built on the first call whichever flag is passed, since control runs
    // through both declarations before this choice. The two arms are lvalues of the same type, so
    // the expression yields the chosen list itself and no temporary. Replacing one arm with a list
    // built on the spot would leave the returned reference dangling.
    return pServer ? lServer : lOther;
}

// The flag must have the same value as in the Equipment() call for the same record, otherwise the
// two sets of columns describe different kinds. Both functions put uuid and id first, for servers
// and for the rest, so either column can be used to match a configuration row with its equipment
// row.
const QStringList &EquipmentConfiguration(bool pServer)
{
    // Thirty columns, four more than lOther: EngineName, AvailabilityCheck, ParentNode and
    // ClusterOption. They are scattered through the list, so the offset between the lists grows on
    // the way down. engineId is at 9 against 8, username at 13 against 10, and snmpPort at 24
    // against 20. Only the first eight columns, up to monitoringEnabled, share their positions.
    static const QStringList lServer{QStringLiteral("uuid"),
                                     QStringLiteral("id"),
                                     QStringLiteral("inventoryEnabled"),
                                     QStringLiteral("lastInventoryMessage"),
                                     QStringLiteral("lastInventoryTimestamp"),
                                     QStringLiteral("lastInventoryUser"),
                                     QStringLiteral("metricsEnabled"),
                                     QStringLiteral("monitoringEnabled"),
                                     QStringLiteral("EngineName"),
                                     QStringLiteral("engineId"),
                                     QStringLiteral("dnsName"),
                                     QStringLiteral("AvailabilityCheck"),
                                     QStringLiteral("ParentNode"),
                                     QStringLiteral("username"),
                                     QStringLiteral("connectionType"),
                                     QStringLiteral("sshKey_id"),
                                     QStringLiteral("sshKey_description"),
                                     QStringLiteral("relaxSsl"),
                                     QStringLiteral("useHostSystem"),
                                     QStringLiteral("hostSystem"),
                                     QStringLiteral("useSsl"),
                                     QStringLiteral("connectionTimeout"),
                                     QStringLiteral("port"),
                                     QStringLiteral("ClusterOption"),
                                     QStringLiteral("snmpPort"),
                                     QStringLiteral("snmpCommunity"),
                                     QStringLiteral("snmpVersion"),
                                     QStringLiteral("snmpAuthProtocol"),
                                     QStringLiteral("snmpAuthUsername"),
                                     QStringLiteral("snmpPrivacyProtocol")};
    // The engine appears only by engineId in this list, so its name has to be looked up elsewhere.
    // The 26 names also occur in lServer in the same relative order, which means a reader working
    // by name can treat the four extra server columns as optional.
    static const QStringList lOther{QStringLiteral("uuid"),
                                    QStringLiteral("id"),
                                    QStringLiteral("inventoryEnabled"),
                                    QStringLiteral("lastInventoryMessage"),
                                    QStringLiteral("lastInventoryTimestamp"),
                                    QStringLiteral("lastInventoryUser"),
                                    QStringLiteral("metricsEnabled"),
                                    QStringLiteral("monitoringEnabled"),
                                    QStringLiteral("engineId"),
                                    QStringLiteral("dnsName"),
                                    QStringLiteral("username"),
                                    QStringLiteral("connectionType"),
                                    QStringLiteral("sshKey_id"),
                                    QStringLiteral("sshKey_description"),
                                    QStringLiteral("relaxSsl"),
                                    QStringLiteral("useHostSystem"),
                                    QStringLiteral("hostSystem"),
                                    QStringLiteral("useSsl"),
                                    QStringLiteral("connectionTimeout"),
                                    QStringLiteral("port"),
                                    QStringLiteral("snmpPort"),
                                    QStringLiteral("snmpCommunity"),
                                    QStringLiteral("snmpVersion"),
                                    QStringLiteral("snmpAuthProtocol"),
                                    QStringLiteral("snmpAuthUsername"),
                                    QStringLiteral("snmpPrivacyProtocol")};
    // As in Equipment(), the result refers to one of two lasting lists, so calls with the same
    // flag give the same object and calls with different flags give different ones.
    return pServer ? lServer : lOther;
}

// No flag is taken, so servers and other equipment share these columns. There is no id either:
// uuid is what ties a row to Equipment(). serialNumber occurs in both lists too, but it may be
// blank or repeated and makes a weaker key.
const QStringList &EquipmentAccounting()
{
    // The amortization columns are not all together. Start, duration, end and last are at indexes
    // 6 to 9, then invoiceAmount comes at 10, and the done and to-go amounts follow at 11 and 12.
    // A reader that slices the group by position has to allow for the invoice amount in the
    // middle.
    static const QStringList c{QStringLiteral("uuid"),
                               QStringLiteral("serialNumber"),
                               QStringLiteral("assetReference"),
                               QStringLiteral("invoiceReference"),
                               QStringLiteral("invoiceDate"),
                               QStringLiteral("orderReference"),
                               QStringLiteral("amortizationStart"),
                               QStringLiteral("amortizationDuration"),
                               QStringLiteral("amortizationEnd"),
                               QStringLiteral("amortizationLast"),
                               QStringLiteral("invoiceAmount"),
                               QStringLiteral("amortizationDoneAmount"),
                               QStringLiteral("amortizationToGoAmount"),
                               QStringLiteral("accountingNotes")};
    return c;
}

// Alphabetical like Operators(), so the keys are not in front: id is at index 8 and uuid is last,
// at 16. Look them up by name instead of assuming the leading place they have in Equipment().
const QStringList &DBInstances()
{
    // The machine is given by equipment_id, equipment_name and equipment_type together.
    // SAPSystems() and SAPInstances() use the same three names in the same order, so one routine
    // working by name can read the group from any of them.
    static const QStringList c{QStringLiteral("connectionOption"),
                               QStringLiteral("connectionType"),
                               QStringLiteral("dbDriver"),
                               QStringLiteral("description"),
                               QStringLiteral("equipment_id"),
                               QStringLiteral("equipment_name"),
                               QStringLiteral("equipment_type"),
                               QStringLiteral("externalReference"),
                               QStringLiteral("id"),
                               QStringLiteral("jdbcUrl"),
                               QStringLiteral("metricsEnabled"),
                               QStringLiteral("organization_id"),
                               QStringLiteral("organization_name"),
                               QStringLiteral("port"),
                               QStringLiteral("remarks"),
                               QStringLiteral("username"),
                               QStringLiteral("uuid")};
    return c;
}

// These rows sit one level below DBInstances(), and dbServer_id and dbServer_description name the
// parent. The organization and the equipment are not repeated, so finding them means going through
// the parent row.
const QStringList &DBDatabases()
{
    // metricsEnabled also appears in DBInstances(). Each level has its own value, and a reader
    // combining the two rows must keep them apart, because the names are identical.
    static const QStringList c{QStringLiteral("dbServer_id"), QStringLiteral("dbServer_description"),
                               QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("metricsEnabled")};
    return c;
}

// A single wide row covers differing kinds of system, with ABAP, Java and remote sign-in columns
// side by side. A given system may fill only some of them, so a reader should expect empty values
// in groups that don't apply.
const QStringList &SAPSystems()
{
    // Sixty-nine columns, with id at 0 but uuid only at 8. The last inventory columns run user,
    // timestamp, message here, at indexes 32 to 34, while EquipmentConfiguration() has them as
    // message, timestamp, user. Code shared by the two must go by name, or user and message change
    // places. The engine's key is also spelled differently: engine_id here, engineId there and in
    // Organizations().
    static const QStringList c{QStringLiteral("id"),
                               QStringLiteral("organization_id"),
                               QStringLiteral("organization_name"),
                               QStringLiteral("environment_id"),
                               QStringLiteral("environment_name"),
                               QStringLiteral("description"),
                               QStringLiteral("stackType"),
                               QStringLiteral("monitoringEnabled"),
                               QStringLiteral("uuid"),
                               QStringLiteral("externalReference"),
                               QStringLiteral("remarks"),
                               QStringLiteral("infrastructureMode"),
                               QStringLiteral("abapCentralService_id"),
                               QStringLiteral("abapCentralService_name"),
                               QStringLiteral("abapCentralService_type"),
                               QStringLiteral("equipment_id"),
                               QStringLiteral("equipment_name"),
                               QStringLiteral("equipment_type"),
                               QStringLiteral("engine_id"),
                               QStringLiteral("engine_description"),
                               QStringLiteral("systemId"),
                               QStringLiteral("username"),
                               QStringLiteral("clientId"),
                               QStringLiteral("router"),
                               QStringLiteral("logonGroupEnabled"),
                               QStringLiteral("logonGroupPort"),
                               QStringLiteral("logonGroup"),
                               QStringLiteral("sncEnabled"),
                               QStringLiteral("sncSecurityLevel"),
                               QStringLiteral("sncMyName"),
                               QStringLiteral("sncPartnerName"),
                               QStringLiteral("inventoryEnabled"),
                               QStringLiteral("lastInventoryUser"),
                               QStringLiteral("lastInventoryTimestamp"),
                               QStringLiteral("lastInventoryMessage"),
                               QStringLiteral("javaCentralService_id"),
                               QStringLiteral("javaCentralService_name"),
                               QStringLiteral("javaCentralService_type"),
                               QStringLiteral("javaUsername"),
                               QStringLiteral("serverName"),
                               QStringLiteral("authPort"),
                               QStringLiteral("authUser"),
                               QStringLiteral("fingerprint"),
                               QStringLiteral("region"),
                               QStringLiteral("authClientId"),
                               QStringLiteral("componentsVersion"),
                               QStringLiteral("installationNumber"),
                               QStringLiteral("licenceExpiry"),
                               QStringLiteral("dialogUsersCount"),
                               QStringLiteral("unicode"),
                               QStringLiteral("supportedSapVersions"),
                               QStringLiteral("cuaLoadVersion"),
                               QStringLiteral("kernelCompiled"),
                               QStringLiteral("abapLoadVersion"),
                               QStringLiteral("rsyn"),
                               QStringLiteral("kernelPatchLevel"),
                               QStringLiteral("kernelRelease"),
                               QStringLiteral("dbType"),
                               QStringLiteral("dbRelease"),
                               QStringLiteral("dbName"),
                               QStringLiteral("dbSize"),
                               QStringLiteral("dbHost"),
                               QStringLiteral("cleanDbHost"),
                               QStringLiteral("dbOwner"),
                               QStringLiteral("dbLibrary"),
                               QStringLiteral("supportedDatabases"),
                               QStringLiteral("authenticationMode"),
                               QStringLiteral("kind"),
                               QStringLiteral("tenant")};
    return c;
}

// Each row belongs to a system, given first by system_id and system_description. The instance's
// own id and description follow without a prefix, so one system with several instances yields
// several rows with the same first two values.
const QStringList &SAPInstances()
{
    // Both equipment_name, at index 6, and equipmentName, at index 8, are present and are distinct
    // columns. Removing the underscore while normalising names would make them collide and lose
    // one of the values.
    static const QStringList c{QStringLiteral("system_id"),
                               QStringLiteral("system_description"),
                               QStringLiteral("id"),
                               QStringLiteral("description"),
                               QStringLiteral("type"),
                               QStringLiteral("equipment_id"),
                               QStringLiteral("equipment_name"),
                               QStringLiteral("equipment_type"),
                               QStringLiteral("equipmentName"),
                               QStringLiteral("systemNumber"),
                               QStringLiteral("javaPort"),
                               QStringLiteral("javaCheckPort"),
                               QStringLiteral("useForInventory"),
                               QStringLiteral("useForReports")};
    return c;
}

// The parent key is sap_id here, not system_id as in SAPInstances(), so code that joins both lists
// to their parent needs a different column name for each.
const QStringList &SAPComponents()
{
    // Spaces align the entries in two columns, but the order still runs across each line: sap_id,
    // id, name, description, supportPackage, version, level. Reading down the left side first
    // would give a wrong order.
    static const QStringList c{QStringLiteral("sap_id"),         QStringLiteral("id"),
                               QStringLiteral("name"),           QStringLiteral("description"),
                               QStringLiteral("supportPackage"), QStringLiteral("version"),
                               QStringLiteral("level")};
    return c;
}

// Entries are placed by organization and by vault, each given as an id and a name. There is no
// uuid here, so id is the only key of the record itself.
const QStringList &SecuredData()
{
    // The related names end differently: organization and vault have _name, while type has
    // _reference. A helper that builds the label column from a prefix can't use one fixed ending.
    static const QStringList c{QStringLiteral("id"),
                               QStringLiteral("organization_id"),
                               QStringLiteral("organization_name"),
                               QStringLiteral("vault_id"),
                               QStringLiteral("vault_name"),
                               QStringLiteral("type_id"),
                               QStringLiteral("type_reference"),
                               QStringLiteral("description"),
                               QStringLiteral("username"),
                               QStringLiteral("passphraseProtected")};
    return c;
}

// With only two columns, a row does nothing but associate a uuid with an id. The descriptive
// columns are left to SecuredData(), so a change to an entry's description leaves the link rows as
// they are.
const QStringList &SecuredDataLink()
{
    // Neither name has a prefix saying which record it refers to, so the two must be kept in their
    // own columns. A uuid may occur on several rows when it is linked to more than one id, and it
    // should not be taken as a unique key.
    static const QStringList c{QStringLiteral("uuid"), QStringLiteral("id")};
    return c;
}

} // namespace InventoryColumns
