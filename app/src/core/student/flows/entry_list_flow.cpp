#include "core/student/flows/entry_list_flow.h"

// The list pages' signals live on the one non-template base; its moc output
// goes with this file.
