/*
 * Saves processors to binary state, restores them into others and compares what comes back. The
 * binary block wraps an XML tree, so a test can open a real save with xmlOf, change an attribute,
 * wrap it again with binaryOf and restore it. Tests about sounds use loaded, which returns only
 * after the loads are in, while the step tests need no sound and stop at make (false). The last
 * test runs without a bank, because it measures the level of the test tone.
 */
#include "instruments/qkeys/processor/tests/ProcessorFixture.h"

namespace corvane::qkeys
{
namespace
{
using fixtures::QKeysTest;

juce::MemoryBlock saved (Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Gives null when the data is not in JUCE's binary XML format.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::MemoryBlock binaryOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

class QKeysStateTest : public QKeysTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the bank is written below the folder it provides. The
        // bank has to exist before a processor is made, because the choice of sounds follows from
        // it.
        QKeysTest::SetUp();
        fixtures::writeBank (root() / "bank", fixtures::standardSounds());
    }

    /** A prepared processor, offline so every block waits for the loads, with its sounds in. */
    std::unique_ptr<Processor> loaded()
    {
        auto p = make (false);
        // Set before the prepare, so the processor is already offline when the first loads are
        // requested.
        p->setNonRealtime (true);
        p->prepareToPlay (48000.0, 512);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE (settled (*p));
        return p;
    }
};

TEST_F (QKeysStateTest, SavesTheSoundsVersionAndWhatPlays)
{
    auto p = loaded();
    const auto block = saved (*p);
    // Saving must change nothing that a second save would pick up.
    EXPECT_EQ (block, saved (*p)) << "two saves in a row are equal";
    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("layerA.soundId"), "grand");
    EXPECT_EQ (xml->getStringAttribute ("layerB.soundId"), "pad");
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 2);
    // The ids go into the tree being written and not into the one the parameters live in.
    EXPECT_FALSE (p->parameterState().state.hasProperty ("layerA.soundId")) << "the live tree is not written";
    const auto* playback = xml->getChildByName ("playback");
    ASSERT_NE (playback, nullptr);
    EXPECT_TRUE (playback->toString().contains ("test.grand")) << playback->toString();
    EXPECT_TRUE (playback->toString().contains ("test.pad"));
}

TEST_F (QKeysStateTest, DescribesEachPlayableLayerWithItsKeys)
{
    {
        auto p = loaded();
        set (*p, "keyboardMode", 1.0f);
        set (*p, "layerA.keyLow", 0.0f);
        set (*p, "layerA.keyHigh", 127.0f);
        // In Split, layer B's lowest key ends layer A's range, so A is described as 0 to 54
        // although its own top key is 127.
        set (*p, "layerB.keyLow", 55.0f);
        plugin::PlaybackInfo info;
        p->describePlayback (info);
        ASSERT_EQ (info.sounds.size(), 2u);
        EXPECT_EQ (info.sounds[0].pack, "test.grand");
        EXPECT_EQ (info.sounds[0].keyLow, 0);
        EXPECT_EQ (info.sounds[0].keyHigh, 54);
        EXPECT_EQ (info.sounds[1].keyLow, 55);
    }
    {
        auto p = loaded();
        set (*p, "keyboardMode", 0.0f);
        set (*p, "singleLayer", 1.0f);
        // Single mode ignores key ranges, so layer B is described as 0 to 127 despite this limit.
        set (*p, "layerB.keyLow", 70.0f);
        plugin::PlaybackInfo info;
        p->describePlayback (info);
        ASSERT_EQ (info.sounds.size(), 1u);
        EXPECT_EQ (info.sounds[0].pack, "test.pad");
        EXPECT_EQ (info.sounds[0].keyLow, 0);
        EXPECT_EQ (info.sounds[0].keyHigh, 127);
    }
    {
        auto p = loaded();
        set (*p, "layerA.enabled", 0.0f);
        set (*p, "layerB.enabled", 0.0f);
        const auto xml = xmlOf (saved (*p));
        EXPECT_EQ (xml->getChildByName ("playback"), nullptr) << "no playable layer";
    }
}

TEST_F (QKeysStateTest, RestoresStepLevelsFromTheirTextsOrTheDefaults)
{
    struct Case
    {
        const char* steps;
        const char* levels;
        std::array<int, 16> expected;
    };
    // A character stands for 8 times its hex digit, so b is 88; a dot is 0 and f gives 127. A text
    // of the wrong length or with a bad character falls back to the defaults. A full list of
    // levels wins over the text, but one with too few entries, or with 128 in it, is ignored as a
    // whole and the text counts.
    const Case cases[] {
        { "b328452b849493b9", nullptr, { 88, 24, 16, 64, 32, 40, 16, 88, 64, 32, 72, 32, 72, 24, 88, 72 } },
        { "b328452b849493b", nullptr, Processor::defaultArpSteps },
        { "b328452b849493bz", nullptr, Processor::defaultArpSteps },
        { "b328452b849493b9", "82,20,12,60,32,34,15,85,60,25,66,28,65,20,83,70", Processor::defaultArpSteps },
        { "b328452b849493b9",
          "82,20,12",
          { 88, 24, 16, 64, 32, 40, 16, 88, 64, 32, 72, 32, 72, 24, 88, 72 } },
        { "f...............",
          "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,128",
          { 127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.steps);
        // Starts from a real save, so apart from the step attributes the state is valid.
        auto source = make (false);
        auto xml = xmlOf (saved (*source));
        xml->setAttribute ("arpSteps", c.steps);
        if (c.levels != nullptr)
            xml->setAttribute ("arpStepLevels", c.levels);
        auto p = make (false);
        // Moves the first step off its default of 82, so that falling back to the defaults shows
        // as a change.
        p->setArpStep (0, 5);
        const auto block = binaryOf (*xml);
        p->setStateInformation (block.getData(), (int) block.getSize());
        for (int step = 0; step < 16; ++step)
            EXPECT_EQ (p->arpStep (step), c.expected[(std::size_t) step]) << step;
    }
}

TEST_F (QKeysStateTest, DrawnStepLevelsComeBackExactly)
{
    auto p = make (false);
    p->setArpStep (0, 82);
    // 200 is limited to 127, and step 16 lies past the last index of 15 and is ignored.
    p->setArpStep (3, 200);
    p->setArpStep (16, 5);
    // The text rounds up to steps of 8: 82 / 8 = 10.25 becomes 11, or b; 20 becomes 3; 12 becomes
    // 2; and 127 is held at f. From the text alone step 0 would return as 88, so the exact levels
    // are needed beside it.
    EXPECT_EQ (p->parameterState().state.getProperty ("arpSteps").toString().substring (0, 4), "b32f");
    auto q = make (false);
    const auto block = saved (*p);
    q->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (q->arpStep (0), 82) << "not quantised to 88";
    EXPECT_EQ (q->arpStep (3), 127);
    EXPECT_EQ (q->arpStep (1), 20);
}

TEST_F (QKeysStateTest, GarbageChangesNothingAndKeepsTheLayersPlaying)
{
    auto p = loaded();
    set (*p, "layerA.tone", 70.0f);
    const char garbage[] = "definitely not a state";
    // The size includes the terminating zero. The data must be rejected before anything is
    // touched, so the tone stays at 70 and no load is started.
    p->setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_FLOAT_EQ (plain (*p, "layerA.tone"), 70.0f);
    EXPECT_TRUE (p->layerStatus (0).loaded);
    EXPECT_TRUE (p->layerStatus (1).loaded);
    EXPECT_EQ (p->pendingLoads(), 0);
}

TEST_F (QKeysStateTest, AStateEditedByAPackDropLoadsThatSound)
{
    auto p = loaded();
    // The application writes the dropped sound as an attribute on the root of the saved tree.
    auto xml = xmlOf (saved (*p));
    xml->setAttribute ("layerA.soundId", "upright");
    const auto block = binaryOf (*xml);
    p->setStateInformation (block.getData(), (int) block.getSize());
    // The request is visible as soon as the restore returns, before the new sound is in.
    EXPECT_EQ (p->layerStatus (0).display, "Loading Upright");
    ASSERT_TRUE (settled (*p));
    EXPECT_EQ (p->layerStatus (0).soundId, "upright");
    EXPECT_EQ (p->soundIdOf (0), "upright");
    // A later save must name the new sound as well, or the drop would be lost the next time.
    EXPECT_EQ (xmlOf (saved (*p))->getStringAttribute ("layerA.soundId"), "upright");
}

TEST_F (QKeysStateTest, AFreshInstanceRestoresIdenticalOutput)
{
    auto first = loaded();
    set (*first, "keyboardMode", 1.0f);
    set (*first, "width", 160.0f);
    set (*first, "drive", 30.0f);
    set (*first, "fx.delay.enabled", 1.0f);
    set (*first, "fx.delay.mix", 40.0f);
    // Gives the first processor a past, with sounding notes and a filled delay, that the second
    // lacks.
    render (*first, 4096, { { 0, 48, 100 }, { 0, 64, 90 } });
    auto second = loaded();
    const auto block = saved (*first);
    second->setStateInformation (block.getData(), (int) block.getSize());
    std::vector<float> rights[2];
    std::vector<float> lefts[2];
    Processor* both[] { first.get(), second.get() };
    for (int i = 0; i < 2; ++i)
    {
        // Preparing afresh clears what was left sounding, so that both start equal and exact
        // comparison makes sense.
        both[i]->releaseResources();
        both[i]->prepareToPlay (48000.0, 512);
        lefts[i] = render (*both[i], 9600, { { 0, 48, 100 }, { 0, 64, 90 }, { 0, 67, 80 }, { 700, 64, 0 } },
                           512, 2, &rights[i]);
    }
    // Two silent outputs would be equal too. The limit is eight times the level of one test tone.
    EXPECT_GT (peak (lefts[0], 0, 9600), 0.05);
    for (std::size_t k = 0; k < lefts[0].size(); ++k)
    {
        // Compared for equality without a tolerance. ASSERT stops at the first difference instead
        // of reporting thousands.
        ASSERT_EQ (lefts[0][k], lefts[1][k]) << k;
        ASSERT_EQ (rights[0][k], rights[1][k]) << k;
    }
}
} // namespace
} // namespace corvane::qkeys

namespace corvane::qkeys
{
namespace
{
TEST_F (QKeysTest, ARestoredStateStartsAtItsLevelsWithoutAGlide)
{
    auto source = make();
    set (*source, "output", -20.0f);
    juce::MemoryBlock block;
    source->getStateInformation (block);
    auto p = make();
    set (*p, "keyboardMode", 0.0f);
    // Lets the output gain settle at 0 dB, the level a glide would have to start from.
    render (*p, 1024);
    p->setStateInformation (block.getData(), (int) block.getSize());
    // The restored state brings back the source's keyboard mode, Layer by default, so Single has
    // to be set again to keep the tone to one layer.
    set (*p, "keyboardMode", 0.0f);
    const auto out = render (*p, 4800, { { 0, 69, 127 } });
    // At -20 dB from the first sample, through the attack too: no ramp down from 0 dB.
    constexpr double toneLevel = 0.00625;
    // -20 dB is a factor of 0.1, and the extra 0.001 leaves room for rounding. A gain still coming
    // down from 0 dB would exceed this during the 240-sample attack.
    EXPECT_LT (peak (out, 0, 240), toneLevel * 0.101);
    EXPECT_NEAR (peak (out, 240, 600), toneLevel * 0.1, toneLevel * 0.01);
}
} // namespace
} // namespace corvane::qkeys
