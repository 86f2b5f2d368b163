/*
 * Builds the status text from a snapshot of state and picks the colour name that goes with it.
 * Each optional segment brings its own trailing separator, so a skipped one leaves no gap, and the
 * engine and view parts close the line. Both public functions read nothing but their argument.
 */
#include "app/shell/status/StatusLine.h"

namespace mirelo
{
namespace
{
const juce::String sep = juce::String::fromUTF8 ("  \xc2\xb7  ");
const juce::String dot = juce::String::fromUTF8 ("\xe2\x97\x8f");

// The first match wins, so saving hides an armed take, and an armed mode 0 falls through to the
// engine's own recording flag.
juce::String recordSegment (const StatusLineState& s)
{
    if (s.savingTake)
        return "SAVING TAKE";
    if (s.armed && s.recordMode == 1)
        return s.playing ? dot + " AUDIO REC" : juce::String ("AUDIO ARMED");
    if (s.armed && s.recordMode == 2)
        return s.touching ? dot + " AUTO TOUCH" : juce::String (s.playing ? "AUTO READ" : "AUTO ARMED");
    if (s.engineRecording)
        return dot + " REC" +
               (s.droppedEvents > 0 ? " (" + juce::String (s.droppedEvents) + " dropped)" : "");
    return {};
}
} // namespace

juce::String composeStatusLine (const StatusLineState& s)
{
    juce::String line;
    if (s.mixerWarning.isNotEmpty())
        line << s.mixerWarning << sep;
    if (const auto record = recordSegment (s); record.isNotEmpty())
        line << record << sep;

    if (s.liveMessage.isNotEmpty())
        line << s.liveMessage << sep;
    else if (s.typingChannelName.isNotEmpty())
        line << juce::String::fromUTF8 ("Typing \xe2\x86\x92 ") << s.typingChannelName << " "
             << (s.typingSettled ? s.typingRange : juce::String::fromUTF8 ("switching\xe2\x80\xa6")) << sep;

    const bool hasRate = s.sampleRate > 0.0;
    // The length of one buffer: 256 samples at 48000 Hz give 5.33, shown as 5.3 ms. Without a rate
    // the division is skipped.
    const double latencyMs = hasRate ? s.blockSize * 1000.0 / s.sampleRate : 0.0;
    line << "Engine running" << sep << juce::String (hasRate ? juce::roundToInt (s.sampleRate) : 0) << " Hz"
         << sep << s.blockSize << " smp buffer (" << juce::String (latencyMs, 1) << " ms)" << sep;

    line << (s.dockedViewName.isEmpty() ? juce::String ("All views floating") : s.dockedViewName + " view");
    return line;
}

const char* statusLineColourName (const StatusLineState& state)
{
    return state.mixerWarning.isNotEmpty() ? "red" : "faint";
}
} // namespace mirelo
