#include "FakeTrayHost.h"
