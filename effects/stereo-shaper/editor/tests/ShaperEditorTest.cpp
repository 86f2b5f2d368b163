/*
 * Drives a real processor and its editor and checks parameter values, the editor's own figures and
 * single painted pixels. A fixture owns the pair: tests set parameters through the processor, call
 * the actions behind the painted targets, feed blocks of audio, and then paint the face into an
 * image. Repaint tests call tick() by hand and listen on repaintWatch, while the render counters
 * tell whether a kept picture was used again. Pixel positions are design units, which match image
 * pixels because the face is painted at 1050 by 700, where its scale is 1.
 */
#include "effects/stereo-shaper/editor/ShaperEditor.h"

#include "plugin/drawing/tests/SceneTexts.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane::shaper
{
namespace
{
/** The real processor with its editor at the default size. */
struct Fixture
{
    // Declared before the editor, which keeps a reference to it, so the processor is destroyed
    // last.
    Processor processor;
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        processor.prepareToPlay (48000.0, 512);
        // createEditor() hands over ownership. The cast must succeed, because the next line uses
        // the pointer unchecked.
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (1050, 700);
    }
    ~Fixture() { editor.reset(); }

    float value (const juce::String& id) const
    {
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    void set (const juce::String& id, float plain)
    {
        // setValueNotifyingHost() takes a position from 0 to 1, so a plain value such as a width
        // of 50 is converted first.
        auto* p = processor.parameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void click (const juce::String& label)
    {
        // The action is called directly, with no mouse event, so a passing click says nothing
        // about the target's hit area. A failed ASSERT leaves this helper alone; the calling test
        // carries on.
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        ASSERT_TRUE (target->action) << label;
        target->action();
    }

    void choose (const juce::String& label, int item)
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        // The target carries its menu as an object with a "choose" method, so an item can be
        // picked by number without opening a menu.
        auto choice = target->getProperties()["menuChoice"];
        ASSERT_TRUE (choice.getDynamicObject() != nullptr) << label;
        const juce::var argument (item);
        choice.getDynamicObject()->invokeMethod ("choose",
                                                 juce::var::NativeFunctionArgs (choice, &argument, 1));
    }

    /** Blocks of a constant pair, as a host's audio would arrive. */
    void play (float left, float right, int blocks = 4)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                // Flipping the sign on each sample keeps the magnitude constant and the average at
                // zero. A block has an even 512 samples, so the alternation runs on unbroken into
                // the next block.
                const float sign = i % 2 == 0 ? 1.0f : -1.0f;
                buffer.setSample (0, i, sign * left);
                buffer.setSample (1, i, sign * right);
            }
            processor.processBlock (buffer, midi);
        }
    }

    // Theme 1 is the one whose colours the pixel checks below expect, for example the meter well
    // at (13, 24, 35).
    juce::Image paint() { return testing::paintInTheme (*editor, 1); }
};

juce::Colour pixel (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) x, (int) y);
}

TEST (ShaperFace, ThemesPaintTheirOwnFace)
{
    // One editor goes through all three themes in turn, so a picture wrongly kept from the theme
    // before would show in the sampled pixels.
    Fixture f;
    const struct
    {
        tokens::Theme theme;
        juce::Colour face, panel, well;
    } cases[] = { { 1, { 20, 28, 36 }, { 30, 41, 49 }, { 13, 24, 35 } },
                  { 0, { 236, 231, 223 }, { 227, 222, 217 }, { 16, 32, 42 } },
                  { 2, { 30, 38, 40 }, { 52, 62, 61 }, { 10, 28, 32 } } };
    const juce::File artifacts (CORVANE_STEREO_SHAPER_ARTIFACTS);
    artifacts.createDirectory();
    for (const auto& c : cases)
    {
        const auto image = testing::paintInTheme (*f.editor, c.theme);
        // Written before the checks, so the image is there to look at when one of them fails.
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (c.theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        ASSERT_EQ (image.getWidth(), 1050);
        ASSERT_EQ (image.getHeight(), 700);
        EXPECT_TRUE (testing::pixelMatches (image, 8, 400, c.face, 3)) << c.theme;
        EXPECT_TRUE (testing::pixelMatches (image, 230, 400, c.panel, 3)) << c.theme;
        // The meter well, empty in silence.
        EXPECT_TRUE (testing::pixelMatches (image, 871, 250, c.well, 3))
            << c.theme << " " << image.getPixelAt (871, 250).toDisplayString (true);
    }
}

TEST (ShaperFace, TheTitleAndTheFooterWordmarkShowInEveryTheme)
{
    // The title is a static text of the cached backdrop; the wordmark is drawn over it.
    EXPECT_EQ (drawing::testing::sceneTextsNotShown (shaperScene(), { "Stereo Shaper" }), "");
    Fixture f;
    EXPECT_EQ (corvane::testing::textsNotShown (*f.editor, { "CorVane" }), "");
}

TEST (ShaperFace, ScalesDownButNeverUp)
{
    Fixture f;
    // The scale is the smallest of width / 1050, height / 700 and 1. At 900 × 400 that is min
    // (0.857, 0.571) = 4/7, which makes the face 600 wide; the 300 left over are split evenly,
    // hence x = 150.
    const struct
    {
        int width, height;
        float scale, x;
    } cases[] = { { 600, 400, 4.0f / 7.0f, 0.0f },
                  { 900, 400, 4.0f / 7.0f, 150.0f },
                  { 1050, 700, 1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        f.editor->setSize (c.width, c.height);
        EXPECT_NEAR (f.editor->faceScale(), c.scale, 1e-5f) << c.width;
        EXPECT_NEAR (f.editor->face().getTransform().getTranslationX(), c.x, 1.0f) << c.width;
        EXPECT_NEAR (f.editor->face().getTransform().getTranslationY(), 0.0f, 1.0f) << c.width;
    }
    auto* constrainer = f.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1050);
    EXPECT_EQ (constrainer->getMaximumHeight(), 700);
    f.editor->setSize (1400, 900); // a host that ignores the limits still gets no larger face
    EXPECT_EQ (f.editor->faceScale(), 1.0f);
}

TEST (ShaperFace, TargetsSetTheirParameters)
{
    Fixture f;
    f.click ("Mid/Side");
    EXPECT_EQ (f.value ("mode"), 1.0f);
    f.click ("Sides Only");
    EXPECT_EQ (f.value ("mode"), 2.0f);
    // This target toggles "active", not the "output" level, so two clicks bring back the starting
    // state.
    f.click ("OUTPUT");
    EXPECT_EQ (f.value ("active"), 0.0f);
    f.click ("OUTPUT");
    EXPECT_EQ (f.value ("active"), 1.0f);
    for (const char* label : { "LOW END", "Mono Check", "Stereoise" })
        f.click (label);
    EXPECT_EQ (f.value ("lowEnd"), 1.0f);
    EXPECT_EQ (f.value ("monoCheck"), 1.0f);
    EXPECT_EQ (f.value ("stereoise"), 1.0f);

    // Moves a preset parameter and a switch off their expected values. The mode is still 2 and the
    // other two switches are still on from the clicks above, so item 2 has both kinds of parameter
    // to bring back.
    f.set ("width", 50.0f);
    f.set ("active", 0.0f);
    f.choose ("Preset options", 2);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Vocals - Wide Presence");
    EXPECT_FLOAT_EQ (f.value ("width"), 120.0f);
    EXPECT_EQ (f.value ("mode"), 0.0f);
    EXPECT_EQ (f.value ("active"), 1.0f);
    EXPECT_EQ (f.value ("monoCheck"), 0.0f);
    EXPECT_EQ (f.value ("stereoise"), 0.0f);
}

TEST (ShaperFace, TheViewRepaintsOnTheNextTickAndIsNotKept)
{
    auto f = std::make_unique<Fixture>();
    // The first tick repaints the whole face in any case; it is spent here, before the watch is
    // set, so that the count starts clean.
    f->editor->tick();
    int whole = 0;
    // An area 1050 wide can only be the whole face, as the live displays are narrower.
    f->editor->repaintWatch = [&whole] (juce::Rectangle<int> area)
    { whole += area.getWidth() == 1050 ? 1 : 0; };
    f->click ("Polar");
    EXPECT_EQ (whole, 0);
    f->editor->tick();
    EXPECT_EQ (whole, 1);
    EXPECT_EQ (f->editor->valueLookup ("view"), 1);
    // The view lives in the editor and not in a parameter, so a second editor on the same
    // processor starts with the vectorscope again.
    f->editor.reset (dynamic_cast<Editor*> (f->processor.createEditor()));
    EXPECT_EQ (f->editor->view(), 0);
}

/** Counts the gestures of one parameter. */
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    // Begins and ends are counted apart, so a gesture left open shows as unequal numbers.
    int begun = 0, ended = 0;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
};

TEST (ShaperFace, SlidersDragInOneGestureAndTheWidthControlsMoveTogether)
{
    Fixture f;
    auto* balance = f.editor->slider (0);
    ASSERT_NE (balance, nullptr);
    GestureCount gestures;
    auto* parameter = f.processor.parameterState().getParameter ("balance");
    parameter->addListener (&gestures);
    const float y = (float) balance->getHeight() / 2.0f;
    // Two drag steps lie between press and release. A slider that opened a gesture for each step
    // would count 2 instead of 1.
    testing::mouseDown (*balance, { 55.0f, y });
    testing::mouseDrag (*balance, { 55.0f, y }, { 80.0f, y });
    testing::mouseDrag (*balance, { 55.0f, y }, { 100.0f, y });
    testing::mouseUp (*balance, { 55.0f, y }, { 100.0f, y });
    // The counter is destroyed before the fixture's processor, so it has to be taken off the
    // parameter first.
    parameter->removeListener (&gestures);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_GT (f.value ("balance"), 5.0f);

    // The "width-link" slider and the knob are both "width".
    auto* link = f.editor->slider (2);
    EXPECT_EQ (link->getComponentID(), "stereo-shaper.parameter.width-link.control");
    testing::doubleClick (*link, { 20.0f, 15.0f });
    EXPECT_FLOAT_EQ (f.value ("width"), 120.0f);
    f.set ("width", 40.0f);
    // A parameter change does not reach the slider within the call that makes it, so messages are
    // run until the slider has caught up, to within 0.01.
    ASSERT_TRUE (testing::runMessagesUntil ([link] { return std::abs (link->getValue() - 40.0) < 0.01; }));
    ASSERT_NE (f.editor->widthKnob(), nullptr);
}

TEST (ShaperFace, ReadoutTexts)
{
    // The first case rounds to minus zero and must lose its sign. 150 and 120 drop the ".0", -3.26
    // rounds to -3.3, and 87.5 keeps its decimal.
    const struct
    {
        float value;
        const char* unit;
        const char* text;
    } cases[] = { { -0.04f, "dB", "0 dB" },
                  { 150.0f, "Hz", "150 Hz" },
                  { 120.0f, "%", "120 %" },
                  { -3.26f, "dB", "-3.3 dB" },
                  { 87.5f, "%", "87.5 %" } };
    for (const auto& c : cases)
        EXPECT_EQ (formatReadout (c.value, c.unit), c.text);
}

// Silence has no valid correlation and is shown as 0, with the marker at x = 934. A later test
// finds +1 at x = 1018, so half the bar's travel is 84 units.
TEST (ShaperFace, SilenceShowsTheIdleCloudAndEmptyMeters)
{
    Fixture f;
    const auto image = f.paint();
    EXPECT_EQ (f.editor->cloudRenders(), 1);
    EXPECT_EQ (f.editor->meterLevelDb (0), -120.0f);
    EXPECT_EQ (f.editor->meterLevelDb (1), -120.0f);
    // The marker sits at the middle of the correlation bar.
    EXPECT_TRUE (testing::pixelMatches (image, 934, 530, juce::Colour (212, 220, 229), 3))
        << image.getPixelAt (934, 530).toDisplayString (true);
}

TEST (ShaperFace, AOneSidedSignalStillShowsItsLevel)
{
    Fixture f;
    f.set ("width", 100.0f); // the input's own width, so the right stays silent ...
    f.play (0.0f, 0.0f, 1);  // (the engine takes settings per block)
    f.processor.reset();     // ... from the first sample
    f.play (0.001f, 0.0f);   // -60 dB on the left only
    EXPECT_FALSE (f.processor.meterSnapshot().valid);
    EXPECT_NEAR (f.editor->meterLevelDb (0), -60.0f, 0.01f);
    EXPECT_EQ (f.editor->meterLevelDb (1), -120.0f);
    const auto image = f.paint();
    EXPECT_EQ (f.editor->cloudRenders(), 1); // still the idle field
    // The top of the left fill must lie between y = 326, still well, and y = 329, already filled.
    // The right meter at x = 967 stays empty at the same height, so a level taken from both
    // channels together would fail here.
    const juce::Colour fill (50, 156, 139), well (13, 24, 35);
    EXPECT_TRUE (testing::pixelMatches (image, 871, 329, fill, 3))
        << pixel (image, 871, 329).toDisplayString (true);
    EXPECT_TRUE (testing::pixelMatches (image, 871, 326, well, 3))
        << pixel (image, 871, 326).toDisplayString (true);
    EXPECT_TRUE (testing::pixelMatches (image, 967, 329, well, 3))
        << pixel (image, 967, 329).toDisplayString (true);
}

TEST (ShaperFace, IdenticalChannelsStandOnTheCentreLine)
{
    Fixture f;
    f.set ("width", 100.0f);
    f.play (0.5f, 0.5f);
    ASSERT_TRUE (f.processor.meterSnapshot().valid);
    const auto image = f.paint();
    EXPECT_EQ (f.editor->cloudRenders(), 0);
    // All points are (±0.5, ±0.5): c = 0, |d| = 0.707, so y = 350 - 290 in the field.
    const int x = 265 + 270, y = 172 + 60;
    EXPECT_GT (image.getPixelAt (x, y).getBrightness(), 0.6f)
        << image.getPixelAt (x, y).toDisplayString (true);
    EXPECT_LT (image.getPixelAt (x + 40, y).getBrightness(), 0.5f);
    // Correlation +1: the marker at the right end.
    EXPECT_TRUE (testing::pixelMatches (image, 1018, 530, juce::Colour (212, 220, 229), 3))
        << image.getPixelAt (1018, 530).toDisplayString (true);
}

/** How far from the field's centre line the idle cloud reaches, in design units. */
int cloudReach (const juce::Image& withCloud, const juce::Image& without)
{
    // Any pixel that differs from the bare field counts as cloud. Reach is measured from the
    // centre column 535, so it can be at most 276, at x = 811; two equal images give 0.
    int reach = 0;
    for (int x = 265; x < 812; ++x)
        for (int y = 240; y < 420; y += 2)
            if (withCloud.getPixelAt (x, y) != without.getPixelAt (x, y))
                reach = juce::jmax (reach, std::abs (x - 535));
    return reach;
}

TEST (ShaperFace, TheIdleCloudStretchesWithTheWidth)
{
    Fixture f;
    f.set ("width", 120.0f);
    const auto atDefault = f.paint();
    // A valid signal of one dot far below the dome hides the cloud: the bare field.
    f.play (0.0001f, -0.0001f);
    const auto bare = f.paint();
    // Clears the metered signal, so that the idle cloud comes back for the paints below.
    f.processor.reset();
    const int reference = cloudReach (atDefault, bare);
    ASSERT_GT (reference, 100);
    f.set ("width", 60.0f);
    EXPECT_NEAR (cloudReach (f.paint(), bare), reference * 60.0 / 120.0, 10.0);
    f.set ("width", 0.0f);
    EXPECT_LE (cloudReach (f.paint(), bare), 2);
    // The width is still 0 here, yet the cloud must reach 0.7 of the reference: in this view it
    // does not collapse with the width. With a reference of 200, that is 100 at width 60 and 140
    // in "Polar".
    f.click ("Polar");
    EXPECT_NEAR (cloudReach (f.paint(), bare), reference * 0.7, 10.0);
    // One render for all these widths and both views: the kept image is stretched as it is placed,
    // not drawn anew.
    EXPECT_EQ (f.editor->cloudRenders(), 1);
}

TEST (ShaperFace, BalanceSliderFillsFromTheLeft)
{
    Fixture f;
    // -24 and 24 are the ends of the balance range. The fill follows the slider's position from
    // its left end, so it is missing at -24 and covers the left part at 24, rather than growing
    // out from the middle at 0.
    const juce::Colour filled (71, 219, 203), groove (21, 31, 39);
    f.set ("balance", -24.0f);
    auto image = f.paint();
    EXPECT_TRUE (testing::pixelMatches (image, 140, 357, groove, 3))
        << pixel (image, 140, 357).toDisplayString (true);
    f.set ("balance", 24.0f);
    image = f.paint();
    EXPECT_TRUE (testing::pixelMatches (image, 60, 357, filled, 3))
        << pixel (image, 60, 357).toDisplayString (true);
}

// The second paint must reuse both pictures, and a new theme must replace the dome. The last step
// changes theme and scale together, from theme 0 at 1 to theme 1 at 4/7, and still costs a single
// render.
TEST (ShaperFace, DomeAndCloudRenderOncePerThemeAndScale)
{
    Fixture f;
    f.paint();
    f.paint();
    EXPECT_EQ (f.editor->domeRenders(), 1);
    EXPECT_EQ (f.editor->cloudRenders(), 1);
    testing::paintInTheme (*f.editor, 0);
    EXPECT_EQ (f.editor->domeRenders(), 2);
    f.editor->setSize (600, 400);
    f.paint();
    EXPECT_EQ (f.editor->domeRenders(), 3);
}

TEST (ShaperFace, OnlyLiveDataRepaintsAndOnlyTheDisplays)
{
    Fixture f;
    f.editor->tick(); // the first paint of the whole face
    std::vector<juce::Rectangle<int>> repainted;
    f.editor->repaintWatch = [&repainted] (juce::Rectangle<int> area) { repainted.push_back (area); };
    // With neither parameters nor audio changing, ten ticks must ask for no repaint at all.
    for (int t = 0; t < 10; ++t)
        f.editor->tick();
    EXPECT_TRUE (repainted.empty());

    const auto dirty = f.editor->displayDirtyRects();
    ASSERT_EQ (dirty.size(), 6u);
    int repaintingTicks = 0;
    for (int t = 0; t < 10; ++t)
    {
        // The left level rises from 0.2 to 0.65 over the ten rounds, so there is something new to
        // show at each tick. Live repaints come at most every fifth tick, and any ten ticks in a
        // row hold two such, hence the 2 below.
        f.play (0.2f + 0.05f * (float) t, 0.1f, 1);
        const auto before = repainted.size();
        f.editor->tick();
        if (repainted.size() > before)
            ++repaintingTicks;
    }
    EXPECT_EQ (repaintingTicks, 2);
    for (const auto& area : repainted)
        EXPECT_NE (std::find (dirty.begin(), dirty.end(), area), dirty.end()) << area.toString();
}
} // namespace
} // namespace corvane::shaper
