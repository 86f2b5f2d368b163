#include "app/views/workspace/WorkspaceTitles.h"

#include <gtest/gtest.h>

namespace mirelo
{
TEST (WorkspaceTitles, AFloatingWindowNamesItsViewAndTheProject)
{
    struct Case
    {
        View view;
        bool unsaved;
        const char* expected;
    };
    const Case cases[] = { { View::Arrange, false, "Arrange \xc2\xb7 Song" },
                           { View::Patterns, true, "Patterns \xc2\xb7 Song *" },
                           { View::Mix, false, "Mix \xc2\xb7 Song" },
                           { View::PianoRoll, true, "Piano Roll \xc2\xb7 Song *" } };
    for (const auto& c : cases)
        EXPECT_EQ (floatingWindowTitle (c.view, "Song", c.unsaved), juce::String::fromUTF8 (c.expected));
}
} // namespace mirelo
