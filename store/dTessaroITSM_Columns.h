#pragma once
// The columns each inventory save writes, per statement, in statement order
// and spelling. The record descriptions (core/uInventoryFields.h) give each
// column its field; a column no field gives is computed by its save.
#include <QStringList>

namespace InventoryColumns {
const QStringList &Organizations();
const QStringList &OrganizationsTeams();
const QStringList &Operators();
const QStringList &OperatorsTeams();
const QStringList &Teams();
const QStringList &Department();
const QStringList &EndUsers();
const QStringList &Objects();
const QStringList &Tags();
// Equipment, Equipment_Configuration and Equipment_Accounting of servers or of
// the other four kinds.
const QStringList &Equipment(bool pServer);
const QStringList &EquipmentConfiguration(bool pServer);
const QStringList &EquipmentAccounting();
const QStringList &DBInstances();
const QStringList &DBDatabases();
const QStringList &SAPSystems();
const QStringList &SAPInstances();
const QStringList &SAPComponents();
const QStringList &SecuredData();
const QStringList &SecuredDataLink();
} // namespace InventoryColumns
