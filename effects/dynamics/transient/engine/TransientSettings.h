#pragma once

namespace corvane::transient
{
/** What the engine takes from the parameters for one block, in real units; the engine sanitises
    every field. */
struct TransientSettings
{
    double attackDb = 0.0;  ///< gain at a full attack share
    double sustainDb = 0.0; ///< gain at a full sustain share
    double outputDb = 0.0;
    bool bypass = false;
    double sensitivityDb = 0.0;
    double mix = 1.0; ///< share of the processed signal, 0 … 1
    int mode = 0;     ///< 0 Precise, 1 Smooth, 2 Punch
    double attackTimeMs = 10.0;
    double sustainTimeMs = 120.0;
    int listen = 0; ///< 0 off, 1 the attack share alone, 2 the sustain share alone
};
} // namespace corvane::transient
