#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace juce
{
/** Lets a failed comparison of text lists print the texts. */
inline void PrintTo (const StringArray& strings, std::ostream* stream)
{
    *stream << "{ \"" << strings.joinIntoString ("\", \"").toStdString() << "\" }";
}
} // namespace juce
