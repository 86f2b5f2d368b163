/*
 * Drives whole blocks through a prepared test product and checks the sound it makes and the key
 * state it publishes. Playing gives a test a processor with a pack already loaded, renderOnce
 * plays a list of timed notes through it, and levels are then compared at chosen samples. Set-up
 * order matters: bus layout first, then prepareToPlay, then loadPack, which loads at the rate and
 * block size the engine has by then.
 */
#include "instrument/melodic/tests/MelodicFixtures.h"
#include "testing/PlainValues.h"

namespace corvane::melodic
{
namespace
{
using fixtures::notesAt;
using fixtures::renderOnce;
using fixtures::TestProduct;
using juce::MidiMessage;

/** A test product, prepared, with a pack of the given sources installed. */
struct Playing
{
    explicit Playing (std::size_t sources = 1, int block = 512)
        : processor (sources)
    {
        processor.prepareToPlay (48000.0, block);
        EXPECT_TRUE (processor.loadPack (shelf.write ("pack", "test.pack", sources)).wasOk());
    }

    // Declared first, so the shelf outlives the processor that loaded a pack from it.
    fixtures::PackShelf shelf;
    TestProduct processor;
};

MidiMessage on (int note, int channel = 1)
{
    return MidiMessage::noteOn (channel, note, (juce::uint8) 127);
}

MidiMessage off (int note, int channel = 1)
{
    return MidiMessage::noteOff (channel, note);
}

MidiMessage pedal (bool down)
{
    // 127 and 0 fall on either side of the processor's threshold of 64.
    return MidiMessage::controllerEvent (1, 64, down ? 127 : 0);
}

float levelAt (const juce::AudioBuffer<float>& buffer, int sample)
{
    return std::abs (buffer.getSample (0, sample));
}

TEST (MelodicBlocks, ANoteOffBeforeItsNoteOnWaitsForIt)
{
    // The product moves the note-on from 0 to 40, after its note-off at 10. The pack's release is
    // 50 ms: released at sample 40 it has died away by sample 4000; a release queued before the
    // note-on would be lost and the note would still sound.
    Playing playing;
    playing.processor.noteDelay = 40;
    const auto block = renderOnce (playing.processor, 4096, notesAt ({ { on (60), 0 }, { off (60), 10 } }));
    EXPECT_EQ (fixtures::onsetOf (block.getReadPointer (0), 4096), 40);
    EXPECT_LT (levelAt (block, 4000), levelAt (block, 41) * 0.01f);
}

TEST (MelodicBlocks, ThePedalHoldsNotesOnlyWhenTheProductHandlesIt)
{
    // When the product leaves the pedal alone, the note-off at 10 releases at once and the note
    // has died away by sample 4000; otherwise it sounds on until the pedal rises in the second
    // block.
    for (const bool handled : { true, false })
    {
        Playing playing;
        playing.processor.pedal = handled;
        auto block = renderOnce (playing.processor, 4096,
                                 notesAt ({ { pedal (true), 0 }, { on (60), 0 }, { off (60), 10 } }));
        // Taken before the note-off at 10, so it is the level of a note still held down.
        const float start = levelAt (block, 5);
        EXPECT_EQ (levelAt (block, 4000) > start * 0.5f, handled) << handled;
        EXPECT_EQ (playing.processor.isNoteHeld (60), handled) << handled;
        block = renderOnce (playing.processor, 4096, notesAt ({ { pedal (false), 100 } }));
        EXPECT_LT (levelAt (block, 4000), start * 0.01f) << handled;
        EXPECT_FALSE (playing.processor.isNoteHeld (60));
    }
}

/** Records what the queue holds when the first chunk of a block starts. */
class QueueWatch : public TestProduct
{
public:
    QueueWatch()
        : TestProduct (1)
    {
    }
    // Stopped here rather than in a base destructor, which runs when this class's part of the
    // object is already gone.
    ~QueueWatch() override { stopLoader(); }
    int chunkLength (int position, int maximumLength) override
    {
        // renderBlock asks for the chunk length after queuing its events and before the engine
        // renders, so the queue is still complete here.
        if (position == 0 && !watched)
        {
            watched = true;
            auto& queue = melodicEngine();
            if (queue.queuedCount() > 0)
                firstEvent = queue.queued (0);
        }
        return maximumLength;
    }
    bool watched = false;
    QueuedEvent firstEvent;
};

TEST (MelodicBlocks, APendingPitchWheelGoesOutFirstInTheFirstBlock)
{
    fixtures::PackShelf shelf;
    QueueWatch processor;
    // 9000 is off MIDI's centre of 8192, so there is a change to send. It is set before
    // prepareToPlay and has to survive that and the load.
    processor.setPendingPitchWheel (9000);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.loadPack (shelf.write ("pack", "test.pack", 1)).wasOk());
    renderOnce (processor, 512);
    ASSERT_TRUE (processor.watched);
    EXPECT_EQ (processor.firstEvent.pitchWheel, 9000);
    EXPECT_EQ (processor.firstEvent.time, 0);
}

TEST (MelodicBlocks, SourceAndOutputGainsScaleTheirBuses)
{
    struct Case
    {
        const char* id;
        float db;
        float ratio;
    };
    // The ratios are 10^(dB / 20): 12 dB gives 10^0.6, or 3.98107. Both gain stages use the same
    // curve.
    const Case cases[] = { { "source1gain", 12.0f, 3.98107f },
                           { "source1gain", -60.0f, 0.001f },
                           { "output", -60.0f, 0.001f },
                           { "output", 6.0f, 1.99526f } };
    Playing reference;
    const float plain = levelAt (renderOnce (reference.processor, 512, notesAt ({ { on (60), 0 } })), 100);
    ASSERT_GT (plain, 0.0f);
    for (const auto& c : cases)
    {
        Playing playing;
        testing::setPlain (playing.processor.parameterState(), c.id, c.db);
        const float level = levelAt (renderOnce (playing.processor, 512, notesAt ({ { on (60), 0 } })), 100);
        // The tolerance scales with the ratio; a fixed one of 0.01 would let plain silence pass
        // for -60 dB.
        EXPECT_NEAR (level / plain, c.ratio, c.ratio * 1e-3) << c.id << " " << c.db;
    }
    Playing off;
    testing::setPlain (off.processor.parameterState(), "source1enabled", 0.0f);
    EXPECT_EQ (renderOnce (off.processor, 512, notesAt ({ { on (60), 0 } })).getMagnitude (0, 512), 0.0f);
}

TEST (MelodicBlocks, SourcesReachTheirOwnBusesAndAMonoMainTakesTheirMean)
{
    fixtures::PackShelf shelf;
    auto manifest = fixtures::manifestOf ("test.left", "Left", 2, 96000);
    manifest["regions"][0]["pan"] = -1.0; // source 1 on the left only
    const auto folder = shelf.write ("left", "test.left", 2);
    shelf.writeManifest ("left", manifest.dump());

    // Main stereo, source 1's bus off, source 2's on: channels 0-1 main, 2-3 source 2.
    TestProduct stereo (2);
    auto layout = stereo.getBusesLayout();
    // Output bus 0 is the main one, so bus 2 belongs to source 2.
    layout.outputBuses.getReference (2) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (stereo.setBusesLayout (layout));
    testing::setPlain (stereo.parameterState(), "source2enabled", 0.0f);
    stereo.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (stereo.loadPack (folder).wasOk());
    const auto wide = renderOnce (stereo, 256, notesAt ({ { on (60), 0 } }));
    ASSERT_EQ (wide.getNumChannels(), 4);
    const float left = wide.getSample (0, 100);
    EXPECT_GT (left, 0.0f);
    EXPECT_EQ (wide.getSample (1, 100), 0.0f);
    EXPECT_EQ (wide.getMagnitude (2, 0, 256), 0.0f) << "source 2 is switched off";

    testing::setPlain (stereo.parameterState(), "source2enabled", 1.0f);
    const auto both = renderOnce (stereo, 256, notesAt ({ { on (62), 0 } }));
    EXPECT_GT (both.getSample (2, 100), 0.0f) << "source 2 on its own bus";
    // Exact equality holds because source 1 adds nothing on the right and the output gain scales
    // both buses alike.
    EXPECT_EQ (both.getSample (1, 100), both.getSample (3, 100)) << "the main right side is source 2 alone";

    TestProduct mono (2);
    layout = mono.getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (mono.setBusesLayout (layout));
    testing::setPlain (mono.parameterState(), "source2enabled", 0.0f);
    mono.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (mono.loadPack (folder).wasOk());
    const auto narrow = renderOnce (mono, 256, notesAt ({ { on (60), 0 } }));
    // The mean of the left side and a silent right: (left + 0) / 2.
    EXPECT_NEAR (narrow.getSample (0, 100), left * 0.5f, 1e-6);
}

TEST (MelodicBlocks, AFullOnScreenQueueDropsEveryWaitingNoteAndStopsOnce)
{
    Playing playing;
    // A note that already sounds shows that the stop reaches beyond the queue.
    renderOnce (playing.processor, 64, notesAt ({ { on (48), 0 } }));
    ASSERT_TRUE (playing.processor.isKeyDown (48));
    // The ring has 256 positions and keeps one free, so 255 pushes fill it exactly.
    for (int i = 0; i < 255; ++i)
        playing.processor.pushNoteEvent (60 + i % 12, 0.8f, false);
    playing.processor.pushNoteEvent (72, 0.8f, false); // the 256th has no room
    renderOnce (playing.processor, 64);
    for (int key = 0; key < 128; ++key)
        ASSERT_FALSE (playing.processor.isKeyDown (key)) << key;
    // Keys read as up at once, but the voices may need more blocks to fade.
    ASSERT_TRUE (fixtures::waitFor (
        [&]
        {
            renderOnce (playing.processor, 512);
            return playing.processor.soundingVoices() == 0;
        }));

    // The overflow flag must have been cleared by now, or this press would be dropped too.
    playing.processor.pushNoteEvent (65, 0.8f, false);
    renderOnce (playing.processor, 64);
    EXPECT_TRUE (playing.processor.isKeyDown (65)) << "the queue works again";
    playing.processor.pushNoteEvent (65, 0.0f, true);
    renderOnce (playing.processor, 64);
    EXPECT_FALSE (playing.processor.isKeyDown (65));
}

TEST (MelodicBlocks, OnScreenNotesFromBeforeAResetAreStale)
{
    Playing playing;
    playing.processor.pushNoteEvent (60, 1.0f, false);
    // No block runs in between, so the press has not been played when the reset comes.
    playing.processor.reset();
    renderOnce (playing.processor, 64);
    EXPECT_FALSE (playing.processor.isKeyDown (60));
}

TEST (MelodicBlocks, SysexChangesNothing)
{
    Playing plain, withSysex;
    const juce::uint8 data[] = { 0x7e, 0x7f, 0x09, 0x01 };
    auto midi = notesAt ({ { on (60), 10 }, { off (60), 300 } });
    auto sysex = midi;
    // With its start and end bytes the message is 6 bytes long, over the 3-byte limit in
    // renderBlock.
    sysex.addEvent (MidiMessage::createSysExMessage (data, (int) sizeof (data)), 5);
    const auto expected = renderOnce (plain.processor, 512, midi);
    const auto played = renderOnce (withSysex.processor, 512, sysex);
    // Two separate products are compared sample by sample, so a shift of even one sample would
    // show.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (played.getSample (0, i), expected.getSample (0, i)) << i;
}

TEST (MelodicBlocks, AnOversizedChunkIsClampedToTheMaximum)
{
    Playing playing (1, 64);
    // The hook asks for far more than the 64 samples prepared; the clamp turns that into 256 / 64
    // = 4 chunks.
    playing.processor.chunkResult = 1000000;
    playing.processor.recordChunks = true;
    renderOnce (playing.processor, 256, notesAt ({ { on (60), 0 } }));
    EXPECT_EQ (playing.processor.chunkStarts, (std::vector<int> { 0, 64, 128, 192 }));
}

TEST (MelodicBlocks, GeneratedNotesPlayOnTheirSample)
{
    Playing playing;
    // Note 60 at velocity 100 on sample 123, as a note-on.
    playing.processor.toGenerate = { { 60, 100, 123, false } };
    auto block = renderOnce (playing.processor, 512);
    EXPECT_EQ (fixtures::onsetOf (block.getReadPointer (0), 512), 123);
    // A release at 2000 leaves 2095 samples up to the one checked, about 44 ms at 48 kHz, for the
    // level to fall below 1%.
    playing.processor.toGenerate = { { 60, 0, 2000, true } };
    block = renderOnce (playing.processor, 4096);
    EXPECT_LT (levelAt (block, 4095), levelAt (block, 0) * 0.01f) << "released at the block's end";
}
} // namespace
} // namespace corvane::melodic
