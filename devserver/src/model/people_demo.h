#pragma once

namespace ovk::dev {

class DemoModel;

// Three more teachers of the demo school, so the teachers' list shows a
// realistic page (six in all, one of them inactive).
void addPeopleDemo(DemoModel& model);

}  // namespace ovk::dev
