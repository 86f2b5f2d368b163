#include "design/tokens/Tokens.h"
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
        options.dialogTitle = "Source mixer";
        options.content.setOwned (mixer.release());
        options.componentToCentreAround = &face;
        options.useNativeTitleBar = true;
        options.resizable = false;
        options.escapeKeyTriggersCloseButton = true;
        window = options.launchAsync();
    }
    void close() override
    {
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
    setSize (800, 210);
}

Editor::Face::Mixer::~Mixer()
{
    setLookAndFeel (nullptr);
    attachments.clear();
    toggles.clear();
    knobs.clear();
}

void Editor::Face::Mixer::paint (juce::Graphics& g)
{
    const auto layer = kit::themeIsDorvik() ? 1 : 0;
    g.fillAll (tokens::colour ("--bg", layer));
    g.setColour (tokens::colour ("--edge", layer));
    const auto column = (float) getWidth() / 5.0f;
    for (int i = 1; i < 5; ++i)
        g.fillRect ((float) i * column, 16.0f, 1.0f, (float) getHeight() - 32.0f);
}

void Editor::Face::Mixer::resized()
{
    const auto column = getWidth() / 5;
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto area = juce::Rectangle<int> ((int) i * column, 0, column, getHeight()).reduced (12);
        toggles[i]->setBounds (area.removeFromBottom (28).withSizeKeepingCentre (96, 28));
        knobs[i]->setBounds (area.withSizeKeepingCentre (std::min (area.getWidth(), 120), area.getHeight()));
    }
}

void Editor::Face::showMixer()
{
    if (mixerLauncher == nullptr)
        mixerLauncher = std::make_unique<WindowLauncher>();
    mixerLauncher->close();
    mixerLauncher->open (std::make_unique<Mixer> (processor), *this);
}
} // namespace corvane::qbass
