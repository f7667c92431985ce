#pragma once
#include "core/dTessaroITSM.h"
