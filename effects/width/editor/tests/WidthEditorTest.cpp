#include "effects/width/editor/WidthEditor.h"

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
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
    }
    ~Fixture() { editor.reset(); }

    float value (const juce::String& id) const
    {
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    void set (const juce::String& id, float plain)
    {
        auto* p = processor.parameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void click (const juce::String& label)
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        ASSERT_TRUE (target->action) << label;
        target->action();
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
                const float x = 0.5f * std::sin ((float) (b * 512 + i) * 0.05f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, 0.3f * x);
            }
            processor.processBlock (buffer, midi);
        }
    }
};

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
        EXPECT_NEAR (std::atan2 (p->x, -p->y) * 180.0f / juce::MathConstants<float>::pi, c.angleDegrees,
                     1e-3f)
            << c.what;
        EXPECT_LE (p->getDistanceFromOrigin(), 232.0f * 0.92f + 1e-3f) << c.what;
    }
    EXPECT_FALSE (fieldPoint (0.0, 0.0).has_value());
}

TEST (WidthControls, SnapshotsRestoreExactlyAndLeaveBypassAlone)
{
    Fixture f;
    f.set ("width", 137.0f);
    f.set ("lowEnd", 0.0f);
    const auto a = f.value ("width");
    f.click ("Snapshot A"); // already active: nothing moves
    EXPECT_EQ (f.value ("width"), a);
    EXPECT_EQ (f.editor->currentSnapshot(), 0);

    f.click ("Snapshot B");
    EXPECT_EQ (f.editor->currentSnapshot(), 1);
    f.set ("width", 60.0f);
    f.set ("bypass", 1.0f);
    f.click ("Snapshot A");
    EXPECT_EQ (f.value ("width"), a);
    EXPECT_EQ (f.value ("lowEnd"), 0.0f);
    EXPECT_EQ (f.value ("bypass"), 1.0f); // bypass is no part of a snapshot
    f.click ("Snapshot B");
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
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Custom");
}

TEST (WidthControls, TheOutputSliderReturnsToZeroOnADoubleClick)
{
    Fixture f;
    auto& slider = f.editor->outputSlider();
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (slider.getMinimum(), -24.0);
    EXPECT_EQ (slider.getMaximum(), 12.0);
    EXPECT_EQ (slider.getComponentID(), "width.parameter.output.control");
}

TEST (WidthTimer, WithoutAudioTheFieldGoesStaleAndTheBarFalls)
{
    Fixture f;
    f.play (8);
    f.editor->tick();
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
    const juce::Rectangle<int> field { 514, 160, 508, 508 }, bar { 544, 668, 452, 42 };
    for (const auto& area : areas)
        EXPECT_TRUE (area == field || area == bar) << area.toString();
}

TEST (WidthPaint, TheStaticDiscRendersOncePerThemeAndScale)
{
    Fixture f;
    f.play (4);
    f.editor->tick();
    for (int frame = 0; frame < 3; ++frame)
        f.editor->createComponentSnapshot (f.editor->getLocalBounds());
    EXPECT_EQ (f.editor->fieldRenders(), 1);
    f.editor->setSize (800, 533);
    f.editor->createComponentSnapshot (f.editor->getLocalBounds());
    EXPECT_EQ (f.editor->fieldRenders(), 2);
}
} // namespace
} // namespace corvane::width
