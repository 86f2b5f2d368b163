#pragma once

#include <juce_core/juce_core.h>

/** Playback entries: what a channel hosting one of the suite's instrument plug-ins plays, told
    from the plug-in's name and the "playback" description inside its saved state, so that
    readers without the plug-in (and MIDI export) can still pick a General MIDI sound. */
namespace mirelo
{
/** The playback entry of a hosted instrument channel: {"name", "product", "sounds", "gm" and,
    when the state describes synthesis, "synth"}. The uid picks the plug-in's defaults; the state
    (JUCE's Base64 form) refines them. Never fails: damaged state gives the defaults. */
juce::var factoryProductForSound (const juce::String& channelName, const juce::String& instrumentUid,
                                  const juce::String& instrumentState);

/** The entry without "name" from a "playback" element, falling back on the given product,
    program and percussion flag where the element says nothing. */
juce::var playbackEntryFromXml (const juce::XmlElement& playback, const juce::String& defaultProduct,
                                int defaultProgram, bool defaultPercussion);

/** {"percussion": true} when the flag is set, else {"program": program}. */
juce::var gmProgramObject (int program, bool percussion);

/** The sound object of a "sound" element: one key per attribute, in attribute order, with
    "gainDb" a double, "keyLow" and "keyHigh" integers and an all-digit "slot" an integer. */
juce::var soundAttributesToJson (const juce::XmlElement& sound);
} // namespace mirelo
