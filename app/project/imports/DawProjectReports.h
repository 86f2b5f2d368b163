#pragma once

#include <juce_core/juce_core.h>

/** What a DAWproject import or export carried over and what it could not represent. Plain
    records filled on the worker thread; the text builders are pure and run on any thread. */
namespace mirelo::dawproject
{
struct ImportReport
{
    juce::String formatVersion;
    juce::String applicationName;
    juce::String applicationVersion;
    int trackCount = 0;
    int groupBusCount = 0;
    int hybridTrackCount = 0;
    int extraNoteLaneCount = 0;
    int noteClipCount = 0;
    juce::int64 noteCount = 0;
    int audioClipCount = 0;
    int mixerLaneCount = 0;
    int deviceCount = 0;
    int automationLaneCount = 0; ///< lanes not represented
    int disabledClipCount = 0;
    int warpedTimelineCount = 0;
    int loopedClipCount = 0;
    int clipFadeCount = 0;
    int correctedMediaCount = 0;
    int otherUnsupportedCount = 0;
    int tempoChangeCount = 0;
    int timeSignatureChangeCount = 0;
    bool tempoRampsConverted = false;
    juce::StringArray deviceNames;
    juce::StringArray warpedClipNames;

    juce::String describe() const;
    juce::String describeNotRepresented() const;
};

struct ExportReport
{
    int trackCount = 0;
    int groupBusCount = 0;
    int noteClipCount = 0;
    juce::int64 noteCount = 0;
    int audioClipCount = 0;
    int exportedLaneCount = 0;
    int deviceCount = 0;
    int unsupportedLaneCount = 0;
    int swingPatternCount = 0;
    int adjustmentCount = 0;
    juce::StringArray deviceNames;
    juce::StringArray unsupportedLaneNames;

    juce::String describe() const;
    juce::String describeNotRepresented() const;
};

/** The first six entries joined by ", ", then ", +N more" for the rest. */
juce::String formatList (const juce::StringArray& list);
} // namespace mirelo::dawproject
