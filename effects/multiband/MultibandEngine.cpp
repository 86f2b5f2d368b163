/*
 * Runs a four-band dynamics processor with an optional external key, lookahead, band linking and
 * smoothed gains. process cuts the buffer into chunks of up to blockLength samples, and
 * processBlock splits each into bands, prepares the key bands and then works sample by sample.
 * There the undelayed key sets the gains through detect, linkValue and updateGains, and these are
 * applied to the delayed bands from readLine. setParameters cleans the settings and redesigns what
 * changed; prepare has to size the delay line before process does anything.
 */
#include "effects/multiband/MultibandEngine.h"

#include "dsp/biquad/BiquadCascade.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>

namespace corvane::multiband
{
namespace
{

double sanitisedSample (float x)
{
    // The bound keeps a huge sample from overflowing later squares: 1e12 squared is 1e24, far
    // within the range of a double.
    return std::clamp (dsp::dynamics::finiteOrZero (x), -1.0e12, 1.0e12);
}

#if CORVANE_DSP_WIDE
using Lanes = __m128d (*) (__m128d);
#else
using Lanes = double (*) (double);
#endif

/** Four values through glibc's vector exponential or logarithm, two lanes a call; the scalar
    function where there is none. */
std::array<double, 4> fourAtOnce (const std::array<double, 4>& x, Lanes lanes)
{
    std::array<double, 4> y;
#if CORVANE_DSP_WIDE
    _mm_storeu_pd (y.data(), lanes (_mm_loadu_pd (x.data())));
    _mm_storeu_pd (y.data() + 2, lanes (_mm_loadu_pd (x.data() + 2)));
#else
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = lanes (x[i]);
#endif
    return y;
}

#if CORVANE_DSP_WIDE
const Lanes naturalLogs = _ZGVbN2v_log, exponentials = _ZGVbN2v_exp;
#else
double naturalLog (double x)
{
    return std::log (x);
}
double exponential (double x)
{
    return std::exp (x);
}
const Lanes naturalLogs = naturalLog, exponentials = exponential;
#endif

double onePole (double seconds, double sampleRate)
{
    // The result is the share of the old state kept per sample: 0.01 s at 48 kHz gives exp (-1 /
    // 480), about 0.9979.
    return std::exp (-1.0 / (seconds * sampleRate));
}
} // namespace

double MultibandEngine::DbToGain::operator() (double value) noexcept
{
    // The last conversion is kept, so a steady value costs one comparison. db and gain must be
    // changed together, as updateGains does when it fills the pair itself.
    if (value != db)
    {
        db = value;
        gain = dsp::dynamics::dbToGain (value);
    }
    return gain;
}

MultibandEngine::MultibandEngine()
{
    initSplitters (mainSplitter, rate, current.crossovers);
    initSplitters (keySplitter, rate, current.crossovers);
}

void MultibandEngine::prepare (double sampleRate)
{
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    // The extra frame lets the full 20 ms be reached: at 48 kHz the line has 961 frames and the
    // longest delay is 960.
    line.assign ((size_t) std::ceil (0.02 * rate) + 1, Frame {});
    detectorCoefficient = onePole (0.01, rate);
    // smoothing and characterCoefficient are the step towards the target, one minus the share
    // kept, whereas detectorCoefficient is the share kept itself.
    smoothing = 1.0 - onePole (0.02, rate);
    meterDecay = dsp::dynamics::gainPerSample (-24.0, rate);
    characterCoefficient = 1.0 - onePole (0.05, rate);
    slotLength = std::max (1, (int) std::lround (0.01 * rate));
    // setParameters needs the new rate and line length, and reset needs the settings and rate that
    // setParameters works from, so the order matters.
    setParameters (current);
    reset();
}

MultibandSettings MultibandEngine::sanitised (MultibandSettings s, double sampleRate) noexcept
{
    constexpr double splitDefaults[] = { 120.0, 1200.0, 5000.0 };
    constexpr double splitMinimums[] = { 20.0, 501.0, 3001.0 };
    constexpr double splitMaximums[] = { 500.0, 3000.0, 18000.0 };
    // The three ranges do not overlap and the rate limits rise from 0.35 to 0.40 to 0.45, so the
    // crossovers stay in ascending order at any rate. At 32 kHz, for example, a top crossover of
    // 18000 Hz comes down to 14400.
    for (size_t i = 0; i < 3; ++i)
        s.crossovers[i] = std::min (dsp::dynamics::sanitised (s.crossovers[i], splitDefaults[i],
                                                              { splitMinimums[i], splitMaximums[i] }),
                                    (0.35 + 0.05 * (double) i) * sampleRate);
    s.mix = dsp::dynamics::sanitised (s.mix, 1.0, { 0.0, 1.0 });
    // The upper limit of 20 ms matches the length that prepare gives the delay line.
    s.lookahead = dsp::dynamics::sanitised (s.lookahead, 3.0, { 0.0, 20.0 });
    s.output = dsp::dynamics::sanitised (s.output, 0.0, { -24.0, 24.0 });
    s.detection = std::clamp (s.detection, 0, 2);
    for (auto& b : s.bands)
    {
        b.threshold = dsp::dynamics::sanitised (b.threshold, -24.0, { -80.0, 0.0 });
        b.ratio = dsp::dynamics::sanitised (b.ratio, 2.5, { 1.0, 20.0 });
        b.attack = dsp::dynamics::sanitised (b.attack, 20.0, { 0.01, 200.0 });
        b.release = dsp::dynamics::sanitised (b.release, 120.0, { 5.0, 2000.0 });
        b.gain = dsp::dynamics::sanitised (b.gain, 0.0, { -24.0, 24.0 });
        b.knee = dsp::dynamics::sanitised (b.knee, 6.0, { 0.0, 24.0 });
        b.range = dsp::dynamics::sanitised (b.range, 60.0, { 0.0, 60.0 });
        b.keyFrequency = dsp::dynamics::sanitised (b.keyFrequency, 60.0, { 20.0, 20000.0 });
        b.keyQ = dsp::dynamics::sanitised (b.keyQ, 0.707, { 0.1, 10.0 });
        b.keyGain = dsp::dynamics::sanitised (b.keyGain, 0.0, { -24.0, 24.0 });
        b.keyFilterType = std::clamp (b.keyFilterType, 0, 3);
        b.character = std::clamp (b.character, 0, 3);
        b.detector = std::clamp (b.detector, 0, 1);
    }
    return s;
}

void MultibandEngine::setParameters (const MultibandSettings& settings) noexcept
{
    const auto s = sanitised (settings, rate);
    // The comparison uses the cleaned settings, so two raw inputs that are limited to the same
    // values count as no change and keep the history.
    const bool changed = s != current;
    if (changed || rate != designedRate)
        design (s);
    if (changed)
        clearHistory();
    current = s;
    // Milliseconds become samples: 3 ms at 48 kHz is 144. When the lookahead is set from outside,
    // this only records the target and delay waits for setLookahead.
    target = (int) std::lround (current.lookahead * rate * 0.001);
    if (!lookaheadFromOutside)
        delay = std::clamp (target, 0, std::max (0, lineLength() - 1));
}

void MultibandEngine::design (const MultibandSettings& s) noexcept
{
    // Settings arrive every block, gains gliding in many; the transcendental designs follow only
    // the fields they are made of.
    const bool rateMoved = rate != designedRate;
    designedRate = rate;
    for (size_t i = 0; i < bands.size(); ++i)
    {
        const auto& b = s.bands[i];
        auto& band = bands[i];
        // A ratio of 2.5 gives a slope of 0.6: each decibel over the threshold is reduced by 0.6
        // dB.
        band.slope = 1.0 - 1.0 / b.ratio;
        // What lifts a 0 dBFS signal back to where it was before the reduction.
        band.makeupTarget = makeupTarget (b, s.autoMakeup, s.upward);
        const auto& was = current.bands[i];
        // These are the fields the skipped lines below depend on; a new dependency there must be
        // added here, or the band would keep stale values.
        if (!rateMoved && b.threshold == was.threshold && b.knee == was.knee && b.attack == was.attack &&
            b.release == was.release && b.keyFrequency == was.keyFrequency && b.keyQ == was.keyQ &&
            b.keyGain == was.keyGain && b.keyFilterType == was.keyFilterType &&
            b.keyFilterEnabled == was.keyFilterEnabled)
            continue;
        // A threshold of -24 dB with a knee of 6 dB starts at -27 dB, a level of about 0.0447. The
        // factor puts the gate slightly below that point, leaving room for rounding.
        band.kneeStart =
            dsp::dynamics::dbToGain (b.threshold - b.knee / 2.0, dsp::dynamics::DbForm::pow) * 0.99999;
        // The squared form is compared with the mean square, which spares a square root per
        // sample.
        band.kneeStartSquared = band.kneeStart * band.kneeStart;
        band.attack = std::exp (-1.0 / (b.attack * rate * 0.001));
        band.release = std::exp (-1.0 / (b.release * rate * 0.001));
        band.keyFilter.setCoefficients (designKeyFilter (rate, b.keyFrequency, b.keyQ, b.keyGain,
                                                         b.keyFilterEnabled ? b.keyFilterType : 0));
    }
    // The filter states are left alone, so a crossover can move while audio runs.
    if (rateMoved || s.crossovers != current.crossovers)
    {
        designSplitter (mainSplitter, rate, s.crossovers);
        designSplitter (keySplitter, rate, s.crossovers);
    }
}

void MultibandEngine::clearHistory() noexcept
{
    // slotCount returns to zero here while clears moves on, so a cleared history can be told from
    // the one before it.
    ++clears;
    slotCounter = 0;
    slotCount = 0;
    for (auto& band : bands)
        band.reductionSum = 0.0;
    historyValues = {};
}

void MultibandEngine::reset() noexcept
{
    initSplitters (mainSplitter, rate, current.crossovers);
    initSplitters (keySplitter, rate, current.crossovers);
    // Without a primed key the detector uses the main bands, and the key splitter stays idle until
    // followMainSplitter brings it up to date.
    keyPrimed = keyFollowsMain = false;
    for (auto& band : bands)
    {
        band.keyFilter.channels[0].reset();
        band.keyFilter.channels[1].reset();
        band.meanSquare = band.gainState = band.applied = band.total = band.makeup = 0.0;
        band.inputHold = band.outputHold = 0.0;
        band.envelope = {};
    }
    inputHold = outputHold = {};
    std::fill (line.begin(), line.end(), Frame {});
    writeIndex = 0;
    crossfadeCountdown = 0;
    clearHistory();
    // Mix and output start at their targets, while the bands' makeup was set to 0 dB above and
    // glides up from there.
    mixSmoothed = current.mix;
    outputSmoothed = current.output;
}

void MultibandEngine::setLookahead (int samples, bool crossfade) noexcept
{
    const int length = lineLength();
    // The longest delay is one less than the line length, which readLine relies on for its single
    // wrap.
    const int next = length < 2 ? 0 : std::clamp (samples, 0, length - 1);
    if (next == delay)
        return;
    // The old delay must be saved before it is replaced, as readLine fades from it to the new one.
    crossfadeFrom = delay;
    delay = next;
    crossfadeCountdown = crossfade ? crossfadeLength : 0;
}

void MultibandEngine::followMainSplitter (bool mono) noexcept
{
    // The copy includes the filter states, so the key path goes on from the main path's past
    // instead of starting from silence. In mono the main splitter's right channel has been fed
    // zeros, so the left states are used for both sides.
    keySplitter = mainSplitter;
    if (mono)
        for (auto& group : keySplitter.groups)
            group.channels[1] = group.channels[0];
    keyFollowsMain = false;
}

void MultibandEngine::filterKeys (BandBlocks& keys, int n, const Audition* audition, int offset) noexcept
{
    for (size_t b = 0; b < bands.size(); ++b)
    {
        auto& filter = bands[b].keyFilter;
        const auto& s = current.bands[b];
        auto& left = keys[b][0];
        auto& right = keys[b][1];
        if (s.keyFilterEnabled && s.keyFilterType != 0)
        {
            dsp::BiquadState* const lefts[] = { &filter.channels[0] };
            dsp::BiquadState* const rights[] = { &filter.channels[1] };
            dsp::biquadcascade::runPairedChains<1> (lefts, rights, left.data(), right.data(), n);
            // The bell already has its gain in the coefficients. The low-pass and high-pass are
            // designed with 0 dB, so their key gain is applied here.
            if (s.keyFilterType != 3)
            {
                const double keyGain = bands[b].keyGain (s.keyGain);
                for (int i = 0; i < n; ++i)
                {
                    left[(size_t) i] *= keyGain;
                    right[(size_t) i] *= keyGain;
                }
            }
        }
        // The auditioned signal is the key after its filter and gain, just as detect will see it.
        if (audition != nullptr && audition->band == (int) b)
            for (int i = 0; i < n; ++i)
            {
                audition->left[offset + i] = (float) left[(size_t) i];
                audition->right[offset + i] = (float) right[(size_t) i];
            }
    }
}

void MultibandEngine::detect (const BandBlocks& keys, size_t i) noexcept
{
    // Levels and mean squares first, so that the logarithms of the bands above their knee's start
    // are taken together.
    std::array<double, 4> measured { 1.0, 1.0, 1.0, 1.0 }, ln {};
    std::array<bool, 4> above {}, rms {};
    bool any = false;
    for (size_t b = 0; b < bands.size(); ++b)
    {
        auto& band = bands[b];
        // The louder channel sets the level for both, so a band gets one gain and the stereo image
        // does not shift.
        const double level = std::max (std::abs (keys[b][0][i]), std::abs (keys[b][1][i]));
        // The mean square is updated even when peak detection is in use, so a switch to RMS finds
        // a current value.
        band.meanSquare = detectorCoefficient * band.meanSquare + (1.0 - detectorCoefficient) * level * level;
        // Detection 2 forces RMS on the four bands, 1 forces peak, and 0 leaves the choice to the
        // band's own detector.
        rms[b] = current.detection == 2 || (current.detection == 0 && current.bands[b].detector == 1);
        // Below the knee's start there is nothing to compute, and no logarithm to take.
        above[b] = rms[b] ? band.meanSquare >= band.kneeStartSquared : level >= band.kneeStart;
        if (above[b])
        {
            // Both floors stand for -120 dB, since 1e-12 is the square of 1e-6.
            measured[b] = rms[b] ? std::max (band.meanSquare, 1.0e-12) : std::max (level, 1.0e-6);
            any = true;
        }
    }
    if (any)
        ln = fourAtOnce (measured, naturalLogs);
    for (size_t b = 0; b < bands.size(); ++b)
    {
        auto& band = bands[b];
        const auto& s = current.bands[b];
        double over = 0.0;
        if (above[b])
        {
            // 20 log10 of the root mean square is 10 log10 of the mean square: no square root.
            const double decibelsPerNeper = rms[b] ? 4.342944819032518 : 8.685889638065035;
            // A peak level of 0.5 has a logarithm of -0.693, times 8.686 gives -6.02 dB; its
            // square 0.25 has -1.386, times 4.343 gives the same.
            over = dsp::dynamics::softKnee (decibelsPerNeper * ln[b] - s.threshold, s.knee);
        }
        const double wanted = gainFor (s, current.upward, band.slope, over);
        // Magnitudes are compared so that attack means moving away from 0 dB in both directions,
        // for upward gain as for reduction.
        const double a = std::abs (wanted) > std::abs (band.gainState) ? band.attack : band.release;
        band.gainState = (1.0 - a) * wanted + a * band.gainState;
    }
}

void MultibandEngine::updateGains() noexcept
{
    std::array<double, 4> nepers;
    bool changed = false;
    for (size_t b = 0; b < bands.size(); ++b)
    {
        // Decibels become natural logarithms of gain: -6 dB gives -0.691, whose exponential is
        // about 0.501.
        nepers[b] = bands[b].total * 0.11512925464970229; // ln (10) / 20
        changed = changed || bands[b].total != bands[b].totalGain.db;
    }
    // With the four totals unchanged the stored gains still hold, and the exponentials are
    // skipped.
    if (!changed)
        return;
    const auto gains = fourAtOnce (nepers, exponentials);
    for (size_t b = 0; b < bands.size(); ++b)
        bands[b].totalGain = { bands[b].total, gains[b] };
}

double MultibandEngine::linkValue() const noexcept
{
    const bool upward = current.upward;
    // A bypassed first band enters as 0 dB, which can never win against the others. Downward, the
    // lowest gain is taken: states of -3, -9, 0 and -1 dB give -9, or -3 when the second band is
    // bypassed.
    double link = current.bands[0].bypass ? 0.0 : bands[0].gainState;
    link = upward ? std::max (link, 0.0) : std::min (link, 0.0);
    for (size_t b = 1; b < bands.size(); ++b)
        if (!current.bands[b].bypass)
            link = upward ? std::max (link, bands[b].gainState) : std::min (link, bands[b].gainState);
    return link;
}

const MultibandEngine::Frame& MultibandEngine::readLine (Frame& blended) noexcept
{
    // The delays are held below the line length, so one wrap suffices.
    const auto wrapped = [length = lineLength()] (int index)
    { return (size_t) (index < 0 ? index + length : index); };
    // writeIndex is the frame just written, so a delay of 0 returns the current sample. With 961
    // frames, index 10 and a delay of 144 give -134, which wraps to 827.
    const auto& now = line[wrapped (writeIndex - delay)];
    if (crossfadeCountdown <= 0)
        return now;
    const auto& old = line[wrapped (writeIndex - crossfadeFrom)];
    // The weight of the old delay starts at 1 and falls by 1 / crossfadeLength a sample; after the
    // last step the new delay is read alone.
    const double h = (double) crossfadeCountdown / (double) crossfadeLength;
    for (size_t c = 0; c < 2; ++c)
    {
        for (size_t b = 0; b < 4; ++b)
            blended.bands[c][b] = h * old.bands[c][b] + (1.0 - h) * now.bands[c][b];
        blended.dry[c] = h * old.dry[c] + (1.0 - h) * now.dry[c];
    }
    --crossfadeCountdown;
    return blended;
}

void MultibandEngine::endOfSample() noexcept
{
    if (++writeIndex == lineLength())
        writeIndex = 0;
    if (++slotCounter < slotLength)
        return;
    // slotCount counts on without wrapping, and the remainder picks the place, so the newest slot
    // replaces the oldest once the history is full.
    auto& slot = historyValues[(size_t) (slotCount % historySlots)];
    for (size_t b = 0; b < bands.size(); ++b)
    {
        // The sum holds negated gains, so a slot shows reduction as a positive number of decibels
        // and upward gain as a negative one.
        slot[b] = (float) (bands[b].reductionSum / slotLength);
        bands[b].reductionSum = 0.0;
    }
    ++slotCount;
    slotCounter = 0;
}

void MultibandEngine::process (float* const* main, int numChannels, int numSamples, const float* const* key,
                               int numKeyChannels, const Audition* audition) noexcept
{
    if (line.empty() || main == nullptr || numChannels < 1 || numChannels > 2)
        return;
    const bool keyGiven = key != nullptr && numKeyChannels > 0;
    const bool soloActive = std::any_of (current.bands.begin(), current.bands.end(),
                                         [] (const BandSettings& b) { return b.solo; });
    // The first key after a reset marks the key splitter as following the main one; keyPrimed then
    // stays set until the next reset, even if the key is withdrawn.
    if (keyGiven && !keyPrimed)
        keyPrimed = keyFollowsMain = true;
    const float* keyLeft = keyGiven ? key[0] : main[0];
    // A mono key feeds both sides, and without a key the main input takes its place, in mono with
    // its one channel on both sides.
    const float* keyRight = keyGiven ? key[std::min (1, numKeyChannels - 1)] : main[numChannels - 1];
    // Equal pointers mean the same samples, which lets processBlock reuse the main bands instead
    // of splitting twice.
    const bool keyIsMain = keyLeft == main[0] && keyRight == main[numChannels - 1];
    for (int start = 0; start < numSamples; start += blockLength)
        processBlock (main, numChannels, start, std::min (blockLength, numSamples - start), keyLeft, keyRight,
                      keyIsMain, soloActive, audition);
    if (numChannels == 1)
    {
        inputHold[1] = inputHold[0];
        outputHold[1] = outputHold[0];
    }
}

void MultibandEngine::processBlock (float* const* main, int numChannels, int start, int n,
                                    const float* keyLeft, const float* keyRight, bool keyIsMain,
                                    bool soloActive, const Audition* audition) noexcept
{
    const bool mono = numChannels == 1;
    // The array starts at zero so that in mono the right side of the splitter runs on silence, not
    // on undefined values.
    std::array<SampleBlock, 2> input {};
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < n; ++i)
            input[(size_t) c][(size_t) i] = sanitisedSample (main[c][start + i]);

    // The key splitter catches up before the main one moves on.
    const bool ownKeySplit = keyPrimed && !(keyIsMain && keyFollowsMain);
    if (ownKeySplit && keyFollowsMain)
        followMainSplitter (mono);

    BandBlocks split, keys;
    mainSplitter.splitBlock (input[0].data(), input[1].data(), n, split);
    if (ownKeySplit)
    {
        std::array<SampleBlock, 2> keyInput;
        for (int i = 0; i < n; ++i)
        {
            // The key is read for the whole chunk before output is written, as it may be the same
            // memory as main.
            keyInput[0][(size_t) i] = sanitisedSample (keyLeft[start + i]);
            keyInput[1][(size_t) i] = sanitisedSample (keyRight[start + i]);
        }
        keySplitter.splitBlock (keyInput[0].data(), keyInput[1].data(), n, keys);
    }
    else
    {
        keys = split;
        // The right main bands are silent in mono, so the left ones are copied for the key filters
        // and detector.
        if (mono)
            for (auto& band : keys)
                band[1] = band[0];
    }
    filterKeys (keys, n, audition, start);

    for (int i = 0; i < n; ++i)
    {
        const auto at = (size_t) i;
        // The frame is filled before readLine is called, otherwise a delay of 0 would return an
        // old one.
        auto& now = line[(size_t) writeIndex];
        for (size_t c = 0; c < 2; ++c)
        {
            now.dry[c] = input[c][at];
            inputHold[c] = std::max (inputHold[c] * meterDecay, std::abs (input[c][at]));
            for (size_t b = 0; b < 4; ++b)
                now.bands[c][b] = split[b][c][at];
        }
        // Detection uses the present key while the gain acts on delayed audio, so the gain can
        // begin to move before the peak arrives.
        detect (keys, at);
        const double link = linkValue();

        Frame blended;
        const Frame& delayed = readLine (blended);

        mixSmoothed += (current.mix - mixSmoothed) * smoothing;
        outputSmoothed += (current.output - outputSmoothed) * smoothing;

        for (size_t b = 0; b < 4; ++b)
        {
            auto& band = bands[b];
            const auto& s = current.bands[b];
            double e = 0.0;
            if (!s.bypass)
                e = current.link ? std::clamp (link, -s.range, std::min (s.range, 24.0)) : band.gainState;
            band.applied = e;
            // Makeup glides on during bypass, so it is up to date when the band is switched back
            // in.
            band.makeup += (band.makeupTarget + s.gain - band.makeup) * smoothing;
            band.total = e + (s.bypass ? 0.0 : band.makeup);
            band.inputHold *= meterDecay;
            band.outputHold *= meterDecay;
            band.reductionSum -= e;
        }
        // The four totals have to be final before this call, and the gains are read after it.
        updateGains();

        std::array<double, 2> wet {}, dry {};
        for (size_t b = 0; b < 4; ++b)
        {
            auto& band = bands[b];
            const auto& s = current.bands[b];
            const double e = band.applied;
            const double gain = band.totalGain.gain;
            const bool heard = !soloActive || s.solo;
            // Character acts only while the band is reduced; its depth follows the reduction.
            const int character = e < 0.0 ? s.character : 0;
            // The depth grows with the reduction up to a cap: character 1 at -9 dB gives 0.5 x 0.1
            // = 0.05.
            const double depth = character == 3   ? std::min (1.0, -e / 15.0) * 0.1
                                 : character == 1 ? std::min (1.0, -e / 18.0) * 0.1
                                 : character == 2 ? std::min (1.0, -e / 12.0) * 0.2
                                                  : 0.0;
            for (size_t c = 0; c < 2; ++c)
            {
                const double in = delayed.bands[c][b];
                double y = in * gain;
                if (character == 3)
                    y -= depth * y * std::abs (y) / (std::abs (y) + 1.0);
                else if (character != 0)
                {
                    auto& env = band.envelope[c];
                    // env follows the mean of the square, and subtracting it below keeps the
                    // squared term from adding a constant offset.
                    env += (y * y - env) * characterCoefficient;
                    y += depth * (y * y - env);
                }
                // The holds are taken before the solo test, so bands muted by another band's solo
                // still show their levels.
                band.inputHold = std::max (band.inputHold, std::abs (in));
                band.outputHold = std::max (band.outputHold, std::abs (y));
                if (heard)
                {
                    wet[c] += y;
                    // The dry part of the mix is the sum of the split bands, not the stored input,
                    // so it has the same phase as the wet part and follows solo too.
                    dry[c] += in;
                }
            }
        }

        const double outGain = outputGain (outputSmoothed);
        for (int c = 0; c < numChannels; ++c)
        {
            const auto channel = (size_t) c;
            // Bypass returns the delayed input without mix or output gain, so the latency stays
            // the same when it is switched.
            const double out =
                current.bypass ? delayed.dry[channel]
                               : ((1.0 - mixSmoothed) * dry[channel] + mixSmoothed * wet[channel]) * outGain;
            main[c][start + i] = (float) out;
            outputHold[channel] = std::max (outputHold[channel] * meterDecay, std::abs (out));
        }
        endOfSample();
    }
}
double MultibandEngine::makeupTarget (const BandSettings& b, bool autoMakeup, bool upward) noexcept
{
    // At a ratio of 2.5, a softKnee result of 24 dB gives 0.6 x 24 = 14.4 dB of makeup, limited by
    // the band's range and by 24 dB.
    const double slope = 1.0 - 1.0 / b.ratio;
    return autoMakeup && !upward
               ? std::min ({ 24.0, b.range, slope * dsp::dynamics::softKnee (-b.threshold, b.knee) })
               : 0.0;
}

double MultibandEngine::gainFor (const BandSettings& b, bool upward, double slope, double over) noexcept
{
    // With 10 dB over and a ratio of 2.5, downward gives -6 dB and upward 1.5 x 10 = 15 dB, each
    // limited by the range.
    return upward ? std::min ({ 24.0, b.range, (b.ratio - 1.0) * over }) : -std::min (slope * over, b.range);
}

double MultibandEngine::staticOutputDb (const BandSettings& b, bool autoMakeup, bool upward,
                                        double inputDb) noexcept
{
    if (b.bypass)
        return inputDb;
    // Uses the same gainFor and makeupTarget as the audio path, but without attack, release,
    // linking or mix. When softKnee gives 12 dB over at a ratio of 2.5, an input of -12 dB comes
    // out at -19.2 before gain and makeup.
    const double over = dsp::dynamics::softKnee (inputDb - b.threshold, b.knee);
    return inputDb + gainFor (b, upward, 1.0 - 1.0 / b.ratio, over) + b.gain +
           makeupTarget (b, autoMakeup, upward);
}
} // namespace corvane::multiband
