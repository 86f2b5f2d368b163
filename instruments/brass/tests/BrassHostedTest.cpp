/*
 * Describes the brass plug-in as data and hands that description to the shared hosted-product test
 * suite. Building the description first writes a four-instrument sample pack to disk, then lists
 * the expected parameters, the notes to play and the value changes to apply. Parameter ids tie it
 * together: the change sets and phases refer to parameters by the ids declared in the list, so
 * renaming one means updating both places.
 */
#include "instruments/brass/tests/BrassFixtures.h"
#include "testing/HostedProductSuite.h"

namespace corvane::testing
{
namespace
{
/** The factory pack in the sandboxed user folder, where the product looks first; once a process. */
void installPack()
{
    // The static's initialiser does the writing, so later calls return at once. If it throws, the
    // static stays uninitialised and the next call tries again.
    static const bool written = []
    {
        const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Corvane")
                              .getChildFile ("factory-library");
        // Two takes for the Trumpet and 24000 frames per WAV, which is half a second at the pack's
        // 48000 Hz. The folder name also becomes the manifest's id.
        brass::fixtures::writePack (std::filesystem::path (root.getFullPathName().toStdString()),
                                    "corvane.factory.brass", { { "qbrass" }, true, 24000 });
        return true;
    }();
    (void) written;
}

// The range is fixed at 0 to 100. The label stays empty unless given, so the four blends carry "%"
// while dynamics or tone carry none.
HostedParameter percent (const char* id, const char* name, float defaultValue, const char* label = "")
{
    return HostedParameter::number (id, name, 0.0f, 100.0f, 1.0f, defaultValue, label);
}

HostedProduct brassProduct()
{
    // Comes first so that the pack is on disk before the suite receives the product.
    installPack();
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qBrass";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.hasEditor = true;
    p.editorSize = { 1050, 700 };
    p.bypassId = {};
    p.offline = true;
    p.notes = { { 0, 60, 100 }, { 0, 64, 90 }, { 0, 67, 80 }, { 700, 64, 0 }, { 1100, 72, 110 } };
    p.parameters = { HostedParameter::number ("output", "Output", -60.0f, 12.0f, 0.0f, 0.0f, "dB") };
    // Counts from 1 because the number is part of the ids, source1gain to source4enabled, whereas
    // the pack's slots run from 0 to 3.
    for (int s = 1; s <= 4; ++s)
    {
        const auto n = juce::String (s);
        p.parameters.push_back (HostedParameter::number ("source" + n + "gain", "Source " + n + " gain",
                                                         -60.0f, 12.0f, 0.0f, 0.0f, "dB"));
        p.parameters.push_back (
            HostedParameter::onOff ("source" + n + "enabled", "Source " + n + " enabled", true));
    }
    const auto stages = juce::StringArray { "EQ", "Compressor", "Chorus", "Delay", "Reverb" };
    // Rows follow the order of stages and stageIds, since one index reads all three. Index 1 gives
    // fxcomp, "Compressor on" and the choices Gentle, Punch, Limiter. Reordering a row also
    // changes what the phases select by number.
    const juce::StringArray types[] = { { "Warm", "Bright", "Mellow", "Presence" },
                                        { "Gentle", "Punch", "Limiter" },
                                        { "Light", "Wide", "Lush" },
                                        { "Slap", "Eighth", "Dotted" },
                                        { "Room", "Plate", "Hall" } };
    const char* stageIds[] = { "fxeq", "fxcomp", "fxchorus", "fxdelay", "fxreverb" };
    const std::vector<HostedParameter> own {
        HostedParameter::choice ("focus", "Focus instrument",
                                 { "Trumpet", "Trombone", "French Horn", "Tuba" }, 0),
        percent ("layer1", "Trumpet blend", 100.0f, "%"),
        percent ("layer2", "Trombone blend", 100.0f, "%"),
        percent ("layer3", "Horn blend", 100.0f, "%"),
        percent ("layer4", "Tuba blend", 100.0f, "%"),
        percent ("dynamics", "Dynamics", 50.0f),
        percent ("expression", "Expression", 100.0f),
        percent ("attack", "Attack", 50.0f),
        percent ("release", "Release", 50.0f),
        HostedParameter::choice ("articulation", "Articulation",
                                 { "Sustain", "Staccato", "Marcato", "Legato", "Fall", "Rise", "Mute" }, 0),
        HostedParameter::onOff ("keyswitches", "Keyswitches", false),
        HostedParameter::onOff ("legato", "Legato", false),
        HostedParameter::onOff ("roundrobin", "Round Robin", true),
        HostedParameter::onOff ("autovibrato", "Auto Vibrato", false),
        percent ("reverb", "Reverb", 0.0f),
        percent ("width", "Width", 50.0f),
        percent ("tone", "Tone", 50.0f),
        HostedParameter::onOff ("fxpower", "Effects", true),
    };
    p.parameters.insert (p.parameters.end(), own.begin(), own.end());
    for (int s = 0; s < 5; ++s)
    {
        p.parameters.push_back (HostedParameter::onOff (stageIds[s], stages[s] + " on", false));
        // The id is wrapped in a juce::String because two plain C strings cannot be joined with +.
        p.parameters.push_back (
            HostedParameter::choice (juce::String (stageIds[s]) + "type", stages[s] + " type", types[s], 0));
    }
    p.parameters.push_back (HostedParameter::choice (
        "hall", "Concert Hall", { "Concert Hall", "Chamber", "Cathedral", "Studio", "Scoring Stage" }, 0));

    // Plain values, not normalised ones, and each differs from its default: tone goes from 50 to
    // 90. The donor set shares no id with this one.
    p.changed = { { "expression", 40.0f }, { "tone", 90.0f }, { "layer2", 20.0f }, { "fxcomp", 1.0f } };
    p.donor = { { "output", -6.0f }, { "dynamics", 20.0f }, { "width", 90.0f } };
    p.foreignId = "expression";
    // Differs from both the default of 100 and the 40 in the changed set, so the three can be told
    // apart.
    p.foreignValue = 25.0f;
    // Notes through every rule and the rack switched stage by stage.
    p.phases = {
        { { "legato", 1.0f } },
        { { "keyswitches", 1.0f }, { "autovibrato", 1.0f } },
        { { "fxeq", 1.0f }, { "fxcomp", 1.0f }, { "fxcomptype", 2.0f } },
        { { "fxchorus", 1.0f }, { "fxdelay", 1.0f }, { "fxreverb", 1.0f }, { "reverb", 60.0f } },
        { { "fxeqtype", 3.0f }, { "fxdelaytype", 2.0f }, { "fxreverbtype", 2.0f }, { "hall", 2.0f } },
        { { "fxpower", 0.0f }, { "legato", 0.0f } }
    };
    return p;
}
} // namespace

// GoogleTest evaluates brassProduct() while registering the tests, so the pack is written before
// any test body runs.
INSTANTIATE_TEST_SUITE_P (Brass, HostedProductTest, ::testing::Values (brassProduct()));
} // namespace corvane::testing
