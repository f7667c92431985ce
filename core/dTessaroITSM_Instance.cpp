// Instance switch.
#include "core/dTessaroITSM.h"

void TTessaroITSM::SetInstance(const tyTessaroItsmInstance &pInst)
{
    FInstance = pInst; // placeholder until the switch lands
}
