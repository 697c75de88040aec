#pragma once

// The class, subject, topic or lesson a user had active last, kept in the
// box "idTracker" under "<name>_<userId>" so each user's choice is separate.

#include <vorn/future.h>

#include <QString>

#include <memory>
#include <optional>

namespace ovk {

struct IdTracker;

namespace remembered_choice {

inline constexpr const char* kClass = "class";
inline constexpr const char* kSubject = "subject";
inline constexpr const char* kTopic = "topic";
inline constexpr const char* kLesson = "lesson";

QString key(const char* name, qint64 userId);

// The stored choice, or null.
std::shared_ptr<IdTracker> read(const char* name, qint64 userId);

// Stores the choice; the box keeps it in memory at once and writes the file
// later, so nothing waits for the write.
void write(const char* name, qint64 userId, std::optional<qint64> id);
// The same, for a caller that must know the choice is in the file.
[[nodiscard]] vorn::Future<void> save(const char* name, qint64 userId, std::optional<qint64> id);

}  // namespace remembered_choice
}  // namespace ovk
