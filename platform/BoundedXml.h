#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string_view>

/** Parsing XML that comes from outside the process (settings files, stores, exchanged documents,
    messages of a worker process) within fixed bounds. JUCE 7.0.5's XML reader recurses once per
    level, never returns on a processing instruction inside an element, reads past the end of
    malformed UTF-8 and skips unknown entities over whatever follows, so the text is checked first
    and handed to it only when every construct in it is one the reader handles safely. */
namespace corvane::platform
{
/** Limits every outside XML text is checked against before it is parsed. */
struct XmlLimits
{
    /** Largest text, in bytes. */
    std::size_t maxBytes = 16 * 1024 * 1024;
    /** Deepest element nesting, the root counting as 1. */
    int maxDepth = 128;
    /** Most elements: each costs a few hundred bytes once parsed. */
    int maxElements = 1000000;
    /** Most distinct attribute names: the reader pools every one for good. */
    int maxDistinctAttributeNames = 65536;
    /** The reader grows an attribute's text once per reference and once per run between them,
        copying all it holds each time: (references + 1) × length bounds the bytes it copies. */
    std::size_t maxAttributeCopyBytes = 64 * 1024 * 1024;
    /** False refuses an element that holds both text (other than white space) and elements. */
    bool mixedContent = true;
    /** When not empty, the name the root element must have. */
    std::string_view rootName {};
};

/** Ok when the bytes are well-formed UTF-8 (an optional byte order mark first) holding one root
    element, with at most a leading XML declaration, comments and white space around it, and
    within the limits. Refused: any other processing instruction, document type declarations,
    CDATA outside an element, unknown entities, character references to no character, unquoted or
    unterminated attributes and tags, and closing tags that do not match. overLimit, when given,
    tells whether a refusal was for breaking a limit rather than for malformed text. Any thread. */
juce::Result checkXmlText (const void* data, std::size_t size, const XmlLimits& limits = {},
                           bool* overLimit = nullptr);

/** The root element of the checked text, or null with error set when a check fails or the
    framework's reader reports an error. Any thread. */
std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* data, std::size_t size, juce::String& error,
                                                   const XmlLimits& limits = {}, bool* overLimit = nullptr);
std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text, juce::String& error,
                                                   const XmlLimits& limits = {}, bool* overLimit = nullptr);

/** The same for a file, read only when it is no larger than the limit. A missing file gives null
    with an empty error. */
std::unique_ptr<juce::XmlElement> readBoundedXmlFile (const juce::File& file, juce::String& error,
                                                      const XmlLimits& limits = {});
} // namespace corvane::platform
