#pragma once

// ActionButton lives with its outlined twin in busy_button.h.
#include "ui/shared/components/buttons/busy_button.h"
