// A generated 1536 × 1024 face of 300 layers (surfaces, some shadowed, and vector marks) with a
// variant group, painted at the editors' default scale: in full, and again with only a 100 × 40
// meter rectangle in the repaint mask, beside a plain fill of the same rectangle. The masked
// repaint should cost under a tenth of the full one.
#include "effects/shared/drawing/FaceRoutines.h"
#include "plugin/drawing/PaintMask.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace corvane;

// Both sides of the editor give this ratio, 1050 / 1536 and 700 / 1024, and a float holds it
// exactly (175 / 256), so the scaled face fills the image.
constexpr float faceScale = 0.68359375f;
constexpr int editorWidth = 1050, editorHeight = 700;
// In face units this spans about x 1170 to 1317 and y 439 to 497, so it meets the boxes of columns
// 15 to 17 in rows 6 and 7.
const juce::Rectangle<int> meter { 800, 300, 100, 40 }; // editor pixels

juce::var rgba (int r, int g, int b, int a)
{
    auto* ink = new juce::DynamicObject();
    ink->setProperty ("rgba", juce::Array<juce::var> { r, g, b, a });
    return ink;
}

juce::var layerAt (int index)
{
    // Columns are 76 units apart and rows 68: index 299 lands in column 19, row 14, at (1448,
    // 956), and ends at (1516, 1016), still inside the face.
    const auto column = index % 20, row = index / 20;
    const juce::Rectangle<float> box ((float) column * 76.0f + 4.0f, (float) row * 68.0f + 4.0f, 68.0f,
                                      60.0f);
    auto* layer = new juce::DynamicObject();
    layer->setProperty ("bounds",
                        juce::Array<juce::var> { box.getX(), box.getY(), box.getWidth(), box.getHeight() });
    // One layer in three is a vector mark and returns before the shadow test, so of the 30
    // multiples of ten below 300 only 20 carry a shadow.
    if (index % 3 == 2)
    {
        auto* attributes = new juce::DynamicObject();
        attributes->setProperty ("d", "M 4 30 C 14 4 24 56 34 30 C 44 4 54 56 64 30");
        layer->setProperty ("kind", "vector");
        layer->setProperty ("tag", "path");
        layer->setProperty ("attributes", juce::var (attributes));
        layer->setProperty ("stroke", rgba (230, 200, 120, 255));
        layer->setProperty ("strokeWidth", 2);
        layer->setProperty ("transform", juce::Array<juce::var> { 1, 0, 0, 1, box.getX(), box.getY() });
        return layer;
    }
    layer->setProperty ("kind", "surface");
    layer->setProperty ("radius", 6);
    layer->setProperty ("background", rgba (40 + index % 100, 60, 80, 255));
    if (index % 10 == 0)
    {
        auto* shadow = new juce::DynamicObject();
        shadow->setProperty ("y", 3);
        shadow->setProperty ("blur", 8);
        shadow->setProperty ("ink", rgba (0, 0, 0, 140));
        layer->setProperty ("shadows", juce::Array<juce::var> { juce::var (shadow) });
    }
    return layer;
}

const juce::var& face()
{
    static const juce::var made = []
    {
        juce::Array<juce::var> layers;
        for (int i = 0; i < 300; ++i)
            layers.add (layerAt (i));
        auto* variant = new juce::DynamicObject();
        // These copies of layers 0 and 1 stand in for the two base layers inside the group's
        // rectangle, so 300 layers are still drawn. Layer 2 runs from x 156 to 224, past the
        // group's right edge, and stays a base layer.
        variant->setProperty ("layers", juce::Array<juce::var> { layerAt (0), layerAt (1) });
        auto* group = new juce::DynamicObject();
        group->setProperty ("rect", juce::Array<juce::var> { 0, 0, 160, 70 });
        group->setProperty ("variants", juce::Array<juce::var> { juce::var (variant) });
        auto* variants = new juce::DynamicObject();
        variants->setProperty ("cat", juce::var (group));
        auto* description = new juce::DynamicObject();
        description->setProperty ("layers", layers);
        description->setProperty ("variants", juce::var (variants));
        return juce::var (description);
    }();
    return made;
}

/** One editor paint pass clipped to clip: the mask from the clip, then the face's layers. */
struct Pass
{
    explicit Pass (juce::Rectangle<int> clip)
        : image (juce::Image::ARGB, editorWidth, editorHeight, true)
        , g (image)
    {
        // The order matters: the clip is in editor pixels, so it comes before the scale, and the
        // mask is made from the clip, so it comes after it.
        g.reduceClipRegion (clip);
        mask.setUp (g, editorWidth, editorHeight, {}, faceScale);
        g.addTransform (juce::AffineTransform::scale (faceScale));
    }

    void paint()
    {
        const drawing::PaintMask::Scope masked (&mask);
        // The empty state selects variant 0, and the empty painter falls back to paintSceneLayer.
        drawing::paintVariantLayers (g, face(), {}, {}, 0.0f);
    }

    juce::Image image;
    juce::Graphics g;
    drawing::PaintMask mask;
};

void FullFacePaint (benchmark::State& state)
{
    Pass pass ({ 0, 0, editorWidth, editorHeight });
    // This untimed first paint builds the static face, so the loop measures painting alone.
    pass.paint();
    for (auto _ : state)
        pass.paint();
}

void MaskedMeterRepaint (benchmark::State& state)
{
    Pass pass (meter);
    pass.paint();
    for (auto _ : state)
        pass.paint();
}

void PlainFillOfTheMeterRectangle (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, editorWidth, editorHeight, true);
    juce::Graphics g (image);
    // No scale is set here, because meter is already in pixels.
    g.reduceClipRegion (meter);
    g.setColour (juce::Colours::darkgrey);
    for (auto _ : state)
        g.fillRect (meter);
}
} // namespace

BENCHMARK (FullFacePaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (MaskedMeterRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (PlainFillOfTheMeterRectangle)->Unit (benchmark::kMicrosecond);
