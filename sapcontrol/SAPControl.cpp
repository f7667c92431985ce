#include "sapcontrol/SAPControl.h"
