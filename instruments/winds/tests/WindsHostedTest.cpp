/*
 * Describes the winds plug-in to the shared hosted-product suite and registers it as that suite's
 * one parameter. Building the description first writes a factory pack to disk, then lists
 * identity, notes and parameters, and last the value sets the suite applies. GoogleTest evaluates
 * the description while it registers parameterised tests, so the pack is on disk before any test
 * body runs.
 */
#include "instruments/winds/tests/WindsFixtures.h"
#include "testing/HostedProductSuite.h"

namespace corvane::testing
{
namespace
{
/** The factory pack in the sandboxed user folder, where the product looks first; once a process. */
void installPack()
{
    // A function-local static runs its initialiser once, so building the description again does
    // not rewrite the pack.
    static const bool written = []
    {
        const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Corvane")
                              .getChildFile ("factory-library");
        // 24000 frames are half a second at the pack's 48000 Hz, half the fixture's default
        // length.
        winds::fixtures::writePack (std::filesystem::path (root.getFullPathName().toStdString()),
                                    "corvane.factory.winds", "qwinds", 24000);
        return true;
    }();
    (void) written;
}

HostedParameter percent (const char* id, const char* name, float defaultValue)
{
    return HostedParameter::number (id, name, 0.0f, 100.0f, 1.0f, defaultValue, "");
}

HostedProduct windsProduct()
{
    installPack();
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qWinds";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.hasEditor = true;
    p.editorSize = { 933, 700 };
    p.bypassId = {};
    p.offline = true;
    p.notes = { { 0, 60, 100 }, { 0, 64, 90 }, { 700, 64, 0 }, { 1100, 72, 110 } };
    p.parameters = { HostedParameter::number ("output", "Output", -60.0f, 12.0f, 0.0f, 0.0f, "dB") };
    // These ids count from 1 while the pack's slots and the instrument choice count from 0:
    // source1gain belongs to slot 0.
    for (int s = 1; s <= 5; ++s)
    {
        const auto n = juce::String (s);
        p.parameters.push_back (HostedParameter::number ("source" + n + "gain", "Source " + n + " gain",
                                                         -60.0f, 12.0f, 0.0f, 0.0f, "dB"));
        p.parameters.push_back (
            HostedParameter::onOff ("source" + n + "enabled", "Source " + n + " enabled", true));
    }
    const std::vector<HostedParameter> own {
        HostedParameter::choice ("instrument", "Instrument",
                                 { "Flute", "Clarinet", "Oboe", "Bassoon", "Saxophone" }, 0),
        percent ("breath", "Breath", 50.0f),
        percent ("expression", "Expression", 100.0f),
        percent ("vibrato", "Vibrato", 0.0f),
        percent ("air", "Air", 0.0f),
        percent ("attack", "Attack", 50.0f),
        percent ("release", "Release", 50.0f),
        HostedParameter::choice ("articulation", "Articulation",
                                 { "Sustain", "Legato", "Staccato", "Marcato", "Flutter", "Trill" }, 0),
        HostedParameter::choice ("hall", "Concert Hall", { "Concert Hall", "Chamber", "Cathedral", "Studio" },
                                 0),
        percent ("spacehall", "Hall", 0.0f),
        percent ("spaceroom", "Room", 0.0f),
        percent ("spacedelay", "Delay", 0.0f),
        percent ("spacemix", "Mix", 100.0f),
    };
    p.parameters.insert (p.parameters.end(), own.begin(), own.end());

    // Each of these values differs from its default, for example expression 40 against 100, and
    // the donor set below shares no id with them. The foreign value of 25 is neither expression's
    // default nor its changed value, so the states stay distinguishable.
    p.changed = { { "expression", 40.0f }, { "air", 70.0f }, { "instrument", 2.0f }, { "spacehall", 30.0f } };
    p.donor = { { "output", -6.0f }, { "breath", 20.0f }, { "vibrato", 60.0f } };
    p.foreignId = "expression";
    p.foreignValue = 25.0f;
    // Notes through the trill, breath and vibrato, then the space stage opened stage by stage.
    p.phases = {
        { { "articulation", 5.0f } },
        { { "vibrato", 80.0f }, { "air", 100.0f }, { "breath", 90.0f } },
        { { "spacehall", 80.0f }, { "hall", 2.0f } },
        { { "spaceroom", 70.0f }, { "spacedelay", 60.0f } },
        { { "spacemix", 0.0f }, { "articulation", 0.0f } },
    };
    return p;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Winds, HostedProductTest, ::testing::Values (windsProduct()));
} // namespace corvane::testing
