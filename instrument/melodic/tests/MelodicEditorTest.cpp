/*
 * Drives the melodic editor over a real processor, with packs written into the folder it searches.
 * A test writes its packs first and then opens the editor, which lists them; changes made through
 * the processor reach the screen on the next tick. Clicks and typed text travel through the
 * message loop, so those tests run messages until the expected state appears. Closing the editor
 * is tested too, since a held key or an unanswered folder question can outlast it.
 */
#include "instrument/melodic/Editor.h"

#include "instrument/faces/tests/RepaintCounter.h"
#include "instrument/melodic/tests/MelodicFixtures.h"
#include "instrument/shell/ShellDrawing.h"
#include "instrument/shell/tests/ShellTestSupport.h"
#include "platform/UserDataFolder.h"
#include "testing/EditorFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane::melodic
{
namespace
{
namespace palette = mirelo::palette;
using fixtures::TestProduct;

/** Packs written into the sandboxed user factory library, where the editor looks first. */
struct Library
{
    std::filesystem::path root;

    Library()
        : root (platform::userDataFolder().getChildFile ("factory-library").getFullPathName().toStdString())
    {
        // Clears what an interrupted run may have left, which would otherwise turn up in the
        // editor's list.
        std::filesystem::remove_all (root);
        std::filesystem::create_directories (root);
    }
    ~Library() { std::filesystem::remove_all (root); }

    /** A pack of `sources` sources; first keys low .. high; products listed when given. */
    static std::string writeAt (const std::filesystem::path& folder, const std::string& id,
                                std::size_t sources, int low = 0, int high = 127,
                                const nlohmann::json& products = nullptr)
    {
        std::filesystem::create_directories (folder);
        auto manifest = fixtures::manifestOf (id, "Pack " + id, sources, 4800);
        // The range applies to the first region alone; the regions of further sources keep what
        // manifestOf gave them.
        manifest["regions"][0]["keyLow"] = low;
        manifest["regions"][0]["keyHigh"] = high;
        // Null leaves the entry out of the manifest, which is not the same as an empty array: a
        // pack without the entry is shown in every product, one with an empty list in none.
        if (!products.is_null())
            manifest["products"] = products;
        for (std::size_t k = 0; k < sources; ++k)
            fixtures::constantWav (folder / ("src" + std::to_string (k) + ".wav"), 0.25f, 4800);
        const auto text = manifest.dump (2);
        sampler::fixtures::writeFile (folder / "pack.json",
                                      sampler::fixtures::Bytes (text.begin(), text.end()));
        return folder.string();
    }

    std::string write (const std::string& folder, const std::string& id, std::size_t sources = 1, int low = 0,
                       int high = 127, const nlohmann::json& products = nullptr) const
    {
        return writeAt (root / folder, id, sources, low, high, products);
    }
};

/** A test product whose shell has a keyboard, and with sidebar a sidebar of pack folders. */
template <bool sidebar>
class ShellProduct : public Processor
{
public:
    // The id set here is what the editor compares with a pack's list of products.
    ShellProduct()
        : Processor (spec(), 2, 0, nullptr, 2)
    {
        setInstrumentId ("melodictest");
    }
    // Stops the loader while the object is still whole; the base destructor would run after this
    // class is gone.
    ~ShellProduct() override { stopLoader(); }

    // Static because it supplies an argument to the base constructor, before the object itself
    // exists.
    static shell::ShellSpec spec()
    {
        auto s = fixtures::testSpec();
        s.showStrip = true;
        if (sidebar)
        {
            // The two lists pair up by index: the button labelled Keys, index 1, stands for the
            // folder named keys.
            s.categories = { "Strings", "Keys" };
            s.sourceNames = { "strings", "keys" };
            s.showHero = true;
        }
        return s;
    }
};

using Fixture = corvane::testing::EditorFixture<TestProduct, Editor>;

// Keeps just the last part of each path, as the library's location depends on the machine.
std::vector<juce::String> namesOf (const std::vector<juce::String>& folders)
{
    std::vector<juce::String> names;
    for (const auto& folder : folders)
        names.push_back (juce::File (folder).getFileName());
    return names;
}

TEST (MelodicEditor, WithoutAPackShowsTheEmptyInstrument)
{
    // Declared before the fixture, so that the folder exists when the editor first looks and is
    // removed after the editor has gone.
    Library library;
    Fixture f (1280, 800);
    auto& editor = *f.editor;
    EXPECT_EQ (editor.getStatusLabel().getText(), "No instrument loaded");
    EXPECT_EQ (editor.getPackBox().getSelectedId(), 0);
    EXPECT_EQ (editor.getPackBox().getTextWhenNothingSelected(), "Choose an instrument pack");
    EXPECT_TRUE (editor.getShell().getSourceCards()->getSources().empty());
    EXPECT_EQ (editor.getLevelKnob(), nullptr);
    EXPECT_EQ (editor.getShell().getNumPanels(), 3);
    EXPECT_TRUE (f.processor.hasEditor());

    // The first panel's controls: box, buttons and label in the 10-pixel inset.
    const auto& box = editor.getPackBox();
    // The rows follow from the inset: the box runs from 10 to 38, a gap of 8 puts the buttons at
    // 46, and 46 + 28 + 8 puts the label at 82. The second button starts where the first ends, at
    // 10 + 150 = 160.
    EXPECT_EQ (box.getBounds().getTopLeft(), juce::Point<int> (10, 10));
    EXPECT_EQ (box.getHeight(), 28);
    EXPECT_EQ (editor.getOpenButton().getBounds(), juce::Rectangle<int> (10, 46, 150, 28));
    EXPECT_EQ (editor.getUnloadButton().getBounds(), juce::Rectangle<int> (160, 46, 100, 28));
    EXPECT_EQ (editor.getStatusLabel().getY(), 82);
}

TEST (MelodicEditor, ScalesTheShellWithItsSizeWithinItsLimitsAndReopens)
{
    Library library;
    Fixture f (2560, 1600);
    // The scale is measured against 1280 by 800, so twice that size gives 2 and a 64-pixel header
    // becomes 128.
    EXPECT_FLOAT_EQ (f.editor->getShell().getScale(), 2.0f);
    EXPECT_EQ (f.editor->getShell().getHeader().getHeight(), 128);
    f.editor->setSize (1024, 680);
    // The smaller of the two ratios wins: 1024 / 1280 = 0.8 against 680 / 800 = 0.85. The header
    // becomes 64 * 0.8 = 51.2, shown as 51.
    EXPECT_FLOAT_EQ (f.editor->getShell().getScale(), 0.8f);
    EXPECT_EQ (f.editor->getShell().getHeader().getHeight(), 51);
    const auto* limits = f.editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 1024);
    EXPECT_EQ (limits->getMinimumHeight(), 680);
    EXPECT_EQ (limits->getMaximumWidth(), 2560);
    EXPECT_EQ (limits->getMaximumHeight(), 1600);

    // The saved size comes back with the next editor.
    f.editor.reset();
    // Repeated to show that opening an editor does not itself alter the saved size.
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> again (f.processor.createEditor());
        EXPECT_EQ (again->getWidth(), 1024);
        EXPECT_EQ (again->getHeight(), 680);
    }
}

TEST (MelodicEditor, ShowsEachFaceSlotAsACardWithItsKeyRange)
{
    Library library;
    const auto pack = library.write ("ranges", "test.ranges", 2, 40, 64);
    Fixture f (1280, 800);
    f.processor.loadPack (pack);
    // The pack was loaded behind the editor's back; the tick is what makes it notice.
    f.editor->tick();
    const auto& sources = f.editor->getShell().getSourceCards()->getSources();
    ASSERT_EQ (sources.size(), 2u);
    EXPECT_EQ (sources[0].name, "src0");
    // Note 0 is written C-2, so key 40 = 3 * 12 + 4 is E1 and key 64 = 5 * 12 + 4 is E3. The
    // second source keeps the full range, 0 to 127.
    EXPECT_EQ (sources[0].detail, "E1 to E3");
    EXPECT_EQ (sources[1].detail, "C-2 to G8");
    EXPECT_TRUE (sources[0].active);
    EXPECT_EQ (f.editor->getStatusLabel().getText(), "Pack test.ranges");
    EXPECT_EQ (f.editor->getShell().getHeader().getPresetName(), "Pack test.ranges");
    EXPECT_EQ (f.editor->getPackBox().getText(), "Pack test.ranges");
    ASSERT_NE (f.editor->getLevelKnob(), nullptr);
    EXPECT_TRUE (f.editor->getLevelKnob()->isBound());

    // Selecting the second card moves the level knob to its gain; switching its dot off is one
    // host gesture on its switch.
    auto& cards = *f.editor->getShell().getSourceCards();
    corvane::testing::click (cards, cards.cardBounds (1).getCentre().toFloat());
    // A parameter's getValue is normalised to 0 to 1, so it is converted to the knob's own units
    // before comparing.
    EXPECT_DOUBLE_EQ (
        f.editor->getLevelKnob()->getSlider().getValue(),
        f.processor.parameterState()
            .getParameter (sourceGainId (1))
            ->convertFrom0to1 (f.processor.parameterState().getParameter (sourceGainId (1))->getValue()));
    corvane::testing::click (cards, cards.dotBounds (1).getCentre().toFloat());
    // The switch is stored as a float, so a value under 0.5 means off.
    EXPECT_LT (f.processor.parameterState().getRawParameterValue (sourceEnabledId (1))->load(), 0.5f);
    f.editor->tick();
    EXPECT_FALSE (cards.getSources()[1].active);

    // After a theme change, as the suite's theme setting makes one, the controls read on their panel.
    corvane::testing::ScopedTheme scoped (1);
    for (const auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme inTheme (theme);
        f.editor->sendLookAndFeelChange();
        corvane::faces::testing::saveArtifact (corvane::testing::paintInTheme (*f.editor, theme),
                                               "melodic-editor-" + juce::String (tokens::themeId (theme)));
        const auto label = f.editor->getStatusLabel().findColour (juce::Label::textColourId);
        // 4.5 is the contrast that WCAG level AA asks of normal text. The label must reach it on
        // both background colours.
        EXPECT_GE (shell::contrastRatio (label, palette::raised), 4.5) << theme;
        EXPECT_GE (shell::contrastRatio (label, palette::surface), 4.5) << theme;
    }
}

TEST (MelodicEditor, ListsEachPackOnceFromTheUserLibraryFirstAndOnlyThoseForThisProduct)
{
    Library library;
    // Two folders share one id, so just the first by folder name, alpha, is listed.
    library.write ("alpha", "dup");
    library.write ("beta", "dup");
    library.write ("mine", "mine", 1, 0, 127, { "melodictest" });
    library.write ("other", "other", 1, 0, 127, { "someone.else" });
    library.write ("none", "none", 1, 0, 127, nlohmann::json::array());
    library.write ("unreadable", "unreadable");
    // A broken manifest does not hide its folder, but a folder without any pack.json is left out.
    sampler::fixtures::writeFile (library.root / "unreadable" / "pack.json", { '{', 'x' });
    std::filesystem::create_directories (library.root / "no-manifest");

    Fixture f (1280, 800);
    EXPECT_EQ (namesOf (f.editor->knownPackFolders()),
               (std::vector<juce::String> { "alpha", "mine", "unreadable" }));

    // The current pack, found elsewhere with the same id, takes the first one's place.
    const auto elsewhere = sampler::fixtures::freshFolder ("melodic-editor");
    // Written outside the library, so that its place in the list can come only from being the
    // current pack. It shares the id of alpha and takes over that entry, and the count stays at 3.
    const auto current = Library::writeAt (elsewhere / "gamma", "dup", 1);
    ASSERT_TRUE (f.processor.loadPack (current).wasOk());
    f.editor->tick();
    EXPECT_EQ (namesOf (f.editor->knownPackFolders()),
               (std::vector<juce::String> { "gamma", "mine", "unreadable" }));
    EXPECT_EQ (f.editor->getPackBox().getNumItems(), 3);
    EXPECT_EQ (f.editor->getPackBox().getText(), "Pack dup");
    // The library's destructor clears its own folder alone, so this one is removed here.
    std::filesystem::remove_all (elsewhere);
}

TEST (MelodicEditor, UnloadEmptiesTheCardsWithinOneTick)
{
    Library library;
    library.write ("keys", "keys", 2);
    Fixture f (1280, 800);
    auto& box = f.editor->getPackBox();
    ASSERT_EQ (box.getNumItems(), 1);
    // The synchronous notification runs the box's change handler before the call returns, so the
    // cards can be checked on the next line.
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (f.editor->getShell().getSourceCards()->getSources().size(), 2u);

    // triggerClick posts a message instead of calling the handler, so the messages have to run
    // before anything changes.
    f.editor->getUnloadButton().triggerClick();
    corvane::testing::runMessagesUntil (
        [&] { return f.editor->getStatusLabel().getText() == "No instrument loaded"; });
    f.editor->tick();
    EXPECT_EQ (f.editor->getStatusLabel().getText(), "No instrument loaded");
    EXPECT_TRUE (f.editor->getShell().getSourceCards()->getSources().empty());
    EXPECT_EQ (f.editor->getLevelKnob(), nullptr);
}

TEST (MelodicEditor, TheKeyboardPlaysThroughTheProcessorAndClosingReleasesTheHeldKey)
{
    Library library;
    const auto pack = library.write ("keys", "keys");
    corvane::testing::EditorFixture<ShellProduct<false>, Editor> f (1280, 800);
    ASSERT_TRUE (f.processor.loadPack (pack).wasOk());
    f.editor->tick();
    ASSERT_NE (f.editor->getShell().getKeyboard(), nullptr);
    auto& keys = *f.editor->getShell().getKeyboard();
    EXPECT_FALSE (keys.showWheels);
    const auto first = keys.keyLayout().front();
    // Aims at the middle of the key's width, 100 pixels below its top edge.
    corvane::testing::mouseDown (keys, first.bounds().toFloat().getCentre().withY ((float) first.y + 100.0f));
    // A key pressed on screen waits for the next audio block, so isKeyDown changes after a render.
    // The keyboard then lights the key on the following tick.
    fixtures::renderOnce (f.processor, 512);
    EXPECT_TRUE (f.processor.isKeyDown (first.note));
    f.editor->tick();
    EXPECT_TRUE (keys.isKeyLit (first.note));

    f.editor.reset(); // closed with the key held
    // The release sent by the closing editor also needs a block to take effect. Without it the
    // note would go on sounding with nothing left on screen to lift it.
    fixtures::renderOnce (f.processor, 512);
    EXPECT_FALSE (f.processor.isKeyDown (first.note));
}

/** Answers the editor's folder question when the test says so. */
struct HeldChooser : PackFolderChooser
{
    // Keeps a reference to the test's own list, so the callbacks survive the chooser and the
    // editor that made it.
    explicit HeldChooser (std::vector<std::function<void (const juce::File&)>>& answersToKeep)
        : answers (answersToKeep)
    {
    }
    void chooseFolder (const juce::String& title, const juce::File&,
                       std::function<void (const juce::File&)> done) override
    {
        EXPECT_EQ (title, "Open instrument pack");
        answers.push_back (std::move (done));
    }
    std::vector<std::function<void (const juce::File&)>>& answers;
};

TEST (MelodicEditor, AChosenFolderLoadsButAnAnswerAfterTheEditorClosedDoesNothing)
{
    Library library;
    const auto pack = library.write ("keys", "keys");
    std::vector<std::function<void (const juce::File&)>> answers;
    Fixture f (1280, 800);
    f.editor->makeChooser = [&] { return std::make_unique<HeldChooser> (answers); };
    f.editor->getOpenButton().triggerClick();
    // The button's click arrives by message and has to be waited for. The direct calls to
    // choosePackFolder further down ask at once, so their answers are there on the next line.
    corvane::testing::runMessagesUntil ([&] { return !answers.empty(); });
    ASSERT_EQ (answers.size(), 1u);
    answers[0](juce::File (pack));
    EXPECT_EQ (f.processor.snapshotStatus().packPath, juce::String (pack));
    EXPECT_EQ (f.editor->getShell().getSourceCards()->getSources().size(), 1u);

    f.editor->choosePackFolder();
    answers[1](juce::File (pack).getChildFile ("pack.json")); // not a folder: only a refresh
    EXPECT_EQ (f.processor.snapshotStatus().packPath, juce::String (pack));

    f.editor->choosePackFolder();
    f.editor.reset();
    ASSERT_EQ (answers.size(), 3u);
    // The callback outlives the editor and must find out that it is gone before using it. An empty
    // file stands for a cancelled question; the second answer is an existing folder, so a real
    // choice is ignored as well.
    answers[2]({}); // cancelled after the editor went: nothing happens
    answers[2](juce::File (pack).getParentDirectory());
    EXPECT_EQ (f.processor.snapshotStatus().packPath, juce::String (pack));
}

TEST (MelodicEditor, AnIdleEditorDoesNotRepaint)
{
    Library library;
    const auto pack = library.write ("keys", "keys", 2);
    Fixture f (1280, 800);
    ASSERT_TRUE (f.processor.loadPack (pack).wasOk());
    // The first ticks take in the newly loaded pack and may repaint. Counting starts after them,
    // so that any repaint counted comes from a tick with nothing new to show.
    for (int i = 0; i < 3; ++i)
        f.editor->tick();
    shell::testing::RepaintCounter counter (*f.editor);
    for (int i = 0; i < 5; ++i)
        f.editor->tick();
    EXPECT_EQ (counter.repaints(), 0);
}

TEST (MelodicEditor, TheSidebarSearchesAndItsCategoriesLoadTheirFolders)
{
    Library library;
    library.write ("strings", "strings");
    library.write ("keys", "keys");
    library.write ("brass", "brass"); // not one of the categories
    corvane::testing::EditorFixture<ShellProduct<true>, Editor> f (1280, 800);
    auto& editor = *f.editor;
    auto* sidebar = editor.getShell().getSidebar();
    ASSERT_NE (sidebar, nullptr);
    // The folder brass exists but matches no category, so it is not listed. The order follows the
    // folder names, not the categories.
    EXPECT_EQ (namesOf (editor.knownPackFolders()), (std::vector<juce::String> { "keys", "strings" }));
    // -1 means that no category is selected.
    EXPECT_EQ (sidebar->getSelectedCategory(), -1);
    EXPECT_EQ (sidebar->getFooterText(), "No instrument loaded");

    // Passing true makes the field announce the change, which it does through a posted message;
    // the list is filtered once that has run.
    sidebar->getSearchField().setText ("zzz", true);
    corvane::testing::runMessagesUntil ([&] { return editor.getPackBox().getNumItems() == 0; });
    EXPECT_EQ (editor.getPackBox().getNumItems(), 0);
    EXPECT_EQ (editor.getPackBox().getTextWhenNothingSelected(), "No matching pack selected");
    // The search ignores case. The entry shows the folder's name, since the pack has not been
    // loaded.
    sidebar->getSearchField().setText ("STR", true);
    corvane::testing::runMessagesUntil ([&] { return editor.getPackBox().getNumItems() == 1; });
    EXPECT_EQ (editor.getPackBox().getItemText (0), "strings");

    // The filter still holds STR, which does not match keys, yet the category loads its folder:
    // the search narrows the box, not the buttons.
    sidebar->getCategoryButton (1).triggerClick();
    corvane::testing::runMessagesUntil ([&] { return f.processor.isPackInstalled(); });
    EXPECT_EQ (juce::File (f.processor.snapshotStatus().packPath).getFileName(), "keys");
    EXPECT_EQ (sidebar->getSelectedCategory(), 1);
    EXPECT_EQ (sidebar->getFooterText(), "Pack keys");
    // The helper returns the texts it could not find, so an empty result means that both are on
    // screen.
    EXPECT_EQ (
        corvane::testing::textsNotShown (*editor.getShell().getHero(), { "FEATURED PRESET", "Pack keys" }),
        "");
}
} // namespace
} // namespace corvane::melodic
