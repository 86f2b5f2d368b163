/*
 * Builds the source mixer, five columns of a gain knob and an enable switch, and shows it in its
 * own dialog window. The controls are attached to the processor's parameter state, so the mixer
 * must not outlive the processor. The launcher owned by the face keeps a weak reference to the
 * window and deletes it on close or on its own destruction.
 */
#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instrument/shell/PanelPainting.h"
#include "instruments/qbass/Parameters.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/Face.h"

namespace corvane::qbass
{
namespace
{
/** The mixer in a window of its own, closed when the face goes (it would hold dead attachments). */
class WindowLauncher : public Editor::Face::MixerLauncher
{
public:
    void open (std::unique_ptr<juce::Component> mixer, juce::Component& face) override
    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Bass source mixer";
        options.dialogBackgroundColour = tokens::colour ("--panel", kit::themeIsDorvik() ? 1 : 0);
        // Ownership of the mixer passes to the dialog, so deleting the window deletes the mixer
        // and its attachments too.
        options.content.setOwned (mixer.release());
        options.componentToCentreAround = &face;
        options.useNativeTitleBar = true;
        options.resizable = false;
        options.escapeKeyTriggersCloseButton = true;
        window = options.launchAsync();
    }
    void close() override
    {
        // The SafePointer turns null if the window has already gone, and deleting null does
        // nothing, so close() can be called at any time and more than once.
        delete window.getComponent();
        window = nullptr;
    }
    ~WindowLauncher() override { close(); }

private:
    juce::Component::SafePointer<juce::DialogWindow> window;
};
} // namespace

Editor::Face::Mixer::Mixer (Processor& processor)
{
    setLookAndFeel (&look);
    auto& state = processor.parameterState();
    for (int n = 1; n <= 5; ++n)
    {
        // Sources count from 1 in the parameter ids and from 0 in modelNames: n = 3 gives
        // "source3gain" and modelNames[2].
        const auto gainId = "source" + juce::String (n) + "gain";
        const auto enabledId = "source" + juce::String (n) + "enabled";
        auto& knob = *knobs.emplace_back (std::make_unique<kit::Knob> (
            juce::String (modelNames[(size_t) n - 1]), "qbass.parameter." + gainId, true, false));
        knob.setName ("Source " + juce::String (n) + " gain");
        knob.attach (state, gainId);
        addAndMakeVisible (knob);
        auto& toggle = *toggles.emplace_back (std::make_unique<juce::ToggleButton> ("Enabled"));
        toggle.setComponentID ("qbass.parameter." + enabledId + ".control");
        addAndMakeVisible (toggle);
        attachments.push_back (kit::PolledButtonAttachment::attach (state, enabledId, toggle));
    }
    // Comes last because setSize() calls resized(), which places only the knobs and toggles that
    // exist by then.
    setSize (800, 210);
}

Editor::Face::Mixer::~Mixer()
{
    // The look is a member, so it is detached before it is destroyed. Attachments go before the
    // toggles they refer to.
    setLookAndFeel (nullptr);
    attachments.clear();
    toggles.clear();
    knobs.clear();
}

void Editor::Face::Mixer::paint (juce::Graphics& g)
{
    shell::paintBody (g, getLocalBounds().toFloat(),
                      tokens::metric ("--r-lg", {}, kit::themeIsDorvik() ? 1 : 0));
}

void Editor::Face::Mixer::resized()
{
    for (int i = 0; i < (int) knobs.size(); ++i)
    {
        // Five columns of 160 fill the width of 800. Column 2 puts its knob at x = 320 and its
        // 100-wide toggle at 350, leaving 30 on either side.
        knobs[(size_t) i]->setBounds (160 * i, 0, 160, 170);
        toggles[(size_t) i]->setBounds (160 * i + 30, 175, 100, 24);
    }
}

void Editor::Face::showMixer()
{
    if (mixerLauncher == nullptr)
        mixerLauncher = std::make_unique<WindowLauncher>();
    // Closing first keeps it to one mixer window: asking again replaces the open one.
    mixerLauncher->close();
    mixerLauncher->open (std::make_unique<Mixer> (processor), *this);
}
} // namespace corvane::qbass
