/*
 * Builds and paints the sidebar of the editor: the arpeggiator, FX rack and ensemble regions.
 * createSidebar registers painted parts and lays hit buttons and knobs over them at matching
 * coordinates; the controls write parameters, and the paint functions read the state back when
 * they run. The fxStages table feeds both sides of the FX rack, and selectedFxStage decides which
 * row the artwork, caption, knobs and on/off button refer to. loadArt fills the image arrays that
 * fxImage picks from by stage and theme.
 */
#include "design/tokens/Tokens.h"
#include "instrument/shell/PanelPainting.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"

namespace corvane::qkeys
{
namespace art
{
// Looks up an embedded file by its identifier, in which the dot of the file name is an underscore,
// and reports the byte count through dataSizeInBytes.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
using Face = Editor::Face;

// One row of the FX rack. The knobs array has room for four pairs of parameter ID and label, but
// just the first knobCount are real, so loops must stop there: Delay has three and pads the fourth
// with empty strings.
struct FxStage
{
    const char* name;
    const char* enabled;
    const char* caption;
    int knobCount;
    std::array<std::pair<const char*, const char*>, 4> knobs;
};

// The row order is an index shared with selectedFxStage, tabX, fxStageKnobs and the image order in
// loadArt, so moving a row means moving its artwork too. The name also ends up in the tab button's
// ID, such as qkeys.fx.tab.Space.
const FxStage fxStages[] {
    { "Space",
      "fx.space.enabled",
      "Cinematic Hall",
      4,
      { { { "fx.space.preDelay", "Pre-Delay" },
          { "fx.space.size", "Size" },
          { "fx.space.damping", "Damping" },
          { "fx.space.mix", "Mix" } } } },
    { "Delay",
      "fx.delay.enabled",
      "Stereo Echo",
      3,
      { { { "fx.delay.time", "Time" },
          { "fx.delay.feedback", "Feedback" },
          { "fx.delay.mix", "Mix" },
          { "", "" } } } },
    { "Motion",
      "fx.motion.enabled",
      "Ensemble Motion",
      4,
      { { { "fx.motion.rate", "Rate" },
          { "fx.motion.depth", "Depth" },
          { "fx.motion.spread", "Spread" },
          { "fx.motion.mix", "Mix" } } } },
    { "Comp",
      "fx.comp.enabled",
      "Glue Compressor",
      4,
      { { { "fx.comp.amount", "Amount" },
          { "fx.comp.attack", "Attack" },
          { "fx.comp.release", "Release" },
          { "fx.comp.mix", "Mix" } } } },
};

// Left edges relative to the parts at x 1043; createSidebar adds that offset for tabs and tiles.
// The last tab ends at 269 + 87 = 356 and the last tile at 271 + 85 = 356, the full part width.
constexpr int tabX[] { 0, 90, 179, 269 };
constexpr int knobX[] { 0, 91, 183, 274 };
constexpr int tileX[] { 0, 90, 180, 271 };
const char* const ensembleIcons[] { "strings", "star", "choir", "drum" };

juce::Colour t (std::string_view name)
{
    return Face::colourFor (name);
}

// The final false passed to drawText turns the ellipsis off, so text that is too wide is not
// shortened with dots.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, juce::Colour colour,
           juce::Justification justification, float height = 17.2f, bool medium = false)
{
    g.setFont (kit::pluginUiFont (height, medium));
    g.setColour (colour);
    g.drawText (s, area, justification, false);
}

// Gives an invalid image when the name is unknown or the data cannot be decoded, which
// drawCovering then skips without drawing.
juce::Image embedded (const char* name)
{
    int size = 0;
    const auto* data = art::getNamedResource (name, size);
    return data == nullptr || size <= 0 ? juce::Image()
                                        : juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

/** The image scaled to cover the area, centred and cropped to it. */
void drawCovering (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (!image.isValid())
        return;
    const juce::Graphics::ScopedSaveState saved (g);
    // fillDestination scales by the larger of the two ratios, so the image can spill over the area
    // and needs this clip. A 708 by 200 image in a 354 by 50 area is scaled by 0.5 to 354 by 100,
    // and 25 units are cut off at the top and at the bottom.
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.drawImage (image, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
}
} // namespace

// Light images come first in both arrays: layerArt holds A and B light at 0 and 1, dark at 2 and
// 3; fxArt holds the four stages light at 0 to 3, dark at 4 to 7. fxImage depends on this layout.
void Face::loadArt()
{
    // Dark layer A, B and space, then the light three, then the other stages alternating.
    layerArt[2] = embedded ("layeradark_png");
    layerArt[3] = embedded ("layerbdark_png");
    fxArt[4] = embedded ("fxspacedark_png");
    layerArt[0] = embedded ("layeralight_png");
    layerArt[1] = embedded ("layerblight_png");
    fxArt[0] = embedded ("fxspacelight_png");
    const char* const stages[] { "delay", "motion", "comp" };
    for (int i = 0; i < 3; ++i)
    {
        // For i = 1 this loads fxmotiondark_png into slot 6, and the next line fxmotionlight_png
        // into slot 2. The temporary string lives until the full expression ends, so the raw
        // pointer stays valid during the call.
        fxArt[(std::size_t) (5 + i)] = embedded ((juce::String ("fx") + stages[i] + "dark_png").toRawUTF8());
        fxArt[(std::size_t) (1 + i)] = embedded ((juce::String ("fx") + stages[i] + "light_png").toRawUTF8());
    }
}

// Theme 0 takes the light half of fxArt and all other themes the dark half: stage 2 gives index 2
// in theme 0 and index 6 otherwise.
const juce::Image& Face::fxImage (int stage) const
{
    return fxArt[(std::size_t) (std::clamp (stage, 0, 3) + (tokens::currentTheme() == 0 ? 0 : 4))];
}

// The dot and the word are placed from the right edge: at a width of 356 the dot starts at 308 and
// the word at 322. The FX on/off button in createSidebar covers this corner of its title, so
// moving them means moving the button.
void Face::paintRegionTitle (juce::Graphics& g, juce::Rectangle<float> b, const juce::String& title,
                             bool on) const
{
    text (g, title, b, t ("--text"), juce::Justification::centredLeft, 19.0f, true);
    g.setColour (on ? t ("--plugin-band-low") : t ("--muted"));
    g.fillEllipse (b.getWidth() - 48.0f, 7.0f, 8.0f, 8.0f);
    text (g, on ? "On" : "Off", { b.getWidth() - 34.0f, 0.0f, 34.0f, b.getHeight() }, t ("--muted"),
          juce::Justification::centredRight);
}

// Paints whichever of the four FX parts is named by the ID. The strings must match those passed to
// fxPart in createSidebar; an ID that matches none paints nothing.
void Face::paintFxParts (juce::Graphics& g, const juce::String& part, juce::Rectangle<float> b)
{
    const auto& stage = fxStages[std::clamp (selectedFxStage, 0, 3)];
    if (part == "fx-tabs")
    {
        for (int i = 0; i < 4; ++i)
        {
            const juce::Rectangle<float> r ((float) tabX[i], 0.0f, 87.0f, 33.0f);
            paintTile (g, r, i == selectedFxStage, t ("--plugin-band-low"), 4.0f);
            text (g, fxStages[i].name, r, t ("--text"), juce::Justification::centred);
        }
    }
    else if (part == "fx-hall")
        drawCovering (g, fxImage (selectedFxStage), b);
    else if (part == "fx-caption")
    {
        g.setColour (t ("--surface").withAlpha (0.92f));
        g.fillRect (b);
        if (selectedFxStage == 0)
        {
            drawChevron (g, { 12.0f, 13.0f }, 9.0f, 1);
            drawChevron (g, { 342.0f, 13.0f }, 9.0f, 2);
        }
        text (g, stage.caption, { 24, 2, 306, 23 }, t ("--text"), juce::Justification::centred);
    }
    else if (part == "fx-macros")
        for (int k = 0; k < stage.knobCount; ++k)
        {
            // The knob is painted here, while the slider that takes the mouse was placed by
            // createSidebar. Both share a centre: 1043 + 41 and 1058 + 26 are 1084 across, 522 +
            // 36 and 532 + 26 are 558 down. Change one and the other must follow.
            const auto* parameter =
                processor.parameterState().getParameter (stage.knobs[(std::size_t) k].first);
            // The size check and the cast leave the pointer null when no slider is registered at
            // this index; the knob is then left out but its label is still drawn.
            auto* slider = k < (int) fxStageKnobs[(std::size_t) selectedFxStage].size()
                               ? dynamic_cast<juce::Slider*> (
                                     fxStageKnobs[(std::size_t) selectedFxStage][(std::size_t) k])
                               : nullptr;
            if (parameter != nullptr && slider != nullptr)
                drawKnob (g, faceLook, *slider, { (float) knobX[k] + 41.0f, 36.0f }, 52.0f,
                          parameter->getValue(), t ("--plugin-band-low"));
            // The box is 90 wide and starts 4 left of knobX, so its middle is at knobX + 41,
            // straight under the knob.
            text (g, stage.knobs[(std::size_t) k].second, { (float) knobX[k] - 4.0f, 74.0f, 90.0f, 22.0f },
                  t ("--muted"), juce::Justification::centred);
        }
}

void Face::paintEnsembles (juce::Graphics& g) const
{
    for (int j = 0; j < 4; ++j)
    {
        const auto x = (float) tileX[j];
        const auto status = processor.ensembleStatus ((unsigned) j);
        const auto colour = status.installed ? t ("--text") : t ("--muted");
        // The tile lights up when the ensemble is both on and installed; one that is on but not
        // installed keeps the unlit look and the muted text.
        paintTile (g, { x, 0.0f, 85.0f, 78.0f }, status.on && status.installed, t ("--plugin-band-low"),
                   4.0f);
        drawIcon (g, ensembleIcons[j], { x + 26.0f, 6.0f, 32.0f, 32.0f }, colour, 1.8f);
        drawLabel (g, ensembleName ((unsigned) j), { x, 50.0f, 85.0f, 26.0f }, 17.2f,
                   juce::Justification::centred, false, colour);
        g.setColour (t ("--surface"));
        g.fillRoundedRectangle (x, 83.0f, 85.0f, 27.0f, 4.0f);
        g.setColour (t ("--edge"));
        // The half-unit inset keeps the one-unit stroke within the 85 by 27 box filled above.
        g.drawRoundedRectangle (x + 0.5f, 83.5f, 84.0f, 26.0f, 4.0f, 1.0f);
        // While an ensemble is pending, "Loading" stands in for the voice name. The first three
        // labels move 8 to the left to make room for the chevron at x + 66; the fourth has no
        // chevron and stays centred.
        drawLabel (g, status.pending ? juce::String ("Loading") : status.variant,
                   { j < 3 ? x - 8.0f : x, 83.0f, 85.0f, 27.0f }, 16.5f, juce::Justification::centred, false,
                   colour);
        if (j < 3)
            drawChevron (g, { x + 66.0f, 96.0f }, 7.0f, 0);
    }
}

// Registers the three region bodies before the titles and contents that lie inside them, then the
// controls. Bounds are in the coordinates of the whole editor, whereas the paint functions work
// from the part's own origin.
void Face::createSidebar()
{
    // The qualified call is needed because the lambda has the member's name; unqualified, it would
    // refer to the variable still being initialised.
    const auto addPart = [this] (const juce::String& id, const juce::String& title,
                                 juce::Rectangle<int> bounds, PaintFunction paintFunction)
    { Face::addPart (sidebarParts, id, title, bounds, std::move (paintFunction)); };
    const auto body = [] (juce::Graphics& g, juce::Rectangle<float> b) { shell::paintBody (g, b, 7.0f); };
    addPart ("arp", "Arpeggiator illustrative region", { 1030, 122, 382, 230 }, body);
    addPart ("fx", "FX illustrative region", { 1030, 360, 382, 271 }, body);
    addPart ("ensemble", "Ensemble illustrative region", { 1030, 640, 382, 158 }, body);
    addPart ("arp-title", "ARPEGGIATOR / MOTION", { 1043, 135, 356, 22 },
             [this] (juce::Graphics& g, juce::Rectangle<float> b)
             { paintRegionTitle (g, b, "ARPEGGIATOR / MOTION", value ("arp.on") > 0.5f); });
    addPart ("fx-title", "FX RACK", { 1043, 373, 356, 22 },
             [this] (juce::Graphics& g, juce::Rectangle<float> b) {
                 // The stage is looked up at paint time, so the title shows the state of whichever
                 // tab is selected.
                 paintRegionTitle (g, b, "FX RACK",
                                   value (fxStages[std::clamp (selectedFxStage, 0, 3)].enabled) > 0.5f);
             });
    addPart ("ensemble-title", "ORCHESTRAL / ENSEMBLE", { 1043, 653, 356, 22 },
             [this] (juce::Graphics& g, juce::Rectangle<float> b)
             {
                 // The region counts as on as soon as one of the four ensemble parameters is above
                 // 0.5.
                 auto any = false;
                 for (unsigned e = 0; e < 4; ++e)
                     any = any || value ("ens." + ensembleKey (e) + ".on") > 0.5f;
                 paintRegionTitle (g, b, "ORCHESTRAL / ENSEMBLE", any);
             });
    // The returned paint function outlives this call, so it copies the ID instead of keeping the
    // reference. fxPart does the same.
    const auto arpPart = [this] (const juce::String& id)
    { return [this, id] (juce::Graphics& g, juce::Rectangle<float> b) { paintArpPart (g, id, b); }; };
    addPart ("arp-transport", "Transport, rate and swing", { 1043, 167, 356, 37 }, arpPart ("arp-transport"));
    addPart ("arp-steps", "Sixteen pattern steps", { 1043, 210, 356, 95 }, arpPart ("arp-steps"));
    addPart ("arp-pattern", "Pattern", { 1043, 311, 356, 28 }, arpPart ("arp-pattern"));
    const auto fxPart = [this] (const juce::String& id)
    { return [this, id] (juce::Graphics& g, juce::Rectangle<float> b) { paintFxParts (g, id, b); }; };
    addPart ("fx-tabs", "Space Delay Motion Comp", { 1043, 399, 356, 33 }, fxPart ("fx-tabs"));
    addPart ("fx-hall", "Hall artwork with destination clip", { 1044, 441, 354, 50 }, fxPart ("fx-hall"));
    addPart ("fx-caption", "Cinematic Hall", { 1044, 491, 354, 27 }, fxPart ("fx-caption"));
    addPart ("fx-macros", "Knobs of the selected FX stage", { 1043, 522, 356, 96 }, fxPart ("fx-macros"));

    const auto addButton = [this] (const juce::String& buttonText, const juce::String& id,
                                   const juce::String& title, const juce::String& tooltip,
                                   juce::Rectangle<int> bounds, std::function<void()> click) -> juce::Button&
    { return addHitButton (sidebarControls, buttonText, id, title, tooltip, bounds, std::move (click)); };
    for (int i = 0; i < 4; ++i)
    {
        const auto& stage = fxStages[i];
        const auto name = juce::String (stage.name);
        addButton (name, "qkeys.fx.tab." + name, "FX " + name, "FX " + name, { 1043 + tabX[i], 399, 87, 33 },
                   [this, i]
                   {
                       // The index is stored before the refresh, so code that reads
                       // selectedFxStage during it sees the new stage.
                       selectedFxStage = i;
                       refreshControls();
                   });
        for (int k = 0; k < stage.knobCount; ++k)
        {
            const juce::String id (stage.knobs[(std::size_t) k].first);
            // The knobs of all four stages are stacked on the same positions, hence each starts
            // hidden. They are pushed in table order, so fxStageKnobs[i][k] belongs to knobs[k] of
            // stage i, as paintFxParts assumes.
            auto& knob = addHitKnob (id, name + " " + stage.knobs[(std::size_t) k].second,
                                     { 1058 + knobX[k], 532, 52, 52 });
            knob.setVisible (false);
            fxStageKnobs[(std::size_t) i].push_back (&knob);
        }
    }
    addButton ("FX stage on", "qkeys.fx.enabled", "Selected FX stage on or off",
               "Selected FX stage on or off", { 1335, 369, 64, 30 },
               [this]
               {
                   // One button serves all four stages, so the parameter ID is chosen on click and
                   // not when the button is made.
                   const juce::String id (fxStages[std::clamp (selectedFxStage, 0, 3)].enabled);
                   setParameter (id, value (id) > 0.5f ? 0.0f : 1.0f);
               });

    addPart ("ensemble-parts", "Strings Brass Choir Hits and variants", { 1043, 685, 356, 110 },
             [this] (juce::Graphics& g, juce::Rectangle<float>) { paintEnsembles (g); });
    for (int j = 0; j < 4; ++j)
    {
        const auto name = ensembleName ((unsigned) j), key = ensembleKey ((unsigned) j);
        auto& tile =
            addButton (name + " ensemble", "qkeys.ensemble." + key + ".on", name + " ensemble on or off",
                       "Play " + name.toLowerCase() + " with every note", { 1043 + tileX[j], 685, 85, 78 },
                       [this, j, key]
                       {
                           const auto id = "ens." + key + ".on";
                           const auto wasOn = value (id) > 0.5f;
                           // Switching on is refused for an ensemble that is not installed, but
                           // switching off still works. syncEnsembles runs after the parameter has
                           // been set.
                           if (!wasOn && !processor.ensembleStatus ((unsigned) j).installed)
                               return;
                           setParameter (id, wasOn ? 0.0f : 1.0f);
                           processor.syncEnsembles();
                       });
        ensembleButtons.push_back (&tile);
        // The click handler needs the button itself to anchor the menu, so the button is made with
        // an empty handler first. A lambda passed to addButton would have captured the pointer
        // while it was still null.
        juce::Button* voice = nullptr;
        voice =
            &addButton (name + " voice", "qkeys.ensemble." + key + ".voice", name + " voice",
                        "Choose the " + name.toLowerCase() + " voice", { 1043 + tileX[j], 768, 85, 27 }, {});
        voice->onClick = [this, j, voice] { showMenu (voiceMenu (j), *voice); };
        ensembleButtons.push_back (voice);
    }
}

// Lists the voices of one ensemble with the current one ticked. Item IDs start at 1 because a JUCE
// popup menu answers 0 when it is dismissed.
plugin::MenuWithAnswer Face::voiceMenu (int ensemble)
{
    plugin::MenuWithAnswer result;
    const auto voices = ensembleVariants ((unsigned) ensemble);
    const auto current = processor.ensembleStatus ((unsigned) ensemble).variant;
    for (int i = 0; i < voices.size(); ++i)
        result.menu.addItem (i + 1, voices[i], true, voices[i] == current);
    // The answer can arrive after the editor has closed; the SafePointer is null by then and the
    // handler returns.
    result.answer = [face = juce::Component::SafePointer<Face> (this), ensemble] (int r)
    {
        // A choice has an effect for ensemble 2 alone, the one whose voice is written to
        // ens.choir.variant. Subtracting 1 turns the item ID back into an index: the third item, r
        // = 3, stores 2.
        if (face == nullptr || r <= 0 || ensemble != 2)
            return;
        face->setParameter ("ens.choir.variant", (float) (r - 1));
        face->processor.syncEnsembles();
    };
    return result;
}
} // namespace corvane::qkeys
