#pragma once

#include <QToolButton>

namespace ovk {

// The sign-in frame's help mark: a round navy "help_outline" button whose
// press shows how to sign in.
class HelpButton final : public QToolButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HelpButton)

 public:
  static const QString kHelpText;
  explicit HelpButton(QWidget* parent = nullptr);
};

}  // namespace ovk
