/*
 * Places a search field, a results list, a packs list and a pack card over the nodes of a painted
 * scene, and keeps them in step with the catalogue and the user's choices. showCatalogue stores a
 * tab's entries and packs; refreshResults then derives from them, the search text, section, pack
 * filter and favourites the rows that the list models read. Code that changes one of these inputs
 * has to call refreshResults afterwards, or the lists show old rows. Layout runs in two steps:
 * resized settles the content's height and whether it scrolls, then layOutContent shares that
 * height out. Clicks on tabs and items leave through the callbacks, and the owner answers with new
 * data.
 */
#include "app/views/browser/AppBrowser.h"

#include "app/library/catalogue/Catalogue.h"
#include "app/library/settings/LibrarySettings.h"
#include "app/views/common/ViewColours.h"
#include "design/app/SceneValues.h"

#include <cmath>

namespace mirelo
{
namespace
{
const juce::StringArray tabNames { "Sounds", "Instruments", "Effects", "Samples" };
constexpr int scrollBarWidth = 8;
/** Room left under the pack card and under the results list of a tab without packs. */
constexpr int cardMargin = 5, listMargin = 12;
/** Three result rows and two pack rows: what the lists keep before the browser scrolls. */
constexpr int leastResultsHeight = 90, leastPacksHeight = 36;

/** Round to nearest, ties to even, as the scene's fractional bounds are placed. */
int roundHalfEven (double value)
{
    // nearbyint follows the current rounding mode, which by default sends ties to the even number:
    // 2.5 gives 2 and 3.5 gives 4, where std::round would give 3 and 4.
    return (int) std::nearbyint (value);
}

// Subtracts the origin of the scene's header from the node's position, then rounds: x 20.5 with an
// origin of 8 gives 12.5, placed at 12. A node without four bounds values gives an empty
// rectangle, which the layout takes as "nothing to place here".
juce::Rectangle<int> localBounds (const juce::var& scene, const juce::var& node)
{
    const auto* bounds = scene::array (node, "bounds");
    const auto* origin = scene::array (scene, "headerBounds");
    if (bounds == nullptr || bounds->size() < 4)
        return {};
    return { roundHalfEven (scene::element (bounds, 0) - scene::element (origin, 0)),
             roundHalfEven (scene::element (bounds, 1) - scene::element (origin, 1)),
             roundHalfEven (scene::element (bounds, 2)), roundHalfEven (scene::element (bounds, 3)) };
}

// Searches by the node's "index" property, not by its position in the array. The result is void
// when nothing matches, so callers check isObject.
juce::var sceneNode (const juce::var& scene, int index)
{
    if (const auto* nodes = scene::array (scene, "nodes"))
        for (const auto& node : *nodes)
            if (scene::integer (node, "index") == index)
                return node;
    return {};
}

bool isSection (const juce::String& name)
{
    return name == "Home" || name == "Favorites" || name == "Recent" || isCatalogueCategory (name);
}
} // namespace

juce::String browserDragDescription (const CatalogueEntry& entry)
{
    switch (entry.kind)
    {
        case CatalogueKind::sample:
            return "sample:" + entry.id;
        case CatalogueKind::pack:
            return "library:pack:" + entry.id;
        case CatalogueKind::instrumentPlugin:
            return "library:instrument:" + entry.id;
        case CatalogueKind::effectPlugin:
            return "library:effect:" + entry.id;
        // A ListBox starts no drag for an empty description, so entries of other kinds stay put.
        default:
            return {};
    }
}

AppBrowser::AppBrowser (const juce::var& browserScene, const juce::File& folder)
    : scene (browserScene)
    , header (browserScene, folder, "app.browser")
{
    setComponentID ("app.browser.host");
    // The false keeps ownership here: content is a member, and the viewport must not delete it.
    scroller.setViewedComponent (&content, false);
    scroller.setScrollBarsShown (true, false);
    scroller.setScrollBarThickness (scrollBarWidth);
    addAndMakeVisible (scroller);
    // Has to run before the search field is set up, which takes its font size and placeholder from
    // this node.
    if (const auto* nodes = scene::array (scene, "nodes"))
        for (const auto& node : *nodes)
            if (scene::text (node, "tag") == "INPUT")
                inputNode = node; // the last one wins

    content.addAndMakeVisible (header);
    header.onAction = [this] (const juce::String& name) { headerAction (name); };
    header.setOpacityState ("Filter", false);

    searchField.setComponentID ("app.browser.search");
    searchField.setMultiLine (false);
    searchField.setFont (
        corvane::tokens::font ("app-ui-font", (float) scene::number (inputNode, "fontSize")));
    searchField.setTextToShowWhenEmpty (scene::text (inputNode, "placeholder"), tokenColour ("--muted"));
    // The header paints the scene underneath, so the editor adds only its text.
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId })
        searchField.setColour (id, juce::Colours::transparentBlack);
    searchField.setColour (juce::TextEditor::textColourId, tokenColour ("--text"));
    searchField.setIndents (0, 0);
    searchField.setJustification (juce::Justification::centredLeft);
    searchField.onTextChange = [this] { searchChanged(); };
    content.addAndMakeVisible (searchField);

    // The packs list and the card are only named here; showCatalogue adds them to the content.
    packsList.setComponentID ("app.browser.packs");
    card.setComponentID ("app.browser.pack-details");
    // Lets clicks on the card fall through to what lies beneath it.
    card.setInterceptsMouseClicks (false, false);
}

AppBrowser::~AppBrowser()
{
    // A ListBox holds a bare pointer to its model, so both lists let go before the members are
    // destroyed. The catalogue list is null if no catalogue was ever shown.
    packsList.setModel (nullptr);
    if (catalogueList != nullptr)
        catalogueList->setModel (nullptr);
}

// Sorts a header click by its name: a tab first, then a section, and any other non-empty name is
// reported as an activated item. A tab click changes only the header's styles here; the entries
// stay as they are until showCatalogue is called.
void AppBrowser::headerAction (const juce::String& name)
{
    if (tabNames.contains (name))
    {
        header.applySceneStyles (name);
        if (onTabChanged)
            onTabChanged (name);
    }
    else if (isSection (name))
    {
        section = name;
        refreshResults();
    }
    else if (name.isNotEmpty() && onItemActivated)
    {
        onItemActivated (name);
    }
}

// The callback hears of each change even before a catalogue is loaded; the lists are refreshed
// only after that.
void AppBrowser::searchChanged()
{
    if (catalogueLoaded)
        refreshResults();
    if (onSearchChanged)
        onSearchChanged (searchField.getText());
}

void AppBrowser::showCatalogue (const juce::String& tab, std::vector<CatalogueEntry> tabEntries,
                                std::vector<CatalogueEntry> tabPacks)
{
    entries = std::move (tabEntries);
    packs = std::move (tabPacks);
    soundsTab = tab == "Sounds";
    // Only the Sounds tab shows the packs list, so a filter kept on another tab could not be
    // switched off there.
    if (!soundsTab)
        packFilter.clear();
    resized();

    packsList.setModel (&packsModel);
    packsList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    packsList.setRowHeight (18);
    packsList.setOutlineThickness (0);
    content.addAndMakeVisible (packsList);
    content.addAndMakeVisible (card);
    packsList.updateContent();
    // With no packs the id is empty and the card falls back to its "No installed packs" text.
    cardPack = packs.empty() ? juce::String() : packs.front().id;
    // Drops a filter whose pack is not in the new list; otherwise it would go on narrowing the
    // results with no row to show it.
    if (std::none_of (packs.begin(), packs.end(), [this] (const auto& p) { return p.id == packFilter; }))
        packFilter.clear();
    packsList.deselectAllRows();
    refreshResults();
    card.repaint();
    resized();

    catalogueLoaded = true;
    // These nodes give way to the results list, the packs list and the card, which are placed by
    // the nodes' bounds.
    for (int index : { 83, 113, 142 })
        header.setNodeVisible (index, false);

    // Made on the first call and kept for later ones, so code that runs earlier has to allow for a
    // null list.
    if (catalogueList == nullptr)
    {
        catalogueList = std::make_unique<juce::ListBox>();
        catalogueList->setComponentID ("app.browser.catalogue");
        catalogueList->setModel (&catalogueModel);
        catalogueList->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        catalogueList->setRowHeight (30);
        catalogueList->setOutlineThickness (0);
        content.addAndMakeVisible (*catalogueList);
    }
    // On the first call the earlier refresh ran without catalogueLoaded and without the list. This
    // one sets the header's counts and fills the list, and the layout after it gives the list its
    // bounds.
    refreshResults();
    resized();
}

void AppBrowser::refreshResults()
{
    if (catalogueLoaded)
    {
        const auto counts = catalogueTabCounts (entries, favourites, recents);
        for (const auto& [name, count] : counts)
            header.setOpacityState (name, count > 0);
        // A section without entries falls back to Home. This comes before the filtering below, so
        // the rows and the marked section agree.
        if (const auto found = counts.find (section); found == counts.end() || found->second == 0)
            section = "Home";
        header.setSelectedNavItem (section);
    }

    const auto search = searchField.getText();
    results = filterCatalogueForTab (entries, { section, search, packFilter, favourites, recents });

    shownPacks.clear();
    // Packs are matched by the search alone, ignoring case. The section and packFilter play no
    // part, so a filter stays in force even while the search hides its pack's row.
    for (const auto& pack : packs)
        if (search.isEmpty() || pack.title.containsIgnoreCase (search) ||
            pack.detail.containsIgnoreCase (search) || pack.category.containsIgnoreCase (search))
            shownPacks.push_back (pack);
    packsList.updateContent();
    // updateContent follows the number of rows; the repaint is for rows that keep their place but
    // now show another entry.
    packsList.repaint();

    if (catalogueLoaded)
        header.setNodeText (82, 0, "RESULTS (" + juce::String ((int) results.size()) + ")");
    if (catalogueList != nullptr)
    {
        catalogueList->updateContent();
        catalogueList->repaint();
    }
}

void AppBrowser::setFavouritesAndRecent (const juce::StringArray& newFavourites,
                                         const juce::StringArray& newRecents)
{
    favourites = newFavourites;
    recents = newRecents;
    // The counts and the rows of Favorites and Recent depend on both lists.
    refreshResults();
}

juce::Rectangle<int> AppBrowser::nodeBounds (int index) const
{
    // The header's copy holds the bounds fitted to the browser's width.
    if (const auto* fitted = header.findNode (index))
        return localBounds (scene, fitted->node);
    // Without a fitted copy in the header, the bounds are those the scene was drawn with.
    const auto node = sceneNode (scene, index);
    return node.isObject() ? localBounds (scene, node) : juce::Rectangle<int>();
}

juce::String AppBrowser::packArtBackground() const
{
    return scene::text (sceneNode (scene, 143), "backgroundImage");
}

void AppBrowser::setHostedPanel (juce::Component* panel)
{
    // The former panel is only detached, not deleted, as its lender owns it. Lending the same
    // panel again leaves it in place.
    if (hostedPanel != nullptr && hostedPanel != panel)
        removeChildComponent (hostedPanel);
    hostedPanel = panel;
    if (hostedPanel != nullptr)
        addAndMakeVisible (hostedPanel);
    if (catalogueList != nullptr)
        catalogueList->setVisible (hostedPanel == nullptr);
    resized();
}

void AppBrowser::resized()
{
    const int w = getWidth(), h = getHeight();
    scroller.setBounds (getLocalBounds());
    // A lent panel that is itself hidden counts as none, so the lists are laid out as usual.
    const bool hosting = hostedPanel != nullptr && hostedPanel->isVisible();
    // The lists may give up some rows, down to the least a browser needs before it scrolls. A
    // lent panel covers all below the tabs, so the content then stays put.
    int needed = h;
    if (!hosting && catalogueList != nullptr)
    {
        const auto r83 = nodeBounds (83), r113 = nodeBounds (113), r142 = nodeBounds (142);
        const int resultRows = juce::jmin (r83.getHeight(), leastResultsHeight);
        // On Sounds this is the card's bottom plus its margin, less the rows both lists can give
        // up. With a results node 200 high, a packs node 90 high and the card ending at 600: 605 -
        // 110 - 54 = 441. On other tabs only the results list counts: starting at 150, it needs
        // 150 + 90 + 12 = 252.
        needed = soundsTab ? r142.getBottom() + cardMargin - (r83.getHeight() - resultRows) -
                                 (r113.getHeight() - juce::jmin (r113.getHeight(), leastPacksHeight))
                           : r83.getY() + resultRows + listMargin;
    }
    // With 441 needed, a browser 400 high gets content 441 high and 8 narrower, for the scroll
    // bar; one 700 high gets content of its own size.
    const bool scrolls = needed > h;
    layOutContent (scrolls ? juce::jmax (0, w - scrollBarWidth) : w, juce::jmax (h, needed));
    if (hosting)
    {
        // The panel is a child of the browser and does not scroll, so the content returns to the
        // top to keep the tabs visible above it.
        scroller.setViewPosition (0, 0);
        hostedPanel->setBounds (0, 84, w, h - 84);
    }
}

void AppBrowser::layOutContent (int w, int h)
{
    content.setSize (w, h);
    // Must come before the node bounds are read below, since the header's copies are fitted to its
    // width.
    header.setBounds (content.getLocalBounds());
    // The panel's box reaches the content's bottom, whatever height the scene was drawn at.
    if (auto* panel = header.findNode (0))
        panel->setSize (panel->getWidth(), juce::jmax (0, h - panel->getY()));

    const auto r83 = nodeBounds (83), r112 = nodeBounds (112), r113 = nodeBounds (113),
               r142 = nodeBounds (142);
    const bool hosting = hostedPanel != nullptr && hostedPanel->isVisible();
    if (catalogueList != nullptr)
    {
        if (soundsTab)
        {
            // The packs heading, list and card keep their order and gaps under the results list.
            // Below the scene's height both lists give up rows; above it the results list takes
            // the room, so the card stays by its heading.
            const int leastResults = juce::jmin (r83.getHeight(), leastResultsHeight);
            const int leastPacks = juce::jmin (r113.getHeight(), leastPacksHeight);
            // Room is what the height leaves beyond the least layout. With the 441 of the example
            // in resized, a height of 500 leaves 59: the results list grows from 90 to 149 and
            // packs stay at 36. A height of 700 leaves 259: results take 110, packs 54, and the
            // last 95 go to results, which end at 295.
            int room = h - (r142.getBottom() + cardMargin - (r83.getHeight() - leastResults) -
                            (r113.getHeight() - leastPacks));
            // Grants at most what is left and never a negative amount, so the order of the calls
            // is the order of priority: results before packs.
            const auto take = [&room] (int wanted)
            {
                const int given = juce::jlimit (0, juce::jmax (0, room), wanted);
                room -= given;
                return given;
            };
            int resultRows = leastResults + take (r83.getHeight() - leastResults);
            const int packRows = leastPacks + take (r113.getHeight() - leastPacks);
            resultRows += juce::jmax (0, room);
            if (r83.isEmpty())
                resultRows = 0;
            // The heading and the packs list move by the change in the results list; the card also
            // moves by the change in the packs list. At 700 high both shifts are 95, and the card
            // ends at 695, its margin above the bottom.
            const int shift = resultRows - r83.getHeight(), packShift = shift + packRows - r113.getHeight();
            catalogueList->setBounds (r83.getX(), r83.getY(), std::max (w - 28, 0), resultRows);
            packsList.setBounds (r113.getX(), r113.getY() + shift, std::max (w - 28, 0),
                                 r113.isEmpty() ? 0 : packRows);
            card.setBounds (r142.getX(), r142.getY() + packShift, std::max (w - 18, 0), r142.getHeight());
            // The heading is placed in its parent's coordinates, while r112 is in the content's,
            // hence the conversion. r112 comes from the node's stored bounds and not from the
            // component's position, so repeated layouts do not add up the shift.
            if (auto* heading = header.findNode (112);
                heading != nullptr && heading->getParentComponent() != nullptr)
                heading->setTopLeftPosition (
                    heading->getX(), heading->getParentComponent()
                                         ->getLocalPoint (&content, juce::Point<int> (0, r112.getY() + shift))
                                         .getY());
        }
        else
        {
            catalogueList->setBounds (r83.getX(), r83.getY(), std::max (w - 28, 0),
                                      r83.isEmpty() ? 0 : std::max (h - r83.getY() - listMargin, 0));
        }
        packsList.setVisible (soundsTab && !hosting);
        card.setVisible (soundsTab && !hosting);
        header.setNodeVisible (112, soundsTab);
    }
    // Without an INPUT node the field gets empty bounds and does not show.
    searchField.setBounds (inputNode.isObject() ? nodeBounds (scene::integer (inputNode, "index"))
                                                : juce::Rectangle<int>());
}

// A tab other than Instruments or Effects, Samples included, loads the factory library's sounds
// and packs. The settings' lists come last and refresh the rows again; with null settings the
// browser keeps the lists it had.
void showBrowserTab (AppBrowser& browser, const juce::String& tab, const juce::File& factoryLibrary,
                     const juce::Array<juce::PluginDescription>& knownPlugins,
                     const LibrarySettings* settings)
{
    std::vector<CatalogueEntry> tabEntries, tabPacks;
    if (tab == "Instruments" || tab == "Effects")
    {
        tabEntries = catalogueEntriesForPlugins (knownPlugins, tab == "Instruments");
    }
    else
    {
        tabEntries = loadSampleCatalogue (factoryLibrary);
        tabPacks = loadPackCatalogue (factoryLibrary);
    }
    browser.showCatalogue (tab, std::move (tabEntries), std::move (tabPacks));
    if (settings != nullptr)
        browser.setFavouritesAndRecent (settings->favourites, settings->recent);
}
} // namespace mirelo
