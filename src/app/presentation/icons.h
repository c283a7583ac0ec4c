#pragma once

// Moved to the look-and-feel kit; screens include "presentation/kit/icons.h" directly.
#include "presentation/kit/icons.h"
