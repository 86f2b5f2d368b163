/*
 * Turns a product's description into loaded instances and plain-value access to their parameters.
 * The factories build the parameter table, and setPlain and plainValue take each range from it to
 * convert between plain and normalised values. Both load overloads end in loadBundle, then apply
 * the offline mode and the host attachment in that order.
 */
#include "testing/HostedProduct.h"

#include "testing/ProcessorBlocks.h"

namespace corvane::testing
{
// The braces follow the members' declaration order, in which skew precedes label, unlike the
// arguments here.
HostedParameter HostedParameter::number (juce::String id, juce::String name, float minimum, float maximum,
                                         float interval, float defaultValue, juce::String label, float skew)
{
    return { std::move (id), std::move (name),  minimum, maximum, interval, defaultValue,
             skew,           std::move (label), {} };
}

// The plain value is the index of the text, so the range ends at the count less one: {"Off", "On"}
// spans 0 to 1.
HostedParameter HostedParameter::choice (juce::String id, juce::String name, juce::StringArray choices,
                                         int defaultIndex)
{
    const auto last = (float) (choices.size() - 1);
    return { std::move (id),     std::move (name), 0.0f, last, 1.0f, (float) defaultIndex, 1.0f, {},
             std::move (choices) };
}

HostedParameter HostedParameter::onOff (juce::String id, juce::String name, bool on)
{
    return choice (std::move (id), std::move (name), { "Off", "On" }, on ? 1 : 0);
}

// With 0 to 100 and a centre of 25 this gives 0.5, since 0.25 to the power 0.5 is 0.5.
float HostedParameter::skewForCentre (float minimum, float maximum, float centre)
{
    juce::NormalisableRange<float> range { minimum, maximum };
    range.setSkewForCentre (centre);
    return range.skew;
}

// An unknown id fails the test and yields the first entry, so parameters must not be empty.
const HostedParameter& HostedProduct::parameter (const juce::String& id) const
{
    return specWithId (parameters, id);
}

std::unique_ptr<juce::AudioPluginInstance> HostedProduct::load (HostedLayout layout) const
{
    return load (sampleRate, blockSize, layout);
}

std::unique_ptr<juce::AudioPluginInstance> HostedProduct::load (double rate, int size,
                                                                HostedLayout layout) const
{
    auto instance = loadBundle (bundle, rate, size, layout);
    if (instance != nullptr && offline)
    {
        // loadBundle has already prepared the instance, so it is released and prepared again with
        // the offline flag set.
        instance->setNonRealtime (true);
        instance->releaseResources();
        instance->prepareToPlay (rate, size);
    }
    if (instance != nullptr && attachHost)
        attachHost (*instance);
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> HostedProduct::loadChanged() const
{
    auto instance = load();
    if (instance != nullptr)
        apply (*instance, changed);
    return instance;
}

void HostedProduct::setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value) const
{
    // Qualified because the member of the same name hides the free function.
    corvane::testing::setPlain (instance, id, parameter (id).range(), value);
}

void HostedProduct::apply (juce::AudioPluginInstance& instance, const HostedSettings& settings) const
{
    for (const auto& [id, value] : settings)
        setPlain (instance, id, value);
}

// Gives 0 for a missing parameter without failing the test. Otherwise a normalised 0.5 in an
// unskewed -60..12 reads as -24.
float HostedProduct::plainValue (juce::AudioPluginInstance& instance, const juce::String& id) const
{
    auto* hosted = findParameter (instance, id);
    return hosted == nullptr ? 0.0f : parameter (id).range().convertFrom0to1 (hosted->getValue());
}

std::vector<HostedParameter> melodicParameters (float outputDefaultDb, int sourceCount)
{
    std::vector<HostedParameter> list { HostedParameter::number ("output", "Output", -60.0f, 12.0f, 0.0f,
                                                                 outputDefaultDb, "dB") };
    // Sources count from 1: two of them give output, source1gain, source1enabled, source2gain,
    // source2enabled.
    for (int s = 1; s <= sourceCount; ++s)
    {
        const auto n = juce::String (s);
        list.push_back (HostedParameter::number ("source" + n + "gain", "Source " + n + " gain", -60.0f,
                                                 12.0f, 0.0f, 0.0f, "dB"));
        list.push_back (HostedParameter::onOff ("source" + n + "enabled", "Source " + n + " enabled", true));
    }
    return list;
}

std::function<void (juce::AudioPluginInstance&)> playingAt (double bpm)
{
    // Shared by the function and every copy of it, so it outlives the instances it is given to.
    auto transport = std::make_shared<TempoPlayHead>();
    transport->bpm = bpm;
    transport->playing = true;
    // setPlayHead keeps a bare pointer, so the captured transport has to stay alive while an
    // instance uses it. Every instance given this function shares that one transport.
    return [transport] (juce::AudioPluginInstance& instance) { instance.setPlayHead (transport.get()); };
}
} // namespace corvane::testing
