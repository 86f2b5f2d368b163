#pragma once

#include "app/engine/render/tests/RenderTestSupport.h"
#include "app/interchange/audio/AudioExportTypes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace mirelo::testing
{
/** A song of one pattern clip on one strip whose instrument plays signal(t) at timeline sample
    t; ticks at 120 BPM and 960 ppq, so 960 ticks are half a second. */
struct SignalSong
{
    SignalSong (std::function<float (juce::int64)> signal, juce::int64 lengthTicks, int insertLatency = 0)
    {
        factory.instruments["ch"] = std::make_shared<SignalInstrument> (std::move (signal));
        auto strip = song.strip ("s1", "track", "mix-master");
        if (insertLatency > 0)
        {
            factory.inserts["delay"] = std::make_shared<DelayInsert> (insertLatency);
            song.insert (strip, "delay", "ins-1");
        }
        song.channel ("ch", "s1");
        song.pattern ("p1", lengthTicks);
        song.item (song.track ("s1"), "pattern", "p1").setProperty ("length", lengthTicks, nullptr);
        snapshot = buildSnapshot (song.project, factory);
    }

    /** An insert that delays its input by its reported latency. */
    class DelayInsert final : public BuiltInDevice
    {
    public:
        explicit DelayInsert (int samples)
            : ring ((size_t) samples * 2, 0.0f)
            , latency (samples)
        {
        }
        void prepare (double, int) override {}
        int latencySamples() const override { return latency; }
        void setParameter (int, float) override {}
        std::vector<DeviceParameter> parameters() const override { return {}; }
        void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, at = (at + 1) % (size_t) latency)
                for (int c = 0; c < 2 && c < buffer.getNumChannels(); ++c)
                    std::swap (ring[at * 2 + (size_t) c], buffer.getWritePointer (c)[i]);
        }

    private:
        std::vector<float> ring;
        size_t at = 0;
        int latency = 0;
    };

    ProjectBuilder song;
    RenderFactory factory;
    std::shared_ptr<PlaybackSnapshot> snapshot;
};

/** A signal that tells timeline positions apart; never silent. */
inline float positionSignal (juce::int64 t)
{
    return (float) ((t % 997) + 1) / 2000.0f;
}

/** Keeps the left channel of every frame; fails (without a reason) once it holds failAfter. */
class MemorySink final : public OfflineRenderSink
{
public:
    bool write (const juce::AudioBuffer<float>& buffer, int start, int n, juce::String&) override
    {
        if (failAfter >= 0 && (juce::int64) left.size() + n > failAfter)
            return false;
        for (int i = 0; i < n; ++i)
            left.push_back (buffer.getSample (0, start + i));
        return true;
    }
    std::vector<float> left;
    juce::int64 failAfter = -1;
};

/** The trimmed output of a tool run with those arguments (standard error too unless told
    otherwise), and its exit code. */
struct ToolRun
{
    juce::String output;
    juce::uint32 exitCode = 1;
};

inline ToolRun runTool (const juce::StringArray& arguments, bool withErrors = true)
{
    juce::ChildProcess child;
    ToolRun run;
    if (!child.start (arguments,
                      juce::ChildProcess::wantStdOut | (withErrors ? juce::ChildProcess::wantStdErr : 0)))
        return run;
    run.output = child.readAllProcessOutput().trim();
    child.waitForProcessToFinish (60000);
    run.exitCode = child.getExitCode();
    return run;
}

inline juce::File exportFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("export-tests");
    folder.createDirectory();
    return folder;
}

/** An executable shell script standing in for the encoder; $last is its last argument. */
inline juce::File fakeEncoder (const juce::String& name, const juce::String& body)
{
    const auto file = exportFolder().getChildFile ("encoders").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("#!/bin/sh\nfor last; do :; done\n" + body + "\n", false, false, "\n");
    file.setExecutePermission (true);
    return file;
}

constexpr const char* previousExport = "the previous export";

/** A new empty folder under the export folder holding one file with previousExport in it;
    returns that file. */
inline juce::File previousExportIn (const juce::String& folderName, const juce::String& fileName)
{
    const auto folder = exportFolder().getChildFile (folderName);
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    file.replaceWithText (previousExport);
    return file;
}

/** The files in the folder, by name. */
inline juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false))
        names.add (file.getFileName());
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*"))
        names.addIfNotAlreadyThere (file.getFileName());
    names.sort (false);
    return names;
}
} // namespace mirelo::testing
