#pragma once

#include "plugin/Base.h"

namespace corvane::imager
{
/** "Low", "Low-Mid", "High-Mid", "High". */
const juce::StringArray& bandNames();

/** "width1" .. "width4" and likewise for "solo", "link" and "xover": the stem and a band or
    crossover counted from 0. */
juce::String bandId (const char* stem, int index);

/** The 20 parameters in host order. */
plugin::Base::ParameterList layout();
} // namespace corvane::imager
