#pragma once

// The read-only records of the newer catalogue; never stored in a box.

#include "models/lookups/lesson.h"
#include "models/lookups/lesson_media.h"
#include "models/lookups/program_option.h"
#include "models/lookups/subscription_plan_lookup.h"
#include "models/lookups/topic.h"
#include "models/lookups/unit.h"
