// A process that saves a project with embedded audio through the real writer and stops part-way
// through writing the archive, as a save is when the process is killed. It stages an import copy
// first, as a run that imported audio holds one. Arguments: the archive to write and a WAV to embed.
// It prints "writing <owner tag>" once the archive's temporary holds bytes, then waits to be killed.

#include "app/project/archive/ProjectArchive.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/media/AudioImportStagingLease.h"
#include "platform/OwnedTemporaries.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
/** Passes bytes on to the file until some have reached it, then stops for good. */
class StallingStream : public juce::OutputStream
{
public:
    explicit StallingStream (const juce::File& file)
        : out (file)
    {
    }

    bool write (const void* data, size_t size) override
    {
        if (!out.write (data, size))
            return false;
        if (out.getPosition() > 65536)
        {
            out.flush();
            std::printf ("writing %s\n",
                         corvane::platform::ownerTag (corvane::platform::thisProcess()).toRawUTF8());
            std::fflush (stdout);
            for (;;)
                std::this_thread::sleep_for (std::chrono::seconds (1));
        }
        return true;
    }

    void flush() override { out.flush(); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool setPosition (juce::int64 position) override { return out.setPosition (position); }

private:
    juce::FileOutputStream out;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const juce::File target (juce::String::fromUTF8 (argv[1]));
    const juce::File wav (juce::String::fromUTF8 (argv[2]));

    const auto staging = mirelo::makeAudioImportStagingLease();
    if (staging == nullptr || !wav.copyFileTo (staging->folder.getChildFile ("import.wav")))
        return 3;

    mirelo::ProjectDocument doc ("Killed");
    const auto frames = wav.getSize() / 4;
    doc.makeAudioAsset ("asset-1", wav, "audio/take.wav", 48000.0, 2, frames, "pcm16");
    doc.addAudioClip (doc.appendArrangeTrack ("Audio", {}), "asset-1", 0, 0, frames, 0.0);
    mirelo::writeProjectArchive (doc.getTree(), target, {}, nullptr,
                                 [] (const juce::File& file)
                                 { return std::make_unique<StallingStream> (file); });
    return 4;
}
