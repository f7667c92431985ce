#pragma once
// The inventory records described once (core/uRecordFields.h): their JSON
// members for the calls, their columns for the saves, their fields for grids.
#include "core/uRecordFields.h"
#include "core/uTypesInventory.h"

const TRecordDescription<tyOrganization> &OrganizationDescription();
const TRecordDescription<tyTeam> &TeamDescription();
const TRecordDescription<tyOperator> &OperatorDescription();
const TRecordDescription<tyEndUser> &EndUserDescription();
const TRecordDescription<tyDepartment> &DepartmentDescription();
const TRecordDescription<tyServer> &ServerDescription();
const TRecordDescription<tyStorage> &StorageDescription();
const TRecordDescription<tyNetwork> &NetworkDescription();
const TRecordDescription<tySpecificNode> &SpecificNodeDescription();
const TRecordDescription<tyHci> &HciDescription();
const TRecordDescription<tyDatabaseInfo> &DatabaseInfoDescription();
const TRecordDescription<tyDatabase> &DatabaseDescription();
const TRecordDescription<tySAPInstance> &SAPInstanceDescription();
const TRecordDescription<tySAPComponent> &SAPComponentDescription();
// Its "instances" and "components" are read in declaration order (the get call's order).
const TRecordDescription<tySAPSystem> &SAPSystemDescription();
// The password has no column.
const TRecordDescription<tySecuredData> &SecuredDataDescription();
