#pragma once

// ErrorMessageWidget shares its file with GeneralError (general.h).
#include "screens/errors_pages/general.h"
