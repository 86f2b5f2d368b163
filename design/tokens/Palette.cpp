/*
 * Holds the palette as plain global variables and fills them all in refresh(), which asks
 * corvane::tokens::colour() for each token at layer 0. A first pass binds every variable to its
 * common token, then themes other than 1 rebind the accents and knob colours. The constant at the
 * end of the file runs refresh(1) during static initialisation; it must stay below the variables,
 * because objects in one file are initialised from top to bottom.
 */
#include "design/tokens/Palette.h"

#include "design/tokens/TokenLookup.h"

namespace mirelo::palette
{
// Default-constructed JUCE colours are transparent black, which is what a reader sees before the
// first refresh().
juce::Colour background;
juce::Colour panel;
juce::Colour surface;
juce::Colour surfaceAlt;
juce::Colour field;
juce::Colour raised;
juce::Colour raisedLight;
juce::Colour buttonFace;
juce::Colour patternRaised;
juce::Colour topBarRaised;
juce::Colour topBarSurface;
juce::Colour lcdSurface;
juce::Colour lcdText;
juce::Colour edge;
juce::Colour edgeDark;
juce::Colour black;
juce::Colour grid;
juce::Colour text;
juce::Colour muted;
juce::Colour faint;
juce::Colour faintAlt;
juce::Colour selected;
juce::Colour buttonOn;
juce::Colour valueText;
juce::Colour accent;
juce::Colour controlAccent;
juce::Colour highlight;
juce::Colour rotaryFill;
juce::Colour sliderFill;
juce::Colour sliderFillAlt;
juce::Colour accentAlt;
juce::Colour notice;
juce::Colour danger;
juce::Colour record;
juce::Colour activity;
juce::Colour indicatorOff;
juce::Colour solo;
juce::Colour toggleOff;
juce::Colour thumb;
juce::Colour knobBody;
juce::Colour knobHighlight;
juce::Colour knobPointer;
juce::Colour trackRed;
juce::Colour trackAmber;
juce::Colour trackTeal;
juce::Colour trackBlue;
juce::Colour trackViolet;
juce::Colour trackGreen;
juce::Colour trackFx;
// The colours of trackRed to trackGreen again, by index, for paletteColour(). trackFx has no entry
// here.
std::array<juce::Colour, 6> track;

namespace
{
// Resolves in currentTheme(), not in a theme passed down from refresh(). A token that fails to
// resolve gives the grey of colour() instead of an exception, so refresh() carries on with the
// rest.
juce::Colour token (std::string_view name)
{
    return corvane::tokens::colour (name, 0);
}
} // namespace

// The parameter only selects the rebinding below; the token values follow currentTheme(). Both
// must name the same theme, so setTheme() stores the new theme before it calls this.
void refresh (corvane::tokens::Theme theme)
{
    background = token ("bg");
    panel = token ("panel");
    surface = token ("surface");
    surfaceAlt = token ("surface");
    field = token ("surface");
    raised = token ("raised");
    raisedLight = token ("raised");
    buttonFace = token ("raised");
    patternRaised = token ("raised");
    topBarRaised = token ("raised");
    topBarSurface = token ("surface");
    lcdSurface = token ("surface");
    lcdText = token ("value-text");
    edge = token ("edge");
    edgeDark = token ("edge-dark");
    black = token ("black");
    grid = token ("grid");
    text = token ("text");
    muted = token ("muted");
    faint = token ("faint");
    faintAlt = token ("faint");
    selected = token ("selected");
    buttonOn = token ("selected");
    valueText = token ("value-text");
    accent = token ("teal-light");
    controlAccent = token ("teal-light");
    highlight = token ("teal-light");
    rotaryFill = token ("teal-light");
    sliderFill = token ("teal-light");
    sliderFillAlt = token ("violet-light");
    accentAlt = token ("violet-light");
    notice = token ("teal-light");
    danger = token ("red");
    record = token ("red");
    activity = token ("green-light");
    indicatorOff = token ("step-off");
    solo = token ("track-solo-ink");
    toggleOff = token ("step-off");
    thumb = token ("volume-thumb");
    knobBody = token ("raised");
    knobHighlight = token ("raised");
    knobPointer = token ("text");
    trackRed = token ("red");
    trackAmber = token ("track-solo-ink");
    trackTeal = token ("teal-light");
    trackBlue = token ("blue-light");
    trackViolet = token ("violet-light");
    trackGreen = token ("green-light");
    trackFx = token ("fx");

    // Must follow the common assignments, which would otherwise overwrite these. notice and
    // trackTeal keep teal-light in every theme, although accent starts from the same token.
    if (theme != 1)
    {
        accent = controlAccent = highlight = rotaryFill = sliderFill = token ("dorvik-primary");
        accentAlt = sliderFillAlt = token ("dorvik-coral");
        knobBody = token ("dorvik-domed-centre");
        // Only theme 0 takes the paper colour; any other theme that gets here takes the highlight
        // token.
        knobHighlight = token (theme == 0 ? "dorvik-paper" : "dorvik-knob-highlight-colour");
        knobPointer = token ("dorvik-pointer");
    }

    // The order fixes what paletteColour() returns, so index 3 is blue-light. The loop runs to
    // track.size(), so this list needs at least as many names as track has entries.
    const char* trackTokens[] = { "red",        "track-solo-ink", "teal-light",
                                  "blue-light", "violet-light",   "green-light" };
    for (std::size_t i = 0; i < track.size(); ++i)
        track[i] = token (trackTokens[i]);
}

namespace
{
// The module starts in the dark theme, before anything calls setTheme.
const bool initialised = (refresh (1), true);
} // namespace
} // namespace mirelo::palette
