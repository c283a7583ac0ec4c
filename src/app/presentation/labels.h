#pragma once

// Moved to the look-and-feel kit; screens include "presentation/kit/labels.h" directly.
#include "presentation/kit/labels.h"
