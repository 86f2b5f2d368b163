/*
 * These tests build a small scene from JSON strings, make overlay panels on it with callbacks that
 * record what the panel asks and reports, and check geometry, click names, painted pixels,
 * clean-up and parameter changes. Scene coordinates are absolute while the panel works from its
 * own corner, so the expected positions are the scene's less (100, 80). The fixture owns the
 * processor and the recording lists that the callbacks write to, so a panel must not outlive the
 * fixture. Repaints are asynchronous, so the last test pumps the message loop until both
 * components have painted.
 */
#include "effects/face/OverlayPanel.h"
#include "effects/face/FaceTextHelpers.h"

#include "effects/face/tests/FaceTestSupport.h"
#include "plugin/controls/PolledAttachmentHub.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/tests/TestProduct.h"

namespace corvane::drawing
{
namespace
{
using namespace testing;

// Each kind of text gets its own strong colour, so counting pixels tells which text was drawn
// where: red for the level readout, blue for the shape readout, green for the plain title.
const juce::Colour red (0xffff0000), blue (0xff0000ff), green (0xff00ff00);

// One text node as JSON, marked as a readout and tied to a knob id. Its box repeats its position
// and size; y is fixed at 170, which is row 90 inside the panel (170 - 80).
std::string readout (const std::string& words, const std::string& knob, float x, juce::Colour colour)
{
    return "{\"text\": \"" + words + "\", \"order\": 1, \"x\": " + std::to_string (x) +
           ", \"y\": 170, \"width\": 80, \"height\": 16, \"box\": [" + std::to_string (x) +
           ", 170, 80, 16], \"readout\": true, \"knob\": \"" + knob + "\", \"colour\": \"" + css (colour) +
           "\", \"font\": \"\\\"Noto Sans\\\", sans-serif\", \"size\": 14, \"weight\": \"700\"}";
}

/** A face whose overlay (100, 80, 200 × 120) holds a panel layer, a title, two readouts, three
    knobs (the middle one names no parameter) and two targets. */
std::string overlayTheme (const std::string& themeId)
{
    const auto p = paletteFor (themeId);
    // The title has order 2 and is not a readout, so it belongs to the static layers. The middle
    // knob's id has no matching parameter, and the second target reuses a knob's id with a label
    // of its own, so the tests can tell ids from labels.
    const auto overlay =
        "{\"bounds\": [100, 80, 200, 120], \"layers\": [" +
        surface (0, "[100, 80, 200, 120]",
                 "\"background\": " + ink (p.panel) + ", \"radius\": 0, \"borders\": " + noBorders()) +
        "], \"texts\": [" + text (2, "MMMM", 110, 84, 60, { p.base, p.panel, green, p.accent }) + ", " +
        readout ("Level", "fx.parameter.level", 110, red) + ", " +
        readout ("Shape", "fx.parameter.shape", 200, blue) + "], \"knobs\": [" +
        knobRecord ("fx.parameter.level.control", { 120, 100, 40, 40 }, p) + ", " +
        knobRecord ("fx.unmapped.spare", { 180, 100, 40, 40 }, p) + ", " +
        knobRecord ("fx.parameter.shape.control", { 240, 100, 40, 40 }, p) +
        "], \"targets\": [{\"id\": \"fx.region.additional\", \"label\": \"Appearance\", \"bounds\": [260, "
        "84, "
        "30, 12]}, {\"id\": \"fx.parameter.shape.control\", \"label\": \"Shape\", \"bounds\": [110, 150, 40, "
        "12]}]}";
    // The main face stays empty, so whatever the panel shows or creates comes from the overlay
    // record.
    return "{\"layers\": [], \"texts\": [], \"knobs\": [], \"targets\": [], \"roles\": {}, \"overlay\": " +
           overlay + "}";
}

// The scene is parsed once, on the first call, and lives until the program ends. The function
// itself is handed to the panels as their source of the scene, and the three themes differ in
// palette, not in geometry.
const Scene& overlayScene()
{
    static const Scene scene (
        juce::String ("{\"design\": [400, 300], \"assets\": [], \"themes\": {\"dorvik\": " +
                      overlayTheme ("dorvik") + ", \"dark\": " + overlayTheme ("dark") +
                      ", \"dorvik-dark\": " + overlayTheme ("dorvik-dark") + "}}"),
        nullptr, false);
    return scene;
}

// Counts the bindings held by the shared hub; a hub that does not exist yet counts as none. Tests
// compare against an earlier count rather than a fixed number.
std::size_t hubEntries()
{
    auto* hub = kit::PolledAttachmentHub::instance();
    return hub != nullptr ? hub->entryCount() : 0;
}

/** How many pixels of the area are within tolerance of the colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // The tolerance of 40 also takes in glyph edge pixels blended slightly with the background.
    // The right and bottom edges are exclusive, as in the rectangle itself.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += near (image.getPixelAt (x, y), colour, 40) ? 1 : 0;
    return count;
}

class OverlayPanelTest : public ::testing::Test
{
protected:
    // The panel's callbacks capture this fixture, and each call gives the caller a new panel to
    // own.
    std::unique_ptr<OverlayPanel> makePanel()
    {
        return std::make_unique<OverlayPanel> (
            overlayScene, processor.parameterState(), [] (const juce::String&) { return 0; },
            [this] (const juce::String& id, float value)
            {
                asked.push_back ({ id, value });
                // Only the level gets a value text. The empty string for other ids makes the panel
                // fall back to the words in the text node.
                return id == "level" ? formatNumber (value, 2) : juce::String();
            },
            [this] (const juce::String& name, juce::Component& target)
            {
                clicks.add (name);
                clickedTargets.push_back (&target);
            });
    }

    ThemeGuard guard;
    plugin::testing::TestProduct processor;
    std::vector<std::pair<juce::String, float>> asked;
    juce::StringArray clicks;
    std::vector<juce::Component*> clickedTargets;
};

TEST_F (OverlayPanelTest, KnobsAndTargetsSitRelativeToTheOverlay)
{
    tokens::setTheme (1);
    const auto panel = makePanel();
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (100, 80, 200, 120));
    EXPECT_FALSE (panel->isVisible()) << "the owner decides when it shows";

    ASSERT_EQ (panel->knobs.size(), 2u) << "a knob without a parameter is only drawn by the layers";
    // The scene's (120, 100) less the overlay's corner (100, 80) gives (20, 20).
    EXPECT_EQ (panel->knobs[0]->getBounds(), juce::Rectangle<int> (20, 20, 40, 40));
    EXPECT_EQ (panel->knobs[0]->parameterId, "level");
    EXPECT_EQ (panel->knobs[1]->getBounds(), juce::Rectangle<int> (140, 20, 40, 40));
    // The shape knob is second in the vector but keeps index 2, because the skipped middle record
    // still takes up a number.
    EXPECT_EQ (panel->knobs[1]->look.index, 2) << "numbered in scene order";
    EXPECT_TRUE (panel->knobs[1]->look.overlay);

    ASSERT_EQ (panel->targets.size(), 2u);
    // (260, 84) less (100, 80) is (160, 4), and below (110, 150) becomes (10, 70).
    EXPECT_EQ (panel->targets[0]->getBounds(), juce::Rectangle<int> (160, 4, 30, 12));
    EXPECT_EQ (panel->targets[1]->getBounds(), juce::Rectangle<int> (10, 70, 40, 12));
}

TEST_F (OverlayPanelTest, ClicksReportTheIdOrTheLabelOfAnAdditionalTarget)
{
    const auto panel = makePanel();
    // The return key stands in for a mouse click, and keyPressed must report that it used the key.
    for (auto& target : panel->targets)
        ASSERT_TRUE (target->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (clicks, (juce::StringArray { "overlay.Appearance", "fx.parameter.shape.control" }));
    EXPECT_EQ (clickedTargets,
               (std::vector<juce::Component*> { panel->targets[0].get(), panel->targets[1].get() }));

    // An id ending in "region.additional" is reported by its label with "overlay." in front. The
    // same words the other way round do not count, so the third record keeps its id although it
    // has a label.
    const struct
    {
        const char* record;
        const char* name;
    } cases[] = {
        { R"({"id": "delay.region.additional", "label": "Appearance"})", "overlay.Appearance" },
        { R"({"id": "delay.region.additional", "label": "Close"})", "overlay.Close" },
        { R"({"id": "delay.additional.region", "label": "Close"})", "delay.additional.region" },
        { R"({"id": "delay.parameter.pingPong.control", "label": "Ping"})",
          "delay.parameter.pingPong.control" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OverlayPanel::clickName (juce::JSON::parse (c.record)), c.name) << c.record;
}

TEST_F (OverlayPanelTest, PaintsLayersAndLiveReadoutsInDesignUnits)
{
    auto& level = *processor.parameterState().getParameter ("level");
    level.setValueNotifyingHost (0.25f);
    for (const auto theme : allThemes)
    {
        SCOPED_TRACE (theme);
        tokens::setTheme (theme);
        // Cleared for each theme, so the count of two below covers a single paint.
        asked.clear();
        const auto panel = makePanel();
        // The image has the overlay's own size, so one pixel is one design unit and the panel
        // paints without being shown.
        juce::Image image (juce::Image::ARGB, 200, 120, true);
        {
            juce::Graphics g (image);
            panel->paint (g);
        }
        saveArtifact (image, "overlay-panel-" + juce::String (tokens::themeId (theme)));

        // This corner pixel lies clear of the texts and knobs, so it shows the bare panel colour
        // of the theme.
        EXPECT_TRUE (near (image.getPixelAt (195, 115), paletteFor (tokens::themeId (theme)).panel));
        EXPECT_GT (countNear (image, { 10, 4, 60, 16 }, green), 10) << "plain texts come with the layers";
        EXPECT_GT (countNear (image, { 10, 90, 80, 16 }, red), 10) << "the level's value text";
        EXPECT_GT (countNear (image, { 100, 90, 80, 16 }, blue), 10) << "no value text: the node's own";
        EXPECT_EQ (countNear (image, { 10, 90, 80, 16 }, blue), 0);
        // One request for each readout, in scene order; the title asks for nothing.
        ASSERT_EQ (asked.size(), 2u);
        EXPECT_EQ (asked[0].first, "level");
        EXPECT_FLOAT_EQ (asked[0].second, 0.25f);
        EXPECT_EQ (asked[1].first, "shape");
    }
}

TEST_F (OverlayPanelTest, DeletingFreesTheKnobsBindingsAndLeavesTheOwner)
{
    const auto before = hubEntries();
    juce::Component owner;
    // The raw pointer is released because deleteOverlayPanel takes over the ownership.
    auto* panel = makePanel().release();
    owner.addChildComponent (panel);
    // Two knobs name a parameter, so two bindings are added.
    EXPECT_EQ (hubEntries(), before + 2);

    deleteOverlayPanel (&owner, panel);
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    EXPECT_EQ (hubEntries(), before);
    // A null panel must be harmless, and with a null owner the panel must still be freed, which
    // the unchanged hub count shows.
    deleteOverlayPanel (&owner, nullptr);
    deleteOverlayPanel (nullptr, makePanel().release());
    EXPECT_EQ (hubEntries(), before);
}

/** Counts its paints. */
struct CountedPanel : OverlayPanel
{
    using OverlayPanel::OverlayPanel;
    // Counts before handing on, so the real painting still runs.
    void paint (juce::Graphics& g) override
    {
        ++paints;
        OverlayPanel::paint (g);
    }
    int paints = 0;
};

TEST_F (OverlayPanelTest, SettingAControlIsOneGestureAndRepaintsCanvasAndPanel)
{
    juce::Component window;
    window.setBounds (0, 0, 800, 300);
    Canvas canvas;
    int canvasPaints = 0;
    canvas.painter = [&canvasPaints] (juce::Graphics&) { ++canvasPaints; };
    canvas.setBounds (0, 0, 300, 300);
    CountedPanel panel (overlayScene, processor.parameterState(), {}, {}, {});
    // The canvas ends at x = 300 and the panel starts at 450, so the two do not overlap and
    // neither has to be redrawn just because the other is.
    panel.setTopLeftPosition (450, 80);
    panel.setVisible (true);
    window.addAndMakeVisible (canvas);
    window.addAndMakeVisible (panel);
    // Without a native window the components would receive no paint calls.
    window.addToDesktop (0);
    window.setVisible (true);
    // Runs the message loop in slices of 10 ms until the condition holds or ten seconds pass, then
    // answers whether it holds, so a missing repaint fails the test rather than hanging it.
    const auto settle = [] (const std::function<bool()>& done)
    {
        const auto until = juce::Time::getMillisecondCounter() + 10000;
        while (!done() && juce::Time::getMillisecondCounter() < until)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return done();
    };
    ASSERT_TRUE (settle ([&] { return canvasPaints > 0 && panel.paints > 0; }));
    // The first paints are done; from here the counters show the effect of the change.
    canvasPaints = panel.paints = 0;

    auto& level = *processor.parameterState().getParameter ("level");
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
        int values = 0, begins = 0, ends = 0;
    } gestures;
    // The listener lives on the stack, so it is removed again before it goes out of scope.
    level.addListener (&gestures);
    EXPECT_TRUE (setControlValue (processor, "level", 0.75f, canvas, &panel));
    // An unknown id is refused. It runs while the listener is attached, so the counts of one below
    // also cover this call.
    EXPECT_FALSE (setControlValue (processor, "missing", 0.75f, canvas, &panel));
    level.removeListener (&gestures);

    EXPECT_FLOAT_EQ (processor.parameterState().getRawParameterValue ("level")->load(), 0.75f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (gestures.values, 1);
    EXPECT_TRUE (settle ([&] { return canvasPaints > 0 && panel.paints > 0; }));
}
} // namespace
} // namespace corvane::drawing
