#include "fixed_clock.h"
