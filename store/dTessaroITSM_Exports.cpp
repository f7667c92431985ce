// Workbook exports of stored tables: the servers, SAP and database workbooks
// and the maintenance-window list, each a list of sheet descriptions run by
// one procedure.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"
#include "platform/GridFill.h"
#include "store/dTessaroITSM_ExportSheets.h"

using namespace Qt::StringLiterals;

namespace {

// clang-format off
const tyExportSheets ServerSheets = {
    {u"Servers"_s,
     u"SELECT COUNT(*) AS Nb FROM Equipment WHERE type_reference = 'Server' "_s,
     QStringLiteral("  SELECT\r\n    E.uuid,\r\n    E.organization_name,\r\n    E.environment_name,\r\n    E.name,\r\n    E.description,\r\n    E.type_reference,\r\n    E.subType,\r\n    E.status_id,\r\n    E.status_reference,\r\n    E.externalReference,\r\n    E.os,\r\n    E.notes,\r\n    E.supplier_name,\r\n    E.brand,\r\n    E.model,\r\n    E.serialNumber,\r\n    E.Warranty,\r\n    E.AcquisitionDate,\r\n    E.RenewalDate,\r\n    E.RenewalNotification,\r\n    E.technicalNotes,\r\n    E.location_description\r\n  FROM Equipment E\r\n  LEFT JOIN Environment V ON V.Name = E.environment_name\r\n  WHERE type_reference = 'Server'\r\n  ORDER BY E.organization_name, V.Id, E.name"),
     {
             {u"UUID"_s, tyExportKind::Text, {u"uuid"_s}},
             {u"Organization"_s, tyExportKind::Text, {u"organization_name"_s}},
             {u"Environment"_s, tyExportKind::Text, {u"environment_name"_s}},
             {u"Name"_s, tyExportKind::Text, {u"name"_s}},
             {u"Description"_s, tyExportKind::Text, {u"description"_s}},
             {u"Type"_s, tyExportKind::Text, {u"type_reference"_s}},
             {u"Virtualization"_s, tyExportKind::Text, {u"subType"_s}},
             {u"Status"_s, tyExportKind::Status, {u"status_reference"_s, u"status_id"_s}},
             {u"Tags"_s, tyExportKind::Tags, {u"uuid"_s}},
             {u"External reference"_s, tyExportKind::Text, {u"externalReference"_s}},
             {u"Operating system"_s, tyExportKind::Text, {u"os"_s}},
             {u"Notes"_s, tyExportKind::Text, {u"notes"_s}},
             {u"Supplier"_s, tyExportKind::Text, {u"supplier_name"_s}},
             {u"Brand"_s, tyExportKind::Text, {u"brand"_s}},
             {u"Model"_s, tyExportKind::Text, {u"model"_s}},
             {u"Serial #"_s, tyExportKind::Text, {u"serialNumber"_s}},
             {u"Warranty (years)"_s, tyExportKind::IntPositive, {u"Warranty"_s}},
             {u"Acquisition date (Europe/Paris)"_s, tyExportKind::Text, {u"AcquisitionDate"_s}},
             {u"Renewal date (Europe/Paris)"_s, tyExportKind::Text, {u"RenewalDate"_s}},
             {u"Renewal notification"_s, tyExportKind::Text, {u"RenewalNotification"_s}},
             {u"Technical information"_s, tyExportKind::Text, {u"technicalNotes"_s}},
             {u"Location"_s, tyExportKind::Text, {u"location_description"_s}},
     }},
    {u"Accounting"_s,
     u"SELECT COUNT(*) AS Nb FROM Equipment WHERE type_reference = 'Server' "_s,
     QStringLiteral("  SELECT\r\n    E.uuid,\r\n    E.organization_name,\r\n    E.environment_name,\r\n    E.name,\r\n    E.description,\r\n    E.type_reference,\r\n    E.status_id,\r\n    E.status_reference,\r\n    E.serialNumber,\r\n    A.assetReference,\r\n    A.invoiceReference,\r\n    A.invoiceDate,\r\n    A.orderReference,\r\n    A.amortizationStart,\r\n    A.amortizationDuration,\r\n    A.amortizationEnd,\r\n    A.amortizationLast,\r\n    A.invoiceAmount,\r\n    A.amortizationDoneAmount,\r\n    A.amortizationToGoAmount,\r\n    A.accountingNotes\r\n  FROM Equipment E\r\n  LEFT JOIN Equipment_Accounting A ON A.uuid = E.uuid\r\n  LEFT JOIN Environment V ON V.Name = E.environment_name\r\n  WHERE type_reference = 'Server'\r\n  ORDER BY E.organization_name, V.Id, E.name"),
     {
             {u"UUID"_s, tyExportKind::Text, {u"uuid"_s}},
             {u"Organization"_s, tyExportKind::Text, {u"organization_name"_s}},
             {u"Environment"_s, tyExportKind::Text, {u"environment_name"_s}},
             {u"Name"_s, tyExportKind::Text, {u"name"_s}},
             {u"Description"_s, tyExportKind::Text, {u"description"_s}},
             {u"Type"_s, tyExportKind::Text, {u"type_reference"_s}},
             {u"Status"_s, tyExportKind::Status, {u"status_reference"_s, u"status_id"_s}},
             {u"Serial #"_s, tyExportKind::Text, {u"serialNumber"_s}},
             {u"Asset - Reference"_s, tyExportKind::Text, {u"assetReference"_s}},
             {u"Invoice - Reference"_s, tyExportKind::Text, {u"invoiceReference"_s}},
             {u"Invoice - Date"_s, tyExportKind::Text, {u"invoiceDate"_s}},
             {u"Order - Reference"_s, tyExportKind::Text, {u"orderReference"_s}},
             {u"Amortization - Start"_s, tyExportKind::Text, {u"amortizationStart"_s}},
             {u"Amortization - Duration"_s, tyExportKind::Int, {u"amortizationDuration"_s}},
             {u"Amortization - End"_s, tyExportKind::Text, {u"amortizationEnd"_s}},
             {u"Amortization - Last"_s, tyExportKind::Text, {u"amortizationLast"_s}},
             {u"Amount - Purchase"_s, tyExportKind::Int, {u"invoiceAmount"_s}},
             {u"Amortization - Amortized"_s, tyExportKind::Int, {u"amortizationDoneAmount"_s}},
             {u"Amortization - Remaining"_s, tyExportKind::Int, {u"amortizationToGoAmount"_s}},
             {u"Notes"_s, tyExportKind::Text, {u"accountingNotes"_s}},
     }},
    {u"Configuration"_s,
     u"SELECT COUNT(*) AS Nb FROM Equipment WHERE type_reference = 'Server' "_s,
     QStringLiteral("  SELECT\r\n    E.uuid,\r\n    E.organization_name,\r\n    E.environment_name,\r\n    E.name,\r\n    E.description,\r\n    E.type_reference,\r\n    E.status_reference, E.status_id,\r\n    C.inventoryEnabled,\r\n    C.metricsEnabled,\r\n    C.monitoringEnabled,\r\n    C.engineId, C.EngineName,\r\n    C.dnsName,\r\n    C.AvailabilityCheck,\r\n    C.ParentNode,\r\n    C.username,\r\n    C.connectionType,\r\n    C.sshKey_description, C.sshKey_id,\r\n    C.useSsl,\r\n    C.relaxSsl,\r\n    C.connectionTimeout,\r\n    C.port,\r\n    C.ClusterOption,\r\n    C.snmpPort,\r\n    C.snmpCommunity,\r\n    C.snmpVersion,\r\n    C.snmpAuthProtocol,\r\n    C.snmpAuthUsername,\r\n    C.snmpPrivacyProtocol,\r\n    E.NbChecks\r\n  FROM Equipment E\r\n  LEFT JOIN Equipment_Configuration C ON C.uuid = E.uuid\r\n  LEFT JOIN Environment V ON V.Name = E.environment_name\r\n  WHERE type_reference = 'Server'\r\n  ORDER BY E.organization_name, V.Id, E.name"),
     {
             {u"UUID"_s, tyExportKind::Text, {u"uuid"_s}},
             {u"Organization"_s, tyExportKind::Text, {u"organization_name"_s}},
             {u"Environment"_s, tyExportKind::Text, {u"environment_name"_s}},
             {u"Name"_s, tyExportKind::Text, {u"name"_s}},
             {u"Description"_s, tyExportKind::Text, {u"description"_s}},
             {u"Type"_s, tyExportKind::Text, {u"type_reference"_s}},
             {u"Status"_s, tyExportKind::Status, {u"status_reference"_s, u"status_id"_s}},
             {u"Inventory - Status"_s, tyExportKind::Active, {u"inventoryEnabled"_s}},
             {u"Metrics - Status"_s, tyExportKind::Active, {u"metricsEnabled"_s}},
             {u"Monitoring - Status"_s, tyExportKind::Active, {u"monitoringEnabled"_s}},
             {u"Engine"_s, tyExportKind::Engine, {u"EngineName"_s, u"engineId"_s}},
             {u"DNS name / IP address"_s, tyExportKind::Text, {u"dnsName"_s}},
             {u"Availability check"_s, tyExportKind::Text, {u"AvailabilityCheck"_s}},
             {u"Parent node"_s, tyExportKind::Text, {u"ParentNode"_s}},
             {u"System - User"_s, tyExportKind::Text, {u"username"_s}},
             {u"System - Connection type"_s, tyExportKind::Text, {u"connectionType"_s}},
             {u"System - SSH key"_s, tyExportKind::Text, {u"sshKey_description"_s}},
             {u"System - WinRM - SSL Encryption"_s, tyExportKind::YesNo, {u"useSsl"_s}},
             {u"System - ESX - SSL Trust"_s, tyExportKind::YesNo, {u"relaxSsl"_s}},
             {u"System - Connection timeout [s]"_s, tyExportKind::Int, {u"connectionTimeout"_s}},
             {u"System - Port"_s, tyExportKind::Int, {u"port"_s}},
             {u"System - Cluster option"_s, tyExportKind::YesNo, {u"ClusterOption"_s}},
             {u"SNMP - Port"_s, tyExportKind::Int, {u"snmpPort"_s}},
             {u"SNMP - Community string/password"_s, tyExportKind::Empty, {}},
             {u"SNMP - Version"_s, tyExportKind::Int, {u"snmpVersion"_s}},
             {u"SNMP - Authentication - Protocol"_s, tyExportKind::Text, {u"snmpAuthProtocol"_s}},
             {u"SNMP - Authentication - Username"_s, tyExportKind::Text, {u"snmpAuthUsername"_s}},
             {u"SNMP - Privacy - Protocol"_s, tyExportKind::Text, {u"snmpPrivacyProtocol"_s}},
             {u"Monitoring - Checks - Total"_s, tyExportKind::Int, {u"NbChecks"_s}},
     }},
};

// Sheets appear in the workbook in this order. The instance and component queries RIGHT JOIN from
// SAP_Systems, so an instance or component whose system is not stored still gives a row, with the
// system fields NULL. Aliases such as equipment_description and ComponentDescription are needed
// because both joined tables have a description and fields are found by result name alone. Headers
// may repeat ("Type", "Name"), since nothing is looked up by header.
const tyExportSheets SapSheets = {
    {u"SAP solutions"_s,
     u"SELECT COUNT(*) AS Nb FROM SAP_Systems"_s,
     QStringLiteral("  SELECT\r\n    S.uuid, S.organization_name, S.environment_name, S.systemId,\r\n    S.description, S.stackType, S.externalReference, S.infrastructureMode,\r\n    S.abapCentralService_name, S.javaCentralService_name, S.equipment_name,\r\n    (SELECT COUNT (*)\r\n     FROM SAP_Instances\r\n     WHERE system_id = S.id) AS NumberOfInstances,\r\n    S.monitoringEnabled, S.inventoryEnabled, S.engine_description, S.username,\r\n    S.clientId, S.logonGroupEnabled, S.logonGroupPort, S.logonGroup,\r\n    S.router, S.sncEnabled, S.sncSecurityLevel, S.sncMyName, S.sncPartnerName,\r\n    S.javaUsername, S.ConnectionDBCO, S.remarks, S.lastInventoryUser,\r\n    S.lastInventoryTimestamp, S.lastInventoryMessage, S.componentsVersion,\r\n    S.installationNumber, S.licenceExpiry, S.dialogUsersCount, S.unicode,\r\n    S.kernelRelease, S.kernelCompiled, S.kernelPatchLevel, S.abapLoadVersion,\r\n    S.cuaLoadVersion, S.kind, S.rsyn, S.dbType, S.dbRelease, S.dbName,\r\n    S.dbSize, S.dbHost, S.dbOwner, S.dbLibrary, S.supportedDatabases,\r\n    S.supportedSapVersions\r\n  FROM SAP_Systems S\r\n  LEFT JOIN Environment V ON V.Name = S.environment_name\r\n  ORDER BY S.organization_name, V.Id, S.description"),
     {
             {u"UUID"_s, tyExportKind::Text, {u"uuid"_s}},
             {u"Organization"_s, tyExportKind::Text, {u"organization_name"_s}},
             {u"Environment"_s, tyExportKind::Text, {u"environment_name"_s}},
             {u"System ID"_s, tyExportKind::Text, {u"systemId"_s}},
             {u"System description"_s, tyExportKind::Text, {u"description"_s}},
             {u"Type"_s, tyExportKind::Text, {u"stackType"_s}},
             {u"External reference"_s, tyExportKind::Text, {u"externalReference"_s}},
             {u"Mode"_s, tyExportKind::Text, {u"infrastructureMode"_s}},
             {u"Tags"_s, tyExportKind::Tags, {u"uuid"_s}},
             {u"Central services - ABAP"_s, tyExportKind::Text, {u"abapCentralService_name"_s}},
             {u"Central services - JAVA"_s, tyExportKind::Text, {u"javaCentralService_name"_s}},
             {u"Central services - SaaS"_s, tyExportKind::Text, {u"equipment_name"_s}},
             {u"Number of instances"_s, tyExportKind::Integer, {u"NumberOfInstances"_s}},
             {u"Monitoring"_s, tyExportKind::Active, {u"monitoringEnabled"_s}},
             {u"Inventory"_s, tyExportKind::Active, {u"inventoryEnabled"_s}},
             {u"Monitoring engine"_s, tyExportKind::Text, {u"engine_description"_s}},
             {u"Login"_s, tyExportKind::Text, {u"username"_s}},
             {u"Client"_s, tyExportKind::Text, {u"clientId"_s}},
             {u"Logon Group - Status"_s, tyExportKind::YesNo, {u"logonGroupEnabled"_s}},
             {u"Logon Group - Port"_s, tyExportKind::Int, {u"logonGroupPort"_s}},
             {u"Logon Group - Group"_s, tyExportKind::Text, {u"logonGroup"_s}},
             {u"Router"_s, tyExportKind::Text, {u"router"_s}},
             {u"SNC - Status"_s, tyExportKind::YesNo, {u"sncEnabled"_s}},
             {u"SNC - Security Level"_s, tyExportKind::Text, {u"sncSecurityLevel"_s}},
             {u"SNC - SNC Name"_s, tyExportKind::Text, {u"sncMyName"_s}},
             {u"SNC - SNC Application Server"_s, tyExportKind::Text, {u"sncPartnerName"_s}},
             {u"Login - JAVA"_s, tyExportKind::Text, {u"javaUsername"_s}},
             {u"DBCO connection"_s, tyExportKind::Text, {u"ConnectionDBCO"_s}},
             {u"Notes"_s, tyExportKind::Text, {u"remarks"_s}},
             {u"Inventory user"_s, tyExportKind::Text, {u"lastInventoryUser"_s}},
             {u"Inventory date"_s, tyExportKind::Text, {u"lastInventoryTimestamp"_s}},
             {u"Inventory's last status"_s, tyExportKind::Text, {u"lastInventoryMessage"_s}},
             {u"Component version"_s, tyExportKind::Text, {u"componentsVersion"_s}},
             {u"Install number"_s, tyExportKind::Text, {u"installationNumber"_s}},
             {u"License expiry"_s, tyExportKind::Text, {u"licenceExpiry"_s}},
             {u"DIALOG users count"_s, tyExportKind::Text, {u"dialogUsersCount"_s}},
             {u"Unicode encoding"_s, tyExportKind::Text, {u"unicode"_s}},
             {u"Release"_s, tyExportKind::Text, {u"kernelRelease"_s}},
             {u"Compiled"_s, tyExportKind::Text, {u"kernelCompiled"_s}},
             {u"Patch level"_s, tyExportKind::Text, {u"kernelPatchLevel"_s}},
             {u"ABAP load"_s, tyExportKind::Text, {u"abapLoadVersion"_s}},
             {u"CUA load"_s, tyExportKind::Text, {u"cuaLoadVersion"_s}},
             {u"Kind"_s, tyExportKind::Text, {u"kind"_s}},
             {u"Rsyn file"_s, tyExportKind::Text, {u"rsyn"_s}},
             {u"Type"_s, tyExportKind::Text, {u"dbType"_s}},
             {u"Version"_s, tyExportKind::Text, {u"dbRelease"_s}},
             {u"Name"_s, tyExportKind::Text, {u"dbName"_s}},
             {u"Size (GB)"_s, tyExportKind::Text, {u"dbSize"_s}},
             {u"Server"_s, tyExportKind::Text, {u"dbHost"_s}},
             {u"Owner"_s, tyExportKind::Text, {u"dbOwner"_s}},
             {u"Database library"_s, tyExportKind::Text, {u"dbLibrary"_s}},
             {u"Supported database"_s, tyExportKind::Text, {u"supportedDatabases"_s}},
             {u"Supported SAP version"_s, tyExportKind::Text, {u"supportedSapVersions"_s}},
     }},
    {u"SAP Instances"_s,
     u"SELECT COUNT(*) AS Nb FROM SAP_Instances"_s,
     QStringLiteral("  SELECT\r\n    S.uuid,\r\n    S.organization_name,\r\n    S.environment_name,\r\n    S.systemId,\r\n    S.description,\r\n    I.equipment_type,\r\n    I.equipment_name,\r\n    I.description AS \"equipment_description\",\r\n    I.systemNumber,\r\n    I.javaPort,\r\n    I.javaCheckPort,\r\n    I.useForInventory,\r\n    I.useForReports\r\n  FROM SAP_Systems S\r\n  RIGHT JOIN SAP_Instances I ON I.system_id = S.id\r\n  LEFT JOIN Environment V ON V.Name = S.environment_name\r\n  ORDER BY S.organization_name, V.Id, S.description, I.equipment_name, I.systemNumber"),
     {
             {u"UUID"_s, tyExportKind::Text, {u"uuid"_s}},
             {u"Organization"_s, tyExportKind::Text, {u"organization_name"_s}},
             {u"Environment"_s, tyExportKind::Text, {u"environment_name"_s}},
             {u"System ID"_s, tyExportKind::Text, {u"systemId"_s}},
             {u"System description"_s, tyExportKind::Text, {u"description"_s}},
             {u"Server - Type"_s, tyExportKind::Text, {u"equipment_type"_s}},
             {u"Server - Name"_s, tyExportKind::Text, {u"equipment_name"_s}},
             {u"Server - Description"_s, tyExportKind::Text, {u"equipment_description"_s}},
             {u"System #"_s, tyExportKind::SystemNumber, {u"systemNumber"_s}},
             {u"Port - Connection (Java)"_s, tyExportKind::Int, {u"javaPort"_s}},
             {u"Port - Checks (Java)"_s, tyExportKind::Int, {u"javaCheckPort"_s}},
             {u"Use for Inventory"_s, tyExportKind::YesNo, {u"useForInventory"_s}},
             {u"User for Reports"_s, tyExportKind::YesNo, {u"useForReports"_s}},
     }},
    {u"Components"_s,
     u"SELECT COUNT(*)  AS Nb FROM SAP_Components"_s,
     QStringLiteral("  SELECT\r\n    S.uuid,\r\n    S.organization_name,\r\n    S.environment_name,\r\n    S.systemId,\r\n    S.description,\r\n    C.name AS Component,\r\n    C.description AS ComponentDescription,\r\n    C.supportPackage,\r\n    C.version,\r\n    C.level\r\n  FROM SAP_Systems S\r\n  RIGHT JOIN SAP_Components C ON C.sap_id = S.id\r\n  LEFT JOIN Environment V ON V.Name = S.environment_name\r\n  ORDER BY S.organization_name, V.Id, S.description, C.name, C.supportPackage"),
     {
             {u"UUID"_s, tyExportKind::Text, {u"uuid"_s}},
             {u"Organization"_s, tyExportKind::Text, {u"organization_name"_s}},
             {u"Environment"_s, tyExportKind::Text, {u"environment_name"_s}},
             {u"System ID"_s, tyExportKind::Text, {u"systemId"_s}},
             {u"System description"_s, tyExportKind::Text, {u"description"_s}},
             {u"Component"_s, tyExportKind::Text, {u"Component"_s}},
             {u"Component description"_s, tyExportKind::Text, {u"ComponentDescription"_s}},
             {u"Support package"_s, tyExportKind::Text, {u"supportPackage"_s}},
             {u"Version"_s, tyExportKind::Text, {u"version"_s}},
             {u"Level"_s, tyExportKind::Text, {u"level"_s}},
     }},
};

// COALESCE takes the instance's own organization, environment and server texts first and falls
// back to the joined equipment only when they are NULL; an empty string counts as a value and is
// kept. In the second sheet the databases are LEFT JOINed, so an instance without any still gives
// one row: its databaseId is NULL, which IntPositive leaves empty, and its metricsEnabled is NULL,
// which Active shows as "Inactive".
const tyExportSheets DatabaseSheets = {
    {u"Instances"_s,
     u"SELECT COUNT(*) AS Nb FROM DB_Instances"_s,
     QStringLiteral("  SELECT\r\n    I.uuid,\r\n    COALESCE(I.organization_name, E.organization_name) AS organization_name,\r\n    COALESCE(I.environment_name, E.environment_name) AS environment_name,\r\n    I.description,\r\n    I.dbDriver,\r\n    I.externalReference,\r\n    COALESCE(I.equipment_name, E.name) AS \"serverName\",\r\n    COALESCE(I.equipment_description, E.description) AS \"serverDescription\",\r\n    I.connectionOption,\r\n    I.remarks,\r\n    I.connectionType,\r\n    I.username,\r\n    I.port,\r\n    I.jdbcUrl,\r\n    I.monitoringEnabled,\r\n    I.metricsEnabled,\r\n    I.metricsLastUpdateTimestamp,\r\n    I.lastUpdateUser,\r\n    I.lastUpdateTimestamp,\r\n    I.creationUser,\r\n    I.creationTimestamp\r\n  FROM DB_Instances I\r\n  LEFT JOIN Equipment E ON E.id = I.equipment_id AND E.organization_id = I.organization_id\r\n  LEFT JOIN Environment V ON V.Name = E.environment_name\r\n  ORDER BY E.organization_name, V.Id, E.name, I.description"),
     {
             {u"UUID"_s, tyExportKind::Text, {u"uuid"_s}},
             {u"Organization"_s, tyExportKind::Text, {u"organization_name"_s}},
             {u"Environment"_s, tyExportKind::Text, {u"environment_name"_s}},
             {u"Description"_s, tyExportKind::Text, {u"description"_s}},
             {u"Type"_s, tyExportKind::Text, {u"dbDriver"_s}},
             {u"External reference"_s, tyExportKind::Text, {u"externalReference"_s}},
             {u"Server name"_s, tyExportKind::Text, {u"serverName"_s}},
             {u"Server description"_s, tyExportKind::Text, {u"serverDescription"_s}},
             {u"Options"_s, tyExportKind::Text, {u"connectionOption"_s}},
             {u"Notes"_s, tyExportKind::Text, {u"remarks"_s}},
             {u"Connection mode"_s, tyExportKind::Text, {u"connectionType"_s}},
             {u"User"_s, tyExportKind::Text, {u"username"_s}},
             {u"Port"_s, tyExportKind::Int, {u"port"_s}},
             {u"URL"_s, tyExportKind::Text, {u"jdbcUrl"_s}},
             {u"Monitoring - Status"_s, tyExportKind::Active, {u"monitoringEnabled"_s}},
             {u"Metrics - Status"_s, tyExportKind::Active, {u"metricsEnabled"_s}},
             {u"Metrics - Last update (Europe/Paris)"_s, tyExportKind::Text, {u"metricsLastUpdateTimestamp"_s}},
             {u"Last update\u00A0-\u00A0User"_s, tyExportKind::Text, {u"lastUpdateUser"_s}},
             {u"Last update\u00A0-\u00A0Date (Europe/Paris)"_s, tyExportKind::Text, {u"lastUpdateTimestamp"_s}},
             {u"Creation\u00A0-\u00A0User"_s, tyExportKind::Text, {u"creationUser"_s}},
             {u"Creation\u00A0-\u00A0Date (Europe/Paris)"_s, tyExportKind::Text, {u"creationTimestamp"_s}},
     }},
    {u"Databases"_s,
     u"SELECT COUNT(*) AS Nb FROM DB_Databases"_s,
     QStringLiteral("  SELECT\r\n    I.uuid,\r\n    COALESCE(I.organization_name, E.organization_name) AS organization_name,\r\n    COALESCE(I.environment_name, E.environment_name) AS environment_name,\r\n    COALESCE(I.equipment_name, E.name) AS \"equipmentName\",\r\n    COALESCE(I.equipment_description, E.description) AS \"equipmentDescription\",\r\n    I.description AS \"instanceDescription\",\r\n    D.id AS \"databaseId\",\r\n    I.dbDriver \"Type\",\r\n    D.name \"Description\",\r\n    D.metricsEnabled\r\n  FROM DB_Instances I\r\n  LEFT JOIN Equipment E ON E.id = I.equipment_id AND E.organization_id = I.organization_id\r\n  LEFT JOIN Environment V ON V.Name = E.environment_name\r\n  LEFT JOIN DB_Databases D ON D.dbServer_id = I.id\r\n  ORDER BY E.organization_name, V.Id, E.name, I.description, D.name"),
     {
             {u"UUID"_s, tyExportKind::Text, {u"uuid"_s}},
             {u"Organization"_s, tyExportKind::Text, {u"organization_name"_s}},
             {u"Environment"_s, tyExportKind::Text, {u"environment_name"_s}},
             {u"Server name"_s, tyExportKind::Text, {u"equipmentName"_s}},
             {u"Server description"_s, tyExportKind::Text, {u"equipmentDescription"_s}},
             {u"Instance"_s, tyExportKind::Text, {u"instanceDescription"_s}},
             {u"Database id"_s, tyExportKind::IntPositive, {u"databaseId"_s}},
             {u"Type"_s, tyExportKind::Text, {u"Type"_s}},
             {u"Description"_s, tyExportKind::Text, {u"Description"_s}},
             {u"Metrics - Status"_s, tyExportKind::Active, {u"metricsEnabled"_s}},
     }},
};

// The line breaks inside this query matter: its "--" notes run to the end of their line, so
// joining the lines would turn the rest of the statement into a comment. The two subqueries split
// the objects of a window by uuid prefix: with objects CHK1, CHK2 and A7, "Checks" is 2 and
// "Nodes" is 1. Both are counts and so never NULL, which suits the Integer kind. organization_name
// must stay selected for the sheet to be usable under an organisation scope.
const tyExportSheet WindowSheet =
    {u"Exceptional maintenance windows"_s,
     u"SELECT COUNT(*) AS Nb FROM ExceptionalMaintenanceWindow"_s,
     QStringLiteral("  SELECT\r\n    id,\r\n    organization_name,           -- \"Organization\",\r\n    description,                 -- \"Description\",\r\n    disengagementMode,\r\n    notes,                       -- \"Notes\"\r\n    startDate,                   -- \"Start (UTC)\"\r\n    endDate,                     -- \"End (UTC)\"\r\n    timeZone,                    -- \"Time zone\"\r\n    (SELECT COUNT(*)\r\n       FROM ExceptionalMaintenanceWindow_Objects\r\n      WHERE id = ExceptionalMaintenanceWindow.id\r\n        AND uuid NOT LIKE 'CHK%') AS \"Nodes\",\r\n    (SELECT COUNT(*)\r\n       FROM ExceptionalMaintenanceWindow_Objects\r\n      WHERE id = ExceptionalMaintenanceWindow.id\r\n        AND uuid LIKE 'CHK%') AS \"Checks\",\r\n    lastUpdateTimestamp,          -- \"Last update date - Date\"\r\n    lastUpdateUser,               -- \"Last update date - User\"\r\n    creationTimestamp,            -- \"Creation - Date\"\r\n    creationUser                  -- \"Creation - User\"\r\n  FROM ExceptionalMaintenanceWindow\r\n  ORDER BY id"),
     {
         {u"id"_s, tyExportKind::Integer, {u"id"_s}},
         {u"Organization"_s, tyExportKind::Text, {u"organization_name"_s}},
         {u"Description"_s, tyExportKind::Text, {u"description"_s}},
         {u"disengagementMode"_s, tyExportKind::Text, {u"disengagementMode"_s}},
         {u"Notes"_s, tyExportKind::Text, {u"notes"_s}},
         {u"Start (UTC)"_s, tyExportKind::Text, {u"startDate"_s}},
         {u"End (UTC)"_s, tyExportKind::Text, {u"endDate"_s}},
         {u"Time zone"_s, tyExportKind::Text, {u"timeZone"_s}},
         {u"Nodes"_s, tyExportKind::Integer, {u"Nodes"_s}},
         {u"Checks"_s, tyExportKind::Integer, {u"Checks"_s}},
         {u"Last update date - Date"_s, tyExportKind::Text, {u"lastUpdateTimestamp"_s}},
         {u"Last update date - User"_s, tyExportKind::Text, {u"lastUpdateUser"_s}},
         {u"Creation - Date"_s, tyExportKind::Text, {u"creationTimestamp"_s}},
         {u"Creation - User"_s, tyExportKind::Text, {u"creationUser"_s}},
     }};
// clang-format on

// What a cell writer sees: where it writes, the row, the fields of its column.
struct tyCellContext
{
    // The sheet being filled. The context only borrows it, like everything else it refers to, and
    // is built anew for each cell.
    TGridSheet *Grid;
    // Zero-based, and equal to the position of the column in the sheet description.
    int Col;
    // Row 0 holds the headers, so writers see 1 or more here.
    int Row;
    // Const because writers only read the current row; moving to the next one belongs to the loop
    // in Db_FillSheet.
    const TDbStatement &Query;
    // Positions in the query result, in the order the column description lists its field names,
    // not in the order of the SELECT.
    const QVector<int> &Fields;
    const tyStyles &Styles;
    // The shared tag statement. Unlike Query it is not const, because WriteTags binds, opens and
    // closes it for each cell.
    TDbStatement &Tags;

    // The index counts within the column's own fields. On the "Servers" sheet the SELECT has
    // status_id at position 7 and status_reference at 8, while the Status column lists the text
    // first, so Fields is {8, 7}: Field(0) reads the text and Field(1) the id. Asking for more
    // fields than the description lists would index past the end of the vector, so each writer and
    // the descriptions of its kind must agree on the number and order of fields.
    QVariant Field(int i) const { return Query.Value(Fields[i]); }
    void Colored(TColor pBackground) const
    {
        // The background has to be set first, because the font colour is worked out from the
        // background read back from the cell. In the other order the contrast would be computed
        // against the cell's previous colour.
        Grid->setBackground(Col, Row, ColorToRGB(pBackground));
        Grid->setFontColor(Col, Row, GetContrastedColor(Grid->background(Col, Row)));
    }
};

// A NULL flag counts as off. Active and YesNo columns both rest on this, so a server with no
// Equipment_Configuration row, whose joined flags are all NULL, shows "Inactive" and "No" rather
// than empty cells.
bool NonZero(const QVariant &v)
{
    return v.isValid() && GridInteger(v) != 0;
}

// On NULL the cell is not touched at all. Since the row has just been added, it simply stays as
// addRow left it. WriteStatus also uses this method for its text part.
void WriteText(const tyCellContext &x)
{
    const QVariant v = x.Field(0);
    if (v.isValid())
        x.Grid->setText(x.Col, x.Row, v.toString());
}

// Only NULL is left out: a stored 0 is written as 0, so the reader can tell "zero" from "not
// known". Use IntPositive where 0 means nothing worth showing.
void WriteInt(const tyCellContext &x)
{
    const QVariant v = x.Field(0);
    if (v.isValid())
        x.Grid->setInteger(x.Col, x.Row, GridInteger(v));
}

void WriteIntPositive(const tyCellContext &x)
{
    const QVariant v = x.Field(0);
    // NULL is folded into 0 so that one test covers NULL, zero and negative values. A warranty of
    // 3 is written as 3, while 0, -1 and NULL all leave the cell empty.
    const qint64 n = v.isValid() ? GridInteger(v) : 0;
    if (n > 0)
        x.Grid->setInteger(x.Col, x.Row, n);
}

// Unlike WriteInt, this one always fills the cell: NULL becomes 0. It is used for ids and for
// COUNT subqueries, where an empty cell would have no meaning.
void WriteInteger(const tyCellContext &x)
{
    const QVariant v = x.Field(0);
    x.Grid->setInteger(x.Col, x.Row, v.isValid() ? GridInteger(v) : 0);
}

// Needs two fields, the text first and the id second. The colour comes from the id and not from
// the text, so a renamed status keeps its colour.
void WriteStatus(const tyCellContext &x)
{
    WriteText(x);
    // A NULL id is looked up as 0, and the cell is coloured even when the text was NULL and
    // nothing was written.
    const QVariant lId = x.Field(1);
    x.Colored(
        TTessaroITSM::Get_Color(x.Styles.INFRASTRUCTURE_EQUIPMENT_STATUS, lId.isValid() ? int(GridInteger(lId)) : 0));
}

// The flag is evaluated once and drives both the text and the colour, so the two cannot disagree.
// The colours come from the styles passed in, so a sheet with this kind of column must be filled
// with real styles and not with default ones.
void WriteActive(const tyCellContext &x)
{
    const bool lOn = NonZero(x.Field(0));
    x.Grid->setText(x.Col, x.Row, lOn ? u"Active"_s : u"Inactive"_s);
    x.Colored(lOn ? x.Styles.statusYes : x.Styles.statusNo);
}

// The same reading of the flag as WriteActive, but without any colour, so this kind does not
// depend on the styles.
void WriteYesNo(const tyCellContext &x)
{
    x.Grid->setText(x.Col, x.Row, NonZero(x.Field(0)) ? u"Yes"_s : u"No"_s);
}

// Tags through one statement bound again for each node, in the order Db_GetTags reads them.
void WriteTags(const tyCellContext &x)
{
    // Binding comes before opening, so the statement runs for this row's node and not for the
    // previous one. It is a statement of its own, which lets it run while the main query is still
    // open on the current row.
    x.Tags.BindText("uuid", x.Field(0).toString());
    x.Tags.Open();
    // A fresh list for each cell; tags of an earlier node cannot leak into this one.
    tyNames lTags;
    while (x.Tags.Next())
        lTags.append({x.Tags.Value(0).toInt(), x.Tags.Value(1).toString()});
    // Closed before the method returns, because the next row with a Tags column binds and opens
    // this same statement again.
    x.Tags.Close();
    x.Grid->setText(x.Col, x.Row, TTessaroITSM::Tags2String(lTags));
}

// There are three usual outcomes. Name "North" with id 4 gives the text "North (4)"; no name with
// id 4 gives the integer 4; neither gives an untouched cell. The number is written as an integer
// cell only when it stands alone.
void WriteEngine(const tyCellContext &x)
{
    const QVariant lName = x.Field(0), lId = x.Field(1);
    // Only a NULL name takes this path. An empty string is a valid value and goes on to the text
    // form, giving " (4)".
    if (!lName.isValid()) {
        if (lId.isValid())
            x.Grid->setInteger(x.Col, x.Row, GridInteger(lId));
        return;
    }
    x.Grid->setText(x.Col, x.Row, lName.toString() + u" ("_s + lId.toString() + u')');
}

// A system number such as "00" or "07" would lose its leading zero if it were taken for a number.
// The empty bold element and the non-breaking space in front make the content markup, which keeps
// the digits as they are. The value itself is escaped, so a "<" or "&" in it is shown as a
// character and not read as markup.
void WriteSystemNumber(const tyCellContext &x)
{
    x.Grid->setMarkup(x.Col, x.Row, u"<b></b>&nbsp;"_s + GridMarkupEscape(x.Field(0).toString()));
}

// Ignores its context on purpose: an Empty column lists no fields, so calling Field(0) here would
// read past the end of an empty vector. The SNMP community column uses this kind, so its header is
// exported while the stored value is not.
void WriteNothing(const tyCellContext &) {}

using tyCellWriter = void (*)(const tyCellContext &);
// Indexed by tyExportKind.
constexpr tyCellWriter CellWriters[] = {WriteText,   WriteInt,          WriteIntPositive, WriteInteger,
                                        WriteStatus, WriteActive,       WriteYesNo,       WriteTags,
                                        WriteEngine, WriteSystemNumber, WriteNothing};
// Checks the number of writers only: Empty is 10, so there must be 11. It relies on Empty staying
// the last enumerator, and it cannot notice two entries in the wrong order. A new kind therefore
// goes before Empty, with its writer at the same position in the table.
static_assert(std::size(CellWriters) == size_t(tyExportKind::Empty) + 1);

} // namespace

// Fills one sheet from its description in a fixed order: reset the grid, write the headers, count
// the rows for the bar, run the query, turn field names into positions, then write row by row
// through CellWriters. The styles and the description are only read, and the progress bar may be
// null.
void TTessaroITSM::Db_FillSheet(TGridSheet *pGrid, const tyExportSheet &pSheet, const tyStyles &pStyles,
                                IProgressBar *pProgressBar)
{
    TGridFillScope lScope(pGrid, pSheet.Name, pProgressBar);
    lScope.Run([&] {
        const int lCols = int(pSheet.Columns.size());
        pGrid->clear();
        // Fixed rows and columns are dropped before the grid shrinks to its single header row, so
        // nothing from an earlier, larger content stays fixed. The header row is fixed again at
        // the end.
        pGrid->setFixedRows(0);
        pGrid->setFixedCols(0);
        // One row, for the headers. Data rows are added one at a time later, so the grid never
        // depends on the count statement being right.
        pGrid->setRowCount(1);
        pGrid->setColCount(lCols);
        for (int c = 0; c < lCols; ++c)
            pGrid->setText(c, 0, pSheet.Columns[c].Header);
        // The count exists only to give the bar its maximum, so without a bar the extra statement
        // is saved.
        if (pProgressBar) {
            auto lCount = DB_CreateQuery();
            lCount->SetSQL(pSheet.CountSQL);
            lCount->Open();
            // Every count statement has to name its result Nb, as it is read by that name. When no
            // row comes back the bar starts with 0.
            lScope.Start(lCount->Next() ? int(lCount->Value("Nb").toLongLong()) : 0);
        }

        // Prepared once for the sheet and handed to each cell, although only Tags columns use it.
        // It is opened by WriteTags and not here, so a sheet without tags never runs it.
        auto lTags = DB_CreateQuery();
        lTags->SetSQL(u"SELECT id, name FROM Tags WHERE uuid = :uuid"_s);
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(pSheet.QuerySQL);
        lQuery->Open();
        // Field positions are looked up once per sheet, not once per cell.
        QHash<QString, int> lByName;
        // Names are lowered here and again at lookup, so "EngineName" in a description finds the
        // field however the query spells its case. If a query returned the same name twice, the
        // later column would replace the earlier one, which is why the joined queries alias their
        // repeated names.
        for (int i = 0; i < lQuery->ColumnCount(); ++i)
            lByName.insert(lQuery->ColumnName(i).toLower(), i);
        // One list per column, in step with pSheet.Columns. A column without fields keeps an empty
        // list.
        QVector<QVector<int>> lFields(lCols);
        for (int c = 0; c < lCols; ++c)
            for (const QString &f : pSheet.Columns[c].Fields) {
                // A misspelt or missing field stops the export before the first data row is
                // written, with the field named in the message. Without this check the -1 would
                // reach the cell writers and be used as a column position.
                const int i = lByName.value(f.toLower(), -1);
                if (i < 0)
                    throw EDatabaseError(u"Field '%1' not found"_s.arg(f));
                lFields[c].append(i);
            }
        // Under an organisation scope the rows of others are read (the bar counts them) but not written.
        const int lOrganization = lByName.value(u"organization_name"_s, -1);
        // Refusing is deliberate: with a scope set and no organization_name in the result, the
        // rows could not be filtered and those of other organisations would be written. Any new
        // sheet therefore has to select organization_name, under exactly that name, to be usable
        // with a scope.
        if (FOrganizationScope && lOrganization < 0)
            throw EDatabaseError(u"The sheet \"%1\" names no organisation: it cannot be narrowed"_s.arg(pSheet.Name));
        // Counts the rows written, not the rows read. If the second of three rows is outside the
        // scope, the first and third land in grid rows 1 and 2, with no gap, while the bar still
        // advances three times.
        int lRow = 0;
        while (lQuery->Next()) {
            lScope.Step();
            // The position is tested first, because a sheet without the field has -1 here, which
            // must not be passed to Value.
            if (lOrganization >= 0 && !Db_InOrganizationScope(lQuery->Value(lOrganization).toString()))
                continue;
            // The row is added before the counter moves, so lRow always names the row that was
            // just appended. Both must stay after the scope test, or skipped rows would leave
            // blank lines.
            pGrid->addRow();
            ++lRow;
            for (int c = 0; c < lCols; ++c) {
                // The scope is told the cell before the writer runs, so the position it holds is
                // that of the cell in progress if the writer throws.
                lScope.At(c, lRow);
                // The kind is the index into the writer table. The context is a temporary that
                // holds references to lFields, the styles and both statements; this works because
                // the writer uses it during the call and keeps none of it.
                CellWriters[int(pSheet.Columns[c].Kind)](
                    tyCellContext{pGrid, c, lRow, *lQuery, lFields[c], pStyles, *lTags});
            }
        }
        // No cell is being written from here on, so the position is cleared and a later failure is
        // not tied to the last cell.
        lScope.At(-1, -1);
        // The header is fixed only when at least one data row follows it. An empty result leaves a
        // sheet with just its headers and no fixed row.
        if (pGrid->rowCount() > 1)
            pGrid->setFixedRows(1);
        // Comes last because the widths depend on the texts, headers included.
        pGrid->autoSizeColumns(5);
    });
}

// Replaces the whole content of the shared workbook with one sheet per description, in list order,
// each filled by Db_FillSheet. The same bar is passed to every sheet and restarted with that
// sheet's own count, so it runs once per sheet and not once for the workbook.
void TTessaroITSM::Db_FillWorkbook(const tyExportSheets &pSheets, IProgressBar *pProgressBar)
{
    TGridWorkbook *lBook = WorkBook();
    // Read once for all sheets, so the whole workbook uses one set of colours.
    const tyStyles lStyles = Styles_Get();
    // Must come before the loop: the loop uses k as the sheet index, which is right only if the
    // book starts out empty.
    lBook->clear();
    for (int k = 0; k < pSheets.size(); ++k) {
        TGridSheet *lSheet = lBook->addSheet(pSheets[k].Name);
        // The sheet is made active before it is filled, so the one on display is the one in
        // progress.
        lBook->setActiveSheet(k);
        Db_FillSheet(lSheet, pSheets[k], lStyles, pProgressBar);
    }
    // Leaves the first sheet in front instead of the last one filled. The test covers an empty
    // list, where there is no sheet to activate.
    if (lBook->sheetCount() > 0)
        lBook->setActiveSheet(0);
}

// Three sheets over the same servers, in the same order, so a server sits on the same row of each
// as long as the tables do not change between the queries.
void TTessaroITSM::DB_Grid_Fill_Servers(IProgressBar *pProgressBar)
{
    TDebugMethod lTrace(u"TTessaroITSM.DB_Grid_Fill_Servers"_s);
    Db_FillWorkbook(ServerSheets, pProgressBar);
    // Reached only when the fill returns normally; an exception that gets out of it skips this
    // line.
    lTrace.exit();
}

// Goes through Db_FillWorkbook, so whatever the workbook held before is cleared, including an
// earlier export of another kind.
void TTessaroITSM::DB_Grid_Fill_SapSystems(IProgressBar *pProgressBar)
{
    TDebugMethod lTrace(u"TTessaroITSM.DB_Grid_Fill_SapSystems"_s);
    Db_FillWorkbook(SapSheets, pProgressBar);
    lTrace.exit();
}

// Uses the same shared workbook as the server and SAP exports, so only the latest of these exports
// is present at a time.
void TTessaroITSM::DB_Grid_Fill_Databases(IProgressBar *pProgressBar)
{
    TDebugMethod lTrace(u"TTessaroITSM.DB_Grid_Fill_Databases"_s);
    Db_FillWorkbook(DatabaseSheets, pProgressBar);
    lTrace.exit();
}

// Differs from the other exports: it fills the sheet that Grid() returns and neither clears the
// workbook nor adds a sheet to it.
void TTessaroITSM::DB_Grid_Fill_ExceptionalMaintenanceWindow(IProgressBar *pProgressBar)
{
    TDebugMethod lTrace(u"TTessaroITSM.DB_Grid_Fill_ExceptionalMaintenanceWindow"_s);
    // Default styles are enough because no column of WindowSheet is of kind Status or Active, the
    // two that read colours. Adding one would require passing Styles_Get() here, as
    // Db_FillWorkbook does.
    Db_FillSheet(Grid(), WindowSheet, tyStyles(), pProgressBar);
    lTrace.exit();
}
