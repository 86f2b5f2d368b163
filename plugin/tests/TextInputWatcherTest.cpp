#include "plugin/TextInputWatcher.h"
#include "plugin/tests/TestProduct.h"

#include "platform/TextInputWindowMark.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace testing
{
void ignoreXErrors();
}

namespace
{
/** A desktop window with a text field and a knob, as a plug-in editor would hold them. */
struct EditorWindow
{
    explicit EditorWindow (int x)
    {
        content.setBounds (x, 100, 300, 200);
        text.setBounds (10, 10, 200, 24);
        knob.setBounds (10, 50, 80, 80);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setWantsKeyboardFocus (true);
        content.addAndMakeVisible (text);
        content.addAndMakeVisible (knob);
        content.addToDesktop (0);
        content.setVisible (true);
        settle();
    }

    void* window() const { return content.getPeer()->getNativeHandle(); }
    bool marked() const { return platform::hasTextInputMark (window()); }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (150); }

    juce::Component content;
    juce::TextEditor text;
    juce::Slider knob;
};

/** Runs the message loop until the window's mark is as expected, for at most two seconds: focus
    changes reach the watcher through the message loop, which a loaded machine runs late. */
bool markBecomes (const EditorWindow& window, bool expected)
{
    for (int waited = 0; window.marked() != expected && waited < 2000; waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return window.marked() == expected;
}

void focus (juce::Component& component)
{
    component.grabKeyboardFocus();
    EditorWindow::settle();
}

/** JUCE leaves X error handling to the host when it runs inside a plug-in; this test is the host,
    and like hosts it shrugs off the errors of a display without a window manager. */
class TextInputWatcher : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testing::ignoreXErrors(); }
};

TEST_F (TextInputWatcher, MarkFollowsTextFocusAcrossWindows)
{
    // Constructing processors asks for the watcher; several of them install one.
    testing::TestProduct first, second;
    EditorWindow::settle();

    EditorWindow one (100), two (500);
    ASSERT_NE (one.content.getPeer(), nullptr);
    EXPECT_TRUE (markBecomes (one, false));

    focus (one.text);
    EXPECT_TRUE (markBecomes (one, true));
    EXPECT_TRUE (markBecomes (two, false));

    focus (one.knob);
    EXPECT_TRUE (markBecomes (one, false));

    focus (one.text);
    focus (two.text);
    EXPECT_TRUE (markBecomes (one, false));
    EXPECT_TRUE (markBecomes (two, true));

    two.text.setReadOnly (true); // a read-only field takes no typing
    focus (two.knob);
    focus (two.text);
    EXPECT_TRUE (markBecomes (two, false));
}

TEST_F (TextInputWatcher, WindowMarkSetAndCleared)
{
    EditorWindow editor (100);
    ASSERT_TRUE (platform::setTextInputMark (editor.window()));
    EXPECT_TRUE (editor.marked());
    platform::clearTextInputMark (editor.window());
    EXPECT_FALSE (editor.marked());
    platform::clearTextInputMark (editor.window()); // clearing twice is harmless

    // A window that no longer exists is refused without ending the process.
    void* gone = nullptr;
    {
        EditorWindow closed (100);
        gone = closed.window();
    }
    EditorWindow::settle();
    EXPECT_FALSE (platform::setTextInputMark (gone));
    EXPECT_FALSE (platform::hasTextInputMark (gone));
}
} // namespace
} // namespace corvane::plugin
