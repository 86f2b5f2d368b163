#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace corvane::qkeys
{
enum class TextRead
{
    read,
    tooLarge,
    unreadable,
};

/** The file's text as UTF-8 (a byte-order mark honoured), reading no more than limit bytes plus
    one: a file that grew past its checked size is refused rather than read whole. */
TextRead readTextAtMost (const juce::File& file, juce::int64 limit, std::string& text);
} // namespace corvane::qkeys
