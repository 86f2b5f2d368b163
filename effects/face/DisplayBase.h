#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::drawing
{
/** The base of a face's custom displays (echo pictures, meters): the processor it reads, the
    scene display's "bounds" and "fontSize". It ignores the mouse; derived displays override
    paint. Message thread. */
class DisplayBase : public juce::Component
{
public:
    DisplayBase (juce::AudioProcessor& processor, const juce::var& displayNode);
    ~DisplayBase() override;

    /** True for a display the editor repaints when the processor's peaks change. */
    virtual bool followsMeters() const;

    juce::AudioProcessor& processor;
    juce::Rectangle<float> sceneBounds; ///< design units
    float fontSize = 0.0f;
};
} // namespace corvane::drawing
