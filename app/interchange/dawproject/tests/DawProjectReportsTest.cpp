/*
 * Pins down the wording of the import and export reports. The table-driven tests start from a new
 * report, let a small function set the fields of one case and compare the whole text, so order,
 * punctuation and plurals all matter. Counts are set by hand; no project is read or written.
 */
#include "app/project/imports/DawProjectReports.h"

#include <functional>
#include <gtest/gtest.h>

namespace mirelo::dawproject
{
namespace
{
// Numbering starts at 1, so the texts show which entries were kept: names (7) ends in D7.
juce::StringArray names (int count)
{
    juce::StringArray list;
    for (int i = 1; i <= count; ++i)
        list.add ("D" + juce::String (i));
    return list;
}

TEST (DawProjectReports, ListsShowSixNamesAndCountTheRest)
{
    // Six is the longest list shown in full. With seven, D7 gives way to "+1 more", and an empty
    // list gives empty text.
    EXPECT_EQ (formatList ({}), "");
    EXPECT_EQ (formatList (names (6)), "D1, D2, D3, D4, D5, D6");
    EXPECT_EQ (formatList (names (7)), "D1, D2, D3, D4, D5, D6, +1 more");
    EXPECT_EQ (formatList (names (8)), "D1, D2, D3, D4, D5, D6, +2 more");
}

TEST (DawProjectReports, ImportSummaryReadsAsSentences)
{
    struct Case
    {
        const char* label;
        // The generic lambdas convert to this type, so a case sets only the fields it is about and
        // the rest keep their defaults.
        std::function<void (ImportReport&)> fill;
        const char* text;
    };
    // Tracks, note clips, notes and audio clips are printed even at zero, while the other counts
    // appear only when set. The cases with an application name get a Source sentence, where an
    // empty format version reads "unknown" and an empty application version is left out. Only
    // exactly one takes the singular: 0 tracks, 1 track, 2 group buses.
    const Case cases[] = {
        { "nothing read yet", [] (auto&) {}, "Imported 0 tracks, 0 note clips, 0 notes, 0 audio clips." },
        { "application without version",
          [] (auto& r)
          {
              r.applicationName = "Maker";
              r.trackCount = 1;
              r.noteCount = 1;
          },
          "Source: DAWproject unknown - Maker. Imported 1 track, 0 note clips, 1 note, 0 audio clips." },
        { "everything",
          [] (auto& r)
          {
              r.formatVersion = "1.0";
              r.applicationName = "Maker";
              r.applicationVersion = "2.1";
              r.trackCount = 2;
              r.groupBusCount = 1;
              r.noteClipCount = 3;
              r.noteCount = 40;
              r.audioClipCount = 1;
              r.mixerLaneCount = 2;
              r.tempoChangeCount = 1;
              r.timeSignatureChangeCount = 1;
              r.disabledClipCount = 1;
              r.hybridTrackCount = 2;
          },
          "Source: DAWproject 1.0 - Maker 2.1. Imported 2 tracks, 1 group bus, 3 note clips, 40 notes, 1 "
          "audio clip. "
          "Imported 2 mixer automation lanes. Imported 1 tempo change and 1 time-signature change. 1 "
          "disabled clip "
          "came in muted. Split 2 hybrid note/audio tracks." },
        { "meter changes alone",
          [] (auto& r)
          {
              r.timeSignatureChangeCount = 2;
              r.groupBusCount = 2;
          },
          "Imported 0 tracks, 2 group buses, 0 note clips, 0 notes, 0 audio clips. Imported 2 time-signature "
          "changes." },
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, so no count carries over to the next.
        ImportReport report;
        c.fill (report);
        EXPECT_EQ (report.describe(), c.text) << c.label;
    }
}

TEST (DawProjectReports, NotRepresentedListsOnlyWhatWasLost)
{
    struct Case
    {
        const char* label;
        std::function<void (ImportReport&)> fill;
        const char* text;
    };
    // Empty text means nothing was lost, and ordinary counts such as noteCount do not show up.
    // Device names follow the six-name limit, while a count without names stands alone. Tempo
    // ramps are a flag and so have no number. For corrected media both nouns change with the
    // count: "declaration" and "WAV" become "declarations" and "WAVs".
    const Case cases[] = {
        { "nothing lost", [] (auto& r) { r.noteCount = 4; }, "" },
        { "devices without names", [] (auto& r) { r.deviceCount = 1; }, "Not represented: 1 device." },
        { "seven device names",
          [] (auto& r)
          {
              r.deviceCount = 7;
              r.deviceNames = names (7);
          },
          "Not represented: 7 devices (D1, D2, D3, D4, D5, D6, +1 more)." },
        { "every kind, in order",
          [] (auto& r)
          {
              r.automationLaneCount = 1;
              r.warpedTimelineCount = 2;
              r.warpedClipNames = { "Verse" };
              r.loopedClipCount = 1;
              r.clipFadeCount = 3;
              r.correctedMediaCount = 1;
              r.tempoRampsConverted = true;
              r.otherUnsupportedCount = 2;
          },
          "Not represented: 1 automation lane, 2 warped timelines (Verse), 1 looped clip, 3 clip fades, 1 "
          "media "
          "declaration corrected from the verified WAV, tempo ramps, converted to steps, 2 other unsupported "
          "items." },
        { "plural media", [] (auto& r) { r.correctedMediaCount = 2; },
          "Not represented: 2 media declarations corrected from the verified WAVs." },
    };
    for (const auto& c : cases)
    {
        ImportReport report;
        c.fill (report);
        EXPECT_EQ (report.describeNotRepresented(), c.text) << c.label;
    }
}

TEST (DawProjectReports, ExportTextsCountWhatWasWritten)
{
    // One report is filled in stages, so later checks build on earlier values. Setting
    // groupBusCount back to 0 removes the phrase altogether instead of printing "0 group buses".
    ExportReport report;
    report.trackCount = 2;
    report.groupBusCount = 1;
    report.noteClipCount = 3;
    report.noteCount = 1;
    EXPECT_EQ (report.describe(), "Exported 2 tracks, 1 group bus, 3 note clips, 1 note, 0 audio clips.");
    report.groupBusCount = 0;
    EXPECT_EQ (report.describe(), "Exported 2 tracks, 3 note clips, 1 note, 0 audio clips.");
    EXPECT_EQ (report.describeNotRepresented(), "");

    // Each count picks its own plural: 2 devices, 1 lane, 1 setting, 2 adjustments.
    report.deviceCount = 2;
    report.deviceNames = { "Synth", "Reverb" };
    report.unsupportedLaneCount = 1;
    report.swingPatternCount = 1;
    report.adjustmentCount = 2;
    EXPECT_EQ (
        report.describeNotRepresented(),
        "Not represented: 2 devices (Synth, Reverb), 1 unsupported automation lane, 1 pattern swing setting, "
        "2 audio gain/fade/send adjustments.");
}
} // namespace
} // namespace mirelo::dawproject
