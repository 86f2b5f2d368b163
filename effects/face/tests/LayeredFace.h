/*
 * Builds a complete synthetic face as JSON text, installs it as a resource and paints it as a
 * canvas would. The static box functions are the one source of geometry: layers(), variants() and
 * section() write them into the JSON, and tests use the same boxes to find their pixels. A face
 * has to be installed before paint(), which looks up the knob and the texts in it. pass() turns a
 * state of three keys into a layer pass whose slot painter draws from this object's parameters and
 * levels; paint() runs that pass and adds the knob and the texts on top.
 */
#pragma once

#include "effects/face/FaceControlParts.h"
#include "effects/face/FaceLayers.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceValue.h"
#include "effects/face/tests/FaceResources.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/StaticLayerCache.h"
#include "plugin/tests/TestProduct.h"

#include <string>
#include <vector>

namespace corvane::drawing::facetest
{
// Channels are written as whole numbers from 0 to 255 with alpha last, while the hex constants
// below put alpha first: 0xffff3030 becomes [255, 48, 48, 255].
inline std::string rgba (juce::Colour c)
{
    return "{\"rgba\": [" + std::to_string (c.getRed()) + ", " + std::to_string (c.getGreen()) + ", " +
           std::to_string (c.getBlue()) + ", " + std::to_string (c.getAlpha()) + "]}";
}

// std::to_string writes a float with six decimals, so 60 becomes 60.000000, which JSON reads as
// the same number.
inline std::string bounds (juce::Rectangle<float> r)
{
    return "[" + std::to_string (r.getX()) + ", " + std::to_string (r.getY()) + ", " +
           std::to_string (r.getWidth()) + ", " + std::to_string (r.getHeight()) + "]";
}

// The background is a finished JSON object, either from rgba() or naming a theme role. The extra
// text is pasted straight behind it, so it has to begin with a comma or be empty.
inline std::string surfaceLayer (juce::Rectangle<float> r, const std::string& background,
                                 const std::string& extra = {})
{
    return "{\"kind\": \"surface\", \"bounds\": " + bounds (r) +
           ", \"radius\": 8, \"background\": " + background + extra + "}";
}

// A digit at the end of the name is the index that the slot painter in pass() draws, so slider1
// stands for slider (1).
inline std::string slotLayer (const std::string& name, juce::Rectangle<float> r)
{
    return "{\"kind\": \"slot\", \"name\": \"" + name + "\", \"bounds\": " + bounds (r) + "}";
}

/** A face of every layer kind on a 1536 × 1024 canvas in three themes, with the Shimmer's three
    variant keys. Layers by index: 0 the whole panel (theme role "--panel"), 1 a header with a
    shadow, 2 to 5 four algorithm buttons, 6 to 9 their icons (paths), 10 a logo (art), 11 a dot
    (circle), 12 the toggle's control, 13 its thumb, 14 the compare-B button, 15 the graph slot,
    16 and 17 the slider slots, 18 the meter panel, 19 and 20 the meter slots, 21 a layer of an
    unknown kind and 22 an unbounded line. */
struct LayeredFace
{
    // The scale takes the canvas to whole pixels: 1536 * 0.68359375 = 1050 and 1024 * 0.68359375 =
    // 700.
    static constexpr float width = 1536.0f, height = 1024.0f, scale = 0.68359375f;
    // Has to equal the number of entries pushed in layers(), the unknown kind and the unbounded
    // line included.
    static constexpr int layerCount = 23;

    // The colours lie far enough apart for one pixel to tell which variant was painted: the second
    // button is grey at rest, highlight under algorithm 2 and selected under ab 1. Grey also
    // serves as the knob's body and the slider thumb's fill.
    static inline const juce::Colour grey { 0xff606060 }, highlight { 0xffff00ff }, icon { 0xff202020 },
        thumb { 0xffffffff }, off { 0xff0000ff }, selected { 0xff00ffff }, fill { 0xffff3030 },
        well { 0xff101010 }, accent { 0xff30c030 }, track { 0xff404040 }, pointer { 0xffffff00 };

    // Buttons are 130 wide at steps of 150, which leaves gaps of 20. They start at 60, 210, 360
    // and 510, and the last one ends at 640, short of the toggle at 700.
    static juce::Rectangle<float> button (int i)
    {
        return { 60.0f + (float) i * 150.0f, 200.0f, 130.0f, 60.0f };
    }
    static juce::Rectangle<float> toggleControl() { return { 700.0f, 200.0f, 120.0f, 56.0f }; }
    // The thumb sits 6 inside the control at the left, top and bottom. The 64 added in variants()
    // leaves the same 6 at the right: 770 + 44 = 814 against 820.
    static juce::Rectangle<float> toggleThumb() { return { 706.0f, 206.0f, 44.0f, 44.0f }; }
    static juce::Rectangle<float> compareB() { return { 900.0f, 200.0f, 130.0f, 60.0f }; }
    static juce::Rectangle<float> graph() { return { 60.0f, 320.0f, 800.0f, 400.0f }; }
    static juce::Rectangle<float> slider (int i)
    {
        return { 60.0f + (float) i * 240.0f, 800.0f, 166.0f, 13.0f };
    }
    static juce::Rectangle<float> meterPanel() { return { 1380.0f, 300.0f, 120.0f, 500.0f }; }
    // The two meters run from x 1400 to 1430 and from 1450 to 1480, inside the meter panel's 1380
    // to 1500, so the panel shows around and between them.
    static juce::Rectangle<float> meter (int i)
    {
        return { 1400.0f + (float) i * 50.0f, 320.0f, 30.0f, 460.0f };
    }
    // Ring and body share the centre (1000, 390) with radii of 50 and 39, which leaves 11 pixels
    // between their edges. The knob is not among the layers; paint() draws it separately.
    static juce::Rectangle<float> knobRing() { return { 950.0f, 340.0f, 100.0f, 100.0f }; }
    static juce::Rectangle<float> knobBody() { return { 961.0f, 351.0f, 78.0f, 78.0f }; }

    // The path starts at its own origin and the transform moves it into place, so bounds and
    // translation must agree. Reducing a 130 by 60 button by 45 and 20 on each side leaves the
    // path's 40 by 20, and for button 1 both start at (255, 220).
    static std::string iconLayer (int i, juce::Colour c)
    {
        const auto b = button (i);
        return "{\"kind\": \"vector\", \"tag\": \"path\", \"bounds\": " + bounds (b.reduced (45.0f, 20.0f)) +
               ", \"attributes\": {\"d\": \"M 0 0 L 40 0 L 40 20 L 0 20 Z\"}, \"transform\": [1, 0, 0, 1, " +
               std::to_string (b.getX() + 45.0f) + ", " + std::to_string (b.getY() + 20.0f) +
               "], \"fill\": " + rgba (c) + ", \"opacity\": 1}";
    }

    // Shared by the resting thumb and its moved variant, so that class, shadow and colour match
    // and the position is the one difference between them.
    static std::string thumbLayer (juce::Rectangle<float> r, juce::Colour c)
    {
        return "{\"kind\": \"surface\", \"class\": \"kit-toggle-thumb\", \"bounds\": " + bounds (r) +
               ", \"background\": " + rgba (c) +
               ", \"shadows\": [{\"ink\": {\"rgba\": [0, 0, 0, 120]}, \"y\": 2, \"blur\": 6}]}";
    }

    static std::string layers()
    {
        // The place in this list is the layer's index, and variants() names layers by that number.
        // Inserting an entry shifts all the later ones, so variants(), layerCount and the struct's
        // comment then have to change as well.
        std::vector<std::string> list;
        list.push_back (surfaceLayer ({ 0.0f, 0.0f, width, height }, "{\"role\": \"--panel\"}"));
        list.push_back (surfaceLayer ({ 40.0f, 40.0f, 1456.0f, 120.0f }, rgba (juce::Colour (0xff303840)),
                                      ", \"shadows\": [{\"ink\": {\"rgba\": [0, 0, 0, 140]}, \"y\": 4, "
                                      "\"blur\": 12}]"));
        // Two loops rather than one, because all the buttons come before all the icons: button i
        // is layer 2 + i and its icon is layer 6 + i.
        for (int i = 0; i < 4; ++i)
            list.push_back (surfaceLayer (button (i), rgba (grey)));
        for (int i = 0; i < 4; ++i)
            list.push_back (iconLayer (i, icon));
        list.push_back ("{\"kind\": \"art\", \"file\": \"logo.svg\", \"bounds\": [1300, 60, 160, 80]}");
        list.push_back ("{\"kind\": \"vector\", \"tag\": \"circle\", \"bounds\": [1200, 80, 40, 40], "
                        "\"attributes\": {\"cx\": \"1220\", \"cy\": \"100\", \"r\": \"20\"}, \"fill\": " +
                        rgba (thumb) + ", \"opacity\": 1}");
        list.push_back ("{\"kind\": \"surface\", \"class\": \"kit-toggle-control\", \"bounds\": " +
                        bounds (toggleControl()) + ", \"radius\": 28, \"background\": " + rgba (accent) +
                        "}");
        list.push_back (thumbLayer (toggleThumb(), thumb));
        list.push_back (surfaceLayer (compareB(), rgba (grey)));
        list.push_back (slotLayer ("graph", graph()));
        list.push_back (slotLayer ("slider0", slider (0)));
        list.push_back (slotLayer ("slider1", slider (1)));
        list.push_back (surfaceLayer (meterPanel(), rgba (juce::Colour (0xff283038))));
        list.push_back (slotLayer ("meter0", meter (0)));
        list.push_back (slotLayer ("meter1", meter (1)));
        list.push_back ("{\"kind\": \"blob\", \"bounds\": [0, 0, 100, 100]}");
        // The line carries no bounds, so its extent can be told only from its end points and
        // stroke width.
        list.push_back ("{\"kind\": \"vector\", \"tag\": \"line\", \"attributes\": {\"x1\": \"40\", \"y1\": "
                        "\"180\", \"x2\": \"1496\", \"y2\": \"180\"}, \"stroke\": " +
                        rgba (icon) + ", \"strokeWidth\": 2, \"opacity\": 1}");
        std::string joined;
        for (const auto& layer : list)
            joined += (joined.empty() ? "" : ", ") + layer;
        return "[" + joined + "]";
    }

    /** Algorithm 2 highlights the second button and its icon, modulation 1 draws the toggle off,
        ab 1 selects compare B and would also repaint the second button. */
    static std::string variants()
    {
        const auto moved = toggleThumb().translated (64.0f, 0.0f);
        // The nesting is key, value, layer index, replacement, and a replacement is a whole layer
        // with its own bounds, not a list of changes. Value 0 has no entry under any key, so the
        // state (0, 0, 0) shows the layers as they are. Layer 3 is claimed by both algorithm 2 and
        // ab 1, in different colours, so a state with both reveals which key wins.
        return "{\"algorithm\": {\"2\": {\"3\": " + surfaceLayer (button (1), rgba (highlight)) +
               ", \"7\": " + iconLayer (1, thumb) + "}}, \"modulation\": {\"1\": {\"12\": " +
               "{\"kind\": \"surface\", \"bounds\": " + bounds (toggleControl()) +
               ", \"radius\": 28, \"background\": " + rgba (off) + "}, \"13\": " + thumbLayer (moved, thumb) +
               "}}, \"ab\": {\"1\": {\"14\": " + surfaceLayer (compareB(), rgba (selected)) +
               ", \"3\": " + surfaceLayer (button (1), rgba (selected)) + "}}}";
    }

    static std::string section (const std::string& theme)
    {
        const auto ring = knobRing(), body = knobBody();
        // Slider and meter entries use the same box functions as their slot layers, so a painted
        // part lies where its slot is; change them in one place. Setting trackDisabled while
        // pointerDisabled stays null gives the knob both cases of a disabled style, one replaced
        // and one that falls back to the normal colour.
        return "\"" + theme + "\": {\"layers\": " + layers() + ", \"variants\": " + variants() +
               ", \"knobs\": [{\"ringBounds\": " + bounds (ring) + ", \"knobBounds\": " + bounds (body) +
               ", \"track\": " + rgba (track) + ", \"arc\": " + rgba (accent) +
               ", \"body\": {\"background\": " + rgba (grey) + "}, \"pointer\": " + rgba (pointer) +
               ", \"trackDisabled\": " + rgba (well) + ", \"pointerDisabled\": null, \"crosshair\": null}]" +
               ", \"sliderStyle\": {\"track\": " + rgba (track) + ", \"accent\": " + rgba (accent) +
               ", \"thumbBorder\": " + rgba (thumb) + ", \"thumbFill\": " + rgba (grey) +
               ", \"thumb\": 38, \"border\": 7}" +
               ", \"sliders\": [{\"id\": \"face.parameter.level.control\", "
               "\"bounds\": " +
               bounds (slider (0)) +
               "}, {\"id\": \"face.parameter.shape.control\", \"bounds\": " + bounds (slider (1)) + "}]" +
               ", \"meters\": [{\"bounds\": " + bounds (meter (0)) + ", \"fill\": " + rgba (fill) +
               ", \"well\": " + rgba (well) + "}, {\"bounds\": " + bounds (meter (1)) +
               ", \"fill\": " + rgba (fill) + ", \"well\": " + rgba (well) + "}]" +
               ", \"texts\": [{\"text\": \"Decay\", \"x\": 960, \"y\": 450, \"width\": 80, \"height\": 24, "
               "\"size\": 18, \"weight\": \"500\"}, {\"text\": \"Output\", \"x\": 1400, \"y\": 800, "
               "\"width\": "
               "80, \"height\": 24, \"size\": 18, \"weight\": \"500\"}]}";
    }

    /** Installs the face in the given themes, with its logo. */
    static void install (const std::vector<std::string>& themes = { "dark", "dorvik", "dorvik-dark" })
    {
        // A theme missing from the list gets no section at all. The art layer asks for logo.svg
        // and the resource is stored as logo_svg, so the two names have to change together.
        std::string sections;
        for (const auto& theme : themes)
            sections += (sections.empty() ? "" : ", ") + section (theme);
        installFace ({ { "paint_json", "{" + sections + "}" },
                       { "logo_svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                                     "<rect width=\"10\" height=\"10\" fill=\"#ffffff\"/></svg>" } },
                     { "paint_json" });
    }

    /** The layer pass of a state, slots drawn from the product and the two meter levels. */
    FaceLayerPass pass (int algorithm, int modulation, int ab)
    {
        FaceLayerPass made;
        made.keys = { { "algorithm", algorithm }, { "modulation", modulation }, { "ab", ab } };
        // The painter captures this object by pointer, so the returned pass must not outlive the
        // face. Parameters and levels are read when a slot is painted, not when the pass is made,
        // so a change in between shows.
        made.slotPainter = [this] (juce::Graphics& g, const juce::String& name, const juce::var&)
        {
            // This gives 1 for slider1 and 0 for a name without digits, such as graph. The clamp
            // below keeps the lookup inside the two levels whatever the number, and a slot with
            // any other name draws nothing.
            const auto number = name.getTrailingIntValue();
            if (name.startsWith ("meter"))
                paintSceneMeter (g, number, levels[(std::size_t) juce::jlimit (0, 1, number)]);
            else if (name.startsWith ("slider"))
                paintSceneSlider (g, number, processor.parameterState(), nullptr);
            else if (name == "graph")
            {
                g.setColour (juce::Colours::darkgrey);
                g.fillRect (graph());
            }
        };
        return made;
    }

    /** A canvas paint: the backdrop, the knob and the texts that need painting; answers the slot
        layers painted. */
    int paint (juce::Graphics& g, int algorithm = 0, int modulation = 0, int ab = 0)
    {
        // The backdrop has to go first: its layer 0 spans the whole canvas and would hide a knob
        // painted before it. The cache is a member, so it lives on between paints of the same
        // face.
        const auto slots = paintFaceBackdrop (g, pass (algorithm, modulation, ab), cache, { width, height });
        paintSceneKnob (g, 0, 0.5f, parse ("{\"width\": 4, \"height\": 31}"), false);
        // getArray() gives null when the face has no list of texts, and the loop is then skipped.
        if (const auto* texts = faceValue()["texts"].getArray())
            for (const auto& text : *texts)
                if (textNeedsPainting (g, text))
                {
                    g.setColour (juce::Colours::white);
                    // The box is 8 wider than the text's stated width, the same slack that
                    // sceneTextRect allows for, so a slightly wider font still has room. The
                    // closing 0 turns fitting off.
                    paintSymbolGlyph (g, text["text"].toString(),
                                      { readFloat (text["x"]), readFloat (text["y"]),
                                        readFloat (text["width"]) + 8.0f, readFloat (text["height"]) },
                                      fontFromSpecCached (text), juce::Justification::centredLeft, 0.0f);
                }
        return slots;
    }

    plugin::testing::TestProduct processor;
    plugin::StaticLayerCache cache;
    // Meter 0 gets 0 dB and meter 1 about -30 dB, so the first is full and the second half full,
    // and a mix-up of the two would show.
    std::array<float, 2> levels { 1.0f, 0.0316f };
};
} // namespace corvane::drawing::facetest
