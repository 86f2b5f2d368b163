#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace mirelo
{
/** What the one-line status label is composed from, read by the main timer each tick. */
struct StatusLineState
{
    juce::String mixerWarning;
    bool savingTake = false;
    bool armed = false;
    int recordMode = 0; ///< RecordMode: SCORE 0, AUDIO 1, AUTO 2
    bool playing = false;
    bool touching = false;
    bool engineRecording = false;
    int droppedEvents = 0;
    juce::String typingChannelName; ///< empty: no typing segment
    juce::String typingRange;
    bool typingSettled = true;
    juce::String liveMessage; ///< a transient message that has not expired, or empty
    double sampleRate = 0.0;
    int blockSize = 0;
    juce::String dockedViewName; ///< "Arrange", "Patterns", "Mix", "Piano Roll"; empty when none
};

/** The status line: warning, record state, typing or the live message, engine and view. */
juce::String composeStatusLine (const StatusLineState& state);

/** "red" while the mixer warns, otherwise "faint": the theme colour the label is drawn in. */
const char* statusLineColourName (const StatusLineState& state);
} // namespace mirelo
