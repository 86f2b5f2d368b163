#pragma once

#include <juce_core/juce_core.h>

/** The fixed tables that tell what a hosted suite instrument plays when its state says too
    little: defaults per plug-in and General MIDI programs per factory sound pack. */
namespace mirelo
{
/** A General MIDI fallback: a zero-based program, or the percussion flag (program 0). */
struct GmFallback
{
    juce::String product;
    int program = 0;
    bool percussion = false;
};

/** The plug-in key of a plug-in list identifier (format, name and two further fields joined by
    "-"): the name in lower case without spaces. */
juce::String pluginKeyFromUid (const juce::String& uid);

/** The product and fallback of a plug-in key; product "unknown", program 0, no percussion for
    a key that is not one of the suite's instruments. */
GmFallback pluginDefaults (const juce::String& pluginKey);

/** The program and percussion flag for a factory pack and slot: a row for that exact slot wins,
    else the pack's any-slot row. False, leaving the outputs alone, when no row matches. */
bool lookUpPackProgram (const juce::String& pack, const juce::String& slot, int& program, bool& percussion);
} // namespace mirelo
