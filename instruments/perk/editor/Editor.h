#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::kit
{
class TooltipWindow;
}

namespace corvane::plugin
{
class EditorSize;
class LookAndFeelScope;
} // namespace corvane::plugin

namespace corvane::perk
{
class Processor;

/** The qPerk window: one drawn face laid out at 1050 x 700 and scaled as a whole to the window,
    which resizes between 788 x 525 and 2100 x 1400. Message thread. */
class Editor : public juce::AudioProcessorEditor
{
public:
    struct Face;

    static constexpr int designWidth = 1050, designHeight = 700;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;

    Face& getFace() { return *face; }
    plugin::EditorSize& getEditorSize() { return *editorSize; }

private:
    std::unique_ptr<plugin::LookAndFeelScope> lookAndFeelScope;
    std::unique_ptr<Face> face;
    std::unique_ptr<kit::TooltipWindow> tooltips;
    std::unique_ptr<plugin::EditorSize> editorSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::perk
