-- A small store: organisation 2 with servers (SRV1, SRV10, SRV9 hosting the
-- database of SAP system ERT, APP40 running its instance, SRV30 without
-- checks), two SAP systems and a checks tree; organisation 3 with one server.
INSERT INTO Environment (Id, Name) VALUES (1, 'Production'), (2, 'Test');
INSERT INTO Organizations (id, name, timeZone) VALUES (2, 'Banque Cantonale du Léman', 'Europe/Zurich'), (3, 'Beta', 'UTC');
INSERT INTO Equipment (uuid, id, organization_id, organization_name, environment_name, name, cleanName, description, type_reference, status_reference, os, NbChecks) VALUES
 ('SRV-1', 1, 2, 'Banque Cantonale du Léman', 'Production', 'SRV1', 'srv1', 'Web server one', 'Server', 'In production', 'Linux', 2),
 ('SRV-10', 10, 2, 'Banque Cantonale du Léman', 'Production', 'SRV10', 'srv10', 'Web server ten', 'Server', 'In production', 'Linux', 1),
 ('SRV-9', 9, 2, 'Banque Cantonale du Léman', 'Test', 'SRV9', 'srv9', 'Database <host>', 'Server', 'In test', 'AIX', 3),
 ('SRV-30', 30, 2, 'Banque Cantonale du Léman', 'Production', 'SRV30', 'srv30', 'Web server without checks', 'Server', 'In production', 'Linux', 0),
 ('SRV-40', 40, 2, 'Banque Cantonale du Léman', 'Test', 'APP40', 'app40', 'SAP application server', 'Server', 'In test', 'Linux', 1),
 ('SRV-50', 50, 3, 'Beta', 'Production', 'OTHER50', 'other50', 'Beta server', 'Server', 'In production', 'Linux', 1);
INSERT INTO SAP_Systems (id, organization_id, organization_name, environment_name, description, stackType, uuid, systemId, abapCentralService_id, javaCentralService_id, cleanDbHost) VALUES
 (7, 2, 'Banque Cantonale du Léman', 'Test', 'ERP test', 'ABAP', 'SAP-7', 'ERT', 40, 0, 'srv9'),
 (8, 2, 'Banque Cantonale du Léman', 'Production', 'CRM prod', 'JAVA', 'SAP-8', 'CRP', 10, 9, ''),
 (11, 2, 'Banque Cantonale du Léman', 'Production', 'Old portal', 'OTHER', 'SAP-11', 'OLD', 0, 0, '');
INSERT INTO SAP_Instances (system_id, equipment_id, equipment_name, systemNumber) VALUES
 (7, 40, 'APP40', '00'), (8, 1, 'SRV1', '00');
INSERT INTO Checks_API (checkId, parentId, organization_name, environment_reference, equipment_type, equipment_name, NodeDescription, CheckType, Subject, status, NewRowID, HasChildren) VALUES
 (100, NULL, 'Banque Cantonale du Léman', 'Production', 'Server', 'SRV1', 'Web server one', 'Ping', 'SRV1 ping', 'Active', 1, 1),
 (20, 100, 'Banque Cantonale du Léman', 'Production', 'Server', 'SRV10', 'Web server ten', 'HTTP', 'portal -> SRV1 web', 'Active', 2, 0),
 (36, 100, 'Beta', 'Production', 'Server', 'OTHER50', 'Beta server', 'HTTP', 'beta -> SRV1', 'Active', 1, 0),
 (31, NULL, 'Banque Cantonale du Léman', 'Test', 'Server', 'SRV9', 'Database <host>', 'DB', 'SRV9 database', 'Active', 3, 0),
 (32, NULL, 'Banque Cantonale du Léman', 'Production', 'Server', 'SRV1', 'Web server one', 'Disk', 'feeds -> ERT', 'Active', 4, 0),
 (33, NULL, 'Banque Cantonale du Léman', 'Production', 'Server', 'SRV10', 'Web server ten', 'App', 'uses -> APP40', 'Active', 5, 0),
 (34, NULL, 'Banque Cantonale du Léman', 'Test', 'Server', 'SRV9', 'Database <host>', 'Self', 'loop -> SRV9', 'Active', 6, 0),
 (35, NULL, 'Banque Cantonale du Léman', 'Test', 'SAP solution', 'ERP test', '', 'SAP', '<ERT> availability', 'Active', 7, 0),
 (41, NULL, 'Banque Cantonale du Léman', 'Production', 'Application', 'Portal', '', 'App', 'portal up', 'Active', 8, 0);
INSERT INTO Equipment_Accounting (uuid) SELECT uuid FROM Equipment;
INSERT INTO Equipment_Configuration (uuid) SELECT uuid FROM Equipment;
