// The main of every test executable: a private set of user folders, JUCE started for GUI
// work, and the logger captured.

#include "testing/LogCapture.h"
#include "testing/UserFolderSandbox.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    corvane::testing::UserFolderSandbox sandbox;
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juce;
    juce::Logger::setCurrentLogger (&corvane::testing::LogCapture::instance());

    const int result = RUN_ALL_TESTS();

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
