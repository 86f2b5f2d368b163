#pragma once

#include "effects/face/FaceLayers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace corvane::tape
{
/** Which look each segmented control and switch of the face shows, in the order the painter
    tries their replacement layers: input character, saturation mode, bias mode, noise type,
    oversampling (1 while oversampled), auto gain (1 while on). */
struct FaceModes
{
    int character = 0, saturation = 0, bias = 1, noise = 0, oversampling = 1, autoGain = 0;
};

/** The modes as the face's variant keys "char", "sat", "bias", "noise", "ovs" and "auto", in that
    order. */
std::vector<drawing::VariantKey> modeKeys (const FaceModes& modes);

/** Paints the current face's "layers" in face units: each layer with bounds only where they, grown
    by 80, touch the paint mask, clipped to that margin; "mixAlt" gives layers their other mix look
    (mixState 1 fully wet, -1 fully dry, 0 between) and a matching replacement under "variants"
    wins over it; then the face sliders' thumbs at sliderFraction. Answers the layers painted. */
int paintFaceLayers (juce::Graphics& g, int mixState, const FaceModes& modes, float sliderFraction);

/** Draws each of the face's "sliders" as its thumb: "thumbWidth" × "thumbHeight" with round ends,
    in its "ink", centred on the strip at fraction (0 to 1) of its travel. */
void paintFaceSliders (juce::Graphics& g, float fraction);
} // namespace corvane::tape
