#pragma once

#include "core/errors/error_model.h"

#include <QString>

#include <array>
#include <optional>

namespace ovk::student {

// The texts of the four PIN boxes, in box order.
using PinTexts = std::array<QString, 4>;

// What an edit of the PIN boxes leads to.
struct PinEdit {
  PinTexts texts;
  std::optional<int> focus;  // the box to focus, if it changes
  bool clearFocus = false;   // the last box was filled: no box keeps the focus
  bool complete = false;     // run the row's completion action
};

// The four texts joined; four characters exactly when every box holds a digit.
QString pinValue(const PinTexts& texts);

// Box `index` now reads `text` after the user's input. Only digits are kept:
// one digit moves on to the next box (past the last one it completes the
// row); several (a paste, or a digit typed beside another) are written one
// per box from `index` on, the rest dropped. Nothing when the box's digits
// did not change (a letter typed).
std::optional<PinEdit> pinBoxEdited(const PinTexts& before, int index, const QString& text);

// Backspace in box `index`: in an empty box after the first, the previous
// box is cleared and focused. Nothing when the key is left to the box.
std::optional<PinEdit> pinBackspace(const PinTexts& texts, int index);

// The enter-PIN dialog's text for a refused PIN.
QString readablePinError(const ErrorModel& error);

}  // namespace ovk::student
