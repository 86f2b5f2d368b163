// The 150 text nodes of a generated face for a 100 × 40 meter repaint: culling them against the
// repaint cell mask (drawing only those under the meter) beside drawing every one of them into the
// same clipped graphics. Culling should cost under 5 % of drawing.
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/Scene.h"
#include "plugin/drawing/TextCulling.h"

#include <benchmark/benchmark.h>

namespace corvane::drawing::testing
{
const char* faceTestResource (const char* name, int& size);
}

namespace
{
using namespace corvane::drawing;

struct Face
{
    Face()
    {
        editor.setBounds (0, 0, 1050, 700);
        canvas.setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (canvas);
        texts = themeOf (scene.root)["texts"];
    }

    const Scene scene = sceneFromResource (corvane::drawing::testing::faceTestResource, true);
    juce::Component editor, canvas;
    juce::var texts;
};

/** A repaint of the meter: the image graphics clipped to it, the mask filled as the editor would. */
struct MeterRepaint
{
    explicit MeterRepaint (Face& face)
        : g (image)
    {
        g.reduceClipRegion (meter);
        fillRepaintCellMask (g, face.editor);
    }

    const juce::Rectangle<int> meter { 940, 110, 100, 40 };
    juce::Image image { juce::Image::ARGB, 1050, 700, true };
    juce::Graphics g;
};

/** Runs draw (canvas, graphics, text) over every text node of the face in the meter repaint. */
template <typename Draw>
void drawEveryText (benchmark::State& state, Draw draw)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Face face;
    MeterRepaint repaint (face);
    for (auto _ : state)
        for (const auto& text : *face.texts.getArray())
            draw (face.canvas, repaint.g, text);
    state.SetItemsProcessed (state.iterations() * face.texts.size());
}

void CulledTexts (benchmark::State& state)
{
    drawEveryText (state, [] (const juce::Component& canvas, juce::Graphics& g, const juce::var& text)
                   { drawTextNode (canvas, g, text, {}, false, juce::Justification::centredLeft); });
}

void AllTextsDrawn (benchmark::State& state)
{
    drawEveryText (state, [] (const juce::Component&, juce::Graphics& g, const juce::var& text)
                   { paintSceneText (g, text, {}, false, juce::Justification::centredLeft); });
}
} // namespace

BENCHMARK (CulledTexts)->Unit (benchmark::kMicrosecond);
BENCHMARK (AllTextsDrawn)->Unit (benchmark::kMicrosecond);
