#pragma once

// PasswordInput shares its body with FormInput (form_input.h).
#include "shared/components/inputs/form_input.h"
