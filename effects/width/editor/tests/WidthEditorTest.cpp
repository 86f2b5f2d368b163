/*
 * Drives the Width face through a real processor and checks what reaches the screen and the
 * parameters. The fixture prepares the processor, opens the editor at its default size and offers
 * helpers that move parameters, press targets by label and push audio through. No test waits for
 * the 30 Hz timer: it plays blocks, calls tick, then looks at pixels, repaint areas or the shown
 * correlation. Order matters there, because a tick with no block played since the last one counts
 * as idle, and 13 idle ticks in a row make the field stale. The slider drag is the exception that
 * needs a running message loop, since its result is waited for.
 */
#include "effects/width/editor/WidthEditor.h"

#include "plugin/drawing/tests/SceneTexts.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane::width
{
namespace
{
/** The real processor with its editor at the default size. */
struct Fixture
{
    Processor processor;
    // Holds a reference into the processor, so it is declared after it and must be destroyed
    // first.
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        processor.prepareToPlay (48000.0, 512);
        // createEditor hands over ownership of a base pointer. The cast must succeed, because the
        // next line uses the result at once.
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
    }
    ~Fixture() { editor.reset(); }

    float value (const juce::String& id) const
    {
        // The raw value is an atomic in plain units (percent, dB, choice index), not the 0 to 1
        // value a host sees.
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    void set (const juce::String& id, float plain)
    {
        auto* p = processor.parameterState().getParameter (id);
        // Hosts speak 0 to 1, so the plain value is converted first. The round trip can round it,
        // which is why exact comparisons read the value back instead of reusing the number passed
        // in.
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void click (const juce::String& label)
    {
        auto* target = editor->findTarget (label);
        // A fatal assertion in a helper returns from the helper alone. The test carries on after a
        // missing label, and its own expectations then fail as well.
        ASSERT_NE (target, nullptr) << label;
        ASSERT_TRUE (target->action) << label;
        target->action();
    }

    /** A design point in editor pixels. */
    juce::Point<int> at (float x, float y) const
    {
        // At the default size the scale is 1050 / 1536 = 0.6836, so design point (10, 500) falls
        // near pixel (7, 342). Rounding can shift a probe by half a pixel, so probes should sit
        // inside flat colour.
        return juce::Point<float> (x, y).transformedBy (editor->face().getTransform()).roundToInt();
    }

    /** Blocks of a sine pair through the processor, as a host's audio would arrive. */
    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                // 0.05 radians per sample is about 382 Hz at 48 kHz. The phase runs on across the
                // blocks of one call but starts again at zero in the next call.
                const float x = 0.5f * std::sin ((float) (b * 512 + i) * 0.05f);
                buffer.setSample (0, i, x);
                // The right channel is a scaled copy in phase with the left. That keeps the
                // correlation positive and draws the field as one line leaning right of vertical,
                // since the left is the louder side.
                buffer.setSample (1, i, 0.3f * x);
            }
            processor.processBlock (buffer, midi);
        }
    }
};

TEST (WidthFace, ThemesPaintTheirOwnFace)
{
    Fixture f;
    // 700 / 1024 gives the same factor as 1050 / 1536, so the default size fits the scene without
    // spare margin on either axis.
    EXPECT_FLOAT_EQ (f.editor->faceScale(), 1050.0f / 1536.0f);
    const struct
    {
        tokens::Theme theme;
        juce::Colour face, ring, filled, groove;
    } cases[] = {
        { 1, { 20, 28, 36 }, { 21, 31, 39 }, { 71, 219, 203 }, { 21, 31, 39 } },
        { 0, { 236, 231, 223 }, { 227, 222, 217 }, { 40, 105, 99 }, { 227, 222, 217 } },
        { 2, { 30, 38, 40 }, { 48, 59, 59 }, { 45, 212, 200 }, { 48, 59, 59 } },
    };
    for (const auto& c : cases)
    {
        const auto image = testing::paintInTheme (*f.editor, c.theme);
        ASSERT_EQ (image.getWidth(), 1050);
        ASSERT_EQ (image.getHeight(), 700);
        // The backdrop, the disc's outer ring, and the output groove filled up to the thumb at 0 dB.
        const juce::Point<float> points[] = {
            { 10.0f, 500.0f }, { 768.0f + 245.0f, 414.0f }, { 600.0f, 845.0f }, { 990.0f, 845.0f }
        };
        // Must stay in the order of the points above, as the loop pairs them by index.
        const juce::Colour expected[] = { c.face, c.ring, c.filled, c.groove };
        for (size_t k = 0; k < 4; ++k)
        {
            const auto p = f.at (points[k].x, points[k].y);
            EXPECT_TRUE (testing::pixelMatches (image, p.x, p.y, expected[k], 4))
                << c.theme << " point " << k << " " << image.getPixelAt (p.x, p.y).toDisplayString (true);
        }
    }
}

TEST (WidthFace, TheTitleAndTheFooterShowTheNameInEveryTheme)
{
    // Static texts of the face, which the editor draws from its cached backdrop.
    EXPECT_EQ (drawing::testing::sceneTextsNotShown (widthScene(), { "Width", "Width" }), "");
}

TEST (WidthFace, OpensAndClosesRepeatedlyAndKeepsScreenshots)
{
    Processor processor;
    for (int i = 0; i < 3; ++i)
    {
        // The unique_ptr closes each editor before the next one opens, so the same processor has
        // to survive being attached and detached three times.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getWidth(), Editor::defaultWidth);
        EXPECT_EQ (editor->getHeight(), Editor::defaultHeight);
    }
    Fixture f;
    f.set ("width", 140.0f);
    f.set ("mode", 2.0f);
    f.set ("lowEnd", 0.0f);
    f.set ("output", -1.5f);
    // Audio before each tick keeps the field and the bar live, so the screenshots show a working
    // display and not an idle one.
    for (int t = 0; t < 6; ++t)
    {
        f.play (2);
        f.editor->tick();
    }
    const juce::File artifacts (CORVANE_WIDTH_ARTIFACTS);
    artifacts.createDirectory();
    for (const auto theme : testing::allThemes)
        EXPECT_TRUE (testing::writePng (testing::paintInTheme (*f.editor, theme),
                                        artifacts.getChildFile ("face-" + juce::String (theme) + ".png")));
    EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
}

TEST (WidthPresets, TenFactoryPresetsInOrderWithoutBypassThatAllSound)
{
    Fixture f;
    auto& library = f.editor->presetLibrary();
    const juce::StringArray expected { "Init",          "Modern Wide",   "Mono Bass",  "Gentle Widening",
                                       "Wide Mid-Side", "Natural Space", "Narrow Mix", "Mono Compatible",
                                       "Left Tilt",     "Right Tilt" };
    ASSERT_EQ (library.entries.size(), (size_t) expected.size());
    for (int i = 0; i < expected.size(); ++i)
    {
        const auto& preset = library.entries[(size_t) i];
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (preset.name, expected[i]);
        EXPECT_EQ (preset.category, "Factory");
        // Bypass is kept out of the presets, so the seven values are the sound settings alone.
        EXPECT_EQ (preset.values.size(), 7u);
        EXPECT_EQ (preset.values.count ("bypass"), 0u);
    }
    EXPECT_EQ (library.entries[5].values.at ("output"), -1.5f);
    EXPECT_EQ (library.entries[5].values.at ("width"), 170.0f);
    EXPECT_EQ (library.entries[7].values.at ("monoCheck"), 1.0f);
    EXPECT_EQ (library.entries[8].values.at ("balance"), -25.0f);

    for (int i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i]);
        ASSERT_TRUE (library.load (i));
        EXPECT_EQ (library.currentName(), expected[i]);
        // Preparing after the load gives every preset a fresh start instead of running on from the
        // audio of the one before.
        f.processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double energy = 0.0;
        for (int block = 0; block < 20; ++block)
        {
            for (int s = 0; s < 512; ++s)
            {
                // Two unrelated frequencies, about 382 and 237 Hz, give the signal both mid and
                // side. A preset that narrows, tilts or folds still has something left to pass.
                buffer.setSample (0, s, 0.5f * std::sin ((float) (block * 512 + s) * 0.05f));
                buffer.setSample (1, s, 0.5f * std::sin ((float) (block * 512 + s) * 0.031f));
            }
            f.processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                {
                    // Stops at the first bad sample. Left to the sum, a NaN would fail the energy
                    // check without telling where it came from.
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, s)));
                    energy += (double) buffer.getSample (c, s) * buffer.getSample (c, s);
                }
        }
        // The input holds about 0.125 × 10240 × 2 = 2560, so 100 allows a preset to lose roughly
        // 14 dB before it counts as silent.
        EXPECT_GT (energy, 100.0);
    }
}

TEST (WidthFace, ReadoutsShowTheirUnits)
{
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = { { "output", -1.5f, "-1.5 dB" },
                  { "output", 0.0f, "0.0 dB" },
                  { "width", 120.0f, "120 %" },
                  { "balance", -25.4f, "-25 %" },
                  { "bassFocus", 120.0f, "120 Hz" } };
    for (const auto& c : cases)
        EXPECT_EQ (readoutText (c.id, c.value), c.text);
}

TEST (WidthField, PointsLandWhereTheirStereoPositionIs)
{
    struct Case
    {
        const char* what;
        double left, right;
        float angleDegrees; ///< from straight up, clockwise
    };
    const Case cases[] = {
        { "left only: up and to the right at 45 degrees", 0.5, 0.0, 45.0f },
        { "right only: up and to the left", 0.0, 0.5, -45.0f },
        { "mono: straight up", 0.4, 0.4, 0.0f },
        { "out of phase: horizontal", 0.4, -0.4, 90.0f },
    };
    for (const auto& c : cases)
    {
        const auto p = fieldPoint (c.left, c.right);
        ASSERT_TRUE (p.has_value()) << c.what;
        // Screen y grows downwards, so negating it puts 0 degrees straight up and makes clockwise
        // positive. A left-only pair has x equal to -y, and atan2 of equal positive values is 45
        // degrees.
        EXPECT_NEAR (std::atan2 (p->x, -p->y) * 180.0f / juce::MathConstants<float>::pi, c.angleDegrees,
                     1e-3f)
            << c.what;
        // The limit is 213.44 design pixels, well inside the outer ring probed at 245, so loud
        // input cannot put a dot on the rim.
        EXPECT_LE (p->getDistanceFromOrigin(), 232.0f * 0.92f + 1e-3f) << c.what;
    }
    // Silence has no direction, so there is no point at all rather than one at the centre.
    EXPECT_FALSE (fieldPoint (0.0, 0.0).has_value());
}

TEST (WidthField, DotsAndGlowVanishWhenTheAudioStops)
{
    Fixture f;
    f.play (8);
    f.editor->tick();
    // Beside the centre, off the axes and off the signal's line: only the glow lands here.
    const auto p = f.at (768.0f + 10.0f, 414.0f + 12.0f);
    // Taken before the idle ticks, as the reference for a lit pixel.
    const auto live = testing::paintInTheme (*f.editor, 1).getPixelAt (p.x, p.y);
    // Thirteen is the smallest number of idle ticks that makes the field stale; twelve would still
    // show the glow's state as live.
    for (int t = 0; t < 13; ++t)
        f.editor->tick();
    ASSERT_TRUE (f.editor->isStale());
    const auto quiet = testing::paintInTheme (*f.editor, 1);
    EXPECT_TRUE (testing::pixelMatches (quiet, p.x, p.y, juce::Colour (18, 42, 50), 4))
        << quiet.getPixelAt (p.x, p.y).toDisplayString (true);
    // Proves that the glow was there to begin with. Without this, a face that drew no glow would
    // pass the check above.
    EXPECT_FALSE (testing::pixelMatches (quiet, p.x, p.y, live, 3)) << live.toDisplayString (true);
}

TEST (WidthControls, SnapshotsRestoreExactlyBypassIncluded)
{
    Fixture f;
    f.set ("width", 137.0f);
    f.set ("lowEnd", 0.0f);
    // Read back after conversion, so the later exact comparisons test the snapshot and not the
    // rounding of 137.
    const auto a = f.value ("width");
    f.click ("Snapshot A"); // already active: nothing moves
    EXPECT_EQ (f.value ("width"), a);
    EXPECT_EQ (f.editor->currentSnapshot(), 0);

    // Leaving A stores width, low end and bypass off in its slot. The edits that follow belong to
    // B and must not reach A.
    f.click ("Snapshot B");
    EXPECT_EQ (f.editor->currentSnapshot(), 1);
    f.set ("width", 60.0f);
    f.set ("bypass", 1.0f);
    f.click ("Snapshot A");
    EXPECT_EQ (f.value ("width"), a);
    EXPECT_EQ (f.value ("lowEnd"), 0.0f);
    EXPECT_EQ (f.value ("bypass"), 0.0f);
    f.click ("Snapshot B");
    // Compared with the typed 60 and not with a value read back, hence the tolerance.
    EXPECT_NEAR (f.value ("width"), 60.0f, 1e-3f);
    EXPECT_EQ (f.value ("bypass"), 1.0f);
}

TEST (WidthControls, MoreOffersOnlyBypass)
{
    Fixture f;
    for (const bool on : { false, true })
    {
        f.set ("bypass", on ? 1.0f : 0.0f);
        auto menu = f.editor->moreMenu();
        juce::PopupMenu::MenuItemIterator items (menu.menu);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, 10);
        EXPECT_EQ (items.getItem().text, "Bypass");
        EXPECT_EQ (items.getItem().isTicked, on);
        EXPECT_FALSE (items.next());
    }
    // The loop ends with bypass on, so choosing the item switches it off.
    f.editor->handleMoreChoice (10);
    EXPECT_EQ (f.value ("bypass"), 0.0f);
}

TEST (WidthControls, ChoicesMonoCheckAndThePresetName)
{
    Fixture f;
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Init");
    f.click ("Natural");
    EXPECT_EQ (f.value ("mode"), 2.0f);
    f.click ("Reduce");
    EXPECT_EQ (f.value ("lowEnd"), 1.0f);
    f.click ("Mono check");
    EXPECT_EQ (f.value ("monoCheck"), 1.0f);
    f.click ("Mono check");
    EXPECT_EQ (f.value ("monoCheck"), 0.0f);
    // Mono check is back where it was, but mode and low end still differ from Init, so the name
    // stays Custom.
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Custom");
}

TEST (WidthControls, ADragOnTheOutputSliderIsOneGesture)
{
    Fixture f;
    auto& slider = f.editor->outputSlider();
    testing::ParameterGestures gestures (f.processor);
    const juce::Point<float> from (284.0f, 21.0f);
    testing::mouseDown (slider, from);
    for (const float x : { 300.0f, 340.0f, 420.0f })
        testing::mouseDrag (slider, from, { x, 21.0f });
    testing::mouseUp (slider, from, { 420.0f, 21.0f });
    // The slider's attachment is polled, so the parameter follows only once messages have been
    // run.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return f.value ("output") > 3.0f; }));
    const int output = f.processor.parameterState().getParameter ("output")->getParameterIndex();
    // Three moves within one press must reach the host as one begin and one end, or a single drag
    // would be recorded as several edits.
    EXPECT_EQ (gestures.begun, std::vector<int> { output });
    EXPECT_EQ (gestures.ended, std::vector<int> { output });

    // The click lands far left of where the drag ended. The value must go to 0 dB, not to the
    // position under the mouse.
    testing::doubleClick (slider, { 100.0f, 21.0f });
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return std::abs (f.value ("output")) < 1e-4f; }));
}

TEST (WidthControls, TheOutputSliderReturnsToZeroOnADoubleClick)
{
    Fixture f;
    auto& slider = f.editor->outputSlider();
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_NEAR (slider.getDoubleClickReturnValue(), 0.0, 1e-4);
    EXPECT_EQ (slider.getMinimum(), -24.0);
    EXPECT_EQ (slider.getMaximum(), 12.0);
    EXPECT_EQ (slider.getComponentID(), "width.parameter.output.control");
}

TEST (WidthTimer, WithoutAudioTheFieldGoesStaleAndTheBarFalls)
{
    Fixture f;
    f.play (8);
    f.editor->tick();
    // A block before every tick restarts the idle count, so none of these six ticks brings the
    // field nearer to stale.
    for (int t = 0; t < 6; ++t)
    {
        f.play (1);
        f.editor->tick();
    }
    EXPECT_FALSE (f.editor->isStale());
    const double before = f.editor->shownCorrelation();
    EXPECT_GT (before, 0.5);
    for (int t = 0; t < 12; ++t)
        f.editor->tick();
    EXPECT_FALSE (f.editor->isStale()); // 12 idle ticks are not yet stale
    const double held = f.editor->shownCorrelation();
    f.editor->tick();
    EXPECT_TRUE (f.editor->isStale());
    // The bar starts falling on the very tick that turns stale, keeping 65 % of its value: 0.9
    // would become 0.585.
    EXPECT_NEAR (f.editor->shownCorrelation(), held * 0.65, 1e-9);
    f.play (1);
    f.editor->tick();
    EXPECT_FALSE (f.editor->isStale());
}

TEST (WidthTimer, RepaintsOnlyWhatMoved)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> areas;
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> r) { areas.push_back (r); };
    f.editor->tick();
    ASSERT_EQ (areas.size(), 1u); // the first tick paints the face
    // Far more than the 13 idle ticks needed to go stale, so the 20 ticks measured next see a
    // settled face.
    for (int t = 0; t < 40; ++t)
        f.editor->tick(); // the field learns there is no audio and the bar settles
    areas.clear();
    for (int t = 0; t < 20; ++t)
        f.editor->tick();
    EXPECT_TRUE (areas.empty()); // idle

    for (int t = 0; t < 10; ++t)
    {
        f.play (1);
        f.editor->tick();
    }
    ASSERT_FALSE (areas.empty());
    // Both are in design units. The field's centre is 514 + 254 = 768 across and 160 + 254 = 414
    // down, and the bar begins at 160 + 508 = 668, right below it. Any other area would mean that
    // audio alone repaints more of the face than it moved.
    const juce::Rectangle<int> field { 514, 160, 508, 508 }, bar { 544, 668, 452, 42 };
    for (const auto& area : areas)
        EXPECT_TRUE (area == field || area == bar) << area.toString();
}

TEST (WidthPaint, TheStaticDiscRendersOncePerThemeAndScale)
{
    Fixture f;
    f.play (4);
    f.editor->tick();
    // Every snapshot paints the whole face, but theme and scale stay the same, so the frames after
    // the first reuse the cached disc.
    for (int frame = 0; frame < 3; ++frame)
        f.editor->createComponentSnapshot (f.editor->getLocalBounds());
    EXPECT_EQ (f.editor->fieldRenders(), 1);
    // The scale drops from 0.68 to about 0.52, which makes the cached disc unusable and costs
    // exactly one more render.
    f.editor->setSize (800, 533);
    f.editor->createComponentSnapshot (f.editor->getLocalBounds());
    EXPECT_EQ (f.editor->fieldRenders(), 2);
}
} // namespace
} // namespace corvane::width
