#pragma once

#include "dsp/pitch/FastFft.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <vector>

namespace corvane::dsp::pitch_test
{
constexpr double twoPi = 6.283185307179586476925;

/** A sine of `period` samples (fractional periods allowed). */
inline std::vector<float> sine (double period, std::size_t length, double amplitude = 0.5, double phase = 0.0)
{
    std::vector<float> samples (length);
    for (std::size_t i = 0; i < length; ++i)
        samples[i] = (float) (amplitude * std::sin (twoPi * (double) i / period + phase));
    return samples;
}

/** A sawtooth of `period` samples, its harmonics at 1/k up to a sixth of the sample rate (8 kHz at
    48 kHz), as a voice or an instrument brings them. A full-band one's corners turn the difference
    function's troughs into a V that a parabola fits only to about 0.15 of a sample. */
inline std::vector<float> sawtooth (double period, std::size_t length, double amplitude = 0.5)
{
    std::vector<float> samples (length);
    const auto harmonics = std::max (1, (int) std::floor (period / 6.0));
    for (std::size_t i = 0; i < length; ++i)
    {
        double sum = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            sum += std::sin (twoPi * k * (double) i / period) / k;
        samples[i] = (float) (amplitude * 2.0 / M_PI * sum);
    }
    return samples;
}

/** Sine segments of the given frequencies, each `seconds` long, made by sox as raw 32-bit floats. */
inline std::vector<float> soxToneSequence (const std::vector<double>& frequencies, double seconds,
                                           int sampleRate)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("pitch-tones", ".raw");
    juce::StringArray command { "sox",
                                "-n",
                                "-r",
                                juce::String (sampleRate),
                                "-c",
                                "1",
                                "-b",
                                "32",
                                "-e",
                                "floating-point",
                                "-t",
                                "raw",
                                file.getFullPathName() };
    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        if (i > 0)
            command.add (":");
        command.addArray (
            { "synth", juce::String (seconds), "sine", juce::String (frequencies[i]), "gain", "-6" });
    }
    juce::ChildProcess sox;
    if (!sox.start (command) || !sox.waitForProcessToFinish (60000) || sox.getExitCode() != 0)
    {
        ADD_FAILURE() << "sox did not make the tone sequence";
        return {};
    }
    std::vector<float> samples ((std::size_t) (file.getSize() / (juce::int64) sizeof (float)));
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    in.read (reinterpret_cast<char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
    file.deleteFile();
    return samples;
}

/** The frequency of the largest Hann-windowed FFT bin of `samples` from `start`, `points` long
    (a power of two), refined by the parabola through its neighbours' magnitudes. */
inline double peakFrequency (const std::vector<float>& samples, std::size_t start, std::size_t points,
                             double sampleRate)
{
    FastFft fft;
    fft.prepare (points);
    std::vector<FastFft::Complex> spectrum (points);
    for (std::size_t i = 0; i < points; ++i)
        spectrum[i] = samples[start + i] * (0.5 - 0.5 * std::cos (twoPi * (double) i / (double) points));
    fft.transform (spectrum.data(), points, false);
    std::size_t peak = 1;
    for (std::size_t k = 1; k < points / 2; ++k)
        if (std::abs (spectrum[k]) > std::abs (spectrum[peak]))
            peak = k;
    const double a = std::abs (spectrum[peak - 1]), b = std::abs (spectrum[peak]),
                 c = std::abs (spectrum[peak + 1]);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return ((double) peak + offset) * sampleRate / (double) points;
}

/** RMS of samples[start ... start + count). */
inline double rms (const std::vector<float>& samples, std::size_t start, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = start; i < start + count; ++i)
        sum += (double) samples[i] * samples[i];
    return std::sqrt (sum / (double) count);
}
} // namespace corvane::dsp::pitch_test
