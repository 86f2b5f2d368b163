#pragma once

#include <algorithm>
#include <cmath>

namespace corvane::dsp::dynamics
{
/** The quadratic soft knee of Giannoulis, Massberg and Reiss, "Digital Dynamic Range Compressor
    Design" (JAES 2012): the part of `over` (dB above the threshold) that is compressed. */
inline double softKnee (double over, double width)
{
    if (width <= 0.0)
        return std::max (0.0, over);
    if (over <= -width * 0.5)
        return 0.0;
    if (over >= width * 0.5)
        return over;
    const double into = over + width * 0.5;
    return into * into / (2.0 * width);
}

/** 20 log10, floored at -120 dB. */
inline double levelToDb (double level)
{
    // log10 (x) as ln (x) / ln (10): one cheaper transcendental per sample.
    constexpr double dbPerNeper = 8.685889638065035; // 20 / ln (10)
    return dbPerNeper * std::log (std::max (level, 1e-6));
}

inline double dbToGain (double db)
{
    constexpr double nepersPerDb = 0.11512925464970229; // ln (10) / 20
    return std::exp (db * nepersPerDb);
}

inline double finiteOrZero (double value)
{
    return std::isfinite (value) ? value : 0.0;
}

/** A sample rate that is not finite becomes 48000 Hz; any other is held to 8000..384000 Hz. */
inline double sanitiseSampleRate (double rate)
{
    return std::isfinite (rate) ? std::clamp (rate, 8000.0, 384000.0) : 48000.0;
}

/** The engine value for a setting that is not finite; others are held to their range. */
inline double sanitise (double value, double low, double high, double engineValue)
{
    return std::isfinite (value) ? std::clamp (value, low, high) : engineValue;
}
} // namespace corvane::dsp::dynamics
