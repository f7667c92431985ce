// Store connection, statement factory and SQL log.
#include "core/dTessaroITSM.h"
