#pragma once

// The one way from a reply to a result: a call sends its request and names
// its reply rule (the statuses it accepts and how the others read); the body
// of an accepted reply, decoded by the http layer, goes to the call's reader.
// No reply, a refused status, a body that is no JSON and a reader's
// ParseError all become the rule's ErrorModel; nothing is thrown.

#include "core/errors/error_helper.h"
#include "core/errors/result_error.h"
#include "core/json/json.h"
#include "core/json/list_items.h"
#include "core/platform/http/http_client.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace ovk::service {

// What a refused status gives as the errors of its status model.
enum class ErrorBody {
  // The body decoded as JSON, else its raw text: the status alone picks the
  // model (a 401 stays "Unauthenticated" whatever came with it).
  JsonOrText,
  // The body decoded as JSON; one that is no JSON gives the failure model.
  Json,
  // The raw text, never decoded.
  Text,
};

// How one call reads its reply. The defaults are those of the learner-side
// services: 200 only, JsonOrText.
struct ReplyRule {
  std::vector<int> accepted{200};
  ErrorBody errorBody = ErrorBody::JsonOrText;
  // Refused statuses whose model carries the status itself as its code
  // (instead of 10061), for callers that tell them apart.
  std::vector<int> keepsCode;
  // An accepted body that is empty or no JSON reaches the reader as null
  // instead of failing.
  bool bodyOptional = false;
  // Set: each failure writes one console line "<reportAs> HTTP <status>
  // <url>: <body>" or "<reportAs> error (no HTTP response): <text>". The
  // line is for developers only: the model keeps the words of its code.
  std::optional<QString> reportAs;
  // A refused status's model says the reply's own message where it gives
  // one (ErrorModel::replyMessage), cut to kMessageCut characters; else the
  // model's own.
  bool tellsReplyMessage = false;
  // Set: the accepted body is decoded and read on a worker thread, for a
  // reply whose length the server decides (a list page of any size), so the
  // interface thread never waits for it. The reader must touch nothing but
  // the body.
  bool readOffThread = false;
  // A 401 to a request with a bearer asks whether the session still lives
  // (TokenService::sessionEnded); when it ended, the model says so. Off for
  // the refresh itself, which is that question.
  bool checksSession = true;

  // This rule with other success statuses.
  template <typename... Statuses>
  ReplyRule accepting(Statuses... statuses) const {
    ReplyRule rule = *this;
    rule.accepted = std::vector<int>{statuses...};
    return rule;
  }
};

// The rule of the account, school and legacy content services: 200 only, and
// a refused status is the status model (a body that is no JSON the failure model).
inline ReplyRule statusModelRule() {
  ReplyRule rule;
  rule.errorBody = ErrorBody::Json;
  return rule;
}

// Characters of a reply or failure text a reported message keeps.
inline constexpr int kMessageCut = 240;
// A text of at most kMessageCut characters kept whole, else cut and ended with "…".
QString cut(const QString& text);

// The failure model of something thrown while reading a reply.
inline ErrorModel formatFailure(const std::exception& e) {
  return ErrorHelper::failure(Failure::format(QString::fromUtf8(e.what())));
}
// A failure model, written to the console as `rule` asks (see reportAs).
ErrorModel reported(ErrorModel model, const ReplyRule& rule);

// Sends the request; gives the decoded body of an accepted status (null for
// an absent one under bodyOptional), else the rule's model.
QCoro::Task<ResultError<json::Json>> fetchBody(http::HttpRequest request, ReplyRule rule);

// Sends the request, a path to the back end (ApiConstants::baseUrl()); gives
// the reply of an accepted status, else the rule's model.
QCoro::Task<ResultError<http::HttpResponse>> exchange(http::HttpRequest request, ReplyRule rule);
// The decoded body of an accepted reply as fetchBody gives it; with `list`,
// that list's items are handed over as json::parse tells.
ResultError<json::Json> decodeBody(const http::HttpResponse& response, const ReplyRule& rule,
                                   const json::ListItems* list = nullptr);
// Runs `work` on a worker thread and resumes on the calling thread when it is done.
QCoro::Task<void> onWorkerThread(std::function<void()> work);

// Sends the request; an accepted status is the success, its body unread.
QCoro::Task<ResultError<bool>> fetchStatus(http::HttpRequest request, ReplyRule rule);

template <typename T>
struct IsResultError : std::false_type {};
template <typename T>
struct IsResultError<ResultError<T>> : std::true_type {};

// Sends the request; on an accepted status `read` turns the decoded body
// into the value (or into a ResultError of it, for a reader that fails in
// its own words). A ParseError becomes the failure model.
template <typename T, typename Reader>
ResultError<T> readReply(const http::HttpResponse& response, const ReplyRule& rule, Reader& read) {
  const ResultError<json::Json> body = decodeBody(response, rule);
  if (!body.succeeded()) return body.failed();
  try {
    if constexpr (IsResultError<std::invoke_result_t<Reader&, const json::Json&>>::value) {
      return read(body.value());
    } else {
      return Succeed<T>{read(body.value())};
    }
  } catch (const std::exception& e) {
    return Failed{reported(formatFailure(e), rule)};
  }
}

// Sends the request; an accepted reply goes to `readResponse` (with the
// rule), on a worker thread under readOffThread.
template <typename T, typename ResponseReader>
QCoro::Task<ResultError<T>> fetchAndRead(http::HttpRequest request, ReplyRule rule,
                                         ResponseReader readResponse) {
  const ReplyRule kept = rule;
  const ResultError<http::HttpResponse> reply = co_await exchange(std::move(request), std::move(rule));
  if (!reply.succeeded()) co_return reply.failed();
  if (!kept.readOffThread) co_return readResponse(reply.value(), kept);
  // The frame outlives the work: it waits for it.
  std::optional<ResultError<T>> result;
  std::function<void()> work = [&] { result.emplace(readResponse(reply.value(), kept)); };
  co_await onWorkerThread(std::move(work));
  co_return std::move(*result);
}

template <typename T, typename Reader>
QCoro::Task<ResultError<T>> fetch(http::HttpRequest request, ReplyRule rule, Reader read) {
  return fetchAndRead<T>(std::move(request), std::move(rule),
                         [read](const http::HttpResponse& response, const ReplyRule& kept) mutable {
                           return readReply<T>(response, kept, read);
                         });
}

// The most a list's records get reserved for ahead of its items.
inline constexpr std::size_t kReservedRecordBytes = 64 * 1024 * 1024;

// As readReply, but the items of the list under `key` become records as
// they are read, so a reply never stands whole as a document beside them:
// `record` makes an item's record, or nothing for an item it skips; `read`
// gets the rest of the body (an empty list in the list's place) and the
// records. A ParseError of `read` comes first, then the first one of
// `record`, as when the body is read in order.
template <typename T, typename Record, typename Reader>
ResultError<T> readListReply(const http::HttpResponse& response, const ReplyRule& rule, std::string_view key,
                             Record& record, Reader& read) {
  using Item = typename std::invoke_result_t<Record&, const json::Json&>::value_type;
  std::vector<Item> records;
  std::exception_ptr refused;
  const json::ListItems list{key,
                             [&](const json::Json& item) {
                               if (refused) return;
                               try {
                                 if (std::optional<Item> made = record(item))
                                   records.push_back(std::move(*made));
                               } catch (const std::exception&) {
                                 refused = std::current_exception();
                               }
                             },
                             [&] {
                               records.clear();
                               refused = nullptr;
                             },
                             [&](std::size_t items) {
                               // Room for them at once: each doubling would write the records
                               // into fresh memory again. Bounded, as the items may be no records.
                               records.reserve(std::min(items, kReservedRecordBytes / sizeof(Item)));
                             }};
  const ResultError<json::Json> body = decodeBody(response, rule, &list);
  if (!body.succeeded()) return body.failed();
  try {
    T value = read(body.value(), std::move(records));
    if (refused) std::rethrow_exception(refused);
    return Succeed<T>{std::move(value)};
  } catch (const std::exception& e) {
    return Failed{reported(formatFailure(e), rule)};
  }
}

// Sends the request; an accepted reply is read by readListReply.
template <typename T, typename Record, typename Reader>
QCoro::Task<ResultError<T>> fetchWithList(http::HttpRequest request, ReplyRule rule, std::string key,
                                          Record record, Reader read) {
  return fetchAndRead<T>(std::move(request), std::move(rule),
                         [key = std::move(key), record, read](const http::HttpResponse& response,
                                                              const ReplyRule& kept) mutable {
                           return readListReply<T>(response, kept, key, record, read);
                         });
}

// The same after the session rule: the request goes out with the bearer
// `tokens` gives it, or not at all (the 401 model).
template <typename T, typename Reader>
QCoro::Task<ResultError<T>> fetch(SessionAccess session, TokenRule tokens, http::HttpRequest request,
                                  ReplyRule rule, Reader read) {
  const ResultError<http::HttpRequest> sent =
      co_await authorise(std::move(session), tokens, std::move(request));
  if (!sent.succeeded()) co_return sent.failed();
  co_return co_await fetch<T>(sent.value(), std::move(rule), std::move(read));
}
QCoro::Task<ResultError<bool>> fetchStatus(SessionAccess session, TokenRule tokens, http::HttpRequest request,
                                           ReplyRule rule);

// A GET of one page of a paged list: `path` with "itemsPerPage" (15) and
// "currentPage".
http::HttpRequest pagedGet(const QString& path, int page);
// The items of a paged reply: its "data", which must be a list (a reply
// without it is no page at all, never an empty one).
const json::Json& pageItems(const json::Json& body, std::string_view what);

// The records under `key` of an object reply, in the server's order: no list
// there (absent or null) gives none, and an item that is not an object is
// passed over.
template <typename T, typename Record>
QCoro::Task<ResultError<std::vector<T>>> fetchList(http::HttpRequest request, std::string_view key,
                                                   Record fromJson, ReplyRule rule = ReplyRule()) {
  const auto record = [fromJson](const json::Json& item) -> std::optional<T> {
    if (!item.is_object()) return std::nullopt;
    return fromJson(item);
  };
  // The list's place holds an empty list: this checks the reply's shape alone.
  const auto read = [listKey = std::string(key), fromJson](const json::Json& body, std::vector<T>&& records) {
    (void)json::listUnder<T>(body, listKey, fromJson);
    return std::move(records);
  };
  return fetchWithList<std::vector<T>>(std::move(request), std::move(rule), std::string(key), record, read);
}

template <typename T, typename Record>
QCoro::Task<ResultError<std::vector<T>>> fetchList(SessionAccess session, TokenRule tokens,
                                                   http::HttpRequest request, std::string_view key,
                                                   Record fromJson, ReplyRule rule = ReplyRule()) {
  const std::string listKey(key);  // before the first wait: the caller's text may go
  const ResultError<http::HttpRequest> sent =
      co_await authorise(std::move(session), tokens, std::move(request));
  if (!sent.succeeded()) co_return sent.failed();
  co_return co_await fetchList<T>(sent.value(), listKey, std::move(fromJson), std::move(rule));
}

// The rule of a list as long as the server makes it (a learner's history, a
// unit's lessons): the defaults, its reply read off the interface thread.
inline ReplyRule longListRule() {
  ReplyRule rule;
  rule.readOffThread = true;
  return rule;
}

}  // namespace ovk::service
