// Folders, files and settings of an instance.
#include "core/dTessaroITSM.h"

QString TTessaroITSM::HostedDomain()
{
    return QStringLiteral("tessaroitsm.com");
}
