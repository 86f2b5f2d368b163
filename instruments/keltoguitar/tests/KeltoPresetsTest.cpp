/*
 * Checks that the preset library and the saved state agree on which preset is selected. Most tests
 * load or edit a preset in one processor, take its state as a binary block, hand that to a second
 * processor and compare the library's current index with the preset name stored in the block. The
 * selection is tracked by index, while the state carries a name, so the tests centre on turning a
 * name back into an index. The thread tests add the rule that parameter values and the saved name
 * follow a restore at once, but the index may move only when the message loop runs.
 */
#include "instruments/keltoguitar/KeltoProcessor.h"
#include "instruments/keltoguitar/tests/KeltoTesting.h"

#include <gtest/gtest.h>

#include <thread>

namespace corvane::keltoguitar
{
namespace
{
using fixtures::plain;
using fixtures::setPlain;
juce::MemoryBlock saved (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::String savedPresetName (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr ? xml->getStringAttribute ("presetName", "<none>") : "<no state>";
}

// The factory flag is part of the key because a user preset may carry a factory preset's name. The
// first match wins, and -1 means there is none.
int indexOf (const presets::PresetLibrary& library, const juce::String& name, bool factory)
{
    for (int i = 0; i < (int) library.entries.size(); ++i)
        if (library.entries[(std::size_t) i].name == name &&
            library.entries[(std::size_t) i].isFactory == factory)
            return i;
    return -1;
}

// Order matters: these are library entries 0 to 4, and tests below load 3 and 4 by number and
// expect "Clean Chime" and "Dusty Strum".
const juce::StringArray builtIn { "Bright Kelto Lead", "Warm Rhythm", "Soft Mi-Solo", "Clean Chime",
                                  "Dusty Strum" };
// These follow as entries 5 to 24, so extras[i - 5] is entry i; "Crunch Lead", for instance, is
// extras[8] and entry 13.
const juce::StringArray extras {
    "Kinshasa Keltoe", "Soukous Sparkle",  "Rumba Rhythm",       "Highlife Lilt",      "Mi-Solo Answer",
    "Octave Mi-Solo",  "Benga Drive",      "Valve Lead Cry",     "Crunch Lead",        "Palm Wine Picking",
    "Township Jive",   "Ghosted Groove",   "Late Night Kelto",   "Studio Dry Kelto",   "Wide Echo Lead",
    "Makossa Bounce",  "Chimurenga Lines", "Warm Octave Rhythm", "Bright Combo Strum", "Dusty Valve Solo"
};
} // namespace

TEST (KeltoPresets, TheLibraryHoldsTheBuiltInThenTheExtraPresetsAndOneRetired)
{
    Processor processor;
    const auto& library = processor.library();
    EXPECT_EQ (library.product, "KeltoGuitar");
    // A lower bound, so entries after the first 25 are allowed; asserted because the loop below
    // indexes without checking.
    ASSERT_GE (library.entries.size(), 25u);
    for (int i = 0; i < 25; ++i)
    {
        const auto& entry = library.entries[(std::size_t) i];
        SCOPED_TRACE (entry.name);
        EXPECT_EQ (entry.name, i < 5 ? builtIn[i] : extras[i - 5]);
        EXPECT_TRUE (entry.isFactory);
        EXPECT_EQ (entry.category, "Kelto");
        // Equal sizes together with the check for each id show that a preset sets the whole list
        // of ids and carries no stray key.
        EXPECT_EQ (entry.values.size(), presetParameterIds().size());
        for (const auto& id : presetParameterIds())
            EXPECT_EQ (entry.values.count (id), 1u) << id;
        EXPECT_FLOAT_EQ (entry.values.at ("division"), 1.0f);
    }
    const auto& kinshasa = library.entries[5].values;
    // Plain parameter values, not normalised ones. Only the ids listed here are compared.
    const std::map<juce::String, float> given {
        { "mode", 2 },    { "pattern", 0 }, { "humanize", 30 }, { "swing", 25 },     { "velocity", 75 },
        { "bite", 60 },   { "body", 50 },   { "tone", 55 },     { "presence", 55 },  { "picking", 60 },
        { "ghosts", 35 }, { "octaves", 0 }, { "delay", 25 },    { "ampModel", 1 },   { "drive", 15 },
        { "space", 30 },  { "air", 45 },    { "dryWet", 70 },   { "source1gain", 0 }
    };
    for (const auto& [id, value] : given)
        EXPECT_FLOAT_EQ (kinshasa.at (id), value) << id;

    ASSERT_EQ (library.retired.size(), 1u);
    EXPECT_EQ (library.retired[0].name, "Soft Mi-Solo");
    EXPECT_TRUE (library.retired[0].replacedBy.isEmpty());
    // The retired entry must equal entry 2 with source1gain put to 0. The whole map is compared
    // exactly, so later changes to entry 2 must be mirrored in the retired one.
    auto expected = library.entries[2].values;
    expected["source1gain"] = 0.0f;
    EXPECT_EQ (library.retired[0].values, expected);
}

TEST (KeltoPresets, ANewInstanceSitsOnTheFirstPresetAtItsValues)
{
    Processor processor;
    auto& library = processor.library();
    EXPECT_EQ (library.current, 0);
    EXPECT_EQ (library.currentName(), "Bright Kelto Lead");
    EXPECT_TRUE (library.parameters.sameValues (library.parameters.capture(), library.entries[0].values));
    EXPECT_EQ (savedPresetName (saved (processor)), "Bright Kelto Lead");
}

TEST (KeltoPresets, ASavedNameIsReselectedWithoutApplyingValues)
{
    struct Case
    {
        const char* name;
        bool edit;
        const char* expected;
    };
    // Edited values fall back to the first factory preset of the name.
    for (const auto& c :
         { Case { "Soft Mi-Solo", true, "Soft Mi-Solo" }, Case { "Dusty Strum", false, "Dusty Strum" },
           Case { "Crunch Lead", true, "Crunch Lead" } })
    {
        SCOPED_TRACE (c.name);
        Processor source;
        ASSERT_TRUE (source.library().load (indexOf (source.library(), c.name, true)));
        // Moves tone off the preset's value, so a comparison of values no longer finds the preset
        // and only the name leads back to it.
        if (c.edit)
            setPlain (source, "tone", 12.0f);
        const auto state = saved (source);
        EXPECT_EQ (savedPresetName (state), c.name);

        Processor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (restored.library().current, indexOf (restored.library(), c.expected, true));
        EXPECT_EQ (restored.library().isEdited(), c.edit);
        // An edited tone of 12 has to survive: reselecting by name must not write the preset's own
        // tone over it.
        EXPECT_NEAR (restored.parameterState().getRawParameterValue ("tone")->load(),
                     source.parameterState().getRawParameterValue ("tone")->load(), 1e-4f);
    }
}

TEST (KeltoPresets, TheRetiredValuesReselectTheRetiredEntry)
{
    Processor source;
    auto& library = source.library();
    // Puts the retired values into the parameters first, because selectMatching below is given the
    // captured values as well as the name, which a factory entry also bears.
    library.parameters.apply (library.retired[0].values);
    ASSERT_TRUE (library.selectMatching ("Soft Mi-Solo", library.parameters.capture()));
    ASSERT_EQ (library.currentRetired, 0);
    const auto state = saved (source);
    EXPECT_EQ (savedPresetName (state), "Soft Mi-Solo");

    Processor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.library().currentRetired, 0);
    // While a retired entry is selected, current holds -1, so code that indexes entries by it must
    // check first.
    EXPECT_EQ (restored.library().current, -1);
}

TEST (KeltoPresets, AMatchingUserPresetWinsOverAFactoryPresetOfTheSameNameThatDoesNot)
{
    Processor source;
    // Makes the user preset's values differ from the factory "Warm Rhythm", so the values can tell
    // the two apart.
    setPlain (source, "drive", 77.0f);
    ASSERT_TRUE (source.library().saveUserPreset ("Warm Rhythm", "User"));
    const int user = indexOf (source.library(), "Warm Rhythm", false);
    ASSERT_GE (user, 0);
    ASSERT_TRUE (source.library().select (user));
    const auto state = saved (source);
    EXPECT_EQ (savedPresetName (state), "Warm Rhythm");

    Processor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // The index is looked up again in the restored library, which has found the user preset
    // without being given it directly.
    EXPECT_EQ (restored.library().current, indexOf (restored.library(), "Warm Rhythm", false));
    // The preset outlives the processor that saved it, so it is removed to keep it out of later
    // tests' libraries.
    EXPECT_TRUE (source.library().deleteUserPreset (user));
}

TEST (KeltoPresets, ARefusedOrNamelessStateKeepsTheSelection)
{
    Processor processor;
    ASSERT_TRUE (processor.library().load (3));
    const char garbage[] = "not a state at all";
    processor.setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_EQ (processor.library().current, 3);

    Processor nameless;
    // Tone 12 serves as a marker: seeing it in the other processor proves the state was accepted
    // even though it names no preset.
    setPlain (nameless, "tone", 12.0f);
    // The temporary blocks live until the end of this full expression, so the data pointer is
    // still valid while the XML is parsed.
    auto xml =
        juce::AudioProcessor::getXmlFromBinary (saved (nameless).getData(), (int) saved (nameless).getSize());
    ASSERT_NE (xml, nullptr);
    xml->removeAttribute ("presetName");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    // Restores from a thread that is not the message thread; the join comes before the checks, so
    // they do not race with it.
    std::thread host ([&] { processor.setStateInformation (block.getData(), (int) block.getSize()); });
    host.join();
    EXPECT_FLOAT_EQ (processor.parameterState().getRawParameterValue ("tone")->load(), 12.0f) << "taken";
    EXPECT_EQ (processor.library().current, 3);
    EXPECT_EQ (savedPresetName (saved (processor)), "Clean Chime");
}

TEST (KeltoPresets, SavingNeverWritesTheLiveParameterTree)
{
    Processor processor;
    // The save has to come before the property check, since writing the name is the step that
    // could have touched the live tree.
    const auto state = saved (processor);
    EXPECT_EQ (savedPresetName (state), "Bright Kelto Lead");
    EXPECT_FALSE (processor.parameterState().state.hasProperty ("presetName"));
}

TEST (KeltoPresets, ARestoreOnAnotherThreadReselectsOnTheMessageThread)
{
    Processor source;
    ASSERT_TRUE (source.library().load (4));
    const auto state = saved (source);

    Processor restored;
    std::thread host ([&] { restored.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    // Checked before the message loop is run, so the name must already come from the restored
    // state and not wait for the library's index.
    EXPECT_EQ (savedPresetName (saved (restored)), "Dusty Strum")
        << "a save at once names the restored preset";
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    // Runs the message loop in 10 ms slices so the queued reselection can happen, and stops once
    // the index is 4 or ten seconds have passed.
    while (restored.library().current != 4 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (restored.library().current, 4);
}

TEST (KeltoPresets, ASaveOnAnotherThreadNamesThePublishedSelection)
{
    Processor processor;
    ASSERT_TRUE (processor.library().load (3));
    // Published on this thread before the saver starts, so the other thread has a name to read
    // without touching the library.
    processor.publishPresetName();
    juce::MemoryBlock state;
    std::thread saver ([&] { processor.getStateInformation (state); });
    saver.join();
    EXPECT_EQ (savedPresetName (state), "Clean Chime");
}
} // namespace corvane::keltoguitar
