#pragma once

#include "plugin/Base.h"

namespace corvane::width
{
/** The 8 parameters in host order. */
plugin::Base::ParameterList layout();
} // namespace corvane::width
