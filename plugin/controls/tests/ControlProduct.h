#pragma once

#include "plugin/tests/TestProduct.h"

namespace corvane::kit::testing
{
/** The test product with parameters shaped for the kit controls: "steps" 0 to 10 in halves,
    "wide" 0 to 200 without an interval, "free" 0 to 10 continuous, the switch "power" (off) and
    the four-way choice "room" ("Booth" to "Hall", default "Room"). */
class ControlProduct : public plugin::testing::TestProduct
{
public:
    ControlProduct()
        : TestProduct (false, noSidechain, &extend)
    {
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *parameterState().getParameter (id); }

private:
    static void extend (ParameterList& list)
    {
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "steps", 1 }, "Steps", juce::NormalisableRange<float> (0.0f, 10.0f, 0.5f),
            2.0f));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "wide", 1 }, "Wide", juce::NormalisableRange<float> (0.0f, 200.0f), 100.0f));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "free", 1 }, "Free", juce::NormalisableRange<float> (0.0f, 10.0f), 0.0f));
        list.push_back (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "power", 1 }, "Power", false));
        list.push_back (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "room", 1 }, "Room", juce::StringArray { "Booth", "Room", "Plate", "Hall" },
            1));
    }
};

/** Counts what the parameter reports to its listeners. */
struct ParameterWatch : juce::AudioProcessorParameter::Listener
{
    explicit ParameterWatch (juce::AudioProcessorParameter& watchedParameter)
        : parameter (watchedParameter)
    {
        parameter.addListener (this);
    }
    ~ParameterWatch() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    int begins = 0, ends = 0;
};

/** Counts what the processor reports to its host, and logs it in order by parameter index:
    "begin 1", "1 = 0.5", "end 1". */
struct HostWatch : juce::AudioProcessorListener
{
    explicit HostWatch (juce::AudioProcessor& watched)
        : processor (watched)
    {
        processor.addListener (this);
    }
    ~HostWatch() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        values.push_back (value);
        log.add (juce::String (index) + " = " + juce::String (value));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begins;
        log.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends;
        log.add ("end " + juce::String (index));
    }

    juce::AudioProcessor& processor;
    std::vector<float> values;
    juce::StringArray log;
    int begins = 0, ends = 0;
};
} // namespace corvane::kit::testing
