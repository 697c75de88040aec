/*
 * Fills a new DemoLearning with a small catalogue and one profile's first records, linked by ids
 * and codes that have to match.
 */
#include "model/learning.h"

namespace ovk::dev {

DemoLearning::DemoLearning() {
  educationTracks.push_back({1, "CBC", "Competency Based Curriculum"});
  certifications.push_back({1, 1, "PRIMARY", "Primary School"});
  programs.push_back({1, 1, "UPPER-PRIMARY", "Upper Primary", {1}});

  // Amani finished the first fraction lesson and started the plant one.
  progress.push_back({"h-1", "p-1", 1, "m-1", 2.0, "seconds", 2.0, true, "2026-12-01T16:00:00Z",
                      "2026-12-01T16:05:00Z", "2026-12-01T16:05:00Z", 1});
  progress.push_back({"h-2", "p-1", 3, "m-3", 1.0, "seconds", 2.0, false, "2026-12-02T16:00:00Z",
                      "2026-12-02T16:03:00Z", "", 2});
  bookmarks.push_back({"b-1", "p-1", 2, "2026-12-01T16:10:00Z"});
  qualifications.push_back({"pq-1", "p-1", "CBC", "PRIMARY", "UPPER-PRIMARY"});
  // Equals the highest order number given above, so the next report gets 3. nextId likewise starts
  // past the numbers used in the "h-" and "b-" ids.
  reports = 2;
  nextId = 3;
}

}  // namespace ovk::dev
