#pragma once

// PasswordInput shares its body with FormInput (form_input.h).
#include "ui/shared/components/inputs/form_input.h"
