#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The layers of a hosted plug-in's saved state, peeled from the outside in, to find the
    "playback" description the suite's instruments keep in their own state. Everything here reads
    outside input: it is bounded and never throws. Any thread. */
namespace mirelo
{
/** Decodes JUCE's size-prefixed Base64 form ("count.chars") into block. Fails, leaving block
    empty, when there is no "." or the count is negative or more than the characters can hold. */
bool decodeStateBase64 (const juce::String& text, juce::MemoryBlock& block);

/** The XML element of a binary XML block (the "VC2!" magic, a little-endian length, then that
    many bytes of UTF-8 text); nothing when the block is 8 bytes or shorter, lacks the magic, is
    shorter than its length says, declares a DTD, nests more than 128 elements deep, has an
    element with more than 1024 attributes or more than 4096 distinct names, strays from plain
    well-formed XML (ASCII names, quoted attributes, the five named entities and character
    references) or does not parse. */
std::unique_ptr<juce::XmlElement> xmlFromBinaryState (const juce::MemoryBlock& block);

/** The first child element whose tag is exactly that name. XML names are case-sensitive, and
    juce::XmlElement's own lookups are not. */
const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, const juce::String& tagName);

/** A copy of the "playback" element of a decoded state block: inside the VST3 wrapper's
    "IComponent" state when the block holds a "VST3PluginState", else in the block's own element.
    Nothing when any layer is missing or damaged. */
std::unique_ptr<juce::XmlElement> readPlaybackElement (const juce::MemoryBlock& block);
} // namespace mirelo
