/*
 * Tests the preset library as a whole: filling it from factory lists and user files, selecting,
 * loading, stepping, deleting and naming. Entries form one list with factory presets ahead of user
 * presets, and `current` is an index into it or -1, so changes to the list must move the index
 * along. Retired presets are held apart, with `currentRetired` as their own selection. Selecting
 * only moves the index, while loading also applies the values to the product. The displayed name
 * follows from the selection and the live parameter values together.
 */
#include "plugin/presets/tests/PresetFixture.h"

namespace corvane::presets::testing
{
namespace
{
// Gives the entries used below: Warm at 0 and Bright at 1. Bright alone carries an "extra".
constexpr auto mainList = R"({"presets": [
    {"name": "Warm", "category": "Pads", "values": {"gain": 1, "mix": 20}, "description": "Soft"},
    {"name": "Bright", "category": "Pads", "values": {"gain": 6, "mix": 40}, "extra": {"pack": "p1"}}]})";
// The second entry has no values, which spoils the whole list, the sound "Ok" included.
constexpr auto extraList = R"({"presets": [
    {"name": "Ok", "category": "Keys", "values": {"gain": 2}},
    {"name": "No values", "category": "Keys"}]})";
// The two ways to retire: Old Warm names a successor, Orphan has none.
constexpr auto retiredList = R"({"retired": [
    {"name": "Old Warm", "category": "Pads", "values": {"gain": 3, "mix": 30}, "replacedBy": "Bright"},
    {"name": "Orphan", "category": "Pads", "values": {"gain": 4}}]})";

// Pairs a text with its length without the terminating null, the form in which addFactoryLists
// takes its lists.
std::pair<const char*, int> resource (const char* text)
{
    return { text, (int) std::strlen (text) };
}

std::vector<juce::String> namesOf (const PresetLibrary& library)
{
    std::vector<juce::String> names;
    for (const auto& entry : library.entries)
        names.push_back (entry.name);
    return names;
}
} // namespace

TEST_F (PresetTest, AListWithABadEntryAddsNothingWhileTheOthersLoad)
{
    auto library = makeLibrary();
    // The lists are judged separately. The bad one adds nothing and makes the answer false, but
    // the two entries of the main list and the two retired ones are kept.
    EXPECT_FALSE (
        library->addFactoryLists (resource (mainList), resource (extraList), resource (retiredList)));
    EXPECT_EQ (namesOf (*library), (std::vector<juce::String> { "Warm", "Bright" }));
    EXPECT_EQ (library->retired.size(), 2u);
    EXPECT_TRUE (library->entries[1].extra.isObject());
    EXPECT_TRUE (library->entries[0].extra.isVoid());
    EXPECT_EQ (library->entries[0].description, "Soft");

    const struct
    {
        const char* json;
        bool parses;
    } lists[] = {
        { "not json", false },
        { R"({"presets": {}})", false },
        { R"({"presets": [{"name": "", "values": {"gain": 1}}]})", false },
        { R"({"presets": []})", true },
    };
    // An empty array is a valid list that adds nothing. An object in its place, or an entry with
    // an empty name, is an error.
    for (const auto& list : lists)
        EXPECT_EQ (library->parseFactoryList (list.json), list.parses) << list.json;
    EXPECT_EQ (library->entries.size(), 2u);
    EXPECT_TRUE (library->addFactoryLists ({ nullptr, 0 }, resource (extraList), { "x", 0 }) == false);
    // A null pointer means that there is no such list, whatever size comes with it, and that is no
    // failure.
    EXPECT_TRUE (library->addFactoryLists ({ nullptr, 0 }, { nullptr, 5 }, { nullptr, 0 }));
}

TEST_F (PresetTest, FactoryPresetsStayAheadOfUserPresetsAndTheSelectionFollows)
{
    auto library = makeLibrary();
    ASSERT_TRUE (library->saveUserPreset ("Mine", {}));
    EXPECT_EQ (library->current, 0);
    // Two presets go in ahead of "Mine", so the selection has to move from 0 to 2 to stay on it.
    // Equal names are allowed, and both are kept.
    library->addFactoryPresets ({ factoryPreset ("A", "Pads", 1.0f), factoryPreset ("A", "Pads", 2.0f) });
    EXPECT_EQ (namesOf (*library), (std::vector<juce::String> { "A", "A", "Mine" }));
    EXPECT_EQ (library->current, 2);
    EXPECT_EQ (library->currentName(), "Mine");
}

TEST_F (PresetTest, ResourcesAreFoundByTheirNames)
{
    const auto found = factoryPresetResources (
        [] (const char* name, int& size) -> const char*
        {
            // Only one of the three names is answered. The other two come back as null, which
            // addFactoryLists takes as no list.
            if (juce::String (name) != "factorypresetsretired_json")
                return nullptr;
            size = 4;
            return "{}  ";
        });
    EXPECT_EQ (found.main.first, nullptr);
    EXPECT_EQ (found.extra.first, nullptr);
    EXPECT_EQ (found.retired.second, 4);
}

TEST_F (PresetTest, ARetiredPresetsFavouriteMovesToItsSuccessor)
{
    auto library = makeLibrary();
    ASSERT_TRUE (library->favourites.set ("factory:Old Warm", true));
    // The main list is not loaded here, so the favourite moves by the name in "replacedBy" alone,
    // without "Bright" being among the entries.
    ASSERT_TRUE (library->parseRetiredList (retiredList));
    EXPECT_FALSE (library->favourites.contains ("factory:Old Warm"));
    EXPECT_TRUE (library->favourites.contains ("factory:Bright"));

    // A second store on the same folder shows that the move was also written to disk.
    Favourites fromFile ("qBass", library->folder);
    fromFile.load();
    EXPECT_EQ (fromFile.ids, (std::set<juce::String> { "factory:Bright" }));
}

TEST_F (PresetTest, DeletingUserPresetsKeepsOrClearsTheSelection)
{
    auto library = makeLibrary();
    library->addFactoryPresets ({ factoryPreset ("Factory", "Pads", 1.0f) });
    for (const auto* name : { "One", "Two", "Three" })
        ASSERT_TRUE (library->saveUserPreset (name, {}));
    ASSERT_TRUE (library->toggleFavourite (2)); // "Three" sorts before "Two"
    // The list is now Factory 0, One 1, Three 2, Two 3.
    ASSERT_TRUE (library->select (3));
    ASSERT_EQ (library->selectedName(), "Two");

    EXPECT_TRUE (library->deleteUserPreset (1)); // "One"
    EXPECT_EQ (library->selectedName(), "Two");
    // Removing an entry ahead of the selection shifts "Two" from 3 to 2, and `current` goes with
    // it.
    EXPECT_EQ (library->current, 2);

    EXPECT_TRUE (library->deleteUserPreset (1)); // "Three", the favourite
    // The favourite goes with its preset; if it stayed, a later preset saved as "Three" would
    // start out as a favourite.
    EXPECT_FALSE (library->favourites.contains ("user:Three"));
    EXPECT_EQ (library->selectedName(), "Two");

    EXPECT_TRUE (library->deleteUserPreset (1)); // the current one
    // With its preset gone the selection is cleared, not passed on to a neighbour.
    EXPECT_EQ (library->current, -1);
    EXPECT_EQ (namesOf (*library), (std::vector<juce::String> { "Factory" }));

    // Entry 0 is a factory preset, which cannot be deleted, and 7 is past the end.
    EXPECT_FALSE (library->deleteUserPreset (0));
    EXPECT_FALSE (library->deleteUserPreset (7));
    EXPECT_EQ (library->entries.size(), 1u);
}

TEST_F (PresetTest, NamesFollowTheSelectionAndTheEdits)
{
    auto library = makeLibrary();
    EXPECT_EQ (library->currentName(), "Init");
    // With nothing selected there is nothing to match, so the state counts as edited even though
    // no parameter has moved.
    EXPECT_TRUE (library->isEdited());
    EXPECT_EQ (library->selectedName(), "");

    product.set ("gain", 10.0f);
    ASSERT_TRUE (library->saveUserPreset ("Loud", {}));
    EXPECT_EQ (library->currentName(), "Loud");

    // The tolerance scales with the value: 0.0001 × 10 for gain, 0.0001 for mode at 0.
    const struct
    {
        const char* id;
        float changed;
        const char* expected;
    } cases[] = {
        { "gain", 10.0005f, "Loud" },
        { "gain", 10.002f, "Custom" },
        { "mix", 50.01f, "Custom" },
        { "mode", 1.0f, "Custom" },
    };
    // For mix the tolerance is 0.0001 × 50 = 0.005, so 50.01 is an edit. Putting the value back
    // brings "Loud" back too, so the name depends on the present values and not on whether
    // something was once touched.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto before = product.get (c.id);
        product.set (c.id, c.changed);
        EXPECT_EQ (library->currentName(), c.expected);
        product.set (c.id, before);
        EXPECT_EQ (library->currentName(), "Loud");
    }

    // Parameters outside the library do not count.
    product.set ("other", 0.9f);
    EXPECT_EQ (library->currentName(), "Loud");
}

TEST_F (PresetTest, APresetWithAnUnmanagedIdShowsItsName)
{
    auto library = makeLibrary();
    auto preset = factoryPreset ("Shared", "Pads", 5.0f);
    // One id the product does not have, and one it has but the library does not manage. Neither is
    // applied or compared; if "other" were compared, its 0.5 against the preset's 0.1 would show
    // the preset as edited right after loading.
    preset.values["elsewhere"] = 3.0f;
    preset.values["other"] = 0.1f;
    library->addFactoryPresets ({ preset });
    ASSERT_TRUE (library->load (0));
    EXPECT_FLOAT_EQ (product.get ("gain"), 5.0f);
    EXPECT_FLOAT_EQ (product.get ("other"), 0.5f);
    EXPECT_FALSE (library->isEdited());
    EXPECT_EQ (library->currentName(), "Shared");
}

TEST_F (PresetTest, LoadingAppliesValuesAndHandsOverTheExtra)
{
    auto library = makeLibrary();
    ASSERT_TRUE (library->addFactoryLists (resource (mainList), { nullptr, 0 }, { nullptr, 0 }));
    juce::var received;
    library->onExtra = [&received] (const juce::var& extra) { received = extra; };
    ASSERT_TRUE (library->select (1));
    // Selecting has left gain at its default, which is not Bright's 6, hence the name "Custom".
    EXPECT_FLOAT_EQ (product.get ("gain"), 0.0f);
    EXPECT_EQ (library->currentName(), "Custom");
    ASSERT_TRUE (library->load (1));
    EXPECT_FLOAT_EQ (product.get ("gain"), 6.0f);
    EXPECT_FLOAT_EQ (product.get ("mix"), 40.0f);
    EXPECT_EQ (received["pack"].toString(), "p1");
    EXPECT_EQ (library->currentName(), "Bright");
    // Index 2 is past the end and -1 is before the start. Both calls are refused without
    // disturbing the selection.
    EXPECT_FALSE (library->load (2));
    EXPECT_FALSE (library->select (-1));
    EXPECT_EQ (library->current, 1);
}

TEST_F (PresetTest, StepsLoadThroughTheOrderAndWrap)
{
    auto library = makeLibrary();
    // An empty library has nothing to step to. The empty order passed here stands for the
    // library's own.
    EXPECT_FALSE (library->next ({}));
    library->addFactoryPresets ({ factoryPreset ("A", "Pads", 1.0f), factoryPreset ("B", "Pads", 2.0f),
                                  factoryPreset ("C", "Pads", 3.0f) });

    EXPECT_TRUE (library->next ({}));
    EXPECT_EQ (library->current, 0);
    EXPECT_FLOAT_EQ (product.get ("gain"), 1.0f);
    // From no selection, next goes to the first entry and previous to the last.
    library->current = -1;
    EXPECT_TRUE (library->previous ({}));
    EXPECT_EQ (library->current, 2);
    EXPECT_TRUE (library->next ({}));
    EXPECT_EQ (library->current, 0);

    // The order holds entry indexes. From entry 0, the last in it, next wraps to 2 and then comes
    // to 0 again.
    const std::vector<int> order { 2, 0 };
    EXPECT_TRUE (library->next (order));
    EXPECT_EQ (library->current, 2);
    EXPECT_TRUE (library->next (order));
    EXPECT_EQ (library->current, 0);
    library->select (1); // not in the order
    // Entry 1 has no place in the order, so the step acts as if nothing were selected and previous
    // takes the last item, entry 0.
    EXPECT_TRUE (library->previous (order));
    EXPECT_EQ (library->current, 0);
}

TEST_F (PresetTest, ARetiredSelectionStepsOntoItsSuccessor)
{
    // A step forward from Old Warm lands on its successor, Bright at 1, and a step back on the
    // entry before that, 0. Orphan has no successor and steps as if nothing were selected: forward
    // to the first entry, back to the last.
    const struct
    {
        const char* retiredName;
        int direction;
        int expected;
    } cases[] = {
        { "Old Warm", +1, 1 }, // successor "Bright" itself
        { "Old Warm", -1, 0 }, // the entry before it
        { "Orphan", +1, 0 },
        { "Orphan", -1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.retiredName) + " " + juce::String (c.direction));
        auto library = makeLibrary();
        ASSERT_TRUE (library->addFactoryLists (resource (mainList), { nullptr, 0 }, resource (retiredList)));
        const auto& retiredEntry =
            juce::String (c.retiredName) == "Orphan" ? library->retired[1] : library->retired[0];
        // Orphan gives a value for gain alone, so its match must hold although mix is away from
        // its default.
        product.parameterState().getParameter ("mix")->setValueNotifyingHost (0.0f);
        // A retired preset is restored only when the parameters agree with its values, so they are
        // applied first.
        library->parameters.apply (retiredEntry.values);

        ASSERT_TRUE (library->restoreSelection (c.retiredName));
        EXPECT_EQ (library->current, -1);
        EXPECT_EQ (library->selectedName(), c.retiredName);
        EXPECT_EQ (library->currentName(), c.retiredName);
        ASSERT_TRUE (library->step (c.direction, {}));
        EXPECT_EQ (library->current, c.expected);
        // Reaching a visible entry ends the retired selection, so the two are not set at once.
        EXPECT_EQ (library->currentRetired, -1);
    }
}

TEST_F (PresetTest, RestoringASelectionFallsBackToTheName)
{
    auto library = makeLibrary();
    ASSERT_TRUE (library->addFactoryLists (resource (mainList), { nullptr, 0 }, resource (retiredList)));
    EXPECT_FALSE (library->restoreSelection (""));
    EXPECT_FALSE (library->restoreSelection ("Nothing"));
    // Values differ from "Old Warm": only visible entries are found by name.
    EXPECT_FALSE (library->restoreSelection ("Old Warm"));
    // Bright is found by name although gain is 0 and not 6, and restoring applies nothing, so gain
    // stays there.
    EXPECT_TRUE (library->restoreSelection ("Bright"));
    EXPECT_EQ (library->current, 1);
    EXPECT_FLOAT_EQ (product.get ("gain"), 0.0f);
}

TEST_F (PresetTest, MatchingByNameAndValuesFindsUserPresetsToo)
{
    auto library = makeLibrary();
    product.set ("gain", 7.0f);
    ASSERT_TRUE (library->saveUserPreset ("Mine", {}));
    const int saved = library->current;
    // Cleared because saving had already selected the preset; otherwise the match below would
    // prove nothing.
    library->current = -1;

    auto values = product.managed().capture();
    EXPECT_TRUE (library->selectMatching ("Mine", values));
    EXPECT_EQ (library->current, saved);
    EXPECT_FLOAT_EQ (product.get ("gain"), 7.0f) << "selecting applies nothing";

    library->current = -1;
    values["gain"] = 3.0f;
    // The name still fits but gain is 3 and not 7. Both have to agree here, unlike in
    // restoreSelection, which can fall back to the name.
    EXPECT_FALSE (library->selectMatching ("Mine", values)) << "other values are not that preset";
    EXPECT_EQ (library->current, -1);
}

TEST_F (PresetTest, ARescanJobReadsAwayAndAppliesOnReturn)
{
    auto library = makeLibrary();
    ASSERT_TRUE (library->saveUserPreset ("Kept", {}));
    writeText (library->folder.getChildFile ("New.cvpreset"),
               R"({"product": "qBass", "name": "Added", "values": {"gain": 1}})");
    int completions = 0;
    auto job = library->rescanTask ([&completions] { ++completions; });
    // The work comes in two parts: the job reads the files and returns a second function, and the
    // entries stay as they were until that one is called.
    auto apply = job();
    EXPECT_EQ (library->entries.size(), 1u);
    apply();
    // User presets are ordered by file name, so Kept.cvpreset comes before New.cvpreset. Sorted by
    // the names inside, "Added" would be first.
    EXPECT_EQ (namesOf (*library), (std::vector<juce::String> { "Kept", "Added" }));
    EXPECT_EQ (library->selectedName(), "Kept");
    EXPECT_EQ (completions, 1);
}
} // namespace corvane::presets::testing
