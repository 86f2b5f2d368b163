/*
 * Drives SettingsPage by calling its public methods and chips directly, and PageStack by showing
 * plain components as pages. The page reaches its surroundings through a Context, so a test either
 * fills in a few callbacks itself or takes the set that settingsContextFor builds for an editor
 * and its libraries. Opening a folder and rescanning finish in the background, so those tests poll
 * with waitFor, which keeps the message loop turning, and GatedRescan holds a rescan at a known
 * point until it is signalled. The theme, the tooltip flag and the appearance file outlive a page,
 * so they are put back after use.
 */
#include "plugin/settings/SettingsPage.h"
#include "plugin/editor/Appearance.h"
#include "plugin/editor/tests/TestEditor.h"
#include "plugin/presets/tests/PresetFixture.h"
#include "plugin/settings/PageStack.h"

#include "design/tokens/Theme.h"
#include "platform/UserDataFolder.h"

#include <atomic>

namespace corvane::plugin::testing
{
namespace
{
using presets::testing::PresetTest;

/** Runs the message loop until the condition holds or two seconds have passed. */
bool waitFor (const std::function<bool()>& condition)
{
    // 200 turns of 10 ms give the two seconds. The loop has to be pumped rather than slept
    // through, because a result posted to the message thread arrives only while it runs.
    for (int i = 0; i < 200 && !condition(); ++i)
        runMessageLoop (10);
    // Asked once more, so that a condition met during the last turn still counts.
    return condition();
}

/** A rescan job that waits for a go before it reads, and counts its runs and applies. */
struct GatedRescan
{
    // Manual reset: one signal() leaves the gate open, also for a run that reaches it later.
    std::shared_ptr<juce::WaitableEvent> go = std::make_shared<juce::WaitableEvent> (true);
    // The job holds its own references to the gate and the two counters, so a worker that is still
    // running can use them whatever happens to this struct.
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>> (0);
    std::shared_ptr<std::atomic<int>> read = std::make_shared<std::atomic<int>> (0);
    // Not atomic, unlike the counters the worker touches, so the apply step has to run on the
    // thread that reads this.
    int applied = 0;

    // Wraps inner, or stands alone when inner is empty. The apply step it hands back uses this
    // struct directly, so the struct must outlive any page that may still run that step.
    presets::RescanJob job (presets::RescanJob inner = {})
    {
        return [go = go, runs = runs, read = read, inner, this]
        {
            ++*runs;
            // Gives up after five seconds, so a test that ends without signalling does not hold
            // the worker for good.
            go->wait (5000);
            auto apply = inner ? inner() : presets::RescanApply();
            // Counted after inner() has returned: a value of 1 means the reading is done, while
            // the apply step may not have been handed over yet.
            ++*read;
            return presets::RescanApply (
                [this, apply]
                {
                    ++applied;
                    if (apply)
                        apply();
                });
        };
    }
};

class SettingsPageTest : public PresetTest
{
protected:
    void TearDown() override
    {
        // The theme is shared by the whole process; a test that leaves it at 2 would otherwise
        // change the starting point of the next one.
        tokens::setTheme (1);
        removeAppearance();
        PresetTest::TearDown();
    }
};
} // namespace

TEST_F (SettingsPageTest, PaintsWithTheThemesPalette)
{
    // The chips stand 104 pixels apart, but not in theme order: Dark (theme 1) at 182, Dorvik
    // (theme 0) at 286 and Dorvik Dark (theme 2) at 390.
    const struct
    {
        tokens::Theme theme;
        juce::uint32 background, surface, line, selectedFill;
        int selectedChipX; // left edge of the chip of that theme
    } themes[] = {
        { 0, 0xffeeeae3, 0xfff7f4ee, 0xffcbc8c0, 0xffd6e9e3, 286 },
        { 1, 0xff1e2b33, 0xff283943, 0xff40535c, 0xff23534e, 182 },
        { 2, 0xff1e2933, 0xff343e3d, 0xff4e5857, 0xff245149, 390 },
    };
    for (const auto& t : themes)
    {
        SCOPED_TRACE (t.theme);
        tokens::setTheme (t.theme);
        SettingsPage::Context context;
        context.presetFolder = [] { return juce::File ("/presets/qGuitar"); };
        SettingsPage page (context);
        page.setSize (800, 340);
        const auto image = page.createComponentSnapshot (page.getLocalBounds(), true);
        saveArtifact (image, "settings-page-" + juce::String (t.theme));

        // The snapshot is taken at scale 1, so image pixels and page coordinates are the same.
        const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y).getARGB(); };
        EXPECT_EQ (at (5, 5), t.background);
        EXPECT_EQ (at (400, 44), t.line);
        EXPECT_EQ (at (400, 208), t.line);
        EXPECT_EQ (at (187, 266), t.surface); // location box
        EXPECT_EQ (at (t.selectedChipX + 4, 77), t.selectedFill);
        // Theme 1 selects the chip at 182, so the one at 286 is probed there; for themes 0 and 2
        // the chip at 182 is the unselected one.
        EXPECT_EQ (at ((t.theme == 1 ? 286 : 182) + 4, 77), t.surface); // a chip not selected
        EXPECT_TRUE (page.darkChip.isSelected() == (t.theme == 1));
        EXPECT_TRUE (page.dorvikChip.isSelected() == (t.theme == 0));
        EXPECT_TRUE (page.dorvikDarkChip.isSelected() == (t.theme == 2));
        EXPECT_EQ (page.locationText(), "/presets/qGuitar");
    }
}

TEST_F (SettingsPageTest, ScaleFollowsTheEditorsLimits)
{
    TestProduct testProduct (true);
    TestEditor editor (testProduct);
    // Room for 130 % of 1280 × 800 and the margins.
    editor.size.setDisplayAreaSource ([] (const juce::Component&)
                                      { return juce::Rectangle<int> (0, 0, 1712, 1200); });
    auto library = makeLibrary();
    const auto context = settingsContextFor ("qGuitar", *library, editor.size, {}, {});
    // 130 % needs 1664 × 1040, which leaves 48 across and 160 down in the 1712 × 1200 area.
    EXPECT_EQ (context.largestScale(), 130);
    SettingsPage page (context);
    EXPECT_EQ (page.scaleChip.getLabel(), juce::String ("100%  ") + juce::String::charToString (0x2304));
    EXPECT_EQ (page.getTitle(), "qGuitar settings");

    juce::StringArray items;
    const auto menu = SettingsPage::buildScaleMenu (context.largestScale(), context.currentScale());
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text + (it.getItem().isEnabled ? "" : " off") +
                   (it.getItem().isTicked ? " x" : ""));
    // The limit of 130 turns 150 and 200 off but gets no entry of its own, as the list of steps is
    // fixed.
    EXPECT_EQ (items, (juce::StringArray { "75%", "100% x", "125%", "150% off", "200% off" }));

    // Item ids count from 1, so 3 is 125 %, and 1280 × 1.25 gives the width of 1600.
    page.handleScaleMenuResult (3);
    EXPECT_EQ (editor.getWidth(), 1600);
    EXPECT_EQ (page.scaleChip.getLabel(), juce::String ("125%  ") + juce::String::charToString (0x2304));
    // Item 5, 200 %, is disabled in the menu, but the direct call gets past that. The scale stops
    // at 130, and the label shows the scale reached, not the one asked for.
    page.handleScaleMenuResult (5);
    EXPECT_EQ (page.scaleChip.getLabel(), juce::String ("130%  ") + juce::String::charToString (0x2304));
}

TEST_F (SettingsPageTest, AccessibilityTitleFallsBackToSettings)
{
    // With an empty Context the page must check its callbacks before using them, since calling an
    // empty std::function throws. Actions without a callback are disabled and the scale reads 100
    // %.
    SettingsPage page ({});
    EXPECT_EQ (page.getTitle(), "Settings");
    EXPECT_EQ (page.getComponentID(), "app.settings-page");
    EXPECT_FALSE (page.rescanChip.isEnabled());
    EXPECT_FALSE (page.folderChip.isEnabled());
    EXPECT_EQ (page.scaleChip.getLabel(), juce::String ("100%  ") + juce::String::charToString (0x2304));
}

TEST_F (SettingsPageTest, TwoQuickRescansRunOne)
{
    GatedRescan gated;
    SettingsPage::Context context;
    context.rescan = gated.job();
    SettingsPage page (context);
    page.rescanPresets();
    // Comes while the first run is held at the gate. It has to be ignored, not queued: a second
    // run would raise the run counter to 2.
    page.rescanPresets();
    EXPECT_FALSE (page.rescanChip.isEnabled());
    gated.go->signal();
    ASSERT_TRUE (waitFor ([&] { return !page.isRescanning(); }));
    EXPECT_EQ (gated.runs->load(), 1);
    EXPECT_EQ (gated.applied, 1);
    EXPECT_TRUE (page.rescanChip.isEnabled());
}

TEST_F (SettingsPageTest, APageClosedBeforeTheRescanEndsLeavesTheLibrariesAlone)
{
    auto library = makeLibrary();
    auto second = makeLibrary ("qBass-chain");
    TestProduct testProduct (true);
    TestEditor editor (testProduct);
    int completions = 0;
    auto context = settingsContextFor (
        "qBass", *library, editor.size, [&completions] { ++completions; }, {}, second.get());
    writeText (library->folder.getChildFile ("a.cvpreset"),
               R"({"product": "qBass", "name": "A", "values": {"gain": 1}})");
    writeText (second->folder.getChildFile ("b.cvpreset"),
               R"({"product": "qBass-chain", "name": "B", "values": {"gain": 1}})");

    GatedRescan gated;
    // Only the copy gets the gate; the page at the end of the test uses the plain context and
    // needs no signal.
    auto gatedContext = context;
    gatedContext.rescan = gated.job (context.rescan);
    auto page = std::make_unique<SettingsPage> (gatedContext);
    page->rescanPresets();
    // Closes the page while its job is still held at the gate. The job itself carries on and reads
    // both folders; only its result is dropped.
    page.reset();
    gated.go->signal();
    ASSERT_TRUE (waitFor ([&] { return gated.read->load() == 1; }));
    // An apply step delivered by mistake would come through the message loop, so it gets 100 ms to
    // show itself before the zero is checked.
    runMessageLoop (100);
    EXPECT_EQ (gated.runs->load(), 1);
    EXPECT_EQ (gated.applied, 0);
    EXPECT_TRUE (library->entries.empty());
    EXPECT_TRUE (second->entries.empty());

    // With the page still there, both libraries take their presets in, then the completion runs.
    SettingsPage kept (context);
    kept.rescanPresets();
    ASSERT_TRUE (waitFor ([&] { return !kept.isRescanning(); }));
    ASSERT_EQ (library->entries.size(), 1u);
    ASSERT_EQ (second->entries.size(), 1u);
    EXPECT_EQ (second->entries[0].name, "B");
    // The count covers both halves of the test, so it also shows that the closed page's rescan
    // never reached the completion.
    EXPECT_EQ (completions, 1);
}

TEST_F (SettingsPageTest, OpenFolderCreatesAMissingFolder)
{
    const auto folder = root.getChildFile ("missing/qGuitar");
    juce::Array<juce::File> opened;
    SettingsPage::Context context;
    context.presetFolder = [folder] { return folder; };
    context.openFolder = [&opened] (const juce::File& file)
    {
        opened.add (file);
        return true;
    };
    SettingsPage page (context);
    page.openPresetFolder();
    // Ignored while the first call is under way, which is why the array below holds the folder
    // once.
    page.openPresetFolder();
    EXPECT_FALSE (page.folderChip.isEnabled());
    ASSERT_TRUE (waitFor ([&] { return !page.isOpeningFolder(); }));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (opened, juce::Array<juce::File> { folder });
    EXPECT_TRUE (page.folderChip.isEnabled());

    // An empty file is never opened.
    SettingsPage::Context none = context;
    none.presetFolder = [] { return juce::File(); };
    SettingsPage nowhere (none);
    nowhere.openPresetFolder();
    ASSERT_TRUE (waitFor ([&] { return !nowhere.isOpeningFolder(); }));
    // The second page shares the callback that fills this array, so the 1 is the entry left by the
    // first page.
    EXPECT_EQ (opened.size(), 1);
}

TEST_F (SettingsPageTest, ThemeAndTooltipChoicesAreStored)
{
    int themeChanges = 0;
    SettingsPage::Context context;
    context.onThemeChanged = [&themeChanges] { ++themeChanges; };
    SettingsPage page (context);
    page.applyThemeHere (2);
    EXPECT_EQ (tokens::currentTheme(), 2);
    EXPECT_EQ (loadAppearance().theme, 2);
    EXPECT_TRUE (page.dorvikDarkChip.isSelected());
    EXPECT_FALSE (page.darkChip.isSelected());
    EXPECT_EQ (themeChanges, 1);

    ASSERT_TRUE (page.tooltipSwitch.getToggleState());
    // A real click flips the state and then calls onClick; doing both by hand gives the handler
    // the state it expects without any mouse event.
    page.tooltipSwitch.setToggleState (false, juce::dontSendNotification);
    page.tooltipSwitch.onClick();
    EXPECT_FALSE (tooltipsEnabled());
    EXPECT_FALSE (loadAppearance().tooltips);
    page.refresh();
    EXPECT_FALSE (page.tooltipSwitch.getToggleState());
    // The flag is global, and other tests start by expecting the switch to be on.
    setTooltipsEnabled (true);
}

TEST_F (SettingsPageTest, AFailedTooltipSavePutsTheSwitchBack)
{
    SettingsPage page ({});
    ASSERT_TRUE (page.tooltipSwitch.getToggleState());
    // A folder where the appearance file belongs cannot be saved over.
    const auto file = platform::settingsFilePath (platform::appearanceFileOptions());
    // create() makes the missing parents too, which turns the settings file's own path into a
    // directory. The child keeps it from being an empty directory that a plain delete could
    // remove.
    ASSERT_TRUE (file.getChildFile ("keep").create());
    page.tooltipSwitch.setToggleState (false, juce::dontSendNotification);
    page.tooltipSwitch.onClick();
    EXPECT_TRUE (page.tooltipSwitch.getToggleState());
    EXPECT_TRUE (tooltipsEnabled());
    EXPECT_FALSE (saveTooltips (false));
    // A directory with content needs the recursive delete; left behind, it would make later saves
    // fail as well.
    file.deleteRecursively();
}

TEST_F (SettingsPageTest, FactoryLibraryNeedsAWavFileBelowIt)
{
    const auto folder = platform::userDataFolder().getChildFile ("factory-library");
    writeText (folder.getChildFile ("readme.txt"), "no samples");
    // Holds only while no other candidate folder on the machine contains a ".wav" file, as the
    // first match wins.
    EXPECT_EQ (factoryLibraryFolder(), juce::File());
    // The file lies two folders down and has no valid audio content: the name alone decides, and
    // the library folder is returned, not the file's own.
    writeText (folder.getChildFile ("keys/soft/c4.wav"), "RIFF");
    EXPECT_EQ (factoryLibraryFolder(), folder);
    folder.deleteRecursively();
}

TEST (PageStackTest, ShowsPagesOverTheFaceAndBack)
{
    juce::Component host, knob, label;
    host.setSize (400, 300);
    host.addAndMakeVisible (knob);
    host.addChildComponent (label); // hidden already: stays hidden
    PageStack stack (host);
    stack.pageBounds = { 10, 20, 300, 200 };
    int created = 0;
    std::vector<int> changes;
    stack.pages[4].factory = [&created]
    {
        ++created;
        return std::make_unique<juce::Component>();
    };
    stack.pages[5].factory = [] { return std::unique_ptr<juce::Component>(); };
    stack.pageChanged = [&changes] (int id) { changes.push_back (id); };
    stack.setCoveredComponents ({ &knob, &label });

    EXPECT_EQ (stack.find (4), nullptr);
    // None of these three calls changes what is shown: 7 has no factory, the factory of 5 returns
    // null, and 0 closes a page when none is open. So no change is reported.
    stack.show (7);
    stack.show (5);
    stack.show (0);
    EXPECT_TRUE (changes.empty());

    stack.show (4);
    auto* page = stack.find (4);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getParentComponent(), &host);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (10, 20, 300, 200));
    EXPECT_TRUE (page->isVisible());
    EXPECT_FALSE (knob.isVisible());

    // 0 goes back to the face. The page is hidden but kept, and only what the stack itself had
    // hidden comes back, so the label stays hidden.
    stack.show (0);
    EXPECT_FALSE (page->isVisible());
    EXPECT_TRUE (knob.isVisible());
    EXPECT_FALSE (label.isVisible());
    stack.show (4);
    // The second show (4) reused the kept page instead of calling the factory again.
    EXPECT_EQ (created, 1);
    EXPECT_EQ (changes, (std::vector<int> { 4, 0, 4 }));
}
TEST (PageStackTest, CoveredComponentsNamedWhileAPageIsShownHideAtOnce)
{
    juce::Component host, knob, meter, hiddenAlready;
    for (auto* component : { &knob, &meter })
        host.addAndMakeVisible (component);
    host.addChildComponent (hiddenAlready);
    PageStack stack (host);
    stack.pages[1].factory = [] { return std::make_unique<juce::Component>(); };
    stack.show (1);
    stack.setCoveredComponents ({ &knob, &meter, &hiddenAlready });
    EXPECT_FALSE (knob.isVisible());
    EXPECT_FALSE (meter.isVisible());
    // JUCE draws children in order, so the last child is the frontmost.
    EXPECT_EQ (host.getChildComponent (host.getNumChildComponents() - 1), stack.find (1))
        << "the page on top";

    // Naming them again forgets what was hidden: only what is visible then is hidden and comes back.
    meter.setVisible (true);
    // The knob is still hidden from the first call and so is not remembered this time. The meter,
    // made visible again just above, is hidden anew and is the only one that show (0) brings back.
    stack.setCoveredComponents ({ &knob, &meter });
    stack.show (0);
    EXPECT_FALSE (knob.isVisible());
    EXPECT_TRUE (meter.isVisible());
    EXPECT_FALSE (hiddenAlready.isVisible());
}
} // namespace corvane::plugin::testing
