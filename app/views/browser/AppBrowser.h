#pragma once

#include "app/library/catalogue/CatalogueEntry.h"
#include "design/app/AppHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo
{
class LibrarySettings;

/** The sound browser of the left column: the browser scene painted by a header, with a search
    field, the results list, the installed-packs list and a pack card placed over its nodes.
    Entries are the factory library's sounds and packs or the known plug-ins of a tab; a click
    chooses an entry, its star marks a favourite, and rows drag out by their descriptions.
    Message thread. */
class AppBrowser : public juce::Component
{
public:
    /** The results list: rows of `results`, with the star at their right end. */
    class CatalogueModel : public juce::ListBoxModel
    {
    public:
        explicit CatalogueModel (AppBrowser& owner)
            : browser (owner)
        {
        }
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
        juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

        /** A click at (x, y) within a row of the given width. */
        void clickRow (int row, int x, int y, int width);

    private:
        AppBrowser& browser;
    };

    /** The installed packs that match the search; a click filters the results by the pack. */
    class PacksModel : public juce::ListBoxModel
    {
    public:
        explicit PacksModel (AppBrowser& owner)
            : browser (owner)
        {
        }
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
        juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

        void clickRow (int row);

    private:
        AppBrowser& browser;
    };

    /** The chosen pack with its artwork, name, category and number of sources. */
    class PackCard : public juce::Component
    {
    public:
        explicit PackCard (AppBrowser& owner);
        void paint (juce::Graphics& g) override;

        /** The conic gradient through the pack-art node's colours; null with fewer than two. */
        static juce::Image makeArt (const juce::String& backgroundImage);

        juce::Image artImage;

    private:
        AppBrowser& browser;
    };

    /** Builds the browser from its scene (the browser scene of the current theme); images are
        looked for in folder first. */
    explicit AppBrowser (const juce::var& browserScene, const juce::File& folder = {});
    ~AppBrowser() override;

    std::function<void (juce::String)> onSearchChanged;
    std::function<void (juce::String)> onTabChanged;
    std::function<void (juce::String)> onItemActivated;
    std::function<void (juce::String)> onFavouriteToggled;

    /** Shows a tab's entries and packs (steps after the catalogue was read): lays out the
        lists, picks the first pack for the card and lists the results. */
    void showCatalogue (const juce::String& tab, std::vector<CatalogueEntry> tabEntries,
                        std::vector<CatalogueEntry> tabPacks);

    void refreshResults();
    void setFavouritesAndRecent (const juce::StringArray& newFavourites, const juce::StringArray& newRecents);

    /** The pack-art node's "backgroundImage", whose colours the card's artwork takes. */
    juce::String packArtBackground() const;

    /** A scene node's bounds relative to the browser's content (the browser itself while it
        does not scroll); empty when no node has that index. */
    juce::Rectangle<int> nodeBounds (int index) const;

    /** Lends a panel to the browser (the sample library for the Samples tab), or takes it back
        with nullptr. The panel is not owned. */
    void setHostedPanel (juce::Component* panel);

    void resized() override;

    AppHeader& getHeader() noexcept { return header; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    juce::ListBox& getPacksList() noexcept { return packsList; }
    juce::ListBox* getCatalogueList() const noexcept { return catalogueList.get(); }
    /** Scrolls the browser's content where the window is too short for the whole scene. */
    juce::Viewport& getScroller() noexcept { return scroller; }
    PackCard& getCard() noexcept { return card; }
    CatalogueModel& getCatalogueModel() noexcept { return catalogueModel; }
    PacksModel& getPacksModel() noexcept { return packsModel; }

    bool catalogueLoaded = false;
    std::vector<CatalogueEntry> entries, results, packs, shownPacks;
    juce::StringArray favourites, recents;
    juce::String section { "Home" };
    juce::String packFilter;
    bool soundsTab = true;
    juce::String cardPack;

private:
    void headerAction (const juce::String& name);
    void searchChanged();
    void layOutContent (int w, int h);

    juce::var scene, inputNode;
    juce::Viewport scroller;
    juce::Component content;
    AppHeader header;
    juce::TextEditor searchField;
    CatalogueModel catalogueModel { *this };
    PacksModel packsModel { *this };
    juce::ListBox packsList;
    PackCard card { *this };
    std::unique_ptr<juce::ListBox> catalogueList;
    juce::Component* hostedPanel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBrowser)
};

/** The main component's showing of a browser tab: the known plug-ins for "Instruments" and
    "Effects", else the factory library's sounds and packs; then the library settings' lists
    when there are settings. */
void showBrowserTab (AppBrowser& browser, const juce::String& tab, const juce::File& factoryLibrary,
                     const juce::Array<juce::PluginDescription>& knownPlugins,
                     const LibrarySettings* settings);

/** "sample:", "library:pack:", "library:instrument:" or "library:effect:" and the id. */
juce::String browserDragDescription (const CatalogueEntry& entry);
} // namespace mirelo
