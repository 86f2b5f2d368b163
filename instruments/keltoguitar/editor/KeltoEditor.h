#pragma once

#include "plugin/drawing/Scene.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::keltoguitar
{
class Processor;

/** The "keltoguitar.face" scene with its embedded pictures, parsed once. */
const drawing::Scene& keltoScene();

/** The embedded face files by resource name ("scene_json", "artleft_png", ...); an unknown or
    empty name gives null and size 0. */
const char* findFaceResource (const char* name, int& size);

/** The editor: the guitar face over the Kelto scene, its wheels and neck, and the settings page. */
juce::AudioProcessorEditor* createEditor (Processor& processor);
} // namespace corvane::keltoguitar
