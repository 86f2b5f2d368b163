/*
 * Builds a small but complete scene in memory, so that drawing tests can rely on known colours and
 * positions. Small helpers write colours, borders, surfaces, texts and knobs as JSON; themeJson
 * joins them into one theme and faceJson wraps three themes into a document. faceResource hands
 * out that document and the pictures it names as bytes, and syntheticScene parses it once and
 * shares the result. The JSON is joined as plain strings with no escaping, so whatever is passed
 * to a helper must already be valid in its place. Positions and colours are what tests compare
 * against, so a change here can move their expected pixels.
 */
#pragma once

#include "design/tokens/Theme.h"
#include "plugin/drawing/Scene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <string>

namespace corvane::drawing::testing
{
/** The colours one theme of the synthetic face is drawn in. */
struct Palette
{
    // paletteFor fills these by position, so reordering them would swap colours without a compile
    // error.
    juce::Colour base, panel, text, accent;
};

inline Palette paletteFor (const std::string& themeId)
{
    if (themeId == "dorvik")
        return { juce::Colour (0xffeeeae3), juce::Colour (0xffd6d0c4), juce::Colour (0xff2a2f36),
                 juce::Colour (0xffc0392b) };
    if (themeId == "dorvik-dark")
        return { juce::Colour (0xff1e2933), juce::Colour (0xff2c3a46), juce::Colour (0xffd4dce5),
                 juce::Colour (0xff3fb8af) };
    // Every id other than the two above lands here, "dark" included, so a misspelt id yields this
    // palette and no failure.
    return { juce::Colour (0xff1e2b33), juce::Colour (0xff34424d), juce::Colour (0xffe6e9ec),
             juce::Colour (0xfff0a030) };
}

// Alpha is written as a byte like the other channels, not as a CSS fraction: opaque red becomes
// [255, 0, 0, 255].
inline std::string ink (juce::Colour c)
{
    return "{\"rgba\": [" + std::to_string (c.getRed()) + ", " + std::to_string (c.getGreen()) + ", " +
           std::to_string (c.getBlue()) + ", " + std::to_string (c.getAlpha()) + "], \"role\": \"\"}";
}

// Alpha is dropped, so a translucent colour comes out opaque.
inline std::string css (juce::Colour c)
{
    return "rgb(" + std::to_string (c.getRed()) + ", " + std::to_string (c.getGreen()) + ", " +
           std::to_string (c.getBlue()) + ")";
}

// Writes the same border four times, one for each side from the top clockwise. Surfaces with
// differing sides spell out their list instead.
inline std::string borders (float width, juce::Colour c)
{
    const auto one = "{\"width\": " + std::to_string (width) + ", \"ink\": " + ink (c) + "}";
    return "[" + one + ", " + one + ", " + one + ", " + one + "]";
}

inline std::string noBorders()
{
    return borders (0, juce::Colours::transparentBlack);
}

// rest is pasted after a comma, so it needs at least one member and must bring neither a leading
// comma nor the closing brace.
inline std::string surface (double order, const std::string& bounds, const std::string& rest)
{
    return "{\"kind\": \"surface\", \"order\": " + std::to_string (order) + ", \"bounds\": " + bounds + ", " +
           rest + "}";
}

// The box repeats x, y and width with a height of 16. extra comes last because callers use it to
// repeat "size", "weight" or "box", which counts on the parser letting the later member replace
// the earlier one. A quote or backslash in words would break the JSON.
inline std::string text (double order, const std::string& words, float x, float y, float width,
                         const Palette& p, const std::string& extra = "")
{
    return "{\"text\": \"" + words + "\", \"order\": " + std::to_string (order) +
           ", \"x\": " + std::to_string (x) + ", \"y\": " + std::to_string (y) +
           ", \"width\": " + std::to_string (width) + ", \"height\": 16, \"box\": [" + std::to_string (x) +
           ", " + std::to_string (y) + ", " + std::to_string (width) + ", 16], \"colour\": \"" +
           css (p.text) +
           "\", \"font\": \"\\\"Noto Sans\\\", sans-serif\", \"size\": 12, \"weight\": \"500\", \"spacing\": "
           "0" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

/** A knob record whose ring box is ring and whose body is an ellipse in the middle half of it. */
inline std::string knobRecord (const std::string& id, juce::Rectangle<float> ring, const Palette& p,
                               const std::string& extra = "")
{
    // A quarter of the width comes off every side: a 40 × 40 ring at (300, 40) gives a 20 × 20
    // body at (310, 50). The height is cut by the same amount, so the body is half the ring both
    // ways just for square rings.
    const auto body = ring.reduced (ring.getWidth() / 4);
    auto rect = [] (juce::Rectangle<float> r)
    {
        return "[" + std::to_string (r.getX()) + ", " + std::to_string (r.getY()) + ", " +
               std::to_string (r.getWidth()) + ", " + std::to_string (r.getHeight()) + "]";
    };
    return "{\"id\": \"" + id + "\", \"bounds\": " + rect (ring) + ", \"ringBounds\": " + rect (ring) +
           ", \"knobBounds\": " + rect (body) + ", \"trackWidth\": 8, \"track\": " + ink (p.panel) +
           ", \"arc\": {\"width\": 8, \"ink\": " + ink (p.accent) +
           "}, \"ticks\": [], \"body\": {\"background\": " + ink (p.panel.brighter (0.3f)) +
           ", \"radius\": 0, \"borders\": " + borders (1, p.text) +
           ", \"shadows\": []}, \"pointer\": {\"left\": 0, \"top\": 2, \"width\": 2, \"height\": 6, "
           "\"ink\": " +
           ink (p.text) + "}" + (extra.empty() ? "" : ", " + extra) + "}";
}

/** One theme of the face: every layer kind, texts, knobs, targets, tabs and an overlay. */
inline std::string themeJson (const std::string& themeId)
{
    const auto p = paletteFor (themeId);
    const auto red = juce::Colour (0xffff0000), blue = juce::Colour (0xff0000ff),
               green = juce::Colour (0xff00c000);
    const auto magenta = juce::Colour (0xffff00ff), black = juce::Colours::black;
    const auto clear = ink (juce::Colours::transparentBlack);
    std::string layers = "[";
    // The string already holds "[", so a length above 1 means an earlier layer exists and a comma
    // is due. Every add must come before the closing bracket is appended further down.
    auto add = [&layers] (const std::string& layer) { layers += (layers.size() > 1 ? ", " : "") + layer; };

    add (surface (0, "[0, 0, 400, 300]",
                  "\"controlId\": \"qguitar.face\", \"background\": " + ink (p.base) +
                      ", \"radius\": 0, \"borders\": " + noBorders() + ", \"shadows\": []"));
    // The background is clear, so the gradient is all that paints here. Angles follow CSS, where
    // 90 degrees runs left to right: red at x = 10, blue at x = 110.
    add (surface (1, "[10, 10, 100, 40]",
                  "\"background\": " + clear +
                      ", \"gradient\": {\"kind\": \"linear\", \"angle\": 90, \"stops\": [" +
                      "{\"offset\": 0, \"ink\": " + ink (red) + "}, {\"offset\": 1, \"ink\": " + ink (blue) +
                      "}]}, \"radius\": 0, \"borders\": " + noBorders()));
    add (surface (2, "[120, 10, 60, 40]",
                  "\"background\": " + clear + ", \"radius\": 6, \"borders\": " + borders (4, green)));
    // The top side alone has a width, so this cannot be drawn as one outline around the box.
    add (surface (3, "[190, 10, 60, 40]",
                  "\"background\": " + clear + ", \"radius\": 0, \"borders\": [{\"width\": 2, \"ink\": " +
                      ink (magenta) + "}, {\"width\": 0, \"ink\": " + clear +
                      "}, {\"width\": 0, \"ink\": " + clear + "}, {\"width\": 0, \"ink\": " + clear + "}]"));
    // Order 3.5 shows that orders may be fractions. The radii leave the top-left and bottom-right
    // corners square, and the colours alternate from side to side.
    add (surface (3.5, "[260, 10, 60, 40]",
                  "\"background\": " + ink (p.panel) +
                      ", \"radii\": [0, 12, 0, 12], \"borders\": [{\"width\": 2, \"ink\": " + ink (red) +
                      "}, {\"width\": 2, \"ink\": " + ink (blue) + "}, {\"width\": 2, \"ink\": " + ink (red) +
                      "}, {\"width\": 2, \"ink\": " + ink (blue) + "}]"));
    // This surface and the next match in size, fill and shadow geometry but not in shadow colour,
    // which is clear in the next. Whatever differs below the two boxes is therefore the shadow.
    add (surface (4, "[20, 80, 60, 40]",
                  "\"background\": " + ink (p.panel) + ", \"radius\": 6, \"borders\": " + noBorders() +
                      ", \"shadows\": [{\"x\": 0, \"y\": 6, \"blur\": 8, \"spread\": 0, "
                      "\"inset\": false, \"ink\": " +
                      ink (black.withAlpha ((juce::uint8) 200)) + "}]"));
    add (surface (5, "[100, 80, 60, 40]",
                  "\"background\": " + ink (p.panel) + ", \"radius\": 6, \"borders\": " + noBorders() +
                      ", \"shadows\": [{\"x\": 0, \"y\": 6, \"blur\": 8, \"spread\": 0, "
                      "\"inset\": false, \"ink\": " +
                      clear + "}]"));
    add (surface (6, "[180, 80, 60, 40]",
                  "\"background\": " + ink (p.panel) +
                      ", \"radius\": 8, \"borders\": " + borders (1, p.text) +
                      ", \"shadows\": [{\"x\": 0, \"y\": 2, \"blur\": 6, \"spread\": 1, "
                      "\"inset\": true, \"ink\": " +
                      ink (black.withAlpha ((juce::uint8) 160)) + "}]"));
    // Half opacity over a white fill, a black border and an unblurred shadow brings out whether
    // the parts fade as a group or one by one.
    add (surface (7, "[260, 80, 60, 40]",
                  "\"opacity\": 0.5, \"background\": " + ink (juce::Colours::white) +
                      ", \"radius\": 4, \"borders\": " + borders (3, black) +
                      ", \"shadows\": [{\"x\": 2, \"y\": 2, \"blur\": 0, \"spread\": 0, "
                      "\"inset\": false, \"ink\": " +
                      ink (black) + "}]"));
    add (surface (
        8, "[330, 80, 60, 40]",
        "\"background\": " + clear +
            ", \"gradient\": {\"kind\": \"radial\", \"centre\": [0.5, 0.5], \"circle\": true, \"stops\": [" +
            "{\"offset\": 0, \"ink\": " + ink (p.accent) + "}, {\"offset\": 1, \"ink\": " + ink (p.base) +
            "}]}, \"radius\": 10, \"borders\": " + noBorders()));
    // To cover 100 × 100, the 50 × 25 picture is scaled by 100 / 25 = 4 to 200 × 100, and position
    // 0% keeps its left half. The mask runs downwards, as CSS does by default: clear to y = 150 +
    // 20 = 170, opaque from y = 178.
    add ("{\"kind\": \"art\", \"order\": 9, \"file\": \"swatch.png\", \"bounds\": [20, 150, 100, 100], "
         "\"fit\": "
         "\"cover\", \"position\": \"0% 50%\", \"opacity\": 1, \"clip\": null, \"radius\": 8, \"mask\": "
         "\"linear-gradient(rgba(0, 0, 0, 0) 20%, rgb(0, 0, 0) 28%, rgb(0, 0, 0) 100%)\"}");
    add ("{\"kind\": \"art\", \"order\": 10, \"file\": \"logo-mark.svg\", \"bounds\": [140, 150, 60, 60], "
         "\"position\": \"50% 50%\", \"opacity\": 1}");
    // Attributes are JSON strings, as they would be in SVG markup. An unfilled shape gets a null
    // fill, not a clear ink.
    auto vector = [&] (double order, const std::string& tag, const std::string& attributes, bool filled)
    {
        add ("{\"kind\": \"vector\", \"order\": " + std::to_string (order) + ", \"tag\": \"" + tag +
             "\", \"attributes\": " + attributes + ", \"transform\": [1, 0, 0, 1, 0, 0], \"fill\": " +
             (filled ? ink (p.accent) : "null") + ", \"stroke\": " + ink (p.text) +
             ", \"strokeWidth\": 2, \"linecap\": \"round\", \"linejoin\": \"round\", \"dash\": \"none\", "
             "\"opacity\": 1}");
    };
    // The shapes drawn with order 11 do not overlap, so their shared order leaves no question of
    // which one is on top.
    vector (11, "path", "{\"d\": \"M220 150 L250 150 L235 175 Z\"}", true);
    vector (11, "rect",
            "{\"x\": \"260\", \"y\": \"150\", \"width\": \"30\", \"height\": \"25\", \"rx\": \"4\"}", true);
    vector (11, "circle", "{\"cx\": \"315\", \"cy\": \"162\", \"r\": \"12\"}", true);
    vector (11, "ellipse", "{\"cx\": \"360\", \"cy\": \"162\", \"rx\": \"18\", \"ry\": \"10\"}", true);
    vector (11, "line", "{\"x1\": \"220\", \"y1\": \"195\", \"x2\": \"290\", \"y2\": \"205\"}", false);
    // The list ends in a lone x of 380 after two complete points, (300, 190) and (340, 210). It
    // also mixes commas and spaces, while the polygon below uses spaces alone.
    vector (11, "polyline", "{\"points\": \"300,190 340,210 380\"}", false);
    vector (11, "polygon", "{\"points\": \"230 220 260 240 220 250\"}", true);
    // Written out in full because the helper fixes the transform and the stroke. The matrix moves
    // the 20 × 20 square from the origin to (290, 225), and with a null stroke the
    // half-transparent magenta has no outline.
    add ("{\"kind\": \"vector\", \"order\": 11, \"tag\": \"rect\", \"attributes\": {\"x\": \"0\", \"y\": "
         "\"0\", "
         "\"width\": \"20\", \"height\": \"20\"}, \"transform\": [1, 0, 0, 1, 290, 225], \"fill\": " +
         ink (magenta) + ", \"stroke\": null, \"fillOpacity\": 0.5, \"opacity\": 1}");
    // Carries a condition: it belongs to the picture when ampOn is 1. Its yellow is used by no
    // other layer, so a pixel inside tells whether the condition held.
    add (surface (12, "[340, 230, 40, 30]",
                  "\"background\": " + ink (juce::Colour (0xffffff00)) + ", \"radius\": 0, \"borders\": " +
                      noBorders() + ", \"when\": {\"param\": \"ampOn\", \"values\": [1]}"));
    // Lies under the "MMMM" text and has the same order, 20. The fill is opaque, so the letters
    // show only if a text is painted after a layer of equal order.
    add (surface (20, "[130, 262, 70, 30]",
                  "\"background\": " + ink (p.panel) + ", \"radius\": 0, \"borders\": " + noBorders()));
    // The id t0 is also the owner of the first tab text, and the bounds equal that tab's box. The
    // tabs t1 and t2 have no surface of their own.
    add (surface (30, "[10, 55, 40, 12]",
                  "\"controlId\": \"t0\", \"background\": " + ink (p.panel) +
                      ", \"radius\": 3, \"borders\": " + borders (1, p.accent)));
    layers += "]";

    // The 28 wide text starts 6 into its 40 wide box, which leaves 6 on the other side as well.
    const auto tab = [&] (const std::string& owner, float x, juce::Colour colour)
    {
        return "{\"text\": \"MMM\", \"order\": 31, \"x\": " + std::to_string (x + 6) +
               ", \"y\": 55, \"width\": 28, \"height\": 12, \"box\": [" + std::to_string (x) +
               ", 55, 40, 12], \"colour\": \"" + css (colour) +
               "\", \"font\": \"\\\"Noto Sans\\\", sans-serif\", \"size\": 10, \"weight\": \"700\", "
               "\"owner\": \"" +
               owner + "\", \"tag\": \"BUTTON\"}";
    };
    // The long caption keeps a design width of 180 but replaces its box with one 90 wide, so it is
    // the text that needs shortening. "Level" names its knob by id, which must stay equal to the
    // id of the first knob record.
    const auto texts =
        "[" + text (13, "Synthetic face", 220, 262, 100, p) + ", " +
        text (20, "MMMM", 132, 266, 60, p, "\"size\": 20, \"weight\": \"700\"") + ", " +
        text (21, "A caption far too long for its box", 20, 255, 180, p, "\"box\": [20, 255, 90, 16]") +
        ", " +
        text (22, "Level", 330, 262, 60, p,
              "\"readout\": true, \"knob\": \"qguitar.parameter.level.control\"") +
        ", " + tab ("t0", 10, p.text) + ", " + tab ("t1", 60, p.panel.darker (0.5f)) + ", " +
        tab ("t2", 110, p.panel.darker (0.5f)) + "]";

    // The second knob holds a whole replacement record for division = 3. Its ring grows from 40 to
    // 60 around the same centre: 350 + 20 and 340 + 30 are both 370, 40 + 20 and 30 + 30 are both
    // 60.
    const auto knobs =
        "[" + knobRecord ("qguitar.parameter.level.control", { 300, 40, 40, 40 }, p) + ", " +
        knobRecord ("qguitar.parameter.division.control", { 350, 40, 40, 40 }, p,
                    "\"states\": [{\"param\": \"division\", \"value\": 3, \"record\": " +
                        knobRecord ("qguitar.parameter.division.control", { 340, 30, 60, 60 }, p) + "}]") +
        "]";
    // The first bounds are fractional, so whoever places a control there has to settle on whole
    // pixels. The second id has no parameter marker, so parameterIdOf gives an empty string for
    // it.
    const auto targets =
        "[{\"id\": \"qguitar.parameter.ampOn.control\", \"label\": \"Amp\", \"bounds\": [10.4, 55.6, "
        "40, 12], \"disabled\": false, \"role\": \"button\"}, {\"id\": \"qguitar.unmapped.tuner\", "
        "\"label\": \"Tuner\", \"bounds\": [60, 55, 40, 12], \"disabled\": true, \"role\": \"button\"}]";
    // Roles are bare arrays with a fixed alpha of 255, unlike the objects that ink writes.
    auto role = [] (juce::Colour c)
    {
        return "[" + std::to_string (c.getRed()) + ", " + std::to_string (c.getGreen()) + ", " +
               std::to_string (c.getBlue()) + ", 255]";
    };
    // Coordinates in the overlay are those of the face, not relative to its own corner: its
    // surface repeats the bounds at (100, 100). Its knob has the same id as one on the face, so an
    // id alone does not tell the two apart.
    const auto overlay =
        "{\"bounds\": [100, 100, 200, 100], \"layers\": [" +
        surface (0, "[100, 100, 200, 100]",
                 "\"background\": " + ink (p.panel) + ", \"radius\": 8, \"borders\": " + noBorders()) +
        "], \"texts\": [], \"knobs\": [" +
        knobRecord ("qguitar.parameter.level.control", { 120, 120, 40, 40 }, p) +
        "], \"targets\": [], \"displays\": [], \"regions\": [], \"roles\": {}}";
    return "{\"layers\": " + layers + ", \"texts\": " + texts + ", \"knobs\": " + knobs +
           ", \"targets\": " + targets +
           ", \"displays\": [], \"regions\": [{\"id\": \"qguitar.region.amp\", \"bounds\": [0, 0, 400, "
           "300]}], "
           "\"roles\": {\"--value-arc\": " +
           role (p.accent) + ", \"--kit-value-ink\": " + role (p.accent) + ", \"--text\": " + role (p.text) +
           "}, \"overlay\": " + overlay + "}";
}

// Each key must equal the id passed to themeJson, or a theme would be drawn in another one's
// palette. The assets are file names, which artResourceName turns into the keys of faceResource.
inline std::string faceJson()
{
    return "{\"design\": [400, 300], \"assets\": [\"swatch.png\", \"logo-mark.svg\"], \"themes\": "
           "{\"dorvik\": " +
           themeJson ("dorvik") + ", \"dark\": " + themeJson ("dark") +
           ", \"dorvik-dark\": " + themeJson ("dorvik-dark") + "}}";
}

/** The face's embedded files: orange PNGs of 50 × 25 and 50 × 50, a two-shape SVG and the face. */
inline const char* faceResource (const char* name, int& size)
{
    // Built on the first call and kept until the program ends, so the pointers handed out stay
    // valid and callers must not free them.
    static const auto files = []
    {
        std::map<std::string, juce::MemoryBlock> made;
        juce::Image swatch (juce::Image::ARGB, 50, 25, true);
        swatch.clear (swatch.getBounds(), juce::Colour (0xffff8000));
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (swatch, png);
        made["swatch_png"] = png.getMemoryBlock();
        juce::Image square (juce::Image::ARGB, 50, 50, true);
        square.clear (square.getBounds(), juce::Colour (0xffff8000));
        juce::MemoryOutputStream squarePng;
        juce::PNGImageFormat().writeImageToStream (square, squarePng);
        made["square_png"] = squarePng.getMemoryBlock();
        // The face document itself, unterminated, as a module embeds it.
        const auto face = faceJson();
        // The block copies the characters, which it must, since face is gone when the lambda
        // returns.
        made["scene_json"] = juce::MemoryBlock (face.data(), face.size());
        // The 20 × 10 view box is the value the view box test expects. The blue square fills the
        // left half and the green circle the right, so a shifted or stretched drawing shows.
        const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\">"
                                "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#2060ff\"/>"
                                "<circle cx=\"15\" cy=\"5\" r=\"5\" fill=\"#20c060\"/></svg>";
        made["logomark_svg"] = juce::MemoryBlock (svg.data(), svg.size());
        return made;
    }();
    const auto found = files.find (name);
    if (found == files.end())
    {
        // An unknown name clears the size too, so the caller is not left with the length of an
        // earlier resource. name itself must not be null, because the lookup makes a std::string
        // from it.
        size = 0;
        return nullptr;
    }
    size = (int) found->second.getSize();
    return static_cast<const char*> (found->second.getData());
}

/** The synthetic face's scene function. */
inline const Scene& syntheticScene()
{
    // Parsed once and shared by every test in the program, whichever theme is current, which is
    // why it is handed out as const.
    static const Scene scene (juce::String (faceJson()), faceResource, true);
    return scene;
}

// Tests that loop over the themes use this list, so a new theme needs an entry here as well as a
// block in faceJson.
inline constexpr std::array<tokens::Theme, 3> allThemes { 0, 1, 2 };
} // namespace corvane::drawing::testing
