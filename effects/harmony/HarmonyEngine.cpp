/*
 * Adds up to three pitch-shifted voices to a signal, steered by its detected pitch. process cuts
 * each call into chunks that end at analysis hops. A chunk stores the input in rings, shifts its
 * mono mix for each voice, mixes the voices, adds the space effect and sums that with the equally
 * delayed dry signal. After each full hop the pitch is tracked and the voices are aimed for the
 * following chunks. prepare sizes the buffers and must come first; settings are clamped and
 * stored, and levels glide towards them.
 */
#include "effects/harmony/HarmonyEngine.h"

#include "dsp/delay/RingRead.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/spectrum/Fft.h"
#include "effects/harmony/HarmonyScales.h"

#include <algorithm>
#include <cmath>

namespace corvane::harmony
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// Rounds up to a power of two, because the rings wrap by masking with size - 1. Zero counts as 1,
// so a ring is never empty; 2408 gives 4096.
std::size_t ringSize (std::uint64_t n)
{
    return (std::size_t) dsp::Fft::nextPowerOfTwo (std::max<std::uint64_t> (n, 1));
}

// Negative indices work too: the mask turns -1 into the last element. The ambient taps rely on
// this when they reach back past the start of the ring.
float& ringAt (std::vector<float>& ring, std::int64_t index)
{
    return ring[(std::size_t) index & (ring.size() - 1)];
}

/** Linear interpolation `delay` samples behind `position`, a running count the ring wraps. */
double readBehind (const std::vector<float>& ring, std::int64_t position, double delay)
{
    return dsp::readBehind (ring.data(), ring.size(), (std::size_t) position & (ring.size() - 1), delay);
}

/** What the voice mix of one chunk shares between voices. */
struct VoiceMix
{
    // a20 and a250 are per-sample smoothing factors for 20 and 250 ms, aT and aD those of the two
    // low-pass filters, and fs is the sample rate.
    double a20, a250, aT, aD, fs;
    std::size_t delayMask;
    double longestDelay;
    const double* panScales;
    // One slot per sample of the chunk; mixVoices overwrites these rather than adding to them.
    double *sumsL, *sumsR;
    unsigned m;
};

/** The sounding voices over one chunk, side by side with their smoothers and filters in locals:
    each voice's chains are short and the voices' chains overlap. The sums add the voices in order,
    sample by sample. */
template <std::size_t count>
void mixVoices (const std::array<Engine::Voice*, Engine::voiceCount>& sounding,
                const std::array<double, Engine::voiceCount>& pans,
                const std::array<double, Engine::voiceCount>& targets, const VoiceMix& k)
{
    // A voice's running state for one chunk, loaded before the loop and stored back after it, so
    // that the next chunk goes on where this one stopped.
    struct Lane
    {
        double gain, gainLeft, gainRight, timing, toneLow, darkLow;
        std::uint64_t delayWrite;
    };
    std::array<Lane, count> lanes;
    // The first count entries of sounding must be set, as each is dereferenced here.
    for (std::size_t n = 0; n < count; ++n)
    {
        const auto& v = *sounding[n];
        // The values are matched by position, so this order has to follow the order of Lane's
        // fields.
        lanes[n] = { v.gain, v.gainLeft, v.gainRight, v.timing, v.toneLow, v.darkLow, v.delayWrite };
    }
    for (unsigned i = 0; i < k.m; ++i)
    {
        double sL = 0.0, sR = 0.0;
        for (std::size_t n = 0; n < count; ++n)
        {
            auto& v = *sounding[n];
            auto& lane = lanes[n];
            const double p = std::clamp (pans[n] * k.panScales[i], -1.0, 1.0);
            lane.gain += (targets[n] - lane.gain) * k.a20;
            // The side panned towards stays at 1 and only the other one falls: a pan of 0.5 aims
            // for 0.5 left and 1 right, and the centre keeps both at 1.
            lane.gainLeft += (std::min (1.0 - p, 1.0) - lane.gainLeft) * k.a20;
            lane.gainRight += (std::min (1.0 + p, 1.0) - lane.gainRight) * k.a20;
            lane.timing += (v.timingTarget - lane.timing) * k.a250;
            // Written before the read below, so a delay of 0 returns the current sample.
            v.delayRing[lane.delayWrite & k.delayMask] = v.block[i];
            // Timing is in milliseconds: 10 ms at 48 kHz is 480 samples. The cap keeps the read
            // within the ring.
            const double d = std::min (k.longestDelay, lane.timing * 0.001 * k.fs);
            const double u = readBehind (v.delayRing, (std::int64_t) lane.delayWrite, d);
            ++lane.delayWrite;
            lane.toneLow += (u - lane.toneLow) * k.aT;
            // What the low-pass leaves out is the treble, and brightAmount of it is added on top.
            // At 0 the sample passes unchanged; 0.41 lifts the highest frequencies by roughly 3
            // dB.
            const double q = u + (u - lane.toneLow) * v.brightAmount;
            lane.darkLow += (q - lane.darkLow) * k.aD;
            // Blends the voice with its low-passed copy: a darkAmount of 0 leaves it open, 1 takes
            // the filtered copy alone.
            const double y = ((1.0 - v.darkAmount) * q + v.darkAmount * lane.darkLow) * lane.gain;
            sL += y * lane.gainLeft;
            sR += y * lane.gainRight;
        }
        k.sumsL[i] = sL;
        k.sumsR[i] = sR;
    }
    for (std::size_t n = 0; n < count; ++n)
    {
        auto& v = *sounding[n];
        const auto& lane = lanes[n];
        v.gain = lane.gain;
        v.gainLeft = lane.gainLeft;
        v.gainRight = lane.gainRight;
        v.timing = lane.timing;
        v.toneLow = lane.toneLow;
        v.darkLow = lane.darkLow;
        v.delayWrite = lane.delayWrite;
    }
}

// Rounds down where C++ integer division cuts towards zero: -1 by 12 gives -1 rather than 0, so a
// note just below the key falls into the octave beneath. b must not be 0.
int floorDiv (int a, int b)
{
    return (int) std::floor ((double) a / (double) b);
}

// For a positive b the result lies from 0 to b - 1, also for a negative a: -1 and 12 give 11.
int floorMod (int a, int b)
{
    return a - b * floorDiv (a, b);
}

dsp::PsolaShifter::Settings shifterSettings (double sampleRate)
{
    dsp::PsolaShifter::Settings s;
    s.sampleRate = sampleRate;
    // analyse lets through the same range of 80 to 1200 Hz before it aims a voice, so the two
    // places belong together.
    s.minHz = 80.0;
    s.maxHz = 1200.0;
    s.crossfadeMs = 8.0;
    return s;
}

dsp::ScaleQuantizer::Config quantizerConfig (int key, int scale)
{
    dsp::ScaleQuantizer::Config c;
    c.mode = 0;
    c.key = key;
    c.scale = quantizerScale (scale);
    c.customMask = 4095;
    c.note = 60;
    c.referenceHz = 440.0;
    c.hysteresisCents = 25.0;
    return c;
}
} // namespace

Engine::Engine()
{
    // Gives the shifters a working setup at a stand-by rate; prepare replaces it with the real
    // one.
    for (auto& v : voices)
        v.shifter.prepare (shifterSettings (48000.0));
}

// Works in place, so the caller's object ends up with the values in use. The integer limits matter
// beyond sound: the loop over the voices indexes arrays by s.voices.
void Engine::sanitise (Settings& s)
{
    s.key = std::clamp (s.key, 0, 11);
    s.scale = std::clamp (s.scale, 0, 6);
    s.mode = std::clamp (s.mode, 0, 3);
    s.voices = std::clamp (s.voices, 1, 3);
    s.style = std::clamp (s.style, 0, 3);
    s.chord = std::clamp (s.chord, 0, 6);
    s.space = std::clamp (s.space, 0, 3);
    s.humanize = dsp::dynamics::sanitised (s.humanize, 0.0, { 0.0, 1.0 });
    s.timing = dsp::dynamics::sanitised (s.timing, 12.0, { 0.0, 50.0 });
    s.drift = dsp::dynamics::sanitised (s.drift, 8.0, { 0.0, 50.0 });
    for (size_t j = 0; j < voiceCount; ++j)
    {
        // Intervals are whole semitones: 3.6 becomes 4.
        s.interval[j] = std::round (dsp::dynamics::sanitised (s.interval[j], 0.0, { -12.0, 12.0 }));
        s.level[j] = dsp::dynamics::sanitised (s.level[j], -6.0, { -24.0, 6.0 });
        s.pan[j] = dsp::dynamics::sanitised (s.pan[j], 0.0, { -100.0, 100.0 });
    }
    s.width = dsp::dynamics::sanitised (s.width, 100.0, { 0.0, 200.0 });
    s.output = dsp::dynamics::sanitised (s.output, 0.0, { -18.0, 6.0 });
}

void Engine::prepare (double sampleRate, unsigned maxBlock)
{
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    // At least one sample, since process takes an empty monoBlock as not prepared.
    largestBlock = std::max (maxBlock, 1u);

    dsp::PitchTracker::Settings t;
    t.sampleRate = rate;
    t.minHz = 65.0;
    t.maxHz = 1200.0;
    t.windowSize = 1024;
    t.binCents = 10.0;
    t.maxStep = 12;
    t.lookBack = 4;
    t.stickiness = 0.99;
    t.gateDb = -60.0;
    t.thresholdCount = 100;
    tracker.prepare (t);

    // Room for the longest timing of 50 ms and a margin: 2408 samples at 48 kHz, rounded up to
    // 4096.
    const auto delaySize = ringSize ((std::uint64_t) std::floor (0.05 * rate) + 8);
    for (auto& v : voices)
    {
        v.shifter.prepare (shifterSettings (rate));
        v.block.assign (largestBlock, 0.0f);
        v.delayRing.assign (delaySize, 0.0f);
    }
    // Read only after the shifters are prepared. They share the same settings, so the first one
    // stands for all.
    latencySamples = (unsigned) voices[0].shifter.latency();
    quantizer.prepare (quantizerConfig (current.key, current.scale));

    // Known only once the tracker has been prepared above; both the analysis ring and the frame
    // are sized from it.
    const auto frameLength = tracker.detector().frameLength();
    analysisRing.assign (ringSize (largestBlock + frameLength + hop), 0.0f);
    frame.assign (frameLength, 0.0f);
    monoBlock.assign (largestBlock, 0.0f);
    for (auto* scratch : { &chunkPan, &chunkLeft, &chunkRight })
        scratch->assign (largestBlock, 0.0);
    for (auto& ring : dryRing)
        ring.assign (latencySamples == 0 ? 1 : ringSize (largestBlock + latencySamples + 1), 0.0f);
    // At 48 kHz this is 14400 samples, rounded up to 16384, well over the 130 ms of the longest
    // tap.
    for (auto& ring : spaceRing)
        ring.assign (ringSize ((std::uint64_t) std::floor (0.3 * rate)), 0.0f);
    // Comes last, as it clears the buffers sized above and places dryWrite by the new latency.
    reset();
}

void Engine::setSettings (Settings& s)
{
    sanitise (s);
    // The quantizer is configured again only for a new key or scale, and its other values are
    // carried over from the configuration it has.
    if (s.key != current.key || s.scale != current.scale)
    {
        auto c = quantizerConfig (s.key, s.scale);
        c.note = quantizer.config().note;
        c.referenceHz = quantizer.config().referenceHz;
        c.hysteresisCents = quantizer.config().hysteresisCents;
        quantizer.configure (c);
    }
    // The next chunk reads these. Level, pan, width and output glide there, while the choice of
    // space effect switches at once.
    current = s;
}

void Engine::reset()
{
    tracker.reset();
    quantizer.reset();
    for (auto& v : voices)
    {
        v.shifter.reset();
        std::fill (v.block.begin(), v.block.end(), 0.0f);
        std::fill (v.delayRing.begin(), v.delayRing.end(), 0.0f);
        v.delayWrite = 0;
        v.timing = v.timingTarget = v.drift = v.driftTarget = v.gain = 0.0;
        v.gainLeft = v.gainRight = 1.0;
        v.toneLow = v.darkLow = 0.0;
        // Makes the next chunk that uses the voice start it afresh.
        v.active = false;
    }
    for (auto* buffer :
         { &analysisRing, &frame, &monoBlock, &dryRing[0], &dryRing[1], &spaceRing[0], &spaceRing[1] })
        std::fill (buffer->begin(), buffer->end(), 0.0f);
    spacePosition = 0;
    hopCounter = 0;
    analysisWrite = 0;
    // Starts ahead by the latency, so the first read is at index 0 and the dry signal begins with
    // latencySamples of silence from the cleared ring.
    dryWrite = latencySamples;
    wet = 0.0;
    // Output, width and pan scale start at their targets, so a reset causes no glide in them. wet
    // and the voice gains start from 0 instead and fade the voices in.
    outputGain = dsp::dynamics::dbToGain (current.output, dsp::dynamics::DbForm::pow);
    widthAmount = current.width / 100.0;
    panScale = current.space == subtle ? 0.5 : 1.0;
    spaceLowA = spaceLowB = chorusPhase = vibratoPhase = hopClock = 0.0;
    shown = Display {};
}

void Engine::process (float* left, float* right, unsigned n, bool bypass)
{
    // Without a left channel or before prepare the buffers are left untouched. A null right
    // channel is allowed and means mono.
    if (left == nullptr || monoBlock.empty())
        return;
    unsigned done = 0;
    while (done < n)
    {
        // A chunk ends with the call, at the next hop or at the buffer size, whichever comes
        // first, so the analysis falls on the same samples for any block size. With 512 samples to
        // go and 100 left to the hop, a chunk of 100 comes first. hopCounter stays below hop
        // between chunks, so a chunk is never empty.
        const unsigned chunk =
            std::min ({ n - done, hop - std::min (hopCounter, hop), (unsigned) monoBlock.size() });
        processChunk (left + done, right != nullptr ? right + done : nullptr, chunk, bypass);
        done += chunk;
    }
}

void Engine::processChunk (float* left, float* right, unsigned m, bool bypass)
{
    const auto analysisMask = analysisRing.size() - 1;
    for (unsigned i = 0; i < m; ++i)
    {
        float l = left[i];
        float r = right != nullptr ? right[i] : l;
        // NaN and infinity become 0 before they reach a ring or filter, where feedback would keep
        // them going.
        if (!std::isfinite (l))
            l = 0.0f;
        if (!std::isfinite (r))
            r = 0.0f;
        const float mono = (l + r) * 0.5f;
        monoBlock[i] = mono;
        analysisRing[(analysisWrite + i) & analysisMask] = mono;
        ringAt (dryRing[0], (std::int64_t) (dryWrite + i)) = l;
        ringAt (dryRing[1], (std::int64_t) (dryWrite + i)) = r;
    }
    analysisWrite = (analysisWrite + m) & analysisMask;

    // Neither a disabled engine nor bypass stops the processing; they only send wet towards 0.
    const bool run = current.enabled && !bypass;
    for (int j = 0; j < voiceCount; ++j)
    {
        auto& v = voices[(size_t) j];
        // Voices keep running until wet has faded to 0.0001, so switching off ends in a fade
        // rather than a cut.
        if (j < current.voices && (run || wet > 0.0001))
        {
            if (!v.active)
            {
                // A voice that returns after a pause must not play what was left in its shifter
                // and delay from before.
                v.shifter.reset();
                std::fill (v.delayRing.begin(), v.delayRing.end(), 0.0f);
                v.active = true;
            }
            v.shifter.process (monoBlock.data(), v.block.data(), m);
        }
        else
            v.active = false;
    }

    const double fs = rate;
    // One-pole factor for a 20 ms time constant: about 0.00104 at 48 kHz, which covers some 63
    // percent of the way in 960 samples.
    const double a20 = 1.0 - std::exp (-1.0 / (0.02 * fs));
    const double a250 = 1.0 - std::exp (-1.0 / (0.25 * fs));
    const double aT = 1.0 - std::exp (-twoPi * (current.style == formant ? 3000.0 : 4500.0) / fs);
    const double aD = 1.0 - std::exp (-twoPi * (current.style == choir ? 8000.0 : 2500.0) / fs);
    const double panTarget = current.space == subtle ? 0.5 : 1.0;
    const double widthTarget = current.width / 100.0;
    // Bypass aims for unity, so the output level fades out of the way together with the voices.
    const double outputTarget =
        bypass ? 1.0 : dsp::dynamics::dbToGain (current.output, dsp::dynamics::DbForm::pow);
    const double wetTarget = run ? 1.0 : 0.0;
    const double ambientC = std::exp (-twoPi * 3500.0 / fs);
    const auto leftAmbient = (std::int64_t) std::floor (0.09 * fs);
    const auto rightAmbient = (std::int64_t) std::floor (0.13 * fs);

    std::array<double, voiceCount> voiceGain {};
    for (size_t j = 0; j < voiceCount; ++j)
        voiceGain[j] = dsp::dynamics::dbToGain (current.level[j], dsp::dynamics::DbForm::pow);

    // Taken before dryWrite moves on. The dry signal is read latencySamples late, in step with the
    // shifted voices.
    const auto dryRead = (std::int64_t) dryWrite - (std::int64_t) latencySamples;
    dryWrite += m;
    const auto delayMask = voices[0].delayRing.size() - 1;
    const double longestDelay = (double) voices[0].delayRing.size() - 3.0;
    double peakL = 0.0, peakR = 0.0;

    // Voice by voice over the chunk, each voice's smoothers and filters in locals, so that their
    // chains do not wait on memory; the sums still add the voices in order, sample by sample.
    double* const panScales = chunkPan.data();
    double* const sumsL = chunkLeft.data();
    double* const sumsR = chunkRight.data();
    for (unsigned i = 0; i < m; ++i)
    {
        panScale += (panTarget - panScale) * a20;
        panScales[i] = panScale;
        // Cleared here because mixVoices is not called when no voice sounds, and the last chunk's
        // sums would be heard again.
        sumsL[i] = sumsR[i] = 0.0;
    }
    std::array<Engine::Voice*, voiceCount> sounding {};
    std::array<double, voiceCount> pans {}, targets {};
    std::size_t soundingCount = 0;
    for (size_t j = 0; j < voiceCount; ++j)
        if (voices[j].active)
        {
            // Active voices are packed to the front, where mixVoices expects them.
            pans[soundingCount] = current.pan[j] / 100.0;
            targets[soundingCount] = voiceGain[j];
            sounding[soundingCount++] = &voices[j];
        }
    const VoiceMix mix { a20, a250, aT, aD, fs, delayMask, longestDelay, panScales, sumsL, sumsR, m };
    // The count is a template argument and must be known at compile time, hence one call per
    // number of voices.
    if (soundingCount == 3)
        mixVoices<3> (sounding, pans, targets, mix);
    else if (soundingCount == 2)
        mixVoices<2> (sounding, pans, targets, mix);
    else if (soundingCount == 1)
        mixVoices<1> (sounding, pans, targets, mix);

    for (unsigned i = 0; i < m; ++i)
    {
        wet += (wetTarget - wet) * a20;
        outputGain += (outputTarget - outputGain) * a20;
        widthAmount += (widthTarget - widthAmount) * a20;
        double sL = sumsL[i], sR = sumsR[i];

        const auto at = (std::int64_t) (spacePosition + i);
        if (current.space == big)
        {
            // 0.35 cycles per second; the whole part is dropped to keep the phase between 0 and 1.
            chorusPhase += 0.35 / fs;
            chorusPhase -= std::floor (chorusPhase);
            ringAt (spaceRing[0], at) = (float) sL;
            ringAt (spaceRing[1], at) = (float) sR;
            // The delay sways between 10 and 18 ms, 480 to 864 samples at 48 kHz. The right tap is
            // half a cycle apart, so one side's delay grows while the other's shrinks.
            const double tapL =
                readBehind (spaceRing[0], at, (0.014 + 0.004 * std::sin (twoPi * chorusPhase)) * fs);
            const double tapR =
                readBehind (spaceRing[1], at, (0.014 + 0.004 * std::sin (twoPi * (chorusPhase + 0.5))) * fs);
            sL += 0.45 * tapL;
            sR += 0.45 * tapR;
        }
        else if (current.space == ambient)
        {
            // The taps, 90 ms left and 130 ms right, are read before this sample is written. Each
            // passes a low-pass and feeds the other side's ring at 0.35, so the echoes cross over
            // and die away.
            const double tapL = ringAt (spaceRing[0], at - leftAmbient);
            const double tapR = ringAt (spaceRing[1], at - rightAmbient);
            spaceLowA += (tapR - spaceLowA) * (1.0 - ambientC);
            spaceLowB += (tapL - spaceLowB) * (1.0 - ambientC);
            ringAt (spaceRing[0], at) = (float) (spaceLowA * 0.35 + sL);
            ringAt (spaceRing[1], at) = (float) (spaceLowB * 0.35 + sR);
            sL += 0.35 * tapL;
            sR += 0.35 * tapR;
        }

        const double mid = (sL + sR) * 0.5;
        // Width scales only the difference between the sides: 0 folds the voices to mono and 2
        // doubles the difference. The dry signal is not affected.
        const double side = (sL - sR) * 0.5 * widthAmount;
        const double dryL = ringAt (dryRing[0], dryRead + i);
        const double dryR = ringAt (dryRing[1], dryRead + i);
        // The dry signal is always there and wet scales the voices alone. Once a bypass has faded,
        // the output is the delayed input at unity gain, so the latency stays the same.
        const double outL = (dryL + (mid + side) * wet) * outputGain;
        const double outR = (dryR + (mid - side) * wet) * outputGain;
        left[i] = (float) outL;
        if (right != nullptr)
            right[i] = (float) outR;
        peakL = std::max (peakL, std::abs (outL));
        peakR = std::max (peakR, std::abs (outR));
    }
    // Replaced by every chunk, so the display holds the peaks of the latest chunk alone.
    shown.peakLeft = peakL;
    shown.peakRight = peakR;

    hopCounter += m;
    spacePosition = (spacePosition + m) & (spaceRing[0].size() - 1);
    // process never lets a chunk run past a hop, so hopCounter returns to 0 here. The analysis
    // comes after the output, and its pitch applies from the next chunk on.
    if (hopCounter >= hop)
    {
        hopCounter -= hop;
        analyse();
    }
}

double Engine::draw()
{
    // An xorshift step; a state of 0 would stay 0 forever. The upper 53 bits scaled by 2^-53 give
    // a value from 0 up to, but not including, 1.
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    return (double) (random >> 11) * 0x1.0p-53;
}

void Engine::analyse()
{
    const auto mask = analysisRing.size() - 1;
    // The frame is the newest stretch of input, oldest sample first. With a ring of 8192, a frame
    // of 2048 and analysisWrite at 100 it starts at 6244 and wraps.
    const auto start = analysisWrite + analysisRing.size() - frame.size();
    for (size_t k = 0; k < frame.size(); ++k)
        frame[k] = analysisRing[(start + k) & mask];
    const auto estimate = tracker.process (frame.data());
    const double f0 = estimate.frequencyHz;

    const double timingFactor = current.style == modern ? 0.5 : 1.0;
    const double driftFactor = current.style == modern ? 0.3 : current.style == choir ? 1.5 : 1.0;

    hopClock += hop / rate;
    // hopClock counts seconds, so new random targets come at the first hop that reaches 0.4 s.
    const bool newTargets = hopClock >= 0.4;
    if (newTargets)
        hopClock = 0.0;

    // A 5.5 Hz vibrato that advances hop by hop and is shared by the voices; it sways by 5 cents,
    // in the choir style only.
    vibratoPhase += hop * 5.5 / rate;
    vibratoPhase -= std::floor (vibratoPhase);
    const double vibrato = current.style == choir ? 5.0 * std::sin (twoPi * vibratoPhase) : 0.0;

    for (size_t j = 0; j < voiceCount; ++j)
    {
        auto& v = voices[j];
        if (newTargets)
        {
            // Timing is one-sided, as a voice can only be late, while drift goes both ways. Timing
            // 12 with humanize 0.5 in the modern style lands between 0 and 3 ms.
            v.timingTarget = draw() * current.timing * current.humanize * timingFactor;
            v.driftTarget = (2.0 * draw() - 1.0) * current.drift * current.humanize * driftFactor;
        }
        // Covers 2 percent of the remaining way per hop, so drift wanders instead of jumping.
        v.drift += (v.driftTarget - v.drift) * 0.02;
        shown.timing[j] = v.timing;
    }

    if (estimate.voiced && f0 >= 80.0 && f0 <= 1200.0)
    {
        shown.voiced = true;
        shown.note = quantizer.hzToNote (f0);
        // The reference note: as detected in the interval and fixed modes, snapped to the scale in
        // the chord and scale modes.
        double w = shown.note;
        if (current.mode == chordMode || current.mode == scaleMode)
        {
            // Called for the note it leaves in the quantizer, which the next line reads back; its
            // return value is not used.
            quantizer.quantize (f0);
            w = quantizer.previousNote();
        }
        for (int j = 0; j < current.voices; ++j)
            aimVoice (j, f0, w, vibrato);
    }
    else
    {
        shown.voiced = false;
        for (auto& v : voices)
            v.shifter.setPitch (0.0, 0.0);
    }
}

// Finds the note for voice j from the reference note w, turns it into a frequency and sets the
// shifter and the tone amounts. vibrato is in cents.
void Engine::aimVoice (int j, double f0, double w, double vibrato)
{
    auto& v = voices[(size_t) j];
    const double interval = current.interval[(size_t) j];
    const int key = current.key;
    const auto deg = scaleDegrees (current.scale);
    const int n = deg.count;
    // Wraps past either end of the scale: with seven degrees, 8 reads degree 1 and -1 reads degree
    // 6.
    auto degree = [&] (int i) { return deg.values[(size_t) floorMod (i, n)]; };

    double note = 0.0;
    switch (current.mode)
    {
        case chordMode:
        {
            // Takes the chord tone closest to w plus the interval. With key 0, chord 0, major
            // degrees, w 64 and interval 4 the aim is 68; the candidates are 72, 64 and 67, so 67
            // wins.
            const double n0 = w + interval;
            bool first = true;
            for (int step : { 0, 2, 4 })
            {
                const int tone = floorMod (key + degree (current.chord + step), 12);
                const double candidate = tone + 12.0 * std::round ((n0 - tone) / 12.0);
                // The comparison is strict, so on a tie the earlier tone stays.
                if (first || std::abs (candidate - n0) < std::abs (note - n0))
                    note = candidate;
                first = false;
            }
            break;
        }
        case intervalMode:
            note = w + interval;
            break;
        case scaleMode:
        {
            // Counts in scale steps. With key 0, major degrees, w 64 and interval 4: octave 5,
            // pitch class 4, degree 2, then s = 2 + 35 + 2 = 39, which is octave 5, degree 4 and
            // so note 67.
            const int b0 = (int) w - key;
            const int octave = floorDiv (b0, 12);
            const int pitchClass = b0 - 12 * octave;
            int b = 0;
            // Keeps the last degree that is not above the pitch class, so the degrees must be in
            // ascending order.
            for (int k = 0; k < n; ++k)
                if (deg.values[(size_t) k] <= pitchClass)
                    b = k;
            // A half step of the scale (a tritone in seven degrees) rounds away from zero, as intervals do.
            const int s = b + n * octave + (int) std::round (n * interval / 12.0);
            note = key + 12 * floorDiv (s, n) + degree (s);
            break;
        }
        default:
            // The fixed mode ignores the sung note and holds a note relative to 60.
            note = 60.0 + interval;
            break;
    }

    // In semitones from the detected note, not from the snapped one.
    shown.offsets[(size_t) j] = note - shown.note;
    const double sounding = note + (vibrato + v.drift) / 100.0;
    // The fixed mode needs an absolute frequency. The others shift f0 by the distance from w, so a
    // singer 10 cents above w gets voices 10 cents high as well.
    double target = current.mode == fixedMode ? quantizer.noteToHz (sounding)
                                              : f0 * std::pow (2.0, (sounding - w) / 12.0);
    // Bounds the shift to between about a third and three times the input pitch.
    target = std::clamp (target, 0.33 * f0, 3.0 * f0);
    v.shifter.setPitch (f0, target);

    // These amounts change only while a pitch is found; in between the last ones stay in force.
    switch (current.style)
    {
        case modern:
            v.brightAmount = 0.41;
            v.darkAmount = 0.0;
            break;
        case choir:
            v.brightAmount = 0.0;
            v.darkAmount = 1.0;
            break;
        case formant:
            // Higher voices are brightened and lower ones darkened: interval 4 gives 0.2 bright
            // and 0 dark, while -12 reaches the limit of 0.6 dark.
            v.brightAmount = std::clamp (0.05 * interval, 0.0, 0.6);
            v.darkAmount = std::clamp (-0.05 * interval, 0.0, 0.6);
            break;
        default:
            v.brightAmount = v.darkAmount = 0.0;
            break;
    }
}
} // namespace corvane::harmony
