/*
 * Filters, compresses and saturates a stereo block in place, in chunks no longer than the dry
 * buffers. setParameters stores the settings and flips the stages' switches; process then moves
 * each stage's mix towards its switch sample by sample, so a fade can run on across chunks and
 * calls. prepare has to come before process, because it sizes the dry buffers and derives the fade
 * step from the sample rate.
 */
#include "instruments/qdrums/KitBus.h"

#include <algorithm>
#include <cmath>

namespace corvane::drums
{
// Compares the numbers exactly, so the smallest change counts as new settings in setParameters.
bool BusSettings::operator== (const BusSettings& o) const
{
    bool same = eqOn == o.eqOn && compOn == o.compOn && satOn == o.satOn;
    for (std::size_t b = 0; b < bands.size(); ++b)
        same = same && bands[b].frequency == o.bands[b].frequency && bands[b].gain == o.bands[b].gain &&
               bands[b].q == o.bands[b].q;
    return same && threshold == o.threshold && ratio == o.ratio && attack == o.attack &&
           release == o.release && makeup == o.makeup && drive == o.drive && mix == o.mix &&
           output == o.output;
}

void KitBus::prepare (double sampleRate, std::uint64_t maximumBlock)
{
    chunkSize = maximumBlock < 2 ? 1 : maximumBlock;
    dryLeft.assign (chunkSize, 0.0f);
    dryRight.assign (chunkSize, 0.0f);
    // At 48000 Hz the step is 1/480, so 480 samples carry a mix from 0 to 1. The floor of 8000
    // keeps the divisor positive for a rate of 0.
    fadeStep = 1.0 / (std::max (sampleRate, 8000.0) * 0.01);
    eq.prepare (sampleRate, (int) chunkSize);
    compressor.prepare (sampleRate);
    saturator.prepare (sampleRate);
    // Cleared so that the stored settings, compared with themselves, are not taken for a repeat
    // and do reach the newly prepared engines.
    prepared = false;
    setParameters (settings);
    prepared = true;
    eq.setBandEnabled (2, false);
    eq.setBandEnabled (4, false);
    for (int band = 0; band < dsp::EqEngine::bandCount; ++band)
        eq.snapBand (band);
    reset();
}

void KitBus::setParameters (const BusSettings& s)
{
    if (prepared && s == settings)
        return;
    settings = s;
    eqSwitch.on = s.eqOn;
    compSwitch.on = s.compOn;
    satSwitch.on = s.satOn;
    for (std::size_t b = 0; b < engineBands.size(); ++b)
    {
        const int band = engineBands[b];
        eq.setBandEnabled (band, true);
        eq.setLogFrequency (band, s.bands[b].frequency);
        eq.setBandGain (band, s.bands[b].gain);
        eq.setBandQ (band, s.bands[b].q);
    }
    eq.setBandEnabled (2, false);
    eq.setBandEnabled (4, false);

    // Starts from the engine's current parameters, so fields not assigned below keep their values.
    auto parameters = compressor.parameters();
    parameters.mode = dsp::CompressorEngine::compressorMode;
    parameters.model = dsp::CompressorEngine::cleanModel;
    parameters.threshold = s.threshold;
    parameters.ratio = s.ratio;
    parameters.attack = s.attack;
    parameters.release = s.release;
    parameters.makeup = s.makeup;
    compressor.setParameters (parameters);

    saturator.setParameters (s.drive, s.mix, s.output);
}

// k must not exceed chunkSize, the length of the dry buffers. The dry copy is taken before run
// because run overwrites its input.
template <typename Run>
void KitBus::stage (Switch& s, float* left, float* right, int k, Run&& run)
{
    if (s.on && s.mix >= 1.0)
    {
        run (left, right, k);
        return;
    }
    if (!s.on && s.mix <= 0.0)
        return;
    std::copy_n (left, k, dryLeft.data());
    std::copy_n (right, k, dryRight.data());
    run (left, right, k);
    const double target = s.on ? 1.0 : 0.0;
    for (int i = 0; i < k; ++i)
    {
        // Stepped before use: after switching on at 48000 Hz the first sample is 1/480 wet and the
        // 480th fully wet. A switch flipped in mid-fade turns round from the present mix without a
        // jump.
        s.mix = s.on ? std::min (target, s.mix + fadeStep) : std::max (target, s.mix - fadeStep);
        // The steps' sum misses the end by a rounding error; the fade still lasts its 10 ms.
        if (std::abs (target - s.mix) < fadeStep * 1e-6)
            s.mix = target;
        const auto m = (float) s.mix;
        left[i] = dryLeft[(std::size_t) i] + (left[i] - dryLeft[(std::size_t) i]) * m;
        right[i] = dryRight[(std::size_t) i] + (right[i] - dryRight[(std::size_t) i]) * m;
    }
}

void KitBus::process (float* left, float* right, int n)
{
    if (!eqSwitch.on && !compSwitch.on && !satSwitch.on && eqSwitch.mix <= 0.0 && compSwitch.mix <= 0.0 &&
        satSwitch.mix <= 0.0)
        return;
    for (int done = 0; done < n;)
    {
        // With a chunkSize of 512, 1200 samples run as 512, 512 and 176.
        const int k = (int) std::min<std::uint64_t> ((std::uint64_t) (n - done), chunkSize);
        float* l = left + done;
        float* r = right + done;
        stage (eqSwitch, l, r, k,
               [this] (float* a, float* b, int count)
               {
                   float* channels[2] = { a, b };
                   eq.processBlock (channels, 2, count);
               });
        stage (compSwitch, l, r, k,
               [this] (float* a, float* b, int count)
               {
                   float* channels[2] = { a, b };
                   compressor.process (channels, 2, (std::uint64_t) count, nullptr, 0);
               });
        stage (satSwitch, l, r, k,
               [this] (float* a, float* b, int count) { saturator.process (a, b, count, false); });
        done += k;
    }
}

void KitBus::reset()
{
    eq.reset();
    compressor.reset();
    saturator.reset();
    // Jumps to the end of any fade, so after a reset a stage that is switched on starts fully wet.
    for (auto* s : { &eqSwitch, &compSwitch, &satSwitch })
        s->mix = s->on ? 1.0 : 0.0;
}
} // namespace corvane::drums
