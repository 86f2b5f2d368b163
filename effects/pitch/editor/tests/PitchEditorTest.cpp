/*
 * Drives the editor on a real processor through clicks, drags, typed text and hand-fed timer
 * ticks, then checks the parameters, the painted pixels and the areas repainted. Fixture owns the
 * processor, the editor and a clock that moves only when a test ticks it, so no test waits for
 * real time. Expected colours are read from the same scene data and tokens as the face, in the
 * theme set at that moment. Counts, preset names and default values are written out, so a change
 * to the scene, the presets or the defaults has to be followed here.
 */
#include "effects/pitch/editor/PitchEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceValue.h"
#include "effects/pitch/PitchParameters.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
namespace ids = corvane::pitch::ids;
namespace testing = corvane::testing;
using corvane::testing::plainValue;
using corvane::testing::setPlain;

/** The real processor with its editor at the default size. */
struct Fixture
{
    // Declared before the editor, which keeps a reference to it and so has to be created later and
    // destroyed earlier.
    PitchProcessor processor;
    std::unique_ptr<Editor> editor;
    double now = 1000.0;

    Fixture()
    {
        // Prepared for blocks of 512 samples, the size that play() sends.
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
    }
    ~Fixture() { editor.reset(); }

    corvane::pitch::DrawingTarget& target (const juce::String& label)
    {
        auto* found = editor->findTarget (label);
        // A fatal assertion cannot be used in a function that returns a value, so this one only
        // reports the label.
        EXPECT_NE (found, nullptr) << label;
        return *found;
    }

    void press (const juce::String& label)
    {
        auto& t = target (label);
        testing::click (t, t.getLocalBounds().getCentre().toFloat());
    }

    // The default step is one period of the 30 Hz timer, about 33.3 ms; a longer step stands for
    // time passing without ticks.
    void tick (double ms = 1000.0 / 30.0)
    {
        now += ms;
        editor->tick (now);
    }

    /** One block of a steady level through the processor. */
    void play (float level)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
        // This is a parameter change too, so the first call also alters the state that a tick
        // compares. A second call sets the same value again and leaves only the meters to change.
        setPlain (processor, ids::mix, 0.0f);
        // The buffer is processed in place four times, so from the second block on the input is
        // the previous output.
        for (int block = 0; block < 4; ++block)
            processor.processBlock (buffer, midi);
    }

    /** The canvas painted at one pixel a design unit. */
    juce::Image paintFace()
    {
        juce::Image image (juce::Image::ARGB, 1536, 1024, true);
        juce::Graphics g (image);
        // Calls the painter directly, so the components lying over the face, such as the live
        // knobs and the search box, are not in this image.
        editor->paintFace (g);
        return image;
    }
};

/** A role of the face's own table in the current theme. */
juce::Colour roleColour (const char* role)
{
    // Looked up on each call, so the theme has to be set before calling.
    const auto c = corvane::drawing::faceValue()["roles"][role];
    return corvane::testing::colourOfRgb (c);
}

/** A layer's colour: the design token of the current theme. */
juce::Colour tokenColour (const char* name)
{
    return corvane::tokens::colour (name, corvane::kit::themeIsDorvik());
}

/** The rightmost column of the area holding a pixel far from the background colour. */
int rightmostInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // Goes column by column from the right and stops at the first pixel that differs by more than
    // the tolerance of 40. An area of pure background gives -1.
    for (int x = area.getRight() - 1; x >= area.getX(); --x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (!testing::pixelMatches (image, x, y, background, 40))
                return x;
    return -1;
}

// The scale is the smaller of width / 1536 and height / 1024, and the space left over is split
// evenly. At 900 × 700 the width decides: the face is 600 high, 100 remain and y is 50. At 1050 ×
// 600 the height decides: the face is 900 wide, 150 remain and x is 75.
TEST (PitchEditor, TheFaceScalesIntoTheEditorAndStaysCentred)
{
    Fixture f;
    EXPECT_EQ (f.editor->face().getComponentID(), "pitch.face");
    // The canvas keeps its design size at every editor size; only its transform changes.
    EXPECT_EQ (f.editor->face().getBounds(), juce::Rectangle<int> (0, 0, 1536, 1024));
    const struct
    {
        int width, height;
        float scale, x, y;
    } cases[] = {
        { 1050, 700, 0.68359375f, 0.0f, 0.0f },
        { 600, 400, 0.390625f, 0.0f, 0.0f },
        { 900, 700, 900.0f / 1536.0f, 0.0f, 50.0f },
        { 1050, 600, 600.0f / 1024.0f, 75.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        f.editor->setSize (c.width, c.height);
        const auto t = f.editor->face().getTransform();
        EXPECT_FLOAT_EQ (t.mat00, c.scale) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ (t.mat11, c.scale);
        EXPECT_NEAR (t.mat02, c.x, 0.01f);
        EXPECT_NEAR (t.mat12, c.y, 0.01f);
    }
}

TEST (PitchEditor, OnlyTheNamedControlsAreLive)
{
    Fixture f;
    // The scene itself says which targets are disabled, so each of them is looked up by label and
    // none has to be listed here.
    const auto scene = corvane::drawing::descriptionValue ("scene_json");
    int disabled = 0, unmapped = 0;
    for (const auto& entry : *scene["targets"].getArray())
        if ((bool) entry["disabled"])
        {
            ++disabled;
            auto& target = f.target (entry["label"].toString());
            EXPECT_FALSE (target.isEnabled());
            EXPECT_EQ (target.getTooltip(), "Not connected yet");
        }
    for (const auto& knob : *scene["knobs"].getArray())
        unmapped += knob["id"].toString().startsWith ("pitch.unmapped.") && (bool) knob["disabled"];
    // Fixed counts make a control that is added, connected or disconnected in the scene show up
    // here, even if its own checks pass.
    EXPECT_EQ (disabled, 33);
    EXPECT_EQ (unmapped, 15);
    for (const auto* label :
         { "More native settings", "Scale", "Key", "Previous preset", "Next preset", "Choose preset", "Undo",
           "Redo", "Assist", "Preset category All", "Preset category User Presets" })
        EXPECT_TRUE (f.target (label).isEnabled()) << label;
    for (const auto* id :
         { "pitch.parameter.masterGain", "pitch.parameter.retune", "pitch.parameter.amount", "pitch.search" })
        EXPECT_NE (f.editor->face().findChildWithID (id), nullptr) << id;
    // A disabled knob has no component; paintFace draws it as part of the picture.
    EXPECT_EQ (f.editor->face().findChildWithID ("pitch.unmapped.knob01"), nullptr);
}

TEST (PitchEditor, TheFacePaintsInEveryThemeAndTheSearchTextFollows)
{
    Fixture f;
    const juce::File artifacts (CORVANE_PITCH_ARTIFACTS);
    artifacts.createDirectory();
    std::vector<juce::Colour> backgrounds;
    for (const auto theme : testing::allThemes)
    {
        // This image has the editor's size, not the design size, so the sample points below are
        // scaled: 310 and 600 at 0.68359375 become pixel 211, 410.
        const auto image = testing::paintInTheme (*f.editor, theme);
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        // Set after the image is painted, for the expected colours below. The look-and-feel change
        // then makes the search box take this theme's colours before its text colour is compared.
        const testing::ScopedTheme scoped (theme);
        f.editor->sendLookAndFeelChange();
        // The backdrop between the panels, and the header.
        const auto scale = f.editor->face().getTransform().mat00;
        EXPECT_TRUE (
            testing::pixelMatches (image, (int) (310 * scale), (int) (600 * scale), tokenColour ("--bg"), 6))
            << theme;
        EXPECT_TRUE (testing::pixelMatches (image, (int) (1100 * scale), (int) (80 * scale),
                                            tokenColour ("--panel"), 6))
            << theme;
        backgrounds.push_back (image.getPixelAt ((int) (310 * scale), (int) (600 * scale)));
        EXPECT_EQ (f.editor->search().findColour (juce::TextEditor::textColourId),
                   corvane::tokens::colour ("--text", corvane::kit::themeIsDorvik()))
            << theme;
    }
    // Without this the loop would also pass if every theme painted the same colours.
    EXPECT_NE (backgrounds[0], backgrounds[1]);
    // The last scoped theme has ended by now, so the editor is told once more to take up its
    // colours.
    f.editor->sendLookAndFeelChange();
}

TEST (PitchEditor, TheMoreMenuSetsModeAndRange)
{
    Fixture f;
    auto menu = f.editor->moreMenu (f.target ("More native settings"));
    juce::StringArray items;
    // Visits the top level only. Entries that open a submenu carry the id 0, as the expected text
    // shows.
    for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
        if (!it.getItem().isSeparator)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (items.joinIntoString ("|"),
               "0 Mode: Scale|1 Target Note: C4 (60)|0 Voice Range: Baritone (95 Hz)|"
               "2 Reference: 440.0 Hz|3 Mix: 100.0 %|4 Save preset...");
    juce::StringArray ranges;
    // This time the iterator enters the submenus. The Mode items start at 100, so the lower bound
    // of 200 leaves just the voice ranges.
    for (juce::PopupMenu::MenuItemIterator it (menu.menu, true); it.next();)
        if (it.getItem().itemID >= Editor::rangeBase)
            ranges.add (juce::String (it.getItem().itemID) + (it.getItem().isTicked ? "*" : ""));
    // The star marks the ticked item: 203 is 200 + choice 3, the Baritone named in the menu above.
    EXPECT_EQ (ranges.joinIntoString (" "), "200 201 202 203* 204");
    menu.answer (204);
    EXPECT_EQ (plainValue (f.processor, ids::range), 4.0f);
    menu.answer (101);
    EXPECT_EQ (plainValue (f.processor, ids::mode), 1.0f);
    // A popup menu closed without a choice answers 0, which must leave the range at the 4 set
    // before.
    menu.answer (0);
    EXPECT_EQ (plainValue (f.processor, ids::range), 4.0f);
}

TEST (PitchEditor, TheNumberEntryClampsAndIgnoresTextWithoutADigit)
{
    Fixture f;
    // The rows run in order on one processor, so a text without a digit expects what was there
    // before: 465 from the clamped "999" for the reference, but the defaults 100 and 60 for mix
    // and note. The note "3" lies below its range and becomes 24.
    const struct
    {
        const char* id;
        const char* text;
        float expected, tolerance;
    } cases[] = {
        { ids::reference, "441.25", 441.25f, 0.05f },
        { ids::reference, "999", 465.0f, 0.0f },
        { ids::reference, "", 465.0f, 0.0f },
        { ids::reference, ".", 465.0f, 0.0f },
        { ids::mix, "", 100.0f, 0.0f },
        { ids::note, ".", 60.0f, 0.0f },
        { ids::note, "3", 24.0f, 0.0f },
        { ids::mix, "42.5", 42.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        f.editor->commitNumber (c.id, c.text);
        EXPECT_NEAR (plainValue (f.processor, c.id), c.expected, c.tolerance)
            << c.id << " \"" << c.text << "\"";
    }

    // The prefilled 24 is the note left by the table above.
    auto field = f.editor->makeNumberEntry (ids::note);
    EXPECT_EQ (field->getText(), "24");
    field->setText ({}, false);
    // The letter is filtered out while the digits around it stay.
    field->insertTextAtCaret ("4x5");
    EXPECT_EQ (field->getText(), "45");
    // Two digits are already there, so only six of these seven fit into the field's limit of eight
    // characters.
    field->insertTextAtCaret ("1234567");
    EXPECT_EQ (field->getText(), "45123456");
    // The reference is prefilled with one decimal, the note above with none.
    EXPECT_EQ (f.editor->makeNumberEntry (ids::reference)->getText(), "465.0");
}

TEST (PitchEditor, TheArrowsStepThroughTheVisiblePresetsOnly)
{
    Fixture f;
    f.press ("Preset category Scales");
    // An index into categoryNames(), where 0 is "All".
    EXPECT_EQ (f.editor->selectedCategory(), 6);
    f.editor->search().setText ("minor", true);
    std::vector<juce::String> names;
    // Category and search together leave three presets, so four steps show that the fourth wraps
    // round to the first.
    for (int step = 0; step < 4; ++step)
    {
        f.press ("Next preset");
        names.push_back (f.editor->presetLibrary().selectedName());
    }
    EXPECT_EQ (names, (std::vector<juce::String> { "A Minor", "A Minor Pentatonic Snap", "A Harmonic Minor",
                                                   "A Minor" }));
    // Stepping back from the first preset wraps to the last one.
    f.press ("Previous preset");
    EXPECT_EQ (f.editor->presetLibrary().selectedName(), "A Harmonic Minor");
    // The step loads the preset and does not just select its name: the scale parameter has moved
    // to choice 3.
    EXPECT_EQ (plainValue (f.processor, ids::scale), 3.0f);
}

TEST (PitchEditor, ALongerPresetNameMovesTheChevronRight)
{
    Fixture f;
    // The strip of the face with the preset's name and its arrow. The arrow stands to the right of
    // the name, so the rightmost ink is the arrow's.
    const auto bar = juce::Rectangle<int> (610, 30, 320, 32);
    const auto well = roleColour ("--plugin-display-well");
    const int atInit = rightmostInk (f.paintFace(), bar, well);
    auto& library = f.editor->presetLibrary();
    for (int i = 0; i < (int) library.entries.size(); ++i)
        if (library.entries[(std::size_t) i].name == "Instrument Subtle")
            library.load (i);
    const int atLonger = rightmostInk (f.paintFace(), bar, well);
    // Rules out -1, the answer for a strip without ink, which would make the next comparison
    // meaningless.
    EXPECT_GT (atInit, 620);
    EXPECT_GT (atLonger, atInit + 40);
}

TEST (PitchEditor, UndoRestoresAKnobChangeOnceItSettled)
{
    Fixture f;
    // Gives the history its starting state before the change; without it there would be nothing to
    // go back to.
    f.tick();
    corvane::drawing::setParameterFromUi (f.processor, ids::retune, 120.0f);
    f.tick();
    // The tick before saw the new value; this one comes 350 ms later with the value unchanged, and
    // the change becomes an undo step.
    f.tick (350.0);
    EXPECT_TRUE (f.editor->history().canUndo());
    ASSERT_TRUE (f.editor->history().undo (f.now));
    EXPECT_NEAR (plainValue (f.processor, ids::retune), 20.0f, 0.05f);
    // One change makes one step, and undoing it must not add another.
    EXPECT_FALSE (f.editor->history().undo (f.now));
}

TEST (PitchEditor, TheAssistTargetFlipsTheSwitchThatIsPaintedFromIt)
{
    Fixture f;
    const auto scene = corvane::drawing::faceValue();
    const auto toggle = scene["toggles"][0];
    // The switch is picked by position, so its id is checked before its geometry is used.
    ASSERT_EQ (toggle["id"].toString(), "pitch.toggle.assist");
    // The point where the thumb sits when the switch is on. Once it is off the thumb has moved
    // away, so the same pixel must no longer have the thumb's colour.
    const auto onThumb = corvane::drawing::readRect (toggle["on"]["thumb"]["bounds"]).getCentre();
    const auto thumbColour = corvane::drawing::colourFromSpec (toggle["on"]["thumb"]["background"]);
    EXPECT_TRUE (testing::pixelMatches (f.paintFace(), (int) onThumb.x, (int) onThumb.y, thumbColour, 8));
    testing::ParameterGestures gestures (f.processor);
    f.press ("Assist");
    EXPECT_EQ (plainValue (f.processor, ids::assist), 0.0f);
    // A click must reach the host as one gesture, counted from the creation of the listener just
    // above.
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_FALSE (testing::pixelMatches (f.paintFace(), (int) onThumb.x, (int) onThumb.y, thumbColour, 8));
    f.press ("Assist");
    EXPECT_EQ (plainValue (f.processor, ids::assist), 1.0f);
}

TEST (PitchEditor, ADragOnRetuneIsOneGesture)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    auto* retune = dynamic_cast<corvane::pitch::DrawingKnob*> (
        f.editor->face().findChildWithID ("pitch.parameter.retune"));
    ASSERT_NE (retune, nullptr);
    const auto from = retune->slider.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (retune->slider, from);
    // Every position is measured from the starting point, from 8 up to 40 units above it. Five
    // moves within one press must still give a single begin and a single end.
    for (int i = 1; i <= 5; ++i)
        testing::mouseDrag (retune->slider, from, from.translated (0.0f, -8.0f * (float) i));
    testing::mouseUp (retune->slider, from, from.translated (0.0f, -40.0f));
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended, gestures.begun);
    EXPECT_GT (plainValue (f.processor, ids::retune), 20.0f);
}

/** Pixels of the area far from the background colour. */
int inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int ink = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ink += !testing::pixelMatches (image, x, y, background, 40);
    return ink;
}

TEST (PitchEditor, EveryStaticKnobShowsItsPointerCaptionAndValueInEveryTheme)
{
    Fixture f;
    for (const auto theme : testing::allThemes)
    {
        // Set before painting, and the face is read again below, because the expected colours
        // belong to the theme.
        const testing::ScopedTheme scoped (theme);
        const auto image = f.paintFace();
        const auto face = corvane::drawing::faceValue();
        const auto texts = corvane::drawing::descriptionValue ("scene_json")["texts"];
        int checked = 0;
        for (const auto& knob : *face["knobs"].getArray())
        {
            // Live knobs are components and so are missing from this image.
            if (!(bool) knob["disabled"])
                continue;
            const auto id = knob["id"].toString();
            // At its resting middle position the pointer stands straight up from the body's centre.
            const auto body = corvane::drawing::readRect (knob["knobBounds"]);
            const auto pointer = corvane::drawing::colourFromSpec (knob["pointer"]);
            EXPECT_TRUE (testing::pixelMatches (image, juce::roundToInt (body.getCentreX()),
                                                juce::roundToInt (body.getCentreY() - 8.0f), pointer, 30))
                << id << " theme " << theme;

            // Its caption and its value: two texts in the two rows below the ring, both inked.
            const auto ring = corvane::drawing::readRect (knob["ringBounds"]);
            int below = 0;
            for (const auto& text : *texts.getArray())
            {
                const auto box = corvane::drawing::readRect (text["box"]);
                // With the ring's bottom at 500, boxes starting from 500 to 530 count. The box's
                // own centre height is passed to contains, so that test is about the ring's centre
                // lying within the box's width.
                if (box.getY() < ring.getBottom() || box.getY() > ring.getBottom() + 30.0f ||
                    !box.contains (ring.getCentreX(), box.getCentreY()))
                    continue;
                ++below;
                EXPECT_GT (inkIn (image, box.toNearestInt(), roleColour ("--bg")), 8)
                    << id << " \"" << text["text"].toString() << "\" theme " << theme;
            }
            EXPECT_EQ (below, 2) << id;
            ++checked;
        }
        // Makes sure the loop really met all the static knobs, the same 15 that
        // OnlyTheNamedControlsAreLive counts.
        EXPECT_EQ (checked, 15);
    }
}

TEST (PitchEditor, EveryLiveKnobMovesItsParameterAndRedrawsWithItsReadout)
{
    Fixture f;
    for (const auto* id : { ids::masterGain, ids::retune, ids::amount })
    {
        auto* knob = dynamic_cast<corvane::pitch::DrawingKnob*> (
            f.editor->face().findChildWithID (juce::String ("pitch.parameter.") + id));
        ASSERT_NE (knob, nullptr) << id;
        const float before = plainValue (f.processor, id);
        // paintFace leaves out the knob's component, so a difference between two such images comes
        // from the face itself, here the readout. The knob is compared through its own snapshot.
        const auto faceBefore = f.paintFace();
        const auto drawnBefore = knob->createComponentSnapshot (knob->getLocalBounds());

        const auto from = knob->slider.getLocalBounds().getCentre().toFloat();
        testing::mouseDown (knob->slider, from);
        // Five moves down to 60 units below the start. Each knob's default must lie above its
        // minimum, or it could not fall.
        for (int i = 1; i <= 5; ++i)
            testing::mouseDrag (knob->slider, from, from.translated (0.0f, 12.0f * (float) i));
        testing::mouseUp (knob->slider, from, from.translated (0.0f, 60.0f));
        EXPECT_LT (plainValue (f.processor, id), before) << id << ": a drag down lowers it";

        const auto drawnAfter = knob->createComponentSnapshot (knob->getLocalBounds());
        int changed = 0;
        for (int y = 0; y < drawnAfter.getHeight(); ++y)
            for (int x = 0; x < drawnAfter.getWidth(); ++x)
                changed += drawnBefore.getPixelAt (x, y) != drawnAfter.getPixelAt (x, y);
        EXPECT_GT (changed, 20) << id << ": the knob redraws at its new value";

        // The readout under the knob follows the parameter.
        const auto faceAfter = f.paintFace();
        const auto ring = knob->getBounds();
        int readout = 0;
        // Searches from the ring's top to 60 units below it and 30 to either side, but no further
        // than the image's last row, 1023.
        for (int y = ring.getY(); y < ring.getBottom() + 60 && y < 1024; ++y)
            for (int x = ring.getX() - 30; x < ring.getRight() + 30; ++x)
                readout += faceBefore.getPixelAt (x, y) != faceAfter.getPixelAt (x, y);
        EXPECT_GT (readout, 10) << id;
    }
}

TEST (PitchEditor, OpensAndClosesAgainOnOneProcessor)
{
    PitchProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // Each round destroys its editor before the next one is created, so the processor has to cope
    // with its editor going away and coming back.
    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);
        // Nothing has called setSize here, so this is the size the editor opens with.
        EXPECT_EQ (editor->getWidth(), Editor::defaultWidth);
        EXPECT_EQ (editor->getHeight(), Editor::defaultHeight);
        // Unlike paintFace, a snapshot paints the child components as well.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (image.getWidth(), Editor::defaultWidth);
    }
}

TEST (PitchEditor, AnIdleEditorRepaintsNothing)
{
    Fixture f;
    int repaints = 0;
    f.editor->repaintWatch = [&] (juce::Rectangle<int>) { ++repaints; };
    // The first tick repaints once even though nothing has changed, because the face has not been
    // painted yet.
    f.tick();
    EXPECT_EQ (repaints, 1);
    for (int tick = 0; tick < 10; ++tick)
        f.tick();
    EXPECT_EQ (repaints, 1);
    // No tick comes between the search, the category and the preset step, so all of them end up in
    // the single repaint of the next tick.
    f.editor->search().setText ("bass", true);
    f.press ("Preset category Bass");
    f.press ("Next preset");
    f.tick();
    EXPECT_EQ (repaints, 2) << "a preset change is a change of state";
}

TEST (PitchEditor, MetersFallAndRepaintOnlyTheirArea)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> repainted;
    f.editor->repaintWatch = [&] (juce::Rectangle<int> area) { repainted.push_back (area); };
    // A level of 1.0 is 0 dB, the value expected of the first meter below.
    f.play (1.0f);
    f.tick();
    ASSERT_EQ (repainted.size(), 1u);
    EXPECT_EQ (repainted[0], f.editor->face().getLocalBounds()) << "the first tick paints everything";
    EXPECT_NEAR (f.editor->meters()[0], 0.0f, 1.0e-4f);

    // With silence coming in, the meters are free to fall. Mix is already 0, so the state stays
    // the same and only the meter area may be repainted.
    f.play (0.0f);
    repainted.clear();
    for (int tick = 1; tick <= 32; ++tick)
    {
        f.tick();
        // The fall is 1.5 dB a tick, or 45 dB a second at 30 Hz; 32 ticks end at -48 dB.
        EXPECT_NEAR (f.editor->meters()[1], -1.5f * (float) tick, 1.0e-3f);
    }
    EXPECT_NEAR (f.editor->meters()[0], -48.0f, 1.0e-3f);
    // The levels move on all 32 ticks, but repaints for the meters alone come at half that rate:
    // 32 / 2 = 16.
    EXPECT_EQ (repainted.size(), 16u) << "every second tick";
    for (const auto& area : repainted)
        EXPECT_EQ (area, corvane::drawing::meterBounds());

    repainted.clear();
    // A parameter change while the meters are still falling must give one repaint of the whole
    // face, with no separate one for the meters.
    setPlain (f.processor, ids::amount, 50.0f);
    f.tick();
    ASSERT_EQ (repainted.size(), 1u);
    EXPECT_EQ (repainted[0], f.editor->face().getLocalBounds());
}
} // namespace
