#pragma once

// Moved to the look-and-feel kit; screens include "presentation/kit/theme.h" directly.
#include "presentation/kit/theme.h"
