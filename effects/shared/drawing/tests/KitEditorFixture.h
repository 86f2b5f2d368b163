#pragma once

#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::drawing::kittest
{
/** A product's real processor, prepared, with its drawing editor at the default 1050 × 700, and
    its targets found and pressed by label. Message thread. */
template <typename Processor, typename Editor>
struct KitEditorFixture
{
    static constexpr float defaultScale = 0.68359375f;

    Processor processor;
    std::unique_ptr<Editor> editor;

    KitEditorFixture()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (1050, 700);
    }
    ~KitEditorFixture() { editor.reset(); }

    auto& target (const juce::String& label)
    {
        for (auto& candidate : editor->drawingKit().targets)
            if (candidate->getProperties()["label"].toString() == label)
                return *candidate;
        ADD_FAILURE() << "no target " << label;
        return *editor->drawingKit().targets.front();
    }

    void press (const juce::String& label)
    {
        auto& t = target (label);
        testing::click (t, t.getLocalBounds().getCentre().toFloat());
    }

    /** The editor pixel over a face point at the default size. */
    static juce::Point<int> at (float x, float y)
    {
        return juce::Point<float> (x * defaultScale, y * defaultScale).roundToInt();
    }
};
} // namespace corvane::drawing::kittest
