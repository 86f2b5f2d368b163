#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Parsing JSON that comes from outside (project files, stored texts, sidecars, pack files) within
    fixed bounds, so a hostile text cannot exhaust the stack, hang the parser or wrap a number. */
namespace corvane::platform
{
/** Limits every outside JSON text is checked against before it is parsed. */
struct JsonLimits
{
    /** Largest text, in UTF-8 bytes. */
    std::size_t maxBytes = 16 * 1024 * 1024;
    /** Deepest nesting of arrays and objects. */
    int maxDepth = 128;
    /** Most members of one object (objects look members up linearly while parsing). */
    int maxObjectMembers = 16384;
    /** Most distinct member names in the whole text: each becomes a pooled identifier, and
        adding to the pool costs more the larger it is. */
    int maxDistinctNames = 65536;
};

/** Checks the text against the limits and parses it with juce::JSON. A number literal whose
    integer part is beyond 9223372036854775807 or whose exponent has more than nine digits, on
    which juce::JSON's own arithmetic overflows, is read as the double it denotes instead. A text
    that is not well-formed UTF-8 fails too. Fails, leaving
   result void, when a limit is broken or the text is not a JSON object or array. Any thread. */
juce::Result parseBoundedJson (const juce::String& text, juce::var& result, const JsonLimits& limits = {});

/** The parsed value, or void when the text breaks a limit or does not parse. */
juce::var parseBoundedJson (const juce::String& text);

/** The same for a file, read only when it is no larger than the limit and checked as bytes
    before it becomes text. */
juce::Result readBoundedJsonFile (const juce::File& file, juce::var& result, const JsonLimits& limits = {});

/** True when arrays and objects inside the value nest at most maxDepth levels deep. */
bool isNestingWithin (const juce::var& value, int maxDepth);
} // namespace corvane::platform
