/*
 * Drives the bass editor and its face as a user and a host would, then checks parameters,
 * component state and painted pixels. A test builds a Processor first, then an Editor or a bare
 * Face on it, either from the shipped layout or from a small JSON layout that isolates one
 * behaviour. Clicks go through the buttons' handlers, and face.tick() or the message loop carries
 * processor changes back to the controls. The colour theme and the installed pack are shared
 * between tests, so a test sets both up before it builds anything that reads them. The processor
 * must outlive the face, which refers to it.
 */
#include "design/tokens/Tokens.h"
#include "instrument/pages/FxRackPage.h"
#include "instruments/qbass/editor/Face.h"
#include "instruments/qbass/editor/tests/FaceTestSupport.h"
#include "instruments/qbass/tests/QBassFixtures.h"
#include "plugin/editor/EditorSize.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::qbass
{
namespace
{
using corvane::testing::allThemes;
using corvane::testing::ScopedTheme;
using fixtures::plainValue;
using fixtures::setPlain;
using fixtures::waitFor;
using namespace facetests;

TEST (QBassEditor, TheWindowKeepsItsProportionsWithinItsLimits)
{
    auto processor = withoutPack();
    // The wanted sizes keep the ratio 933:700. A height of 1400 allows a width of 1866, and a
    // height of 700 allows 933, so the surplus width of 1000 is dropped. Anything smaller stops at
    // 640 x 480.
    const struct
    {
        int width, height, wantedWidth, wantedHeight;
    } cases[] = { { 2000, 2000, 1866, 1400 }, { 100, 100, 640, 480 }, { 1000, 700, 933, 700 } };
    for (const auto& c : cases)
    {
        Editor editor (*processor);
        editor.setSize (c.width, c.height);
        EXPECT_EQ (editor.getWidth(), c.wantedWidth) << c.width << " x " << c.height;
        EXPECT_EQ (editor.getHeight(), c.wantedHeight) << c.width << " x " << c.height;
    }
}

TEST (QBassEditor, AStoredSizeOpensAtTheNearestSizeOfTheRatio)
{
    auto processor = withoutPack();
    const struct
    {
        int width, height, wantedWidth, wantedHeight;
    } cases[] = { { 2000, 1500, 1866, 1400 }, { 500, 400, 640, 480 }, { 1000, 700, 933, 700 } };
    for (const auto& c : cases)
    {
        // The editor reads the stored size while it is being constructed, so both properties must
        // be set before it exists. No setSize call follows, which makes the constructor alone
        // responsible for the result.
        processor->parameterState().state.setProperty ("editorWidth", c.width, nullptr);
        processor->parameterState().state.setProperty ("editorHeight", c.height, nullptr);
        Editor editor (*processor);
        EXPECT_EQ (editor.getWidth(), c.wantedWidth) << c.width << " x " << c.height;
        EXPECT_EQ (editor.getHeight(), c.wantedHeight) << c.width << " x " << c.height;
    }
}

TEST (QBassEditor, TheFaceIsScaledCentredAndMovedByTheLineInTheDorvikThemes)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Editor editor (*processor);
        // The editor applies the stored appearance; the theme under test comes after it.
        tokens::setTheme (theme);
        editor.setSize (1866, 1400);
        // setSize calls resized only when the size really changes, so this explicit call makes
        // sure the transform is worked out under the theme set just above.
        editor.resized();
        const auto t = editor.getFace().getTransform();
        // The face is 1448 x 1086 units and takes the smaller of the two scales. Here the width
        // decides: 1866 / 1448 is about 1.2887, while 1400 / 1086 is about 1.2891. The horizontal
        // centring term below is therefore zero at this size.
        const auto k = std::min (1400.0f / 1086.0f, 1866.0f / 1448.0f);
        const auto line = theme == 1 ? 0.0f : tokens::metric ("--line", {}, 1);
        EXPECT_NEAR (t.mat00, k, 1.0e-5f);
        EXPECT_NEAR (t.mat02, (1866.0f - k * 1448.0f) * 0.5f + line, 1.0e-3f) << "theme " << theme;
        // Vertically there is no centring term: the fraction of a pixel left over at this scale
        // stays at the bottom.
        EXPECT_NEAR (t.mat12, line, 1.0e-3f) << "theme " << theme;
    }
}

TEST (QBassFace, TheShippedLayoutBuildsEveryControlInEveryTheme)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Face face (*processor);
        // These totals pin the shipped layout, so adding or removing a control there means
        // changing them here. The 100 frets are four strings of 25 cells, the open string and
        // frets 1 to 24.
        EXPECT_EQ (face.getRegions().size(), 11u);
        EXPECT_EQ (face.getButtons().size(), 69u);
        EXPECT_EQ (face.getKnobs().size(), 13u);
        EXPECT_EQ (face.getFrets().size(), 100u);
        EXPECT_EQ (face.getTexts().size(), 134);
        EXPECT_NE (face.getCharacterControl(), nullptr);
        ASSERT_EQ (face.getMeterRects().size(), 2u);
        // A control sits in the region holding its centre: Drive in the engine panel.
        auto* drive = knobWithId (face, "qbass.unmapped.drive");
        ASSERT_NE (drive, nullptr);
        EXPECT_EQ (drive->getParentComponent()->getComponentID(), "qbass.region.bass-engine");
    }
}

TEST (QBassFace, PlacementTakesTheFirstRegionHoldingTheCentreElseTheFace)
{
    auto processor = withoutPack();
    // The centre decides, not the overlap. "both" has its centre at 150, 150, inside a and b
    // alike, and goes to a because a is listed first. "none" has its centre at 510, 505, outside
    // both, so the face itself becomes its parent.
    Face face (*processor, layoutOf (R"({"regions": [
        {"id": "a", "bounds": [0, 0, 200, 200]}, {"id": "b", "bounds": [100, 100, 200, 200]}],
      "buttons": [{"id": "both", "bounds": [140, 140, 20, 20]}, {"id": "none", "bounds": [500, 500, 20, 10]},
                  {"id": "edge", "bounds": [190, 20, 20, 20]}]})"));
    const auto& buttons = face.getButtons();
    ASSERT_EQ (buttons.size(), 3u);
    EXPECT_EQ (buttons[0]->getParentComponent()->getComponentID(), "a");
    // Bounds are relative to the parent. Region a starts at 0, 0, so the numbers from the layout
    // come back unchanged.
    EXPECT_EQ (buttons[0]->getBounds(), juce::Rectangle<int> (140, 140, 20, 20));
    EXPECT_EQ (buttons[1]->getParentComponent(), &face);
    EXPECT_EQ (buttons[1]->getBounds(), juce::Rectangle<int> (500, 500, 20, 10));
    // The right edge is outside: centre x 200 of region a belongs to no region.
    EXPECT_EQ (buttons[2]->getParentComponent(), &face);
}

TEST (QBassFace, MetersFollowingOneWellDrawInsideIt)
{
    auto processor = withoutPack();
    ScopedTheme scoped (1);
    // The two meters have their own, different bounds in the layout, yet both are expected to take
    // the well's rectangle less one line on every side. Their level moves within that shared
    // height, so the layout's 50 and 30 must have no effect.
    Face face (*processor, layoutOf (R"({"guides": [
        {"kind": "DIV", "meterWell": true, "bounds": [10, 20, 9, 100]},
        {"kind": "I", "meter": true, "bounds": [11, 60, 7, 50]},
        {"kind": "I", "meter": true, "bounds": [11, 80, 7, 30]}]})"));
    const auto line = tokens::metric ("--line", {}, 0);
    ASSERT_EQ (face.getMeterRects().size(), 2u);
    for (const auto& meter : face.getMeterRects())
        EXPECT_EQ (meter, juce::Rectangle<float> (10 + line, 20 + line, 9 - 2 * line, 100 - 2 * line));
    // The area is the well grown by 2 units on every side: 10 - 2, 20 - 2, 9 + 4 and 100 + 4.
    EXPECT_EQ (face.getMeterArea(), juce::Rectangle<int> (8, 18, 13, 104));
}

TEST (QBassFace, NoCharacterTrackMakesNoCharacterControlAndBrokenLayoutsGiveAnEmptyFace)
{
    auto processor = withoutPack();
    Face withoutTrack (*processor,
                       layoutOf (R"({"guides": [{"kind": "bass-lamp", "bounds": [1, 1, 12, 12]}]})"));
    EXPECT_EQ (withoutTrack.getCharacterControl(), nullptr);

    // Text that is not JSON parses to a void value, so the face is built with no layout at all and
    // must come out empty instead of failing.
    Face broken (*processor, juce::JSON::parse ("this is { not json"));
    EXPECT_TRUE (broken.getButtons().empty());
    EXPECT_TRUE (broken.getKnobs().empty());
    EXPECT_TRUE (broken.getRegions().empty());
    // A snapshot needs a size, and an empty layout places nothing that could give one. The paint
    // count then proves that painting ran with no controls present.
    broken.setBounds (0, 0, 200, 100);
    const auto image = broken.createComponentSnapshot (broken.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (image.isValid());
    EXPECT_GT (broken.paintCount, 0);
}

TEST (QBassFace, AThemeSwitchRebuildsEveryControlAndStopsThePreviewNote)
{
    auto processor = withoutPack();
    ScopedTheme scoped (1);
    Face face (*processor);
    // Kept only to compare addresses. It must not be dereferenced after the switch, because the
    // rebuild replaces the knobs.
    const auto* firstKnob = face.getKnobs().front().get();
    face.startPreviewNote (40);
    EXPECT_EQ (face.getPreviewNote(), 40);
    // Read after the note has started, so that only the theme switch can raise the count. The
    // check asks for more rebuilds, not for exactly one.
    const auto before = face.getRebuildCount();
    tokens::setTheme (0);
    // Setting the theme alone tells the component nothing; this call delivers the change that
    // makes the face rebuild. The preview note has to end with it, as the fret that started it is
    // replaced too, and -1 means that no note is held.
    face.sendLookAndFeelChange();
    EXPECT_EQ (face.getPreviewNote(), -1);
    EXPECT_GT (face.getRebuildCount(), before);
    EXPECT_NE (face.getKnobs().front().get(), firstKnob);
    EXPECT_EQ (face.getKnobs().size(), 13u);
}

TEST (QBassFace, KnobsBindTheirParametersAndReturnToTheirLayoutValue)
{
    auto processor = withoutPack();
    Face face (*processor, layoutOf (R"({"knobs": [
        {"id": "qbass.parameter.output", "caption": "Volume", "bounds": [0, 0, 60, 80], "min": -60, "max": 12, "value": 0},
        {"id": "qbass.unmapped.drive", "caption": "Drive", "bounds": [100, 0, 100, 120], "min": 0, "max": 100, "value": 48},
        {"id": "qbass.unmapped.sparkle", "caption": "Sparkle", "bounds": [200, 0, 60, 80], "min": 0, "max": 100, "value": 5}]})"));
    ASSERT_EQ (face.getKnobs().size(), 3u);
    auto& output = *face.getKnobs()[0];
    auto& drive = *face.getKnobs()[1];
    auto& unmapped = *face.getKnobs()[2];
    // The tooltip is the parameter's name, not the caption: this knob is captioned "Volume" but
    // says "Output". The id does not decide the binding by its prefix either, since
    // "qbass.unmapped.drive" is bound while "qbass.unmapped.sparkle" is not and stays disabled.
    EXPECT_EQ (output.slider.getTooltip(), "Output");
    EXPECT_EQ (drive.slider.getTooltip(), "Drive");
    EXPECT_FALSE (unmapped.slider.isEnabled());
    EXPECT_EQ (unmapped.slider.getTooltip(), "Not connected yet");
    EXPECT_EQ (drive.slider.getComponentID(), "qbass.unmapped.drive.control");

    // A drag is one gesture that moves the parameter.
    face.setBounds (0, 0, 400, 200);
    const auto start = plainValue (*processor, "drive");
    const auto centre = drive.slider.getLocalBounds().getCentre().toFloat();
    {
        corvane::testing::ParameterGestures gestures (*processor);
        corvane::testing::mouseDown (drive.slider, centre);
        // Two drag steps inside one press show that the gesture is opened once and closed once,
        // not once per movement. Dragging upwards raises the value, and the offsets are measured
        // from the point of the press.
        corvane::testing::mouseDrag (drive.slider, centre, centre.translated (0.0f, -30.0f));
        corvane::testing::mouseDrag (drive.slider, centre, centre.translated (0.0f, -60.0f));
        corvane::testing::mouseUp (drive.slider, centre, centre.translated (0.0f, -60.0f));
        EXPECT_GT (plainValue (*processor, "drive"), start + 1.0f);
        EXPECT_EQ (gestures.begun.size(), 1u);
        EXPECT_EQ (gestures.ended.size(), 1u);
    }

    // A double click returns to the layout's value, not the parameter's default of 0.
    corvane::testing::doubleClick (drive.slider, centre);
    // 48 is the "value" in the layout above. The parameter is polled until it comes within 0.2 of
    // it, which leaves room for rounding in the parameter's range.
    EXPECT_TRUE (waitFor ([&] { return std::abs (plainValue (*processor, "drive") - 48.0f) < 0.2f; }))
        << plainValue (*processor, "drive");
}

TEST (QBassFace, TheFavouritesButtonIsEnabledAndTogglesThePackBackAndForth)
{
    auto processor = withPack();
    Face face (*processor);
    auto* favourites = buttonWithRole (face, "Favourites");
    ASSERT_NE (favourites, nullptr);
    EXPECT_TRUE (favourites->isEnabled());
    EXPECT_EQ (favourites->getTooltip(), "Add the loaded pack to your favourites");
    const auto file = processor->favouriteStore().file;
    // Another favourite is stored first, so the file already has content that adding and removing
    // the pack must leave exactly as it was.
    ASSERT_TRUE (processor->favouriteStore().set ("factory:Round Wound", true));
    const auto before = file.loadFileAsString();
    favourites->onClick();
    // Loading again before each check makes the answer come from the file and not from what the
    // store still holds in memory.
    processor->favouriteStore().load();
    EXPECT_TRUE (processor->favouriteStore().contains (Processor::defaultPackFolder));
    favourites->onClick();
    processor->favouriteStore().load();
    EXPECT_FALSE (processor->favouriteStore().contains (Processor::defaultPackFolder));
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST (QBassFace, WithoutAPackTheSourceButtonsAreUnavailable)
{
    auto processor = withoutPack();
    Face face (*processor);
    // Availability is applied by the tick, so the buttons are only checked after one.
    face.tick();
    // The count guards the loop: if no button carried this "unmapped" text, the checks inside
    // would never run and the test would pass without testing anything.
    int sources = 0;
    for (auto& button : face.getButtons())
        if (button->entry["unmapped"] == "Source selection")
        {
            ++sources;
            EXPECT_FALSE (button->isEnabled());
            EXPECT_EQ (button->getTooltip(), "Not available for the loaded sound");
        }
    EXPECT_EQ (sources, 5);
}

TEST (QBassFace, RowsAndTogglesFollowTheirBehaviours)
{
    auto processor = withoutPack();
    Face face (*processor);
    auto* stop = buttonWithRole (face, "Rhythm Stop");
    ASSERT_NE (stop, nullptr);
    EXPECT_FALSE (stop->isSelected());
    // Stopping a rhythm that is not running must not light the button, so Stop acts as a command
    // and does not show the stopped state.
    setPlain (*processor, "seqrun", 0.0f);
    EXPECT_FALSE (stop->isSelected());

    auto* five = buttonWithRole (face, "5 String");
    ASSERT_NE (five, nullptr);
    five->onClick();
    // The click only changes the processor's string count; the tick notices it and rebuilds the
    // board as 5 x 25 = 125 cells.
    face.tick();
    EXPECT_EQ (face.getFrets().size(), 125u);
    // The starting values lie just outside the MIDI range of 0 to 127, so the first note found
    // replaces both.
    int low = 128, high = -1;
    for (auto& fret : face.getFrets())
        if ((int) fret->entry["string"] == 4)
        {
            low = std::min (low, fret->note());
            high = std::max (high, fret->note());
        }
    // Entries count strings from 0, so 4 is the fifth string. Its open note is 23, and fret 24
    // gives 23 + 24 = 47.
    EXPECT_EQ (low, 23);
    EXPECT_EQ (high, 47);
    bool lowB = false;
    for (const auto& text : face.getTexts())
        lowB = lowB || text["id"] == "qbass.text.low-b";
    EXPECT_TRUE (lowB);
    // Looked up again instead of kept from before, since a pointer taken before the tick may
    // belong to a control that the rebuild has replaced.
    buttonWithRole (face, "4 String")->onClick();
    face.tick();
    EXPECT_EQ (face.getFrets().size(), 100u);
}

TEST (QBassFace, AFretPlaysItsNoteWhileHeld)
{
    auto processor = withoutPack();
    Face face (*processor);
    face.setBounds (0, 0, Editor::designWidth, Editor::designHeight);
    Face::Fret* cell = nullptr;
    for (auto& fret : face.getFrets())
        if ((int) fret->entry["string"] == 1 && (int) fret->entry["fret"] == 5)
            cell = fret.get();
    ASSERT_NE (cell, nullptr);
    // The open note of this string is 38, so fret 5 gives 43. The entry counts strings from 0
    // while the name shown to the user counts from 1, hence "String 2" for entry 1.
    EXPECT_EQ (cell->note(), 43);
    EXPECT_EQ (cell->getName(), "String 2, fret 5");
    const auto centre = cell->getLocalBounds().getCentre().toFloat();
    corvane::testing::mouseDown (*cell, centre);
    EXPECT_EQ (face.getPreviewNote(), 43);
    corvane::testing::mouseUp (*cell, centre, centre);
    EXPECT_EQ (face.getPreviewNote(), -1);

    // MIDI-only: nothing sounds.
    buttonWithRole (face, "MIDI In")->onClick();
    corvane::testing::mouseDown (*cell, centre);
    EXPECT_EQ (face.getPreviewNote(), -1);
    corvane::testing::mouseUp (*cell, centre, centre);
    // Leaves MIDI-only mode again; otherwise the next press would start no note and the focus
    // check would prove nothing.
    buttonWithRole (face, "Auto")->onClick();

    // Focus loss mid-press ends the note.
    corvane::testing::mouseDown (*cell, centre);
    EXPECT_EQ (face.getPreviewNote(), 43);
    // Called directly, with no mouse release after it, because a press that loses the focus may
    // never see its release and the note would hang.
    cell->focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (face.getPreviewNote(), -1);
}

TEST (QBassFace, LayoutColoursReadTheirThreeForms)
{
    const auto fallback = juce::Colours::red;
    // Red is the fallback and is opaque, so a transparent result proves that the zero alpha was
    // parsed and not replaced.
    EXPECT_TRUE (parseLayoutColour ("rgba(0, 0, 0, 0)", fallback).isTransparent());
    EXPECT_EQ (parseLayoutColour ("rgb(43, 54, 62)", fallback), juce::Colour (43, 54, 62));
    EXPECT_TRUE (parseLayoutColour ("color(srgb 0.5 0.25 1)", fallback).isOpaque());
    // The bare word is not one of the three forms, so the fallback comes back, even though a fully
    // transparent rgba is accepted.
    EXPECT_EQ (parseLayoutColour ("transparent", fallback), fallback);
    // A rectangle needs four entries and each must be a number. Three entries, or a "4" given as a
    // string, yield the empty rectangle as a whole, not a partly filled one.
    EXPECT_EQ (readRect (juce::JSON::parse ("[1, 2, 3]")), juce::Rectangle<float>());
    EXPECT_EQ (readRect (juce::JSON::parse ("[1, 2, 3, \"4\"]")), juce::Rectangle<float>());
    EXPECT_EQ (readRect (juce::JSON::parse ("[1, 2.5, 3, 4]")),
               juce::Rectangle<float> (1.0f, 2.5f, 3.0f, 4.0f));
    EXPECT_EQ (layoutLength ("13px"), 13.0f);
}

TEST (QBassEditor, ScreenshotsInEveryThemeShowADifferentFace)
{
    auto processor = withoutPack();
    // The folder comes from a macro set by the build. It is created here so that writing the
    // images does not depend on an earlier run.
    const juce::File artifacts (CORVANE_QBASS_ARTIFACTS);
    artifacts.createDirectory();
    std::vector<juce::Colour> corners;
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Editor editor (*processor);
        tokens::setTheme (theme);
        // The editor's constructor built the face under the stored appearance, so the face must
        // rebuild after the theme is set or the picture would mix two themes.
        editor.getFace().sendLookAndFeelChange();
        const auto image = corvane::testing::paintInTheme (editor, theme);
        ASSERT_TRUE (image.isValid());
        // One pixel, at the middle of the width and 40 above the bottom edge, stands for the whole
        // picture when the themes are compared.
        corners.push_back (image.getPixelAt (editor.getWidth() / 2, editor.getHeight() - 40));
        EXPECT_TRUE (corvane::testing::writePng (
            image, artifacts.getChildFile ("face-" + juce::String (tokens::themeId (theme)) + ".png")));
    }
    // Only the first two themes are compared, as a check that switching the theme reaches the
    // pixels at all.
    EXPECT_NE (corners[0], corners[1]);
}
} // namespace
} // namespace corvane::qbass

namespace corvane::qbass
{
namespace
{
TEST (QBassFace, PageTabsShowTheRackAndSettingsAndTheLibraryTabClosesThem)
{
    // The pack is removed before the processor is constructed, so that the processor starts with
    // none to load.
    fixtures::removeDefaultPack();
    Processor processor;
    Editor editor (processor);
    auto& face = editor.getFace();
    auto* fx = buttonWithRole (face, "FX page");
    auto* library = buttonWithRole (face, "", "Library");
    auto* settings = buttonWithRole (face, "Settings");
    ASSERT_NE (fx, nullptr);
    ASSERT_NE (library, nullptr);
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (library->isSelected());

    fx->onClick();
    // Pages are known by number: 3 is the effects rack, 4 the settings, and 0 means that no page
    // covers the face.
    EXPECT_EQ (face.getPageStack().current, 3);
    EXPECT_TRUE (fx->isSelected());
    // The cast checks the type as well as the presence: a different page stored under number 3
    // would give null and stop the test here.
    auto* rack = dynamic_cast<plugin::FxRackPage*> (face.getPageStack().find (3));
    ASSERT_NE (rack, nullptr);
    EXPECT_EQ (rack->selectedStageIndex(), 0);
    EXPECT_EQ (rack->stageSummary (0), "Amount 0%");
    // No cab library is installed in the sandbox.
    EXPECT_EQ (rack->typeNames (3), juce::StringArray ("No cab installed"));
    // The knobs and buttons under the page are hidden while it shows.
    auto* engine = knobWithId (face, "qbass.unmapped.drive")->getParentComponent();
    EXPECT_FALSE (engine->isVisible());

    library->onClick();
    EXPECT_EQ (face.getPageStack().current, 0);
    EXPECT_TRUE (engine->isVisible());
    EXPECT_TRUE (library->isSelected());

    settings->onClick();
    EXPECT_EQ (face.getPageStack().current, 4);
    EXPECT_NE (face.getPageStack().find (4), nullptr);
}
} // namespace
} // namespace corvane::qbass

namespace corvane::qbass
{
namespace
{
/** Keeps the mixer a test opens and records whether the face closed it. */
struct HeldMixer : Face::MixerLauncher
{
    explicit HeldMixer (bool& closedFlag)
        : closed (closedFlag)
    {
    }
    void open (std::unique_ptr<juce::Component> mixer, juce::Component&) override
    {
        // Takes ownership without opening a window, so the test can look into the mixer and no
        // desktop is needed.
        shown = std::move (mixer);
    }
    void close() override
    {
        // The flag is taken before the mixer is released, and it becomes true only if a mixer was
        // open. A close with nothing shown therefore does not count.
        closed = shown != nullptr;
        shown.reset();
    }
    std::unique_ptr<juce::Component> shown;
    // Refers to a variable of the test, because the launcher is destroyed together with the face
    // and a member could not be read afterwards.
    bool& closed;
};

TEST (QBassFace, TheMixerFollowsTheHostAndClosesWithTheFace)
{
    fixtures::removeDefaultPack();
    auto processor = std::make_unique<Processor>();
    bool closed = false;
    auto face = std::make_unique<Face> (*processor);
    auto* launcher = new HeldMixer (closed);
    // The face now owns the launcher. The raw pointer stays usable only until the face is
    // destroyed further down.
    face->mixerLauncher.reset (launcher);
    face->showMixer();
    auto* mixer = dynamic_cast<Face::Mixer*> (launcher->shown.get());
    ASSERT_NE (mixer, nullptr);
    ASSERT_EQ (mixer->toggles.size(), 5u);
    // The toggles follow the order of the sources from 0, so index 1 belongs to source 2.
    EXPECT_EQ (mixer->toggles[1]->getComponentID(), "qbass.parameter.source2enabled.control");
    EXPECT_FALSE (mixer->toggles[1]->getToggleState());

    {
        // A host change moves the toggle and is not written back.
        corvane::testing::ParameterGestures gestures (*processor);
        setPlain (*processor, "source2enabled", 1.0f);
        // The toggle is updated through the message loop, not inside the call that set the
        // parameter, so messages are run until it has moved.
        EXPECT_TRUE (
            corvane::testing::runMessagesUntil ([&] { return mixer->toggles[1]->getToggleState(); }));
        // A toggle that answered the host by writing its new state back would begin a gesture, and
        // the host would take that for a user's edit.
        EXPECT_TRUE (gestures.begun.empty());
    }

    // Closing the editor closes the mixer before the host may delete the processor.
    face.reset();
    // The face's destruction must have closed the mixer, whose toggles are tied to the processor's
    // parameters. Only then may the processor go, as it does on the next line.
    EXPECT_TRUE (closed);
    processor.reset();
}
} // namespace
} // namespace corvane::qbass

namespace corvane::qbass
{
namespace
{
/** The item texts of a menu, with "*" after a ticked one and "-" after a disabled one. */
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators carry no choice, so they are left out and the list lines up with what a user
        // can pick.
        if (item.isSeparator)
            continue;
        // The marks are added in this order, so a ticked item reads "1/32*", a disabled one
        // "Undo-", and one that is both would end in "*-".
        items.add (item.text + (item.isTicked ? "*" : "") + (item.isEnabled ? "" : "-"));
    }
    return items;
}

// Answers at once with an empty file, which is how a cancelled chooser reports back, and counts
// how often it was asked.
struct CancelledChooser : Face::FolderChooser
{
    void choose (std::function<void (const juce::File&)> done) override
    {
        ++asked;
        done ({});
    }
    int asked = 0;
};

TEST (QBassFace, MenusTickTheirCurrentChoiceAndActOnTheirAnswer)
{
    fixtures::removeDefaultPack();
    Processor processor;
    Face face (processor);

    setPlain (processor, "seqrate", 3.0f);
    EXPECT_EQ (itemsOf (face.rateMenu().menu), juce::StringArray ({ "1/4", "1/8", "1/16", "1/32*" }));
    // Answers are item numbers from 1 while the parameter counts from 0, so answer 2 picks "1/8"
    // and stores 1. Answer 0 is left free for a menu that was dismissed, as is usual for JUCE
    // menus.
    face.rateMenu().answer (2);
    EXPECT_NEAR (plainValue (processor, "seqrate"), 1.0f, 1.0e-4f);
    // The menu is asked for again because its ticks are set when it is built; the one fetched
    // earlier would still show "1/32" ticked.
    EXPECT_EQ (itemsOf (face.rateMenu().menu), juce::StringArray ({ "1/4", "1/8*", "1/16", "1/32" }));

    const auto options = itemsOf (face.presetOptionsMenu().menu);
    EXPECT_TRUE (options.contains ("Undo-")) << options.joinIntoString (", ");
    EXPECT_TRUE (options.contains ("Compare A*")) << options.joinIntoString (", ");

    // Item 1 clears the rhythm, and all sixteen steps must then read 0, whatever pattern the
    // processor started with.
    face.rhythmOptionsMenu().answer (1);
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ (processor.rhythmCell (step), 0) << "Clear leaves step " << step;

    // Without a cab library the cabinet selector has only its own entry.
    processor.setAmpTab (1);
    // The selector offers just what the processor lists for this tab. The tab has to be set first,
    // because the menu is built for the current one.
    EXPECT_EQ (itemsOf (face.selectorMenu().menu).size(), processor.ampTabItems().size());
}

TEST (QBassFace, CancellingTheFolderChooserKeepsThePackAndLateAnswersDoNothing)
{
    auto processor = withPack();
    // Held as a separate value, so the comparison after the cancelled choice is with the path as
    // it was before the click.
    const auto path = processor->snapshotStatus().packPath;
    auto face = std::make_unique<Face> (*processor);
    auto* chooser = new CancelledChooser();
    face->folderChooser.reset (chooser);
    std::vector<plugin::MenuWithAnswer> shown;
    // Replaces the step that would show a menu on screen. The menu is kept with its answer
    // function, so the test can pick an item whenever it likes.
    face->menuShower = [&shown] (plugin::MenuWithAnswer m) { shown.push_back (std::move (m)); };

    buttonWithRole (*face, "", "Library")->onClick();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (itemsOf (shown[0].menu), juce::StringArray ({ "Load instrument pack", "Source mixer" }));
    // Item 1 is "Load instrument pack". It asks the chooser once, and the empty file that comes
    // back must not unload or replace the current pack.
    shown[0].answer (1);
    EXPECT_EQ (chooser->asked, 1);
    EXPECT_EQ (processor->snapshotStatus().packPath, path);

    // A menu answered after the face closed touches nothing.
    auto rate = face->rateMenu();
    const auto before = plainValue (*processor, "seqrate");
    face.reset();
    // Answer 4 would choose "1/32" while the face existed. Menus answer asynchronously, so the
    // function has to notice that its face is gone and not touch it.
    rate.answer (4);
    EXPECT_EQ (plainValue (*processor, "seqrate"), before);
}

TEST (QBassFace, TheSearchBoxFiltersPresetNamesTrimmedAndInAnyCase)
{
    fixtures::removeDefaultPack();
    Processor processor;
    Face face (processor);
    const auto all = face.getVisibleRows().size();
    // Enough presets must exist for the filter to be able to shorten the list; otherwise the wait
    // below could not succeed.
    ASSERT_GT (all, 3u);
    // The spaces and capitals are deliberate: the result must equal the library's own match for
    // plain "bass". The second argument asks for the change notification, without which the filter
    // would not run.
    face.getSearchBox().setText (" BASS ", true);
    EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return face.getVisibleRows().size() < all; }));
    const auto& rows = face.getVisibleRows();
    EXPECT_EQ (rows, processor.presetLibrary().presetsMatching ({}, "bass"));
    // The rows hold indices into the library's entries, not positions on screen, so each one can
    // be looked up directly.
    for (auto index : rows)
        EXPECT_TRUE (processor.presetLibrary().entries[(size_t) index].name.containsIgnoreCase ("bass"));

    // A row past the matches is disabled once the timer has looked.
    face.getSearchBox().setText ("zzzz-no-such-preset", true);
    EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return face.getVisibleRows().empty(); }));
    face.tick();
    // Buttons that are not preset rows have a negative presetRow and are skipped. With no match
    // left, every row is past the end of the list and must be disabled.
    for (auto& button : face.getButtons())
        if (button->presetRow >= 0)
        {
            EXPECT_FALSE (button->isEnabled());
            EXPECT_EQ (button->getTooltip(), "Not available for the loaded sound");
        }
}

/** Counts the face's repaint requests, its own and its children's, without a window. */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (int& counter)
        : count (counter)
    {
    }
    // Draws nothing, since only the requests matter here.
    void paint (juce::Graphics&) override {}
    // JUCE asks the cached image whenever its component or a child of it is repainted. Returning
    // true lets the request continue as usual, so the counter watches without swallowing anything.
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
    int& count;
};

TEST (QBassFace, AnIdleFaceDoesNotRepaint)
{
    fixtures::removeDefaultPack();
    Processor processor;
    Face face (processor);
    face.setBounds (0, 0, Editor::designWidth, Editor::designHeight);
    // JUCE drops repaint requests for an invisible component, so without this the counter would
    // stay at 0.
    face.setVisible (true);
    int requests = 0;
    // The component takes ownership of the counter object; the number itself stays in the test.
    face.setCachedComponentImage (new RepaintCounter (requests));
    // The first tick brings the controls into line with the processor and may change many of them.
    // Only from the second tick on is the face idle.
    face.tick();
    EXPECT_GT (requests, 0) << "the first pass paints the face";
    const auto afterFirst = requests;
    for (int i = 0; i < 5; ++i)
        face.tick();
    // Not one request may be added by five ticks without a change. A control that sets its state
    // again on each tick, changed or not, would show up here.
    EXPECT_EQ (requests, afterFirst);
    // A change it shows does repaint.
    setPlain (processor, "drive", 70.0f);
    face.tick();
    EXPECT_GT (requests, afterFirst);
}
} // namespace
} // namespace corvane::qbass

namespace corvane::qbass
{
namespace
{
TEST (QBassFacePainting, TheBackdropRendersOncePerStateAndAgainForAFractionalMove)
{
    fixtures::removeDefaultPack();
    Processor processor;
    ScopedTheme scoped (1);
    juce::Component parent;
    // The parent is 2 units larger each way, so the face still lies wholly inside the snapshot
    // once it has been moved by half a unit.
    parent.setSize (Editor::designWidth + 2, Editor::designHeight + 2);
    Face face (processor);
    face.setBounds (0, 0, Editor::designWidth, Editor::designHeight);
    parent.addAndMakeVisible (face);
    const auto snapshot = [&]
    { return parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f); };
    // The parent is painted, not the face, because only then does the face's transform take part
    // in the drawing.
    snapshot();
    EXPECT_EQ (face.backdrop.renders, 1);
    snapshot();
    EXPECT_EQ (face.backdrop.renders, 1);
    // Half a pixel shifts every edge relative to the device pixels, so the cached backdrop no
    // longer fits. The two snapshots that follow must cost one render between them: the first
    // renders, the second reuses it.
    face.setTransform (juce::AffineTransform::translation (0.5f, 0.0f));
    snapshot();
    snapshot();
    EXPECT_EQ (face.backdrop.renders, 2);
    // The changed value is part of the state the backdrop was drawn for, so the next paint renders
    // it again. No tick is needed in between.
    setPlain (processor, "drive", 70.0f);
    snapshot();
    EXPECT_EQ (face.backdrop.renders, 3);
}

TEST (QBassFacePainting, AMetersTopLandsOnADevicePixelAtEveryWindowSize)
{
    // Scaled into the window, the lit top would otherwise blend into the well on a pixel row.
    fixtures::removeDefaultPack();
    Processor processor;
    fixtures::prepareOffline (processor);
    fixtures::render (processor, 2048, { { juce::MidiMessage::noteOn (1, 45, (juce::uint8) 120), 0 } });
    // A level above 0.05 guarantees a lit bar well up the meter. On a scale of 48 dB, 0.05 is -26
    // dB, or about 46 percent of the height.
    ASSERT_GT (processor.meterLevel (0), 0.05f);
    for (const auto width : { 640, 933, 1866 })
        for (auto theme : allThemes)
        {
            ScopedTheme scoped (theme);
            Editor editor (processor);
            tokens::setTheme (theme);
            editor.getFace().sendLookAndFeelChange();
            // Integer division gives the heights 480, 700 and 1400 for the three widths, which are
            // sizes of the editor's own ratio, so the editor has no reason to change them.
            editor.setSize (width, width * 700 / 933);
            const auto image = corvane::testing::paintInTheme (editor, theme);
            auto& face = editor.getFace();
            const auto layer = theme == 1 ? 0 : 1;
            const auto well = tokens::colour ("--plugin-display-well", layer);
            const auto band = tokens::colour ("--plugin-band-low", layer);
            const auto r = face.getMeterRects()[0];
            // The meter's rectangle is in face units and the image is of the whole editor, so the
            // face's transform takes one into the other.
            const auto column = r.getCentre().transformedBy (face.getTransform()).toInt().x;
            // Two pixels below the top, past the well's edge, where a blended pixel could be
            // mistaken for the start of the bar.
            const auto from = r.getTopLeft().transformedBy (face.getTransform()).toInt().y + 2;
            // Walks down to the first pixel that is not the well. That pixel must already have the
            // full band colour: a top that fell between two pixel rows would show a mixture, which
            // matches neither colour.
            int y = from;
            while (y < image.getHeight() && distance (image.getPixelAt (column, y), well) <= 3)
                ++y;
            // Reaching the bottom means that no lit pixel was found. Stopping here also keeps the
            // read below inside the image.
            ASSERT_LT (y, image.getHeight()) << width;
            EXPECT_LE (distance (image.getPixelAt (column, y), band), 3)
                << width << " theme " << theme << " row " << y;
        }
}

TEST (QBassFacePainting, MetersLightSegmentsUpToTheirLevelAndReachTheWellsFloor)
{
    fixtures::removeDefaultPack();
    Processor processor;
    fixtures::prepareOffline (processor);
    // The silent pass has to come first, because both passes share one processor and its meter
    // would still hold the note's level.
    for (bool sounding : { false, true })
    {
        if (sounding)
            fixtures::render (processor, 2048,
                              { { juce::MidiMessage::noteOn (1, 45, (juce::uint8) 120), 0 } });
        for (auto theme : allThemes)
        {
            ScopedTheme scoped (theme);
            Face face (processor);
            face.setBounds (0, 0, Editor::designWidth, Editor::designHeight);
            const auto image = face.createComponentSnapshot (face.getLocalBounds(), true, 1.0f);
            ASSERT_EQ (face.getMeterRects().size(), 2u);
            const auto layer = theme == 1 ? 0 : 1;
            const auto well = tokens::colour ("--plugin-display-well", layer);
            const auto band = tokens::colour ("--plugin-band-low", layer);
            const auto r = face.getMeterRects()[0];
            const int x = (int) r.getCentreX();
            const auto level = processor.meterLevel (0);
            // The meter covers 48 dB: full scale is 1 and -48 dB or less is 0. A level of 0.1 is
            // -20 dB, which gives (-20 + 48) / 48, about 0.58. Zero is handled apart because it
            // has no logarithm.
            const auto p =
                level > 0.0f ? juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (level) + 48.0f) / 48.0f) : 0.0f;
            if (!sounding)
            {
                // One unit is taken off each side to leave out the edge. Inside it every pixel
                // must be bare well, so not even a single segment may be lit in silence.
                const auto inner = r.toNearestInt().reduced (1);
                EXPECT_EQ (corvane::testing::pixelsNear (image, inner, well, 3),
                           inner.getWidth() * inner.getHeight())
                    << "theme " << theme;
                continue;
            }
            // The bar must be tall enough for the samples below, the last of which lies 7 rows
            // under its top.
            ASSERT_GT (p, 0.3f) << level;
            // The level fills from the bottom, so the top lies (1 - p) of the height below the
            // upper edge. With p = 0.58 and a height of 100 that is 42 units down.
            const int top = juce::roundToInt (r.getY() + (1.0f - p) * r.getHeight());
            // The four samples step through the pattern from the top of the bar: 2 rows above it
            // is unlit, 1 below is in a segment, 4 below in the gap and 7 below in the next
            // segment.
            EXPECT_LE (distance (image.getPixelAt (x, top - 2), well), 3)
                << "above the level, theme " << theme;
            EXPECT_LE (distance (image.getPixelAt (x, top + 1), band), 3) << "a segment, theme " << theme;
            EXPECT_LE (distance (image.getPixelAt (x, top + 4), well), 3) << "its gap, theme " << theme;
            EXPECT_LE (distance (image.getPixelAt (x, top + 7), band), 3) << "the next, theme " << theme;
            // The bar stands on the well's floor: most of its lowest six rows are lit.
            int lit = 0;
            for (int y = (int) r.getBottom() - 6; y < (int) r.getBottom(); ++y)
                lit += distance (image.getPixelAt (x, y), band) <= 3 ? 1 : 0;
            // Three of six rows are enough, because a gap between segments may fall within them.
            EXPECT_GE (lit, 3) << "theme " << theme;
        }
    }
}
} // namespace
} // namespace corvane::qbass

namespace corvane::qbass
{
namespace
{
TEST (QBassFaceWiring, APresetRowLoadsLeftOfItsStarZoneAndTogglesTheStarInIt)
{
    fixtures::removeDefaultPack();
    Processor processor;
    Face face (processor);
    face.setBounds (0, 0, Editor::designWidth, Editor::designHeight);
    Face::DrawingButton* row = nullptr;
    for (auto& button : face.getButtons())
        if (button->presetRow == 2)
            row = button.get();
    ASSERT_NE (row, nullptr);
    // A row's number is its place in the visible list; the list turns it into the preset's index
    // in the library.
    const auto preset = face.getVisibleRows()[2];
    auto& library = processor.presetLibrary();
    const auto y = (float) row->getHeight() * 0.5f;

    // The two click positions are one unit apart, on either side of the border of the star zone.
    // At 44 units from the right edge the click loads the preset and must leave the star alone; at
    // 43 it belongs to the star.
    corvane::testing::click (*row, { (float) row->getWidth() - 44.0f, y });
    EXPECT_EQ (library.current, preset);
    EXPECT_FALSE (library.isFavourite (preset));
    EXPECT_TRUE (row->isSelected());

    corvane::testing::click (*row, { (float) row->getWidth() - 43.0f, y });
    EXPECT_TRUE (library.isFavourite (preset));
    corvane::testing::click (*row, { (float) row->getWidth() - 43.0f, y });
    EXPECT_FALSE (library.isFavourite (preset));
}

TEST (QBassFaceWiring, AutoStopsASoundingPreviewBeforeTheInputModeChanges)
{
    fixtures::removeDefaultPack();
    Processor processor;
    Face face (processor);
    buttonWithRole (face, "MIDI In")->onClick();
    EXPECT_TRUE (processor.midiOnly());
    EXPECT_TRUE (buttonWithRole (face, "MIDI In")->isSelected());
    // MIDI-only mode would refuse the preview note, so the mode is left before the note is
    // started.
    buttonWithRole (face, "Auto")->onClick();
    face.startPreviewNote (45);
    ASSERT_EQ (face.getPreviewNote(), 45);
    // The mode is already Auto, so this click changes nothing about the input, yet it must still
    // stop the note.
    buttonWithRole (face, "Auto")->onClick();
    EXPECT_EQ (face.getPreviewNote(), -1);
    EXPECT_FALSE (processor.midiOnly());
    // A compare button not named "A" is slot B.
    buttonWithRole (face, "A/B compare", "B")->onClick();
    // Slots count from 0, so 1 is the second one.
    EXPECT_EQ (face.getCompare().activeSlot(), 1);
}
} // namespace
} // namespace corvane::qbass

namespace corvane::qbass
{
namespace
{
TEST (QBassFret, SpacePlaysTheCellAndItsReleaseStopsIt)
{
    fixtures::removeDefaultPack();
    Processor processor;
    Face face (processor);
    // The cell is arbitrary: the expected note is read from the cell itself, not written out here.
    auto& cell = *face.getFrets()[7];
    EXPECT_TRUE (cell.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (face.getPreviewNote(), cell.note());
    // Tells the cell directly that a key has gone up, as a release would. The note must end here,
    // since keyPressed has no matching call for the release.
    cell.keyStateChanged (false);
    EXPECT_EQ (face.getPreviewNote(), -1);
}

TEST (QBassFret, AHostNoteLightsEveryCellOfThatNote)
{
    auto bass = withPack();
    auto& processor = *bass;
    Face face (processor);
    // The note comes in through the audio callback, as from a host, and not from the face. isLit
    // is then read without a tick.
    fixtures::render (processor, 1024, { { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0 } });
    std::vector<juce::String> lit;
    for (auto& fret : face.getFrets())
        if (fret->isLit())
            lit.push_back (fret->getName());
    // Note 40 is reached from three open strings: 38 + 2, 33 + 7 and 28 + 12. The first string has
    // no cell for it, so it does not appear in the list.
    EXPECT_EQ (lit,
               (std::vector<juce::String> { "String 2, fret 2", "String 3, fret 7", "String 4, fret 12" }));
}
} // namespace
} // namespace corvane::qbass

namespace corvane::qbass
{
namespace
{
using namespace facetests;
} // namespace

TEST (QBassFacePainting, ALitStepGlowsAndAnUnlitOneShowsADimmedBar)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Face face (*processor);
        // The face is painted without the editor's transform, so one layout unit is one pixel of
        // the image and positions from the layout can be sampled directly.
        face.setSize (1866, 1400);
        // The processor counts steps from 0 and the buttons' roles from 1. The steps are set after
        // the face is built, and the buttons read them without a tick.
        processor->setRhythmStep (0, true);
        processor->setRhythmStep (1, false);
        auto* lit = buttonWithRole (face, "Rhythm step 1");
        auto* unlit = buttonWithRole (face, "Rhythm step 2");
        ASSERT_NE (lit, nullptr);
        ASSERT_NE (unlit, nullptr);
        ASSERT_TRUE (lit->isSelected());
        ASSERT_FALSE (unlit->isSelected());
        const auto image = corvane::testing::paintInTheme (face, theme);
        const auto band = tokens::colour ("--plugin-band-high", kit::themeIsDorvik() ? 1 : 0);
        // Takes an offset from a button's top left corner and reads the pixel there, since a
        // button's own coordinates are relative to its region.
        const auto at = [&] (Face::DrawingButton& b, int dx, int dy)
        {
            const auto r = face.getLocalArea (&b, b.getLocalBounds());
            return image.getPixelAt (r.getX() + dx, r.getY() + dy);
        };
        // The bar starts 14 units below the button's top and ends 3 above its bottom, so this is
        // its middle row. A button 57 high would give 14 + 20 = 34.
        const int middle = 14 + (lit->getHeight() - 17) / 2, centre = lit->getWidth() / 2;
        EXPECT_LE (distance (at (*lit, centre, middle), band), 3) << theme;
        // A wider margin than the tolerance of 3 used for a match, so a bar only slightly dimmer
        // than a lit one fails.
        EXPECT_GT (distance (at (*unlit, centre, middle), band), 12) << theme;
        // Between the bar and the button's edge the lit step is tinted by its glow.
        EXPECT_LT (distance (at (*lit, 1, middle), band), distance (at (*unlit, 1, middle), band)) << theme;
        // The unlit bar is the grid colour at three quarters over the well, so it differs from the
        // well beside it.
        EXPECT_NE (at (*unlit, centre, middle), at (*unlit, centre, 7)) << theme;
    }
}

TEST (QBassFacePainting, TheSelectedSyncHasNoTealOutlineUnlikeOtherSelectedButtons)
{
    auto processor = withoutPack();
    // Following the host's tempo is what makes Sync selected, so the parameter is set before the
    // faces are built.
    setPlain (*processor, "seqfollow", 1.0f);
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Face face (*processor);
        face.setSize (1866, 1400);
        auto* sync = buttonWithRole (face, "Sync");
        auto* strings = buttonWithRole (face, "4 String");
        auto* favourites = buttonWithRole (face, "Favourites");
        ASSERT_NE (sync, nullptr);
        ASSERT_NE (strings, nullptr);
        ASSERT_NE (favourites, nullptr);
        ASSERT_TRUE (sync->isSelected());
        ASSERT_TRUE (strings->isSelected());
        // Flatness alone does not explain the absent outline: Sync is a raised button like the
        // others, while Favourites is a flat one.
        EXPECT_FALSE (sync->isFlat());
        EXPECT_TRUE (favourites->isFlat());
        const auto image = corvane::testing::paintInTheme (face, theme);
        const auto teal = tokens::colour ("--teal-light", kit::themeIsDorvik() ? 1 : 0);
        // The outline's left edge, half-way down.
        const auto edge = [&] (Face::DrawingButton& b)
        {
            const auto r = face.getLocalArea (&b, b.getLocalBounds());
            return image.getPixelAt (r.getX(), r.getCentreY());
        };
        // The outline may be blended with what lies under it, so the match is loose at 40. Sync is
        // then judged against the other button's distance, which keeps the check valid in every
        // theme.
        EXPECT_LE (distance (edge (*strings), teal), 40) << theme;
        EXPECT_GT (distance (edge (*sync), teal), distance (edge (*strings), teal) + 20) << theme;
    }
}

TEST (QBassFacePainting, TheCharacterFillAndThumbFollowTheValueAndLampsTheirParameters)
{
    auto processor = withoutPack();
    // One value is clearly above zero and the other is zero, so the lamps checked at the end have
    // one lit and one dark case.
    setPlain (*processor, "comp", 40.0f);
    setPlain (*processor, "saturate", 0.0f);
    for (float proportion : { 0.25f, 0.75f })
        for (auto theme : allThemes)
        {
            ScopedTheme scoped (theme);
            Face face (*processor);
            face.setSize (1866, 1400);
            auto* character = face.getCharacterControl();
            ASSERT_NE (character, nullptr);
            auto& slider = character->slider;
            // The slider may not be linear, so the wanted place along its length is first turned
            // into a value. The notification carries that value on to the parameter.
            slider.setValue (slider.proportionOfLengthToValue (proportion), juce::sendNotificationSync);
            // Waits until the slider reports the place asked for, since the parameter can send
            // back a rounded value that moves it a little.
            ASSERT_TRUE (waitFor (
                [&] {
                    return std::abs (slider.valueToProportionOfLength (slider.getValue()) - proportion) <
                           1e-3;
                }));
            const auto image = corvane::testing::paintInTheme (face, theme);
            const auto colour = [] (const char* name)
            { return tokens::colour (name, kit::themeIsDorvik() ? 1 : 0); };
            // The control lies over the track: its width is the track's in face pixels.
            const auto track = face.getLocalArea (character, character->getLocalBounds()).toFloat();
            const float k = track.getWidth() / 370.8f, y = track.getCentreY();
            // The thumb's centre stays 12 units away from each end of the 370.8 unit track and so
            // travels 346.8. At 0.25 it is at 12 + 86.7 = 98.7 and at 0.75 at 272.1.
            const float centre = track.getX() + (12.0f + (370.8f - 24.0f) * proportion) * k;
            const auto at = [&] (float x) { return image.getPixelAt ((int) x, (int) y); };
            // 20 units to either side is clear of the thumb and still on the track at both places:
            // the fill must lie to the left and the bare track to the right.
            EXPECT_LE (distance (at (centre - 20.0f * k), colour ("--plugin-band-high")), 3)
                << proportion << " " << theme;
            EXPECT_LE (distance (at (centre + 20.0f * k), colour ("--surface")), 3)
                << proportion << " " << theme;
            EXPECT_LE (distance (at (centre), colour ("--raised")), 3) << proportion << " " << theme;
        }

    // Lamp 0 shows "comp", lit; lamp 1 "saturate", dark.
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Face face (*processor);
        face.setSize (1866, 1400);
        const auto image = corvane::testing::paintInTheme (face, theme);
        const auto colour = [] (const char* name)
        { return tokens::colour (name, kit::themeIsDorvik() ? 1 : 0); };
        // The shipped layout's first two lamps, 12 units wide at (1099, 713) and (1228, 713).
        const juce::Point<int> lit (1105, 719), dark (1234, 719);
        EXPECT_LE (distance (image.getPixelAt (lit.x, lit.y), colour ("--plugin-band-high")), 3) << theme;
        EXPECT_LE (distance (image.getPixelAt (dark.x, dark.y), colour ("--plugin-display-grid")), 3)
            << theme;
    }
}

TEST (QBassFacePainting, FretDotsUseTheGridColourAndMoveForFiveStrings)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        // The previous theme's pass left five strings behind, and the dot's first position holds
        // only for four.
        processor->setStringCount (4);
        Face face (*processor);
        face.setSize (1866, 1400);
        const auto grid = tokens::colour ("--plugin-display-grid", kit::themeIsDorvik() ? 1 : 0);
        // The shipped layout's first dot: 12 units wide at (475.3, 923).
        const juce::Point<int> fourStrings (481, 929);
        auto image = corvane::testing::paintInTheme (face, theme);
        EXPECT_LE (distance (image.getPixelAt (fourStrings.x, fourStrings.y), grid), 3) << theme;

        buttonWithRole (face, "5 String")->onClick();
        face.tick();
        ASSERT_EQ (face.getFrets().size(), 125u);
        // The cells' joint top and bottom give the board's height after the rebuild, so the new
        // position is not written out as a number. The starting values lie beyond any real
        // coordinate.
        float top = 1.0e9f, bottom = -1.0e9f;
        for (const auto& fret : face.getFrets())
        {
            const auto b = face.getLocalArea (fret.get(), fret->getLocalBounds()).toFloat();
            top = std::min (top, b.getY());
            bottom = std::max (bottom, b.getBottom());
        }
        // With five strings the dot sits two fifths of the way down, on the border between the
        // second and third rows. For a board from 850 to 1000 that would be 910.
        const auto moved = (int) (top + 2.0f * (bottom - top) / 5.0f);
        image = corvane::testing::paintInTheme (face, theme);
        EXPECT_LE (distance (image.getPixelAt (fourStrings.x, moved), grid), 3) << theme;
        // A dot 12 units wide reaches 6 units from its centre. After a shorter move it could still
        // cover the old place, so that place is only checked after a longer one.
        if (std::abs (moved - fourStrings.y) > 8)
        {
            EXPECT_GT (distance (image.getPixelAt (fourStrings.x, fourStrings.y), grid), 3) << theme;
        }
    }
    processor->setStringCount (4);
}

TEST (QBassFacePainting, WheelGripsShowOnlyInTheDarkTheme)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        const auto image = ShippedFace (*processor, theme).paint();
        // Down the middle of the pitch wheel of the shipped layout, (68.8, 866, 40, 150), inside its
        // rim and away from its centred marker: grips make the colour change again and again.
        const auto s5 = tokens::metric ("--s5", {}, theme == 1 ? 0 : 1);
        int changes = 0;
        // The wheel's middle is at 866 + 75 = 941, and 5 rows on each side of it are left out for
        // the marker. Each remaining row is compared with the next one, so a plain surface gives 0
        // and every grip adds changes.
        for (int y = (int) (866 + s5) + 1; y < (int) (1016 - s5) - 1; ++y)
            if (std::abs (y - 941) > 5)
                changes += image.getPixelAt (88, y) != image.getPixelAt (88, y + 1) ? 1 : 0;
        if (theme == 1)
        {
            EXPECT_GT (changes, 10);
        }
        else
        {
            EXPECT_EQ (changes, 0) << theme;
        }
    }
}

TEST (QBassFacePainting, AKnobsArcTrackShadowAndDomeFollowItsValueAndState)
{
    // Two knobs alike but for their binding: the unmapped one is disabled. Each body casts a solid
    // green shadow 30 units right, over the track at three o'clock.
    const juce::String knob = R"K({"id": "ID", "bounds": [X, 0, 100, 100], "ring": [X, 0, 100, 100],
        "body": [BX, 25, 50, 50], "trackWidth": 8, "track": "rgb(0, 0, 255)", "arc": "rgb(255, 0, 0)",
        "pointerTop": 4, "pointerHeight": 10, "pointerWidth": 4, "min": 0, "max": 100, "value": 0,
        "bodyShadows": [{"x": 30, "y": 0, "blur": 0, "colour": "rgb(0, 255, 0)", "inset": false}]})K";
    // The order of the replacements matters: "BX" goes first, or replacing "X" would turn it into
    // "B200". For x = 200 the body starts at 225 and the ring at 200. Replacing is case sensitive,
    // so the keys "id" and "x" are left alone.
    const auto at = [&] (const char* id, int x)
    { return knob.replace ("BX", juce::String (x + 25)).replace ("ID", id).replace ("X", juce::String (x)); };
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Face face (*processor, layoutOf ("{\"knobs\": [" + at ("qbass.parameter.output", 0) + ", " +
                                         at ("qbass.unmapped.spare", 200) + "]}"));
        face.setBounds (0, 0, 400, 200);
        ASSERT_EQ (face.getKnobs().size(), 2u);
        auto& live = face.getKnobs()[0]->slider;
        ASSERT_TRUE (live.isEnabled());
        ASSERT_FALSE (face.getKnobs()[1]->slider.isEnabled());
        // The radius is a token and not part of the layout above, so the sample points follow it
        // if it changes.
        const auto r = tokens::metric ("--control-arc-radius", {}, 0);
        // Points on the arc's circle, by angle clockwise from twelve o'clock, for the knob at x0.
        const auto onArc = [&] (const juce::Image& image, int x0, float degrees)
        {
            // Angles run clockwise from twelve o'clock, so the sine moves right and the cosine up:
            // 90 degrees is the point at x0 + 50 + r, 50.
            const auto a = juce::degreesToRadians (degrees);
            return image.getPixelAt (juce::roundToInt ((float) x0 + 50.0f + r * std::sin (a)),
                                     juce::roundToInt (50.0f - r * std::cos (a)));
        };
        const auto red = juce::Colour (255, 0, 0), blue = juce::Colour (0, 0, 255),
                   green = juce::Colour (0, 255, 0);

        // The arc runs from -135 to 135 degrees. The minimum is set explicitly because the
        // parameter's starting value need not lie at the end of the slider's range.
        live.setValue (live.getMinimum(), juce::sendNotificationSync);
        auto image = corvane::testing::paintInTheme (face, theme);
        // At its minimum the arc is a dot at its start; the rest of the circle is track.
        EXPECT_LE (distance (onArc (image, 0, -135.0f), red), 8) << theme;
        EXPECT_LE (distance (onArc (image, 0, -90.0f), blue), 8) << theme;
        EXPECT_LE (distance (onArc (image, 0, 0.0f), blue), 8) << theme;
        // The live knob's track lies over its shadow, the disabled knob's under it.
        EXPECT_LE (distance (onArc (image, 0, 90.0f), blue), 8) << theme;
        // The body is 50 wide around x = 50, so its shadow, moved 30 to the right, covers 55 to
        // 105 at the middle row. The point at three o'clock lies inside that span, which makes the
        // order of drawing visible there.
        EXPECT_LE (distance (onArc (image, 200, 90.0f), green), 8) << theme;
        // The dome's highlight sits up and left of its centre; its rim is darker.
        const auto high = tokens::colour ("--knob-dark-high", kit::themeIsDorvik() ? 1 : 0);
        // Relative to the centre at 50, 50 this point is 8 left and 14 up. The second sample, 18
        // left and 12 down, is near the rim of the 25 unit radius but still on the dome.
        EXPECT_LE (distance (image.getPixelAt (42, 36), high), 6) << theme;
        EXPECT_GT (distance (image.getPixelAt (32, 62), high), distance (image.getPixelAt (42, 36), high))
            << theme;

        // At the maximum the same points, and the far end at 135 degrees, must all have changed
        // from track to arc.
        live.setValue (live.getMaximum(), juce::sendNotificationSync);
        image = corvane::testing::paintInTheme (face, theme);
        for (auto degrees : { -135.0f, -90.0f, 0.0f, 90.0f, 135.0f })
            EXPECT_LE (distance (onArc (image, 0, degrees), red), 8) << theme << " at " << degrees;
        // Below the knob, between the arc's ends, nothing is drawn on the circle.
        EXPECT_GT (distance (onArc (image, 0, 180.0f), red), 40) << theme;
    }
}
TEST (QBassFacePainting, SelectedButtonsFillStronglyAndTabsOnlyUnderline)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Face face (*processor, layoutOf (R"({"buttons": [
            {"id": "on", "bounds": [10, 10, 60, 30], "selected": true},
            {"id": "off", "bounds": [90, 10, 60, 30]},
            {"id": "tabOn", "bounds": [170, 10, 60, 30], "tab": true, "selected": true},
            {"id": "tabOff", "bounds": [250, 10, 60, 30], "tab": true}]})"));
        face.setBounds (0, 0, 400, 100);
        ASSERT_EQ (face.getButtons().size(), 4u);
        const auto image = corvane::testing::paintInTheme (face, theme);
        const auto layer = kit::themeIsDorvik() ? 1 : 0;
        const auto teal = tokens::colour ("--teal-light", layer);
        // Column 380 lies beyond the last button, which ends at 310. The bare face is read in the
        // same row as the sample, so a background that changes with height does not disturb the
        // comparison.
        const auto ground = [&] (int y) { return image.getPixelAt (380, y); };

        // The layout has no texts, so the middle of the button shows its fill and nothing else.
        EXPECT_LE (distance (image.getPixelAt (40, 25), tokens::colour ("--selected-strong-bg", layer)), 3)
            << theme;
        EXPECT_LE (distance (image.getPixelAt (10, 25), teal), 40) << theme;
        // An unselected plain button has a control edge, not the teal one.
        EXPECT_NE (image.getPixelAt (90, 25), ground (25)) << theme;
        EXPECT_GT (distance (image.getPixelAt (90, 25), teal), 40) << theme;
        // Tabs draw no background; the selected one has a teal underline one line high.
        EXPECT_EQ (image.getPixelAt (200, 25), ground (25)) << theme;
        EXPECT_EQ (image.getPixelAt (280, 25), ground (25)) << theme;
        // The tab covers rows 10 to 39, so the underline is in its very last row.
        EXPECT_LE (distance (image.getPixelAt (200, 39), teal), 3) << theme;
        EXPECT_EQ (image.getPixelAt (280, 39), ground (39)) << theme;
    }
}
TEST (QBassFacePainting, TheHeaderShowsOnlyItsBottomRuleAndJoinedPanelsLoseAnEdge)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        // The widths are in the order top, right, bottom, left: the upper panel drops its bottom
        // edge and the lower one its top edge, as two joined panels do. The header states no
        // widths and gets its single rule from its id.
        Face face (*processor, layoutOf (R"({"regions": [
            {"id": "qbass.header", "bounds": [10, 10, 100, 40]},
            {"id": "qbass.upper", "bounds": [10, 60, 100, 40], "borderWidths": [1, 1, 0, 1]},
            {"id": "qbass.lower", "bounds": [10, 110, 100, 40], "borderWidths": [0, 1, 1, 1]},
            {"id": "qbass.whole", "bounds": [150, 60, 100, 40]}]})"));
        face.setBounds (0, 0, 300, 200);
        const auto image = corvane::testing::paintInTheme (face, theme);
        // The four panels are alike but for their edges: an edge's contrast with the row or column
        // three units inside it matches another panel's where both draw that edge or both leave it out.
        struct Edge
        {
            int x, y, dx, dy;
        };
        // Comparing contrasts and not colours lets panels at different places be compared, where
        // the background under them may differ. The second point lies three units inside the
        // panel, so it shows the panel's own fill.
        const auto contrast = [&] (Edge e)
        { return distance (image.getPixelAt (e.x, e.y), image.getPixelAt (e.x + e.dx, e.y + e.dy)); };
        const auto same = [&] (Edge a, Edge b) { return std::abs (contrast (a) - contrast (b)) <= 3; };
        // Each edge is the outermost row or column of its panel, and its step points inwards. The
        // header covers rows 10 to 49, so its bottom edge is compared with row 46.
        const Edge headerTop { 60, 10, 0, 3 }, headerBottom { 60, 49, 0, -3 }, headerSide { 10, 30, 3, 0 };
        const Edge upperTop { 60, 60, 0, 3 }, upperBottom { 60, 99, 0, -3 }, upperSide { 10, 80, 3, 0 };
        const Edge lowerTop { 60, 110, 0, 3 }, lowerBottom { 60, 149, 0, -3 }, lowerSide { 10, 130, 3, 0 };
        const Edge wholeTop { 200, 60, 0, 3 }, wholeBottom { 200, 99, 0, -3 };
        EXPECT_TRUE (same (upperTop, wholeTop)) << theme;
        EXPECT_TRUE (same (lowerBottom, wholeBottom)) << theme;
        EXPECT_TRUE (same (headerBottom, wholeBottom)) << theme;
        EXPECT_TRUE (same (upperSide, lowerSide)) << theme;
        // Here both edges must be absent: the lower panel's top by its widths and the header's top
        // by its id. The three checks after the next ones' pattern compare a drawn edge with one
        // left out.
        EXPECT_TRUE (same (headerTop, lowerTop)) << theme;
        EXPECT_FALSE (same (upperTop, lowerTop)) << theme;
        EXPECT_FALSE (same (upperBottom, lowerBottom)) << theme;
        EXPECT_FALSE (same (headerSide, lowerSide)) << theme;
    }
}
TEST (QBassFacePainting, TheWordmarkStandsOutInEveryTheme)
{
    // The wrong wordmark puts dark letters on a dark face or light ones on a light face.
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Face face (*processor,
                   layoutOf (R"({"pictures": [{"src": "logo.svg", "bounds": [0, 0, 262, 58]}]})"));
        face.setBounds (0, 0, 300, 100);
        const auto image = corvane::testing::paintInTheme (face, theme);
        // Read outside the picture, which ends at 262 x 58, so this is the bare face.
        const auto ground = image.getPixelAt (280, 90).getPerceivedBrightness();
        int standingOut = 0;
        for (int y = 0; y < 58; ++y)
            for (int x = 0; x < 262; ++x)
                standingOut +=
                    std::abs (image.getPixelAt (x, y).getPerceivedBrightness() - ground) > 0.5f ? 1 : 0;
        // More than 500 of the picture's 15196 pixels must differ from the face by over half the
        // brightness range. Scattered edge pixels would not reach that; filled letters do.
        EXPECT_GT (standingOut, 500) << theme;
    }
}
TEST (QBassFacePainting, WithoutAPackThePresetFieldTextShrinksToFitItsBox)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        // The text belongs to button 0, which is marked as the preset field. That link is what
        // lets the field decide what is shown and how it is fitted.
        Face face (*processor, layoutOf (R"({"buttons": [{"id": "field", "bounds": [0, 0, 120, 30],
              "presetField": true, "unmapped": "Preset selection"}],
            "text": [{"ownerButton": 0, "text": "Modern Finger Bass", "bounds": [8, 0, 100, 30], "size": 13}]})"));
        face.setBounds (0, 0, 200, 60);
        const auto image = corvane::testing::paintInTheme (face, theme);
        // Column 190 is past the button, so the reading is not affected by the button or its text.
        const auto ground = image.getPixelAt (190, 15);
        // The starting values are outside the scanned columns and the wrong way round, so right
        // stays at -1 if nothing was drawn. That case is caught before the limits are checked.
        int left = 200, right = -1;
        // Away from the face's own edge at x = 0.
        for (int y = 3; y < 27; ++y)
            for (int x = 3; x < 120; ++x)
                if (distance (image.getPixelAt (x, y), ground) > 40)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }
        ASSERT_GE (right, 0) << theme << ": no text drawn";
        // One unit of room on each side allows for the soft edge of a letter: the text may start
        // at 8 and end at 100.
        EXPECT_GE (left, 7) << theme;
        // The box is 8 to 108, less 8 units.
        EXPECT_LE (right, 101) << theme;
        // The text must also use more than half of its box, so shrinking it far more than needed,
        // or drawing only its beginning, does not pass.
        EXPECT_GT (right, 60) << theme;
    }
}
} // namespace corvane::qbass
