#include "app/views/plugin/PluginEditorWindow.h"

#include "app/engine/hosting/HostedDevice.h"
#include "effects/gain/tests/HostedGain.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace mirelo
{
namespace
{
/** How a test processor's editor behaves. */
struct EditorPlan
{
    int width = 800, height = 500;
    bool resizable = true;
    bool ownLimits = false; // a constrainer of the editor's own
    int ownMinimumWidth = 1;
    bool throws = false;
    bool hasEditor = true;
};

class PlannedEditor : public juce::AudioProcessorEditor
{
public:
    PlannedEditor (juce::AudioProcessor& owner, const EditorPlan& plan)
        : juce::AudioProcessorEditor (owner)
    {
        if (plan.ownLimits)
        {
            limits.setMinimumWidth (plan.ownMinimumWidth);
            limits.setSizeLimits (plan.ownMinimumWidth, 300, 2000, 1500);
            setConstrainer (&limits);
        }
        setResizable (plan.resizable, false);
        if (!plan.ownLimits && plan.resizable)
            setConstrainer (nullptr);
        setSize (plan.width, plan.height);
    }

private:
    juce::ComponentBoundsConstrainer limits;
};

class PlannedProcessor : public juce::AudioPluginInstance
{
public:
    explicit PlannedProcessor (EditorPlan editorPlan)
        : plan (editorPlan)
    {
    }

    void fillInPluginDescription (juce::PluginDescription& description) const override
    {
        description.name = getName();
    }
    const juce::String getName() const override { return "Planned"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override
    {
        if (plan.throws)
            throw std::runtime_error ("no display");
        return new PlannedEditor (*this, plan);
    }
    bool hasEditor() const override { return plan.hasEditor; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    EditorPlan plan;
};

std::unique_ptr<PluginEditorWindow> windowFor (const EditorPlan& plan, const juce::String& title = {})
{
    auto device = std::make_shared<HostedDevice> (std::make_unique<PlannedProcessor> (plan), 1);
    return PluginEditorWindow::create (device, title, "insert:i1");
}

TEST (PluginEditorWindow, OnlyALoadedInstanceGetsAWindow)
{
    EXPECT_EQ (PluginEditorWindow::create (nullptr, "Lost", "insert:x"), nullptr);
    EXPECT_EQ (PluginEditorWindow::windowTitle (nullptr, {}), "Plugin");
    auto window = windowFor ({}, {});
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Planned");
    EXPECT_EQ (windowFor ({}, "Keys")->getName(), "Keys");
    EXPECT_EQ (window->getWindowKey(), "insert:i1");
}

TEST (PluginEditorWindow, TheHostedGainShowsItsOwnEditor)
{
    auto instance = corvane::gain::testing::loadGain (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    auto device = std::make_shared<HostedDevice> (std::move (instance), 1);
    auto window = PluginEditorWindow::create (device, {}, "insert:gain");
    ASSERT_NE (window, nullptr);
    ASSERT_NE (window->getContentComponent(), nullptr);
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (window->getContentComponent()), nullptr);
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getDevice(), device);
}

TEST (PluginEditorWindow, ResizableEditorsSetTheWindowLimits)
{
    struct Case
    {
        const char* what;
        EditorPlan plan;
        int minW, minH, maxW, maxH;
        double aspect;
    };
    EditorPlan withOwn;
    withOwn.ownLimits = true;
    withOwn.ownMinimumWidth = 1;
    EditorPlan small;
    small.width = 300;
    small.height = 150;
    const Case cases[] = {
        { "800 x 500, no limits", {}, 320, 200, 100000, 100000, 1.6 },
        { "own limits, minimum width 1", withOwn, 320, 300, 2000, 1500, 1.6 },
        { "300 x 150", small, 160, 120, 100000, 100000, 2.0 },
    };
    for (const auto& c : cases)
    {
        auto window = windowFor (c.plan);
        ASSERT_NE (window, nullptr) << c.what;
        ASSERT_EQ (window->getConstrainer(), &window->getWindowConstrainer()) << c.what;
        const auto& limits = window->getWindowConstrainer();
        EXPECT_EQ (limits.getMinimumWidth(), c.minW) << c.what;
        EXPECT_EQ (limits.getMinimumHeight(), c.minH) << c.what;
        EXPECT_EQ (limits.getMaximumWidth(), c.maxW) << c.what;
        EXPECT_EQ (limits.getMaximumHeight(), c.maxH) << c.what;
        EXPECT_DOUBLE_EQ (limits.getFixedAspectRatio(), c.aspect) << c.what;
        EXPECT_TRUE (window->isResizable()) << c.what;
    }

    EditorPlan fixed;
    fixed.resizable = false;
    EXPECT_FALSE (windowFor (fixed)->isResizable());
}

TEST (PluginEditorWindow, TheWindowFollowsAnEditorThatResizesItselfOnce)
{
    auto window = windowFor ({});
    auto* editor = window->getContentComponent();
    ASSERT_NE (editor, nullptr);
    struct Counter : juce::ComponentListener
    {
        int resizes = 0;
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            resizes += wasResized ? 1 : 0;
        }
    } counter;
    window->addComponentListener (&counter);
    editor->setSize (1000, 625);
    window->removeComponentListener (&counter);
    EXPECT_EQ (counter.resizes, 1);
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 625);
}

TEST (PluginEditorWindow, AnEditorThatThrowsIsReplacedByTheGenericOne)
{
    auto& log = corvane::testing::LogCapture::instance();
    log.clear();
    EditorPlan throwing;
    throwing.throws = true;
    auto window = windowFor (throwing);
    EXPECT_EQ (log.countStartingWith ("plugin editor failed (Planned): no display"), 1);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (window->getContentComponent()), nullptr);

    log.clear();
    EditorPlan none;
    none.hasEditor = false;
    window = windowFor (none);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (window->getContentComponent()), nullptr);
    EXPECT_EQ (log.countStartingWith ("plugin editor failed"), 0);
}

TEST (PluginEditorWindow, TheCloseButtonAsksTheOwnerAndKeyForwardersAreReplaced)
{
    auto window = windowFor ({});
    int asked = 0;
    window->onCloseRequested = [&asked] { ++asked; };
    window->closeButtonPressed();
    EXPECT_EQ (asked, 1);
    EXPECT_TRUE (window->isVisible());

    int second = 0;
    window->installKeyForwarder ([] (const juce::KeyPress&) { return false; },
                                 [] (const juce::KeyPress&) { return false; });
    window->installKeyForwarder ([] (const juce::KeyPress&) { return true; },
                                 [&second] (const juce::KeyPress&)
                                 {
                                     ++second;
                                     return true;
                                 });
    ASSERT_NE (window->getKeyForwarder(), nullptr);
    window->getKeyForwarder()->getSecond() (juce::KeyPress ('a'));
    EXPECT_EQ (second, 1);
    EXPECT_TRUE (PluginKeyForwarder::isRegistered (window.get()));
    const juce::Component* gone = window.get();
    window.reset();
    EXPECT_FALSE (PluginKeyForwarder::isRegistered (gone));
}
} // namespace
} // namespace mirelo
