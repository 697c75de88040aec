#pragma once

// The read-only records of the newer catalogue; never stored in a box.

#include "core/models/lookups/lesson.h"
#include "core/models/lookups/lesson_media.h"
#include "core/models/lookups/program_option.h"
#include "core/models/lookups/subscription_plan_lookup.h"
#include "core/models/lookups/topic.h"
#include "core/models/lookups/unit.h"
