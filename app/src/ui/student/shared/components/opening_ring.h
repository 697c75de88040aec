#pragma once

class QWidget;

namespace ovk::student {

class LessonOpening;

// While `opening` is busy, a modal ring over `page`: a centred navy
// progress ring that neither a click outside nor Escape closes, so the page
// takes no second tap. The ring belongs to the page and goes with it.
void showRingWhileOpening(LessonOpening* opening, QWidget* page);

}  // namespace ovk::student
