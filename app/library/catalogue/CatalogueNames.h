#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace mirelo
{
/** The family of a factory pack folder "corvane.factory.<family>...", or empty. */
juce::String factoryFamilyOf (const juce::String& name);

/** A pack's browser category from its folder's family, else from its raw category text. */
juce::String categoryForFamily (const juce::String& folderName, const juce::String& rawCategory);

/** "FX" for effects; for instruments a category guessed from the plug-in's name. */
juce::String categoryForPlugin (const juce::PluginDescription& description);

/** The suite instrument's name for a product id (ignoring case), or empty. */
juce::String productNameForId (const juce::String& productId);

/** The instrument that plays a pack: pack.json's first known "products" id, else by family. */
juce::String instrumentForPack (const juce::File& packFolder);

/** Tempo (40..240 from a "bpm" marker, else 60..220 from a trailing number) and musical key
    (a token after the first, such as "Am" or "F#") from a sample's file name. */
void tempoAndKeyFromFileName (const juce::String& fileName, std::int32_t& tempo, juce::String& key);
} // namespace mirelo
