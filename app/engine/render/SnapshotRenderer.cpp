/*
 * Renders one block by summing instruments and audio clips into one buffer per strip, then walking
 * the strips so that each adds its result into the buffer of the strip it feeds, until the
 * master's buffer reaches the output. render works out the block's limits, tick range and play
 * head once and hands them to the later stages as a BlockContext. Those stages share member
 * scratch buffers, so each result must be used before the next strip or channel overwrites it.
 * prepare allocates this memory and has to come first; until then render only clears the output.
 */
#include "app/engine/render/SnapshotRenderer.h"

#include "app/engine/render/MixingOperations.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
// A buffer that already has two channels of this length is left alone, so repeating prepare with
// the same size need not allocate. After a shorter block fitAndClear has left the buffer at that
// block's n, and setSize restores the full length.
void shapeForPrepare (juce::AudioBuffer<float>& buffer, int samples)
{
    if (buffer.getNumChannels() == 2 && buffer.getNumSamples() == samples)
        return;
    buffer.setSize (2, samples);
    buffer.clear();
}

/** Two channels of n samples within the memory prepare gave it, cleared. */
void fitAndClear (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // The last argument lets setSize keep the memory it has, which is enough as long as n does not
    // exceed the prepared length.
    buffer.setSize (2, n, false, false, true);
    buffer.clear();
}

/** The strip's gains at the block's first and last tick; without automation they cannot move. */
struct BlockGains
{
    float l0, r0, l1, r1;
};

// An overlay counts as automation even when the strip has no points. With none of the four sources
// present the second lookup is skipped and the start gains are returned twice, which renderStrip
// then sees as a steady fader.
BlockGains gainsOverBlock (const PlaybackSnapshot::Strip& strip, double startTick, double endTick) noexcept
{
    const auto [l0, r0] = strip.gainsAt (startTick);
    if (strip.gainPoints.empty() && strip.panPoints.empty() && strip.gainOverlay == nullptr &&
        strip.panOverlay == nullptr)
        return { l0, r0, l0, r0 };
    const auto [l1, r1] = strip.gainsAt (endTick);
    return { l0, r0, l1, r1 };
}

float peakOf (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // A buffer still flagged as cleared is known to be silent and needs no scan. Otherwise only
    // the first n samples count, since an output buffer may be longer than the block.
    if (buffer.hasBeenCleared())
        return 0.0f;
    float peak = 0.0f;
    for (int m = 0; m < buffer.getNumChannels(); ++m)
        peak = juce::jmax (peak, buffer.getMagnitude (m, 0, n));
    return peak;
}

// Covers the input, output and send delays of every strip. A further delay line added to a strip
// must be visited here too, or it would keep old audio through resetForSnapshot.
void forEachDelayLine (const PlaybackSnapshot& snapshot, void (*visit) (const DelayLine&))
{
    for (const auto& strip : snapshot.strips)
    {
        visit (strip.inputDelay);
        visit (strip.outputDelay);
        for (const auto& send : strip.sends)
            visit (send.delay);
    }
}
} // namespace

SnapshotRenderer::SnapshotRenderer()
{
    // Unity is the starting point of each slot's first gain ramp: a channel with a left gain of
    // 0.5 glides from 1.0 to 0.5 over its first block.
    previousGains.fill ({ 1.0f, 1.0f });
}

void SnapshotRenderer::prepare (double newSampleRate, int newBlockSize)
{
    // The comparison is false for NaN, which therefore also becomes 48000. An infinite rate passes
    // here and is caught by tempoValid in render.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    blockSize = newBlockSize >= 1 ? newBlockSize : 512;
    stripBuffers.resize ((size_t) maxStrips);
    for (auto& buffer : stripBuffers)
        shapeForPrepare (buffer, blockSize);
    for (auto* buffer : { &instrumentBuffer, &postFaderBuffer, &routeBuffer })
        shapeForPrepare (*buffer, blockSize);
    for (auto& midi : deviceMidi)
        midi.ensureSize ((size_t) midiBudgetBytes);
    for (auto& midi : sequencedMidi)
        midi.ensureSize ((size_t) midiBudgetBytes);
    // A plug-in insert may write MIDI into what it is given.
    insertMidi.ensureSize ((size_t) midiBudgetBytes);
    deviceMidiBytes.fill (0);
    sequencedMidiBytes.fill (0);
    soundingNotes = {};
    liveHeldNotes = {};
}

void SnapshotRenderer::resetForSnapshot (const PlaybackSnapshot& snapshot)
{
    forEachDelayLine (snapshot, [] (const DelayLine& line) { line.clear(); });
    soundingNotes = {};
    liveHeldNotes = {};
}

void SnapshotRenderer::render (const PlaybackSnapshot& snapshot, std::int64_t startSample,
                               juce::AudioBuffer<float>& output, StripMeters* meters,
                               const juce::MidiBuffer* liveMidi, bool playing, bool resetNotes)
{
    output.clear();
    // The limit to blockSize keeps every fitAndClear below within memory that prepare allocated.
    const int n = juce::jmin (output.getNumSamples(), blockSize);
    if (n < 1 || snapshot.strips.empty() || snapshot.error.isNotEmpty() || stripBuffers.empty())
        return;

    BlockContext block (snapshot);
    block.startSample = startSample;
    block.n = n;
    // A playhead near the end of the range must not wrap the block's end around.
    block.endSample = startSample > std::numeric_limits<std::int64_t>::max() - n
                          ? std::numeric_limits<std::int64_t>::max()
                          : startSample + n;
    // Strips and channels past the fixed limits are left out. Later stages check indices against
    // these two counts, not against the snapshot's own sizes, because the buffers and MIDI arrays
    // end there.
    block.strips = juce::jmin ((int) snapshot.strips.size(), maxStrips);
    block.slots = juce::jmin ((int) snapshot.channels.size(), maxChannelSlots);
    if (liveMidi != nullptr && snapshot.liveChannel >= 0 && snapshot.liveChannel < block.slots)
    {
        block.liveSlot = snapshot.liveChannel;
        block.liveMidi = liveMidi;
    }

    for (int k = 0; k < block.strips; ++k)
        fitAndClear (stripBuffers[(size_t) k], n);
    for (int c = 0; c < block.slots; ++c)
    {
        // Clearing a MidiBuffer keeps its storage, so it can be refilled without allocating. The
        // byte counts are tracked separately and must restart together with the buffers.
        deviceMidi[(size_t) c].clear();
        sequencedMidi[(size_t) c].clear();
        deviceMidiBytes[(size_t) c] = 0;
        sequencedMidiBytes[(size_t) c] = 0;
    }

    reserveForLiveInput (block);
    // Keeps the reservation as it stands before any notes are handled, for endNotesCutShort to use
    // after the merge.
    const auto blockReservation = reservedBytes;
    if (resetNotes)
        endPatternNotes (block);

    const bool tempoValid = sampleRate > 0.0 && std::isfinite (sampleRate);
    if (tempoValid)
    {
        block.startTick = snapshot.tempoMap.samplesToTicks (startSample, sampleRate);
        block.endTick = snapshot.tempoMap.samplesToTicks (block.endSample, sampleRate);
    }

    // The meter and tempo lookups take a whole tick that is not negative: 1919.6 becomes 1919, and
    // a start before zero becomes 0. The play head's own position stays unrounded, so at 960 ticks
    // per quarter a start tick of 2400 reads 2.5.
    const auto tick0 = (juce::int64) std::floor (juce::jmax (block.startTick, 0.0));
    const auto signature = snapshot.meterMap.signatureAt (tick0);
    const double quarter = snapshot.ppq >= 1 ? (double) snapshot.ppq : 960.0;
    block.playHead.bpm = snapshot.tempoMap.bpmAtTick (tick0);
    block.playHead.timeSigNumerator = signature.num;
    block.playHead.timeSigDenominator = signature.den;
    block.playHead.ppqPosition = block.startTick / quarter;
    block.playHead.ppqPositionOfLastBarStart =
        (double) snapshot.meterMap.positionAt (tick0).barStartTick / quarter;
    block.playHead.timeInSamples = startSample;
    block.playHead.isPlaying = playing;

    // Pattern notes are scheduled only while playing with a usable rate, and a false result means
    // that scheduling stopped early. The merge runs in either case, because live input and the
    // note-offs from endPatternNotes must reach the devices while stopped too. endNotesCutShort
    // follows the merge.
    const bool cutShort = playing && tempoValid && !schedulePatternNotes (block);
    mergeIntoDeviceMidi (block);
    if (cutShort)
        endNotesCutShort (block, blockReservation);

    if (playing)
        playAudioClips (block);
    renderInstruments (block);

    // This must come after clips and instruments and before the first renderStrip. At this point
    // the buffers hold only direct input, so audio arriving from other strips is not delayed by
    // inputDelay.
    for (int k = 0; k < block.strips; ++k)
        DelayLine::process (stripBuffers[(size_t) k], n, snapshot.strips[(size_t) k].inputDelay);

    // A strip has to be listed before the strips it feeds, because renderStrip adds into their
    // buffers and a target already rendered would miss that audio.
    for (const auto k : snapshot.order)
        if (k >= 0 && k < block.strips)
            renderStrip (block, k, meters);

    renderMaster (block, output, meters);
}

void SnapshotRenderer::renderInstruments (const BlockContext& block)
{
    const auto& snapshot = block.snapshot;
    const int n = block.n;
    for (int c = 0; c < block.slots; ++c)
    {
        const auto& channel = snapshot.channels[(size_t) c];
        if (channel.device == nullptr || channel.strip < 0 || channel.strip >= block.strips)
            continue;

        fitAndClear (instrumentBuffer, n);
        // Lanes are given the block's first tick only, so a parameter is set once per block,
        // before the device processes it.
        applyParamLanes (*channel.device, channel.paramLanes, block.startTick);
        channel.device->setPlayHeadInfo (block.playHead);
        channel.device->process (instrumentBuffer, deviceMidi[(size_t) c]);

        auto& gains = previousGains[(size_t) c];
        // Gains glide from the previous block's values to the current ones, so a change from 1.0
        // to 0.5 spreads over n samples instead of clicking. The ramp is skipped only when it
        // would multiply by 1 throughout or the buffer is silent. The stored gains are updated
        // even then, so the next ramp starts from the right value.
        const bool unity = gains.first == 1.0f && gains.second == 1.0f && channel.leftGain == 1.0f &&
                           channel.rightGain == 1.0f;
        if (!unity && !instrumentBuffer.hasBeenCleared())
        {
            instrumentBuffer.applyGainRamp (0, 0, n, gains.first, channel.leftGain);
            instrumentBuffer.applyGainRamp (1, 0, n, gains.second, channel.rightGain);
        }
        gains = { channel.leftGain, channel.rightGain };

        auto& strip = stripBuffers[(size_t) channel.strip];
        for (int m = 0; m < strip.getNumChannels(); ++m)
            strip.addFrom (m, 0, instrumentBuffer, juce::jmin (m, 1), 0, n);
    }
}

void SnapshotRenderer::renderStrip (const BlockContext& block, int k, StripMeters* meters)
{
    const auto& strip = block.snapshot.strips[(size_t) k];
    auto& buffer = stripBuffers[(size_t) k];
    const int n = block.n;

    // Inserts run on muted strips and on the master too, so their state keeps moving.
    for (const auto& insert : strip.inserts)
    {
        if (insert.bypassed || insert.device == nullptr)
            continue;
        applyParamLanes (*insert.device, insert.paramLanes, block.startTick);
        insert.device->setPlayHeadInfo (block.playHead);
        insertMidi.clear();
        insert.device->process (buffer, insertMidi);
    }
    // The master's fader and meter are left to renderMaster, which runs after all strips have been
    // added.
    if (k == block.snapshot.masterIndex)
        return;

    const auto [l0, r0, l1, r1] = gainsOverBlock (strip, block.startTick, block.endTick);
    const bool steady = l0 == l1 && r0 == r1;
    if (steady && strip.sends.empty() && strip.outputDelay.length < 1)
    {
        // Nothing needs the post-fader signal on its own: the fader goes straight into the output
        // strip, and the meter is the strip's peak under the gain (exact, as gains are not negative).
        addSteadyFader (block, k, l0, r0, meters);
        return;
    }
    fitAndClear (postFaderBuffer, n);
    addWithGainRamp (postFaderBuffer, 0, buffer, 0, n, l0, l1);
    addWithGainRamp (postFaderBuffer, 1, buffer, buffer.getNumChannels() > 1 ? 1 : 0, n, r0, r1);

    if (meters != nullptr)
        meters->raise (k, peakOf (postFaderBuffer, n));

    if (strip.output >= 0 && strip.output < block.strips)
        routeInto (block, postFaderBuffer, strip.outputDelay, strip.output, 1.0f);
    for (const auto& send : strip.sends)
        if (send.target >= 0 && send.target < block.strips)
            routeInto (block, postFaderBuffer, send.delay, send.target, send.level);
}

void SnapshotRenderer::addSteadyFader (const BlockContext& block, int k, float left, float right,
                                       StripMeters* meters)
{
    const auto& buffer = stripBuffers[(size_t) k];
    if (buffer.hasBeenCleared())
        return;
    const int n = block.n;
    const int rightChannel = buffer.getNumChannels() > 1 ? 1 : 0;
    const int output = block.snapshot.strips[(size_t) k].output;
    const bool routed = output >= 0 && output < block.strips;
    float peak = 0.0f;
    for (int m = 0; m < 2; ++m)
    {
        const float gain = m == 0 ? left : right;
        // The helper's result is multiplied by the gain because it is the peak of the source: a
        // source peak of 0.8 under a gain of 0.5 meters as 0.4. A strip without a valid output is
        // still metered, by scanning its buffer.
        if (gain == 0.0f)
            continue; // silent: adds nothing and raises no meter
        const auto* source = buffer.getReadPointer (m == 0 ? 0 : rightChannel);
        if (routed)
            peak = juce::jmax (peak, addWithGainAndPeak (stripBuffers[(size_t) output].getWritePointer (m),
                                                         source, gain, n) *
                                         gain);
        else if (meters != nullptr)
            peak = juce::jmax (peak, buffer.getMagnitude (m == 0 ? 0 : rightChannel, 0, n) * gain);
    }
    if (meters != nullptr)
        meters->raise (k, peak);
}

void SnapshotRenderer::routeInto (const BlockContext& block, const juce::AudioBuffer<float>& postFader,
                                  const DelayLine& delay, int target, float level)
{
    const int n = block.n;
    auto& destination = stripBuffers[(size_t) target];
    const auto* source = &postFader;
    // Without a delay the copy through routeBuffer would change nothing.
    if (delay.length >= 1)
    {
        // The delay works in place, and postFader is still needed by the other routes of the same
        // strip, so it is applied to a copy. This also runs when postFader is silent, because the
        // line may still hold earlier audio that is due now.
        fitAndClear (routeBuffer, n);
        for (int m = 0; m < 2; ++m)
            routeBuffer.addFrom (m, 0, postFader, m, 0, n);
        DelayLine::process (routeBuffer, n, delay);
        source = &routeBuffer;
    }
    for (int m = 0; m < destination.getNumChannels(); ++m)
        destination.addFrom (m, 0, *source, juce::jmin (m, source->getNumChannels() - 1), 0, n, level);
}

void SnapshotRenderer::renderMaster (const BlockContext& block, juce::AudioBuffer<float>& output,
                                     StripMeters* meters)
{
    const int master = block.snapshot.masterIndex;
    if (master < 0 || master >= block.strips)
        return;
    const auto& strip = block.snapshot.strips[(size_t) master];
    const auto& buffer = stripBuffers[(size_t) master];
    const auto [l0, r0, l1, r1] = gainsOverBlock (strip, block.startTick, block.endTick);
    // Every channel past the first carries the right side.
    for (int j = 0; j < output.getNumChannels(); ++j)
        addWithGainRamp (output, j, buffer, juce::jmin (j, buffer.getNumChannels() - 1), block.n,
                         j == 0 ? l0 : r0, j == 0 ? l1 : r1);
    // The output was cleared at the start of render, so its peak is that of the master alone,
    // after fader and pan.
    if (meters != nullptr)
        meters->raise (master, peakOf (output, block.n));
}
} // namespace mirelo
