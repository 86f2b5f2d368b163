/*
 * Builds the two layer panels, the preset bar and the note strip as painted parts, with invisible
 * controls at the same places. One table supplies each layer's words and parameter ids, and a
 * vertical step of 181 puts the second layer below the first. A click on a category asks the
 * processor for a sound and stores the reply as that layer's message; painting reads that message
 * together with the processor's current status. Pictures and controls are positioned separately,
 * so moving one means changing the numbers of the other too.
 */
#include "design/tokens/Tokens.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

struct LayerTable
{
    const char* letter;
    // The category words are more than captions: the heading compares them with the loaded sound's
    // category, and the click handlers pass them to the processor. The entries of knobs are
    // parameter ids and pair with labels by position.
    std::array<const char*, 4> categories, labels, knobs;
    const char* defaultName;
    int defaultTile;
};

const LayerTable layers[] {
    { "A",
      { "Grand", "Upright", "EP", "Hybrid" },
      { "Tone", "Body", "Hammer", "Space" },
      { "layerA.tone", "layerA.body", "layerA.hammer", "layerA.space" },
      "Acoustic Grand",
      0 },
    { "B",
      { "Pad", "Strings", "Brass", "Choir" },
      { "Color", "Motion", "Attack", "Shine" },
      { "layerB.color", "layerB.motion", "layerB.attack", "layerB.shine" },
      "Cinematic Strings",
      1 },
};

juce::Colour t (std::string_view name)
{
    return Face::colourFor (name);
}

// The last two arguments reach drawLabel in swapped order. A caller that wants medium can pass {}
// as the colour, which equals the default here.
void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
            juce::Justification justification, juce::Colour colour = juce::Colours::transparentBlack,
            bool medium = false)
{
    Face::drawLabel (g, text, area, height, justification, medium, colour);
}

} // namespace

// The first layer has one colour for all its knobs. In the second, knob 3 is gold and the others
// take the layer's colour.
juce::Colour Face::layerKnobColour (int layer, int knob)
{
    if (layer == 0)
        return t ("--plugin-band-low");
    return knob == 3 ? t ("--value-arc-gold") : layerColour (1);
}

void Face::paintLayerHead (juce::Graphics& g, int layer) const
{
    const auto& table = layers[layer];
    const auto status = processor.layerStatus ((unsigned) layer);
    label (g, juce::String ("LAYER ") + table.letter, { 39, 4, 95, 22 }, 19.0f,
           juce::Justification::centredLeft, {}, true);
    g.setColour (t ("--edge"));
    g.fillRect (130.0f, 5.0f, 1.0f, 22.0f);

    // This layer's stored message comes before the processor's own, and either one hides the
    // pending text and the sound's name.
    auto notice = layerMessage[(std::size_t) layer];
    if (notice.isEmpty())
        notice = status.message;
    const juce::Rectangle<float> line (138, 4, 190, 23);
    if (notice.isNotEmpty())
        label (g, notice, line, 11.5f, juce::Justification::centredLeft);
    else if (status.pending)
        label (g, status.display, line, 11.5f, juce::Justification::centredLeft);
    else
        label (g, status.loaded ? status.name : juce::String (table.defaultName), line, 17.2f,
               juce::Justification::centredLeft);

    // The default tile stays lit while nothing is loaded, and also when the loaded sound's
    // category matches none of the four words.
    auto lit = table.defaultTile;
    for (int i = 0; i < 4; ++i)
        if (status.loaded && status.category == table.categories[(std::size_t) i])
            lit = i;
    for (int i = 0; i < 4; ++i)
    {
        // The heading part starts at x 311, so tile 0 lies at 311 + 334 = 645 in the Face, where
        // createLayerParts puts its button. The menu box matches in the same way: 311 + 662 = 973.
        const juce::Rectangle<float> r (334.0f + 80.0f * (float) i, 1.0f, 76.0f, 29.0f);
        paintTile (g, r, i == lit, layerColour (layer), 4.0f);
        label (g, table.categories[(std::size_t) i], r, 17.2f, juce::Justification::centred);
    }
    g.setColour (t ("--surface"));
    g.fillRoundedRectangle (662.0f, 0.0f, 36.0f, 30.0f, 4.0f);
    g.setColour (t ("--edge"));
    g.drawRoundedRectangle (662.5f, 0.5f, 35.0f, 29.0f, 4.0f, 1.0f);
    label (g, "...", { 662, 0, 36, 30 }, 17.2f, juce::Justification::centred);
}

void Face::createLayerParts()
{
    const auto addPart = [this] (const juce::String& id, const juce::String& title,
                                 juce::Rectangle<int> bounds, PaintFunction paintFunction)
    { Face::addPart (layerParts, id, title, bounds, std::move (paintFunction)); };
    addPart ("preset-bar", "Illustrative preset bar", { 298, 122, 724, 50 },
             [this] (juce::Graphics& g, juce::Rectangle<float>) { paintPresetBar (g); });
    addPart ("strip-static", "Illustrative note selector", { 591, 818, 103, 31 },
             [] (juce::Graphics& g, juce::Rectangle<float>)
             {
                 // Always C3: the selector is not connected yet, and its hint says so.
                 paintTile (g, { 0, 0, 23, 31 }, false, t ("--plugin-band-low"), 4.0f);
                 drawChevron (g, { 11.5f, 15.5f }, 9.0f, 1);
                 paintTile (g, { 33, 0, 39, 31 }, false, t ("--plugin-band-low"), 4.0f);
                 label (g, "C3", { 33, 0, 39, 31 }, 17.2f, juce::Justification::centred);
                 paintTile (g, { 80, 0, 23, 31 }, false, t ("--plugin-band-low"), 4.0f);
                 drawChevron (g, { 91.5f, 15.5f }, 9.0f, 2);
             });

    // The button itself is owned by sidebarControls. The list named here gets a plain pointer,
    // valid only as long as that owner keeps the button.
    const auto addButton = [this] (std::vector<juce::Component*>& list, const juce::String& buttonText,
                                   const juce::String& id, const juce::String& title,
                                   const juce::String& tooltip, juce::Rectangle<int> bounds,
                                   std::function<void()> click)
    {
        list.push_back (
            &addHitButton (sidebarControls, buttonText, id, title, tooltip, bounds, std::move (click)));
    };
    for (int n = 0; n < 2; ++n)
    {
        const auto& table = layers[n];
        const juce::String letter (table.letter);
        const auto offset = 181 * n;
        for (int i = 0; i < 4; ++i)
        {
            const juce::String category (table.categories[(std::size_t) i]);
            addButton (
                categoryTiles, category, "qkeys.category." + letter + "." + category,
                "Layer " + letter + " " + category,
                "Load the first installed " + category + " sound into Layer " + letter,
                { 645 + 80 * i, 192 + offset, 76, 29 },
                [this, n, category]
                {
                    // An absent reply becomes an empty string, which clears an earlier message and
                    // lets the heading show the processor's status again.
                    layerMessage[(std::size_t) n] =
                        processor.chooseFirstOfCategory ((unsigned) n, category).value_or (juce::String());
                    // Runs the timer's handler at once, so the click need not wait for the next
                    // tick.
                    timerCallback();
                });
        }
        addButton (layerMenuBoxes, "Layer " + letter + " menu", "qkeys.layer." + letter + ".more",
                   "Layer " + letter + " menu", "Load, replace or clear the sound in Layer " + letter,
                   { 973, 191 + offset, 36, 30 }, {});
        // The handler passes the button itself to showLayerMenu, so it can be set only once the
        // button exists; back() is the one just added.
        auto* box = layerMenuBoxes.back();
        dynamic_cast<juce::Button*> (box)->onClick = [this, n, box] { showLayerMenu (n, *box); };

        addPart ("layer" + letter + "-head", "Layer " + letter + " heading and categories",
                 { 311, 191 + offset, 698, 31 },
                 [this, n] (juce::Graphics& g, juce::Rectangle<float>) { paintLayerHead (g, n); });
        addPart ("layer" + letter + "-caption", "Layer " + letter + " illustrative caption",
                 { 310, 311 + offset, 226, 29 },
                 [] (juce::Graphics& g, juce::Rectangle<float> b)
                 {
                     g.setColour (t ("--surface").withAlpha (0.92f));
                     g.fillRect (b);
                     drawChevron (g, { 12.0f, 14.0f }, 9.0f, 1);
                     drawChevron (g, { 214.0f, 14.0f }, 9.0f, 2);
                 });
        for (int j = 0; j < 4; ++j)
        {
            const juce::String id (table.knobs[(std::size_t) j]), knobLabel (table.labels[(std::size_t) j]);
            // The knob's face first, its invisible slider over it.
            const auto knobIndex = layerKnobs.size();
            // knobIndex is the slot the slider takes when it is pushed below, for example 4 + 2 =
            // 6 for knob 2 of the second layer. The face looks it up only while painting, because
            // the slider does not exist yet; at() would throw if painting came before the push.
            addPart ("layer" + letter + "-knob-" + juce::String (j), knobLabel,
                     { 549 + 117 * j, 221 + offset, 110, 130 },
                     [this, n, j, id, knobLabel, knobIndex] (juce::Graphics& g, juce::Rectangle<float>)
                     {
                         // The drawn value comes from the parameter, not from the slider, and
                         // falls back to 0 when the id has no parameter.
                         const auto* parameter = processor.parameterState().getParameter (id);
                         auto* slider = dynamic_cast<juce::Slider*> (layerKnobs.at (knobIndex));
                         drawKnob (g, faceLook, *slider, { 55.0f, 53.0f }, 80.0f,
                                   parameter != nullptr ? parameter->getValue() : 0.0f,
                                   layerKnobColour (n, j));
                         label (g, knobLabel, { 0, 108, 110, 22 }, 17.2f, juce::Justification::centred,
                                t ("--muted"));
                     });
            // The slider is centred on the dial its face paints: 564 + 40 equals 549 + 55 across,
            // and 234 + 40 equals 221 + 53 down.
            layerKnobs.push_back (&addHitKnob (id, "Layer " + letter + " " + knobLabel,
                                               { 564 + 117 * j, 234 + offset, 80, 80 }));
        }
    }
}
} // namespace corvane::qkeys
