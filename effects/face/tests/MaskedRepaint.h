#pragma once

#include "effects/face/tests/LayeredFace.h"

namespace corvane::drawing::facetest
{
/** An editor's paint pass over the layered face: a 1050 × 700 editor showing the canvas at
    0.68359375, clipped to a canvas area (the whole editor when it is empty), with the paint mask
    set up from that clip and installed while the face paints. */
class MaskedRepaint
{
public:
    static constexpr int editorWidth = 1050, editorHeight = 700;

    MaskedRepaint (LayeredFace& faceToPaint, juce::Rectangle<int> canvasArea)
        : face (faceToPaint)
        , area (canvasArea)
    {
    }

    /** One paint pass; answers the slot layers painted. */
    int paint()
    {
        return masked ([this] (juce::Graphics& g) { return face.paint (g); });
    }

    /** The static layers painted straight, as a face without a cache does; answers how many. */
    int paintStaticLayers()
    {
        return masked ([this] (juce::Graphics& g) { return paintFaceLayers (g, face.pass (0, 0, 0)); });
    }

    /** The baseline: every bounded layer's rectangle filled plainly. */
    void fillLayerRectangles()
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (LayeredFace::scale));
        if (const auto* layers = faceValue()["layers"].getArray())
            for (const auto& layer : *layers)
            {
                g.setColour (juce::Colours::grey);
                g.fillRect (readRect (layer["bounds"]));
            }
    }

    /** The baseline of a meter repaint: its area and both meters filled plainly. */
    void fillMeterRectangles()
    {
        juce::Graphics g (image);
        clip (g);
        g.addTransform (juce::AffineTransform::scale (LayeredFace::scale));
        g.setColour (juce::Colours::grey);
        g.fillRect (area);
        for (int i = 0; i < 2; ++i)
        {
            g.setColour (juce::Colours::red);
            g.fillRect (LayeredFace::meter (i));
        }
    }

    LayeredFace& face;
    juce::Rectangle<int> area;
    PaintMask mask;
    juce::Image image { juce::Image::ARGB, editorWidth, editorHeight, true };

private:
    template <typename Painter>
    int masked (Painter&& painter)
    {
        juce::Graphics g (image);
        clip (g);
        mask.setUp (g, editorWidth, editorHeight, {}, LayeredFace::scale);
        const PaintMask::Scope installed (&mask);
        g.addTransform (juce::AffineTransform::scale (LayeredFace::scale));
        return painter (g);
    }

    void clip (juce::Graphics& g) const
    {
        if (!area.isEmpty())
            g.reduceClipRegion (area.toFloat()
                                    .transformedBy (juce::AffineTransform::scale (LayeredFace::scale))
                                    .getSmallestIntegerContainer());
    }
};
} // namespace corvane::drawing::facetest
