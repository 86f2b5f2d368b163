#pragma once

#include "app/engine/callback/Engine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace mirelo
{
class SampleTreeItem;

/** The panel's own settings file, ~/.config/Corvane/Corvane.settings, saved a second after a
    change. */
juce::PropertiesFile::Options sampleLibrarySettingsOptions();

/** What every tree item of one panel shares with it; the panel clears the functions when it goes,
    so items kept alive elsewhere then do nothing. */
struct SampleLibraryItemActions
{
    std::function<void (const juce::File&, float)> preview;
    std::function<void()> stopPreview;
    std::function<bool()> isPreviewing;
    juce::String previewFile;
    float previewLevel = 0.0f;
    float previewGainDb = -36.0f;
};

/** The address of one tree item, cleared by the item as it goes; a folder listing applies its
    result only while it is still set. Read by the listing's worker thread too. */
struct ItemLifetime
{
    std::atomic<SampleTreeItem*> item { nullptr };
};

/** A folder's children as listed: sub-folders first, then WAV files, each group by name ignoring
    case; hidden entries skipped. Any thread. */
juce::Array<juce::File> listSampleFolder (const juce::File& folder);

/** The level of a click at x in a row of the given width, 0 at the left edge, 1 at the right. */
float previewLevelForClick (float x, int rowWidth);

/** The preview's level in decibels: -36 at 0, 0 at 1. */
float previewGainDbForLevel (float level);

/** A sample folder or WAV file of the tree. */
class SampleTreeItem final : public juce::TreeViewItem
{
public:
    /** Queues a listing job; the panel's pool unless a test replaces it. */
    using Scheduler = std::function<void (std::function<void()>)>;

    SampleTreeItem (juce::File file, std::shared_ptr<SampleLibraryItemActions> actions, Scheduler scheduler);
    ~SampleTreeItem() override;

    const juce::File& getFile() const noexcept { return file; }
    bool isLoaded() const noexcept { return loaded.load(); }

    juce::String getUniqueName() const override { return file.getFullPathName(); }
    bool mightContainSubItems() override { return file.isDirectory(); }
    int getItemHeight() const override { return 20; }
    int getItemWidth() const override { return -1; }
    bool canBeSelected() const override { return true; }
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& event) override;
    juce::var getDragSourceDescription() override;

    /** Replaces the children with the listed entries while the lifetime cell is still set; false
        when the item has gone meanwhile. Message thread. */
    static bool applyListing (const std::shared_ptr<ItemLifetime>& lifetime,
                              const juce::Array<juce::File>& entries);

private:
    juce::File file;
    std::shared_ptr<SampleLibraryItemActions> actions;
    Scheduler scheduler;
    std::shared_ptr<ItemLifetime> lifetime;
    std::atomic<bool> loaded { false };
};

/** The strip on the panel's left edge that drags its width. */
class LibraryResizeGrip final : public juce::Component
{
public:
    LibraryResizeGrip (std::function<int()> currentWidth, std::function<void (int)> setWidth);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    std::function<int()> currentWidth;
    std::function<void (int)> setWidth;
    int pressedScreenX = 0;
    int pressedWidth = 290;
};

/** The user's sample folders as a lazily listed tree: a click on a WAV previews it at a level
    set by where in the row the click falls, and a WAV drags as "sample:" + its path. Remembers
    its folders, width and collapsed state. Message thread. */
class SampleLibraryPanel final : public juce::Component, public juce::KeyListener, private juce::Timer
{
public:
    /** Whether the preview timer runs: only while a preview sounds or its entries wait to be
        freed. */
    bool isWatchingPreview() const { return isTimerRunning(); }

    static constexpr int minimumWidth = 220;
    static constexpr int maximumWidth = 480;
    static constexpr int defaultWidth = 290;
    static constexpr int collapsedWidth = 22;

    explicit SampleLibraryPanel (Engine& engine, SampleTreeItem::Scheduler scheduler = {});
    ~SampleLibraryPanel() override;

    void addRoot();
    void loadSettings();
    void saveRoots();
    void rebuildTree();
    void setCollapsed (bool shouldCollapse);
    void stopPreviewAndClear();
    void watchPreview();
    void applyColours();

    /** Clamps to 220..480; stores and reports a change. */
    void setPreferredWidth (int newWidth);

    bool isCollapsed() const noexcept { return collapsed; }
    int getPreferredWidth() const noexcept { return width; }
    const juce::StringArray& getRoots() const noexcept { return roots; }
    juce::TreeView& getTree() noexcept { return tree; }
    const SampleLibraryItemActions& getActions() const noexcept { return *actions; }
    juce::PropertiesFile& getSettings() noexcept { return *settings; }

    /** Appends an existing folder not yet listed (letter case ignored), saves and rebuilds;
        false when nothing changed. What a chosen folder goes through. */
    bool addRootFolder (const juce::File& folder);

    /** "-": removes the root that holds the selected item. */
    void removeSelectedRoot();

    std::function<void()> onLayoutChanged;
    std::function<void (const juce::String&)> onPreviewError;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void lookAndFeelChanged() override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

private:
    class RootItem;

    void timerCallback() override;
    void preview (const juce::File& file, float level);

    Engine& engine;
    SampleTreeItem::Scheduler scheduler;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::shared_ptr<SampleLibraryItemActions> actions;
    juce::StringArray roots;
    bool collapsed = false;
    int width = defaultWidth;
    juce::TreeView tree;
    std::unique_ptr<RootItem> rootItem;
    juce::Label header;
    juce::TextButton addButton { "+" }, removeButton { "-" }, refreshButton { "R" }, collapseButton { ">" };
    std::unique_ptr<LibraryResizeGrip> grip;
    std::unique_ptr<juce::FileChooser> folderChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleLibraryPanel)
};
} // namespace mirelo
