/*
 * Describes one product to the shared hosted test suite and runs that suite on it. The vowel packs
 * are written to disk first, then a HostedProduct is filled with the product's traits, notes,
 * parameters and the value sets the suite works with. Everything is built inside the argument of
 * the instantiation, which GoogleTest evaluates before it runs the first test.
 */
#include "instruments/choir/tests/ChoirPack.h"
#include "testing/HostedProductSuite.h"

namespace corvane::testing
{
namespace
{
/** The vowel packs in the sandboxed user folder, where the product looks first; once a process. */
void installPacks()
{
    // A function-local static is initialised on the first call only, so later calls write nothing.
    static const bool written = []
    {
        const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Corvane")
                              .getChildFile ("factory-library");
        const std::filesystem::path folder (root.getFullPathName().toStdString());
        // Each pack id is the shared prefix plus the vowel, as in corvane.factory.choir.ah.
        for (const auto* vowel : { "ah", "oo", "mm" })
            choir::fixtures::writeChoirPack (folder, std::string ("corvane.factory.choir.") + vowel,
                                             choir::fixtures::sectionNames(), 24000);
        return true;
    }();
    (void) written;
}

HostedParameter percent (const char* id, const char* name, float defaultValue)
{
    return HostedParameter::number (id, name, 0.0f, 100.0f, 0.1f, defaultValue, "%");
}

HostedProduct choirProduct()
{
    installPacks();
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qChoir";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.hasEditor = true;
    p.editorSize = { 933, 700 };
    p.bypassId = {};
    p.offline = true;
    p.notes = { { 0, 60, 100 }, { 0, 64, 90 }, { 700, 64, 0 }, { 1100, 72, 110 } };
    p.parameters = melodicParameters (-6.0f, 16);
    // Choice values are indexes into their lists: articulation 0 is Sustain and spacetype 3 is
    // Grand Hall. The phases below count the same way, so articulation 3 is Marcato and spacetype
    // 1 is Chamber; reordering a list changes what they select.
    const std::vector<HostedParameter> own {
        HostedParameter::choice ("articulation", "Articulation",
                                 { "Sustain", "Legato", "Staccato", "Marcato", "Phrase" }, 0),
        percent ("dynamics", "Dynamics", 100.0f),
        percent ("vibrato", "Vibrato", 0.0f),
        percent ("humanize", "Humanize", 0.0f),
        HostedParameter::number ("release", "Release", 20.0f, 2000.0f, 1.0f, 2000.0f, "ms", 0.5f),
        percent ("hall", "Hall", 0.0f),
        percent ("room", "Room", 0.0f),
        percent ("delay", "Delay", 0.0f),
        percent ("mix", "Mix", 100.0f),
        HostedParameter::choice ("spacetype", "Space", { "Studio", "Chamber", "Concert Hall", "Grand Hall" },
                                 3),
    };
    p.parameters.insert (p.parameters.end(), own.begin(), own.end());

    // The register levels are source gains: the state carries them with the pack.
    p.changed = {
        { "source1gain", -12.0f }, { "source3gain", 6.0f }, { "hall", 40.0f }, { "dynamics", 20.0f }
    };
    // Shares no id with the changed set above, so a value from one cannot pass for a value from
    // the other.
    p.donor = { { "output", -12.0f }, { "source4gain", -20.0f }, { "vibrato", 60.0f } };
    // In neither set above, and 25 differs from its default of 0.
    p.foreignId = "room";
    p.foreignValue = 25.0f;
    // Notes through vibrato and articulations, then the space stage opened stage by stage.
    p.phases = {
        { { "vibrato", 80.0f }, { "humanize", 40.0f } }, { { "articulation", 3.0f }, { "release", 200.0f } },
        { { "hall", 80.0f }, { "spacetype", 1.0f } },    { { "room", 70.0f }, { "delay", 60.0f } },
        { { "mix", 0.0f }, { "articulation", 2.0f } },
    };
    return p;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Choir, HostedProductTest, ::testing::Values (choirProduct()));
} // namespace corvane::testing
