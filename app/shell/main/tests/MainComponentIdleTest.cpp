#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/shell/app/DemoProject.h"
#include "app/views/workspace/WorkspaceTitles.h"

namespace mirelo::testing
{
namespace
{
/** The window the main component is shown in; every paint of the window passes through it. */
struct CountingWindow : juce::Component
{
    juce::Array<juce::Rectangle<int>> painted;
    int paints = 0;

    void paintOverChildren (juce::Graphics& g) override
    {
        ++paints;
        painted.addIfNotAlreadyThere (g.getClipBounds());
    }
};

struct MainIdle : public MainComponentFixture
{
    CountingWindow window;

    MainIdle()
    {
        controller().populateDefaultProject();
        buildDemoBeat (doc(), "ff0000");
        deliverChanges();
        ignoreXErrors();
        window.setSize (main->getWidth(), main->getHeight());
        window.addAndMakeVisible (*main);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~MainIdle() override { window.removeChildComponent (main.get()); }

    /** Timer ticks with the window's paints done after each, as the message loop would. */
    void tick (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            main->timerCallback();
            corvane::testing::runMessages (0);
            if (auto* peer = window.getPeer())
                peer->performAnyPendingRepaintsNow();
        }
    }

    /** The components under the painted areas, for the failure message. */
    juce::String paintedComponents()
    {
        juce::StringArray names;
        for (const auto& area : window.painted)
            if (auto* hit = window.getComponentAt (area.getCentre()))
                names.addIfNotAlreadyThere (juce::String (typeid (*hit).name()) + " " +
                                            hit->getComponentID() + " " + area.toString());
        return names.joinIntoString ("; ");
    }
};

TEST_F (MainIdle, AnIdleWindowRepaintsNothingInAnyView)
{
    for (const auto view : { View::Patterns, View::Arrange, View::Mix })
    {
        main->showWorkspaceView (view);
        tick (30); // the first ticks paint what the view change and the first readouts moved
        window.paints = 0;
        window.painted.clear();
        tick (90);
        EXPECT_EQ (window.paints, 0) << workspaceViewName (view) << ": " << paintedComponents();
    }
}
} // namespace
} // namespace mirelo::testing
