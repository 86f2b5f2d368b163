/*
 * Drives the editor over a live Processor and checks its texts, its layout, its painted pixels and
 * the parameters it writes. The fixture prepares the processor at 48 kHz and opens the editor at
 * 933 x 700; tests then click, drag or answer menus on children found by name and read the
 * processor back. Pixel tests turn design coordinates into editor pixels and compare them with
 * theme colours from the parsed scene or with an image painted earlier in the same theme. Audio
 * goes straight through the processor, so it has to be rendered before the paint or the message
 * loop that is to show it.
 */
#include "effects/dynamics/deesser/editor/DeEsserEditor.h"
#include "effects/dynamics/deesser/DeEsserProcessor.h"
#include "effects/dynamics/deesser/tests/SibilanceFixture.h"
#include "platform/UserDataFolder.h"
#include "plugin/drawing/Scene.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::deesser
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
using corvane::testing::allThemes;
using corvane::testing::plainValue;

// Parsed on the first call and kept until the process ends, so the tests that look up theme
// colours share one scene and the returned reference stays valid.
const drawing::Scene& scene()
{
    static const drawing::Scene parsed = drawing::sceneFromResource (&face::getNamedResource, false);
    return parsed;
}

// The sum of the absolute red, green and blue differences, from 0 to 765, with alpha left out. The
// colours (10, 20, 30) and (20, 20, 10) are 10 + 0 + 20 = 30 apart.
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}

// A fresh processor and editor for each test. mapPoint and the scales the tests compute assume the
// 933 x 700 set here, so a test that resizes the editor must not use them afterwards.
struct DeEsserEditor : ::testing::Test
{
    DeEsserEditor()
    {
        // Prepared before the editor exists, so the editor opens on a processor that already has
        // its sample rate and block size.
        processor.prepareToPlay (48000.0, 512);
        editor.reset (processor.createEditor());
        editor->setSize (933, 700);
    }

    juce::Component& child (const juce::String& key)
    {
        // A missing child fails the expectation but returns the editor itself, so the rest of the
        // test runs on without dereferencing null.
        auto* found = corvane::testing::findComponent (*editor, key);
        EXPECT_NE (found, nullptr) << key;
        return found != nullptr ? *found : *editor;
    }

    void click (const juce::String& key)
    {
        // The centre is taken in the component's own coordinates, so a click needs no knowledge of
        // the face's scale.
        auto& component = child (key);
        corvane::testing::click (component, component.getLocalBounds().getCentre().toFloat());
    }

    /** A point of the map's 1068 x 526 design box, in the whole editor's pixels at 933 x 700. */
    juce::Point<int> mapPoint (float x, float y) const
    {
        // Width limits the scale: 933 / 1448 = 0.6443 is just under 700 / 1086 = 0.6446, leaving
        // no side margin and about 0.12 pixels above. The 1068 units are squeezed into the 1066 of
        // the map's bounds, which leaves about half a unit above and below. So (500, 370) becomes
        // x = (27 + 499.1) x 0.6443 = 339 and y = 336.
        const float s = juce::jmin (933.0f / 1448.0f, 700.0f / 1086.0f);
        const float fit = juce::jmin (1066.0f / 1068.0f, 1.0f);
        const float left = (933.0f - 1448.0f * s) / 2.0f, top = (700.0f - 1086.0f * s) / 2.0f;
        return { juce::roundToInt (left + (27.0f + (1066.0f - 1068.0f * fit) / 2.0f + x * fit) * s),
                 juce::roundToInt (top + (151.0f + (526.0f - 526.0f * fit) / 2.0f + y * fit) * s) };
    }

    // Declared before the editor, so it is destroyed after it: the editor refers to its processor
    // until its own destructor has run.
    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST (DeEsserTexts, ValueTextsMapAxisAndBand)
{
    Processor processor;
    // The values are read from an untouched processor, so each row pins a parameter's default as
    // well as its text.
    const std::pair<const char*, const char*> defaults[] = {
        { "threshold", "-24.0 dB" }, { "range", "-6.0 dB" },     { "intensity", "100%" },
        { "mix", "100%" },           { "frequency", "6.2 kHz" }, { "q", "3.0" },
        { "attack", "1.0 ms" },      { "release", "80 ms" },     { "trim", "0.0 dB" },
    };
    for (const auto& [id, text] : defaults)
        EXPECT_EQ (valueText (id, plainValue (processor, id)), text) << id;
    // Kilohertz round to two decimals and drop trailing zeros: 12345 gives 12.35, while 6200 above
    // gives 6.2. The detector is a choice with no unit, so its bare number comes back.
    EXPECT_EQ (valueText ("frequency", 12345.0f), "12.35 kHz");
    EXPECT_EQ (valueText ("mix", 37.5f), "37.5%");
    EXPECT_EQ (valueText ("detector", 1.0f), "1");

    // The axis stops at y 58 for 16 kHz and at 394 at the low end. 20 kHz and 500 Hz are held at
    // those ends, and a value that is not a number lands at the bottom.
    const std::pair<float, float> axis[] = { { 16000.0f, 58.0f }, { 20000.0f, 58.0f }, { 7000.0f, 202.0f },
                                             { 1500.0f, 369.0f }, { 500.0f, 394.0f },  { NAN, 394.0f } };
    for (const auto& [hz, y] : axis)
        EXPECT_FLOAT_EQ (mapFrequencyY (hz), y) << hz;

    // The bell gives a band around its frequency, the high-pass one from the frequency to 16 kHz.
    // Wide bells are cut at the map's limits: 14 kHz at Q 0.5 ends at 16000 and 1.2 kHz at Q 1
    // starts at 1000.
    const auto bell = sibilanceBand (6200.0f, 3.0f, false);
    EXPECT_EQ (bandText (bell), juce::String::fromUTF8 ("4.4 kHz \xe2\x80\x93 8.7 kHz"));
    EXPECT_EQ (sibilanceBand (6200.0f, 3.0f, true), juce::Range<float> (6200.0f, 16000.0f));
    EXPECT_EQ (sibilanceBand (14000.0f, 0.5f, false).getEnd(), 16000.0f);
    EXPECT_EQ (sibilanceBand (1200.0f, 1.0f, false).getStart(), 1000.0f);

    // The argument is a linear gain: 20 log10 (0.5) = -6.02. A gain of 0 would be minus infinity
    // and is shown as -100.0 dB.
    EXPECT_EQ (reductionText (0.5f), "-6.0 dB");
    EXPECT_EQ (reductionText (1.0f), "0.0 dB");
    EXPECT_EQ (reductionText (0.0f), "-100.0 dB");
}

TEST_F (DeEsserEditor, FacePlacesItsPartsAndScalesCentredUpToItsLargestSize)
{
    EXPECT_TRUE (processor.hasEditor());
    // Bounds are in design units, since the scale sits in the face's transform and not in its
    // children. mapPoint and the meter and history points of later tests use these same origins.
    const std::pair<const char*, juce::Rectangle<int>> placed[] = {
        { "deesser.region.sibilance-map", { 18, 142, 1084, 544 } },
        { "deesser.region.output", { 1158, 698, 272, 312 } },
        { "deesser.display.map", { 27, 151, 1066, 526 } },
        { "deesser.display.meter", { 1137, 205, 100, 286 } },
        { "deesser.display.history", { 1263, 257, 142, 100 } },
        { "deesser.readout.gain-reduction", { 1125, 370, 280, 30 } },
        { "deesser.parameter.range.control", { 1139, 585, 268, 30 } },
        { "deesser.parameter.frequency", { 40, 776, 100, 100 } },
        { "Delta audition", { 933, 860, 199, 44 } },
    };
    for (const auto& [key, bounds] : placed)
        EXPECT_EQ (child (key).getBounds(), bounds) << key;

    auto& canvas = child ("deesser.face");
    struct Case
    {
        // The editor size to set, then the scale and offset expected of the face.
        int width, height;
        float scale, x, y;
    };
    // 600 / 1448 equals 450 / 1086, so 600 x 450 is filled exactly. At 900 x 450 the face stays
    // 600 wide and the spare 300 splits into 150 a side; at 600 x 600 the spare 150 puts 75 above.
    const float small = 600.0f / 1448.0f;
    for (const auto c : { Case { 933, 700, juce::jmin (933.0f / 1448.0f, 700.0f / 1086.0f), 0.0f, 0.0f },
                          Case { 600, 450, small, 0.0f, 0.0f }, Case { 900, 450, small, 150.0f, 0.0f },
                          Case { 600, 600, small, 0.0f, 75.0f } })
    {
        editor->setSize (c.width, c.height);
        const auto transform = canvas.getTransform();
        EXPECT_NEAR (transform.mat00, c.scale, 1e-4f) << c.width << "x" << c.height;
        // Half a pixel of tolerance covers the 0.12 left above the face at 933 x 700, which the
        // table gives as 0.
        EXPECT_NEAR (transform.mat02, c.x, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR (transform.mat12, c.y, 0.5f) << c.width << "x" << c.height;
    }

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 450);
    EXPECT_EQ (constrainer->getMaximumWidth(), 933);
    EXPECT_EQ (constrainer->getMaximumHeight(), 700);
}

TEST_F (DeEsserEditor, MapAndHistoryStayEmptyUntilFramesThenLightTheSibilantRows)
{
    // A spot away from the grid lines and labels. Its x stands for about frame 93 of the 200, so
    // it stays empty in the later paint too.
    const auto empty = mapPoint (500.0f, 370.0f);
    std::vector<juce::Image> before;
    for (const auto theme : allThemes)
    {
        // The role lookup is given no theme, so the theme to paint in is made current first.
        const corvane::testing::ScopedTheme scoped (theme);
        const auto well = drawing::Scene::themeRole (scene().root, "--plugin-display-well");
        before.push_back (corvane::testing::paintInTheme (*editor, theme));
        EXPECT_TRUE (corvane::testing::pixelMatches (before.back(), empty.x, empty.y, well, 3))
            << "only grid and labels before a frame, theme " << (int) theme;
    }

    // A temporary folder for the fixture's file, deleted when the object leaves scope.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    auto buffer = sibilanceFixture (folder.getFile());
    corvane::testing::setPlain (processor, "threshold", -40.0f);
    corvane::testing::renderInBlocks (processor, buffer, 512);
    // One frame per 2400 samples at 48 kHz, so 30 frames are 1.5 s of audio. The snapshot puts
    // them last, at places 170 to 199, and the x positions below depend on that count.
    ASSERT_EQ (processor.analyser().framesPublished(), 30u);

    const juce::File artifacts (CORVANE_DEESSER_ARTIFACTS);
    artifacts.createDirectory();
    const float s = juce::jmin (933.0f / 1448.0f, 700.0f / 1086.0f);
    // Frame 176 of the 30, within a burst: 6 dB down, its curve at y 75.
    const auto historyFloor =
        juce::Point<float> ((1263.0f + 176.0f / 199.0f * 116.0f) * s, (257.0f + 88.0f) * s).toInt();
    // Indexed so that each image is compared with the one painted in the same theme before the
    // audio.
    for (size_t k = 0; k < std::size (allThemes); ++k)
    {
        const auto theme = allThemes[k];
        const auto after = corvane::testing::paintInTheme (*editor, theme);
        corvane::testing::writePng (
            after, artifacts.getChildFile (juce::String ("editor-") + tokens::themeId (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        int sibilant = 0, low = 0;
        // Frame f is drawn at x = 100 + f / 199 x 858, so places 170 to 199 run from 833 to 958
        // and the scan stays within them. The largest change is kept because the sibilance comes
        // in bursts, and a single column might fall between two.
        for (float x = 840.0f; x < 956.0f; x += 2.0f)
        {
            const auto high = mapPoint (x, mapFrequencyY (7000.0f)),
                       far = mapPoint (x, mapFrequencyY (15000.0f));
            sibilant = juce::jmax (sibilant, distance (after.getPixelAt (high.x, high.y),
                                                       before[k].getPixelAt (high.x, high.y)));
            low = juce::jmax (
                low, distance (after.getPixelAt (far.x, far.y), before[k].getPixelAt (far.x, far.y)));
        }
        EXPECT_GT (sibilant, 40) << "the 7 kHz cells light, theme " << (int) theme;
        // A comparison with the 15 kHz row, so a map that merely brightened as a whole would fail.
        EXPECT_GT (sibilant, 2 * low) << "more than the 15 kHz ones, theme " << (int) theme;
        // Under the input centroid of a burst (frames 175 to 177, near 7 kHz) down to 1 kHz.
        const auto underCentroid = mapPoint (176.0f / 199.0f * 858.0f + 100.0f, mapFrequencyY (1500.0f));
        EXPECT_GT (distance (after.getPixelAt (underCentroid.x, underCentroid.y),
                             before[k].getPixelAt (underCentroid.x, underCentroid.y)),
                   12)
            << "the centroid's area, theme " << (int) theme;
        // The column of about frame 93, well before the first filled place, 170. The 150 is a
        // pixel row of the editor, not a map unit.
        EXPECT_LT (distance (after.getPixelAt (empty.x, 150), before[k].getPixelAt (empty.x, 150)), 4)
            << "older frames stay dark";
        EXPECT_GT (distance (after.getPixelAt (historyFloor.x, historyFloor.y),
                             before[k].getPixelAt (historyFloor.x, historyFloor.y)),
                   20)
            << "the history fills under its curve, theme " << (int) theme;
    }
}

TEST_F (DeEsserEditor, TheReductionMeterFollowsAGainThatDips)
{
    const float s = juce::jmin (933.0f / 1448.0f, 700.0f / 1086.0f);
    // Takes a height in the meter's design units, 32 units in from its left edge. The fill stands
    // at the bottom, so 250 lies inside the quarter that 6 dB of 24 covers and 120 lies above it.
    const auto meter = [s] (float y)
    { return juce::Point<float> ((1137.0f + 32.0f) * s, (205.0f + y) * s).toInt(); };
    const auto reduced = meter (250.0f), above = meter (120.0f);
    juce::AudioBuffer<float> sine (2, 4800);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (
                c, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 7000.0f * (float) i / 48000.0f));
    for (const auto theme : allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        const auto surface = drawing::Scene::themeRole (scene().root, "--surface");
        const auto ink = drawing::Scene::themeRole (scene().root, "--kit-value-ink");
        // Preparing again clears the reduction left by the previous theme, without which the first
        // paint would already show a filled meter.
        processor.prepareToPlay (48000.0, 512);
        auto image = corvane::testing::paintInTheme (*editor, theme);
        EXPECT_TRUE (corvane::testing::pixelMatches (image, reduced.x, reduced.y, surface, 3))
            << "no reduction yet";

        corvane::testing::setPlain (processor, "threshold", -60.0f);
        // A copy, so each theme renders the same sine whatever the processor writes into the
        // buffer.
        auto block = sine;
        corvane::testing::renderInBlocks (processor, block, 512);
        // Checked before the paint, so that a wrong pixel below points to the drawing and not to
        // the detection.
        ASSERT_EQ (reductionText (processor.meters().smallestGain.load()), "-6.0 dB") << "the whole range";
        image = corvane::testing::paintInTheme (*editor, theme);
        EXPECT_TRUE (corvane::testing::pixelMatches (image, reduced.x, reduced.y, ink, 3))
            << "6 dB of 24 filled, theme " << (int) theme;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, above.x, above.y, surface, 3)) << "and no more";
        // Back to the default, so the next theme starts from the same settings.
        corvane::testing::setPlain (processor, "threshold", -24.0f);
    }
}

TEST_F (DeEsserEditor, ChoosersModeAndBypassWriteParameters)
{
    // Item numbers start at 1 because 0 means a menu closed without a choice, so item 2 stores the
    // parameter's value 1.
    auto menu = editorMenu (*editor, "detector");
    ASSERT_EQ (menu.menu.getNumItems(), 2);
    menu.answer (0);
    EXPECT_EQ (plainValue (processor, "detector"), 0.0f) << "dismissed";
    menu.answer (2);
    EXPECT_EQ (plainValue (processor, "detector"), 1.0f);
    // The mix is no choice parameter, so asking for its menu yields an empty one.
    EXPECT_EQ (editorMenu (*editor, "mix").menu.getNumItems(), 0);

    // The high-pass shades the map from the frequency up to 16 kHz.
    const auto high = mapPoint (500.0f, mapFrequencyY (14000.0f));
    // 14 kHz is outside the default bell's band of 4.4 to 8.7 kHz but inside the high-pass band of
    // 6.2 to 16 kHz, so this spot changes only with the filter. No audio has run, so no cell can
    // light it.
    const auto well = drawing::Scene::themeRole (scene().root, "--plugin-display-well");
    const auto theme = tokens::currentTheme();
    EXPECT_TRUE (corvane::testing::pixelMatches (corvane::testing::paintInTheme (*editor, theme), high.x,
                                                 high.y, well, 3));
    editorMenu (*editor, "filter").answer (2);
    EXPECT_EQ (plainValue (processor, "filter"), 1.0f);
    EXPECT_GT (distance (corvane::testing::paintInTheme (*editor, theme).getPixelAt (high.x, high.y), well),
               12);

    click ("Wide Band");
    EXPECT_EQ (plainValue (processor, "mode"), 1.0f);
    click ("Split Band");
    EXPECT_EQ (plainValue (processor, "mode"), 0.0f);
    // The button toggles: the first click sets bypass and the second clears it.
    click ("Bypass");
    EXPECT_EQ (plainValue (processor, "bypass"), 1.0f);
    click ("Bypass");
    EXPECT_EQ (plainValue (processor, "bypass"), 0.0f);
}

TEST_F (DeEsserEditor, SnapshotsBringBackTheirOwnValuesTouchingOnlyThoseThatDiffer)
{
    // The change to q is made while slot B is current, so it belongs to B. Going to A must keep it
    // there and bring back A's default of 3.
    click ("Snapshot B");
    corvane::testing::setPlain (processor, "q", 5.0f);
    click ("Snapshot A");
    EXPECT_EQ (plainValue (processor, "q"), 3.0f);
    // Attached only now, so it records the gestures of the recall below and not those of the
    // set-up.
    corvane::testing::ParameterGestures gestures (processor);
    click ("Snapshot B");
    EXPECT_NEAR (plainValue (processor, "q"), 5.0f, 1e-4f);
    const int q = processor.parameterState().getParameter ("q")->getParameterIndex();
    EXPECT_EQ (gestures.begun, std::vector<int> { q }) << "only the parameter that differs";
    // The count stays at the 1 of the recall before it.
    click ("Snapshot B");
    EXPECT_EQ (gestures.begun.size(), 1u) << "the current slot again does nothing";
}

TEST_F (DeEsserEditor, PreviousPresetLoadsAFactoryPresetLeavingBypassAndTheKeyAlone)
{
    // Both are moved to 1 first, so a preset that wrote its own value for either would show.
    corvane::testing::setPlain (processor, "bypass", 1.0f);
    corvane::testing::setPlain (processor, "sidechainSource", 1.0f);
    // The list holds pointers to the live parameters, which change in place, so their values are
    // copied out before the preset loads.
    const auto before = processor.getParameters();
    std::vector<float> values;
    for (auto* parameter : before)
        values.push_back (parameter->getValue());
    click ("Previous preset");
    int changed = 0;
    for (int i = 0; i < before.size(); ++i)
        changed += std::abs (before[i]->getValue() - values[(size_t) i]) > 1.0e-6f ? 1 : 0;
    // Without this the two checks below would also pass if the button did nothing.
    EXPECT_GT (changed, 0);
    EXPECT_EQ (plainValue (processor, "bypass"), 1.0f);
    EXPECT_EQ (plainValue (processor, "sidechainSource"), 1.0f);
}

TEST_F (DeEsserEditor, AppearanceItemsWriteTheirThemes)
{
    const auto options = platform::appearanceFileOptions();
    const std::pair<int, const char*> items[] = { { 1, "dark" }, { 2, "dorvik" }, { 3, "dorvik-dark" } };
    for (const auto& [item, id] : items)
    {
        editorMenu (*editor, "appearance").answer (item);
        // The settings file is opened anew for each item, so the check reads what was stored and
        // not what the editor holds.
        EXPECT_EQ (platform::openSettingsFile (options)->getValue ("theme"), id);
    }
    // The current theme is not part of the fixture and outlives it, so it is set here for the
    // tests that follow.
    tokens::setTheme (1);
}

TEST_F (DeEsserEditor, AuditionButtonsStoreTheirSourceAndOffOrANewKeyEndsListening)
{
    // Each button's component name and the source number it stores.
    const std::pair<const char*, int> buttons[] = { { "Sibilant audition", 0 },
                                                    { "Delta audition", 1 },
                                                    { "Gain reduction audition", 2 } };
    for (const auto& [name, source] : buttons)
    {
        auto& button = child (name);
        corvane::testing::mouseDown (button, { 5.0f, 5.0f });
        // Pressing stores the source and asks to listen; releasing withdraws the request but
        // leaves the source, which the face marks further down.
        EXPECT_EQ (processor.auditionSource.load(), source) << name;
        EXPECT_EQ (processor.listenRequest.load(), 2) << "no monitor: the main output";
        corvane::testing::mouseUp (button, { 5.0f, 5.0f }, { 5.0f, 5.0f });
        EXPECT_EQ (processor.listenRequest.load(), 0);
        EXPECT_EQ (processor.auditionSource.load(), source) << "kept after release";
    }

    // Listening is ended while the button is still down. The release afterwards completes the
    // simulated press, so the next one starts from a button that is up.
    auto& held = child ("Delta audition");
    corvane::testing::mouseDown (held, { 5.0f, 5.0f });
    ASSERT_EQ (processor.listenRequest.load(), 2);
    click ("Stop the audition");
    EXPECT_EQ (processor.listenRequest.load(), 0);
    corvane::testing::mouseUp (held, { 5.0f, 5.0f }, { 5.0f, 5.0f });

    // The same again, ended this time by choosing another key source.
    corvane::testing::mouseDown (held, { 5.0f, 5.0f });
    ASSERT_EQ (processor.listenRequest.load(), 2);
    editorMenu (*editor, "sidechainSource").answer (2);
    EXPECT_EQ (plainValue (processor, "sidechainSource"), 1.0f);
    EXPECT_EQ (processor.listenRequest.load(), 0);
    corvane::testing::mouseUp (held, { 5.0f, 5.0f }, { 5.0f, 5.0f });

    // The face marks the last source heard.
    const float scale = juce::jmin (933.0f / 1448.0f, 700.0f / 1086.0f);
    // 12 units in from the button's left edge at 933 and halfway down its 44 units of height.
    const auto inside = [scale] (float buttonTop)
    { return juce::Point<float> (945.0f * scale, (buttonTop + 22.0f) * scale).toInt(); };
    for (const auto theme : allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        const auto on = drawing::Scene::themeRole (scene().root, "--button-on");
        const auto off = drawing::Scene::themeRole (scene().root, "--button");
        const auto image = corvane::testing::paintInTheme (*editor, theme);
        const auto delta = inside (860.0f), sibilant = inside (808.0f);
        // The pixel only has to be nearer to one colour than to the other, which leaves room for
        // shading. Delta was pressed last, so it is the lit one.
        EXPECT_LT (distance (image.getPixelAt (delta.x, delta.y), on),
                   distance (image.getPixelAt (delta.x, delta.y), off))
            << "theme " << (int) theme;
        EXPECT_LT (distance (image.getPixelAt (sibilant.x, sibilant.y), off),
                   distance (image.getPixelAt (sibilant.x, sibilant.y), on))
            << "theme " << (int) theme;
    }
}

TEST_F (DeEsserEditor, KnobDragIsOneGesture)
{
    corvane::testing::ParameterGestures gestures (processor);
    auto& knob = child ("deesser.parameter.frequency.control");
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    // Two moves within one press: both have to fall between a single begin and a single end, or a
    // host would record two edits.
    corvane::testing::mouseDown (knob, centre);
    corvane::testing::mouseDrag (knob, centre, centre.translated (0.0f, -20.0f));
    corvane::testing::mouseDrag (knob, centre, centre.translated (0.0f, -40.0f));
    corvane::testing::mouseUp (knob, centre, centre.translated (0.0f, -40.0f));
    // Runs the message loop until the upward drag has raised the parameter above its default of
    // 6200 Hz.
    EXPECT_TRUE (
        corvane::testing::runMessagesUntil ([&] { return plainValue (processor, "frequency") > 6200.0f; }));
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended, gestures.begun);
}

TEST_F (DeEsserEditor, AMovingMapRepaintsAtMostFifteenTimesASecond)
{
    auto& map = child ("deesser.display.map");
    // 2400 samples are one hop at 48 kHz, so each step publishes a new frame and gives the map a
    // reason to repaint.
    juce::AudioBuffer<float> block (2, 2400);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    for (int step = 0; step < 20; ++step)
    {
        // Filled again on each step, since rendering may overwrite the block. 0.9 radians a sample
        // is about 6.9 kHz at 48 kHz.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, 0.3f * std::sin (0.9f * (float) i));
        corvane::testing::renderInBlocks (processor, block, 512);
        corvane::testing::runMessages (30);
    }
    // Measured and not assumed, because 20 steps of 30 ms take longer on a slow machine.
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const int repaints = map.getProperties()["capture.repaints"];
    EXPECT_GT (repaints, 0);
    // Over 0.62 s the limit is ceil (9.3) + 1 = 11, well short of the 20 frames published. The
    // extra one allows for a repaint at the very start.
    EXPECT_LE (repaints, (int) std::ceil (seconds * 15.0) + 1);
    // The map and the history repaint together, so their counts agree.
    EXPECT_EQ (repaints, (int) child ("deesser.display.history").getProperties()["capture.repaints"]);
}
} // namespace
} // namespace corvane::deesser
