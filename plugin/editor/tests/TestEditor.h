#pragma once

#include "plugin/controls/ControlSlider.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/tests/TestProduct.h"

#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"
#include "platform/UserDataFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::plugin::testing
{
void ignoreXErrors();

/** JUCE leaves X error handling to the host inside a plug-in; these tests are the host, and
    like hosts they shrug off the errors of a display without a window manager. */
struct XErrorsIgnored : ::testing::Environment
{
    void SetUp() override { ignoreXErrors(); }
};

/** The melodic editor's limits. */
inline EditorSize::Limits melodicLimits()
{
    return { 1280, 800, 1024, 680, 2560, 1600 };
}

/** An editor as a product would build one: the shared look-and-feel scope and the sizing,
    painting its background from the look-and-feel. */
class TestEditor : public juce::AudioProcessorEditor
{
public:
    explicit TestEditor (Base& product, EditorSize::Limits limits = melodicLimits())
        : juce::AudioProcessorEditor (product)
        , scope (*this)
        , size (*this, product.parameterState(), limits)
    {
        // Widgets below the top-left corner, which the tests read as the background.
        level.setRange (0.0, 10.0, 0.5);
        level.setValue (6.5, juce::dontSendNotification);
        level.setBounds (60, 120, 360, 40);
        action.setBounds (60, 180, 160, 32);
        addAndMakeVisible (level);
        addAndMakeVisible (action);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    LookAndFeelScope scope;
    EditorSize size;
    kit::ControlSlider level;
    juce::TextButton action { "Apply" };
};

/** Replaces the appearance file with these keys, as the application would write them. */
inline void writeAppearance (const juce::StringPairArray& values)
{
    const auto path = platform::settingsFilePath (platform::appearanceFileOptions());
    path.deleteFile();
    auto file = platform::openSettingsFile (platform::appearanceFileOptions());
    for (const auto& key : values.getAllKeys())
        file->setValue (key, values[key]);
    file->saveIfNeeded();
}

inline void removeAppearance()
{
    platform::settingsFilePath (platform::appearanceFileOptions()).deleteFile();
}

/** The colour the editor paints at (20, 20), inside its background. */
inline juce::Colour paintedBackground (juce::Component& editor)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds().withSize (40, 40), false);
    return image.getPixelAt (20, 20);
}

/** The look-and-feel's background colour in a theme; the current theme is kept. */
inline juce::Colour backgroundOf (tokens::Theme theme)
{
    const auto previous = tokens::currentTheme();
    tokens::setTheme (theme);
    const auto colour = mirelo::palette::background;
    tokens::setTheme (previous);
    return colour;
}

inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Saves a picture under the build's artifacts folder for people to look at. */
inline void saveArtifact (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (CORVANE_PLUGIN_ARTIFACTS);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace corvane::plugin::testing
