#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <string>

/** Debian's own programs as references: a tool's run and ffmpeg's true-peak reading. */
namespace corvane::testing
{
/** Runs a program to its end and gives its output; fails the current test when it cannot start
    or exits with an error. */
inline std::string runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (arguments)) << arguments[0] << " is installed by tools/setup-debian.sh";
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (300000);
    EXPECT_EQ (process.getExitCode(), 0u) << output;
    return output.toStdString();
}

/** The largest true peak of channel 0 (linear) that ffmpeg's ebur128 filter reads in the file;
    its log goes into folder. */
inline double ffmpegTruePeak (const juce::File& file, const juce::File& folder)
{
    const auto log = folder.getChildFile ("peaks.txt");
    runTool ({ "ffmpeg", "-nostdin", "-nostats", "-hide_banner", "-i", file.getFullPathName(), "-af",
               "ebur128=peak=true:metadata=1,ametadata=mode=print:key=lavfi.r128.true_peaks_ch0:file=" +
                   log.getFullPathName(),
               "-f", "null", "-" });
    double largest = 0.0;
    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("lavfi.r128.true_peaks_ch0="))
            largest = std::max (largest, line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue());
    EXPECT_GT (largest, 0.0) << log.loadFileAsString();
    return largest;
}
} // namespace corvane::testing
