#pragma once

class QLayout;
class QWidget;

namespace ovk::student {

// What the home page and the topic-lessons browser rebuild their lists with.

// Hides and lets go of every item of `layout`; a widget may be running the
// click that caused this, so it is deleted on the next turn.
void clearLayoutLater(QLayout* layout);
// Shows the widgets of `layout` now rather than on the next turn, so they
// measure and take clicks at once.
void showLayoutItems(QLayout* layout);
// The plain white ground of a page.
void fillWhite(QWidget* page);

}  // namespace ovk::student
