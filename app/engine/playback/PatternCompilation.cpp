/*
 * Turns the project's patterns into note lists and its arrangement into pattern and audio clips
 * ordered by start. compilePatterns has to run before compileClips, which finds patterns through
 * build.patternIds, and both rely on the channels, strips and tempo map being compiled already. In
 * PAT mode the arrangement is ignored and the selected pattern becomes one endless looping clip.
 * Along the way songEndSample is raised to the latest clip end.
 */
#include "app/engine/playback/ClipFades.h"
#include "app/engine/playback/SnapshotBuild.h"
#include "app/engine/pool/DeviceFactory.h"
#include "app/engine/pool/DeviceSignatures.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/json/JsonNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();

// The bounds are tested by subtraction, so the test itself cannot overflow; a sum out of range
// stops at the nearest limit.
std::int64_t saturatingAdd (std::int64_t a, std::int64_t b)
{
    if (b > 0 && a > int64Max - b)
        return int64Max;
    if (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b)
        return std::numeric_limits<std::int64_t>::min();
    return a + b;
}

double readSwing (const juce::ValueTree& pattern)
{
    const auto swing = (double) pattern.getProperty (ids::swing, 50.0);
    return std::isfinite (swing) ? juce::jlimit (50.0, 75.0, swing) : 50.0;
}

// Mute wins over solo, and an empty solo list means that no channel is held back by solo.
bool partIsHeard (const SnapshotBuild& build, const juce::String& channelId)
{
    if (build.mutedChannelIds.contains (channelId))
        return false;
    return build.soloedChannelIds.isEmpty() || build.soloedChannelIds.contains (channelId);
}

PlaybackSnapshot::Pattern compilePattern (const SnapshotBuild& build, const juce::ValueTree& node,
                                          std::int64_t step)
{
    PlaybackSnapshot::Pattern pattern;
    pattern.lengthTicks = readInteger64 (node[ids::length], 0);
    const auto swing = readSwing (node);
    // Swing is the percentage of a two-step pair at which the second step falls. With a step of
    // 240, 50 leaves it at tick 240 and 60 moves it to 288.
    const auto swungOffbeat = (std::int64_t) std::llround (swing * 2.0 * (double) step / 100.0);

    for (const auto& partNode : node)
    {
        if (!partNode.hasType (ids::PART))
            continue;
        const auto channelId = partNode[ids::channel].toString();
        const int channel = build.channelIds.find (channelId);
        // Parts of unknown or unheard channels are left out altogether, so a change of channel
        // mute or solo shows only in a newly compiled snapshot.
        if (channel < 0 || !partIsHeard (build, channelId))
            continue;

        PlaybackSnapshot::Part part;
        part.channel = channel;
        for (const auto& notes : partNode)
        {
            if (!notes.hasType (ids::NOTES))
                continue;
            // A part may have several NOTES children, so the room needed is added to what is
            // already there.
            part.notes.reserve (part.notes.size() + (size_t) notes.getNumChildren());
            for (const auto& noteNode : notes)
            {
                if (!noteNode.hasType (ids::NOTE))
                    continue;
                PlaybackSnapshot::Note note;
                note.tick = readInteger64 (noteNode[ids::t], 0);
                // Only notes exactly on an odd step swing. With a step of 240 and swing 60, tick
                // 720 leaves a remainder of 240 and moves to 768, while 730 stays. The result is
                // held to the pattern's last tick, since a late offbeat could otherwise fall
                // outside it.
                if (note.tick >= 0 && pattern.lengthTicks > 0 && note.tick % (2 * step) == step)
                    note.tick =
                        std::min (pattern.lengthTicks - 1, saturatingAdd (note.tick - step, swungOffbeat));
                // A missing, zero or negative duration becomes one tick.
                note.durationTicks = std::max (readInteger32 (noteNode[ids::d], 0), 1);
                note.noteNumber = readInteger32 (noteNode[ids::n], 60);
                note.velocity = (float) ((double) noteNode.getProperty (ids::v, 100) / 127.0);
                part.notes.push_back (note);
            }
        }
        pattern.parts.push_back (std::move (part));
    }
    return pattern;
}

using AssetIndex = std::unordered_map<juce::String, juce::ValueTree>;

// Adds one audio item, or counts it as omitted when its strip, asset or range cannot be used. All
// checks come before the snapshot's lists are touched, so an omitted clip leaves nothing behind
// but the count.
void addAudioClip (const SnapshotBuild& build, PlaybackSnapshot& snapshot, const AssetIndex& assets,
                   const juce::ValueTree& item, int trackStrip)
{
    const auto omit = [&] { ++snapshot.omittedAudioClips; };
    if (trackStrip < 0 || trackStrip >= (int) snapshot.strips.size())
        return omit();
    const auto assetNode = assets.find (item[ids::ref].toString());
    if (assetNode == assets.end())
        return omit();
    auto asset = build.factory.sampleForAsset (assetNode->second);
    if (asset == nullptr || !(asset->sampleRate > 0.0) || asset->audio.getNumChannels() < 1 ||
        asset->audio.getNumSamples() < 1)
        return omit();

    const std::int64_t samples = asset->audio.getNumSamples();
    // The asset's own frame count is used when it is set, but never beyond the samples actually
    // held.
    const std::int64_t frames = asset->numFrames < 1 ? samples : std::min (asset->numFrames, samples);
    // The offset is clamped first so that the room left for the length is not negative. Of 1000
    // frames, a start of 900 with a length of 1000 plays the last 100.
    const auto offset = juce::jlimit<std::int64_t> (0, frames, readInteger64 (item[ids::clipStart], 0));
    const auto length =
        juce::jlimit<std::int64_t> (0, frames - offset, readInteger64 (item[ids::clipLength], frames));
    if (length == 0)
        return omit();

    // Source frames per output sample: an asset at 96000 Hz played at 48000 has ratio 2, and 1001
    // frames last 501 samples once rounded up.
    const double ratio = asset->sampleRate / build.rate;
    const double outFrames = std::ceil ((double) length / ratio);
    if (!(std::isfinite (ratio) && ratio > 0.0 && std::isfinite (outFrames) && outFrames > 0.0))
        return omit();
    // Converting a double of 2^63 or more to a 64-bit integer is undefined, so such a length
    // becomes the maximum.
    const auto outLength = outFrames >= 9223372036854775808.0 ? int64Max : (std::int64_t) outFrames;

    PlaybackSnapshot::AudioClip clip;
    clip.startSample = snapshot.tempoMap.ticksToSamples (readInteger64 (item[ids::start], 0), build.rate);
    clip.endSample = saturatingAdd (clip.startSample, outLength);
    clip.sourceOffset = offset;
    clip.sourceFrames = length;
    clip.rateRatio = ratio;
    clip.strip = trackStrip;
    clip.fadeSamples = clipFadeLength (snapshot.sampleRate, outLength);
    clip.gain = dbToGain (clampedDb (item[ids::gain], -60.0, 12.0));

    const auto existing = std::find (snapshot.audioAssets.begin(), snapshot.audioAssets.end(), asset);
    // For an asset not yet listed, the distance equals the list's size, which is the index the
    // push below gives it. It must be taken before that push, which can invalidate the iterator.
    clip.assetIndex = (std::int32_t) (existing - snapshot.audioAssets.begin());
    if (existing == snapshot.audioAssets.end())
        snapshot.audioAssets.push_back (std::move (asset));
    snapshot.audioClips.push_back (clip);
    snapshot.songEndSample = std::max (snapshot.songEndSample, clip.endSample);
}

void addPatternClip (const SnapshotBuild& build, PlaybackSnapshot& snapshot, const juce::ValueTree& item)
{
    const int p = build.patternIds.find (item[ids::ref].toString());
    if (p < 0)
        return;
    const auto patternLength = snapshot.patterns[(size_t) p].lengthTicks;
    PlaybackSnapshot::PatternClip clip;
    clip.patternIndex = p;
    clip.startTick = readInteger64 (item[ids::start], 0);
    // The offset stays within the pattern, 0 to length - 1; the inner max makes it 0 for an empty
    // pattern.
    clip.offsetTick = juce::jlimit<std::int64_t> (0, std::max<std::int64_t> (patternLength - 1, 0),
                                                  readInteger64 (item[ids::clipStart], 0));
    clip.lengthTicks = std::max<std::int64_t> (readInteger64 (item[ids::length], 0), 0);
    clip.loop = (bool) item.getProperty (ids::loop, true);
    snapshot.patternClips.push_back (clip);
    // A clip of zero length is still listed but does not extend the song.
    if (clip.lengthTicks > 0)
    {
        // Added as doubles because the integer sum could overflow. The upper limit is the largest
        // double below 2^63, so the cast back stays defined.
        const double end = juce::jlimit (-9223372036854775808.0, 9223372036854774784.0,
                                         (double) clip.startTick + (double) clip.lengthTicks);
        snapshot.songEndSample = std::max<std::int64_t> (
            snapshot.songEndSample, snapshot.tempoMap.ticksToSamples ((std::int64_t) end, build.rate));
    }
}
} // namespace

std::int64_t clipFadeLength (std::int32_t sampleRate, std::int64_t clipLength)
{
    if (sampleRate < 1 || clipLength < 1)
        return 0;
    const auto fourMs = std::max<std::int64_t> (1, std::llround ((double) sampleRate * 0.004));
    // At 48000 Hz the fade is 192 samples; a clip of 100 gets 50, and a clip of 1 would get 0 by
    // halving but is raised to 1.
    return std::max<std::int64_t> (1, std::min (fourMs, clipLength / 2));
}

void compilePatterns (SnapshotBuild& build, PlaybackSnapshot& snapshot)
{
    // A step is a quarter of a beat, 240 ticks at a ppq of 960. The minimum of 1 keeps the modulo
    // in compilePattern from dividing by zero.
    const std::int64_t step = std::max<std::int64_t> (snapshot.ppq / 4, 1);
    for (const auto& node : build.project.getChildWithName (ids::PATTERNS))
    {
        if (!node.hasType (ids::PATTERN))
            continue;
        // The pattern and its id are added together, so an index found in patternIds fits
        // snapshot.patterns.
        snapshot.patterns.push_back (compilePattern (build, node, step));
        build.patternIds.add (node[ids::id].toString());
    }
}

void compileClips (SnapshotBuild& build, PlaybackSnapshot& snapshot)
{
    if (build.playbackMode == PlaybackMode::PAT)
    {
        const int p = build.patternIds.find (build.selectedPatternId);
        if (p >= 0 && snapshot.patterns[(size_t) p].lengthTicks > 0)
        {
            snapshot.patternClips.push_back ({ p, 0, 0, int64Max, true });
            // The clip itself has no real end, so the song end is set to one pass of the pattern.
            snapshot.songEndSample = std::max<std::int64_t> (
                0, snapshot.tempoMap.ticksToSamples (snapshot.patterns[(size_t) p].lengthTicks, build.rate));
        }
        return;
    }

    const auto assets = childrenById (build.project.getChildWithName (ids::ASSETS), ids::ASSET);

    for (const auto& track : build.project.getChildWithName (ids::ARRANGEMENT))
    {
        if (!track.hasType (ids::ARRTRACK) || (bool) track.getProperty (ids::mute, false))
            continue;
        // An unknown strip gives a negative index, which makes addAudioClip omit the item; pattern
        // clips are not affected, as their parts carry their own channel.
        const int trackStrip = build.stripIds.find (track[ids::mixer].toString());
        for (const auto& item : track)
        {
            if (!item.hasType (ids::ITEM) || (bool) item.getProperty (ids::mute, false))
                continue;
            const auto type = item[ids::itemType].toString();
            if (type == "audio")
                addAudioClip (build, snapshot, assets, item, trackStrip);
            else if (type == "pattern")
                addPatternClip (build, snapshot, item);
        }
    }

    // The stable sort keeps clips with the same start in document order.
    std::stable_sort (snapshot.patternClips.begin(), snapshot.patternClips.end(),
                      [] (const auto& a, const auto& b) { return a.startTick < b.startTick; });
    std::stable_sort (snapshot.audioClips.begin(), snapshot.audioClips.end(),
                      [] (const auto& a, const auto& b) { return a.startSample < b.startSample; });
    if (snapshot.omittedAudioClips > 0)
        juce::Logger::writeToLog (juce::String (snapshot.omittedAudioClips) +
                                  " audio clips omitted during snapshot build");
}
} // namespace mirelo
