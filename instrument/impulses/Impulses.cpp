/*
 * Locates impulse libraries on disk, turns their JSON listings into checked file entries and
 * decodes an impulse file into a short, faded buffer. The roots and the folder search give the
 * folder that readImpulseLibrary takes, and an entry's file is what readImpulseFile decodes. The
 * functions share no state, so the caller carries each result to the next step. Refused input
 * shows as an empty folder, list or buffer, or a null entry, and not as an exception or message.
 */
#include "instrument/impulses/Impulses.h"

#include "platform/BoundedJson.h"
#include "platform/UserDataFolder.h"
#include "plugin/settings/SettingsPage.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvane::impulses
{
namespace
{
/** The file a library entry names, or none when it is empty or not inside the folder. */
juce::File entryFile (const juce::File& folder, const juce::String& relative)
{
    if (relative.isEmpty() || juce::File::isAbsolutePath (relative) || relative.startsWithChar ('~'))
        return {};
    // Splitting at both separators finds a ".." step whichever slash the library uses. Only a
    // whole step counts, so "a..b.wav" may pass while "sub/../a.wav" is refused even though it
    // would end up inside the folder.
    auto parts = juce::StringArray::fromTokens (relative, "/\\", "");
    if (parts.contains (".."))
        return {};
    const auto file = folder.getChildFile (relative);
    if (!file.isAChildOf (folder))
        return {};
    return file;
}

juce::String memberText (const juce::var& entry, const char* name)
{
    // A missing member reads as a void var, so absent members and members of another type, such as
    // a number, both give an empty text.
    const auto& value = entry[name];
    return value.isString() ? value.toString() : juce::String();
}

// A library lists a handful of files; anything larger is not one.
constexpr std::size_t maxLibraryBytes = 1024 * 1024;
// About six minutes at 48 kHz.
constexpr juce::int64 maxUnlimitedFrames = 1 << 24;
// Beyond any real recording; a header claiming more would only inflate the frame limit.
constexpr double maxFileRate = 768000.0;
} // namespace

std::vector<ImpulseEntry> readImpulseLibrary (const juce::File& folder, const juce::String& libraryFileName,
                                              const juce::String& listName, const juce::StringArray& ids)
{
    std::vector<ImpulseEntry> entries;
    if (folder == juce::File() || !folder.isDirectory())
        return entries;

    juce::var root;
    platform::JsonLimits limits;
    limits.maxBytes = maxLibraryBytes;
    if (platform::readBoundedJsonFile (folder.getChildFile (libraryFileName), root, limits).failed() ||
        !root.isObject())
        return entries;

    // The array pointer is null both when the member is missing and when it holds something else,
    // such as a single object.
    const auto* list = root[juce::Identifier (listName)].getArray();
    if (list == nullptr)
        return entries;

    for (const auto& item : *list)
    {
        if (!item.isObject() || !item["id"].isString() || !item["file"].isString())
            continue;
        // With an id list, entries repeating an id share one index. Without one, the count of
        // entries taken so far is used, so skipped items leave no gaps: if the second of three
        // items is refused, the others get 0 and 1.
        const auto index = ids.isEmpty() ? (int) entries.size() : ids.indexOf (item["id"].toString());
        if (index < 0)
            continue;
        const auto file = entryFile (folder, item["file"].toString());
        if (file == juce::File() || !file.existsAsFile())
            continue;
        entries.push_back ({ index, file, memberText (item, "name"), memberText (item, "note"),
                             memberText (item, "mic"), item["id"].toString() });
    }
    return entries;
}

juce::Array<juce::File> factoryLibraryRoots()
{
    juce::Array<juce::File> roots { platform::userDataFolder().getChildFile ("factory-library") };
    const auto installed = plugin::factoryLibraryFolder();
    if (installed != juce::File() && installed != roots.getFirst())
        roots.add (installed);
    return roots;
}

juce::File findImpulseLibraryFolder (const juce::Array<juce::File>& roots, const juce::String& folderName,
                                     const juce::String& libraryFileName)
{
    for (const auto& root : roots)
    {
        if (root == juce::File())
            continue;
        const auto folder = root.getChildFile (folderName);
        if (folder.getChildFile (libraryFileName).existsAsFile())
            return folder;
    }
    return {};
}

const ImpulseEntry* findImpulseEntry (const std::vector<ImpulseEntry>& entries, int index)
{
    // Several entries can carry the same index, so the search order decides which one serves. The
    // pointer leads into the caller's vector and ends with it or with a change that moves its
    // elements.
    for (const auto& entry : entries)
        if (entry.index == index)
            return &entry;
    return nullptr;
}

juce::AudioBuffer<float> readImpulseFile (const juce::File& file, double& outSampleRate, int maxFrames,
                                          float thresholdDb, double maxFramesRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // The negated comparison also refuses a rate that is not a number. The rate has to pass here
    // before it enters the frame limit below.
    if (reader == nullptr || reader->lengthInSamples < 16 || reader->numChannels < 1 ||
        !(reader->sampleRate > 0.0) || reader->sampleRate > maxFileRate)
        return {};
    const auto rate = reader->sampleRate;
    // From here on the caller's rate is changed even if the result is empty, as for a silent file;
    // the refusals above leave it as it was.
    outSampleRate = rate;

    // Only the frames that can survive the caller's cut are read, so a long file costs no more.
    auto available = reader->lengthInSamples;
    if (maxFrames > 0)
    {
        auto limit = (juce::int64) maxFrames;
        // For 200704 frames at 48000 and a file at 96000, the limit is 401408 file frames plus the
        // margin of 8, so 401416.
        if (maxFramesRate > 0.0)
            limit =
                (juce::int64) std::ceil ((double) maxFrames * rate / maxFramesRate) + resamplerMarginFrames;
        available = std::min (available, limit);
    }
    // Even an unlimited read stays bounded: no impulse is longer than this.
    available = std::min<juce::int64> (available, maxUnlimitedFrames);
    const auto frames = (int) available;
    const auto channels = (int) std::min (reader->numChannels, 2u);

    juce::AudioBuffer<float> buffer (channels, frames);
    buffer.clear();
    if (!reader->read (&buffer, 0, frames, 0, true, channels > 1))
        return {};

    float peak = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
        {
            const auto s = buffer.getSample (c, i);
            // Float files can hold infinities and NaNs. Zeroing them keeps the peak finite, and
            // with it the threshold taken from it.
            if (!std::isfinite (s))
                buffer.setSample (c, i, 0.0f);
            else
                peak = std::max (peak, std::abs (s));
        }
    if (!(peak > 0.0f))
        return {};

    // At -50 dB the factor is about 0.00316, so a peak of 0.5 gives a threshold near 0.0016.
    const auto threshold = peak * std::pow (10.0f, thresholdDb / 20.0f);
    const auto reaches = [&] (int i)
    {
        for (int c = 0; c < channels; ++c)
            if (std::abs (buffer.getSample (c, i)) >= threshold)
                return true;
        return false;
    };
    // One channel reaching the threshold is enough to keep a frame. The margin kept after it is a
    // twentieth of its position but at least 480 frames: 10000 keeps 500 more and gives 10501
    // frames, 100 keeps 480 more and gives 581.
    auto last = frames - 1;
    while (last > 0 && !reaches (last))
        --last;

    // Frames beyond the limit were never read, so the limit is already in frames.
    const auto length =
        (int) std::min<juce::int64> (frames, (juce::int64) last + 1 + std::max (480, last / 20));

    // A fifth of the length, held between 48 and 2400 frames and never more than the whole buffer:
    // 581 frames fade over 116, and 16 frames over all 16.
    const auto fade = std::min (length, std::max (48, std::min (length / 5, 2400)));
    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        // Using k + 1 makes the last gain exactly zero, so the impulse ends without a step.
        for (int k = 0; k < fade; ++k)
            samples[length - fade + k] *=
                (float) (0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * (k + 1) / fade));
    }
    buffer.setSize (channels, length, true);
    return buffer;
}
} // namespace corvane::impulses
