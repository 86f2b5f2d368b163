/*
 * Turns a PlaybackInfo into the "playback" tree, with a "sound" child for each sound in order and
 * at most one "synth" child. Empty texts, unset flags and key limits at their defaults are left
 * out, so a reader has to take a missing property as its default.
 */
#include "plugin/PlaybackInfo.h"

namespace corvane::plugin
{
namespace
{
void setIfNotEmpty (juce::ValueTree& tree, const char* name, const juce::String& text)
{
    if (text.isNotEmpty())
        tree.setProperty (name, text, nullptr);
}
} // namespace

juce::ValueTree PlaybackInfo::toValueTree (const PlaybackInfo& info)
{
    juce::ValueTree tree ("playback");
    tree.setProperty ("version", 1, nullptr);
    tree.setProperty ("product", info.product, nullptr);
    // Program 0 is a real value and is written; only a negative number means none.
    if (info.generalMidiProgram >= 0)
        tree.setProperty ("gm", info.generalMidiProgram, nullptr);
    if (info.percussion)
        tree.setProperty ("percussion", 1, nullptr);

    for (const auto& sound : info.sounds)
    {
        juce::ValueTree child ("sound");
        setIfNotEmpty (child, "pack", sound.pack);
        setIfNotEmpty (child, "product", sound.product);
        setIfNotEmpty (child, "slot", sound.slot);
        setIfNotEmpty (child, "articulation", sound.articulation);
        // Written as text with three decimals, so -6.02059 becomes "-6.021".
        child.setProperty ("gainDb", juce::String (sound.gainDb, 3), nullptr);
        // The full range 0 to 127 writes neither limit; 36 to 127 writes only keyLow.
        if (sound.keyLow != 0)
            child.setProperty ("keyLow", sound.keyLow, nullptr);
        if (sound.keyHigh != 127)
            child.setProperty ("keyHigh", sound.keyHigh, nullptr);
        setIfNotEmpty (child, "packHash", sound.packHash);
        tree.appendChild (child, nullptr);
    }

    if (!info.synthValues.empty())
    {
        juce::ValueTree synth ("synth");
        for (const auto& value : info.synthValues)
        {
            // A name that is no XML name would make the whole saved state unreadable.
            if (juce::XmlElement::isValidXmlName (value.name))
                synth.setProperty (value.name, juce::String (value.value, 9), nullptr);
        }
        // When no name passes the check above, the child is dropped instead of saved empty.
        if (synth.getNumProperties() > 0)
            tree.appendChild (synth, nullptr);
    }
    return tree;
}
} // namespace corvane::plugin
