#pragma once

// The hash lives in core so the booklet record can verify a password without depending on logic.
#include "core/utils/password_hash_helper.h"
