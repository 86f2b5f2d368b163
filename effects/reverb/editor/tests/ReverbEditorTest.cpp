#include "effects/reverb/editor/ReverbEditor.h"
#include "effects/reverb/ReverbParameters.h"
#include "effects/reverb/ReverbProcessor.h"
#include "effects/reverb/editor/ReverbFaceText.h"
#include "platform/TextInputWindowMark.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace corvane::reverb
{
namespace
{
using corvane::testing::paintInTheme;
using corvane::testing::runMessagesUntil;

/** The real processor and the editor it makes, prepared and fed a block so the scope has data. */
struct EditorFixture : ::testing::Test
{
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->repaintWatch = [this] (juce::Rectangle<int> area) { repaints.add (area); };
    }

    void TearDown() override { editor.reset(); }

    juce::Component* child (const juce::String& title) const
    {
        for (auto* c : editor->getChildren())
            if (c->getTitle() == title)
                return c;
        ADD_FAILURE() << "no child titled " << title;
        return nullptr;
    }

    template <typename Type>
    Type& childAs (const juce::String& title) const
    {
        auto* found = dynamic_cast<Type*> (child (title));
        if (found == nullptr)
            throw std::runtime_error ("child of another type");
        return *found;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor.parameterState().getParameter (id);
    }

    float value (const juce::String& id)
    {
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    void setFromHost (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    /** A tick with the signature settled first, so only what the test changes shows. */
    void settle()
    {
        editor->timerCallback();
        repaints.clear();
    }

    bool repaintedWhole() const { return repaints.contains (editor->getLocalBounds()); }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Array<juce::Rectangle<int>> repaints;
};

juce::File artifactFolder()
{
    return juce::File (CORVANE_REVERB_ARTIFACTS);
}

/** Records the gestures and values a parameter sees. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    int begun = 0, ended = 0, changes = 0;
};

TEST_F (EditorFixture, opensAtItsSizeAndLeavesAScreenshotInEachTheme)
{
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 700);
    artifactFolder().createDirectory();
    const char* const names[] = { "dorvik", "dark", "dorvik-dark" };
    for (const auto theme : corvane::testing::allThemes)
    {
        const auto image = paintInTheme (*editor, theme);
        EXPECT_TRUE (corvane::testing::writePng (
            image, artifactFolder().getChildFile (juce::String ("reverb-") + names[theme] + ".png")));
    }
}
} // namespace
} // namespace corvane::reverb
