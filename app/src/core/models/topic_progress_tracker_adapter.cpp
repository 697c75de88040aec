/*
 * Defines the stored layout of a topic progress summary.
 */
#include "core/models/topic_progress_tracker_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

// The percentage is stored next to opened and total, not derived on loading, so code that changes
// either figure must set the percentage too before saving.
TopicProgressTrackerAdapter::TopicProgressTrackerAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &TopicProgressTracker::id),
                              vorn::recordField(std::uint8_t(1), &TopicProgressTracker::type),
                              vorn::recordField(std::uint8_t(2), &TopicProgressTracker::opened),
                              vorn::recordField(std::uint8_t(3), &TopicProgressTracker::total),
                              vorn::recordField(std::uint8_t(4), &TopicProgressTracker::userId),
                              vorn::recordField(std::uint8_t(5), &TopicProgressTracker::percentage)}) {}

}  // namespace ovk
