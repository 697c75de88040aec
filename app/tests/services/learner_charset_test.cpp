/*
 * Checks that five list services decode a reply by the charset named in its content type. Each row
 * pairs a path and a body with a coroutine that makes the call and picks one text field, and the
 * loop scripts the body and compares the decoded text.
 */
#include "core/services/bookmarks_service.h"
#include "core/services/lookups_service.h"
#include "core/services/profile_service.h"
#include "core/services/progress_service.h"
#include "core/services/promotions_service.h"
#include "support/learning_fixture.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using test::Call;
using test::listOutcome;

using LearnerCharsetTest = test::LearningServiceTest;

// One Latin-1 name must not fail a whole list: bodies are decoded by the
// charset the reply declares.
TEST_F(LearnerCharsetTest, ListsAreDecodedByTheDeclaredCharset) {
  signInDemo();
  struct Case {
    const char* path;
    // The byte E9 is a whole letter in ISO-8859-1, but in UTF-8 it opens a three-byte sequence,
    // which the quote after it breaks. The backslash of that quote also ends the hex escape.
    std::string body;  // ISO-8859-1 bytes
    // The coroutine lambdas capture nothing: captures would live in the lambda object and not in
    // the coroutine's frame.
    Call call;
  } cases[] = {
      {"/api/lookups/education-tracks", "{\"education_tracks\":[{\"id\":1,\"name\":\"Caf\xe9\"}]}",
       []() -> QCoro::Task<QString> {
         const auto r = co_await LookupsService().getEducationTracks();
         co_return listOutcome(r, [](auto& t) -> QString { return t.name; });
       }},
      {"/api/progress/profiles/p-1/history", "{\"history\":[{\"id\":1,\"lesson\":{\"name\":\"Caf\xe9\"}}]}",
       []() -> QCoro::Task<QString> {
         const auto r = co_await ProgressService().getHistory(QStringLiteral("p-1"));
         // The accented name sits in the nested lesson object here, as it does for bookmarks.
         co_return listOutcome(r, [](auto& h) -> QString { return h.lessonName; });
       }},
      {"/api/bookmarks/profiles/p-1", "{\"bookmarks\":[{\"id\":1,\"lesson\":{\"name\":\"Caf\xe9\"}}]}",
       []() -> QCoro::Task<QString> {
         const auto r = co_await BookmarksService().listForProfile(QStringLiteral("p-1"));
         co_return listOutcome(r, [](auto& b) -> QString { return b.lessonName; });
       }},
      {"/api/profiles/cards", "{\"cards\":[{\"profile\":{\"id\":1,\"name\":\"Caf\xe9\"}}]}",
       []() -> QCoro::Task<QString> {
         const auto r = co_await ProfileService().getCards();
         co_return listOutcome(r, [](auto& c) -> QString { return c.profile.name; });
       }},
      {"/api/promotions", "{\"promotions\":[{\"id\":1,\"title\":\"Caf\xe9\"}]}",
       []() -> QCoro::Task<QString> {
         const auto r = co_await PromotionsService().list();
         co_return listOutcome(r, [](auto& p) -> QString { return p.title; });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The content type is the only place that names the charset; the body itself carries no mark
    // of it.
    server.script("GET", c.path, dev::Reply::text(200, c.body, "application/json; charset=ISO-8859-1"), 1);
    // ISO-8859-1 bytes have the same numbers as their Unicode characters, so E9 becomes U+00E9.
    // Building it from the number keeps the check free of the source file's encoding.
    EXPECT_EQ(run(c.call), QStringLiteral("Caf") + QChar(0xe9));
  }
}

}  // namespace
}  // namespace ovk
