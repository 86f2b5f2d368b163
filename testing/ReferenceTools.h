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

/** The lines of metadata that ffmpeg's ebur128 filter (with true peaks) prints for each frame of
    the file, "lavfi.r128.<key>=<value>"; its log goes into folder. */
inline juce::StringArray ffmpegLoudnessLog (const juce::File& file, const juce::File& folder)
{
    const auto log = folder.getChildFile ("r128.txt");
    runTool ({ "ffmpeg", "-nostdin", "-nostats", "-hide_banner", "-i", file.getFullPathName(), "-af",
               "ebur128=peak=true:metadata=1,ametadata=mode=print:file=" + log.getFullPathName(), "-f",
               "null", "-" });
    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    return lines;
}

/** The value of the key in the log's last frame that has it, and the largest one of any frame. */
struct LoudnessValue
{
    double last = 0.0, largest = -1.0e300;
    bool found = false;
};

inline LoudnessValue loudnessValue (const juce::StringArray& log, const juce::String& key)
{
    LoudnessValue value;
    const auto prefix = "lavfi.r128." + key + "=";
    for (const auto& line : log)
        if (line.startsWith (prefix))
        {
            value.last = line.substring (prefix.length()).getDoubleValue();
            value.largest = std::max (value.largest, value.last);
            value.found = true;
        }
    EXPECT_TRUE (value.found) << key;
    return value;
}

/** The largest true peak of channel 0 (linear) that ffmpeg's ebur128 filter reads in the file;
    its log goes into folder. */
inline double ffmpegTruePeak (const juce::File& file, const juce::File& folder)
{
    const double largest = loudnessValue (ffmpegLoudnessLog (file, folder), "true_peaks_ch0").largest;
    EXPECT_GT (largest, 0.0);
    return largest;
}
} // namespace corvane::testing
