#include "plugin/Base.h"

namespace
{
corvane::plugin::Base::ParameterList packParameters()
{
    corvane::plugin::Base::ParameterList list;
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                                 0.0f, 1.0f, 0.8f));
    return list;
}

/** Plays nothing; only its state, which carries the pack path, matters. Built once per product
    name it stands in for. */
class TestPackInstrument final : public corvane::plugin::Base
{
public:
    TestPackInstrument()
        : Base (CORVANE_TEST_PRODUCT, packParameters(), true, noSidechain, nullptr, false)
    {
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestPackInstrument();
}
