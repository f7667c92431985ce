// The exports narrowed to the organisations a user may act for.
#include "core/dTessaroITSM.h"

void TTessaroITSM::Db_SetOrganizationScope(const tyNames &pOrganizations)
{
    QSet<QString> lNames;
    for (const tyName &lOrganization : pOrganizations)
        lNames.insert(lOrganization.name);
    FOrganizationScope = std::move(lNames);
}

void TTessaroITSM::Db_ClearOrganizationScope()
{
    FOrganizationScope.reset();
}

bool TTessaroITSM::Db_InOrganizationScope(const QString &pName) const
{
    return !FOrganizationScope || (!pName.isEmpty() && FOrganizationScope->contains(pName));
}
