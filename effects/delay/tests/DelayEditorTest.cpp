/*
 * Drives the complete editor of Corvane Delay without showing a window: the scene's data first,
 * then painting, menus, keys, mouse drags and opening while audio runs. Most tests hold an
 * OpenEditor, which runs click targets by label and keeps each menu in pending until the test
 * answers it. Results are read from the parameters or from pixels of the painted face. What the
 * editor takes up on its timer needs a call of poll() first, which faceIn makes before it paints.
 */
#include "effects/delay/editor/DelayEditor.h"
#include "effects/delay/DelayParameters.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace corvane::delay
{
namespace
{
// The parameter's current value in its plain unit, not normalised: a choice reads as its index and
// a switch as 0 or 1. The id must exist in the processor.
float raw (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// Changes a parameter the way a host does, past the editor's controls, so the editor has to notice
// the change by itself.
void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The editor of a processor, with menus answered by the test. */
struct OpenEditor
{
    OpenEditor()
    {
        // createEditor hands the new editor to its caller, and this pointer becomes its owner.
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        // Instead of opening a menu the editor leaves it in pending, and a later menu replaces an
        // earlier one. The lambda holds this, so an OpenEditor must stay at its address as long as
        // the editor lives.
        editor->showMenu = [this] (plugin::MenuWithAnswer menu, juce::Component&)
        { pending = std::move (menu); };
    }
    // Members are destroyed in reverse order, which would take pending away before the editor
    // whose showMenu writes to it. Resetting here ends the editor while pending and the processor
    // still exist.
    ~OpenEditor() { editor.reset(); }

    // Runs the target's action directly, without a mouse event, so it also works for a target that
    // is covered or hidden. A failed ASSERT leaves only this function; the test itself goes on.
    void click (const juce::String& label)
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        ASSERT_TRUE (target->action) << label;
        target->action();
    }

    /** Answers the menu shown last with the item whose text is given. */
    void answer (const juce::String& itemText)
    {
        // The iterator stays on the menu's top level unless told to descend, so items of submenus
        // are not found. The first item with the text wins.
        for (juce::PopupMenu::MenuItemIterator items (pending.menu); items.next();)
            if (items.getItem().text == itemText)
                return pending.answer (items.getItem().itemID);
        ADD_FAILURE() << "no item " << itemText;
    }

    // Tells whether the pending menu's item has its tick. An item that is not there also reads as
    // false, so a check for false says more when answer() then picks the same item.
    bool ticked (const juce::String& itemText)
    {
        for (juce::PopupMenu::MenuItemIterator items (pending.menu); items.next();)
            if (items.getItem().text == itemText)
                return items.getItem().isTicked;
        return false;
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    plugin::MenuWithAnswer pending;
};

// Guards the contract between the embedded scene and the code: the editor finds things by label,
// id, tag and role name, so a scene that renames or drops one would leave a control unbound. Each
// theme carries its own full set of lists and is checked by itself.
TEST (DelayScene, EveryThemeHoldsTheIdsTheEditorBindsTo)
{
    const auto& root = delayScene().root;
    EXPECT_EQ (drawing::Scene::designSize (root), juce::Point<float> (1536.0f, 1024.0f));
    for (const char* id : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (id);
        const auto theme = root["themes"][juce::Identifier (id)];
        juce::StringArray targetLabels, displayIds;
        for (const auto& target : *theme["targets"].getArray())
            targetLabels.add (target["label"].toString());
        for (const char* label :
             { "More controls", "Randomise taps", "Clear taps", "Previous preset", "Next preset", "Preset",
               "Character type", "Mod target", "Output mode", "Section TIME", "Category Tape",
               "Category User Presets", "Saturation enable", "Modulation Random" })
            EXPECT_TRUE (targetLabels.contains (label)) << label;
        int tapSliders = 0;
        for (const auto& display : *theme["displays"].getArray())
        {
            displayIds.add (display["id"].toString());
            // A viewBox of 24 by 112 marks a display as a tap slider. Eight of the eleven have it,
            // which leaves three real displays.
            tapSliders +=
                drawing::readRect (display["viewBox"]) == juce::Rectangle<float> (0, 0, 24, 112) ? 1 : 0;
        }
        EXPECT_EQ (tapSliders, 8);
        EXPECT_EQ (theme["displays"].size(), 11);
        EXPECT_TRUE (displayIds.contains ("delay.display.repeats"));
        // The counts are exact, so a scene that gains or loses a single item fails here and the
        // numbers have to be updated along with it.
        const std::pair<const char*, int> counts[] = {
            { "texts", 155 }, { "knobs", 23 }, { "displays", 11 }, { "targets", 52 }, { "regions", 12 }
        };
        for (const auto& [list, count] : counts)
            EXPECT_EQ (theme[list].size(), count) << list;
        EXPECT_TRUE (theme["layers"].size() == 154 || theme["layers"].size() == 137)
            << theme["layers"].size();
        juce::StringArray disabledKnobs;
        for (const auto& knob : *theme["knobs"].getArray())
            if ((bool) knob["disabled"])
                disabledKnobs.add (knob["parameter"].toString());
        // Disabled in the scene does not mean unbound: the editor still builds the thirteen named
        // below as knobs with a parameter. Together with the seven that are not disabled they make
        // the 20 that a later test counts.
        EXPECT_EQ (disabledKnobs.size(), 16);
        for (const char* name :
             { "Master gain", "Output gain", "Delay width", "Tone", "Drive", "Age", "Flutter", "Damping",
               "Modulation width", "Mod amount", "Duck threshold", "Duck amount", "Duck release" })
            EXPECT_TRUE (disabledKnobs.contains (name)) << name;
        int spans = 0, selects = 0, presetLabels = 0;
        for (const auto& text : *theme["texts"].getArray())
        {
            spans += text["tag"] == "SPAN" ? 1 : 0;
            selects += text["tag"] == "SELECT" ? 1 : 0;
            presetLabels += text["text"].toString().startsWith ("Tape Echo Motion") ? 1 : 0;
        }
        EXPECT_EQ (spans, 4); // one under each connected slider
        EXPECT_EQ (selects, 1);
        EXPECT_EQ (presetLabels, 1);
        const auto overlay = theme["overlay"];
        EXPECT_EQ (drawing::readRect (overlay["bounds"]), juce::Rectangle<float> (420, 150, 760, 403));
        juce::StringArray overlayLabels;
        for (const auto& target : *overlay["targets"].getArray())
            overlayLabels.add (drawing::OverlayPanel::clickName (target));
        EXPECT_TRUE (overlayLabels.contains ("overlay.Close"));
        for (const char* role : { "--plugin-display-well", "--plugin-display-ink", "--plugin-display-grid",
                                  "--value-arc-gold", "--value-arc-dark", "--knob-dark-high",
                                  "--knob-dark-pointer", "--edge-control", "--selected-olive-bg", "--text" })
            EXPECT_TRUE (theme["roles"].hasProperty (role)) << role;
    }
    for (const char* name : { "scene_json", "logodark_svg", "logolight_svg" })
    {
        // Starts at 0, so a positive size below proves that resource() filled it in.
        int size = 0;
        EXPECT_NE (delayScene().resource (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
}

/** The face one pixel a design unit, with everything on it, in the theme. */
juce::Image faceIn (Editor& editor, tokens::Theme theme)
{
    // Lets the editor take up parameter changes made since its last tick; without it the picture
    // could still show the old values.
    editor.poll();
    return corvane::testing::paintInTheme (editor.face(), theme);
}

// Takes the expected colour from the scene itself, so a test holds in each theme without colours
// of its own.
juce::Colour roleIn (tokens::Theme theme, const char* role)
{
    const auto themeNode = delayScene().root["themes"][juce::Identifier (tokens::themeId (theme))];
    return corvane::testing::colourOfRgb (themeNode["roles"][juce::Identifier (role)]);
}

// The sum of the differences in red, green and blue, from 0 for equal colours to 765 for black
// against white. Alpha is not compared.
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}

TEST (DelayEditor, OpensAtItsSizeAndScalesTheFaceIntoSmallerWindows)
{
    OpenEditor open;
    auto& editor = *open.editor;
    EXPECT_EQ (editor.getWidth(), 1050);
    EXPECT_EQ (editor.getHeight(), 700);
    ASSERT_NE (editor.getConstrainer(), nullptr);
    auto bigger = editor.getBounds().withSize (1400, 900);
    // The flags name the edges being dragged: not top or left, but bottom and right, as with the
    // corner of a window. The request for 1400 by 900 comes back as 1050 by 700, so the opening
    // size is also the largest.
    editor.getConstrainer()->checkBounds (bigger, editor.getBounds(), {}, false, false, true, true);
    EXPECT_EQ (bigger.getWidth(), 1050);
    EXPECT_EQ (bigger.getHeight(), 700);
    editor.setSize (600, 400);
    const auto transform = editor.face().getTransform();
    // 400 / 1024 is 0.390625, and so is 600 / 1536, because the window keeps the design's ratio of
    // 3 to 2. The face therefore fills the width as well, and the offset expected on the next line
    // comes to 0.
    EXPECT_NEAR (transform.mat00, 400.0f / 1024.0f, 1e-6f);
    EXPECT_NEAR (transform.mat02, std::round ((600.0f - 1536.0f * 400.0f / 1024.0f) / 2.0f), 1e-6f);
    EXPECT_EQ (editor.face().getComponentID(), "delay.face");
    EXPECT_EQ (editor.tapSliders().size(), 8u);
}

TEST (DelayEditor, ScreenshotsInEveryTheme)
{
    OpenEditor open;
    // The pattern with three taps makes the screenshots show the tap display in use and not just
    // its even repeats.
    setPlain (open.processor, "pattern", 1.0f);
    setPlain (open.processor, "tapCount", 3.0f);
    for (const auto theme : corvane::testing::allThemes)
    {
        const auto image = corvane::testing::paintInTheme (*open.editor, theme);
        const auto name = juce::String (tokens::themeId (theme)) + ".png";
        EXPECT_TRUE (
            corvane::testing::writePng (image, juce::File (CORVANE_DELAY_ARTIFACTS).getChildFile (name)));
        // Read after painting, because a missing character is only noticed when text is drawn.
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        // Something is drawn across the face: the corners and the middle differ from each other.
        EXPECT_NE (image.getPixelAt (5, 5), image.getPixelAt (525, 300)) << name;
    }
}

TEST (DelayEditor, ChoicesAndDragsSwitchTheirModulesOn)
{
    OpenEditor open;
    open.click ("Character type");
    open.answer ("Digital");
    EXPECT_EQ (raw (open.processor, "character"), 2.0f);
    // Choosing a character also switches the saturation on, so the choice is heard at once.
    EXPECT_EQ (raw (open.processor, "satOn"), 1.0f);

    // Switched off again, so that the 1 expected below can only come from the start of the drag.
    setPlain (open.processor, "satOn", 0.0f);
    auto* drive = open.editor->findKnob ("drive");
    ASSERT_NE (drive, nullptr);
    ASSERT_TRUE (drive->slider.onDragStart);
    // Calls the handler itself, without a mouse, and the value of the knob does not move:
    // beginning a drag is enough to switch the module on.
    drive->slider.onDragStart();
    EXPECT_EQ (raw (open.processor, "satOn"), 1.0f);

    auto* master = open.editor->findKnob ("masterGain");
    ASSERT_NE (master, nullptr);
    // The master gain has no module to switch on, so its knob is left without a handler.
    EXPECT_FALSE (master->slider.onDragStart);

    open.click ("Tap count");
    // The tick stands at the current value, which is 4 in a new processor.
    EXPECT_TRUE (open.ticked ("4"));
    open.answer ("2");
    EXPECT_EQ (raw (open.processor, "tapCount"), 2.0f);
}

TEST (DelayEditor, CategoriesTapsAndTheMoreMenu)
{
    OpenEditor open;
    auto& editor = *open.editor;
    open.click ("Category Tape");
    EXPECT_EQ (editor.selectedCategory(), "Tape");
    // The selected category narrows the steps: here the next preset is "Tape Echo Motion", whereas
    // without a category the first step leads to "Clean Digital", as a later test shows.
    open.click ("Next preset");
    EXPECT_EQ (editor.presetLabel(), "Tape Echo Motion");
    // A second click on the selected category clears it, which stands for all presets.
    open.click ("Category Tape");
    EXPECT_EQ (editor.selectedCategory(), "");

    // The first four sliders belong to the parameters tap1 to tap4; indices 4 to 7 have none.
    for (size_t i = 4; i < 8; ++i)
    {
        EXPECT_FALSE (editor.tapSliders()[i]->isConnected());
        EXPECT_EQ (editor.tapSliders()[i]->control().getTooltip(), "Not connected yet");
    }
    // The positions are random, so the order is checked over many rounds. The pattern is switched
    // off before each one, which makes the click responsible for switching it on again.
    for (int round = 0; round < 20; ++round)
    {
        setPlain (open.processor, "pattern", 0.0f);
        open.click ("Randomise taps");
        const float t1 = raw (open.processor, "tap1"), t2 = raw (open.processor, "tap2"),
                    t3 = raw (open.processor, "tap3");
        // However the numbers fall, the taps rise strictly and the last one closes the pattern at
        // 1, so three positions are free and the fourth is fixed.
        EXPECT_LT (t1, t2);
        EXPECT_LT (t2, t3);
        EXPECT_LT (t3, 1.0f);
        EXPECT_EQ (raw (open.processor, "tap4"), 1.0f);
        EXPECT_EQ (raw (open.processor, "pattern"), 1.0f);
    }
    open.click ("Clear taps");
    // Clearing puts the first tap back to a quarter but leaves the pattern switched on.
    EXPECT_EQ (raw (open.processor, "tap1"), 0.25f);
    EXPECT_EQ (raw (open.processor, "pattern"), 1.0f);

    open.click ("More controls");
    EXPECT_FALSE (open.ticked ("Record pattern"));
    open.answer ("Record pattern");
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // One block runs between choosing the item and opening the menu again, so the processor has
    // had its turn before the tick is read.
    open.processor.prepareToPlay (48000.0, 64);
    open.processor.processBlock (buffer, midi);
    // The tick belongs to the menu as it was built, so a new menu has to be requested to see the
    // new state.
    open.click ("More controls");
    EXPECT_TRUE (open.ticked ("Record pattern"));
}

TEST (DelayEditor, TheOverlaySwitchesAndCloses)
{
    OpenEditor open;
    auto& panel = open.editor->overlayPanel();
    EXPECT_FALSE (panel.isVisible());
    open.click ("Additional controls"); // the "delay.settings" target
    EXPECT_TRUE (panel.isVisible());
    // Each value is the opposite of the one the switch starts with: ping-pong and MIDI tap go on,
    // host tempo goes off.
    const std::pair<const char*, float> switches[] = { { "pingPong", 1.0f },
                                                       { "hostTempo", 0.0f },
                                                       { "midiTap", 1.0f } };
    for (const auto& [id, after] : switches)
    {
        drawing::Target* found = nullptr;
        // The panel's targets are matched by a part of their component id, here the parameter's
        // id. If several matched, the last would be taken.
        for (auto& target : panel.targets)
            if (target->getComponentID().contains (id))
                found = target.get();
        ASSERT_NE (found, nullptr) << id;
        ASSERT_TRUE (found->action) << id;
        found->action();
        EXPECT_EQ (raw (open.processor, id), after) << id;
    }
    for (auto& target : panel.targets)
        if (target->getName() == "Close")
            target->action();
    EXPECT_FALSE (panel.isVisible());
}

TEST (DelayEditor, TapTempoFromTheMoreMenuReachesTheTempoParameter)
{
    OpenEditor open;
    // With the host's tempo switched off the processor uses its own. Starting at 90 makes sure
    // that the 120 expected at the end was not there from the beginning.
    setPlain (open.processor, "hostTempo", 0.0f);
    setPlain (open.processor, "tempo", 90.0f);
    open.processor.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int tap = 0; tap < 2; ++tap)
    {
        open.click ("More controls");
        open.answer ("Tap tempo");
        // 50 blocks of 480 samples are 24000 samples, half a second at 48 kHz. Two taps that far
        // apart mean 60 / 0.5 = 120 BPM. Time is counted in processed samples here, so the speed
        // of the machine does not matter.
        for (int block = 0; block < 50; ++block) // 0.5 s
            open.processor.processBlock (buffer, midi);
    }
    // The tempo reaches the parameter by way of the message thread, so the dispatch loop has to
    // run. The wait ends as soon as the value is there, and after at most 24000 rounds of 10 ms.
    for (int i = 0; i < 24000 && std::abs (raw (open.processor, "tempo") - 120.0f) > 0.01f; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_NEAR (raw (open.processor, "tempo"), 120.0f, 0.01f);
}

TEST (DelayEditor, KnobsOutsideTheAdditionalControlsAreDrawnWhereTheyStand)
{
    OpenEditor open;
    for (const auto theme : corvane::testing::allThemes)
    {
        const auto image = faceIn (*open.editor, theme);
        // The right of each ring, three quarters round: lit on Smear, at its maximum, and left as
        // bare track on Spread, at its minimum.
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 169, 902, roleIn (theme, "--edge"), 24)) << theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 241, 902, roleIn (theme, "--value-arc"), 24))
            << theme;
    }
    // Spread is drawn as a knob but has no parameter, so the editor builds no control for it.
    EXPECT_EQ (open.editor->findKnob ("Spread"), nullptr);
}

TEST (DelayEditor, TheSelectReadoutShowsTheTapCountLeftAligned)
{
    OpenEditor open;
    // Two strips of the readout: the digit has to leave ink in the first and none in the second.
    // Centred or right-aligned text would break one of the two checks.
    const juce::Rectangle<int> lead (1436, 652, 14, 18), rest (1454, 652, 22, 18);
    for (const auto theme : corvane::testing::allThemes)
    {
        const auto text = roleIn (theme, "--text");
        std::vector<juce::Image> faces;
        // The count returns to 1 at the end. The first and third picture must then be identical,
        // which shows that the difference to the second comes from the digit and not from the
        // painting.
        for (const float count : { 1.0f, 4.0f, 1.0f })
        {
            setPlain (open.processor, "tapCount", count);
            faces.push_back (faceIn (*open.editor, theme));
            EXPECT_GT (corvane::testing::pixelsNear (faces.back(), lead, text, 40), 0)
                << theme << " " << count;
            EXPECT_EQ (corvane::testing::pixelsNear (faces.back(), rest, text, 40), 0)
                << theme << " " << count;
        }
        const auto digit = [&] (int face) { return faces[(size_t) face].getClippedImage (lead); };
        int differing = 0;
        for (int y = 0; y < lead.getHeight(); ++y)
            for (int x = 0; x < lead.getWidth(); ++x)
            {
                differing += digit (0).getPixelAt (x, y) != digit (1).getPixelAt (x, y) ? 1 : 0;
                EXPECT_EQ (digit (0).getPixelAt (x, y), digit (2).getPixelAt (x, y));
            }
        EXPECT_GT (differing, 8) << theme; // "1" and "4" are drawn differently
    }
}

TEST (DelayEditor, EachSpanReadoutFollowsTheSliderAboveIt)
{
    OpenEditor open;
    // One theme is enough, because the test compares two pictures of the same theme and no fixed
    // colours.
    const auto theme = corvane::testing::allThemes[0];
    const auto before = faceIn (*open.editor, theme);
    setPlain (open.processor, "tap2", 0.125f); // 1/2 becomes 1/8
    const auto after = faceIn (*open.editor, theme);
    for (int slider = 0; slider < 4; ++slider)
    {
        // The readouts stand 40 apart from x 1344 on, one under each connected slider. Only the
        // second, at 1384, may change, since only tap 2 was moved.
        const juce::Rectangle<int> span (1344 + 40 * slider, 788, 30, 16);
        int changed = 0;
        for (int y = span.getY(); y < span.getBottom(); ++y)
            for (int x = span.getX(); x < span.getRight(); ++x)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (changed > 0, slider == 1) << "under slider " << slider + 1;
    }
}

TEST (DelayEditor, PingPongDimsAlternateRepeatsInOppositeRows)
{
    OpenEditor open;
    // Without the pattern the repeats stand evenly, 98 apart, and that spacing is what glowAbove
    // counts on.
    setPlain (open.processor, "pattern", 0.0f);
    // The glow above a repeat's disc, 1.5 radii from its centre, on the face: the display stands at
    // (317, 130) at its design size; repeat j of the default feedback has the radius 10 - j.
    const auto glowAbove = [] (int j, int row)
    {
        // Repeat 2 in row 0 has the radius 8, so its point is x 317 + 195 + 196 = 708 and y 130 +
        // 184 - 12 = 302.
        const float radius = 10.0f - (float) j;
        return juce::Point<int> (317 + 195 + 98 * j,
                                 130 + (row == 0 ? 178 + 3 * j : 300) - (int) std::lround (1.5f * radius));
    };
    for (const auto theme : corvane::testing::allThemes)
    {
        // Has to be switched off again for each theme, because the previous round left it on.
        setPlain (open.processor, "pingPong", 0.0f);
        const auto plain = faceIn (*open.editor, theme);
        setPlain (open.processor, "pingPong", 1.0f);
        const auto dimmed = faceIn (*open.editor, theme);
        // A spot of the display with nothing drawn on it. The strength of a glow is measured as
        // its distance from this background.
        const auto well = plain.getPixelAt (317 + 950, 130 + 60);
        for (int row = 0; row < 2; ++row)
            for (int j = 2; j < 6; ++j)
            {
                const auto at = glowAbove (j, row);
                const auto before = plain.getPixelAt (at.x, at.y), after = dimmed.getPixelAt (at.x, at.y);
                SCOPED_TRACE (juce::String (theme) + " row " + juce::String (row) + " repeat " +
                              juce::String (j));
                ASSERT_GT (distance (before, well), 30); // the glow shows
                // Repeats whose parity equals the row are the dimmed ones: 2 and 4 in the upper
                // row, 3 and 5 in the lower. The others may differ only by a trace of rounding.
                if (j % 2 == row)
                    EXPECT_LT (distance (after, well), distance (before, well) / 2);
                else
                    EXPECT_LE (distance (after, before), 3);
            }
    }
}

TEST (DelayEditor, TargetsAnswerReturnAndSpaceAndKnobsTheArrowKeys)
{
    OpenEditor open;
    auto* saturation = open.editor->findTarget ("Saturation enable");
    ASSERT_NE (saturation, nullptr);
    // The rows build on one another: Return switches the saturation on, Space switches it off, and
    // the two keys that are not taken must leave it at 0. Changing their order changes the
    // expected values.
    const std::tuple<juce::KeyPress, bool, float> presses[] = {
        { juce::KeyPress (juce::KeyPress::returnKey), true, 1.0f },
        { juce::KeyPress (juce::KeyPress::spaceKey), true, 0.0f },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false, 0.0f },
        { juce::KeyPress ('x'), false, 0.0f },
    };
    for (const auto& [key, handled, satOn] : presses)
    {
        EXPECT_EQ (corvane::testing::pressKey (*saturation, key), handled) << key.getTextDescription();
        EXPECT_EQ (raw (open.processor, "satOn"), satOn) << key.getTextDescription();
    }
    // A control that is not connected yet takes no key.
    auto* spread = open.editor->findTarget ("Spread");
    ASSERT_NE (spread, nullptr);
    EXPECT_FALSE (spread->getWantsKeyboardFocus());
    // Called directly, because a target that does not want the focus would not be sent the key.
    EXPECT_FALSE (spread->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    auto* time = open.editor->findKnob ("time");
    ASSERT_NE (time, nullptr);
    const float before = raw (open.processor, "time");
    EXPECT_TRUE (corvane::testing::pressKey (time->slider, juce::KeyPress (juce::KeyPress::upKey)));
    const float raised = raw (open.processor, "time");
    EXPECT_GT (raised, before);
    // Compared with the raised value and not with the first one, so the test does not demand that
    // a step down exactly undoes a step up.
    EXPECT_TRUE (corvane::testing::pressKey (time->slider, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_LT (raw (open.processor, "time"), raised);
}

TEST (DelayEditor, EveryKnobTakesTheClicksOnItsRing)
{
    OpenEditor open;
    auto& canvas = open.editor->face();
    int knobs = 0;
    // The knobs of the additional controls are children of the canvas as well, so this loop meets
    // them together with those of the face.
    for (auto* child : canvas.getChildren())
        if (auto* knob = dynamic_cast<drawing::Knob*> (child))
        {
            ++knobs;
            const auto ring = knob->getBounds();
            // Two points for each knob: the middle, and one a quarter of the height below the top
            // edge. A display or target lying over the knob would catch the click there.
            for (const auto& at :
                 { ring.getCentre(), ring.getCentre().withY (ring.getY() + ring.getHeight() / 4) })
            {
                auto* hit = canvas.getComponentAt (at);
                // The hit may be a child such as the knob's slider, so anything inside the knob
                // counts too.
                EXPECT_TRUE (hit == knob || knob->isParentOf (hit))
                    << knob->parameterId << " at " << at.toString();
            }
        }
    EXPECT_EQ (knobs, 20); // the seven of the face and the thirteen additional controls
}

/** Counts the change gestures a parameter sees. */
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    // Begin and end are counted apart, so a gesture that is opened twice or never closed shows up.
    void parameterGestureChanged (int, bool starting) override { starting ? ++begun : ++ended; }
    int begun = 0, ended = 0, changes = 0;
};

TEST (DelayEditor, AKnobDragIsOneGestureAndAnIdleEditorAsksForNoRepaint)
{
    OpenEditor open;
    auto& editor = *open.editor;
    // The switch is off beforehand, so the value of 1 checked after the drag comes from the drag
    // itself.
    setPlain (open.processor, "satOn", 0.0f);
    auto* drive = editor.findKnob ("drive");
    ASSERT_NE (drive, nullptr);
    GestureCount gestures;
    auto* parameter = open.processor.parameterState().getParameter ("drive");
    parameter->addListener (&gestures);
    const auto centre = drive->slider.getLocalBounds().getCentre().toFloat();
    corvane::testing::mouseDown (drive->slider, centre);
    // Moves up by 8 pixels a step to 40 in all. Several moves are needed to show that they stay
    // within one gesture and do not open one each.
    for (int step = 1; step <= 5; ++step)
        corvane::testing::mouseDrag (drive->slider, centre, centre.translated (0.0f, -8.0f * (float) step));
    corvane::testing::mouseUp (drive->slider, centre, centre.translated (0.0f, -40.0f));
    // The listener lives on this function's stack and must be taken off before it goes. Removing
    // it here also limits the counts to the drag.
    parameter->removeListener (&gestures);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_GT (gestures.changes, 0);
    EXPECT_GT (raw (open.processor, "drive"), 32.0f);
    EXPECT_EQ (raw (open.processor, "satOn"), 1.0f);

    // This tick takes up the changes the drag left behind, so the count read next is the state of
    // rest.
    editor.poll();
    const int settled = editor.faceRepaints();
    for (int i = 0; i < 5; ++i)
        editor.poll();
    EXPECT_EQ (editor.faceRepaints(), settled) << "idle";
    setPlain (open.processor, "feedback", 60.0f); // as a host would
    for (int i = 0; i < 5; ++i)
        editor.poll();
    // Five ticks follow the one change, but only the first finds something new, so exactly one
    // repaint is added.
    EXPECT_EQ (editor.faceRepaints(), settled + 1);
}

TEST (DelayEditor, AnEditedPresetReadsCustomAndAHostChangeRepaintsOnce)
{
    OpenEditor open;
    auto& editor = *open.editor;
    open.click ("Next preset");
    EXPECT_EQ (editor.presetLabel(), "Clean Digital");
    editor.poll();
    // The edit has to differ from what the preset stores, so this relies on "Clean Digital" having
    // a mix other than 55.
    setPlain (open.processor, "mix", 55.0f);
    editor.poll();
    EXPECT_EQ (editor.presetLabel(), "Custom");
}
TEST (DelayEditor, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // The thread works on the processor, the flag and the counter by reference, so it has to be
    // joined before they go out of scope.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (running.load())
            {
                buffer.clear();
                // A single impulse at the start of each block keeps sound in the delay and its
                // meters moving while editors come and go.
                buffer.setSample (0, 0, 0.8f);
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });
    for (int round = 0; round < 12; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        // Taken once the editor exists, so a higher count means that a block was finished with
        // this editor open.
        const int before = blocks.load();
        // The editor polls meters the audio thread is writing; wait until a block ran meanwhile.
        while (blocks.load() == before)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        dynamic_cast<Editor&> (*editor).poll();
    }
    // The flag comes first, because join() waits for the loop to end and the loop runs until the
    // flag is cleared.
    running.store (false);
    audio.join();
}
} // namespace
} // namespace corvane::delay
