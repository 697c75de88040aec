/*
 * Decides what typing, pasting or Backspace does to a row of four PIN boxes, and words a refused
 * PIN. The edit functions are pure: they take the current texts and return a changed copy with the
 * focus to set, or nothing when there is nothing to apply, so the caller has to store the returned
 * texts.
 */
#include "core/student/flows/pin_rules.h"

#include <algorithm>

namespace ovk::student {

namespace {

// Compares with '0' to '9' rather than using QChar::isDigit, which would also accept digits of
// other scripts.
QString digitsOf(const QString& text) {
  QString digits;
  for (const QChar c : text)
    if (c >= u'0' && c <= u'9') digits += c;
  return digits;
}

}  // namespace

QString pinValue(const PinTexts& texts) { return texts[0] + texts[1] + texts[2] + texts[3]; }

std::optional<PinEdit> pinBoxEdited(const PinTexts& before, int index, const QString& text) {
  if (index < 0 || index > 3) return std::nullopt;
  const QString digits = digitsOf(text);
  if (digits == before[index]) return std::nullopt;
  PinEdit edit{before, std::nullopt, false, false};
  if (digits.size() <= 1) {
    edit.texts[index] = digits;
    if (digits.isEmpty()) return edit;
    if (index < 3) {
      edit.focus = index + 1;
    } else {
      edit.clearFocus = true;
      edit.complete = true;
    }
    return edit;
  }
  // Pasting "123" into box 2 writes 1 and 2 into boxes 2 and 3 and drops the 3. The focus, 2 + 3 =
  // 5, is clamped to 3, and the row is complete only if boxes 0 and 1 were already filled.
  for (int i = 0; i < digits.size() && index + i < 4; ++i) edit.texts[index + i] = digits.at(i);
  edit.focus = std::clamp(index + static_cast<int>(digits.size()), 0, 3);
  edit.complete = pinValue(edit.texts).size() == 4;
  return edit;
}

std::optional<PinEdit> pinBackspace(const PinTexts& texts, int index) {
  if (index < 1 || index > 3 || !texts[index].isEmpty()) return std::nullopt;
  PinEdit edit{texts, index - 1, false, false};
  edit.texts[index - 1].clear();
  return edit;
}

QString readablePinError(const ErrorModel& error) {
  // A 401 of a session the server forgot is no refused PIN.
  if (error.sessionEnded) return error.message.value_or(QString());
  const int code = error.code.value_or(0);
  if (code == 429) return QStringLiteral("Too many attempts. Try again in a few minutes.");
  if (code == 401) {
    // The count is optional: without a JSON object holding a whole number, the plain text below is
    // used.
    const auto* body = error.errorsJson();
    if (body && body->is_object()) {
      const auto it = body->find("attempts_remaining");
      if (it != body->end() && it->is_number_integer()) {
        return QStringLiteral("Wrong PIN — ") + QString::number(it->get<long long>()) +
               QStringLiteral(" attempts remaining") + u'.';
      }
    }
    return QStringLiteral("Wrong PIN, try again.");
  }
  return error.withReplyMessage().message.value_or(QString());
}

}  // namespace ovk::student
