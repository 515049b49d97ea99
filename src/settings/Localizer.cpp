#include "settings/Localizer.h"

TLocalizer::TLocalizer() = default;
TLocalizer::~TLocalizer() = default;
