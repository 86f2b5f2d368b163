/*
 * Compares snapshots at two depths. The layout check looks only at routing and delay lengths, and
 * it decides whether one snapshot may take over another's delay storage. The full comparison
 * starts from that check and adds the time base, indices, shared objects and the contents of
 * strips, channels, patterns and clips through the helpers below. Lists are compared in order and
 * must have equal length, so the same entries in another order count as different.
 */
#include "app/engine/playback/PlaybackSnapshot.h"

namespace mirelo
{
namespace
{
// Curve points are compared by value but overlays by address, so two separate overlays make the
// lanes differ even when they hold the same state.
bool sameLanes (const std::vector<PlaybackSnapshot::ParamLane>& a,
                const std::vector<PlaybackSnapshot::ParamLane>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const auto& x, const auto& y) {
                           return x.paramIndex == y.paramIndex && x.points == y.points &&
                                  x.overlay == y.overlay;
                       });
}

// The latency is compared besides the device because it was recorded at build time: one device can
// report another value for a later build.
bool sameInserts (const PlaybackSnapshot::Insert& a, const PlaybackSnapshot::Insert& b)
{
    return a.device == b.device && a.latency == b.latency && a.bypassed == b.bypassed &&
           sameLanes (a.paramLanes, b.paramLanes);
}

// Leaves out the output, the send targets and the delay lengths, which hasSameDelayLayoutAs
// covers, so a match here alone does not mean equal strips. A new Strip field that affects sound
// has to be added here or there.
bool sameStrips (const PlaybackSnapshot::Strip& a, const PlaybackSnapshot::Strip& b)
{
    // The levels are compared exactly: a difference in the last bit counts as a change, and a NaN
    // makes a strip differ even from itself.
    return a.gainLinear == b.gainLinear && a.gainDb == b.gainDb && a.pan == b.pan && a.active == b.active &&
           a.gainPoints == b.gainPoints && a.panPoints == b.panPoints && a.gainOverlay == b.gainOverlay &&
           a.panOverlay == b.panOverlay && a.insertLatency == b.insertLatency &&
           std::equal (a.sends.begin(), a.sends.end(), b.sends.begin(), b.sends.end(),
                       [] (const auto& x, const auto& y) { return x.level == y.level; }) &&
           std::equal (a.inserts.begin(), a.inserts.end(), b.inserts.begin(), b.inserts.end(), sameInserts);
}

// The strip is an index, which means the same in both snapshots only because playsTheSameAs also
// compares the strip lists position by position.
bool sameChannels (const PlaybackSnapshot::Channel& a, const PlaybackSnapshot::Channel& b)
{
    return a.device == b.device && a.strip == b.strip && a.leftGain == b.leftGain &&
           a.rightGain == b.rightGain && sameLanes (a.paramLanes, b.paramLanes);
}

bool samePatterns (const PlaybackSnapshot::Pattern& a, const PlaybackSnapshot::Pattern& b)
{
    return a.lengthTicks == b.lengthTicks &&
           std::equal (a.parts.begin(), a.parts.end(), b.parts.begin(), b.parts.end(),
                       [] (const auto& x, const auto& y)
                       {
                           // The channel is an index too, and the notes are matched pairwise, so
                           // two notes at the same tick in swapped order make the parts differ.
                           return x.channel == y.channel &&
                                  std::equal (x.notes.begin(), x.notes.end(), y.notes.begin(), y.notes.end(),
                                              [] (const auto& m, const auto& n)
                                              {
                                                  return m.tick == n.tick &&
                                                         m.durationTicks == n.durationTicks &&
                                                         m.noteNumber == n.noteNumber &&
                                                         m.velocity == n.velocity;
                                              });
                       });
}

// A clip changed by playPatternClipsOnce differs here through its loop flag, even when its length
// stayed the same.
bool samePatternClips (const PlaybackSnapshot::PatternClip& a, const PlaybackSnapshot::PatternClip& b)
{
    return a.patternIndex == b.patternIndex && a.startTick == b.startTick && a.offsetTick == b.offsetTick &&
           a.lengthTicks == b.lengthTicks && a.loop == b.loop;
}

// The asset index is only comparable together with the audioAssets list, which playsTheSameAs
// compares by pointer.
bool sameAudioClips (const PlaybackSnapshot::AudioClip& a, const PlaybackSnapshot::AudioClip& b)
{
    return a.strip == b.strip && a.assetIndex == b.assetIndex && a.startSample == b.startSample &&
           a.endSample == b.endSample && a.sourceOffset == b.sourceOffset &&
           a.sourceFrames == b.sourceFrames && a.rateRatio == b.rateRatio && a.gain == b.gain &&
           a.fadeSamples == b.fadeSamples;
}

bool sameTimeBase (const PlaybackSnapshot& a, const PlaybackSnapshot& b)
{
    // Bound to names so that begin and end below come from the same container.
    const auto& sa = a.tempoMap.getSegments();
    const auto& sb = b.tempoMap.getSegments();
    const auto& ea = a.meterMap.getEntries();
    const auto& eb = b.meterMap.getEntries();
    return a.initialBpm == b.initialBpm && a.timeBaseValid == b.timeBaseValid &&
           a.sampleRate == b.sampleRate && a.ppq == b.ppq && a.tempoMap.getPpq() == b.tempoMap.getPpq() &&
           a.meterMap.getPpq() == b.meterMap.getPpq() &&
           std::equal (sa.begin(), sa.end(), sb.begin(), sb.end(),
                       [] (const auto& x, const auto& y) { return x.tick == y.tick && x.bpm == y.bpm; }) &&
           std::equal (ea.begin(), ea.end(), eb.begin(), eb.end(),
                       [] (const auto& x, const auto& y)
                       { return x.tick == y.tick && x.num == y.num && x.den == y.den; });
}

/** Every delay line of a snapshot in one fixed order, for lines that pair up by position. */
template <typename Snapshot, typename Visit>
void forEachDelayLine (Snapshot& snapshot, Visit visit)
{
    // The order is input, output, then the sends, strip by strip. If strip 0 has two sends, its
    // lines take positions 0 to 3 and strip 1 starts at 4. Being a template, it visits const and
    // mutable snapshots alike.
    for (auto& strip : snapshot.strips)
    {
        visit (strip.inputDelay);
        visit (strip.outputDelay);
        for (auto& send : strip.sends)
            visit (send.delay);
    }
}
} // namespace

bool PlaybackSnapshot::hasSameDelayLayoutAs (const PlaybackSnapshot& other) const
{
    // Gains, inserts and send levels are not looked at, so a fader move alone keeps the layout.
    return std::equal (strips.begin(), strips.end(), other.strips.begin(), other.strips.end(),
                       [] (const Strip& a, const Strip& b)
                       {
                           return a.output == b.output && a.inputDelay.length == b.inputDelay.length &&
                                  a.outputDelay.length == b.outputDelay.length &&
                                  std::equal (a.sends.begin(), a.sends.end(), b.sends.begin(), b.sends.end(),
                                              [] (const Send& x, const Send& y) {
                                                  return x.target == y.target &&
                                                         x.delay.length == y.delay.length;
                                              });
                       });
}

bool PlaybackSnapshot::continueDelayStateFrom (const PlaybackSnapshot& previous)
{
    // Equal layouts have the same number of strips and sends, which keeps the index into carried
    // in range below, and equal lengths let each line run on with the storage it takes over.
    if (!hasSameDelayLayoutAs (previous))
        return false;
    std::vector<std::shared_ptr<DelayLine::Storage>> carried;
    // Copies the shared pointers, so the previous snapshot keeps its storage and both refer to the
    // same buffers afterwards; the delayed samples themselves are not copied.
    forEachDelayLine (previous, [&] (const DelayLine& line) { carried.push_back (line.storage); });
    size_t next = 0;
    forEachDelayLine (*this, [&] (DelayLine& line) { line.storage = carried[next++]; });
    return true;
}

bool PlaybackSnapshot::playsTheSameAs (const PlaybackSnapshot& other) const
{
    // The short checks come first and && stops at the first difference, so the long lists are
    // walked only when everything before them matched. A field added to the snapshot must be added
    // to this chain or a helper, or a change to it would go unnoticed.
    return sameTimeBase (*this, other) && masterIndex == other.masterIndex && order == other.order &&
           liveChannel == other.liveChannel && outputLatency == other.outputLatency &&
           songEndSample == other.songEndSample && loopStartSample == other.loopStartSample &&
           loopEndSample == other.loopEndSample && loopEnabled == other.loopEnabled && error == other.error &&
           omittedAudioClips == other.omittedAudioClips && devices == other.devices &&
           overlays == other.overlays && audioAssets == other.audioAssets && hasSameDelayLayoutAs (other) &&
           std::equal (strips.begin(), strips.end(), other.strips.begin(), other.strips.end(), sameStrips) &&
           std::equal (channels.begin(), channels.end(), other.channels.begin(), other.channels.end(),
                       sameChannels) &&
           std::equal (patterns.begin(), patterns.end(), other.patterns.begin(), other.patterns.end(),
                       samePatterns) &&
           std::equal (patternClips.begin(), patternClips.end(), other.patternClips.begin(),
                       other.patternClips.end(), samePatternClips) &&
           std::equal (audioClips.begin(), audioClips.end(), other.audioClips.begin(), other.audioClips.end(),
                       sameAudioClips);
}
} // namespace mirelo
