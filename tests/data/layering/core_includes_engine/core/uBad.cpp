#include "store/TDbStore.h"
