/*
 * Gives the preset tests a small product to act on and a private folder to act in. PresetProduct
 * has real parameters but does no audio work and has no editor; its managed() set is what
 * libraries, histories and compare slots are built on. PresetTest points the preset folder
 * variable at a new temporary folder before each test and removes both afterwards. Environment
 * variables belong to the whole process, so these tests must not run side by side within one.
 */
#pragma once

#include "plugin/presets/PresetLibrary.h"
#include "plugin/tests/TestProduct.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvane::presets::testing
{
/** A product with three managed parameters in different units and one that no library
    manages. */
class PresetProduct : public plugin::Base
{
public:
    PresetProduct()
        : Base ("Preset Product", makeParameters(), true, noSidechain, nullptr, false)
    {
    }

    // Static because it runs while the base class is being constructed, before this object's own
    // part exists.
    static ParameterList makeParameters()
    {
        ParameterList list;
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "mix", 1 }, "Mix", juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
        list.push_back (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "mode", 1 }, "Mode", juce::StringArray { "Soft", "Warm", "Hard" }, 0));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "other", 1 }, "Other", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return list;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void describePlayback (plugin::PlaybackInfo&) override {}

    // The order of the ids matters: tests expect saved values and undo gestures in this order.
    ParameterSet managed() { return { parameterState(), { "gain", "mix", "mode" } }; }

    // Takes a value in the parameter's own unit and normalises it: gain 2 in -24..24 becomes 26 /
    // 48, about 0.54. The id must be one of the four above, as an unknown one gives a null
    // parameter.
    void set (const juce::String& id, float plain)
    {
        auto* parameter = parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // The value comes back through the same conversion, so it can differ from the one set by float
    // rounding.
    float get (const juce::String& id)
    {
        auto* parameter = parameterState().getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
};

// Presets made here differ in gain alone. Their mix of 25 and mode of 1 are unlike the product's
// defaults of 50 and 0, so a loaded preset can be told from an untouched product.
inline Preset factoryPreset (const juce::String& name, const juce::String& category, float gain)
{
    Preset preset;
    preset.name = name;
    preset.category = category;
    preset.values = { { "gain", gain }, { "mix", 25.0f }, { "mode", 1.0f } };
    preset.isFactory = true;
    return preset;
}

/** Each test gets its own preset folder, and no preset list unless it asks for one. */
class PresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder still has to be made.
        root = juce::File::createTempFile ("presets");
        root.createDirectory();
        setenv ("CORVANE_PRESETS_DIR", root.getFullPathName().toRawUTF8(), 1);
        unsetenv ("CORVANE_PRESET_LIST_DIR");
    }

    void TearDown() override
    {
        unsetenv ("CORVANE_PRESETS_DIR");
        unsetenv ("CORVANE_PRESET_LIST_DIR");
        root.deleteRecursively();
    }

    // The library works on this fixture's product and must not outlive it. A test that holds it in
    // a local variable meets this, since locals go before the fixture.
    std::unique_ptr<PresetLibrary> makeLibrary (const juce::String& productName = "qBass")
    {
        return std::make_unique<PresetLibrary> (product.managed(), productName);
    }

    static void writeText (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        // The null line ending means the text is written as given, so a test can place CRLF in a
        // file on purpose.
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    juce::File root;
    PresetProduct product;
};
} // namespace corvane::presets::testing
