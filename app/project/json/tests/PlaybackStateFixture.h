#pragma once

// Saved plug-in states made the way the real layers make them: the instrument's own state is
// JUCE's binary XML of its parameter tree with a "playback" child, the VST3 component state adds
// JUCE's private-data trailer after it, and the host wraps that in "VST3PluginState".

#include <juce_audio_processors/juce_audio_processors.h>

namespace mirelo::testing
{
/** The "playback" description an instrument writes into its state. */
struct PlaybackDescription
{
    struct Sound
    {
        juce::String pack {}, product {}, slot {}, articulation {};
        double gainDb = 0.0;
        int keyLow = 0, keyHigh = 127;
    };

    juce::String product;
    juce::Array<Sound> sounds {};
    juce::StringPairArray synth {}; // name -> value as text
    int gmProgram = -1;
    bool percussion = false;

    juce::ValueTree toValueTree() const
    {
        juce::ValueTree playback ("playback");
        playback.setProperty ("version", 1, nullptr);
        playback.setProperty ("product", product, nullptr);
        if (gmProgram >= 0)
            playback.setProperty ("gm", gmProgram, nullptr);
        if (percussion)
            playback.setProperty ("percussion", 1, nullptr);
        for (const auto& s : sounds)
        {
            juce::ValueTree sound ("sound");
            for (const auto& [key, text] :
                 { std::pair { "pack", s.pack }, std::pair { "product", s.product },
                   std::pair { "slot", s.slot }, std::pair { "articulation", s.articulation } })
                if (text.isNotEmpty())
                    sound.setProperty (key, text, nullptr);
            sound.setProperty ("gainDb", juce::String (s.gainDb, 3), nullptr);
            if (s.keyLow != 0)
                sound.setProperty ("keyLow", s.keyLow, nullptr);
            if (s.keyHigh != 127)
                sound.setProperty ("keyHigh", s.keyHigh, nullptr);
            playback.appendChild (sound, nullptr);
        }
        if (synth.size() > 0)
        {
            juce::ValueTree values ("synth");
            for (const auto& name : synth.getAllKeys())
                values.setProperty (name, synth[name], nullptr);
            playback.appendChild (values, nullptr);
        }
        return playback;
    }
};

/** A minimal instrument whose saved state is its parameter tree plus the playback child. */
class DescribedInstrument : public juce::AudioProcessor
{
public:
    explicit DescribedInstrument (PlaybackDescription d)
        : description (std::move (d))
    {
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        juce::ValueTree parameters ("PARAMETERS");
        parameters.setProperty ("editorWidth", 980, nullptr);
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", "volume", nullptr);
        param.setProperty ("value", 0.7, nullptr);
        parameters.appendChild (param, nullptr);
        if (description.product.isNotEmpty())
            parameters.appendChild (description.toValueTree(), nullptr);
        if (auto xml = parameters.createXml())
            copyXmlToBinary (*xml, destData);
    }

    void setStateInformation (const void*, int) override {}
    const juce::String getName() const override { return "Described"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

private:
    PlaybackDescription description;
};

/** The instrument's own state block. */
inline juce::MemoryBlock ownState (const PlaybackDescription& description)
{
    DescribedInstrument instrument (description);
    juce::MemoryBlock block;
    instrument.getStateInformation (block);
    return block;
}

/** The VST3 component state: the own state followed by the private data JUCE's VST3 wrapper
    appends (a zero, a value tree holding the bypass flag, its size and the magic text). */
inline juce::MemoryBlock componentState (const PlaybackDescription& description)
{
    auto block = ownState (description);
    juce::MemoryOutputStream extra;
    extra.writeInt64 (0);
    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", false, nullptr);
    privateData.writeToStream (extra);
    extra.writeInt64 (static_cast<juce::int64> (extra.getDataSize() - sizeof (juce::int64)));
    extra << "JUCEPrivateData";
    block.append (extra.getData(), extra.getDataSize());
    return block;
}

/** The host's state of a VST3 instance wrapping a component state. */
inline juce::MemoryBlock hostedVst3State (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    state.createNewChildElement ("IEditController")
        ->addTextElement (juce::MemoryBlock ("ctl", 3).toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

/** The INSTRUMENT "state" text of a hosted suite instrument. */
inline juce::String instrumentStateText (const PlaybackDescription& description)
{
    return hostedVst3State (componentState (description)).toBase64Encoding();
}
} // namespace mirelo::testing
