#pragma once

#include "plugin/drawing/Scene.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace corvane::qguitar
{
class Processor;

/** The "qguitar.face" scene with its embedded pictures, parsed once. */
const drawing::Scene& qguitarScene();

/** The embedded face files by resource name ("scene_json", "qguitarsourcehollow_png", ...); an
    unknown or empty name gives null and size 0. */
const char* findFaceResource (const char* name, int& size);

/** A face display the editor paints itself (the source photo, meter, fret numbers and chord
    diagram); it takes no clicks. Message thread. */
class Painter : public juce::Component
{
public:
    using Paint = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

    Painter (const juce::String& id, Paint paintFunction);

    void paint (juce::Graphics& g) override;

private:
    Paint paintWith;
};

/** The editor: the guitar face over the qGuitar scene with its displays, the preset and page
    buttons and their menus, the effect rack (page 3) and the settings page (page 5). */
juce::AudioProcessorEditor* createEditor (Processor& processor);
} // namespace corvane::qguitar
