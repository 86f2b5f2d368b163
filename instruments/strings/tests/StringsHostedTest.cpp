/*
 * Describes the strings plugin to the shared hosted-product suite: its bundle, the parameters a
 * host should see, and the values and notes the suite works with. Building that description also
 * writes two sample packs to disk, so the plugin has something to play once it is loaded. The
 * description is a plain value returned by one function and handed to the suite as its single test
 * parameter.
 */
#include "instruments/strings/tests/StringsFixtures.h"
#include "testing/HostedProductSuite.h"

namespace corvane::testing
{
namespace
{
/** The Sustain and Pizzicato packs in the sandboxed user folder, where the product looks first;
    once a process. */
void installPacks()
{
    // The static's initialiser does the writing, so later calls skip it. The returned true only
    // gives the static a value; if writing throws, the static stays uninitialised and the next
    // call tries again.
    static const bool written = []
    {
        const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Corvane")
                              .getChildFile ("factory-library");
        // The folder need not exist yet, since writePack creates missing parents along with the
        // pack's own folder.
        const std::filesystem::path folder (root.getFullPathName().toStdString());
        // The folder name is also written as the manifest's id. These two packs cover the
        // articulations selected below: Sustain is index 1, the default, and Pizzicato is index 4.
        strings::fixtures::writePack (folder, "corvane.factory.strings.sustain");
        strings::fixtures::writePack (folder, "corvane.factory.strings.pizzicato");
        return true;
    }();
    (void) written;
}

// The range starts at 0 and moves in steps of 0.1; only high varies, as for Width, which reaches
// 200.
HostedParameter percent (const char* id, const char* name, float defaultValue, float high = 100.0f)
{
    return HostedParameter::number (id, name, 0.0f, high, 0.1f, defaultValue, "%");
}

HostedParameter level (const char* id, const char* name)
{
    return HostedParameter::number (id, name, -60.0f, 6.0f, 0.1f, 0.0f, "dB");
}

HostedProduct stringsProduct()
{
    installPacks();
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qStrings";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.hasEditor = true;
    p.editorSize = { 933, 700 };
    p.bypassId = {};
    p.offline = true;
    // Keys 60, 64 and 67 start together at 0. The velocity 0 entry at 700 releases 64 alone, so 72
    // at 1100 arrives with no release listed for 60 or 67.
    p.notes = { { 0, 60, 100 }, { 0, 64, 90 }, { 0, 67, 80 }, { 700, 64, 0 }, { 1100, 72, 110 } };
    p.parameters = { HostedParameter::number ("output", "Output", -60.0f, 12.0f, 0.0f, -6.0f, "dB") };
    // Numbering starts at 1, giving source1gain to source5enabled, whereas the packs number their
    // five slots 0 to 4.
    for (int s = 1; s <= 5; ++s)
    {
        const auto n = juce::String (s);
        p.parameters.push_back (HostedParameter::number ("source" + n + "gain", "Source " + n + " gain",
                                                         -60.0f, 12.0f, 0.0f, 0.0f, "dB"));
        p.parameters.push_back (
            HostedParameter::onOff ("source" + n + "enabled", "Source " + n + " enabled", true));
    }
    // A choice's default is an index into its list, so 1 means Sustain for the articulation and
    // Section for the play mode. Some ids differ from the shown names: emotionstill appears as
    // Motion and emotionsoft as Intensity.
    const std::vector<HostedParameter> own {
        HostedParameter::choice (
            "articulation", "Articulation",
            { "Legato", "Sustain", "Spiccato", "Staccato", "Pizzicato", "Tremolo", "Marcato", "Swell" }, 1),
        percent ("expression", "Expression", 100.0f),
        percent ("vibrato", "Vibrato", 0.0f),
        percent ("bownoise", "Bow Noise", 0.0f),
        percent ("width", "Width", 100.0f, 200.0f),
        percent ("dynamics", "Dynamics", 50.0f),
        percent ("character", "Character", 50.0f),
        percent ("emotionstill", "Motion", 50.0f),
        percent ("emotionsoft", "Intensity", 50.0f),
        HostedParameter::choice ("playmode", "Play Mode", { "Solo", "Section", "Divisi", "Stack" }, 1),
        HostedParameter::choice ("voices", "Voices", { "Auto", "1", "2", "3", "4", "6", "8", "12", "16" }, 0),
        level ("mixviolins", "Violins level"),
        level ("mixviolas", "Violas level"),
        level ("mixcelli", "Celli level"),
        level ("mixbasses", "Basses level"),
        HostedParameter::choice ("spacetype", "Space Type", { "Hall", "Room", "Delay", "Shimmer" }, 0),
        HostedParameter::choice ("spaceroom", "Space Room",
                                 { "Scoring Stage", "Concert Hall", "Cathedral", "Studio", "Chamber" }, 0),
        HostedParameter::number ("spacepredelay", "Pre-Delay", 0.0f, 200.0f, 0.1f, 20.0f, "ms"),
        percent ("spacesize", "Size", 50.0f),
        percent ("spacedamping", "Damping", 50.0f),
        percent ("spacemix", "Mix", 0.0f),
        HostedParameter::onOff ("motionrun", "Motion Play", false),
        HostedParameter::choice ("motionrate", "Motion Rate", { "1/4", "1/8", "1/16", "1/32" }, 1),
        HostedParameter::onOff ("motionsync", "Motion Sync", true),
        HostedParameter::choice ("motionpattern", "Motion Pattern",
                                 { "String Ostinato 01", "String Ostinato 02", "Driving Eighths",
                                   "Syncopated Pulse", "Long Swells", "Staccato Run" },
                                 0),
        HostedParameter::number ("octave", "Octave", -2.0f, 2.0f, 1.0f, 0.0f, ""),
        HostedParameter::number ("motiontempo", "Motion Tempo", 40.0f, 240.0f, 1.0f, 120.0f, "BPM"),
    };
    p.parameters.insert (p.parameters.end(), own.begin(), own.end());

    // Each value differs from its default, for example expression 40 against 100. Articulation 4
    // needs the Pizzicato pack, so another index here would need its pack written too.
    p.changed = {
        { "expression", 40.0f }, { "character", 90.0f }, { "spacemix", 35.0f }, { "articulation", 4.0f }
    };
    // These ids do not overlap the changed set, and their values also differ from the defaults.
    p.donor = { { "output", -3.0f }, { "dynamics", 20.0f }, { "width", 90.0f } };
    p.foreignId = "expression";
    // Distinct from both the default 100 and the 40 used in the changed set.
    p.foreignValue = 25.0f;
    // Notes through every play mode, motion and each space type.
    p.phases = {
        { { "playmode", 0.0f }, { "voices", 2.0f }, { "spacemix", 60.0f } },
        { { "playmode", 2.0f }, { "spacetype", 1.0f }, { "bownoise", 80.0f } },
        { { "playmode", 3.0f }, { "spacetype", 2.0f }, { "vibrato", 70.0f } },
        { { "motionrun", 1.0f }, { "motionsync", 0.0f }, { "spacetype", 3.0f }, { "octave", 1.0f } },
        { { "motionrun", 0.0f }, { "spacemix", 0.0f }, { "character", 10.0f } },
    };
    return p;
}
} // namespace

// GoogleTest evaluates the generator while registering tests, so the packs are written before the
// first test body runs, even when a filter leaves these tests out.
INSTANTIATE_TEST_SUITE_P (Strings, HostedProductTest, ::testing::Values (stringsProduct()));
} // namespace corvane::testing
