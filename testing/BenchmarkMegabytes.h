#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace corvane::testing
{
/** The media size a benchmark makes: the environment variable's whole number of megabytes when
    it is set (at least 1), else the fallback. Lets the quick runs use small fixtures. */
inline int benchmarkMegabytes (const char* variable, int fallback)
{
    if (const char* text = std::getenv (variable))
        return juce::jmax (1, juce::String (text).getIntValue());
    return fallback;
}
} // namespace corvane::testing
