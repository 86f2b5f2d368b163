/*
 * Shows the engine and project readouts in a header component built from a scene. The setters
 * write the first text of fixed scene nodes, and nodeText reads the same slot back.
 */
#include "app/shell/status/AppStatus.h"

#include "design/app/AppHeader.h"
#include "design/app/SceneValues.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace mirelo
{
namespace
{
// These numbers must match the node indices in the status scene; a renumbered scene would put
// readouts in the wrong slots.
enum StatusNode
{
    projectNode = 1,
    rateNode = 2,
    bufferNode = 3,
    cpuNode = 4,
    stateNode = 8,
};
} // namespace

juce::String kilohertzText (double sampleRate)
{
    // Six significant digits, no trailing zeros.
    std::ostringstream out;
    // The classic locale keeps the decimal point a dot whatever the global locale: 44100 gives
    // "44.1" and 48000 gives "48".
    out.imbue (std::locale::classic());
    out << std::setprecision (6) << sampleRate / 1000.0;
    return juce::String (out.str());
}

AppStatus::AppStatus (const juce::var& statusScene, const juce::File& applicationFolder)
    : header (std::make_unique<AppHeader> (statusScene, applicationFolder, "app.status"))
{
    setComponentID ("app.status.host");
    addAndMakeVisible (*header);
}

// Defined here, where AppHeader is a complete type, as its unique_ptr needs for deletion.
AppStatus::~AppStatus() = default;

void AppStatus::resized()
{
    header->setBounds (getLocalBounds());
}

void AppStatus::setEngineReadout (double sampleRate, int blockSize, double cpuPercent, bool ready)
{
    // Without an open output nothing plays; the rate slot says so rather than "0 kHz".
    header->setNodeText (rateNode, 0,
                         sampleRate > 0.0 ? "Sample Rate: " + kilohertzText (sampleRate) + " kHz"
                                          : juce::String ("No audio output"));
    header->setNodeText (bufferNode, 0, "Buffer: " + juce::String (blockSize));
    header->setNodeText (cpuNode, 0,
                         "CPU:" + juce::String::charToString ((juce::juce_wchar) 0x2003) +
                             juce::String (juce::roundToInt (cpuPercent)) + "%");
    // Unsaved changes are not work in progress: "Busy" would read as if the application were.
    header->setNodeText (stateNode, 0, ready ? "Ready" : "Unsaved");
}

void AppStatus::setProjectReadout (const juce::String& projectTitle, const juce::String& liveMessage)
{
    // A live message replaces the whole project text; an empty one brings the title back.
    header->setNodeText (projectNode, 0, liveMessage.isNotEmpty() ? liveMessage : "Project: " + projectTitle);
}

// Gives an empty string when the node is absent or has no texts.
juce::String AppStatus::nodeText (int index) const
{
    const auto* node = header->findNode (index);
    const auto* texts = node != nullptr ? scene::array (node->node, "texts") : nullptr;
    return texts != nullptr && !texts->isEmpty() ? scene::text ((*texts)[0], "text") : juce::String();
}
} // namespace mirelo
