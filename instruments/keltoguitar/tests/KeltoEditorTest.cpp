#include "instruments/keltoguitar/editor/KeltoEditor.h"
#include "instrument/pages/ScaledPage.h"
#include "instruments/guitar/editor/FaceEditor.h"
#include "instruments/guitar/editor/FretboardView.h"
#include "instruments/keltoguitar/KeltoProcessor.h"
#include "instruments/keltoguitar/editor/Wheel.h"
#include "instruments/keltoguitar/tests/KeltoTesting.h"
#include "plugin/drawing/FaceSupport.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvane::keltoguitar
{
namespace
{
using fixtures::plain;
using fixtures::setPlain;
constexpr float defaultScale = 933.0f / 1368.0f;

juce::Colour roleIn (const char* themeId, const char* role)
{
    const auto rgba =
        keltoScene().root["themes"][juce::Identifier (themeId)]["roles"][juce::Identifier (role)];
    return juce::Colour ((juce::uint8) (int) rgba[0], (juce::uint8) (int) rgba[1],
                         (juce::uint8) (int) rgba[2], (juce::uint8) (int) rgba[3]);
}

/** The editor on its real processor, as the processor makes it. */
struct OpenEditor
{
    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };

    guitar::FaceEditor& face() { return dynamic_cast<guitar::FaceEditor&> (*editor); }
    juce::Component& canvas() { return face().face(); }

    /** The canvas child whose component ID or name (a target's label) is key. */
    juce::Component& part (const juce::String& key)
    {
        for (auto* child : canvas().getChildren())
            if (child->getComponentID() == key || child->getName() == key)
                return *child;
        ADD_FAILURE() << "no part " << key;
        return canvas();
    }
    template <typename Kind>
    Kind& only()
    {
        for (auto* child : canvas().getChildren())
            if (auto* found = dynamic_cast<Kind*> (child))
                return *found;
        throw std::runtime_error ("no such part");
    }
    drawing::Knob& knob (const juce::String& parameterId)
    {
        for (auto* child : canvas().getChildren())
            if (auto* found = dynamic_cast<drawing::Knob*> (child);
                found != nullptr && found->parameterId == parameterId)
                return *found;
        throw std::runtime_error ("no knob on " + parameterId.toStdString());
    }
    drawing::Target& target (const juce::String& key) { return dynamic_cast<drawing::Target&> (part (key)); }
    Wheel& wheel (const char* id) { return dynamic_cast<Wheel&> (part (id)); }
    void click (const juce::String& key)
    {
        auto& t = part (key);
        testing::click (t, t.getLocalBounds().getCentre().toFloat());
    }
    /** A design point in the editor's coordinates at its default size. */
    static juce::Point<int> onEditor (float x, float y)
    {
        return { (int) std::lround (x * defaultScale), (int) std::lround (y * defaultScale) };
    }
};
} // namespace

TEST (KeltoScene, HoldsEveryControlRegionAndReadoutTheEditorBindsInEachTheme)
{
    const auto& root = keltoScene().root;
    EXPECT_EQ (drawing::Scene::designSize (root), juce::Point<float> (1368.0f, 922.0f));
    const juce::StringArray knobs { "humanize", "swing",  "velocity", "bite",  "body",  "tone",  "presence",
                                    "picking",  "ghosts", "octaves",  "delay", "drive", "space", "air" };
    const juce::StringArray targets {
        "keltoguitar.parameter.pattern.prev",  "keltoguitar.parameter.pattern.next",
        "keltoguitar.parameter.pattern.menu",  "keltoguitar.parameter.patternPlay.control",
        "keltoguitar.parameter.sync.control",  "keltoguitar.parameter.division.menu",
        "keltoguitar.parameter.mode.choice.0", "keltoguitar.parameter.mode.choice.1",
        "keltoguitar.parameter.mode.choice.2", "keltoguitar.parameter.mode.choice.3",
        "keltoguitar.parameter.ampModel.prev", "keltoguitar.parameter.ampModel.next",
        "keltoguitar.parameter.ampModel.menu", "keltoguitar.unmapped.settings"
    };
    const juce::StringArray regions { "header", "art-left",    "art-right", "pattern", "feel",
                                      "tone",   "performance", "modes",     "amp",     "fretboard" };
    for (const char* themeId : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (themeId);
        const auto theme = root["themes"][juce::Identifier (themeId)];
        juce::StringArray knobIds, targetIds, presetLabels, selectors, displayIds, regionIds;
        for (const auto& knob : *theme["knobs"].getArray())
            knobIds.add (drawing::parameterIdOf (knob["id"].toString()));
        for (const auto& t : *theme["targets"].getArray())
        {
            targetIds.add (t["id"].toString());
            if (t["id"].toString() == "keltoguitar.preset")
                presetLabels.add (t["label"].toString());
        }
        for (const auto& d : *theme["displays"].getArray())
        {
            selectors.add (d["selector"].toString());
            displayIds.add (d["id"].toString());
        }
        for (const auto& r : *theme["regions"].getArray())
            regionIds.add (r["id"].toString().fromFirstOccurrenceOf ("keltoguitar.region.", false, false));
        for (const auto& id : knobs)
            EXPECT_TRUE (knobIds.contains (id)) << id;
        for (const auto& id : targets)
            EXPECT_TRUE (targetIds.contains (id)) << id;
        EXPECT_EQ (presetLabels, (juce::StringArray { "Previous preset", "Choose preset", "Next preset",
                                                      "Favourite preset" }));
        EXPECT_EQ (selectors, (juce::StringArray { ".klt-steps", ".klt-mix input", ".klt-wheels input",
                                                   ".klt-wheels input", ".klt-neck" }));
        EXPECT_EQ (displayIds[1], "keltoguitar.slider.dryWet");
        EXPECT_EQ (displayIds[2], "keltoguitar.wheel.pitch");
        EXPECT_EQ (displayIds[3], "keltoguitar.wheel.mod");
        regionIds.sort (false);
        auto wanted = regions;
        wanted.sort (false);
        EXPECT_EQ (regionIds, wanted);
        juce::Array<int> presetConditions;
        for (const auto& text : *theme["texts"].getArray())
            if (text["class"].toString().contains ("kit-preset-name"))
            {
                EXPECT_EQ (text["when"]["param"].toString(), "preset");
                presetConditions.add ((int) text["when"]["values"][0]);
            }
        EXPECT_EQ (presetConditions, (juce::Array<int> { 0, 1, 2, 3, 4 }));
    }
}

TEST (KeltoScene, ItsPicturesAreEmbeddedAndUnknownNamesGiveNothing)
{
    for (const char* name : { "scene_json", "artleft_png", "artright_png", "amp_png", "pick_png" })
    {
        int size = -1;
        const char* data = findFaceResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 8) << name;
        if (juce::String (name).endsWith ("_png"))
        {
            EXPECT_TRUE (juce::ImageFileFormat::loadFrom (data, (size_t) size).isValid()) << name;
        }
    }
    for (const char* name : { "", "nothing_png", "scene.json" })
    {
        int size = 7;
        EXPECT_EQ (findFaceResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
    int size = 7;
    EXPECT_EQ (findFaceResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    for (const auto& asset : *keltoScene().root["assets"].getArray())
    {
        const auto resource =
            asset.toString().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789.").replace (".", "_");
        EXPECT_NE (findFaceResource (resource.toRawUTF8(), size), nullptr) << asset.toString();
    }
}

TEST (KeltoEditor, OpensAtItsSizeAndShrinksButNeverGrowsTheFace)
{
    OpenEditor e;
    EXPECT_EQ (e.editor->getWidth(), 933);
    EXPECT_EQ (e.editor->getHeight(), 629);
    EXPECT_EQ (e.canvas().getComponentID(), "keltoguitar.face");
    auto* limits = e.editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 600);
    EXPECT_EQ (limits->getMinimumHeight(), 404);
    EXPECT_EQ (limits->getMaximumWidth(), 933);
    EXPECT_EQ (limits->getMaximumHeight(), 629);
    EXPECT_NEAR (e.canvas().getTransform().mat00, defaultScale, 1e-4f);
    e.editor->setSize (600, 404);
    EXPECT_NEAR (e.canvas().getTransform().mat00, std::min (600.0f / 1368.0f, 404.0f / 922.0f), 1e-4f);
    e.editor->setSize (1400, 1000);
    EXPECT_LE (e.canvas().getTransform().mat00, defaultScale + 1e-4f) << "never past the default scale";
}

TEST (KeltoEditor, PaintsFinishedInEveryTheme)
{
    const auto artifacts = juce::File (CORVANE_KELTOGUITAR_ARTIFACTS);
    artifacts.createDirectory();
    const char* themeIds[] = { "dorvik", "dark", "dorvik-dark" };
    for (const auto theme : testing::allThemes)
    {
        const char* themeId = themeIds[theme];
        SCOPED_TRACE (themeId);
        // An editor opened in the theme, as the host opens it after the theme was chosen.
        const testing::ScopedTheme chosen (theme);
        OpenEditor e;
        const auto image = testing::paintInTheme (*e.editor, theme);
        EXPECT_TRUE (testing::writePng (
            image, artifacts.getChildFile (juce::String ("keltoguitar-") + themeId + ".png")));
        const auto ink = roleIn (themeId, "--kit-value-ink");
        // The lit mode (Kelto) in the value ink, the others on the raised panel.
        const auto lit = OpenEditor::onEditor (1000.0f, 480.0f),
                   unlit = OpenEditor::onEditor (1000.0f, 408.0f);
        EXPECT_TRUE (testing::pixelMatches (image, lit.x, lit.y, ink, 6));
        EXPECT_TRUE (testing::pixelMatches (image, unlit.x, unlit.y, roleIn (themeId, "--panel-high"), 6));
        // The modulation wheel's thumb at rest, at the bottom of its track.
        const auto thumb = OpenEditor::onEditor (122.0f, 881.0f);
        EXPECT_TRUE (testing::pixelMatches (image, thumb.x, thumb.y, ink, 6));
        // The backdrop between the wheels and the neck.
        const auto gap = OpenEditor::onEditor (172.0f, 800.0f);
        EXPECT_TRUE (testing::pixelMatches (image, gap.x, gap.y, roleIn (themeId, "--surface"), 6));
        EXPECT_EQ (testing::textsNotShown (*e.editor, { "Bright Kelto Lead" }), "");
    }
}

TEST (KeltoEditor, ItsDisplaysFollowAThemeChangeWhileOpen)
{
    const testing::ScopedTheme dark (1);
    OpenEditor e;
    const testing::ScopedTheme light (0);
    e.editor->sendLookAndFeelChange();
    const auto image = testing::paintInTheme (*e.editor, 0);
    const auto thumb = OpenEditor::onEditor (122.0f, 881.0f);
    EXPECT_TRUE (testing::pixelMatches (image, thumb.x, thumb.y, roleIn ("dorvik", "--kit-value-ink"), 6));
    EXPECT_FALSE (testing::pixelMatches (image, thumb.x, thumb.y, roleIn ("dark", "--kit-value-ink"), 6));
    const auto slider = OpenEditor::onEditor (930.0f, 638.0f);
    EXPECT_TRUE (testing::pixelMatches (image, slider.x, slider.y, roleIn ("dorvik", "--kit-value-ink"), 6));
}

TEST (KeltoEditor, AnIdleEditorDoesNotRepaint)
{
    OpenEditor e;
    int repaints = 0;
    e.face().repaintWatch = [&repaints] (juce::Rectangle<int>) { ++repaints; };
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return repaints > 0; })) << "the first frame";
    repaints = 0;
    testing::runMessages (300);
    EXPECT_EQ (repaints, 0);
    e.processor.parameterState().getParameter ("swing")->setValueNotifyingHost (0.9f);
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return repaints > 0; }));
}

TEST (KeltoEditor, ThePlayingStepRepaintsOnlyTheStepBoard)
{
    OpenEditor e;
    setPlain (e.processor, "patternPlay", 1.0f);
    setPlain (e.processor, "sync", 0.0f);
    e.processor.prepareToPlay (48000.0, 512);
    std::vector<juce::Rectangle<int>> repainted;
    e.face().repaintWatch = [&repainted] (juce::Rectangle<int> area) { repainted.push_back (area); };
    const auto board = juce::Rectangle<int> (200, 184, 482, 148).expanded (6);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer chord;
    chord.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 0);
    e.processor.processBlock (buffer, chord);
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return !repainted.empty(); })) << "the first frame";
    // Each step of the pattern moves the playhead, which repaints the board alone.
    const int first = e.processor.currentPatternStep();
    for (int block = 0; block < 400 && e.processor.currentPatternStep() == first; ++block)
    {
        juce::MidiBuffer none;
        e.processor.processBlock (buffer, none);
    }
    ASSERT_NE (e.processor.currentPatternStep(), first) << "the pattern did not move";
    repainted.clear();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return !repainted.empty(); }));
    // The neck may light the pattern's notes as well; nothing else is repainted.
    const auto neck = e.only<guitar::FretboardView>().getBounds().expanded (6);
    EXPECT_NE (std::find (repainted.begin(), repainted.end(), board), repainted.end());
    for (const auto& area : repainted)
        EXPECT_TRUE (area == board || area == neck) << area.toString();
}

TEST (KeltoEditor, ADragOnAKnobChangesItsParameterInOneGesture)
{
    OpenEditor e;
    drawing::Knob* humanize = nullptr;
    for (auto* child : e.canvas().getChildren())
        if (auto* knob = dynamic_cast<drawing::Knob*> (child);
            knob != nullptr && knob->parameterId == "humanize")
            humanize = knob;
    ASSERT_NE (humanize, nullptr);
    testing::ParameterGestures gestures (e.processor);
    const float before = plain (e.processor, "humanize");
    auto& slider = humanize->slider;
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (slider, centre);
    for (int step = 1; step <= 5; ++step)
        testing::mouseDrag (slider, centre, centre.translated (0.0f, -8.0f * (float) step));
    testing::mouseUp (slider, centre, centre.translated (0.0f, -40.0f));
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return plain (e.processor, "humanize") != before; }));
    EXPECT_GT (plain (e.processor, "humanize"), before);
    const int index = e.processor.parameterState().getParameter ("humanize")->getParameterIndex();
    EXPECT_EQ (gestures.begun, std::vector<int> { index });
    EXPECT_EQ (gestures.ended, std::vector<int> { index });
}

TEST (KeltoWheel, ThePitchWheelSpansTheBendAndSpringsBack)
{
    OpenEditor e;
    auto& pitch = e.wheel ("wheel.pitch");
    EXPECT_EQ (pitch.getTooltip(), "Pitch wheel");
    const float x = (float) pitch.getWidth() / 2.0f, h = (float) pitch.getHeight();
    struct Case
    {
        float y;
        int sent;
    };
    for (const auto& c : { Case { h - 7.0f, 1 }, Case { 7.0f, 16383 }, Case { h / 2.0f, 8192 },
                           Case { h + 50.0f, 1 }, Case { -50.0f, 16383 } })
    {
        SCOPED_TRACE (c.y);
        testing::mouseDown (pitch, { x, h / 2.0f });
        testing::mouseDrag (pitch, { x, h / 2.0f }, { x, c.y });
        EXPECT_EQ (e.processor.screenPitchWheel(), c.sent);
        testing::mouseUp (pitch, { x, h / 2.0f }, { x, c.y });
        EXPECT_EQ (e.processor.screenPitchWheel(), 8192) << "released";
        EXPECT_FLOAT_EQ (pitch.value(), 0.5f);
    }
}

TEST (KeltoWheel, ABendIsLetGoWhenTheWheelLosesFocusOrTheEditorCloses)
{
    OpenEditor e;
    e.editor->addToDesktop (0);
    e.editor->setVisible (true);
    auto& pitch = e.wheel ("wheel.pitch");
    const float x = (float) pitch.getWidth() / 2.0f;
    ASSERT_TRUE (testing::giveKeyboardFocus (pitch));
    testing::mouseDown (pitch, { x, 7.0f });
    ASSERT_EQ (e.processor.screenPitchWheel(), 16383);
    ASSERT_TRUE (testing::giveKeyboardFocus (e.wheel ("wheel.mod")));
    EXPECT_EQ (e.processor.screenPitchWheel(), 8192) << "focus moved on mid-bend";

    testing::mouseDown (pitch, { x, 7.0f });
    ASSERT_EQ (e.processor.screenPitchWheel(), 16383);
    e.editor.reset();
    EXPECT_EQ (e.processor.screenPitchWheel(), 8192) << "the editor closed mid-bend";
}

TEST (KeltoWheel, TheModulationWheelStaysAndADoubleClickClearsIt)
{
    std::vector<int> sent;
    Wheel mod (
        "Mod", false, [&sent] (float v) { sent.push_back (modulationAmount (v)); }, juce::Colours::white,
        juce::Colours::grey);
    mod.setBounds (0, 0, 40, 114);
    EXPECT_EQ (mod.getComponentID(), "wheel.mod");
    EXPECT_FLOAT_EQ (mod.value(), 0.0f);
    EXPECT_TRUE (sent.empty()) << "a wheel sends nothing until moved";
    testing::mouseDown (mod, { 20.0f, 7.0f + 25.0f });
    testing::mouseUp (mod, { 20.0f, 32.0f }, { 20.0f, 32.0f });
    EXPECT_FLOAT_EQ (mod.value(), 0.75f);
    EXPECT_EQ (sent, (std::vector<int> { 95 })) << "nothing more on release";
    testing::doubleClick (mod, { 20.0f, 50.0f });
    EXPECT_FLOAT_EQ (mod.value(), 0.0f);
    EXPECT_EQ (sent.back(), 0);
    EXPECT_EQ (pitchWheelPosition (0.0f), 1);
    EXPECT_EQ (pitchWheelPosition (1.0f), 16383);
    EXPECT_EQ (pitchWheelPosition (0.5f), 8192);
}

TEST (KeltoEditor, TheFarLeftOfTheNeckPlaysTheFirstFret)
{
    OpenEditor e;
    auto& neck = e.only<guitar::FretboardView>();
    EXPECT_EQ (neck.getBounds(), juce::Rectangle<int> (246 - 34, 706, 1100 + 34, 190));
    for (const float x : { 1.0f, 20.0f, 33.0f })
    {
        SCOPED_TRACE (x);
        testing::mouseDown (neck, { x, 2.0f + 15.0f });
        EXPECT_EQ (neck.soundingNote(), 65) << "top string, fret 1";
        testing::mouseUp (neck, { x, 17.0f }, { x, 17.0f });
        EXPECT_EQ (neck.soundingNote(), -1);
    }
}

TEST (KeltoEditor, SettingsShowsAndHidesTheSettingsPage)
{
    OpenEditor e;
    auto& knob = e.knob ("bite");
    ASSERT_TRUE (knob.isVisible());
    e.click ("Settings");
    EXPECT_EQ (e.face().pages().current, 1);
    auto* page = e.face().pages().find (1);
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->isVisible());
    auto* scaled = dynamic_cast<plugin::ScaledPage*> (page);
    ASSERT_NE (scaled, nullptr);
    EXPECT_EQ (scaled->designWidth, 716);
    EXPECT_EQ (scaled->designHeight, 322);
    EXPECT_NE (dynamic_cast<plugin::SettingsPage*> (&scaled->getChild()), nullptr);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (176, 154, 1050, 472));
    EXPECT_FALSE (knob.isVisible()) << "covered by the page";
    e.click ("Settings");
    EXPECT_EQ (e.face().pages().current, 0);
    EXPECT_FALSE (page->isVisible());
    EXPECT_TRUE (knob.isVisible());
}

TEST (KeltoEditor, APatternFromTheMenuRewritesTheStepsOnlyWhileTheEditorLives)
{
    OpenEditor e;
    auto& menu = e.part ("keltoguitar.parameter.pattern.menu");
    ASSERT_TRUE (testing::chooseMenuItem (menu, 3));
    EXPECT_EQ (plain (e.processor, "pattern"), 2.0f);
    std::vector<float> steps;
    for (int i = 0; i < 8; ++i)
        steps.push_back (plain (e.processor, stepId (i)));
    EXPECT_EQ (steps, (std::vector<float> { 85, 0, 50, 70, 0, 50, 85, 35 }));

    auto choice = menu.getProperties()["menuChoice"];
    e.editor.reset();
    const juce::var argument (4);
    choice.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (choice, &argument, 1));
    EXPECT_EQ (plain (e.processor, "pattern"), 2.0f) << "answered after the editor closed";
    EXPECT_EQ (plain (e.processor, "step2"), 0.0f);
}

TEST (KeltoEditor, ThePresetBarStepsMarksAndNamesThePreset)
{
    OpenEditor e;
    auto& library = e.processor.library();
    e.click ("Favourite preset");
    EXPECT_TRUE (library.isFavourite (0));
    e.click ("Favourite preset");
    EXPECT_FALSE (library.isFavourite (0));
    e.click ("Next preset");
    EXPECT_EQ (library.current, 1);
    EXPECT_EQ (plain (e.processor, "ampModel"), 2.0f) << "Warm Rhythm's values";
    EXPECT_EQ (testing::textsNotShown (*e.editor, { "Warm Rhythm" }), "");
    for (const char* unbound : { "Compare A", "Help", "Kelto" })
    {
        SCOPED_TRACE (unbound);
        auto& t = e.target (unbound);
        EXPECT_FALSE (t.isEnabled());
        EXPECT_FALSE (t.action);
    }
    EXPECT_TRUE (e.target ("Settings").isEnabled());
    EXPECT_EQ (e.target ("Settings").getTooltip(), "Settings");
}

TEST (KeltoEditor, TheModeButtonsAndSwitchesSetTheirParameters)
{
    OpenEditor e;
    e.click ("keltoguitar.parameter.mode.choice.3");
    EXPECT_EQ (plain (e.processor, "mode"), 3.0f);
    e.click ("keltoguitar.parameter.patternPlay.control");
    EXPECT_EQ (plain (e.processor, "patternPlay"), 1.0f);
    e.click ("keltoguitar.parameter.ampModel.prev");
    EXPECT_EQ (plain (e.processor, "ampModel"), 3.0f);
}
} // namespace corvane::keltoguitar
