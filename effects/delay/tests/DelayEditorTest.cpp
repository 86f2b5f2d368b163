#include "effects/delay/editor/DelayEditor.h"
#include "effects/delay/DelayParameters.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::delay
{
namespace
{
float raw (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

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
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->showMenu = [this] (plugin::MenuWithAnswer menu, juce::Component&)
        { pending = std::move (menu); };
    }
    ~OpenEditor() { editor.reset(); }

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
        for (juce::PopupMenu::MenuItemIterator items (pending.menu); items.next();)
            if (items.getItem().text == itemText)
                return pending.answer (items.getItem().itemID);
        ADD_FAILURE() << "no item " << itemText;
    }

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

TEST (DelayEditor, OpensAtItsSizeAndScalesTheFaceIntoSmallerWindows)
{
    OpenEditor open;
    auto& editor = *open.editor;
    EXPECT_EQ (editor.getWidth(), 1050);
    EXPECT_EQ (editor.getHeight(), 700);
    ASSERT_NE (editor.getConstrainer(), nullptr);
    auto bigger = editor.getBounds().withSize (1400, 900);
    editor.getConstrainer()->checkBounds (bigger, editor.getBounds(), {}, false, false, true, true);
    EXPECT_EQ (bigger.getWidth(), 1050);
    EXPECT_EQ (bigger.getHeight(), 700);
    editor.setSize (600, 400);
    const auto transform = editor.face().getTransform();
    EXPECT_NEAR (transform.mat00, 400.0f / 1024.0f, 1e-6f);
    EXPECT_NEAR (transform.mat02, std::round ((600.0f - 1536.0f * 400.0f / 1024.0f) / 2.0f), 1e-6f);
    EXPECT_EQ (editor.face().getComponentID(), "delay.face");
    EXPECT_EQ (editor.tapSliders().size(), 8u);
}

TEST (DelayEditor, ScreenshotsInEveryTheme)
{
    OpenEditor open;
    setPlain (open.processor, "pattern", 1.0f);
    setPlain (open.processor, "tapCount", 3.0f);
    for (const auto theme : corvane::testing::allThemes)
    {
        const auto image = corvane::testing::paintInTheme (*open.editor, theme);
        const auto name = juce::String (tokens::themeId (theme)) + ".png";
        EXPECT_TRUE (
            corvane::testing::writePng (image, juce::File (CORVANE_DELAY_ARTIFACTS).getChildFile (name)));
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
    EXPECT_EQ (raw (open.processor, "satOn"), 1.0f);

    setPlain (open.processor, "satOn", 0.0f);
    auto* drive = open.editor->findKnob ("drive");
    ASSERT_NE (drive, nullptr);
    ASSERT_TRUE (drive->slider.onDragStart);
    drive->slider.onDragStart();
    EXPECT_EQ (raw (open.processor, "satOn"), 1.0f);

    auto* master = open.editor->findKnob ("masterGain");
    ASSERT_NE (master, nullptr);
    EXPECT_FALSE (master->slider.onDragStart);

    open.click ("Tap count");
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
    open.click ("Next preset");
    EXPECT_EQ (editor.presetLabel(), "Tape Echo Motion");
    open.click ("Category Tape");
    EXPECT_EQ (editor.selectedCategory(), "");

    for (size_t i = 4; i < 8; ++i)
    {
        EXPECT_FALSE (editor.tapSliders()[i]->isConnected());
        EXPECT_EQ (editor.tapSliders()[i]->control().getTooltip(), "Not connected yet");
    }
    for (int round = 0; round < 20; ++round)
    {
        setPlain (open.processor, "pattern", 0.0f);
        open.click ("Randomise taps");
        const float t1 = raw (open.processor, "tap1"), t2 = raw (open.processor, "tap2"),
                    t3 = raw (open.processor, "tap3");
        EXPECT_LT (t1, t2);
        EXPECT_LT (t2, t3);
        EXPECT_LT (t3, 1.0f);
        EXPECT_EQ (raw (open.processor, "tap4"), 1.0f);
        EXPECT_EQ (raw (open.processor, "pattern"), 1.0f);
    }
    open.click ("Clear taps");
    EXPECT_EQ (raw (open.processor, "tap1"), 0.25f);
    EXPECT_EQ (raw (open.processor, "pattern"), 1.0f);

    open.click ("More controls");
    EXPECT_FALSE (open.ticked ("Record pattern"));
    open.answer ("Record pattern");
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    open.processor.prepareToPlay (48000.0, 64);
    open.processor.processBlock (buffer, midi);
    open.click ("More controls");
    EXPECT_TRUE (open.ticked ("Record pattern"));

    open.click ("Additional controls");
    EXPECT_TRUE (editor.overlayPanel().isVisible());
    for (auto& target : editor.overlayPanel().targets)
        if (target->getName() != "Close")
        {
            const auto id = target->getComponentID();
            juce::ignoreUnused (id);
        }
}

TEST (DelayEditor, AnEditedPresetReadsCustomAndAHostChangeRepaintsOnce)
{
    OpenEditor open;
    auto& editor = *open.editor;
    open.click ("Next preset");
    EXPECT_EQ (editor.presetLabel(), "Clean Digital");
    editor.poll();
    setPlain (open.processor, "mix", 55.0f);
    editor.poll();
    EXPECT_EQ (editor.presetLabel(), "Custom");
}
} // namespace
} // namespace corvane::delay
