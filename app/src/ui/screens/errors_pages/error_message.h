#pragma once

// ErrorMessageWidget shares its file with GeneralError (general.h).
#include "ui/screens/errors_pages/general.h"
