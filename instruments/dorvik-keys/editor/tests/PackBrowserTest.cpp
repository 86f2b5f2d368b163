/*
 * Covers which packs the browser lists, how they are filtered, loaded and marked as favourites,
 * and two things stored or derived beside them: the keyboard span and the waveform peaks. Listing
 * tests write manifest-only folders into the emptied user library before they build an editor,
 * while loading tests use packs that really load. The filtered list holds indices into the full
 * pack list, and the chooser's item ids are one above those indices. Favourites and the span live
 * as properties of the processor's parameter state, so tests seed them before the editor is built
 * and read the corrected values back.
 */
#include "instruments/dorvik-keys/editor/tests/EditorFixtures.h"
#include "instruments/dorvik-keys/tests/KeysHostedPack.h"

namespace corvane::keys
{
namespace
{
using namespace fixtures;
using json = nlohmann::json;

/** A manifest-only folder under the user library: enough for the listing, nothing to play. */
juce::File listingPack (const std::string& folder, json manifest)
{
    const auto dir = userLibrary().getChildFile (folder);
    dir.createDirectory();
    dir.getChildFile ("pack.json").replaceWithText (manifest.dump());
    return dir;
}

// Makes one source per entry of slots; an empty entry leaves the "slot" key out altogether, which
// is how a source without a slot is written.
json manifest (const std::string& id, const std::string& name, std::vector<std::string> slots,
               const std::string& category = "Grand")
{
    // nlohmann::json turns a braced list into an object when each element is a pair starting with
    // a string, and into an array otherwise. So the outer list becomes an object, while {
    // "keyboard" } becomes a one-element array.
    json m { { "id", id },
             { "name", name },
             { "category", category },
             { "requires", { { "views", { "keyboard" } } } } };
    // Set explicitly so that an empty slots list still yields an empty array rather than no
    // "sources" key.
    m["sources"] = json::array();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        json source { { "id", "s" + std::to_string (i) }, { "file", "s.wav" } };
        if (!slots[i].empty())
            source["slot"] = slots[i];
        m["sources"].push_back (source);
    }
    return m;
}

// Maps the filtered indices back to names, in list order, so one joined string checks both content
// and order.
juce::StringArray listedNames (Editor& editor)
{
    juce::StringArray names;
    for (int index : EditorAccess::filteredPacks (editor))
        names.add (EditorAccess::packs (editor)[(size_t) index].name);
    return names;
}

// What counts is the number of distinct slots: a, b, c is refused, while a, a, a is one slot and
// passes, as do two sources without any. A manifest with no "products" key is open to this
// product; one that has the key must name "dorvik". For the repeated id the earlier folder wins,
// so "Two Unslotted" stays and "Repeated Id" goes. Broken JSON drops only its own folder.
TEST (KeysPackBrowser, ListsOnlyKeyboardPacksForThisProductAndEachIdOnce)
{
    CleanLibrary clean;
    listingPack ("a-three-slots", manifest ("p.three", "Three Slots", { "a", "b", "c" }));
    listingPack ("b-unslotted", manifest ("p.two", "Two Unslotted", { "", "" }));
    listingPack ("c-one-slot", manifest ("p.one", "One Slot Three", { "a", "a", "a" }));
    auto noView = manifest ("p.noview", "No View", { "" });
    noView["requires"] = json::object();
    listingPack ("d-no-view", noView);
    auto otherProduct = manifest ("p.other", "Other Product", { "" });
    otherProduct["products"] = { "qkeys" };
    listingPack ("e-other-product", otherProduct);
    auto forUs = manifest ("p.ours", "Ours", { "" });
    forUs["products"] = { "qkeys", "dorvik" };
    listingPack ("f-ours", forUs);
    listingPack ("g-repeat", manifest ("p.two", "Repeated Id", { "" }));
    listingPack ("h-no-sources", manifest ("p.none", "No Sources", {}));
    userLibrary().getChildFile ("i-broken").createDirectory();
    userLibrary().getChildFile ("i-broken/pack.json").replaceWithText ("{ not json");

    Processor processor;
    Editor editor (processor);
    EXPECT_EQ (listedNames (editor).joinIntoString (","), "Two Unslotted,One Slot Three,Ours");
}

TEST (KeysPackBrowser, SearchAndCategoryFilterTheList)
{
    CleanLibrary clean;
    listingPack ("a", manifest ("p.a", "Felt Grand", { "" }, "Grand"));
    listingPack ("b", manifest ("p.b", "Bright Grand", { "" }, "grand"));
    listingPack ("c", manifest ("p.c", "Tine Electric", { "" }, "Electric"));
    Processor processor;
    Editor editor (processor);
    auto& search = get<juce::TextEditor> (editor, "keys.preset.search");
    auto& chooser = get<juce::ComboBox> (editor, "keys.pack.select");

    // Waits for a count, so each step must change the number of listed packs or the wait would
    // pass on the old list. The steps here go 3, 2, 1, 0, 1 and back to 3.
    const auto type = [&] (const juce::String& text, int expectedCount)
    {
        search.setText (text, true);
        return EditorRig::dispatchUntil ([&] { return listedNames (editor).size() == expectedCount; });
    };
    // Search ignores case, whereas the category click that follows compares exactly and so leaves
    // out the pack filed under "grand".
    ASSERT_TRUE (type ("GRAND", 2));
    EXPECT_EQ (listedNames (editor).joinIntoString (","), "Felt Grand,Bright Grand");
    get<pilot::Button> (editor, "keys.category.grand").triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return listedNames (editor).size() == 1; }));
    EXPECT_EQ (listedNames (editor)[0], "Felt Grand") << "\"grand\" is not the \"Grand\" category";
    EXPECT_TRUE (get<pilot::Button> (editor, "keys.category.grand").getToggleState());

    ASSERT_TRUE (type ("organ", 0));
    EXPECT_EQ (chooser.getTextWhenNothingSelected(), "No matching keyboard packs");
    EXPECT_TRUE (get<pilot::Button> (editor, "keys.action.next").isEnabled()) << "presets still step";

    // Clearing the text brings back one pack, not three, because the category filter is still on;
    // the two filters combine.
    ASSERT_TRUE (type ({}, 1));
    editor.toggleCategoryFilter (0);
    EXPECT_EQ (listedNames (editor).size(), 3) << "the active category clicked again clears the filter";
    EXPECT_EQ (chooser.getTextWhenNothingSelected(), "Choose a keyboard pack");
}

TEST (KeysPackBrowser, NoPackLoadedDisablesWhatNeedsOne)
{
    EditorRig rig;
    EXPECT_EQ (rig.get<juce::Label> ("keys.status").getText(), "No instrument loaded");
    EXPECT_EQ (rig.button ("keys.action.browser").getButtonText(), "Choose a preset");
    for (const auto* id : { "keys.pack.unload", "keys.pack.favourite", "keys.layer.0.enabled",
                            "keys.layer.0.gain", "keys.layer.1.enabled", "keys.layer.1.gain" })
        EXPECT_FALSE (find (*rig.editor, id)->isEnabled()) << id;
}

TEST (KeysPackBrowser, LoadingUnloadingAndAFailedLoad)
{
    EditorRig rig;
    const auto pack = writePack (userLibrary().getChildFile ("keys-a"), "test.keys.a");
    // The pack was written after the rig had built its editor, so a new editor is opened to scan
    // the library again.
    rig.open();
    ASSERT_EQ (EditorAccess::packs (*rig.editor).size(), 1u);
    auto& chooser = rig.get<juce::ComboBox> ("keys.pack.select");
    // ComboBox keeps id 0 for "nothing selected", so the first pack has id 1. The synchronous
    // notification makes the load finish before the next line.
    chooser.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (EditorAccess::packPath (*rig.editor), pack.getFullPathName());
    EXPECT_TRUE (rig.button ("keys.pack.unload").isEnabled());
    EXPECT_TRUE (find (*rig.editor, "keys.layer.1.gain")->isEnabled());
    EXPECT_EQ (rig.button ("keys.action.browser").getButtonText(), "Keys")
        << "the pack's name without a preset";

    rig.button ("keys.pack.unload").triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return EditorAccess::packPath (*rig.editor).isEmpty(); }));
    EXPECT_FALSE (find (*rig.editor, "keys.layer.0.gain")->isEnabled());

    // A folder without a pack.json fails to load. The failure opens the browser and shows the
    // processor's own status text, so the user sees the reason next to the list.
    const auto broken = userLibrary().getChildFile ("broken");
    broken.createDirectory();
    EXPECT_FALSE (rig.editor->loadPack (broken.getFullPathName()));
    EXPECT_TRUE (rig.get<juce::Component> ("keys.region.browser").isVisible());
    EXPECT_EQ (rig.get<juce::Label> ("keys.status").getText(), rig.processor->snapshotStatus().statusText);
}

TEST (KeysPackBrowser, APackFromOutsideTheRootsIsListedLastAndSelected)
{
    EditorRig rig;
    writePack (userLibrary().getChildFile ("keys-a"), "test.keys.a");
    const juce::TemporaryFile outside;
    const auto elsewhere = writePack (outside.getFile(), "test.keys.elsewhere");
    // The pack in the user library was also written after the editor opened, yet both are listed,
    // so loadPack() rescans as well as adding the outside folder.
    ASSERT_TRUE (rig.editor->loadPack (elsewhere.getFullPathName()));
    const auto& packs = EditorAccess::packs (*rig.editor);
    ASSERT_EQ (packs.size(), 2u);
    EXPECT_EQ (packs.back().path, elsewhere.getFullPathName());
    // Id 2 is index 1, the last entry.
    EXPECT_EQ (rig.get<juce::ComboBox> ("keys.pack.select").getSelectedId(), 2);
    // TemporaryFile deletes a plain file, not a folder with content, so the pack has to be removed
    // by hand.
    elsewhere.deleteRecursively();
}

TEST (KeysPackBrowser, OpenPackLoadsTheChosenFolderAndIgnoresACancel)
{
    // Answers at once on the calling thread, so openPackChooser() has finished its work when it
    // returns and no message loop is needed. An empty juce::File stands for a cancelled dialog.
    struct Answer : melodic::PackFolderChooser
    {
        juce::File folder;
        void chooseFolder (const juce::String&, const juce::File&,
                           std::function<void (const juce::File&)> done) override
        {
            done (folder);
        }
    };
    EditorRig rig;
    const auto pack = writePack (userLibrary().getChildFile ("keys-a"), "test.keys.a");
    juce::File answer;
    // Captures answer by reference, so the second dialog picks up the folder assigned after the
    // first.
    rig.editor->makeChooser = [&]
    {
        auto a = std::make_unique<Answer>();
        a->folder = answer;
        return a;
    };
    rig.editor->openPackChooser();
    EXPECT_TRUE (EditorAccess::packPath (*rig.editor).isEmpty()) << "a cancelled dialog does nothing";
    answer = pack;
    rig.editor->showBrowser (true);
    rig.editor->openPackChooser();
    EXPECT_EQ (EditorAccess::packPath (*rig.editor), pack.getFullPathName());
    EXPECT_FALSE (rig.get<juce::Component> ("keys.region.browser").isVisible());
}

TEST (KeysFavourites, TheHeartTogglesThePacksKey)
{
    EditorRig rig;
    const auto pack = writePack (userLibrary().getChildFile ("keys-a"), "test.keys.a");
    ASSERT_TRUE (rig.editor->loadPack (pack.getFullPathName()));
    auto& heart = rig.button ("keys.pack.favourite");
    // A ValueTree is a handle to shared data, so this copy sees the properties the editor sets
    // later.
    auto tree = rig.processor->parameterState().state;
    heart.triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return heart.getToggleState(); }));
    EXPECT_EQ (tree.getProperty ("keysFavouritePacks").toString(), "test.keys.a");
    heart.triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return !heart.getToggleState(); }));
    EXPECT_EQ (tree.getProperty ("keysFavouritePacks").toString(), "");
}

// A path that leads to a pack becomes the pack's id; for other entries the last folder name
// remains, with trailing slashes of either kind removed. Empty entries vanish and repeats merge:
// "/no/such/folder/felt//" and "felt" both give "felt", which is kept once.
TEST (KeysFavourites, StoredPathsBecomeKeysOnce)
{
    CleanLibrary clean;
    const auto pack = writePack (userLibrary().getChildFile ("keys-a"), "test.keys.a");
    const struct
    {
        juce::StringArray entries;
        const char* expected;
    } cases[] = {
        { { pack.getFullPathName(), pack.getFullPathName() + "/", "" }, "test.keys.a" },
        { { "/no/such/folder/felt//", "felt", "plain" }, "felt,plain" },
        { { "C:\\packs\\upright\\" }, "upright" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Editor::normaliseFavourites (c.entries).joinIntoString (","), c.expected);

    Processor processor;
    // The stored form is one entry per line. The blank line and the repeated path must both
    // disappear on loading.
    processor.parameterState().state.setProperty (
        "keysFavouritePacks", pack.getFullPathName() + "\n\n" + pack.getFullPathName(), nullptr);
    Editor editor (processor);
    EXPECT_EQ (editor.loadFavouritePacks(), juce::StringArray ("test.keys.a"));
    EXPECT_EQ (processor.parameterState().state.getProperty ("keysFavouritePacks").toString(), "test.keys.a")
        << "written back";
}

TEST (KeysSpan, AStoredSpanIsCheckedAndAChoiceRebuildsTheKeyboard)
{
    CleanLibrary clean;
    Processor processor;
    // 76 is not an offered span, so the editor falls back to 58 and also corrects the stored
    // property.
    processor.parameterState().state.setProperty ("keysKeyboardSpan", 76, nullptr);
    Editor editor (processor);
    auto& span = get<juce::ComboBox> (editor, "keys.setting.keyboard-span");
    EXPECT_EQ (span.getText(), "58 keys");
    EXPECT_EQ ((int) processor.parameterState().state.getProperty ("keysKeyboardSpan"), 58);
    auto& keyboard = EditorAccess::keyboard (editor);
    std::vector<int> released;
    keyboard.onNoteOff = [&] (int note) { released.push_back (note); };
    // The key is held across the rebuild. Its component is about to be replaced and could never
    // send the release itself, so changing the range has to send the note-off.
    keyboard.pressKey (60, 1.0f);
    span.setSelectedId (88, juce::sendNotificationSync);
    EXPECT_EQ (released, std::vector<int> { 60 });
    ASSERT_EQ (keyboard.keys.size(), 88u);
    EXPECT_EQ (keyboard.keys.front()->getTitle(), "A0");
    EXPECT_EQ ((int) processor.parameterState().state.getProperty ("keysKeyboardSpan"), 88);
}

TEST (KeysLayerPeaks, NinetySixPeaksFromTheLayersSample)
{
    EditorRig rig;
    const auto pack =
        writeSinePack (userLibrary().getChildFile ("sine").getFullPathName().toStdString(), "test.sine");
    ASSERT_TRUE (rig.editor->loadPack (juce::String (pack.string())));
    const auto& peaks = EditorAccess::layerPeaks (*rig.editor);
    ASSERT_EQ (peaks[0].size(), 96u);
    ASSERT_EQ (peaks[1].size(), 96u);
    // The sample's first peak is 9000 out of 32768 in 16-bit terms, about 0.275; the tolerance
    // leaves room for the peak falling between sample points.
    EXPECT_NEAR (peaks[0][0], 9000.0f / 32768.0f, 0.02f);
    EXPECT_LT (peaks[0][95], peaks[0][0]) << "the sine decays";
}
} // namespace
} // namespace corvane::keys
