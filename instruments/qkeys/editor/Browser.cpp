/*
 * Builds the preset browser, the preset bar and the sound menus of the two layers. Painted parts
 * and star or category symbols show the state, while unpainted buttons and a list over them take
 * the clicks. Search text and selectedCategory decide filteredPresets, a list of indices into the
 * library's entries, and presetScroll says which of them is in the top row; painting, clicks and
 * row stars all add the scroll to their row number. After a change to the filter,
 * updatePresetFilter must run before refreshPresetViews, which counts rows from the new list. The
 * menus return a choice number that their answer function turns back into a sound id.
 */
#include "design/kit/KitText.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "instrument/shell/PanelPainting.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetMenu.h"

#include <stdexcept>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

// List repeats this limit as a last row of 14, and the row stars and scroll limits are built from
// it, so these must change together.
constexpr int visibleRows = 15;
// These names are also the keys compared with selectedCategory and given to the preset filter, so
// changing one changes what it matches. The loops over them run to a fixed 9.
const char* const categories[] { "Grand",      "Upright", "Electric", "Hybrid", "Synth",
                                 "Orchestral", "Pads",    "Energy",   "World" };
// Runs parallel to categories: entry i is the icon beside category i.
const char* const categoryIcons[] { "piano",   "piano", "piano", "piano", "wave",
                                    "strings", "bars",  "star",  "globe" };

juce::Colour t (std::string_view name)
{
    return Face::colourFor (name);
}

void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, juce::Colour colour,
           juce::Justification justification = juce::Justification::centredLeft, float height = 17.2f,
           bool medium = false)
{
    g.setFont (kit::pluginUiFont (height, medium));
    g.setColour (colour);
    g.drawText (s, area, justification, false);
}

/** A selected row: the band colour washed in and outlined. */
void highlight (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto band = t ("--plugin-band-low");
    g.setColour (band.withAlpha (0.3f));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (band.withAlpha (0.9f));
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 3.0f,
                            1.0f);
}

void box (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (t ("--surface"));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (t ("--edge"));
    // The lower limit of zero keeps a rectangle under one pixel wide or high from getting a
    // negative outline size.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
                            std::max (r.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);
}

} // namespace

/** The invisible list over the preset rows: a press picks a row, the wheel scrolls by three. */
class Editor::Face::List : public juce::Component
{
public:
    List()
        : juce::Component ("Preset list")
    {
        setTitle ("Preset list");
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        const auto y = event.getPosition().y;
        // The gap above the first row must be turned away here, because integer division would
        // round a small negative result to row 0.
        if (y < 6)
            return;
        // Rows are 22 high, as they are painted: y = 50 gives (50 - 6) / 22 = row 2.
        const auto row = (y - 6) / 22;
        if (row <= 14 && rowClick)
            rowClick (row);
    }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
    {
        // Only the direction of the wheel counts, not how far it turned; a positive delta moves
        // towards the top.
        if (scroll)
            scroll (wheel.deltaY > 0.0f ? -3 : 3);
    }

    // rowClick gets the visible row, 0 to 14, without the scroll added. scroll gets a signed
    // number of rows. Either may be left unset.
    std::function<void (int)> rowClick, scroll;
};

// Held as a replaceable function and called when createBrowserSymbols runs, so a replacement has
// an effect only if it is set before then.
std::function<juce::Font()> Face::symbolFont = [] { return tokens::font ("app-symbol2-font", 17.2f); };

presets::PresetLibrary& Face::library() const
{
    return processor.presetLibrary();
}

bool Face::isCurrentFavourite() const
{
    return presets::PresetBrowserModel::isFavourite (library(), library().current);
}

void Face::addBrowserPart (const juce::String& name, const juce::String& partText,
                           juce::Rectangle<int> bounds, PaintFunction paintFunction)
{
    auto part = std::make_unique<SidebarPart> (name, partText, std::move (paintFunction));
    // The id built from the name is how createPresetControls and repaintFavourites find a part
    // again, so renaming a part breaks its repaints.
    part->setComponentID ("qkeys.browser." + name);
    part->setBounds (bounds);
    addAndMakeVisible (*part);
    browserParts.push_back (std::move (part));
}

void Face::createBrowser()
{
    // The frame is added first so that it lies behind the parts added after it.
    addBrowserPart ("frame", "Browser illustrative region", { 36, 122, 252, 745 },
                    [] (juce::Graphics& g, juce::Rectangle<float> b) { shell::paintBody (g, b, 7.0f); });
    addBrowserPart ("title", "BROWSER", { 45, 135, 234, 21 },
                    [] (juce::Graphics& g, juce::Rectangle<float> b)
                    { text (g, "BROWSER", b, t ("--text"), juce::Justification::centredLeft, 19.0f, true); });
    addBrowserPart (
        "search", juce::String::fromUTF8 ("Search presets, banks\xe2\x80\xa6"), { 45, 165, 234, 34 },
        [this] (juce::Graphics& g, juce::Rectangle<float> b)
        {
            g.setColour (t ("--surface"));
            g.fillRoundedRectangle (b, 5.0f);
            g.setColour (t ("--edge"));
            g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, std::max (b.getWidth() - 1.0f, 0.0f),
                                    std::max (b.getHeight() - 1.0f, 0.0f), 5.0f, 1.0f);
            // The placeholder is drawn only while the field is empty. Each text change repaints
            // this part through refreshPresetViews, which makes it disappear with the first
            // character.
            if (searchField.getText().isNotEmpty())
                return;
            text (g, juce::String::fromUTF8 ("Search presets, banks\xe2\x80\xa6"),
                  { b.getX() + 10.0f, b.getY(), std::max (b.getWidth() - 20.0f, 0.0f), b.getHeight() },
                  t ("--muted"));
        });
    addBrowserPart ("categories", "Grand|Upright|Electric|Hybrid|Synth|Orchestral|Pads|Energy|World",
                    { 45, 207, 234, 251 },
                    [this] (juce::Graphics& g, juce::Rectangle<float>)
                    {
                        for (int i = 0; i < 9; ++i)
                        {
                            // A row is 27 high in a pitch of 28, leaving a one-pixel gap. The part
                            // starts at y 207, so row i lies under the button placed at 28 * i +
                            // 207.
                            const auto y = 28.0f * (float) i;
                            if (selectedCategory == categories[i])
                                highlight (g, { 0.0f, y, 234.0f, 27.0f });
                            // The text starts at 56 to leave room for the icon, which is a
                            // separate symbol component.
                            text (g, categories[i], { 56.0f, y, 168.0f, 27.0f }, t ("--text"));
                        }
                    });
    addBrowserPart (
        "presets",
        "Concert Grand|Studio Grand|Felt Grand|Bright Upright|Vintage EP|Neo Rhodes|Cinematic "
        "Hybrid|Analog Stack|Pulse Energy|Arena Piano|Orch Piano|String Layers|Epic Brass Keys|Dream "
        "Pad|Mbria Piano",
        { 45, 470, 234, 335 },
        [this] (juce::Graphics& g, juce::Rectangle<float> b)
        {
            g.setColour (t ("--edge"));
            g.drawHorizontalLine (0, 0.0f, b.getWidth());
            const auto& lib = library();
            for (int i = 0; i < visibleRows; ++i)
            {
                // With a scroll of 6, row 2 shows filteredPresets[8]. The loop stops at the end of
                // the list and leaves the remaining rows blank.
                const auto at = (std::size_t) (presetScroll + i);
                if (at >= filteredPresets.size())
                    break;
                const auto index = filteredPresets[at];
                const auto y = 22.0f * (float) i + 6.0f;
                if (index == lib.current)
                    highlight (g, { 0.0f, y, 234.0f, 22.0f });
                // An index outside the library's entries leaves its row without a name instead of
                // reading past the end.
                if (index >= 0 && index < (int) lib.entries.size())
                    text (g, lib.entries[(std::size_t) index].name, { 10.0f, y, 214.0f, 21.0f },
                          t ("--text"));
            }
            // An empty list has two causes, told apart here: a library with no entries, or a
            // filter that matches none of them.
            if (filteredPresets.empty())
                text (g, lib.entries.empty() ? "No presets installed" : "No matching presets",
                      { 10.0f, 6.0f, 214.0f, 21.0f }, t ("--muted"));
        });
    addBrowserPart (
        "favourites", "+ Add to Favourites", { 45, 816, 234, 32 },
        [this] (juce::Graphics& g, juce::Rectangle<float> b)
        {
            // The wording follows the loaded preset's state, because the button over this part
            // toggles it both ways.
            text (g, isCurrentFavourite() ? "Remove from Favourites" : "+ Add to Favourites",
                  { b.getX() + 10.0f, b.getY(), std::max (b.getWidth() - 20.0f, 0.0f), b.getHeight() },
                  t ("--text"));
        });
}

// Returns the star's outline centred on (8.5, 10), the middle of the 17 by 20 box each row star
// gets. Throws std::runtime_error when the font has no usable star, and sets glyphIndex only on
// success.
juce::Path Face::favouriteGlyphOutline (const juce::Font& font, int& glyphIndex)
{
    const auto star = juce::String::charToString ((juce::juce_wchar) 0x2606);
    juce::Array<int> numbers;
    juce::Array<float> offsets;
    font.getGlyphPositions (star, numbers, offsets);
    juce::GlyphArrangement layout;
    layout.addLineOfText (font, star, 0.0f, 0.0f);
    // JUCE 7 gives a missing character the font's default glyph, so the file's own coverage decides.
    const auto* coverage = kit::coverageOf (font);
    // Exactly one glyph with a number above 0 is required, since glyph 0 is by convention the
    // missing-character shape. When no coverage is known, these number checks decide alone.
    if (layout.getNumGlyphs() != 1 || numbers.size() != 1 || numbers[0] <= 0 ||
        (coverage != nullptr && !coverage->contains ((juce::juce_wchar) 0x2606)))
        throw std::runtime_error ("Shared favourite glyph missing");
    juce::Path outline;
    layout.getGlyph (0).createPath (outline);
    const auto bounds = outline.getBounds();
    // Written as a negated comparison so that a NaN size is rejected along with zero.
    if (!(bounds.getWidth() > 0.0f) || !(bounds.getHeight() > 0.0f))
        throw std::runtime_error ("Favourite outline empty");
    glyphIndex = numbers[0];
    outline.applyTransform (
        juce::AffineTransform::translation (8.5f - bounds.getCentreX(), 10.0f - bounds.getCentreY()));
    return outline;
}

void Face::addSymbol (const juce::String& name, const juce::String& symbolText, juce::Rectangle<int> bounds,
                      juce::Path path, const juce::String& fontRole, int glyphIndex)
{
    // The bounds are read before the path is moved into the paint function below, which leaves the
    // parameter without dependable content.
    const auto outlineBounds = path.getBounds();
    auto part = std::make_unique<SidebarPart> (
        name, symbolText,
        [this, name, outline = std::move (path)] (juce::Graphics& g, juce::Rectangle<float> b)
        { paintSymbol (g, name, b, outline); });
    part->setComponentID ("qkeys.browser.symbol-" + name);
    part->setBounds (bounds);
    auto& props = part->getProperties();
    // These properties only describe the symbol; paintSymbol uses none of them. A glyphIndex of -1
    // marks a shape that did not come from a font, such as a category icon or the drawn star.
    props.set ("outlineBounds",
               juce::Array<juce::var> { outlineBounds.getX(), outlineBounds.getY(), outlineBounds.getWidth(),
                                        outlineBounds.getHeight() });
    props.set ("fontRole", fontRole);
    props.set ("glyphIndex", glyphIndex);
    props.set ("fallbackEnabled", false);
    props.set ("explicitClip", true);
    addAndMakeVisible (*part);
    browserSymbols.push_back (std::move (part));
}

void Face::createBrowserSymbols()
{
    for (int i = 0; i < 9; ++i)
    {
        // The icon's shape in its 28-unit box, drawn at 23 units, 2 to the right.
        auto icon = iconOutline (categoryIcons[i], 1.7f);
        icon.applyTransform (juce::AffineTransform::scale (0.8214286f).translated (2.0f, 0.0f));
        // The icon starts 2 below its row, which begins at 28 * i + 207. The 27-wide box holds the
        // 23-unit icon with 2 units on either side.
        addSymbol ("category-" + juce::String (i), juce::String ("Reference SVG ") + categoryIcons[i],
                   { 55, 28 * i + 209, 27, 23 }, icon, "--text (reference SVG)", -1);
    }

    int glyph = -1;
    juce::Path star;
    try
    {
        star = favouriteGlyphOutline (symbolFont(), glyph);
    }
    catch (const std::runtime_error&)
    {
        // A symbol font without the star must not keep the editor from opening: draw the star.
        glyph = -1;
        star.clear();
        star.addStar ({ 8.5f, 10.0f }, 5, 3.4f, 8.0f, -juce::MathConstants<float>::halfPi);
    }
    // Rows start at 470 + 6 = 476 on the face, so the star's 477 puts it one pixel into its row.
    // Each symbol gets its own copy of the path.
    for (int j = 0; j < visibleRows; ++j)
        addSymbol ("favourite-" + juce::String (j), "U+2606 favourite", { 251, 22 * j + 477, 17, 20 }, star,
                   "app-symbol2-font", glyph);
}

void Face::paintSymbol (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> bounds,
                        const juce::Path& outline) const
{
    // Restores the clip on leaving, so the narrower clip set below does not affect later drawing.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (bounds.getSmallestIntegerContainer());
    if (name.startsWith ("favourite-"))
    {
        // The number after the last dash is the visible row: "favourite-7" with a scroll of 3
        // looks at filteredPresets[10]. Scrolling therefore never needs to move or rename the
        // symbols.
        const auto at =
            (std::size_t) (presetScroll + name.fromLastOccurrenceOf ("-", false, false).getIntValue());
        if (at < filteredPresets.size() &&
            presets::PresetBrowserModel::isFavourite (library(), filteredPresets[at]))
        {
            juce::Path star;
            star.addStar (bounds.getCentre(), 5, 0.5f * bounds.getWidth(), 0.21f * bounds.getWidth(),
                          -juce::MathConstants<float>::halfPi);
            g.setColour (t ("--plugin-band-low"));
            g.fillPath (star);
            g.setColour (t ("--text"));
            g.strokePath (star, juce::PathStrokeType (1.0f));
            // Leaves early so the plain outline is not painted over the filled star. Category
            // icons and rows that are not favourites go on to the plain fill.
            return;
        }
    }
    g.setColour (t ("--text"));
    g.fillPath (outline);
}

juce::Component& Face::addPresetButton (const juce::String& name, const juce::String& buttonText,
                                        juce::Rectangle<int> bounds, std::function<void()> click)
{
    return addHitButton (presetControls, buttonText, "qkeys.preset." + name, buttonText, buttonText, bounds,
                         std::move (click));
}

void Face::createPresetControls()
{
    addPresetButton ("previous", "Previous preset", { 380, 130, 27, 35 },
                     [this]
                     {
                         // Steps through the filtered list, so the current search and category
                         // also limit what the arrows reach.
                         library().previous (filteredPresets);
                         refreshPresetViews();
                     });
    addPresetButton ("next", "Next preset", { 786, 130, 27, 35 },
                     [this]
                     {
                         library().next (filteredPresets);
                         refreshPresetViews();
                     });
    for (const auto& [name, title, bounds] :
         { std::tuple { "name", "Choose preset", juce::Rectangle<int> (416, 130, 315, 35) },
           std::tuple { "more", "Preset menu", juce::Rectangle<int> (971, 130, 36, 35) } })
    {
        // The button is made without a click function because the function needs the button itself
        // as the menu's anchor. The cast relies on addPresetButton returning a juce::Button.
        auto* anchor = &addPresetButton (name, title, bounds, {});
        dynamic_cast<juce::Button*> (anchor)->onClick = [this, anchor]
        {
            // Copied at each click, so the menu gets the order of the search and category in force
            // at that moment.
            const auto order = filteredPresets;
            presets::showPresetMenu (
                *anchor, library(), [this] { refreshPresetViews(); }, order);
        };
    }
    for (int i = 0; i < 9; ++i)
    {
        const juce::String category (categories[i]);
        addPresetButton ("category-" + category, "Presets: " + category, { 45, 28 * i + 207, 234, 27 },
                         [this, category]
                         {
                             // A second click on the selected category clears it, which lifts the
                             // category limit.
                             selectedCategory = selectedCategory == category ? juce::String() : category;
                             // The old scroll position means nothing in the new list, so it starts
                             // again at the top.
                             presetScroll = 0;
                             updatePresetFilter();
                             refreshPresetViews();
                         });
    }
    // Collected so that the buttons can be raised above the list, which is created after them and
    // covers the same area.
    std::vector<juce::Component*> rowStars;
    for (int j = 0; j < visibleRows; ++j)
        rowStars.push_back (&addPresetButton ("favourite-" + juce::String (j), "Favourite",
                                              { 247, 22 * j + 475, 25, 22 },
                                              [this, j]
                                              {
                                                  // The scroll is read at click time: button 2 with a
                                                  // scroll of 6 toggles filteredPresets[8]. A star
                                                  // past the end of the list toggles nothing.
                                                  const auto at = (std::size_t) (j + presetScroll);
                                                  if (at < filteredPresets.size())
                                                      library().toggleFavourite (filteredPresets[at]);
                                                  refreshPresetViews();
                                                  repaintFavourites();
                                              }));
    const auto toggleCurrent = [this]
    {
        const auto current = library().current;
        // A negative index stands for no loaded preset, so there is nothing to toggle.
        if (current >= 0)
            library().toggleFavourite (current);
        refreshPresetViews();
        repaintFavourites();
    };
    addPresetButton ("favourite-current", "Favourite the loaded preset", { 739, 127, 40, 41 }, toggleCurrent);
    addPresetButton ("favourites-add", "Add to Favourites", { 45, 816, 234, 32 }, toggleCurrent);

    auto list = std::make_unique<List>();
    list->setComponentID ("qkeys.preset.list");
    list->setBounds (45, 470, 234, 335);
    list->rowClick = [this] (int row)
    {
        // Clicks on blank rows below a short list get past List, which knows only the 15
        // positions, and are dropped here.
        const auto at = (std::size_t) (presetScroll + row);
        if (at >= filteredPresets.size())
            return;
        library().load (filteredPresets[at]);
        refreshPresetViews();
    };
    list->scroll = [this] (int step)
    {
        // The furthest scroll still fills the window: 40 presets allow 25, so a step of 3 from 24
        // stops at 25, and a step of -3 from 1 stops at 0. Lists of 15 or fewer stay at 0.
        const auto top = std::max ((int) filteredPresets.size() - visibleRows, 0);
        presetScroll = presetScroll + step < 0 ? 0 : std::min (presetScroll + step, top);
        refreshPresetViews();
    };
    addAndMakeVisible (*list);
    presetList = std::move (list);

    searchField.setComponentID ("qkeys.preset.search");
    searchField.setTitle ("Search presets");
    searchField.setBounds (45, 165, 234, 34);
    searchField.setFont (kit::pluginUiFont (17.2f, false));
    // The left indent of 10 matches the placeholder's offset, so typed text starts where the
    // placeholder stood.
    searchField.setIndents (10, 8);
    searchField.setJustification (juce::Justification::centredLeft);
    // The painted box beneath shows through, with its placeholder while the field is empty.
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId })
        searchField.setColour (id, juce::Colours::transparentBlack);
    searchField.setColour (juce::TextEditor::textColourId, t ("--text"));
    searchField.onTextChange = [this]
    {
        presetScroll = 0;
        updatePresetFilter();
        refreshPresetViews();
    };
    addAndMakeVisible (searchField);

    // The row stars lie inside the list's bounds; above it, a click on a star toggles that row's
    // favourite instead of loading the row.
    for (auto* star : rowStars)
        star->toFront (false);

    // Keeps plain pointers to the parts that refreshPresetViews repaints. createBrowser must have
    // filled browserParts by now, and the parts must stay there while these pointers are in use.
    for (auto& part : browserParts)
    {
        const auto id = part->getComponentID();
        if (id == "qkeys.browser.categories")
            categoriesPart = part.get();
        else if (id == "qkeys.browser.presets")
            presetsPart = part.get();
        else if (id == "qkeys.browser.search")
            searchPart = part.get();
    }
    updatePresetFilter();
}

void Face::updatePresetFilter()
{
    // Spaces around the search text are trimmed, so typing only spaces filters like an empty
    // field.
    filteredPresets = presets::PresetBrowserModel::entriesInCategory (library(), searchField.getText().trim(),
                                                                      selectedCategory);
    // Keeps the scroll valid when the list shrinks: a scroll of 25 over a list cut to 20 presets
    // becomes 5.
    presetScroll = std::clamp (presetScroll, 0, std::max ((int) filteredPresets.size() - visibleRows, 0));
}

void Face::refreshPresetViews()
{
    // The preset bar is not one of the browser's parts, so it is looked up by id among the direct
    // children and then remembered. Until it is found, each refresh tries again.
    if (presetBarPart == nullptr)
        presetBarPart = findChildWithID ("qkeys.sidebar.preset-bar");
    for (auto* part : { categoriesPart, presetsPart, searchPart, presetBarPart })
        if (part != nullptr)
            part->repaint();
    repaintFavourites();
    // Rows that hold a preset: 18 presets with a scroll of 10 give 8, so stars 0 to 7 show and the
    // other seven are hidden. Without this, empty rows would keep their stars.
    const auto shown = std::min (std::max ((int) filteredPresets.size() - presetScroll, 0), visibleRows);
    for (auto& symbol : browserSymbols)
    {
        const auto id = symbol->getComponentID();
        if (id.startsWith ("qkeys.browser.symbol-favourite-"))
            symbol->setVisible (id.fromLastOccurrenceOf ("-", false, false).getIntValue() < shown);
    }
    refreshControls();
}

void Face::repaintFavourites()
{
    for (auto& symbol : browserSymbols)
        if (symbol->getComponentID().startsWith ("qkeys.browser.symbol-favourite-"))
            symbol->repaint();
    // The favourites line changes its wording with the loaded preset's state, so it is repainted
    // along with the stars.
    for (auto& part : browserParts)
        if (part->getComponentID() == "qkeys.browser.favourites")
            part->repaint();
}

// Coordinates are relative to the bar, and adding (298, 122) gives the buttons from
// createPresetControls: the previous arrow at (82, 8) lies under the button at (380, 130).
void Face::paintPresetBar (juce::Graphics& g) const
{
    box (g, { 82, 8, 27, 35 });
    drawChevron (g, { 95.5f, 25.5f }, 9.0f, 1);
    box (g, { 118, 8, 315, 35 });
    drawLabel (g, library().currentName(), { 118, 8, 315, 35 }, 17.2f, juce::Justification::centred, false,
               juce::Colours::transparentBlack);
    box (g, { 441, 5, 40, 41 });
    juce::Path star;
    star.addStar ({ 461.0f, 25.5f }, 5, 10.0f, 4.2f, -juce::MathConstants<float>::halfPi);
    // Only the fill depends on the favourite state; the outline is drawn in both cases.
    if (isCurrentFavourite())
    {
        g.setColour (t ("--plugin-band-low"));
        g.fillPath (star);
    }
    g.setColour (t ("--text"));
    g.strokePath (star,
                  juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    box (g, { 488, 8, 27, 35 });
    drawChevron (g, { 501.5f, 25.5f }, 9.0f, 2);
    box (g, { 673, 8, 36, 35 });
    text (g, "...", { 673, 8, 36, 35 }, t ("--text"), juce::Justification::centred);
}

namespace
{
/** The choices under a header per run of one category, each enabled when installed. */
void addChoices (juce::PopupMenu& menu, const std::vector<Processor::SoundChoice>& choices, int firstId,
                 const juce::String& tickedId)
{
    if (choices.empty())
    {
        // The disabled line has id 1, which both menus' answer functions ignore.
        menu.addItem (1, "No sounds installed", false);
        return;
    }
    juce::String category;
    int id = firstId;
    for (const auto& choice : choices)
    {
        // Only neighbouring choices are compared, so the list must arrive grouped by category; a
        // category that returns later gets a second header.
        if (choice.category != category)
        {
            if (category.isNotEmpty())
                menu.addSeparator();
            menu.addSectionHeader (choice.category);
            category = choice.category;
        }
        // The id advances for choices that are not installed too, so id - firstId is always the
        // choice's place in the list that idsOf copies.
        menu.addItem (id++, choice.name, choice.installed, choice.id == tickedId);
    }
}

std::vector<juce::String> idsOf (const std::vector<Processor::SoundChoice>& choices)
{
    std::vector<juce::String> ids;
    for (const auto& choice : choices)
        ids.push_back (choice.id);
    return ids;
}
} // namespace

plugin::MenuWithAnswer Face::packMenu (int layer)
{
    const auto choices = processor.soundChoices ((unsigned) layer);
    plugin::MenuWithAnswer result;
    addChoices (result.menu, choices, 2, processor.layerStatus ((unsigned) layer).soundId);
    // The menu may be answered after the face is gone, so the pointer is checked before use. The
    // ids are copied with the menu, so a number still means the sound shown even if the available
    // choices change meanwhile.
    result.answer = [face = juce::Component::SafePointer<Face> (this), layer, ids = idsOf (choices)] (int r)
    {
        // Sounds start at 2: with 5 choices, answers 2 to 6 pick ids 0 to 4. A menu closed without
        // a choice answers 0 and is dropped here.
        if (face == nullptr || r < 2 || r >= 2 + (int) ids.size())
            return;
        face->layerMessage[(std::size_t) layer] =
            face->processor.chooseSound ((unsigned) layer, ids[(std::size_t) (r - 2)]).message;
        // Called directly so the face updates at once instead of on the next timer tick.
        face->timerCallback();
    };
    return result;
}

plugin::MenuWithAnswer Face::layerMenu (int layer)
{
    const auto choices = processor.soundChoices ((unsigned) layer);
    const auto status = processor.layerStatus ((unsigned) layer);
    juce::PopupMenu sounds;
    // Sound ids start at 101 to stay clear of commands 2 and 3 in the parent menu, because submenu
    // answers come back through the same number. Answer 103 is the third sound.
    addChoices (sounds, choices, 101, processor.soundIdOf ((unsigned) layer));
    plugin::MenuWithAnswer result;
    result.menu.addSubMenu (status.loaded ? "Replace sound" : "Load sound", sounds);
    // Also enabled while a load is pending, so a sound can be cleared before it has finished
    // loading.
    result.menu.addItem (2, "Clear sound", status.loaded || status.pending);
    result.menu.addSeparator();
    result.menu.addItem (3, "Rescan installed sounds");
    result.answer = [face = juce::Component::SafePointer<Face> (this), layer, ids = idsOf (choices)] (int r)
    {
        if (face == nullptr || r <= 1)
            return;
        auto& message = face->layerMessage[(std::size_t) layer];
        // When clearLayer returns no message, the empty string removes the one shown earlier for
        // this layer.
        if (r == 2)
            message = face->processor.clearLayer ((unsigned) layer, {}).value_or (juce::String());
        else if (r == 3)
            face->processor.rescanBanks();
        else if (r >= 101 && r < 101 + (int) ids.size())
            message = face->processor.chooseSound ((unsigned) layer, ids[(std::size_t) (r - 101)]).message;
        face->timerCallback();
    };
    return result;
}

void Face::showMenu (plugin::MenuWithAnswer menu, juce::Component& anchor)
{
    // A menuShower, when set, replaces the normal asynchronous display and takes over the menu
    // together with its answer function.
    if (menuShower)
        menuShower (std::move (menu), anchor);
    else
        plugin::showMenuAsync (std::move (menu), anchor);
}

void Face::choosePack (int layer)
{
    // Layer 0 anchors its menu to the first pack button and any other layer to the second, while
    // the menu itself is built for the layer number as given.
    showMenu (packMenu (layer), packButtons[(std::size_t) (layer == 0 ? 0 : 1)]);
}

void Face::showLayerMenu (int layer, juce::Component& anchor)
{
    showMenu (layerMenu (layer), anchor);
}
} // namespace corvane::qkeys
