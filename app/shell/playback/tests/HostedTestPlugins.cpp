/*
 * Makes the plug-in instances that the playback tests host: a silent instrument with two
 * parameters, defined here, and a gain plug-in loaded by its own test helper. The factory chooses
 * by uid, wraps the instance in a HostedDevice and counts it. An unknown uid, a failed load or
 * refuseAll ends in null and an error text.
 */
#include "app/shell/playback/tests/HostedTestPlugins.h"

#include "effects/gain/tests/HostedGain.h"

namespace mirelo::testing
{
namespace
{
/** A parameter over a plain range, its text the plain value with one decimal. */
class RangeParameter final : public juce::AudioPluginInstance::HostedParameter
{
public:
    RangeParameter (juce::String parameterName, juce::String unit, float minimum, float maximum)
        : name (std::move (parameterName))
        , label (std::move (unit))
        , range (minimum, maximum)
    {
    }

    float getValue() const override { return value; }
    void setValue (float newValue) override { value = newValue; }
    float getDefaultValue() const override { return 0.5f; }
    juce::String getName (int maximumLength) const override { return name.substring (0, maximumLength); }
    juce::String getLabel() const override { return label; }
    juce::String getText (float normalised, int) const override
    {
        // The range is linear: 0.5 on 20 to 20000 gives "10010.0". The unit is not part of the
        // text, and the maximum length is ignored.
        return juce::String (range.convertFrom0to1 (normalised), 1);
    }
    float getValueForText (const juce::String& text) const override
    {
        // Reads the leading number only, so "10010 Hz" gives 0.5 again.
        return range.convertTo0to1 (text.getFloatValue());
    }
    // The name doubles as the ID, so two parameters of one plug-in must not share a name.
    juce::String getParameterID() const override { return name; }

private:
    juce::String name, label;
    juce::NormalisableRange<float> range;
    // Normalised from 0 to 1, not in the parameter's unit.
    float value = 0.5f;
};

class CutoffPlugin final : public juce::AudioPluginInstance
{
public:
    CutoffPlugin()
        : juce::AudioPluginInstance (
              BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
        // The order fixes the indices: Level is parameter 0 and Cutoff is 1. Lane targets such as
        // "channel/ch/param/1" rely on it.
        addHostedParameter (std::make_unique<RangeParameter> ("Level", "", 0.0f, 1.0f));
        addHostedParameter (std::make_unique<RangeParameter> ("Cutoff", "Hz", 20.0f, 20000.0f));
    }

    void fillInPluginDescription (juce::PluginDescription& description) const override
    {
        description.name = "Cutoff";
        description.pluginFormatName = "Test";
        description.isInstrument = true;
    }
    const juce::String getName() const override { return "Cutoff"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Clears the buffer whatever MIDI arrives, so the plug-in adds no sound and leaves no stale
    // samples behind.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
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
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace

std::unique_ptr<juce::AudioPluginInstance> makeCutoffPlugin()
{
    return std::make_unique<CutoffPlugin>();
}

std::unique_ptr<HostedDevice> TestPluginFactory::create (const juce::String& uid, double sampleRate,
                                                         int blockSize, int isInsert, juce::String& error)
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // Checked before the uid, so even known plug-ins are refused, through the same error path as
    // unknown ones.
    if (refuseAll)
        instance = nullptr;
    else if (uid == "gain")
        instance = corvane::gain::testing::loadGain (sampleRate, blockSize);
    else if (uid == "cutoff")
        instance = makeCutoffPlugin();
    if (instance == nullptr)
    {
        error = "unknown test plug-in " + uid;
        return nullptr;
    }
    // Counts successes only; refused requests have returned by now.
    ++made;
    return std::make_unique<HostedDevice> (std::move (instance), isInsert);
}
} // namespace mirelo::testing
