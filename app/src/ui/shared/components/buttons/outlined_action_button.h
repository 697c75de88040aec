#pragma once

// OutlinedActionButton lives with its filled twin in busy_button.h.
#include "ui/shared/components/buttons/busy_button.h"
