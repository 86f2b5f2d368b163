#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mirelo
{
class AppHeader;

/** The drawing shell's status strip: the scene-drawn project and engine readouts at the bottom of
    the window, which also carries a live transient message in the project slot, since the status
    line is hidden while the strip shows. Message thread. */
class AppStatus : public juce::Component
{
public:
    AppStatus (const juce::var& statusScene, const juce::File& applicationFolder);
    ~AppStatus() override;

    void resized() override;

    /** "Sample Rate: 44.1 kHz" ("No audio output" at a rate of 0, when no output is open),
        "Buffer: 512", "CPU:" em space "13%", and "Ready" or, with unsaved changes, "Unsaved". */
    void setEngineReadout (double sampleRate, int blockSize, double cpuPercent, bool ready);

    /** "Project: " and the title, or the live message while one is shown. */
    void setProjectReadout (const juce::String& projectTitle, const juce::String& liveMessage);

    /** Text number 0 of the node with that index; empty when there is none. */
    juce::String nodeText (int index) const;

    AppHeader& getHeader() noexcept { return *header; }

private:
    std::unique_ptr<AppHeader> header;
};

/** The rate in kHz as the readouts show it: "44.1", "48". */
juce::String kilohertzText (double sampleRate);
} // namespace mirelo
