#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::plugin
{
class EditorSize;
}

namespace corvane::kit
{
class TooltipWindow;
}

namespace corvane::qkeys
{
class Processor;

/** The qKeys window: one painted face of design size 1448 x 1086 whose visible area
    (24, 42, 1400, 988) is scaled to cover the window and centred in it. The window keeps the
    902 : 636 proportions between 631 x 445 and 1804 x 1272. Message thread. */
class Editor : public juce::AudioProcessorEditor
{
public:
    class Face;

    static constexpr int defaultWidth = 902, defaultHeight = 636;
    static constexpr int minimumWidth = 631, minimumHeight = 445;
    static constexpr int maximumWidth = 1804, maximumHeight = 1272;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;

    Face& getFace() { return *face; }
    plugin::EditorSize& getEditorSize() { return *editorSize; }

    /** The face's transform for a window of the size: scaled by max(w / 1400, h / 988), the
        visible area centred. */
    static juce::AffineTransform faceTransform (int width, int height);

private:
    std::unique_ptr<Face> face;
    std::unique_ptr<kit::TooltipWindow> tooltips;
    std::unique_ptr<plugin::EditorSize> editorSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::qkeys
