/*
 * Describes the built qKeys plug-in to the shared suite for hosted products and adds one test with
 * a real bank. qkeysParameters writes out the expected parameter list, qkeysProduct puts it
 * together with notes and settings to try, and product keeps the result for both the suite and the
 * extra test. The list is stated independently of the processor's own table, so a changed range,
 * default or name has to be changed here too. The bank folder variable is set only while the extra
 * test loads its instance.
 */
#include "instruments/qkeys/tests/QKeysPacks.h"
#include "testing/HostedProductSuite.h"

#include <cstdlib>

namespace corvane::testing
{
namespace
{
using P = HostedParameter;

/** A bank with a grand and a pad, named to the instances the test loads after it through the
    bank folder variable; the shared checks run without it, on the test tone, since every sound
    loads a debounce after its request. */
std::filesystem::path writeBankFolder()
{
    const auto banks =
        std::filesystem::path (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                   .getFullPathName()
                                   .toStdString()) /
        "hosted-banks";
    // The bank goes into a subfolder, while the returned path is the folder above it: the variable
    // names folders that contain banks, not a bank itself.
    qkeys::fixtures::writeBank (banks / "test", qkeys::fixtures::standardSounds());
    return banks;
}

std::vector<HostedParameter> qkeysParameters()
{
    // The numbers are minimum, maximum, step and default, then the unit and, where given, the
    // skew. A step of 0 leaves the value continuous.
    std::vector<HostedParameter> list { P::number ("output", "Output", -60.0f, 12.0f, 0.0f, 0.0f, "dB") };
    // The three tables are read with the same layer and knob index, so their rows and columns must
    // stay in step. Row 0 is layer A and row 1 layer B; knobs[1][2], for instance, is "attack"
    // with the name "Attack" and the default 0.
    const char* const knobs[2][4] { { "tone", "body", "hammer", "space" },
                                    { "color", "motion", "attack", "shine" } };
    const char* const knobNames[2][4] { { "Tone", "Body", "Hammer", "Space" },
                                        { "Color", "Motion", "Attack", "Shine" } };
    const float knobDefaults[2][4] { { 50.0f, 50.0f, 0.0f, 0.0f }, { 50.0f, 0.0f, 0.0f, 0.0f } };
    for (int layer = 0; layer < 2; ++layer)
    {
        // Kept as juce::String so that + joins it with the literals and table entries below.
        const juce::String prefix = layer == 0 ? "layerA." : "layerB.";
        const juce::String name = layer == 0 ? "Layer A" : "Layer B";
        list.push_back (P::onOff (prefix + "enabled", name + " enabled", true));
        list.push_back (P::number (prefix + "gain", name + " gain", -60.0f, 12.0f, 0.0f, 0.0f, "dB"));
        // The defaults meet at the split: layer A covers 12 to 59 and layer B 60 to 108.
        list.push_back (
            P::number (prefix + "keyLow", name + " key low", 0.0f, 127.0f, 1.0f, layer == 0 ? 12.0f : 60.0f));
        list.push_back (P::number (prefix + "keyHigh", name + " key high", 0.0f, 127.0f, 1.0f,
                                   layer == 0 ? 59.0f : 108.0f));
        // The layer knobs have a step of 0.1, finer than the 0.5 of the percent helper below, and
        // are therefore written out in full.
        for (int k = 0; k < 4; ++k)
            list.push_back (P::number (prefix + knobs[layer][k], name + " " + knobNames[layer][k], 0.0f,
                                       100.0f, 0.1f, knobDefaults[layer][k], "%"));
    }
    // Shortens the percent parameters that start at 0 and move in steps of 0.5. The arpeggiator
    // gate starts at 10 and has a step of 1, so it does not use this.
    const auto percent = [] (const char* id, const char* name, float maximum, float defaultValue)
    { return P::number (id, name, 0.0f, maximum, 0.5f, defaultValue, "%"); };
    // Follows the layers in the order of the processor's table. For a choice the last number is
    // the index of the default, so 2 is "Layer". A skew of 0.5 puts the compressor's default
    // attack of 10 ms at (9 / 99) ^ 0.5, about 0.30 of the travel.
    list.insert (list.end(),
                 {
                     P::choice ("keyboardMode", "Keyboard mode", { "Single", "Split", "Layer" }, 2),
                     P::choice ("singleLayer", "Single layer", { "A", "B" }, 0),
                     P::number ("octave", "Octave", -2.0f, 2.0f, 1.0f, 0.0f),
                     P::onOff ("latch", "Latch", false),
                     P::choice ("performanceMode", "Performance mode",
                                { "Piano", "Synth", "Orchestral", "Energy" }, 0),
                     percent ("character", "Character", 100.0f, 0.0f),
                     percent ("dynamics", "Dynamics", 100.0f, 50.0f),
                     percent ("width", "Width", 200.0f, 100.0f),
                     percent ("drive", "Drive", 100.0f, 0.0f),
                     percent ("air", "Air", 100.0f, 0.0f),
                     percent ("punch", "Punch", 100.0f, 0.0f),
                     percent ("bloom", "Bloom", 100.0f, 0.0f),
                     P::onOff ("fx.space.enabled", "Space", false),
                     P::number ("fx.space.preDelay", "Space pre-delay", 0.0f, 200.0f, 0.5f, 0.0f, "ms"),
                     percent ("fx.space.size", "Space size", 100.0f, 50.0f),
                     percent ("fx.space.damping", "Space damping", 100.0f, 50.0f),
                     percent ("fx.space.mix", "Space mix", 100.0f, 0.0f),
                     P::onOff ("fx.delay.enabled", "Delay", false),
                     P::number ("fx.delay.time", "Delay time", 50.0f, 1000.0f, 1.0f, 375.0f, "ms"),
                     percent ("fx.delay.feedback", "Delay feedback", 90.0f, 35.0f),
                     percent ("fx.delay.mix", "Delay mix", 100.0f, 0.0f),
                     P::onOff ("fx.motion.enabled", "Motion", false),
                     P::number ("fx.motion.rate", "Motion rate", 0.05f, 8.0f, 0.01f, 0.8f, "Hz", 0.4f),
                     percent ("fx.motion.depth", "Motion depth", 100.0f, 50.0f),
                     percent ("fx.motion.spread", "Motion spread", 100.0f, 60.0f),
                     percent ("fx.motion.mix", "Motion mix", 100.0f, 0.0f),
                     P::onOff ("fx.comp.enabled", "Comp", false),
                     percent ("fx.comp.amount", "Comp amount", 100.0f, 0.0f),
                     P::number ("fx.comp.attack", "Comp attack", 1.0f, 100.0f, 1.0f, 10.0f, "ms", 0.5f),
                     P::number ("fx.comp.release", "Comp release", 20.0f, 1000.0f, 1.0f, 150.0f, "ms", 0.5f),
                     percent ("fx.comp.mix", "Comp mix", 100.0f, 100.0f),
                     P::onOff ("arp.on", "Arpeggiator", false),
                     P::choice ("arp.rate", "Arpeggiator rate", { "1/4", "1/8", "1/16", "1/32" }, 1),
                     percent ("arp.swing", "Arpeggiator swing", 100.0f, 0.0f),
                     P::choice ("arp.direction", "Arpeggiator direction",
                                { "Up", "Down", "Up Down", "Random", "As Played" }, 0),
                     P::number ("arp.octaves", "Arpeggiator octaves", 1.0f, 3.0f, 1.0f, 1.0f),
                     P::number ("arp.gate", "Arpeggiator gate", 10.0f, 100.0f, 1.0f, 80.0f, "%"),
                     P::number ("arp.tempo", "Arpeggiator tempo", 40.0f, 240.0f, 1.0f, 120.0f, "BPM"),
                     P::onOff ("arp.follow", "Arpeggiator follows host", true),
                     P::onOff ("ens.strings.on", "Strings ensemble", false),
                     P::onOff ("ens.brass.on", "Brass ensemble", false),
                     P::onOff ("ens.choir.on", "Choir ensemble", false),
                     P::onOff ("ens.hits.on", "Hits ensemble", false),
                     P::choice ("ens.choir.variant", "Choir voice", { "Ah", "Mm", "Oo" }, 0),
                 });
    return list;
}

HostedProduct qkeysProduct()
{
    HostedProduct p;
    // The path of the built bundle comes from the build as a macro.
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qKeys";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.hasEditor = true;
    p.editorSize = { 902, 636 };
    // Left empty, as none of the parameters above is a bypass.
    p.bypassId = {};
    p.offline = true;
    // Sample, key and velocity, with velocity 0 as the release. Key 64 ends at 700 while 48 and 67
    // go on, and 72 enters at 1100, so notes overlap, end and start within a short stretch. By
    // default 48 falls to layer A and the others to layer B.
    p.notes = { { 0, 48, 100 }, { 0, 64, 90 }, { 0, 67, 80 }, { 700, 64, 0 }, { 1100, 72, 110 } };
    p.parameters = qkeysParameters();
    // Each value differs from its default, 80 against 50 for the tone for example, so a setting
    // that was lost can be told from one that was kept.
    p.changed = { { "output", -6.0f },       { "layerA.gain", -4.0f },     { "layerA.tone", 80.0f },
                  { "layerB.color", 20.0f }, { "keyboardMode", 1.0f },     { "width", 160.0f },
                  { "drive", 30.0f },        { "fx.delay.enabled", 1.0f }, { "fx.delay.mix", 40.0f } };
    // Differs both from the defaults of 50 and 0 and from the values of 80 and 30 in the list
    // above, so it stays clear which settings a result comes from.
    p.donor = { { "layerA.tone", 25.0f }, { "drive", 60.0f } };
    // The value of 80 is away from the default of 50 and from the donor's 25.
    p.foreignId = "layerA.tone";
    p.foreignValue = 80.0f;
    // Covers the effects first, then the arpeggiator with layer A off, so that layer B alone is
    // enabled. The last entry turns the arpeggiator off and layer A on again before it changes to
    // Single. An arp.rate of 2 is 1/16.
    p.phases = { { { "fx.space.enabled", 1.0f }, { "fx.space.mix", 50.0f } },
                 { { "fx.motion.enabled", 1.0f }, { "fx.motion.mix", 60.0f }, { "punch", 50.0f } },
                 { { "arp.on", 1.0f }, { "arp.rate", 2.0f }, { "layerA.enabled", 0.0f } },
                 { { "arp.on", 0.0f }, { "layerA.enabled", 1.0f }, { "keyboardMode", 0.0f } } };
    return p;
}

const HostedProduct& product()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and the long parameter list is put together once.
    static const auto p = qkeysProduct();
    return p;
}
} // namespace

// Runs the tests of HostedProductTest with this description as their parameter.
INSTANTIATE_TEST_SUITE_P (QKeys, HostedProductTest, ::testing::Values (product()));

namespace
{
TEST (QKeysHosted, PlaysTheGrandOfItsBankAndNamesItInItsState)
{
    // setenv copies the text, so the temporary path may go away at the end of the statement.
    setenv ("CORVANE_QKEYS_BANK_ROOTS", writeBankFolder().c_str(), 1);
    auto keys = product().load();
    // Removed as soon as the instance is loaded, and before the check for null, so that other
    // tests in this process stay on the test tone even when the load fails.
    unsetenv ("CORVANE_QKEYS_BANK_ROOTS");
    ASSERT_NE (keys, nullptr);
    juce::AudioBuffer<float> buffer (2, 512);
    double energy = 0.0;
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        // The note starts in the first block and is held through all eight, 4096 samples in total.
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
        keys->processBlock (buffer, midi);
        // Sums the squares of the left channel alone, which is enough to tell the pack from the
        // tone.
        for (int i = 0; i < 512; ++i)
            energy += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }
    // The test tone of an empty layer is far quieter than the pack.
    EXPECT_GT (energy, 1.0);
    // Taken after playing, from the state the plug-in hands to its host, so it shows what a saved
    // project would contain.
    const auto text = chunkText (saveState (*keys));
    EXPECT_TRUE (text.contains ("grand")) << text;
    EXPECT_TRUE (text.contains ("test.grand")) << "the playback description names the pack";
}
} // namespace
} // namespace corvane::testing
