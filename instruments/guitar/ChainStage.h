#pragma once

#include "instruments/guitar/EngineSettings.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace corvane::guitar
{
/** What the guitar processor asks of its effect chain: prepared and reset with the processor, the
    settings once per block, the rendered audio in chunks, and cabinet and room impulses chosen by
    index. selectImpulses loads files, so it runs on the message thread's timer, or on the
    rendering thread offline; the processor never calls it from two threads at once. */
class ChainStage
{
public:
    virtual ~ChainStage() = default;

    virtual void prepare (double sampleRate, int maximumBlock) = 0;
    virtual void reset() = 0;
    /** Audio thread, before the block's first chunk. */
    virtual void applySettings (const EngineSettings& settings) = 0;
    /** Audio thread; right is null for a mono output. */
    virtual void process (float* left, float* right, int length) = 0;
    /** Loads the impulses of the cabinet and room indices, or keeps them when they are loaded. */
    virtual void selectImpulses (int cab, int room) = 0;
    /** Takes up impulses written but not yet picked up, as the audio thread does when it next
        filters; called only while the audio thread stands still (prepare, an offline block). */
    virtual void takeUpImpulses() {}
    /** Reads the impulse libraries from the factory-library roots, in their order. */
    virtual void loadLibraries (const std::vector<juce::File>& roots) = 0;
};
} // namespace corvane::guitar
