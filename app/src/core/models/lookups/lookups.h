#pragma once

// Every record of the newer catalogue, in one include. They only carry what a
// reply said: none has a box adapter, so none is ever stored.

#include "core/models/lookups/lesson.h"
#include "core/models/lookups/lesson_media.h"
#include "core/models/lookups/program_option.h"
#include "core/models/lookups/subscription_plan_lookup.h"
#include "core/models/lookups/topic.h"
#include "core/models/lookups/unit.h"
