// The tables and views of an instance's store.
#include "store/TDbSchema.h"

#include <QStringList>

namespace {

// The two check tables (workbook and service export) share one layout.
constexpr const char *kChecksColumns =
    R"("RowID" INTEGER, "NewRowID" INTEGER, "Indentation" INTEGER, "checkId" INTEGER, "GroupCheck" TEXT,
        "parentId" INTEGER, "dependency" TEXT, "dependencyType" TEXT, "status" TEXT, "displayCount" INTEGER,
        "organization_id" INTEGER, "organization_name" TEXT, "environment_id" INTEGER, "environment_reference"
        TEXT, "equipment_type" TEXT, "equipment_id" INTEGER, "equipment_name" TEXT, "NodeDescription" TEXT,
        "EquipmentStatus" TEXT, "CheckType" TEXT, "Subject" TEXT, "Details" TEXT, "schedule_id" INTEGER,
        "schedule_description" TEXT, "applications" TEXT, "Notes" TEXT, "firstThreshold_message" TEXT,
        "firstThreshold_notification_id" INTEGER, "firstThreshold_notification_description" TEXT,
        "firstThreshold_severity" TEXT, "firstThreshold_team_id" INTEGER, "firstThreshold_team_name" TEXT,
        "secondThreshold_message" TEXT, "secondThreshold_notification_id" INTEGER,
        "secondThreshold_notification_description" TEXT, "secondThreshold_severity" TEXT,
        "secondThreshold_team_id" INTEGER, "secondThreshold_team_name" TEXT, "actionDocument_id" INTEGER,
        "actionDocument_name" TEXT, "escalationDocument_id" INTEGER, "escalationDocument_name" TEXT, "engine_id"
        INTEGER, "engine_description" TEXT, "lastResultMessage" TEXT, "lastResultTimestamp" TEXT,
        "lastUpdateUser" TEXT, "lastUpdateTimestamp" TEXT, "HasChildren" INTEGER DEFAULT (0), PRIMARY KEY
        ("checkId"))";

// In creation order. Existing tables are never altered: columns added by hand stay.
const std::vector<tyDbTableDef> kTables = {
    {"Application",
     R"("uuid" TEXT, "organization_name" TEXT, "environment_name" TEXT, "description" TEXT, "subType" TEXT,
        "externalReference" TEXT, "Mode" TEXT, "Connector" TEXT, "EngineName" TEXT, "monitoringEnabled" INTEGER
        DEFAULT (0), "NbChecks" INTEGER, "notes" TEXT, PRIMARY KEY ("uuid"))"},
    {"Checks", kChecksColumns},
    {"Checks_API", kChecksColumns},
    {"ConfigurationParameter",
     R"("id" INTEGER, "description" TEXT, "value" TEXT, "data" TEXT, "lastUpdateTimestamp" TEXT,
        "lastUpdateUser" TEXT, PRIMARY KEY ("id"))"},
    {"DB_Databases",
     R"("dbServer_id" INTEGER, "dbServer_description" TEXT, "id" INTEGER, "name" TEXT, "metricsEnabled" INTEGER
        DEFAULT (0), PRIMARY KEY ("dbServer_id", "name"))"},
    {"DB_Instances", R"("id" INTEGER, "uuid" TEXT, "organization_id" INTEGER, "organization_name" TEXT, "environment_id"
        INTEGER, "environment_name" TEXT, "equipment_id" INTEGER, "equipment_name" INTEGER,
        "equipment_description" TEXT, "equipment_type" TEXT, "description" TEXT, "externalReference" TEXT,
        "dbDriver" TEXT, "connectionType" TEXT, "port" INTEGER, "jdbcUrl" TEXT, "connectionOption" TEXT,
        "username" TEXT, "metricsEnabled" INTEGER DEFAULT (0), "metricsLastUpdateTimestamp" TEXT,
        "monitoringEnabled" INTEGER DEFAULT (0), "remarks" TEXT, "creationUser" TEXT, "creationTimestamp" TEXT,
        "lastUpdateTimestamp" TEXT, "lastUpdateUser" TEXT, PRIMARY KEY ("organization_name", "description"))"},
    {"Department", R"("id" INTEGER, "name" TEXT, "organization_id" INTEGER, "organization_name" TEXT, PRIMARY KEY
        ("organization_name", "name"))"},
    {"EndUsers", R"("id" INTEGER, "department_id" INTEGER, "department_name" TEXT, "GeographicalSite" TEXT,
        "organization_id" INTEGER, "organization_name" TEXT, "firstName" TEXT, "lastName" TEXT, "Manager" TEXT,
        "position" TEXT, "VIP" INTEGER DEFAULT (0), "email" TEXT, "Phone" TEXT, "CellPhone" TEXT, "SystemUser"
        TEXT, "notificationEmail" TEXT, "externalReference" TEXT, "PhoneIdentificationCode" TEXT, "remarks"
        TEXT, "status" TEXT, "login" TEXT, "twoFactorAuthActive" INTEGER DEFAULT (0), "authenticationMode" TEXT,
        "authenticationService_id" INTEGER, "authenticationService_description" TEXT, "profile_id" INTEGER,
        "profile_description" TEXT, "InventoryMobileApp" INTEGER DEFAULT (0), "language" TEXT, "dateFormat"
        TEXT, "hourFormat" INTEGER, "timeZone" TEXT, "lastConnectionTimestamp" TEXT, "lastUpdateUser" TEXT,
        "lastUpdateTimestamp" TEXT, PRIMARY KEY ("id"))"},
    {"Environment", R"("Id" INTEGER, "Name" TEXT, PRIMARY KEY ("Id"))"},
    {"Equipment",
     R"("uuid" TEXT, "id" INTEGER, "organization_id" INTEGER, "organization_name" TEXT, "numberOfOrganizations"
        INTEGER, "environment_id" INTEGER, "environment_name" TEXT, "name" TEXT, "cleanName" TEXT, "description"
        TEXT, "type_id" INTEGER, "type_reference" TEXT, "subType" TEXT, "status_id" INTEGER, "status_reference"
        TEXT, "externalReference" TEXT, "os" TEXT, "SystemEdition" TEXT, "SystemVersion" TEXT, "SystemType"
        TEXT, "ProcessorType" TEXT, "ProcessorSpeed" INTEGER, "ProcessorCores" INTEGER, "Memory" REAL, "Storage"
        REAL, "notes" TEXT, "supplier_id" INTEGER, "supplier_name" TEXT, "brand" TEXT, "model" TEXT,
        "serialNumber" TEXT, "Warranty" INTEGER, "AcquisitionDate" TEXT, "RenewalDate" TEXT,
        "RenewalNotification" TEXT, "technicalNotes" TEXT, "locationOption" TEXT, "location_id" INTEGER,
        "location_description" TEXT, "locationSite_id" INTEGER, "locationSite_description" TEXT, "dataCenter_id"
        INTEGER, "dataCenter_name" TEXT, "racK_id" INTEGER, "rack_description" TEXT, "SlaIncidents" TEXT,
        "SlaRequests" TEXT, "SlaChanges" TEXT, "Network_RJ45_Used" INTEGER, "Network_RJ45_Total" INTEGER,
        "Network_FiberPorts_Used" INTEGER, "Network_FiberPorts_Total" INTEGER, "Electricity_InputPorts_Used"
        INTEGER, "Electricity_InputPorts_Total" INTEGER, "Electricity_OutputPorts_Used" INTEGER,
        "Electricity_OutputPorts_Total" INTEGER, "NbChecks" INTEGER, "NbActiveChecks" INTEGER, PRIMARY KEY
        ("uuid"))"},
    {"Equipment_Accounting",
     R"("uuid" TEXT, "serialNumber" TEXT, "assetReference" TEXT, "invoiceReference" TEXT, "invoiceDate" TEXT,
        "orderReference" TEXT, "amortizationStart" TEXT, "amortizationDuration" INTEGER, "amortizationEnd" TEXT,
        "amortizationLast" TEXT, "invoiceAmount" INTEGER, "amortizationDoneAmount" INTEGER,
        "amortizationToGoAmount" INTEGER, "accountingNotes" TEXT, PRIMARY KEY ("uuid"))"},
    {"Equipment_Configuration",
     R"("uuid" TEXT, "id" INTEGER, "inventoryEnabled" INTEGER DEFAULT (0), "lastInventoryMessage" TEXT,
        "lastInventoryTimestamp" TEXT, "lastInventoryUser" TEXT, "metricsEnabled" INTEGER DEFAULT (0),
        "monitoringEnabled" INTEGER DEFAULT (0), "EngineName" TEXT, "engineId" INTEGER, "dnsName" TEXT,
        "AvailabilityCheck" TEXT, "ParentNode" TEXT, "username" TEXT, "connectionType" TEXT, "sshKey_id"
        INTEGER, "sshKey_description" TEXT, "relaxSsl" INTEGER DEFAULT (0), "useHostSystem" INTEGER DEFAULT (0),
        "hostSystem" TEXT, "useSsl" INTEGER DEFAULT (0), "connectionTimeout" INTEGER, "port" INTEGER,
        "ClusterOption" INTEGER DEFAULT (0), "snmpPort" INTEGER, "snmpCommunity" TEXT, "snmpVersion" INTEGER,
        "snmpAuthProtocol" TEXT, "snmpAuthUsername" TEXT, "snmpPrivacyProtocol" TEXT, PRIMARY KEY ("uuid"))"},
    {"Equipment_IpAddresses",
     R"("uuid" TEXT, "IpAddress" TEXT, "Netmask" TEXT, "Gateway" TEXT, "Description" TEXT, "PublicIp" TEXT,
        "Vlan" TEXT, PRIMARY KEY ("uuid", "IpAddress"))"},
    {"Equipment_LogicalDisks",
     R"("uuid" TEXT, "MountPoint" TEXT, "Device" TEXT, "FileSystem" TEXT, "Capacity" TEXT, "FreeSpace" TEXT,
        "FreeSpacePCent" INTEGER, "UsedSpace" TEXT, "UsedSpacePCent" INTEGER, PRIMARY KEY ("uuid", "MountPoint",
        "Device"))"},
    {"Equipment_Memory",
     R"("uuid" TEXT, "Type" TEXT, "Speed" INTEGER, "Capacity" INTEGER, "SlotNumber" TEXT, PRIMARY KEY ("uuid",
        "Type", "Speed", "Capacity", "SlotNumber"))"},
    {"Equipment_NetworkInterfaces",
     R"("uuid" TEXT, "Description" TEXT, "Type" TEXT, "Speed" INTEGER, "MacAddress" TEXT, "Status" TEXT,
        "IpAddress" TEXT, "Netmask" TEXT, "Gateway" TEXT, "PublicIp" TEXT, "Vlan" TEXT, PRIMARY KEY ("uuid",
        "Description", "IpAddress"))"},
    {"Equipment_PhysicalDisks",
     R"("uuid" TEXT, "Type" TEXT, "Brand" TEXT, "Model" TEXT, "SerialNumber" TEXT, "Capacity" INTEGER,
        "BlockSize" INTEGER, PRIMARY KEY ("uuid", "SerialNumber"))"},
    {"Equipment_Processors",
     R"("uuid" TEXT, "Type" TEXT, "ClockSpeed" INTEGER, "NumberOfCores" INTEGER, "Id" TEXT, PRIMARY KEY ("uuid",
        "Type", "ClockSpeed", "NumberOfCores", "Id"))"},
    {"Equipment_Security",
     R"("uuid" TEXT, "FirewallDomain" TEXT, "FirewallPublic" TEXT, "FirewallPrivate" TEXT, "AntivirusStatus"
        TEXT, "AntivirusLastScan" TEXT, "AntivirusLastUpdateDate" TEXT, "SystemLastUpdate" TEXT,
        "BitLockerStatusON" TEXT, "BitLockerStatusOFF" TEXT, PRIMARY KEY ("uuid"))"},
    {"Equipment_Updates",
     R"("uuid" TEXT, "Name" TEXT, "Version" TEXT, "Publisher" TEXT, "Size" TEXT, "InstallationDate" TEXT,
        PRIMARY KEY ("uuid", "Name", "Version"))"},
    {"ExceptionalMaintenanceWindow",
     R"("id" INTEGER, "organization_id" INTEGER, "organization_name" TEXT, "description" TEXT, "notes" TEXT,
        "disengagementMode" TEXT, "creationUser" TEXT, "creationTimestamp" TEXT, "lastUpdateUser" TEXT,
        "lastUpdateTimestamp" TEXT, "timeZone" TEXT, "startDate" TEXT, "endDate" TEXT, PRIMARY KEY ("id",
        "organization_id"))"},
    {"ExceptionalMaintenanceWindow_Objects", R"("id" INTEGER, "uuid" TEXT, PRIMARY KEY ("id", "uuid"))"},
    {"GetAccessPointList",
     R"("uuid" TEXT, "id" INTEGER, "Address" TEXT, "Port" INTEGER, "Protocol" TEXT, "Processname" TEXT, "Active"
        TEXT, PRIMARY KEY ("uuid", "Address", "Port"))"},
    {"GetInstanceProperties",
     R"("uuid" TEXT, "id" INTEGER, "Property" TEXT, "Type" TEXT, "Value" TEXT, PRIMARY KEY ("uuid", "Property"))"},
    {"GetProcessList", R"("uuid" TEXT, "id" INTEGER, "PID" INTEGER, "Name" TEXT, "Description" TEXT, "TextStatus" TEXT,
        "Dispstatus" TEXT, "StartTime" TEXT, "ElapsedTime" TEXT, PRIMARY KEY ("uuid", "Name"))"},
    {"GetSystemInstanceList",
     R"("uuid" TEXT, "id" INTEGER, "Hostname" TEXT, "InstanceNr" INTEGER, "httpPort" INTEGER, "httpsPort"
        INTEGER, "StartPriority" REAL, "Features" TEXT, "Dispstatus" TEXT, PRIMARY KEY ("uuid", "Hostname",
        "InstanceNr"))"},
    {"GetVersionInfo",
     R"("uuid" TEXT, "id" INTEGER, "Filename" TEXT, "VersionInfo" TEXT, "Time" TEXT, PRIMARY KEY ("uuid",
        "Filename"))"},
    {"GroupCheck", R"("groupCheckId" INTEGER, "checkId" INTEGER, PRIMARY KEY ("groupCheckId", "checkId"))"},
    {"J2EEGetComponentList",
     R"("uuid" TEXT, "id" INTEGER, "Type" TEXT, "Name" TEXT, "StartupMode" TEXT, "Status" TEXT, "Color" TEXT,
        "ExpectedStatus" TEXT, PRIMARY KEY ("uuid", "Name"))"},
    {"Locations",
     R"("organization_id" INTEGER, "organization_name" TEXT, "name" TEXT, "address" TEXT, "zipCode" TEXT, "City"
        TEXT, "Country" TEXT, "Phone" TEXT, "Fax" TEXT, "remarks" TEXT, "NbAssignedEndUsers" INTEGER, PRIMARY
        KEY ("organization_name", "name"))"},
    {"Objects",
     R"("id" INTEGER, "module" TEXT, "type" TEXT, "subType" TEXT, "organization_id" INTEGER, "organization_name"
        TEXT, "reference" TEXT, PRIMARY KEY ("module", "type", "id"))"},
    {"Operators", R"("OperatorType" TEXT, "description" TEXT DEFAULT ('-'), "authenticationMode" TEXT,
        "authenticationService_id" INTEGER, "authenticationService_Description" TEXT, "creationTimestamp" TEXT,
        "creationTimestampDt" DATETIME, "creationUser" TEXT, "dateFormat" TEXT, "department_id" INTEGER,
        "department_name" TEXT, "email" TEXT, "externalReference" TEXT, "firstName" TEXT, "hourFormat" INTEGER,
        "id" INTEGER, "language" TEXT, "lastConnectionTimestamp" TEXT, "lastConnectionTimestampDt" DATETIME,
        "lastName" TEXT, "lastUpdateTimestamp" TEXT, "lastUpdateUser" TEXT, "login" TEXT, "manager_id" INTEGER,
        "manager_name" TEXT, "serviceDeskVIP" INTEGER DEFAULT (0), "mobileNumber" TEXT, "notificationEmail"
        TEXT, "phoneNumber" TEXT, "position" TEXT, "profile_id" INTEGER, "profile_Description" TEXT, "remarks"
        TEXT, "serviceDeskAccess" INTEGER DEFAULT (0), "serviceDeskOrganization_id" INTEGER,
        "serviceDeskOrganization_name" TEXT, "serviceDeskProfile_id" INTEGER, "serviceDeskProfile_Description"
        TEXT, "site_id" INTEGER, "site_name" TEXT, "status" TEXT, "timeZone" TEXT, "twoFactorAuthActive" INTEGER
        DEFAULT (0), PRIMARY KEY ("description", "firstName", "lastName"))"},
    {"Operators_Teams",
     R"("Operator_id" INTEGER, "Operator_firstName" TEXT, "Operator_lastName" TEXT, "Team_id" INTEGER,
        "Team_name" TEXT, PRIMARY KEY ("Operator_firstName", "Operator_lastName", "Team_name"))"},
    {"Organizations",
     R"("id" INTEGER, "name" TEXT, "enabled" INTEGER DEFAULT (0), "notes" TEXT, "language" TEXT, "timeZone"
        TEXT, "reportingModuleEnabled" INTEGER DEFAULT (0), "ticketingModuleEnabled" INTEGER DEFAULT (0),
        "callsEnabled" INTEGER DEFAULT (0), "incidentsEnabled" INTEGER DEFAULT (0), "incidentCatalog_id"
        INTEGER, "incidentCatalog_name" TEXT, "requestsEnabled" INTEGER DEFAULT (0), "requestCatalog_id"
        INTEGER, "requestCatalog_name" TEXT, "changeRequestsEnabled" INTEGER DEFAULT (0),
        "changeRequestCatalog_id" INTEGER, "changeRequestCatalog_name" TEXT, "problemsEnabled" INTEGER DEFAULT
        (0), "problemCatalog_id" INTEGER, "problemCatalog_name" TEXT, "releasesEnabled" INTEGER DEFAULT (0),
        "releaseCatalog_id" INTEGER, "releaseCatalog_name" TEXT, "ticketRating" TEXT,
        "ticketMustBeCompletedAfterDays" INTEGER, "monitoringAndInfrastructureModuleEnabled" INTEGER DEFAULT
        (0), "engineId" INTEGER, "autoAckExtremeAlerts" INTEGER DEFAULT (0), "autoAckHighAlerts" INTEGER DEFAULT
        (0), "autoAckMediumAlerts" INTEGER DEFAULT (0), "autoAckLowAlerts" INTEGER DEFAULT (0),
        "autoAckInfoAlerts" INTEGER DEFAULT (0), "officeModuleEnabled" INTEGER DEFAULT (0), "docModuleEnabled"
        INTEGER DEFAULT (0), "passwordModuleEnabled" INTEGER DEFAULT (0), "communicationModuleEnabled" INTEGER
        DEFAULT (0), PRIMARY KEY ("id"))"},
    {"Organizations_Teams",
     R"("organization_id" INTEGER, "organization_name" TEXT, "id" INTEGER, "name" TEXT, PRIMARY KEY
        ("organization_name", "name"))"},
    {"Relationships", R"("UpstreamNode_Organization_Id" INTEGER, "UpstreamNode_Organization_Name" TEXT,
        "UpstreamNode_Environment_Id" INTEGER, "UpstreamNode_Environment_Name" TEXT, "UpstreamNode_Node_Type_Id"
        INTEGER, "UpstreamNode_Node_Type_Reference" TEXT, "UpstreamNode_Node_SubType" TEXT,
        "UpstreamNode_Node_Name" TEXT, "UpstreamNode_Node_Description" TEXT, "UpstreamNode_Uuid" TEXT,
        "Relationship" TEXT, "Wiring_UpstreamNode_Port" INTEGER, "Wiring_Description" TEXT,
        "Wiring_DownstreamNode_Port" INTEGER, "DownstreamNode_Organization_Id" INTEGER,
        "DownstreamNode_Organization_Name" TEXT, "DownstreamNode_Environment_Id" INTEGER,
        "DownstreamNode_Environment_Name" TEXT, "DownstreamNode_Node_Type_Id" INTEGER,
        "DownstreamNode_Node_Type_Reference" TEXT, "DownstreamNode_Node_SubType" TEXT,
        "DownstreamNode_Node_Name" TEXT, "DownstreamNode_Node_Description" TEXT, "DownstreamNode_Uuid" TEXT,
        PRIMARY KEY ("UpstreamNode_Uuid", "Relationship", "DownstreamNode_Uuid"))"},
    {"SAP_Components",
     R"("sap_id" INTEGER, "id" INTEGER, "name" TEXT, "description" TEXT, "supportPackage" TEXT, "version" TEXT,
        "level" TEXT, PRIMARY KEY ("sap_id", "id"))"},
    {"SAP_Instances", R"("system_id" INTEGER, "system_description" TEXT, "id" INTEGER, "description" TEXT, "type" TEXT,
        "equipment_id" INTEGER, "equipment_name" TEXT, "equipment_type" TEXT, "equipmentName" TEXT DEFAULT '',
        "systemNumber" TEXT, "javaPort" INTEGER, "javaCheckPort" INTEGER, "useForInventory" INTEGER DEFAULT (0),
        "useForReports" INTEGER DEFAULT (0), PRIMARY KEY ("system_id", "systemNumber", "equipment_name",
        "equipmentName"))"},
    {"SAP_Systems", R"("id" INTEGER, "organization_id" INTEGER, "organization_name" TEXT, "environment_id" INTEGER,
        "environment_name" TEXT, "description" TEXT, "stackType" TEXT, "monitoringEnabled" INTEGER DEFAULT (0),
        "uuid" TEXT, "externalReference" TEXT, "remarks" TEXT, "infrastructureMode" TEXT,
        "abapCentralService_id" INTEGER, "abapCentralService_name" TEXT, "abapCentralService_type" TEXT,
        "equipment_id" INTEGER, "equipment_name" TEXT, "equipment_type" TEXT, "engine_id" INTEGER,
        "engine_description" TEXT, "systemId" TEXT, "username" TEXT, "clientId" TEXT, "router" TEXT,
        "logonGroupEnabled" INTEGER DEFAULT (0), "logonGroupPort" INTEGER, "logonGroup" TEXT, "sncEnabled"
        INTEGER DEFAULT (0), "sncSecurityLevel" TEXT, "sncMyName" TEXT, "sncPartnerName" TEXT,
        "inventoryEnabled" INTEGER DEFAULT (0), "lastInventoryUser" TEXT, "lastInventoryTimestamp" TEXT,
        "lastInventoryMessage" TEXT, "ConnectionDBCO" TEXT, "javaCentralService_id" INTEGER,
        "javaCentralService_name" TEXT, "javaCentralService_type" TEXT, "javaUsername" TEXT, "serverName" TEXT,
        "authPort" TEXT, "authUser" TEXT, "fingerprint" TEXT, "region" TEXT, "authClientId" TEXT,
        "componentsVersion" TEXT, "installationNumber" TEXT, "licenceExpiry" TEXT, "dialogUsersCount" TEXT,
        "unicode" TEXT, "supportedSapVersions" TEXT, "cuaLoadVersion" TEXT, "kernelCompiled" TEXT,
        "abapLoadVersion" TEXT, "rsyn" TEXT, "kernelPatchLevel" TEXT, "kernelRelease" TEXT, "dbType" TEXT,
        "dbRelease" TEXT, "dbName" TEXT, "dbSize" TEXT, "dbHost" TEXT, "cleanDbHost" TEXT, "dbOwner" TEXT,
        "dbLibrary" TEXT, "supportedDatabases" TEXT, "authenticationMode" TEXT, "kind" TEXT, "tenant" TEXT,
        PRIMARY KEY ("id"))"},
    {"SecuredData",
     R"("id" INTEGER, "organization_id" INTEGER, "organization_name" TEXT, "vault_id" INTEGER, "vault_name"
        TEXT, "type_id" INTEGER, "type_reference" TEXT, "description" TEXT, "username" TEXT,
        "passphraseProtected" INTEGER DEFAULT (0), PRIMARY KEY ("id"))"},
    {"SecuredData_Link", R"("uuid" TEXT, "id" INTEGER, PRIMARY KEY ("uuid", "id"))"},
    {"Tags", R"("uuid" INTEGER, "id" INTEGER, "name" TEXT, PRIMARY KEY ("uuid", "name"))"},
    {"Teams", R"("id" INTEGER, "name" TEXT, "remarks" TEXT, "creationTimestamp" TEXT, "creationUser" TEXT,
        "lastUpdateTimestamp" TEXT, "lastUpdateUser" TEXT, PRIMARY KEY ("name"))"},
    {"Tickets", R"("tenExchangesAdded" INTEGER DEFAULT (0), "access" INTEGER DEFAULT (0), "actualAcknowledgeDate" TEXT,
        "actualResolutionDate" TEXT, "application_id" INTEGER, "application_name" TEXT, "archived" INTEGER
        DEFAULT (0), "assignedTeam_id" INTEGER, "assignedTeam_name" TEXT, "assignedUser_id" INTEGER,
        "assignedUser_name" TEXT, "author_id" INTEGER, "author_name" TEXT, "authorEmail" TEXT,
        "authorEmailNotify" INTEGER DEFAULT (0), "authorName" TEXT, "authorSite_id" INTEGER, "authorSite_name"
        TEXT, "change_changelogDescription" TEXT, "change_changelogType" TEXT, "change_deploymentPlan" TEXT,
        "change_impact" TEXT, "change_reason" TEXT, "change_risks" TEXT, "change_rollbackPlan" TEXT,
        "contract_id" INTEGER, "contract_name" TEXT, "cost" INTEGER, "costUnit" TEXT, "createdBy_id" INTEGER,
        "createdBy_name" TEXT, "creationDate" TEXT, "description" TEXT, "endDate" TEXT, "estimatedEffort"
        INTEGER, "flagApi" INTEGER DEFAULT (0), "id" INTEGER, "incident_Impact" TEXT, "incident_Urgency" TEXT,
        "lastUpdate" TEXT, "ola_id" INTEGER, "ola_description" TEXT, "olaDate" TEXT, "olaDelay" INTEGER,
        "olaFullDelay" INTEGER, "organization_id" INTEGER, "organization_name" TEXT, "priority_id" INTEGER,
        "priority_reference" TEXT, "problem_definitiveSolution" TEXT, "problem_documentSolution_id" INTEGER,
        "problem_documentSolution_name" TEXT, "problem_impact" TEXT, "problem_knownError" INTEGER DEFAULT (0),
        "problem_rootCause" TEXT, "problem_symptom" TEXT, "problem_workaroundSolution" TEXT, "project_id"
        INTEGER, "project_description" TEXT, "projectStage_id" INTEGER, "projectStage_description" TEXT,
        "rating" INTEGER, "release_implementationPlan" TEXT, "release_testPlan" TEXT, "resolutionDelay" INTEGER,
        "sla_id" INTEGER, "sla_description" TEXT, "slaAcknowledgementStatus" TEXT, "slaCompletionStatus" TEXT,
        "slaResolutionDelay" INTEGER, "startDate" TEXT, "status_id" INTEGER, "status_category" TEXT,
        "status_reference" TEXT, "supplier_id" INTEGER, "supplier_name" TEXT, "task_id" INTEGER,
        "task_description" TEXT, "tasksPublic" INTEGER DEFAULT (0), "template_id" INTEGER,
        "template_description" TEXT, "theoreticalAcknowledgeDate" TEXT, "theoreticalResolutionDate" TEXT,
        "ticketOrigin" TEXT, "title" TEXT, "_type" TEXT, "validationLevel_description" TEXT,
        "validationLevel_id" INTEGER, "validationLevel_level" INTEGER, "validationWorkflow_id" INTEGER,
        "validationWorkflow_description" TEXT, "waitingDate" TEXT, "waitingDelay" INTEGER, "writeAccess" INTEGER
        DEFAULT (0), PRIMARY KEY ("id"))"},
    {"Tickets_Attachments",
     R"("ticket_id" INTEGER, "id" INTEGER, "auto" INTEGER DEFAULT (0), "contentType" TEXT, "dataUrl" TEXT,
        "description" TEXT, "extension" TEXT, "lastUpdateTimestamp" TEXT, "lastUpdateUser" TEXT, "privacy" TEXT,
        "size" INTEGER, PRIMARY KEY ("ticket_id", "id"))"},
    {"Tickets_Checks", R"("ticket_id" INTEGER, "id" INTEGER, "description" TEXT, PRIMARY KEY ("ticket_id", "id"))"},
    {"Tickets_CustomProperties",
     R"("ticket_id" INTEGER, "customProperty_id" INTEGER, "customProperty_reference" TEXT, "selectedOption_id"
        INTEGER, "selectedOption_description" TEXT, PRIMARY KEY ("ticket_id", "customProperty_id"))"},
    {"Tickets_Priority",
     R"("id" INTEGER, "SubType" TEXT, "reference" TEXT, "Severity" INTEGER DEFAULT 0, PRIMARY KEY ("id"))"},
    {"Tickets_Status", R"("id" INTEGER, "SubType" TEXT, "reference" TEXT, "Color" INTEGER, PRIMARY KEY ("id"))"},
    {"Tickets_Tasks",
     R"("ticket_id" INTEGER, "id" INTEGER, "date" TEXT, "deadlineDate" TEXT, "description" TEXT, "estimatedLoad"
        INTEGER, "load" INTEGER, "notes" TEXT, "organization_id" INTEGER, "organization_name" TEXT, "status"
        TEXT, "team_id" INTEGER, "team_name" TEXT, "ticketId" INTEGER, "ticketTitle" TEXT, "ticketType" TEXT,
        "_type" TEXT, "user_id" INTEGER, "user_name" TEXT, PRIMARY KEY ("ticket_id", "id"))"},
    {"Token", R"("Success" INTEGER DEFAULT (0), "access_token" TEXT, "expires_in" INTEGER, "refresh_token" TEXT, "scope"
        TEXT, "token_type" TEXT, "ValidFrom" REAL, "ValidTo" REAL, "ErrorDescription" TEXT, "ErrorCode" INTEGER,
        "ErrorUri" TEXT)"},
};

// vwServer: one row per server with its accounting and configuration.
QString ServerViewSQL()
{
    // Turns a table alias and a space-separated name list into select items. lCols("e", "uuid id")
    // gives e."uuid" AS "uuid" and e."id" AS "id". The prefix is needed because uuid stands in the
    // three joined tables and id in two of them, so a bare name would be ambiguous. The AS part
    // fixes the view's column name as the plain name, without the alias, so readers of vwServer
    // can ask for serialNumber and need not know which table it came from.
    const auto lCols = [](const char *pAlias, const char *pNames) {
        QStringList lOut;
        // The name lists below are adjacent literals that the language glues together, so the
        // blank at the end of a piece is what separates its last name from the first one of the
        // next piece. Without it, environment_id and environment_name would fuse into one column
        // that does not exist. SkipEmptyParts makes a doubled or trailing blank harmless. The
        // split returns strings of its own, so the loop does not depend on the temporary string it
        // was made from. The two-argument arg() fills both places of %2 in one pass.
        for (const QString &lName : QString::fromLatin1(pNames).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            lOut << QStringLiteral("%1.\"%2\" AS \"%2\"").arg(QLatin1String(pAlias), lName);
        // The items keep the order of the names given, which becomes the column order of the view.
        // An empty name list gives an empty list and so adds nothing to the select, not even a
        // stray comma. A name is not checked against the table here: a misspelt one goes into the
        // SQL as it stands and shows up when the database handles the view.
        return lOut;
    };
    // Collects the select items in their final order. Streaming a string list into another appends
    // its elements one by one, so this stays one flat list that a single join can turn into SQL. A
    // column name may be listed once over all the groups: the alias is dropped by AS, so the same
    // name taken from two tables would give the view two columns that a reader could not tell
    // apart.
    QStringList lSelect;
    // The order follows the Equipment table, with the accounting block put in after model. That is
    // the place of Equipment's own serialNumber, which is left out: the view shows the one of
    // Equipment_Accounting, so a serial number written to Equipment alone does not appear here.
    // The uuid and id of the view come from Equipment, so they are missing in the other two
    // groups. The Network and Electricity port counts of Equipment are left out as well. racK_id
    // is spelled as in the table. A column added to one of these tables reaches the view when it
    // is named here too.
    lSelect << lCols("e", "uuid id organization_id organization_name numberOfOrganizations environment_id "
                          "environment_name name cleanName description type_id type_reference subType status_id "
                          "status_reference externalReference os SystemEdition SystemVersion SystemType "
                          "ProcessorType ProcessorSpeed ProcessorCores Memory Storage notes supplier_id "
                          "supplier_name brand model")
            << lCols("a", "serialNumber assetReference invoiceReference invoiceDate orderReference "
                          "amortizationStart amortizationDuration amortizationEnd amortizationLast invoiceAmount "
                          "amortizationDoneAmount amortizationToGoAmount accountingNotes")
            << lCols("e", "Warranty AcquisitionDate RenewalDate RenewalNotification technicalNotes locationOption "
                          "location_id location_description locationSite_id locationSite_description dataCenter_id "
                          "dataCenter_name racK_id rack_description SlaIncidents SlaRequests SlaChanges")
            << lCols("c", "inventoryEnabled lastInventoryMessage lastInventoryTimestamp lastInventoryUser "
                          "metricsEnabled monitoringEnabled EngineName engineId dnsName AvailabilityCheck ParentNode "
                          "username connectionType sshKey_id sshKey_description relaxSsl useHostSystem hostSystem "
                          "useSsl connectionTimeout port ClusterOption snmpPort snmpCommunity snmpVersion "
                          "snmpAuthProtocol snmpAuthUsername snmpPrivacyProtocol")
            << lCols("e", "NbChecks NbActiveChecks");
    // Joins the items with commas between them, so there is none before FROM. The inner joins mean
    // that a server shows up when it has a row in Equipment, Equipment_Accounting and
    // Equipment_Configuration; if the accounting row is missing, the server is absent from the
    // view, not shown with empty fields. uuid is the whole key of the three tables, so a server
    // cannot be multiplied by the joins. The LIKE keeps uuids that begin with SRV-: SRV-12 passes,
    // while a uuid such as APP-12 does not. The statement has no IF NOT EXISTS, so an existing
    // vwServer has to be dropped before it is run again.
    return QStringLiteral("CREATE VIEW vwServer AS SELECT\n    ") + lSelect.join(QStringLiteral(",\n    ")) +
           QStringLiteral("\nFROM Equipment e\n"
                          "INNER JOIN Equipment_Accounting a ON a.uuid = e.uuid\n"
                          "INNER JOIN Equipment_Configuration c ON c.uuid = e.uuid\n"
                          "WHERE e.uuid LIKE 'SRV-%'");
}

// Lists the pairs of organization and environment in use by SAP systems or equipment, with the Id
// that Environment has for the name. The WHERE repeats the join condition, so a name without a row
// in Environment is dropped: v.Name is NULL there and the comparison does not hold. A NULL
// environment_name drops out the same way. UNION removes repeats across both halves: if
// organization 3 has PROD in both tables and PROD has Id 1, the result is one row (3, PROD, 1).
// Both halves must keep the same three columns in the same order, because UNION matches them by
// position.
const char *const kEnvironmentView = R"(CREATE VIEW vwEnvironment AS
SELECT DISTINCT s.organization_id AS organization_id, s.environment_name AS environment_name, v.Id AS Id
FROM SAP_Systems s LEFT JOIN Environment v ON v.Name = s.environment_name
WHERE v.Name = s.environment_name
UNION
SELECT DISTINCT q.organization_id AS organization_id, q.environment_name AS environment_name, v.Id AS Id
FROM Equipment q LEFT JOIN Environment v ON v.Name = q.environment_name
WHERE v.Name = q.environment_name)";

// Walks from organization to its teams, to their members and on to the operators. The LEFT JOINs
// keep an organization that has no team or no member: it comes out with NULL operator columns, so
// a reader must expect a NULL operatorId. No team column is selected, so DISTINCT folds repeats:
// if organization 5 has teams 1 and 2 and operator 9 is in both, the two joined rows become one.
// The joins go by id, while the keys of Teams, Operators and the two link tables are built on
// names, so the schema itself does not keep these ids unique, and a row stored without its id
// finds no partner.
const char *const kOperatorsOrganizationsView = R"(CREATE VIEW vwOperatorsOrganizations AS
SELECT DISTINCT o.id AS organizationId, o.name AS organizationName, p.id AS operatorId,
    p.description AS operatorDescription, p.firstName AS operatorFirstName, p.lastName AS operatorLastName
FROM Organizations o
LEFT JOIN Organizations_Teams ot ON ot.organization_id = o.id
LEFT JOIN Teams t ON t.id = ot.id
LEFT JOIN Operators_Teams pt ON pt.Team_id = t.id
LEFT JOIN Operators p ON p.id = pt.Operator_id
ORDER BY o.name, pt.Operator_id)";

} // namespace

// Hands out the table definitions themselves, not a copy. kTables is an object at namespace scope
// that is filled when the program starts, so this must not be called from the initializer of a
// global in another source file, which may run earlier. The view, key and index lists below are
// built on first call and do not have this limit. Checks and Checks_API point to the same column
// text, so a change to kChecksColumns changes the definition of both.
const std::vector<tyDbTableDef> &Db_SchemaTables()
{
    // The entries hold plain pointers to string literals, so a copied entry stays valid for the
    // whole run and nobody has to free it. Columns goes between the brackets of a CREATE TABLE and
    // brings its own PRIMARY KEY clause; Token is the one table without such a clause, so code
    // that looks for a key must cope with finding none. By the rule above kTables, a column added
    // to an entry reaches stores whose table is created later, and a view that names it cannot be
    // read in an older store lacking that column.
    return kTables;
}

// Builds the list on the first call and returns the same one afterwards; the language makes that
// first build happen once even if several threads arrive together. The tables must exist before
// the statements are put to use, because the views select from them. Name repeats the name written
// inside the SQL, and nothing here compares the two, so a renamed view has to be changed in both
// places. vwServer is the one whose text is put together by code, in ServerViewSQL; the other two
// are fixed literals.
const std::vector<tyDbViewDef> &Db_SchemaViews()
{
    // Views depend on tables only; in creation order.
    static const std::vector<tyDbViewDef> lViews = {
        {QStringLiteral("vwEnvironment"), QString::fromUtf8(kEnvironmentView)},
        {QStringLiteral("vwOperatorsOrganizations"), QString::fromUtf8(kOperatorsOrganizationsView)},
        {QStringLiteral("vwServer"), ServerViewSQL()},
    };
    // The list lives until the program ends, so callers may keep the reference. The SQL depends on
    // no setting or store, which means that one run of the program offers the same text for each
    // store it opens. A new view that selects from another view would have to be placed after it
    // in the list.
    return lViews;
}

// Names the tables whose key in an older store may differ from the one in kTables. An entry must
// give the same key as the table's Columns text, here uuid and Property; if the two differed, a
// table just created from kTables would already count as having another key and be rebuilt. A key
// may be made wider this way but not narrower: rows that were unique by uuid stay unique by uuid
// and Property, whereas going back to uuid alone would make two properties of one object collide.
const std::vector<tyDbKeyFix> &Db_SchemaKeyFixes()
{
    // Table has to match a Name in kTables. The key columns are written bare, without the double
    // quotes they have inside Columns, and in the order of the PRIMARY KEY clause. With this key,
    // one uuid can hold the rows Property A and Property B side by side, while a second row for
    // Property A conflicts with the first.
    static const std::vector<tyDbKeyFix> lFixes = {
        {"GetInstanceProperties", {QStringLiteral("uuid"), QStringLiteral("Property")}},
    };
    // A table with a changed key needs both edits, the new PRIMARY KEY in kTables for new stores
    // and an entry in this list for the existing ones. With the first edit alone, old stores would
    // go on with the old key, and the same save could succeed in one store and conflict in
    // another.
    return lFixes;
}

// Complete statements, to be run when the tables exist: IF NOT EXISTS covers an index that is
// already there, not a missing table. It makes running the list at each open harmless, but it goes
// by the index name and does not compare columns. To change the columns of an index, give it a new
// name, or stores that have the old one will keep it. The indexes are not UNIQUE, so they cannot
// make a save fail on repeated values.
const std::vector<QString> &Db_SchemaIndexes()
{
    // These cover lookups that the primary keys do not help with. Equipment is keyed by uuid and
    // SAP_Systems by id, so a search by organization name would read the whole table. The key of
    // DB_Instances starts with organization_name, which is no use for a search by description
    // alone. Organizations_Teams is keyed by names, while vwOperatorsOrganizations joins it by
    // organization_id. Column order counts: the index on organization_name and name serves a
    // search by organization, or by both, but not one by name alone. An index belongs to one
    // table, so Checks and Checks_API need their own pairs.
    static const std::vector<QString> lIndexes = {
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS ixEquipment_OrganizationName ON Equipment (organization_name, name)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ixSAP_Systems_Organization ON SAP_Systems (organization_name)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ixDB_Instances_Description ON DB_Instances (description, "
                       "equipment_description)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS ixOrganizations_Teams_Organization ON Organizations_Teams (organization_id)"),
        // The check tables: node lookups and counts of the cleaning, children of a check.
        QStringLiteral("CREATE INDEX IF NOT EXISTS ixChecks_Node ON Checks (organization_name, equipment_name)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ixChecks_Parent ON Checks (parentId)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS ixChecks_API_Node ON Checks_API (organization_name, equipment_name)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ixChecks_API_Parent ON Checks_API (parentId)"),
    };
    // The order of the entries does not matter, since no index builds on another. Each entry is a
    // single statement without a closing semicolon. The table listed in Db_SchemaKeyFixes has no
    // index here; if it gets one, these statements must run after the rebuild, because dropping a
    // table drops its indexes with it.
    return lIndexes;
}
