/*
 * Draws the static layer of the reverb editor that lies under its child controls. paint goes to
 * paintFace, which scales the context once and runs the region painters over a common base panel,
 * so their coordinates are all reference units. Parameter values are fetched through
 * parameterValue as each label is drawn, while the preset name, category and meter levels are
 * editor members that must be up to date before a repaint. Small helpers turn numbers into text
 * and give wells, labels and pictures one look. Some of them are declared outside the unnamed
 * namespace so that other face code can share them.
 */
#include "design/app/BrandMark.h"
#include "design/kit/StyleContext.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/SelectedBox.h"
#include "effects/reverb/ReverbParameters.h"
#include "effects/reverb/editor/ReverbEditor.h"
#include "effects/reverb/editor/ReverbFaceText.h"
#include "instrument/faces/FacePrimitives.h"
#include "plugin/drawing/Logo.h"

namespace corvane::reverb
{
namespace art
{
/** The face's pictures, embedded at build time. */
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace art

namespace
{
// The opaque light colour handed to the selected-box painter and used again for the text of a
// selected pill.
constexpr juce::uint32 cream = 0xFFF4F0DFu;
// Widest the sidebar title may get, in reference units. It starts at x = 16, so it ends by 166,
// inside the panel's right edge at 172.
constexpr float titleLimit = 150.0f;

using juce::Justification;

/** The three pictures of the face, decoded on first use and kept for the module's life. */
struct FaceArt
{
    juce::Image sidebar, card, strip;

    static const FaceArt& get()
    {
        // A function-local static is initialised once, even if two editors ask for it, and later
        // paints reuse the decoded pictures instead of reading the PNG data again.
        static const FaceArt art { decode ("sidebarart_png"), decode ("cardpicture_png"),
                                   decode ("panelstrip_png") };
        return art;
    }

    // Returns a null image when the resource name is unknown or the data cannot be decoded.
    // drawImageIn skips such an image, so a missing picture leaves a gap and the rest of the face
    // still paints.
    static juce::Image decode (const char* name)
    {
        int size = 0;
        const auto* data = art::getNamedResource (name, size);
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    }
};

float cornerRadius()
{
    return perk::faceMetric ("--r-sm") * perk::designScale;
}

juce::Colour text()
{
    return perk::faceColour ("--text");
}

// Fills the area with the picture, clipped to rounded corners when clipCorner is above zero and to
// whole pixels otherwise. An invalid image draws nothing.
void drawImageIn (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float clipCorner)
{
    if (!image.isValid())
        return;
    // The clip set below would otherwise stay on the context and cut off whatever the caller
    // paints next.
    juce::Graphics::ScopedSaveState saved (g);
    if (clipCorner > 0.0f)
    {
        juce::Path clip;
        clip.addRoundedRectangle (area, clipCorner);
        g.reduceClipRegion (clip);
    }
    else
        g.reduceClipRegion (area.getSmallestIntegerContainer());
    // fillDestination keeps the picture's proportions and lets the excess run over the area's
    // edges, so the clip above is what keeps it inside the box.
    g.drawImage (image, area, juce::RectanglePlacement::fillDestination);
}

void panelTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<float> area)
{
    drawTextLine (g, title, area, 15.0f, {}, true, Justification::centredLeft);
}

/** A label above its value, both centred at 10.3. */
void labelAndValue (juce::Graphics& g, const juce::String& label, const juce::String& value,
                    juce::Rectangle<float> labelArea, float valueY)
{
    drawTextLine (g, label, labelArea, 10.3f, {}, false, Justification::centred);
    drawTextLine (g, value, labelArea.withY (valueY), 10.3f, {}, false, Justification::centred);
}

// Rounds to a whole number and appends the unit, which must bring its own leading space: 12.6 with
// " ms" gives "13 ms".
juce::String rounded (float value, const char* unit)
{
    return juce::String (juce::roundToInt (value)) + unit;
}

// Turns a choice parameter's float value into its name. The value is rounded and then held to the
// list, so with five items 2.6 picks index 3 and 7.0 picks index 4. The list must not be empty, or
// the range would run from 0 to -1.
juce::String itemAt (const juce::StringArray& items, float value)
{
    return items[juce::jlimit (0, items.size() - 1, juce::roundToInt (value))];
}
} // namespace

// Paints a control's box, plain or selected. The ink colour that the selected painter returns is
// dropped here, so a caller that puts text on a selected well chooses the colour itself, as the
// Pre and Post pills do with cream.
void paintWell (juce::Graphics& g, juce::Rectangle<float> area, bool selected)
{
    if (selected)
        drawing::selectedStrongColours (g, area, cornerRadius(), perk::activeWellColour(),
                                        juce::Colour (cream));
    else
        perk::paintControl (g, area, false);
}

// Forwards to perk::drawLabel, whose arguments come in another order and whose colour is a raw
// ARGB value. Callers that pass an empty colour send 0, so the meaning of zero is decided there.
void drawTextLine (juce::Graphics& g, const juce::String& line, juce::Rectangle<float> area, float size,
                   juce::Colour colour, bool medium, juce::Justification justification)
{
    perk::drawLabel (g, line, area, size, justification, medium, colour.getARGB());
}

// Places a label and its value by their common centre. A centre of 883.5 with a half width of 24
// gives a box from 859.5 to 907.5; valueY moves the same 12-unit-high box down for the value.
void drawLabelledValue (juce::Graphics& g, const juce::String& label, float centreX, float y, float valueY,
                        float halfWidth, const juce::String& value)
{
    labelAndValue (g, label, value, { centreX - halfWidth, y, 2.0f * halfWidth, 12.0f }, valueY);
}

juce::String formatDecimal (double value, int decimals)
{
    return drawing::formatNumber (value, decimals);
}

// Below 1000 the value is shown in whole hertz, so 440 gives "440 Hz". From 1000 up it is divided
// by 1000 and shown with one decimal, so 2500 reads as 2.5 kHz.
juce::String frequencyText (float hz)
{
    return hz < 1000.0f ? rounded (hz, " Hz") : formatDecimal (hz / 1000.0f, 1) + " kHz";
}

// Narrows the title font until the text fits the limit and leaves its height alone. A title 200
// wide with a limit of 150 gets its horizontal scale multiplied by 0.75. A title that already fits
// is never stretched, and with a limit of zero or more an empty title never reaches the division.
juce::Font squeezedTitleFont (const juce::String& title, float limit)
{
    auto font = kit::pluginTitleFont (46.0f, true).getFont();
    const auto width = font.getStringWidthFloat (title);
    if (width > limit)
        font.setHorizontalScale (font.getHorizontalScale() * limit / width);
    return font;
}

void Editor::paint (juce::Graphics& g)
{
    paintFace (g);
}

void Editor::paintFace (juce::Graphics& g)
{
    // Restores the caller's transform on return, so painting the face twice into one context does
    // not scale it twice.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (scale()));
    // The base panel covers the whole face and has to come first; any region painted before it
    // would be hidden.
    perk::paintPanel (g, { 0.0f, 0.0f, referenceWidth, referenceHeight }, false, 0.0f);
    paintHeader (g);
    paintSidebar (g);
    paintDisplay (g);
    paintEngineStrip (g);
    paintRightColumn (g);
    paintBottomRow (g);
}

void Editor::paintHeader (juce::Graphics& g)
{
    shell::paintLogo (g, { 19.0f, 8.0f, 167.0f, 31.0f });
    const char* const tabs[] = { "SPACE", "BROWSER", "MIX", "MOD", "SETTINGS" };
    const float tabX[] = { 203.0f, 279.0f, 376.0f, 438.0f, 508.0f };
    const float tabWidth[] = { 55.0f, 77.0f, 42.0f, 49.0f, 76.0f };
    // Four tenths of the way from the muted colour to the text colour, for the tabs that are not
    // current. The first tab is the fixed current one; it does not follow viewIndex.
    const auto quiet = perk::faceColour ("--muted").interpolatedWith (text(), 0.4f);
    for (size_t i = 0; i < std::size (tabs); ++i)
    {
        drawTextLine (g, tabs[i], { tabX[i], 5.0f, tabWidth[i], 36.0f }, 11.3f, i == 0 ? text() : quiet,
                      false, Justification::centred);
        if (i == 0)
        {
            g.setColour (perk::faceColour ("--value-arc-gold"));
            g.fillRect (juce::Rectangle<float> (tabX[i], 39.0f, tabWidth[i], 2.0f));
        }
    }
    perk::drawChevron (g, { 762.0f, 23.5f }, 7.0f, 1, text().getARGB(), 1.3f);
    perk::drawChevron (g, { 982.0f, 23.5f }, 7.0f, 2, text().getARGB(), 1.3f);
    // The returned ink is the colour meant for this box, so the call comes before the preset name
    // and the chevron that are drawn with it.
    const auto ink = drawing::selectedStrongColours (g, { 783.0f, 4.0f, 176.0f, 38.0f }, cornerRadius(),
                                                     perk::activeWellColour(), juce::Colour (cream));
    drawTextLine (g, shownPresetName, { 794.0f, 4.0f, 140.0f, 38.0f }, 12.3f, ink, false,
                  Justification::centredLeft);
    perk::drawChevron (g, { 946.0f, 25.0f }, 6.0f, 0, ink.getARGB(), 1.3f);
    drawTextLine (g, "...", { 1003.0f, 9.0f, 28.0f, 29.0f }, 12.3f, text(), false, Justification::centred);
}

void Editor::paintSidebar (juce::Graphics& g)
{
    perk::paintPanel (g, { 0.0f, 48.0f, 172.0f, 652.0f }, true, -1.0f);
    const juce::String title ("qReverb");
    g.setFont (squeezedTitleFont (title, titleLimit));
    g.setColour (text());
    g.drawText (title, juce::Rectangle<float> (16.0f, 59.0f, 156.0f, 64.0f), Justification::centredLeft,
                false);

    paintWell (g, { 11.0f, 133.0f, 150.0f, 27.0f }, false);
    g.setColour (perk::faceColour ("--muted"));
    // A magnifier for the search box: a circle seven units wide, with a short line for the handle
    // starting at its lower right.
    g.drawEllipse ({ 18.0f, 141.0f, 7.0f, 7.0f }, 1.0f);
    g.drawLine (24.0f, 147.0f, 27.0f, 151.0f, 1.0f);

    const char* const labels[] = { "All",    "Hall",    "Plate",     "Room",        "Chamber",
                                   "Spring", "Ambient", "Cinematic", "User Presets" };
    // Labels, keys and icons are matched by index alone. A category added or moved in one list
    // must be changed in the same place in the others, and there must be at least as many keys as
    // labels.
    const auto& keys = presetCategoryKeys();
    const auto quietIcon = perk::faceColour ("--muted").interpolatedWith (text(), 0.5f);
    for (int i = 0; i < (int) std::size (labels); ++i)
    {
        // Rows are 30 high at a pitch of 30.1, so they never overlap. The ninth starts at 407.8
        // and ends at 437.8, just above the picture at 442.
        const auto y = 167.0f + 30.1f * (float) i;
        auto labelInk = text(), iconInk = quietIcon;
        if (category == keys[i])
            labelInk = iconInk =
                drawing::selectedStrongColours (g, { 11.0f, y, 150.0f, 30.0f }, cornerRadius(),
                                                perk::activeWellColour(), juce::Colour (cream));
        paintCategoryIcon (g, i, { 20.0f, y + 7.0f, 15.0f, 16.0f }, iconInk);
        drawTextLine (g, labels[i], { 44.0f, y, 115.0f, 30.0f }, 14.4f, labelInk, false,
                      Justification::centredLeft);
    }

    // The picture goes down before the brand mark and the name, which both lie on top of it.
    drawImageIn (g, FaceArt::get().sidebar, { 0.0f, 442.0f, 172.0f, 258.0f }, 0.0f);
    mirelo::drawBrandMark (g, { 21.0f, 645.0f, 33.0f, 28.0f }, true);
    drawTextLine (g, "CorVane", { 60.0f, 641.0f, 110.0f, 36.0f }, 18.5f, juce::Colours::white, true,
                  Justification::centredLeft);
}

void Editor::paintEngineStrip (juce::Graphics& g)
{
    perk::paintPanel (g, { 178.0f, 371.0f, 667.0f, 132.0f }, true, -1.0f);
    drawTextLine (g, "Reverb Engine", { 190.0f, 380.0f, 300.0f, 21.0f }, 15.0f, text(), true,
                  Justification::centredLeft);
    const char* const titles[] = { "Early Reflections", "Diffusion", "Reverb Tail", "Damping", "Width",
                                   "Modulation",        "Tone",      "Ducking" };
    const auto gold = perk::faceColour ("--value-arc-gold");
    for (int i = 0; i < 8; ++i)
    {
        // Cards are 76 wide at a pitch of 81.1, leaving a gap of 5.1. The eighth runs from 757.7
        // to 833.7, inside the panel's right edge at 845.
        const auto x = 190.0f + 81.1f * (float) i;
        paintWell (g, { x, 406.0f, 76.0f, 98.0f }, false);
        if (i == 0)
        {
            g.setColour (gold);
            // The outline is inset by 0.8 because a 1.5-wide stroke reaches 0.75 to each side of
            // its path; this keeps it within the card.
            g.drawRoundedRectangle ({ x + 0.8f, 406.8f, 74.4f, 96.4f }, cornerRadius(), 1.5f);
            drawImageIn (g, FaceArt::get().card, { x + 4.0f, 410.0f, 68.0f, 46.0f }, 2.0f);
        }
        else
            paintSectionIcon (g, i, { x + 8.0f, 416.0f, 60.0f, 34.0f }, text().withMultipliedAlpha (0.8f));
        g.setColour (text());
        g.setFont (perk::faceFont (10.3f, false));
        // Fitted text takes whole-number bounds, hence the rounding of x. It may wrap to two
        // lines, and the minimum scale of 1 means long titles wrap rather than get squeezed.
        g.drawFittedText (titles[i], juce::Rectangle<int> (juce::roundToInt (x + 2.0f), 461, 72, 25),
                          Justification::centred, 2, 1.0f);
        // Only Early Reflections, Modulation and Tone have a switch parameter. The other cards get
        // a null id, which is tested before the lookup, so their power glyph stays muted.
        const char* section = i == 0 ? ids::earlyOn : i == 5 ? ids::modOn : i == 6 ? ids::toneOn : nullptr;
        const bool on = section != nullptr && parameterValue (section) > 0.5f;
        perk::drawPowerGlyph (g, { x + 6.0f, 485.0f, 18.0f, 18.0f },
                              (on ? gold : perk::faceColour ("--muted")).getARGB(), 1.4f);
        g.setColour (i == 0 ? gold : perk::faceColour ("--edge-control"));
        g.fillRect (juce::Rectangle<float> (x + 28.0f, 497.0f, 38.0f, 1.5f));
    }
}

void Editor::paintRightColumn (juce::Graphics& g)
{
    perk::paintPanel (g, { 851.0f, 49.0f, 195.0f, 153.0f }, true, -1.0f);
    panelTitle (g, "Master", { 865.0f, 63.0f, 120.0f, 21.0f });
    drawTextLine (g, formatDecimal (parameterValue (ids::output), 1) + " dB",
                  { 877.0f, 174.0f, 95.0f, 18.0f }, 14.0f, text(), false, Justification::centred);
    for (size_t i = 0; i < meterLevels.size(); ++i)
    {
        const auto x = 995.0f + 13.0f * (float) i;
        g.setColour (perk::faceColour ("--surface"));
        g.fillRoundedRectangle ({ x, 84.0f, 9.0f, 100.0f }, 2.0f);
        // Maps -60 to 0 dB onto an empty to a full bar and caps anything louder. At -30 dB f is
        // 0.5 and the bar is 50 high with its top at 134. The starting level of -96 gives a
        // negative f and only the empty track is drawn.
        const auto f = std::min ((meterLevels[i] + 60.0f) / 60.0f, 1.0f);
        if (f <= 0.0f)
            continue;
        const auto top = 184.0f - 100.0f * f;
        g.setColour (perk::faceColour ("--plugin-band-low"));
        g.fillRoundedRectangle ({ x, top, 9.0f, 100.0f * f }, 2.0f);
        // The part of the bar above y = 114, which is everything over -18 dB, is painted again in
        // the high colour. At -6 dB the top is at 94, so the upper 20 units change colour; at -30
        // dB nothing does.
        const auto high = std::min (std::max (114.0f - top, 0.0f), 100.0f * f);
        if (high > 0.0f)
        {
            g.setColour (perk::faceColour ("--plugin-band-high"));
            g.fillRoundedRectangle ({ x, top, 9.0f, high }, 2.0f);
        }
    }

    perk::paintPanel (g, { 851.0f, 207.0f, 195.0f, 118.0f }, true, -1.0f);
    panelTitle (g, "Reverb", { 864.0f, 220.0f, 120.0f, 21.0f });
    drawLabelledValue (g, "Predelay", 883.5f, 253.0f, 306.0f, 24.0f,
                       rounded (parameterValue (ids::predelay), " ms"));
    drawLabelledValue (g, "Decay", 926.5f, 253.0f, 306.0f, 24.0f,
                       formatDecimal (parameterValue (ids::decay), 1) + " s");
    // Size and width are stored as fractions and need the factor of 100, as mix does further down.
    // Brightness, modulation depth, air and the early reflection values already hold percentages
    // and must not be multiplied.
    drawLabelledValue (g, "Size", 970.5f, 253.0f, 306.0f, 24.0f,
                       rounded (100.0f * parameterValue (ids::size), " %"));
    drawLabelledValue (g, "Width", 1013.5f, 253.0f, 306.0f, 24.0f,
                       rounded (100.0f * parameterValue (ids::width), " %"));

    perk::paintPanel (g, { 851.0f, 329.0f, 195.0f, 175.0f }, true, -1.0f);
    panelTitle (g, "Character", { 864.0f, 342.0f, 120.0f, 21.0f });
    drawTextLine (g, "Damping", { 854.0f, 366.0f, 44.0f, 25.0f }, 9.4f, text(), false,
                  Justification::centred);
    drawTextLine (g, formatDecimal (parameterValue (ids::damping) / 1000.0f, 1) + " kHz",
                  { 854.0f, 423.0f, 44.0f, 12.0f }, 10.0f, text(), false, Justification::centred);
    drawTextLine (g, "Brightness", { 904.0f, 366.0f, 52.0f, 25.0f }, 10.0f, text(), false,
                  Justification::centred);
    drawTextLine (g, rounded (parameterValue (ids::brightness), " %"), { 904.0f, 423.0f, 52.0f, 12.0f },
                  10.0f, text(), false, Justification::centred);
    g.setColour (text());
    g.setFont (perk::faceFont (9.4f, false));
    // Uses fitted text, unlike its neighbours, so that the two words can wrap within 44 units. The
    // same modDepth parameter is shown again in the Modulation panel.
    g.drawFittedText ("Mod Depth", { 961, 366, 44, 25 }, Justification::centred, 2, 1.0f);
    drawTextLine (g, rounded (parameterValue (ids::modDepth), " %"), { 961.0f, 423.0f, 44.0f, 12.0f }, 10.0f,
                  text(), false, Justification::centred);
    drawTextLine (g, "Freeze", { 1008.0f, 366.0f, 38.0f, 25.0f }, 10.0f, text(), false,
                  Justification::centred);
    drawLabelledValue (g, "HPF", 882.0f, 444.0f, 489.0f, 19.0f, frequencyText (parameterValue (ids::hpf)));
    drawLabelledValue (g, "LPF", 948.0f, 444.0f, 489.0f, 19.0f, frequencyText (parameterValue (ids::lpf)));
    drawLabelledValue (g, "Air", 1014.0f, 444.0f, 489.0f, 19.0f, rounded (parameterValue (ids::air), " %"));
}

void Editor::paintBottomRow (juce::Graphics& g)
{
    perk::paintPanel (g, { 178.0f, 509.0f, 180.0f, 153.0f }, true, -1.0f);
    panelTitle (g, "Early Reflections", { 190.0f, 520.0f, 160.0f, 21.0f });
    drawImageIn (g, FaceArt::get().strip, { 190.0f, 549.0f, 26.0f, 69.0f }, 2.0f);
    labelAndValue (g, "Level", formatDecimal (parameterValue (ids::earlyLevel), 1) + " dB",
                   { 220.0f, 549.0f, 40.0f, 12.0f }, 601.0f);
    labelAndValue (g, "Size", rounded (parameterValue (ids::earlySize), " %"),
                   { 264.0f, 549.0f, 40.0f, 12.0f }, 601.0f);
    labelAndValue (g, "Spread", rounded (parameterValue (ids::earlySpread), " %"),
                   { 308.0f, 549.0f, 40.0f, 12.0f }, 601.0f);
    paintChooser (g, 187.0f, 163.0f, itemAt (roomNames(), parameterValue (ids::earlyRoom)));

    perk::paintPanel (g, { 364.0f, 509.0f, 180.0f, 153.0f }, true, -1.0f);
    panelTitle (g, "Reverb Tail", { 375.0f, 520.0f, 160.0f, 21.0f });
    drawLabelledValue (g, "Decay", 399.5f, 549.0f, 605.0f, 24.0f,
                       formatDecimal (parameterValue (ids::decay), 1) + " s");
    labelAndValue (g, "Diffusion", rounded (parameterValue (ids::diffusion), " %"),
                   { 429.0f, 549.0f, 49.0f, 12.0f }, 605.0f);
    labelAndValue (g, "Density", "85 %", { 483.0f, 549.0f, 49.0f, 12.0f }, 605.0f);
    {
        // Display only: no parameter lies behind the density knob.
        juce::Slider density;
        // The look draws a knob from a slider object, so a temporary one carries the range, value
        // and dome property. It is never added to the editor, so it takes no mouse input, and it
        // lives only until the drawing is done.
        density.setRange (0.0, 1.0);
        density.setValue (0.8, juce::dontSendNotification);
        density.getProperties().set ("domeRatio", 0.7317073);
        // Limits the moved origin to this block. Without it the chooser below and the panels after
        // it would be shifted by 487 and 563 units.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (487, 563);
        look.drawRotarySlider (g, 0, 0, 41, 41, 0.8f, 0.0f, 0.0f, density);
    }
    paintChooser (g, 372.0f, 163.0f, "Smooth Natural");

    perk::paintPanel (g, { 550.0f, 509.0f, 180.0f, 153.0f }, true, -1.0f);
    panelTitle (g, "Modulation", { 561.0f, 520.0f, 160.0f, 21.0f });
    labelAndValue (g, "Rate", formatDecimal (parameterValue (ids::modRate), 2) + " Hz",
                   { 561.0f, 549.0f, 49.0f, 12.0f }, 605.0f);
    labelAndValue (g, "Depth", rounded (parameterValue (ids::modDepth), " %"),
                   { 615.0f, 549.0f, 49.0f, 12.0f }, 605.0f);
    labelAndValue (g, "Stereo", rounded (parameterValue (ids::modStereo), " %"),
                   { 669.0f, 549.0f, 49.0f, 12.0f }, 605.0f);
    paintChooser (g, 558.0f, 163.0f, itemAt (modulationModeNames(), parameterValue (ids::modMode)));

    perk::paintPanel (g, { 736.0f, 509.0f, 176.0f, 153.0f }, true, -1.0f);
    panelTitle (g, "Dynamics", { 747.0f, 520.0f, 160.0f, 21.0f });
    labelAndValue (g, "Duck", rounded (parameterValue (ids::duck), " %"), { 747.0f, 549.0f, 49.0f, 12.0f },
                   605.0f);
    // Attack is shown in milliseconds and release in seconds, each in the parameter's own unit
    // without conversion.
    labelAndValue (g, "Attack", rounded (parameterValue (ids::duckAttack), " ms"),
                   { 799.0f, 549.0f, 49.0f, 12.0f }, 605.0f);
    labelAndValue (g, "Release", formatDecimal (parameterValue (ids::duckRelease), 1) + " s",
                   { 851.0f, 549.0f, 49.0f, 12.0f }, 605.0f);
    paintChooser (g, 744.0f, 163.0f, "External");

    perk::paintPanel (g, { 918.0f, 509.0f, 128.0f, 153.0f }, true, -1.0f);
    panelTitle (g, "Mix", { 930.0f, 520.0f, 105.0f, 21.0f });
    drawTextLine (g, rounded (100.0f * parameterValue (ids::mix), " %"), { 943.0f, 597.0f, 75.0f, 16.0f },
                  15.0f, text(), false, Justification::centred);
    const bool pre = parameterValue (ids::outputPre) > 0.5f;
    const std::pair<const char*, juce::Rectangle<float>> pills[] = {
        { "Pre", { 927.0f, 623.0f, 54.0f, 28.0f } }, { "Post", { 983.0f, 623.0f, 54.0f, 28.0f } }
    };
    for (size_t i = 0; i < std::size (pills); ++i)
    {
        // Exactly one pill is selected: with pre true the test holds for index 0, with pre false
        // it holds for index 1.
        const bool selected = (i == 0) == pre;
        paintWell (g, pills[i].second, selected);
        drawTextLine (g, pills[i].first, pills[i].second, 11.6f, selected ? juce::Colour (cream) : text(),
                      false, Justification::centred);
    }
}

// Paints the two arrow boxes and the name field of a chooser; y is fixed, so it only suits the
// bottom row. With x = 187 and width = 163 the boxes cover 187 to 200, 205 to 332 and 337 to 350.
// The parameter is called label because one called text would hide the colour function used in the
// body.
void Editor::paintChooser (juce::Graphics& g, float x, float width, const juce::String& label)
{
    const auto ink = text().getARGB();
    paintWell (g, { x, 625.0f, 13.0f, 26.0f }, false);
    perk::drawChevron (g, { x + 6.5f, 638.0f }, 5.0f, 1, ink, 1.3f);
    paintWell (g, { x + 18.0f, 625.0f, width - 36.0f, 26.0f }, false);
    // The text area stops at x + width - 30, four units before the centre of the menu chevron, so
    // a long name keeps clear of it.
    drawTextLine (g, label, { x + 26.0f, 625.0f, width - 56.0f, 26.0f }, 11.6f, text(), false,
                  Justification::centred);
    perk::drawChevron (g, { x + width - 26.0f, 638.0f }, 5.0f, 0, ink, 1.3f);
    paintWell (g, { x + width - 13.0f, 625.0f, 13.0f, 26.0f }, false);
    perk::drawChevron (g, { x + width - 6.5f, 638.0f }, 5.0f, 2, ink, 1.3f);
}
} // namespace corvane::reverb
