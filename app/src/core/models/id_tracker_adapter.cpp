/*
 * Ties the members of IdTracker to their stored field numbers; the user id comes first, unlike in
 * most records here.
 */
#include "core/models/id_tracker_adapter.h"

#include "core/models/qt_field_codecs.h"

namespace ovk {

IdTrackerAdapter::IdTrackerAdapter()
    : RecordAdapter(kTypeId, {vorn::recordField(std::uint8_t(0), &IdTracker::userId),
                              vorn::recordField(std::uint8_t(1), &IdTracker::name),
                              vorn::recordField(std::uint8_t(2), &IdTracker::id)}) {}

}  // namespace ovk
