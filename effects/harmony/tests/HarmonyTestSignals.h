#pragma once

#include "dsp/pitch/tests/PitchSignals.h"
#include "effects/harmony/HarmonyEngine.h"

#include <vector>

namespace corvane::harmony::test
{
constexpr double rate = 48000.0;
constexpr double e4 = 329.6275569128699;

/** The engine's settings with the voices switched on and one voice sounding. */
inline Engine::Settings oneVoice (int mode, double interval)
{
    Engine::Settings s;
    s.enabled = true;
    s.voices = 1;
    s.mode = mode;
    s.interval[0] = interval;
    return s;
}

/** An engine set up and prepared as the processor does it. */
inline void start (Engine& engine, Engine::Settings s, unsigned maxBlock = 512)
{
    engine.setSettings (s);
    engine.prepare (rate, maxBlock);
}

/** Renders a mono signal in place in blocks of `block`, setting the same settings before each. */
inline void render (Engine& engine, Engine::Settings s, std::vector<float>& left, std::vector<float>* right,
                    unsigned block)
{
    for (std::size_t at = 0; at < left.size(); at += block)
    {
        const auto n = (unsigned) std::min<std::size_t> (block, left.size() - at);
        engine.setSettings (s);
        engine.process (left.data() + at, right != nullptr ? right->data() + at : nullptr, n, false);
    }
}
} // namespace corvane::harmony::test
