#pragma once

namespace corvane::gate
{
/** What the engine takes from the parameters for one block, in real units; the engine sanitises
    every field. */
struct GateSettings
{
    double threshold = -24.0;   ///< dB
    double hysteresis = 6.0;    ///< dB below the threshold at which an open gate closes
    double attack = 5.0;        ///< ms
    double hold = 50.0;         ///< ms
    double release = 150.0;     ///< ms
    double range = 60.0;        ///< dB of attenuation when closed
    double keyHighpass = 80.0;  ///< Hz
    double keyLowpass = 8000.0; ///< Hz
    bool keyFilterEnabled = true;
    bool lookaheadEnabled = false;
    double lookahead = 1.0; ///< ms
    double ratio = 2.0;     ///< expander
    int expander = 0;       ///< 1: downward expander instead of the gate
    int rms = 0;            ///< 1: RMS detection, else peak
    int channel = 0;        ///< 0 L+R (the louder), 1 L, 2 R

    bool operator== (const GateSettings& o) const noexcept
    {
        return threshold == o.threshold && hysteresis == o.hysteresis && attack == o.attack &&
               hold == o.hold && release == o.release && range == o.range && keyHighpass == o.keyHighpass &&
               keyLowpass == o.keyLowpass && keyFilterEnabled == o.keyFilterEnabled &&
               lookaheadEnabled == o.lookaheadEnabled && lookahead == o.lookahead && ratio == o.ratio &&
               expander == o.expander && rms == o.rms && channel == o.channel;
    }
    bool operator!= (const GateSettings& o) const noexcept { return !(*this == o); }
};
} // namespace corvane::gate
