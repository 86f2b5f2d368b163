/*
 * Makes the shared routing and latency routines observable from rendered audio. Control comes in
 * through parameters: processBlock forwards a changed request, lets routingFlags judge it, passes
 * on the wanted lookahead and then overwrites the output buses with the results. Because the
 * request is stored before it is judged, it shows in the status of the same block.
 */
#include "effects/dynamics/tests/TestProcessor.h"

#include "effects/dynamics/listen/ListenRouting.h"

namespace corvane::dynamics::testing
{
namespace
{
plugin::Base::ParameterList makeParameters()
{
    plugin::Base::ParameterList list;
    // The index of the choice is the listen mode itself, so the order matters: None is 0, Monitor
    // 1, Main 2.
    list.push_back (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "request", 1 }, "Request", juce::StringArray { "None", "Monitor", "Main" }, 0));
    list.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "lookahead", 1 },
                                                               "Lookahead", 0, 960, 0));
    list.push_back (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "mix", 1 }, "Mix", juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 50.0f));
    return list;
}
} // namespace

TestProcessor::TestProcessor()
    : Base ("Dynamics Test Processor", makeParameters(), false, sidechainMonitor, nullptr, false)
{
    request = parameterState().getRawParameterValue ("request");
    lookahead = parameterState().getRawParameterValue ("lookahead");
    bypass = parameterState().getRawParameterValue ("bypass");
    startTimerHz (30);
}

TestProcessor::~TestProcessor()
{
    // The Timer base is destroyed after handOver, so the timer has to stop here, before a tick
    // could reach a destroyed member.
    stopTimer();
}

void TestProcessor::prepareToPlay (double, int)
{
    endListening();
    // Publishes a status for the new layout before the first block runs.
    routingFlags (*this, false);
    handOver.prepare (*this, juce::roundToInt (lookahead->load()),
                      [this] (int samples) { delaySetAtOnce = samples; });
}

void TestProcessor::releaseResources()
{
    endListening();
}

void TestProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int asked = juce::roundToInt (request->load());
    // Only a change is forwarded. Storing the value in each block would revive a request that
    // bypass had ended while the parameter still stood at 2.
    if (asked != lastRequest)
        listenRequest.store (asked);
    lastRequest = asked;

    const int status = routingFlags (*this, bypass->load() > 0.5f);
    handOver.setWanted (juce::roundToInt (lookahead->load()));

    auto main = getBusBuffer (buffer, false, 0);
    for (int channel = 0; channel < main.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (main.getWritePointer (channel), (float) status,
                                           main.getNumSamples());
    // The count is checked first because bus 1 exists only with two output buses.
    if (getBusCount (false) > 1 && getBus (false, 1)->isEnabled())
    {
        auto monitor = getBusBuffer (buffer, false, 1);
        for (int channel = 0; channel < monitor.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (monitor.getWritePointer (channel), (float) handOver.applied(),
                                               monitor.getNumSamples());
    }
}
} // namespace corvane::dynamics::testing
