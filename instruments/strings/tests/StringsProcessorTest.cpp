/*
 * Checks a strings processor's parameters, presets, pack choice and saved state. Tests that need
 * no pack build a Processor on an empty folder, while LoadedStrings starts with a pack loaded. A
 * pack change needs a fixed order of calls: set the articulation, run an audio block that
 * publishes it, then call switchArticulationPack, which stands for the timer's tick and requests
 * the load. Loads finish in the background, so their results are polled with waitFor. The state
 * carries the pack path, the motion steps and the preset name beside the parameters.
 */
#include "instruments/strings/StringsPresets.h"
#include "instruments/strings/tests/StringsFixtures.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <atomic>
#include <thread>

namespace corvane::strings
{
namespace
{
using namespace fixtures;

juce::File rootOf (const std::filesystem::path& path)
{
    return juce::File (path.string());
}

TEST (StringsParameters, FollowTheBaseInTheirOrderWithTheirRangesAndDefaults)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("strings-empty")));
    const auto ids = plugin::parameterIds (processor);
    // The shared ids come first: output, then gain and enabled for five sources, 1 + 5 * 2 = 11.
    // Source n has its gain at 2n - 1, so source5gain is at 9, and the instrument's own ids start
    // at 11.
    ASSERT_EQ (ids.size(), 11u + parameterIds.size());
    EXPECT_EQ (ids[0], "output");
    EXPECT_EQ (ids[9], "source5gain");
    EXPECT_EQ (ids[10], "source5enabled");
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
        EXPECT_EQ (ids[11 + i], parameterIds[i]);
    auto& state = processor.parameterState();
    EXPECT_FLOAT_EQ (state.getRawParameterValue ("output")->load(), -6.0f);

    struct Case
    {
        const char* id;
        float low, high, step, defaultValue;
        const char* label;
    };
    const Case cases[] = {
        { "expression", 0, 100, 0.1f, 100, "%" },
        { "width", 0, 200, 0.1f, 100, "%" },
        { "mixbasses", -60, 6, 0.1f, 0, "dB" },
        { "spacepredelay", 0, 200, 0.1f, 20, "ms" },
        { "octave", -2, 2, 1, 0, "" },
        { "motiontempo", 40, 240, 1, 120, "BPM" },
        { "emotionsoft", 0, 100, 0.1f, 50, "%" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = state.getParameter (c.id);
        ASSERT_NE (parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.low);
        EXPECT_FLOAT_EQ (range.end, c.high);
        EXPECT_FLOAT_EQ (range.interval, c.step);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // The raw value is in the parameter's own units, not normalised to 0..1, so it can be
        // compared with the default as listed.
        EXPECT_FLOAT_EQ (state.getRawParameterValue (c.id)->load(), c.defaultValue);
        EXPECT_EQ (parameter->getLabel(), juce::String (c.label));
    }
    EXPECT_EQ (state.getParameter ("articulation")->getCurrentValueAsText(), "Sustain");
    EXPECT_EQ (state.getParameter ("playmode")->getCurrentValueAsText(), "Section");
    // The displayed name differs from the id here. Presets and lookups go by the id, so the two
    // must not be mixed up.
    EXPECT_EQ (state.getParameter ("emotionstill")->getName (64), "Motion");
    EXPECT_TRUE (processor.value (motionsync) > 0.5f);
    EXPECT_FALSE (processor.value (motionrun) > 0.5f);
}

TEST (StringsParameters, ASectionsPlaybackLevelIsItsGainPlusItsLevel)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("strings-empty")));
    set (processor, "source2gain", -3.0f);
    set (processor, "source3gain", 2.0f);
    set (processor, "mixviolins", -1.5f);
    set (processor, "mixviolas", -4.0f);
    set (processor, "mixbasses", 6.0f);
    // The index counts from 0, the ids from 1. The violins' level counts for both first sections:
    // 0 - 1.5 = -1.5 and -3 - 1.5 = -4.5. The violas get 2 - 4 = -2, the celli keep 0, and the
    // basses get 0 + 6.
    const double expected[] = { -1.5, -4.5, -2.0, 0.0, 6.0 };
    for (std::size_t s = 0; s < 5; ++s)
        EXPECT_NEAR (processor.sourceLevel (s), expected[s], 1e-5) << s;
}

// Returns the first preset with exactly this name, or nullptr. The pointer leads into the list
// passed in, so it is valid only while that vector lives unchanged.
const presets::Preset* find (const std::vector<presets::Preset>& list, const juce::String& name)
{
    for (const auto& preset : list)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

TEST (StringsPresets, BuiltInExtraAndRetiredListsAreComplete)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("strings-empty")));
    auto& library = processor.presetLibrary();
    const auto& keys = presetValueKeys();
    ASSERT_EQ (keys.size(), 34u);
    EXPECT_EQ (keys.front(), "source1enabled");
    EXPECT_EQ (keys[10], "articulation");
    EXPECT_EQ (keys.back(), "octave");
    // With these keys left out, a preset has no value to write to the motion's run switch, sync or
    // tempo.
    for (const auto* left : { "motionrun", "motionsync", "motiontempo" })
        EXPECT_EQ (std::count (keys.begin(), keys.end(), juce::String (left)), 0) << left;

    std::vector<presets::Preset> factory;
    // The library may also hold presets that are not factory ones; they must not count towards the
    // 40.
    for (const auto& entry : library.entries)
        if (entry.isFactory)
            factory.push_back (entry);
    ASSERT_EQ (factory.size(), 40u);
    EXPECT_EQ (factory[0].name, "Cinematic Strings");
    EXPECT_EQ (factory[11].name, "Shimmer Pad");
    EXPECT_EQ (factory[12].name, "Tremolo Suspense");
    EXPECT_EQ (factory[39].name, "Old Film Legato");
    for (const auto& preset : factory)
    {
        SCOPED_TRACE (preset.name);
        // Equal size and one hit per key together mean exactly these keys, none missing and none
        // extra. A load therefore leaves no keyed parameter at its earlier value.
        EXPECT_EQ (preset.values.size(), keys.size());
        for (const auto& key : keys)
            EXPECT_EQ (preset.values.count (key), 1u) << key;
    }

    ASSERT_EQ (library.retired.size(), 11u);
    EXPECT_EQ (find (library.retired, "Pizzicato Pulse"), nullptr);
    for (const auto& retired : library.retired)
    {
        SCOPED_TRACE (retired.name);
        EXPECT_EQ (retired.replacedBy, "");
        // A retired preset must have a shipped one of the same name, and the two must agree in
        // every key.
        const auto* shipped = find (factory, retired.name);
        ASSERT_NE (shipped, nullptr);
        for (const auto& key : keys)
            EXPECT_FLOAT_EQ (retired.values.at (key), shipped->values.at (key)) << key;
    }
}

TEST (StringsPresets, TheGivenRowsHoldTheirValues)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("strings-empty")));
    std::vector<presets::Preset> factory;
    for (const auto& entry : processor.presetLibrary().entries)
        factory.push_back (entry);
    struct Case
    {
        const char* preset;
        const char* key;
        float value;
    };
    const Case cases[] = {
        { "Divisi Ensemble", "playmode", 2 },
        { "Divisi Ensemble", "mixbasses", -2 },
        { "Divisi Ensemble", "spaceroom", 1 },
        { "Divisi Ensemble", "source3gain", 0.7f },
        { "String Trio", "voices", 3 },
        { "String Trio", "spacetype", 1 },
        { "String Trio", "spaceroom", 4 },
        { "String Trio", "source5gain", 3.3f },
        { "Cinematic Strings", "mixviolas", -2.5f },
        { "Cinematic Strings", "source1gain", -1.8f },
        { "Solo Violin", "spaceroom", 1 },
        { "Shimmer Pad", "spacetype", 3 },
        { "Pizzicato Pulse", "articulation", 4 },
        { "Trailer Strike", "motionrate", 1 },
    };
    for (const auto& c : cases)
    {
        const auto* preset = find (factory, c.preset);
        ASSERT_NE (preset, nullptr) << c.preset;
        // The at call throws for an absent key, so a wrong key fails the test instead of being
        // compared with a made-up zero.
        EXPECT_FLOAT_EQ (preset->values.at (c.key), c.value) << c.preset << " " << c.key;
    }
}

TEST (StringsPresets, ALoadNeverTouchesTheMotionTransport)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("strings-empty")));
    // All three are moved away from their defaults of stopped, synced and 120, so a load that
    // reset them would show as well as one that wrote new values.
    set (processor, "motionrun", 1.0f);
    set (processor, "motionsync", 0.0f);
    set (processor, "motiontempo", 90.0f);
    auto& library = processor.presetLibrary();
    // Entries 0, 7, 14 and so on: with 40 factory presets that is at least six loads spread over
    // the list.
    for (int i = 0; i < (int) library.entries.size(); i += 7)
        ASSERT_TRUE (library.load (i));
    EXPECT_TRUE (processor.value (motionrun) > 0.5f);
    EXPECT_FALSE (processor.value (motionsync) > 0.5f);
    EXPECT_FLOAT_EQ (processor.value (motiontempo), 90.0f);
}

TEST (StringsPresets, TheResourceLookupAnswersExactlyItsTwoLists)
{
    // Starts at -1 so that the later 0 must have been written by the lookup: an unknown name gives
    // nullptr and size 0.
    int size = -1;
    EXPECT_NE (findPresetResource ("factorypresetsextra_json", size), nullptr);
    EXPECT_GT (size, 0);
    EXPECT_NE (findPresetResource ("factorypresetsretired_json", size), nullptr);
    EXPECT_EQ (findPresetResource ("factorypresets_json", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (findPresetResource (nullptr, size), nullptr);
}

TEST (StringsPackSearch, OnlyStringsIdsInARootThatOffersThemToQstrings)
{
    const auto first = sampler::fixtures::freshFolder ("strings-first");
    const auto second = sampler::fixtures::freshFolder ("strings-second");
    // Legato lies in both roots and tremolo only in the second. This tests two rules: the first
    // root with a match wins, and a root without one does not end the search.
    writePack (second, "corvane.factory.strings.tremolo");
    writePack (first, "corvane.factory.strings.legato");
    writePack (second, "corvane.factory.strings.legato");
    // A folder that does not offer itself to qstrings is no candidate.
    writePack (first, "corvane.factory.strings.swell");
    // The manifest is read in full here, because opening the output stream below empties the same
    // file.
    auto manifest = nlohmann::json::parse (std::ifstream (first / "corvane.factory.strings.swell/pack.json"));
    manifest["products"] = { "qbrass" };
    std::ofstream (first / "corvane.factory.strings.swell/pack.json") << manifest.dump();

    const std::vector<juce::File> roots { rootOf (first), rootOf (second) };
    EXPECT_EQ (findFactoryPackIn (roots, "corvane.factory.strings.legato"),
               rootOf (first).getChildFile ("corvane.factory.strings.legato"));
    EXPECT_EQ (findFactoryPackIn (roots, "corvane.factory.strings.tremolo"),
               rootOf (second).getChildFile ("corvane.factory.strings.tremolo"));
    EXPECT_EQ (findFactoryPackIn (roots, "corvane.factory.strings.swell"), juce::File());
    // A bare prefix gives an empty File although folders starting with it exist, so the id has to
    // name a whole pack.
    EXPECT_EQ (findFactoryPackIn (roots, "corvane.factory.strings."), juce::File());
    EXPECT_EQ (findFactoryPackIn (roots, "corvane.factory.brass"), juce::File());
    EXPECT_EQ (articulationPackId (4), "corvane.factory.strings.pizzicato");
}

juce::String loadedPack (const Processor& processor)
{
    // Only the folder name is kept, so comparisons do not depend on where the temporary root lies.
    return juce::File (processor.snapshotStatus().packPath).getFileName();
}

/** One block, so the audio thread publishes the articulation it wants. */
void block (Processor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

TEST (StringsArticulations, ChoosingPizzicatoLoadsItsPackAtTheNextTick)
{
    // The list gives the articulations whose packs are present: 1 is sustain, the default and so
    // the pack loaded first, and 4 is pizzicato.
    LoadedStrings s ({ 1, 4 });
    ASSERT_TRUE (s.loaded);
    EXPECT_EQ (loadedPack (*s.strings), "corvane.factory.strings.sustain");
    set (*s.strings, "articulation", 4.0f);
    block (*s.strings);
    s.strings->switchArticulationPack();
    EXPECT_TRUE (waitFor (
        [&] {
            return loadedPack (*s.strings) == "corvane.factory.strings.pizzicato" &&
                   s.strings->isPackInstalled();
        }));
    // After the switch, the state's packPath and the current id have to agree with the pack in the
    // status.
    EXPECT_EQ (
        juce::File (s.strings->parameterState().state.getProperty ("packPath").toString()).getFileName(),
        "corvane.factory.strings.pizzicato");
    EXPECT_EQ (s.strings->currentPackId(), "corvane.factory.strings.pizzicato");
}

TEST (StringsArticulations, APackInstalledLaterIsFoundByTheTimersSearch)
{
    LoadedStrings s ({ 1 });
    ASSERT_TRUE (s.loaded);
    set (*s.strings, "articulation", 5.0f);
    block (*s.strings);
    // Written after the block published its wish and before the tick, so only a search made at the
    // tick can find it. A list of packs gathered at construction would miss it.
    writePack (s.root, "corvane.factory.strings.tremolo");
    s.strings->switchArticulationPack();
    EXPECT_TRUE (waitFor (
        [&] {
            return loadedPack (*s.strings) == "corvane.factory.strings.tremolo" &&
                   s.strings->isPackInstalled();
        }));
}

TEST (StringsArticulations, AMissingPackAsksForTheFirstRootJoinedWithItsId)
{
    LoadedStrings s ({ 1 });
    ASSERT_TRUE (s.loaded);
    set (*s.strings, "articulation", 7.0f);
    block (*s.strings);
    s.strings->switchArticulationPack();
    // No root holds swell, yet the state gets a path: the first root joined with the id. The load
    // for it then ends without a pack, so neither the pending nor the installed flag is set.
    EXPECT_EQ (s.strings->parameterState().state.getProperty ("packPath").toString(),
               rootOf (s.root).getChildFile ("corvane.factory.strings.swell").getFullPathName());
    EXPECT_TRUE (waitFor ([&] { return !s.strings->isLoadPending(); }));
    EXPECT_FALSE (s.strings->isPackInstalled());
}

/** The state of a processor at the articulation with the given pack path. */
juce::MemoryBlock stateWith (const std::filesystem::path& root, int articulationIndex,
                             const juce::String& path)
{
    // The donor's state differs from the defaults only in its articulation; the path is put in
    // afterwards. The binary block is turned into XML for that edit and back again.
    Processor donor (rootOf (sampler::fixtures::freshFolder ("strings-empty")));
    set (donor, "articulation", (float) articulationIndex);
    juce::MemoryBlock state;
    donor.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    xml->setAttribute ("packPath", path);
    state.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    (void) root;
    return state;
}

TEST (StringsArticulations, TheFourRestoreCases)
{
    struct Case
    {
        const char* name;
        int articulationIndex;
        const char* savedPack; ///< a folder name in the root; empty for an empty path
        const char* expected;  ///< the pack loaded after the next block and tick
    };
    // The saved folder name decides. Sustain is a strings id but not the one for articulation 4,
    // so pizzicato replaces it. The name my.own.strings is no strings id, so that pack stays
    // although the articulation has a pack of its own.
    const Case cases[] = {
        { "another articulation's pack switches", 4, "corvane.factory.strings.sustain",
          "corvane.factory.strings.pizzicato" },
        { "a pack that is no strings id stays", 4, "my.own.strings", "my.own.strings" },
        { "an empty path loads the articulation's pack", 4, "", "corvane.factory.strings.pizzicato" },
        { "the articulation's own pack stays", 1, "corvane.factory.strings.sustain",
          "corvane.factory.strings.sustain" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoadedStrings s ({ 1, 4 });
        ASSERT_TRUE (s.loaded);
        writePack (s.root, "my.own.strings");
        const juce::String saved (c.savedPack);
        // An empty name stands for an empty saved path, not for the root folder itself.
        const auto path =
            saved.isEmpty() ? juce::String() : rootOf (s.root).getChildFile (saved).getFullPathName();
        const auto state = stateWith (s.root, c.articulationIndex, path);
        s.strings->setStateInformation (state.getData(), (int) state.getSize());
        // The load begun by the restore has to end first, so that the tick judges a settled state.
        EXPECT_TRUE (waitFor ([&] { return !s.strings->isLoadPending(); }));
        block (*s.strings);
        s.strings->switchArticulationPack();
        EXPECT_TRUE (
            waitFor ([&] { return loadedPack (*s.strings) == c.expected && s.strings->isPackInstalled(); }))
            << loadedPack (*s.strings);
        // A second block and tick must change nothing. Logic that kept switching to and fro could
        // pass the first check but not this one.
        block (*s.strings);
        s.strings->switchArticulationPack();
        EXPECT_TRUE (waitFor ([&] { return !s.strings->isLoadPending(); }));
        EXPECT_EQ (loadedPack (*s.strings), c.expected);
    }
}

TEST (StringsArticulations, AudioBlocksNeverWaitWhileTheTimerSearches)
{
    LoadedStrings s ({ 1 });
    ASSERT_TRUE (s.loaded);
    // Manifests this large keep the search reading for a long while.
    for (const auto* id : { "corvane.factory.strings.legato", "corvane.factory.strings.spiccato" })
    {
        const auto slow = s.root / id;
        std::filesystem::create_directories (slow);
        // The padding makes each manifest about 20 MB, which the search has to read and parse
        // before it can tell whether the pack qualifies.
        const nlohmann::json manifest { { "products", { "qstrings" } },
                                        { "padding", std::string (20000000, 'x') } };
        std::ofstream (slow / "pack.json") << manifest.dump();
    }
    set (*s.strings, "articulation", 0.0f);
    block (*s.strings);

    std::atomic<bool> done { false };
    // No ASSERT may stand between here and the join: its early return would destroy a joinable
    // std::thread, which terminates the program. The lambda also refers to s and done, so both
    // must outlive the thread.
    std::thread search (
        [&]
        {
            s.strings->switchArticulationPack();
            done.store (true);
        });
    // Changing articulations make every block want the pack lock while the search runs.
    int blocks = 0;
    while (!done.load())
    {
        set (*s.strings, "articulation", (float) (2 * (blocks % 2)));
        block (*s.strings);
        ++blocks;
    }
    search.join();
    // A block that waited for the search would take as long as the search, and the loop would end
    // after very few passes.
    EXPECT_GE (blocks, 10);
    // The outcome depends on which articulation was published when the search read it, 0 or 2, so
    // both ids are accepted.
    const auto chosen = s.strings->currentPackId();
    EXPECT_TRUE (chosen == "corvane.factory.strings.legato" || chosen == "corvane.factory.strings.spiccato")
        << chosen;
}

TEST (StringsState, ASavedPackOfAnotherArticulationIsSavedAsTheArticulationsPack)
{
    LoadedStrings s ({ 1, 4 });
    ASSERT_TRUE (s.loaded);
    set (*s.strings, "articulation", 4.0f);
    juce::MemoryBlock state;
    // Neither a block nor a tick has run since the change, so the sustain pack is still loaded.
    // The saved path must name pizzicato all the same, or the state would hold an articulation and
    // a pack that disagree.
    s.strings->getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    EXPECT_EQ (xml->getStringAttribute ("packPath"),
               rootOf (s.root).getChildFile ("corvane.factory.strings.pizzicato").getFullPathName());
}

TEST (StringsState, SavesMotionStepsThePresetNameAndThePack)
{
    LoadedStrings s ({ 1 });
    ASSERT_TRUE (s.loaded);
    EXPECT_TRUE (
        s.strings->motionStepsText().startsWith ("90,22,35,62,25,40,90,22,20,62,30,40,20,90,30,62,"));
    // Edited before the preset is loaded, so the check on the restored value also shows that a
    // load leaves the motion steps alone.
    s.strings->setMotionStep (2, 3, 0.41f);
    auto& library = s.strings->presetLibrary();
    ASSERT_TRUE (library.load (1));
    juce::MemoryBlock state;
    s.strings->getStateInformation (state);

    // A second processor on the same root, so the edited step and the preset name can reach it
    // only through the state block.
    Processor restored (rootOf (s.root));
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (restored.motionStep (2, 3), 0.41f);
    EXPECT_EQ (restored.motionStepsText(), s.strings->motionStepsText());
    EXPECT_EQ (restored.parameterState().state.getProperty ("presetName").toString(), "Solo Cello");
    EXPECT_EQ (juce::File (restored.parameterState().state.getProperty ("packPath").toString()).getFileName(),
               "corvane.factory.strings.sustain");
}

TEST (StringsMotionSteps, OnlyNinetySixValuesRestoreAndANonNumberReadsZero)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("strings-empty")));
    const auto original = processor.motionStepsText();
    EXPECT_TRUE (original.startsWith ("90,22,35,62,25,40,90,22,20,62,30,40,20,90,30,62,70,30,55,30"));
    juce::StringArray values;
    for (int i = 0; i < 96; ++i)
        values.add ("50");
    // The full set is 6 patterns of 16 steps, 96 values. One too few or too many is refused as a
    // whole: the call returns false and the old steps remain, with no partial copy.
    for (const int count : { 95, 97 })
    {
        auto list = values;
        if (count == 95)
            list.remove (0);
        else
            list.add ("10");
        EXPECT_FALSE (processor.restoreMotionSteps (list.joinIntoString (","))) << count;
        EXPECT_EQ (processor.motionStepsText(), original) << count;
    }
    // Value p * 16 + s belongs to step s of pattern p, so these four land in pattern 0 and the
    // last one, 95, is step 15 of pattern 5. Values are percent: 50 reads as 0.5, 250 is held at 1
    // and -4 at 0. Infinity reads as 0 too, not as the maximum.
    values.set (0, "nan");
    values.set (1, "inf");
    values.set (2, "250");
    values.set (3, "-4");
    ASSERT_TRUE (processor.restoreMotionSteps (values.joinIntoString (",")));
    EXPECT_EQ (processor.motionStep (0, 0), 0.0f);
    EXPECT_EQ (processor.motionStep (0, 1), 0.0f);
    EXPECT_EQ (processor.motionStep (0, 2), 1.0f);
    EXPECT_EQ (processor.motionStep (0, 3), 0.0f);
    EXPECT_FLOAT_EQ (processor.motionStep (5, 15), 0.5f);
}

TEST (StringsMotionSteps, EditsClampAndReachTheSavedText)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("strings-empty")));
    // Patterns run from 0 to 5. An index outside is moved to the nearest one, 9 to 5 and -1 to 0,
    // rather than ignored.
    processor.fillMotionPattern (9);
    for (int s = 0; s < 16; ++s)
        EXPECT_FLOAT_EQ (processor.motionStep (5, s), 0.9f);
    processor.clearMotionPattern (-1);
    EXPECT_EQ (processor.motionStep (0, 0), 0.0f);
    // Pattern 0 was just cleared, so the 0.9 at step 13 can only come from the reset. It is the
    // 14th number of the default text, 90.
    processor.resetMotionPattern (0);
    EXPECT_FLOAT_EQ (processor.motionStep (0, 13), 0.9f);
    // Step 40 is held at 15 and level 3.0 at 1.0.
    processor.setMotionStep (1, 40, 3.0f);
    EXPECT_EQ (processor.motionStep (1, 15), 1.0f);
    processor.randomizeMotionPattern (3);
    for (int s = 0; s < 16; ++s)
    {
        const float level = processor.motionStep (3, s);
        // A random step is either silent or between 0.25 and 0.95, so the test accepts both
        // without depending on the draw.
        EXPECT_TRUE (level == 0.0f || (level >= 0.25f && level <= 0.95f)) << level;
    }
    // The state's property must match the current text after the edits, so a copy of the state
    // taken now holds them.
    EXPECT_EQ (processor.parameterState().state.getProperty ("motionSteps").toString(),
               processor.motionStepsText());
}
} // namespace
} // namespace corvane::strings
