/*
 * Checks what a host or an editor sees of the processor: its parameters and buses, the settings it
 * prepares at, its saved state, the description of what it plays and the switching of sources.
 * Only the test of the installed pack loads one; the others work on processors without a pack,
 * some with just a path set. Parameters are written in their own units through setPlain, and
 * savedTree reads a save back the way a host would hold it. The description is tested from three
 * origins: a manifest on disk, an installed pack, and a folder that does not exist.
 */
#include "instrument/melodic/tests/MelodicFixtures.h"
#include "testing/PlainValues.h"

#include <thread>

namespace corvane::melodic
{
namespace
{
using fixtures::TestProduct;

// The value is in the parameter's own unit, not the host's 0 to 1 range: -6 means -6 dB for a
// gain, and 1 or 0 switches a source on or off.
void setPlain (Processor& processor, const juce::String& id, float value)
{
    testing::setPlain (processor.parameterState(), id, value);
}

juce::ValueTree savedTree (Processor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    // Unreadable data gives an invalid tree, whose properties read as empty and whose children are
    // invalid, so callers need no check of their own.
    return xml ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

TEST (MelodicProcessor, OneSourceHasItsParametersAndTwoBuses)
{
    TestProduct processor (1, 1);
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            ids.add (withId->paramID);
    EXPECT_EQ (ids.joinIntoString (","), "output,source1gain,source1enabled");
    auto* output =
        dynamic_cast<juce::AudioParameterFloat*> (processor.parameterState().getParameter ("output"));
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->range.start, -60.0f);
    EXPECT_EQ (output->range.end, 12.0f);
    // JUCE makes the text functions private in AudioParameterFloat but public in its base class,
    // hence the base reference.
    const juce::AudioProcessorParameter& shown = *output;
    // Text is made from the normalised value, so -6.26 is converted first. It is then shown with
    // one decimal, as -6.3.
    EXPECT_EQ (shown.getText (output->convertTo0to1 (-6.26f), 32), "-6.3 dB");
    // The unit may be left out when typing. The tolerance allows for rounding on the way through
    // the 0 to 1 range.
    EXPECT_NEAR (output->convertFrom0to1 (shown.getValueForText ("-7.5")), -7.5f, 1e-4);
    EXPECT_EQ (output->getLabel(), "dB");

    ASSERT_EQ (processor.getBusCount (false), 2);
    EXPECT_EQ (processor.getBusCount (true), 0);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 1)->getName(), "Source 1");
    // The source bus exists from the start but stays off until the host enables it.
    EXPECT_FALSE (processor.getBus (false, 1)->isEnabled());
    EXPECT_FALSE (processor.canAddBus (false)) << "no bus after construction";
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.hasEditor());
}

TEST (MelodicProcessor, StartsTheFirstSourcesEnabledAndRefusesSeventeen)
{
    // Room for five sources with one enabled, so index 0 is on and indices 1 to 4 are off.
    TestProduct processor (5, 1);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ (processor.sourceActive (i), i == 0) << i;
    // Index 5 is one past the last source and must answer false, not fail.
    EXPECT_FALSE (processor.sourceActive (5));
    EXPECT_EQ (processor.firstEnabledSource(), 0u);
    // Caught by hand, because the message is checked along with the type. 17 is one above the
    // limit.
    try
    {
        TestProduct tooMany (17, 1);
        FAIL();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ (e.what(), "Melodic source capacity must be between 1 and 16");
    }
}

TEST (MelodicProcessor, AcceptsOnlyItsOwnBusLayouts)
{
    TestProduct processor (2);
    const auto stereo = juce::AudioChannelSet::stereo(), mono = juce::AudioChannelSet::mono(),
               off = juce::AudioChannelSet::disabled(), quad = juce::AudioChannelSet::quadraphonic();
    struct Case
    {
        const char* what;
        juce::Array<juce::AudioChannelSet> inputs, outputs;
        bool accepted;
    };
    // Two sources make three output buses, the main one first. The accepted rows show a stereo or
    // mono main bus and source buses that are stereo or off; each refused row breaks a single
    // rule.
    const Case cases[] = {
        { "all stereo", {}, { stereo, stereo, stereo }, true },
        { "mono main, sources off", {}, { mono, off, off }, true },
        { "an input bus", { stereo }, { stereo, stereo, stereo }, false },
        { "one bus short", {}, { stereo, stereo }, false },
        { "quadraphonic main", {}, { quad, off, off }, false },
        { "mono source bus", {}, { stereo, mono, off }, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

TEST (MelodicProcessor, PreparesAtSafeSettings)
{
    TestProduct processor (1);
    // A rate of 0 becomes 48000 and a block of 0 becomes 1.
    processor.prepareToPlay (0.0, 0);
    EXPECT_EQ (processor.melodicEngine().sampleRate(), 48000.0);
    EXPECT_EQ (processor.melodicEngine().blockSize(), 1);
    const auto before = processor.generation();
    // NaN compares false with every number, so a plain test for a rate of zero or less would let
    // it through.
    processor.prepareToPlay (std::nan (""), 64);
    EXPECT_EQ (processor.melodicEngine().sampleRate(), 48000.0);
    EXPECT_EQ (processor.melodicEngine().blockSize(), 64);
    // The rate is 48000 both times, yet the second prepare still moves the generation on.
    EXPECT_GT (processor.generation(), before);
    EXPECT_EQ (processor.snapshotStatus().statusText, "No instrument loaded");
}

TEST (MelodicProcessor, DescribesWhatItPlays)
{
    fixtures::PackShelf shelf;
    // The folder name and the manifest id differ on purpose: the description must give the id. As
    // nothing is rendered, 100 frames are enough.
    const auto folder = shelf.write ("corvane.test.two", "test.two", 2, 100);
    struct Case
    {
        const char* what;
        std::string product;
        bool secondEnabled;
        float secondGainDb;
        std::vector<juce::String> slots; ///< "-" for a sound without a slot
    };
    // When all of the pack's sources play at plain settings, one sound without a slot stands for
    // the whole pack. Otherwise each enabled source gets its own entry, named by its index from 0:
    // with the second off only "0" remains, and with the second at -6 dB both "0" and "1" are
    // listed. Without a product id nothing is described.
    const Case cases[] = {
        { "all plain", "melodictest", true, 0.0f, { "-" } },
        { "second off", "melodictest", false, 0.0f, { "0" } },
        { "second quieter", "melodictest", true, -6.0f, { "0", "1" } },
        { "no product", "", true, 0.0f, {} },
    };
    for (const auto& c : cases)
    {
        // The capacity of three exceeds the pack's two sources, so the third is enabled but has
        // nothing to play and must not appear.
        TestProduct processor (3);
        processor.setInstrumentId (c.product);
        processor.setPackPath (folder); // never prepared, so never loaded: read from its manifest
        setPlain (processor, sourceEnabledId (1), c.secondEnabled ? 1.0f : 0.0f);
        setPlain (processor, sourceGainId (1), c.secondGainDb);
        plugin::PlaybackInfo info;
        processor.describePlayback (info);
        EXPECT_EQ (info.product, juce::String (c.product)) << c.what;
        std::vector<juce::String> slots;
        for (const auto& sound : info.sounds)
        {
            EXPECT_EQ (sound.pack, "test.two") << c.what;
            slots.push_back (sound.slot.isEmpty() ? juce::String ("-") : sound.slot);
            if (sound.slot == "1")
            {
                EXPECT_NEAR (sound.gainDb, -6.0, 1e-6) << c.what;
            }
        }
        EXPECT_EQ (slots, c.slots) << c.what;
        // The save holds a playback child only when there is a product to describe.
        const bool hasPlayback = savedTree (processor).getChildWithName ("playback").isValid();
        EXPECT_EQ (hasPlayback, !c.product.empty()) << c.what;
    }
}

TEST (MelodicProcessor, DescribesTheInstalledPackWithItsArticulation)
{
    fixtures::PackShelf shelf;
    TestProduct processor (3);
    processor.melodicEngine().settings.articulationNames = { "sustain", "mute" };
    // Index 1 picks "mute" from the two names, and every sound described below must carry it.
    processor.melodicEngine().settings.articulationIndex = 1;
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.loadPack (shelf.write ("folder", "test.installed", 2, 100)).wasOk());
    shelf.writeManifest ("folder", "{}"); // the installed pack answers, not the folder
    // A gain other than the default makes the description list the sources one by one. At plain
    // settings a single entry would stand for the pack.
    testing::setPlain (processor.parameterState(), sourceGainId (0), -3.0f);
    plugin::PlaybackInfo info;
    processor.describePlayback (info);
    ASSERT_EQ (info.sounds.size(), 2u) << "the pack's two sources, not the capacity's three";
    for (const auto& sound : info.sounds)
    {
        EXPECT_EQ (sound.pack, "test.installed");
        EXPECT_EQ (sound.articulation, "mute");
    }
    EXPECT_NEAR (info.sounds[0].gainDb, -3.0, 1e-6);
}

TEST (MelodicProcessor, DescribesAFolderWithoutManifestByNothing)
{
    fixtures::PackShelf shelf;
    TestProduct processor (2);
    // TestProduct sets a product id, yet with no manifest to read even that must stay out of the
    // description.
    processor.setPackPath (shelf.path ("missing"));
    plugin::PlaybackInfo info;
    processor.describePlayback (info);
    EXPECT_TRUE (info.product.isEmpty()) << "no sources, no description";
}

TEST (MelodicProcessor, GarbageStateKeepsTheDefaults)
{
    TestProduct processor (2);
    const char garbage[] = "not a state at all";
    processor.setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_NEAR (testing::plainValue (processor.parameterState(), "output"), 0.0f, 1e-6);
    EXPECT_TRUE (processor.sourceActive (1));
    EXPECT_EQ (processor.snapshotStatus().statusText, "No instrument loaded");
}

TEST (MelodicProcessor, SavesPackPathIntoTheCopyWhileKeysAreWritten)
{
    // The host saves on its own thread while the editor writes the tree; every save must hold one
    // whole path. Run under ThreadSanitizer to see that nothing races.
    fixtures::PackShelf shelf;
    TestProduct processor (1);
    std::atomic<bool> done { false };
    std::atomic<int> bad { 0 };
    std::thread saver (
        [&]
        {
            while (!done.load())
            {
                const auto tree = savedTree (processor);
                const auto path = tree.getProperty ("packPath").toString();
                // An empty path is valid, since a save may come before the first write. Any other
                // path must begin with the shelf's root, which a half-written one might not.
                if (!path.isEmpty() && !path.startsWith (juce::String (shelf.root.string())))
                    bad.fetch_add (1);
            }
        });
    for (int i = 0; i < 200; ++i)
        processor.setPackPath (shelf.path ("pack" + std::to_string (i)));
    done.store (true);
    saver.join();
    EXPECT_EQ (bad.load(), 0);
    // The saver has been joined, so this save sees the last write, i = 199.
    EXPECT_EQ (savedTree (processor).getProperty ("packPath").toString(),
               juce::String (shelf.path ("pack199")));
}

TEST (MelodicProcessor, SoloSourceSendsOneGesturePerChange)
{
    // All three sources start enabled, because the fixture's default of 16 exceeds the capacity.
    TestProduct processor (3);
    struct Counter : juce::AudioProcessorListener
    {
        int gestures = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Only the start of a gesture is counted, so each parameter change made through a gesture
        // adds one.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    } counter;
    processor.addListener (&counter);
    // Index 1 is the second source. It is on already and needs no gesture; indices 0 and 2 are
    // switched off, which makes two.
    processor.soloSource (1);
    EXPECT_EQ (counter.gestures, 2) << "sources 1 and 3 go off";
    processor.soloSource (1);
    EXPECT_EQ (counter.gestures, 2) << "nothing left to change";
    EXPECT_EQ (processor.firstEnabledSource(), 1u);
    // Index 7 matches none of the three sources, so each is switched off. With none enabled,
    // firstEnabledSource returns the capacity, 3.
    processor.selectSource (7);
    EXPECT_EQ (processor.firstEnabledSource(), 3u) << "beyond the capacity: all off";
    // The processor keeps only a pointer to the listener, and counter is destroyed before the
    // processor, so it is taken off the list first.
    processor.removeListener (&counter);
}
} // namespace
} // namespace corvane::melodic
