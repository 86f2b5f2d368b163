#pragma once

#include "instrument/melodic/Engine.h"
#include "sampler/packs/Instrument.h"

#include <string>

namespace corvane::melodic
{
/** The reader's options for a melodic face: the "keyboard" view, the engine's capacity, slot and
    articulation names, product id and memory budget. */
sampler::ProductProfile loadOptionsFor (const EngineSettings& settings);

/** Reads a pack folder, checks it against the face and prepares a sampler for it. Throws with the
    text the instrument shows as its status ("Cannot load <folder>: …", the face sentences, the
    sampler's). Never on the audio thread. */
LoadedPack loadInstrument (const EngineSettings& settings, const std::string& packFolder, double sampleRate,
                           int blockSize);

/** Maps the instrument's sources onto face slots, checks that a melodic face can play it and
    prepares its sampler (64 voices); consumes the instrument. Throws std::runtime_error with the
    face's sentences and lets the sampler's own errors through. */
LoadedPack checkFace (const EngineSettings& settings, sampler::Instrument instrument, double sampleRate,
                      int blockSize);
} // namespace corvane::melodic
