#include "instruments/qdrums/Parameters.h"
#include "instruments/qdrums/tests/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace corvane::drums
{
using namespace fixtures;

namespace
{
/** A host transport that plays on from a position at a tempo, moved on by each block. */
class PlayingHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (quarters);
        return info;
    }
    void advance (int samples) { quarters += samples * bpm / (60.0 * 48000.0); }

    bool playing = true;
    double bpm = 60.0;
    double quarters = 0.0;
};

/** The samples at which the output starts from silence. */
std::vector<int> onsetsFromSilence (Processor& processor, int total, int block, PlayingHost* host = nullptr)
{
    std::vector<int> onsets;
    bool silent = true;
    for (int start = 0; start < total; start += block)
    {
        const auto buffer = processNotes (processor, {}, block);
        if (host != nullptr)
            host->advance (block);
        for (int i = 0; i < block; ++i)
        {
            const float s = buffer.getSample (0, i);
            if (silent && s != 0.0f)
                onsets.push_back (start + i);
            silent = s == 0.0f;
        }
    }
    return onsets;
}

std::unique_ptr<Processor> runningSequencer (int block, float division)
{
    auto processor = preparedProcessor (block);
    setPlain (*processor, "seqrun", 1.0f);
    setPlain (*processor, "seqdiv", division);
    setPlain (*processor, "pad01dec", 20.0f);
    return processor;
}
} // namespace

TEST (DrumsSequencer, StepSizeTempoAndSwingPlaceTheSteps)
{
    // "1/8T" at 120 BPM: three steps a beat, 8000 samples each.
    auto triplets = runningSequencer (512, 1.0f);
    for (int step = 0; step < 16; ++step)
        triplets->setStep (0, step, 100);
    EXPECT_EQ (onsetsFromSilence (*triplets, 32768, 512),
               (std::vector<int> { 0, 8000, 16000, 24000, 32000 }));

    // Swing 100 % puts every odd step half a step late.
    auto swung = runningSequencer (512, 2.0f);
    setPlain (*swung, "seqswing", 100.0f);
    for (int step = 0; step < 16; ++step)
        swung->setStep (0, step, 100);
    EXPECT_EQ (onsetsFromSilence (*swung, 24576, 512), (std::vector<int> { 0, 9000, 12000, 21000, 24000 }));
}

TEST (DrumsSequencer, APlayingHostSetsTheTempo)
{
    auto processor = runningSequencer (512, 2.0f);
    setPlain (*processor, "seqtempo", 200.0f);
    processor->setStep (0, 0, 100);
    processor->setStep (0, 4, 100);
    PlayingHost host;
    processor->setPlayHead (&host);
    // 60 BPM, four steps a beat: a step is 12000 samples, steps 0 and 4 a second apart.
    EXPECT_EQ (onsetsFromSilence (*processor, 100000, 512, &host), (std::vector<int> { 0, 48000 }));

    // Stopped, the sequencer keeps its own tempo.
    host.playing = false;
    auto own = runningSequencer (512, 2.0f);
    setPlain (*own, "seqtempo", 240.0f);
    own->setStep (0, 0, 100);
    own->setStep (0, 8, 100);
    own->setPlayHead (&host);
    EXPECT_EQ (onsetsFromSilence (*own, 30000, 512), (std::vector<int> { 0, 24000 }));
}

TEST (DrumsSequencer, LongBlocksLoseNoStep)
{
    // 1/32 at 200 BPM with all eight lanes on: far more events in one long block than the engine
    // returns at once, the last lane's last. Only that lane's tom is heard, on every fourth step
    // and cut short, so its hits stand apart.
    std::vector<std::vector<int>> onsets;
    for (const int block : { 64, 8192 })
    {
        auto processor = runningSequencer (block, 4.0f);
        setPlain (*processor, "seqtempo", 200.0f);
        setPlain (*processor, "pad08dec", 20.0f);
        for (int row = 0; row < 8; ++row)
        {
            if (row < 7)
                setPlain (*processor, padParameterId (row, "mute"), 1.0f);
            for (int step = 0; step < 16; ++step)
                if (row < 7 || step % 4 == 0)
                    processor->setStep (row, step, 100);
        }
        onsets.push_back (onsetsFromSilence (*processor, 8192 * 6, block));
    }
    ASSERT_EQ (onsets[1].size(), onsets[0].size());
    EXPECT_EQ (onsets[0].size(), 7u); // every 7200 samples
    // The engine rounds a step that falls a hair before a block's end into that block.
    for (std::size_t i = 0; i < onsets[0].size(); ++i)
        EXPECT_NEAR (onsets[1][i], onsets[0][i], 1) << i;
}

TEST (DrumsSequencer, EditingAndItsSavedKeys)
{
    auto processor = preparedProcessor();
    const auto& tree = processor->parameterState().state;
    processor->setStep (8, 0, 100);
    EXPECT_EQ (processor->cell (8, 0), 0);
    EXPECT_FALSE (tree.hasProperty ("seqPattern"));

    processor->setStep (0, 0, 200);
    EXPECT_EQ (processor->cell (0, 0), 127);
    EXPECT_EQ (tree.getProperty ("seqPattern").toString(), "f" + juce::String::repeatedString (".", 127));
    EXPECT_EQ ((int) tree.getProperty ("seqSlot"), 1);
    EXPECT_FALSE (tree.hasProperty ("seqPattern2"));

    processor->selectPatternSlot (2);
    EXPECT_EQ (processor->cell (0, 0), 0);
    processor->setStep (3, 15, 8);
    EXPECT_EQ (tree.getProperty ("seqPattern3").toString().length(), 128);
    EXPECT_EQ ((int) tree.getProperty ("seqSlot"), 3);
    processor->clearPattern();
    EXPECT_FALSE (tree.hasProperty ("seqPattern3"));
    EXPECT_TRUE (processor->isSlotEmpty (2));
    EXPECT_FALSE (processor->isSlotEmpty (0));
    processor->selectPatternSlot (9);
    EXPECT_EQ (processor->currentSlot(), 2);

    EXPECT_FALSE (processor->setPatternText ("too short"));
    EXPECT_TRUE (processor->setPatternText (juce::String::repeatedString ("1.", 64)));
    EXPECT_EQ (processor->cell (7, 14), 8);
}

TEST (DrumsSequencer, TheSlotRestoresWithinItsRange)
{
    for (const int stored : { 0, 9 })
    {
        auto processor = preparedProcessor();
        processor->selectPatternSlot (4);
        processor->setStep (0, 0, 100);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        xml->setAttribute ("seqSlot", stored);
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        auto copy = preparedProcessor();
        copy->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (copy->currentSlot(), 0) << stored;
        EXPECT_EQ (copy->cell (0, 0), 0) << stored;
        copy->selectPatternSlot (4);
        EXPECT_EQ (copy->cell (0, 0), 104) << stored;
    }
}

TEST (DrumsSequencer, CopyInOneInstancePasteInAnother)
{
    auto source = preparedProcessor(), target = preparedProcessor();
    source->setStep (5, 7, 64);
    source->copyPattern();
    EXPECT_TRUE (target->pastePattern());
    EXPECT_EQ (target->cell (5, 7), 64);
    EXPECT_TRUE (target->parameterState().state.getProperty ("seqPattern").toString().contains ("8"));
}
} // namespace corvane::drums
