/*
 * Convolves stereo audio in place by multiplying spectra of past input blocks with stored spectra
 * of a room response and adding the results into output rings. process() drives it: it cuts the
 * buffer at 1024-sample boundaries, trades input for finished ring samples, then starts whatever
 * falls due. The short stage does its whole turn in runStage; the long one gathers older products
 * in sumAhead, keeps its input in startTurn and finishes in four runTurnStep calls. The running
 * sample counter sets block phase, ring position and deadlines for both. prepare() has to come
 * first, or process() gives silence.
 */
#include "instruments/guitar/RoomConvolver.h"

#include "instruments/guitar/SpectrumSums.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace corvane::guitar
{
namespace
{
using spectra::Batch;
using spectra::maxBatch;
using spectra::multiplyAdd;
using spectra::multiplyAddBatch;
using spectra::multiplyAddPaired;
using spectra::PairedBatch;

// Geometry of one stage, shared by makeImpulse and the audio side, so stored partitions and input
// history line up.
struct StageShape
{
    // Samples per partition and per input block; the transforms are twice as long.
    int size;
    // First response sample this stage covers.
    int start;
    // Most partitions the stage can hold, and also the number of input spectra its history keeps.
    int slots;
};
// The stages must join without a gap: 4 × 1024 ends at 4096, where the long one starts, and 4096 +
// 48 × 4096 = 200704, which is maxLength. Starting the long stage one of its own blocks in also
// leaves its turn the 1024 samples of latency to finish in.
constexpr std::array<StageShape, 2> shapes { { { 1024, 0, 4 }, { 4096, 4096, 48 } } };

/** Bins between one spectrum of a stage's partitions or history and the next. A spectrum of
    size + 1 bins is 8 bytes past a multiple of 4096 long, so unpadded the rows a batch reads side
    by side would all fall into the same few cache sets and evict each other. */
constexpr int rowStride (const StageShape& shape)
{
    // For the long stage this gives 4169 bins or 33352 bytes, 584 past a multiple of 4096, so
    // successive rows start at shifting offsets. The audio side steps through both partitions and
    // history with this value, so both must be laid out by it.
    return shape.size + 1 + 72;
}

static_assert (shapes[0].slots <= maxBatch, "the short stage's partitions make one batch");
} // namespace

// Resamples if the rates differ, then cuts the response into zero-padded partitions and stores
// their spectra per stage. Bad or empty input yields a non-null impulse of length 0 whose stages
// have count 0, which process() plays as silence.
RoomConvolver::ImpulsePtr RoomConvolver::makeImpulse (const float* const* channels, int channelCount,
                                                      int frames, double fileRate, double engineRate)
{
    auto impulse = std::make_shared<Impulse>();
    if (channels == nullptr || channelCount < 1 || frames < 1)
        return impulse;

    // A rate of zero or below also means no resampling, which keeps the divisions below valid.
    const auto resample = std::abs (fileRate - engineRate) > 1e-6 && fileRate > 0.0 && engineRate > 0.0;
    auto total = frames;
    if (resample)
        total = (int) std::max (1.0, std::round ((double) frames * engineRate / fileRate));
    // Cut after the rate change, so the limit counts engine-rate samples.
    total = std::min (total, maxLength);
    impulse->length = total;
    impulse->oneSource = channelCount == 1;

    for (int c = 0; c < 2; ++c)
    {
        // A single channel feeds both sides; channels past the second are ignored.
        const auto* source = channels[std::min (c, channelCount - 1)];
        auto& response = impulse->response[(size_t) c];
        response.assign ((size_t) total, 0.0f);
        if (resample)
        {
            // Zeros after the source's end, for the interpolator's look-ahead.
            const auto speed = fileRate / engineRate;
            std::vector<float> padded ((size_t) (std::ceil (total * speed) + 16), 0.0f);
            std::copy (source, source + std::min<size_t> ((size_t) frames, padded.size()), padded.begin());
            juce::LagrangeInterpolator interpolator;
            interpolator.process (speed, padded.data(), response.data(), total, (int) padded.size(), 0);
        }
        else
        {
            std::copy (source, source + std::min (total, frames), response.begin());
        }
    }

    RealFft fft;
    std::vector<RealFft::Work> work;
    std::vector<float> block;
    for (size_t s = 0; s < shapes.size(); ++s)
    {
        const auto& shape = shapes[s];
        // The stage keeps its default count of 0, which process() tests before running it. A
        // 4096-sample response uses the short stage alone; 4097 samples add one long partition.
        if (total <= shape.start)
            continue;
        fft.prepare (2 * shape.size);
        work.resize ((size_t) shape.size);
        block.resize ((size_t) shape.size);
        // Rounded up, then capped. With 10000 samples the short stage would need 10 partitions and
        // takes its 4, while the long one gets (5904 + 4095) / 4096 = 2, the second holding 1808
        // samples and zeros.
        const auto count = std::min ((total - shape.start + shape.size - 1) / shape.size, shape.slots);
        for (int c = 0; c < 2; ++c)
        {
            auto& partitions = impulse->stages[(size_t) c][s];
            partitions.size = shape.size;
            partitions.start = shape.start;
            partitions.count = count;
            partitions.stride = rowStride (shape);
            if (c == 1 && channelCount == 1)
            {
                // Saves transforming the same samples twice. runStage and sumAhead go to channel
                // 0's bins for such a room, but runTurnStep reads partition 0 from each channel's
                // own entry, so this copy has to be filled.
                partitions.bins = impulse->stages[0][s].bins;
                continue;
            }
            partitions.bins.assign ((size_t) (count * partitions.stride), {});
            const auto& response = impulse->response[(size_t) c];
            for (int p = 0; p < count; ++p)
            {
                // Each partition zero-padded to twice its size.
                const auto from = shape.start + p * shape.size;
                const auto filled = std::min (shape.size, total - from);
                std::fill (
                    std::copy (response.begin() + from, response.begin() + from + filled, block.begin()),
                    block.end(), 0.0f);
                fft.forward (block.data(), nullptr, work.data(),
                             partitions.bins.data() + (size_t) p * (size_t) partitions.stride);
            }
        }
    }
    return impulse;
}

// Publishes a raw pointer while keepAlive holds the ownership. The list is swept only in these
// calls, so a replaced impulse that is still active stays in memory until a later one.
void RoomConvolver::setImpulse (ImpulsePtr impulse)
{
    std::vector<ImpulsePtr> released;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // currentLength() therefore shows the new length at once, even before process() has
        // adopted the impulse.
        length.store (impulse != nullptr ? impulse->length : 0);
        published.store (impulse.get());
        if (impulse != nullptr)
            keepAlive.push_back (std::move (impulse));
        const auto* kept = published.load();
        const auto* inUse = active.load();
        const auto* taking = adopting.load();
        for (auto it = keepAlive.begin(); it != keepAlive.end();)
        {
            const auto* p = it->get();
            if (p != kept && p != inUse && p != taking)
            {
                released.push_back (std::move (*it));
                it = keepAlive.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }
    // Freed here, after the lock, so a long free never holds up another selection.
    released.clear();
}

// Also restarts the sample counter, which clear() leaves running. The filled rings are what tells
// process() that the buffers exist.
void RoomConvolver::prepare()
{
    for (size_t s = 0; s < shapes.size(); ++s)
        ffts[s].prepare (2 * shapes[s].size);
    for (auto& channel : states)
        for (size_t s = 0; s < shapes.size(); ++s)
        {
            auto& state = channel[s];
            state.history.assign ((size_t) (shapes[s].slots * rowStride (shapes[s])), {});
            state.previous.assign ((size_t) shapes[s].size, 0.0f);
            state.current.assign ((size_t) shapes[s].size, 0.0f);
            state.position = 0;
        }
    for (auto& ring : rings)
        ring.assign ((size_t) ringSize, 0.0f);
    scratch.assign ((size_t) shapes[1].size, {});
    for (auto& sum : accumulators)
        sum.assign ((size_t) (shapes[0].size + 1), {});
    for (auto& set : pendingSums)
        for (auto& sum : set)
            sum.assign ((size_t) (shapes[1].size + 1), {});
    nextSums = 0;
    aheadDone = false;
    for (auto& input : turnInput)
        input.assign ((size_t) (2 * shapes[1].size), 0.0f);
    for (auto& spectrum : turnSpectra)
        spectrum.assign ((size_t) shapes[1].size, {});
    pendingDone = 0;
    // Equal to turnSteps means no long turn is open; 0 to 3 is the next step to run.
    turnStep = turnSteps;
    counter = 0;
}

// Allocates nothing, so process() can call it on adoption. The accumulators and turnInput need no
// clearing, as runStage and startTurn overwrite them before use. The counter runs on, so ring
// positions and block phase stay consistent even in the middle of a block.
void RoomConvolver::clear()
{
    for (auto& channel : states)
        for (auto& state : channel)
        {
            std::fill (state.history.begin(), state.history.end(), std::complex<float>());
            std::fill (state.previous.begin(), state.previous.end(), 0.0f);
            std::fill (state.current.begin(), state.current.end(), 0.0f);
            state.position = 0;
        }
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    for (auto& set : pendingSums)
        for (auto& sum : set)
            std::fill (sum.begin(), sum.end(), std::complex<float>());
    nextSums = 0;
    aheadDone = false;
    pendingDone = 0;
    // Drops a half-finished turn, whose sums belong to the input and impulse being discarded.
    turnStep = turnSteps;
}

void RoomConvolver::process (float* left, float* right, int n)
{
    if (n <= 0)
        return;
    if (rings[0].empty())
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }

    const auto* offered = published.load();
    if (offered != active.load())
    {
        adopting.store (offered);
        // The message thread may have replaced it meanwhile and released it: then wait for the next.
        if (published.load() == offered)
        {
            active.store (offered);
            // The pending sums hold products with the old partitions and must not mix with the new
            // ones.
            clear();
        }
        adopting.store (nullptr);
    }

    const auto* impulse = active.load();
    if (impulse == nullptr)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        // Time moves on in silence too, so the counter keeps counting samples processed since
        // prepare().
        counter += n;
        return;
    }

    float* io[2] { left, right };
    int done = 0;
    while (done < n)
    {
        const auto inA = (int) (counter % shapes[0].size);
        const auto inB = (int) (counter % shapes[1].size);
        // A piece stops at the next 1024 boundary, which also keeps it inside one 4096 block. With
        // the counter at 768, a 512-sample call becomes two pieces of 256.
        const auto piece = std::min (n - done, shapes[0].size - inA);
        // The long stage's turn runs a transform a piece, all that is left once this piece would
        // read where its output goes.
        if (turnStep < turnSteps)
        {
            runTurnStep();
            // First sample the long turn writes. Block 0 starts its turn at 4096 and is due at
            // 5120, so 256-sample calls run the steps at 4096, 4352, 4608 and 4864. With
            // 1024-sample pieces, one step runs at 4096 and the other three at 5120, before that
            // piece is read.
            const auto due = (long long) shapes[1].size * (turnBlock + 1) + latency;
            while (turnStep < turnSteps && counter + piece > due)
                runTurnStep();
        }
        for (int c = 0; c < 2; ++c)
        {
            auto* samples = io[c] + done;
            // Both stages take the input before the ring's output overwrites it in the same
            // buffer.
            std::copy (samples, samples + piece, states[(size_t) c][0].current.begin() + inA);
            std::copy (samples, samples + piece, states[(size_t) c][1].current.begin() + inB);
            static_assert (ringSize % shapes[0].size == 0, "a piece never wraps the ring");
            auto* slots = rings[(size_t) c].data() + (counter & ringMask);
            std::copy (slots, slots + piece, samples);
            // The stages add into the ring, so a slot has to be zero again before its next lap.
            std::fill (slots, slots + piece, 0.0f);
        }
        counter += piece;
        done += piece;
        // The long stage's older partitions are summed ahead, a share per sample, so its turn
        // costs one partition and the transforms rather than the whole response at once.
        if (impulse->stages[0][1].count > 1 && turnStep >= turnSteps) // the last turn is done with its sum
            sumAhead ((int) (counter % shapes[1].size));
        // The short stage has no slack: block 0 ends at 1024 and its output is read from 1024 on,
        // so the turn is done whole, here.
        if (counter % shapes[0].size == 0 && impulse->stages[0][0].count > 0)
            runStage (counter / shapes[0].size - 1);
        // Comes after sumAhead, which at this boundary has just completed the older partitions the
        // turn builds on.
        if (counter % shapes[1].size == 0 && impulse->stages[0][1].count > 0)
            startTurn (counter / shapes[1].size - 1);
    }
}

// Needs at least two partitions and no open turn: until the last step, the current set is still
// being transformed and the two channels' history positions can differ.
void RoomConvolver::sumAhead (int into)
{
    const auto& shape = shapes[1];
    const auto bins = shape.size + 1;
    const auto stride = (size_t) rowStride (shape);
    const auto* impulse = active.load();
    // A one-channel room's copy is never read: both channels meet the same spectra.
    const Partitions* partitions[2] { &impulse->stages[0][1],
                                      &impulse->stages[impulse->oneSource ? 0 : 1][1] };
    // Both channels' rings turn together: input j after the newest one sits in slot position + j,
    // and meets partition j + 1 for the next turn and j + 2 for the one after.
    const auto position = states[0][1].position;
    auto& next = pendingSums[(size_t) nextSums];
    if (aheadDone)
    {
        // Only the newest input's partition 1 is missing; early, as the turn has just ended.
        if (pendingDone > 0)
            return;
        Batch batch;
        for (int c = 0; c < 2; ++c)
        {
            batch.h[c][0] = partitions[c]->bins.data() + stride;
            batch.x[c][0] = states[(size_t) c][1].history.data() + (size_t) position * stride;
            batch.sum[c] = next[(size_t) c].data();
        }
        batch.count = 1;
        multiplyAddBatch (batch, bins);
        pendingDone = 1;
        return;
    }
    // A share per sample, so no block carries the whole response at once.
    const auto older = partitions[0]->count - 1;
    // An into of 0 means the block is complete, so the whole rest is due. With 48 partitions,
    // older is 47, and 1024 samples in, 47 × 1024 / 4096 gives 11.
    const auto due = into == 0 ? older : (int) ((long long) older * into / shape.size);
    auto& later = pendingSums[(size_t) (1 - nextSums)];
    while (pendingDone < due)
    {
        const auto slot = (position + pendingDone) % shape.slots;
        PairedBatch batch;
        batch.stride = (int) stride;
        // The batch reads its inputs at a fixed stride from one pointer, so it must stop where the
        // history wraps.
        batch.count = std::min ({ due - pendingDone, spectra::maxPaired, shape.slots - slot });
        // Input j has a partner for the later turn only while partition j + 2 exists. With 3
        // partitions, input 0 meets 1 and 2, but input 1 meets just 2, so laterCount is 1 of 2.
        batch.laterCount = std::clamp (older - 1 - pendingDone, 0, batch.count);
        for (int c = 0; c < 2; ++c)
        {
            batch.h[c] = partitions[c]->bins.data() + (size_t) (pendingDone + 1) * stride;
            batch.x[c] = states[(size_t) c][1].history.data() + (size_t) slot * stride;
            batch.next[c] = next[(size_t) c].data();
            batch.later[c] = later[(size_t) c].data();
        }
        multiplyAddPaired (batch, bins);
        pendingDone += batch.count;
    }
}

const std::complex<float>* RoomConvolver::forwardTransform (int channel, int stage, const float* previous,
                                                            const float* current, RealFft::Work* work)
{
    const auto& shape = shapes[(size_t) stage];
    auto& state = states[(size_t) channel][(size_t) stage];
    // Steps backwards, so older spectra follow at rising slots and the oldest is overwritten. From
    // 0 the short stage goes to slot 3.
    state.position = (state.position + shape.slots - 1) % shape.slots;
    auto* newest = state.history.data() + (size_t) state.position * (size_t) rowStride (shape);
    ffts[(size_t) stage].forward (previous, current, work, newest);
    return newest;
}

void RoomConvolver::inverseTransform (int channel, int stage, const std::complex<float>* sum,
                                      RealFft::Work* work, long long blockIndex)
{
    const auto& shape = shapes[(size_t) stage];
    const auto size = shape.size;
    const auto& fft = ffts[(size_t) stage];
    fft.inverse (sum, work);
    auto& ring = rings[(size_t) channel];
    // Overlap-save keeps the second half of the transform, hence the offset of size below. Long
    // block 126 lands at 127 × 4096 + 1024 = 521216, so 3072 samples fit before the ring's end and
    // 1024 go to its start.
    const auto base = (int) (((long long) size * blockIndex + shape.start + latency) & ringMask);
    // The block's part in one or, across the ring's end, two runs.
    const auto first = std::min (size, ringSize - base);
    fft.addSamples (work, size, first, ring.data() + base);
    if (first < size)
        fft.addSamples (work, size + first, size - first, ring.data());
}

void RoomConvolver::runStage (long long blockIndex)
{
    const auto& shape = shapes[0];
    const auto bins = (size_t) (shape.size + 1);
    const auto stride = (size_t) rowStride (shape);
    const auto* impulse = active.load();
    const Partitions* partitions[2] { &impulse->stages[0][0],
                                      &impulse->stages[impulse->oneSource ? 0 : 1][0] };
    Batch batch;
    for (int c = 0; c < 2; ++c)
    {
        auto& state = states[(size_t) c][0];
        forwardTransform (c, 0, state.previous.data(), state.current.data(), scratch.data());
        auto& sum = accumulators[(size_t) c];
        // The batch adds to what is there, so the last turn's sum has to go first.
        std::fill (sum.begin(), sum.begin() + (std::ptrdiff_t) bins, std::complex<float>());
        batch.sum[c] = sum.data();
    }
    // The newest spectrum meets partition 0, older ones later partitions; both channels' rings
    // turn together.
    const auto position = states[0][0].position;
    // From position 3, partition 0 takes slot 3, partition 1 slot 0 and partition 2 slot 1.
    for (; batch.count < std::min (partitions[0]->count, maxBatch); ++batch.count)
        for (int c = 0; c < 2; ++c)
        {
            batch.h[c][batch.count] = partitions[c]->bins.data() + (size_t) batch.count * stride;
            batch.x[c][batch.count] = states[(size_t) c][0].history.data() +
                                      (size_t) ((position + batch.count) % shape.slots) * stride;
        }
    multiplyAddBatch (batch, (int) bins);
    for (int c = 0; c < 2; ++c)
    {
        auto& state = states[(size_t) c][0];
        inverseTransform (c, 0, accumulators[(size_t) c].data(), scratch.data(), blockIndex);
        // The finished block becomes the first half of the next transform; the other buffer is
        // refilled completely before it is used.
        std::swap (state.previous, state.current);
    }
}

void RoomConvolver::startTurn (long long blockIndex)
{
    // An open turn still needs turnInput and turnBlock, which are overwritten below.
    while (turnStep < turnSteps)
        runTurnStep();
    const auto size = shapes[1].size;
    for (int c = 0; c < 2; ++c)
    {
        auto& state = states[(size_t) c][1];
        auto& input = turnInput[(size_t) c];
        // Copied because the steps run during later pieces, when new input is already going into
        // current.
        std::copy (state.previous.begin(), state.previous.end(), input.begin());
        std::copy (state.current.begin(), state.current.end(), input.begin() + size);
        std::swap (state.previous, state.current);
    }
    turnBlock = blockIndex;
    turnStep = 0;
}

// Steps 0 and 1 transform channels 0 and 1 forward and add partition 0; steps 2 and 3 bring them
// back into the rings.
void RoomConvolver::runTurnStep()
{
    // Both forward transforms first, then both inverse ones, so both sums are free again together.
    const auto channel = turnStep % 2;
    const auto size = shapes[1].size;
    auto& sum = pendingSums[(size_t) nextSums][(size_t) channel];
    auto* spectrum = turnSpectra[(size_t) channel].data();
    if (turnStep < 2)
    {
        // Partitions 1 onwards were summed ahead; the newest block's comes last.
        const auto& input = turnInput[(size_t) channel];
        const auto* newest = forwardTransform (channel, 1, input.data(), input.data() + size, spectrum);
        multiplyAdd (active.load()->stages[(size_t) channel][1].bins.data(), newest, sum.data(), size + 1);
    }
    else
    {
        inverseTransform (channel, 1, sum.data(), spectrum, turnBlock);
        // Zeroed for reuse, since this set next collects the sums of a later turn.
        std::fill (sum.begin(), sum.end(), std::complex<float>());
    }
    if (++turnStep == turnSteps)
    {
        // The other set becomes the next turn's; after a turn that summed two, it is half done.
        pendingDone = 0;
        nextSums = 1 - nextSums;
        aheadDone = !aheadDone;
    }
}
} // namespace corvane::guitar
