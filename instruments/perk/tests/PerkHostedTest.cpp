/*
 * Describes qPerk to the shared hosted-product suite: the bundle to load, the parameter table to
 * expect, the notes to play and the settings to try. perkProduct first puts the pack on disk, then
 * fills the description, and the instantiation at the end hands it to the suite. The table states
 * ranges, defaults and units by hand, so a change to the processor's parameters has to be made
 * here as well.
 */
#include "instruments/perk/tests/PerkPack.h"
#include "testing/HostedProductSuite.h"

namespace corvane::testing
{
namespace
{
/** The seed pack in the sandboxed user folder, where the product looks first; once a process. */
void installPack()
{
    static const bool written = []
    {
        const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Corvane")
                              .getChildFile ("factory-library");
        perk::fixtures::writePerkPack (std::filesystem::path (root.getFullPathName().toStdString()),
                                       "corvane.factory.perk.seed");
        return true;
    }();
    (void) written;
}

// Shortens the rows of the table below; a skew left out is 1, and just the times and the cutoff
// pass another.
HostedParameter number (const char* id, const char* name, float minimum, float maximum, float step,
                        float defaultValue, const char* unit, float skew = 1.0f)
{
    return HostedParameter::number (id, name, minimum, maximum, step, defaultValue, unit, skew);
}

HostedProduct perkProduct()
{
    // Comes before the description is returned, so the pack is in place by the time the suite has
    // a product to load.
    installPack();
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qPerk";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.hasEditor = true;
    p.editorSize = { 1050, 700 };
    p.bypassId = {};
    p.offline = true;
    // The keys 48, 53 and 57 lie within the pack's 48 to 59, so they reach hits 0, 5 and 9;
    // velocity 0 on 53 is a note-off in MIDI terms.
    p.notes = { { 0, 48, 100 }, { 0, 53, 90 }, { 700, 53, 0 }, { 1100, 57, 110 } };
    p.parameters = { HostedParameter::number ("output", "Output", -60.0f, 12.0f, 0.0f, -6.0f, "dB") };
    for (int s = 1; s <= 12; ++s)
    {
        const auto n = juce::String (s);
        p.parameters.push_back (HostedParameter::number ("source" + n + "gain", "Source " + n + " gain",
                                                         -60.0f, 12.0f, 0.0f, 0.0f, "dB"));
        p.parameters.push_back (
            HostedParameter::onOff ("source" + n + "enabled", "Source " + n + " enabled", true));
    }
    // A second pass over the sources, so pan and pitch come after source12enabled and not beside
    // each source's gain. The numbers start at 1 while the pack's slots start at 0: source1 is the
    // hit on key 48.
    for (int s = 1; s <= 12; ++s)
    {
        const auto n = juce::String (s);
        p.parameters.push_back (HostedParameter::number ("source" + n + "pan", "Source " + n + " pan", -1.0f,
                                                         1.0f, 0.001f, 0.0f, ""));
        p.parameters.push_back (HostedParameter::number ("source" + n + "pitch", "Source " + n + " pitch",
                                                         -12.0f, 12.0f, 0.01f, 0.0f, "st"));
    }
    // A choice takes its default as an index into its list: 3 is Concert Hall, 0 is Low Pass and 2
    // is 1/16.
    const std::vector<HostedParameter> own {
        number ("reverb", "Reverb", 0, 100, 0.1f, 0, "%"),
        HostedParameter::choice ("roomtype", "Room Type",
                                 { "Small Room", "Studio", "Live Room", "Concert Hall" }, 3),
        number ("width", "Width", 0, 200, 0.1f, 100, "%"),
        number ("tone", "Tone", 0, 100, 0.1f, 50, "%"),
        number ("humanize", "Humanize", 0, 100, 0.1f, 0, "%"),
        number ("velocity", "Velocity", 0, 100, 0.1f, 100, "%"),
        number ("attack", "Attack", 0, 500, 0.1f, 0, "ms", 0.4f),
        number ("decay", "Decay", 20, 2000, 1, 180, "ms", 0.5f),
        number ("sustain", "Sustain", 0, 1, 0.01f, 1, ""),
        number ("release", "Release", 20, 2000, 1, 2000, "ms", 0.5f),
        HostedParameter::choice ("filtertype", "Filter Type", { "Low Pass", "High Pass", "Band Pass" }, 0),
        number ("cutoff", "Cutoff", 20, 20000, 1, 20000, "Hz", 0.3f),
        number ("resonance", "Resonance", 0, 1, 0.01f, 0.2f, ""),
        HostedParameter::onOff ("seqrun", "Sequencer", false),
        number ("seqtempo", "Sequencer Tempo", 40, 240, 1, 120, "BPM"),
        number ("seqswing", "Swing", 0, 100, 0.1f, 0, "%"),
        HostedParameter::onOff ("seqfollow", "Follow Host Tempo", true),
        HostedParameter::choice ("seqdiv", "Step Size", { "1/8", "1/8T", "1/16", "1/16T", "1/32" }, 2),
    };
    p.parameters.insert (p.parameters.end(), own.begin(), own.end());

    // changed and donor name no parameter in common, so a value from one cannot pass for the
    // other's. tone is 80 here and 25 as the foreign value, both away from its default of 50.
    p.changed = { { "reverb", 60.0f }, { "tone", 80.0f }, { "source1pan", -0.8f }, { "width", 170.0f } };
    p.donor = { { "output", -3.0f }, { "humanize", 40.0f }, { "cutoff", 3000.0f } };
    p.foreignId = "tone";
    p.foreignValue = 25.0f;
    // Notes through humanize and the sequencer, then the envelope, pans, room and filter in turn.
    p.phases = {
        { { "seqrun", 1.0f }, { "humanize", 100.0f }, { "velocity", 30.0f } },
        { { "sustain", 0.4f }, { "attack", 40.0f }, { "release", 300.0f }, { "source3pitch", 5.0f } },
        { { "source1pan", -1.0f }, { "source4pan", 0.7f }, { "reverb", 80.0f }, { "roomtype", 1.0f } },
        { { "filtertype", 2.0f }, { "cutoff", 800.0f }, { "resonance", 0.8f }, { "seqdiv", 4.0f } },
        { { "seqswing", 60.0f }, { "seqfollow", 0.0f }, { "width", 0.0f } },
    };
    return p;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Perk, HostedProductTest, ::testing::Values (perkProduct()));
} // namespace corvane::testing
