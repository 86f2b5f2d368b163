/*
 * Draws a tree of the user's sample folders, plays a clicked WAV through the engine and stores the
 * panel's layout and folder list in a settings file. Opening a folder for the first time queues a
 * listing job; its result is posted back to the message thread and applied if the item still
 * exists. Items reach the panel through one shared set of functions, which also carries what is
 * playing so that the rows can paint it. Starting or stopping a preview starts a timer, which ends
 * itself once nothing sounds and nothing waits to be freed. Edits to the folder list change the
 * list first, then save it and rebuild the whole tree.
 */
#include "app/shell/library/SampleLibraryPanel.h"

#include "app/library/catalogue/FactoryLibraryLocation.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/kit/KitText.h"
#include "design/tokens/Palette.h"
#include "platform/NamedThreadPool.h"
#include "platform/UserDataFolder.h"

#include <cmath>

namespace mirelo
{
namespace
{
corvane::platform::NamedThreadPool& sampleLibraryPool()
{
    // Lives for the whole process: a listing may still be running when a panel goes.
    static auto* pool =
        new corvane::platform::NamedThreadPool (juce::String ("Corvane") + " sample library", 2);
    return *pool;
}

// Blank lines and repeats are dropped, and the first of each repeat keeps its place. Trimming is
// only a test: the line is stored as it was, so a path that ends in a space still names its
// folder. "A", "", "B", "A" gives A, B.
juce::StringArray cleanLines (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text);
    juce::StringArray result;
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            result.addIfNotAlreadyThere (line);
    return result;
}

// Keeps the first of each group, so a folder put at the front stays there when the list already
// held it further down. The comparison is case-sensitive, unlike the one in addRootFolder.
void removeExactDuplicates (juce::StringArray& list)
{
    juce::StringArray unique;
    for (const auto& entry : list)
        unique.addIfNotAlreadyThere (entry);
    list = unique;
}
} // namespace

juce::PropertiesFile::Options sampleLibrarySettingsOptions()
{
    return corvane::platform::settingsFileOptions ("Corvane", 1000);
}

juce::Array<juce::File> listSampleFolder (const juce::File& folder)
{
    juce::Array<juce::File> folders, files;
    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
    {
        const auto& file = entry.getFile();
        // The folder test comes first, so a folder named "x.wav" is listed as a folder and not as
        // a sample.
        if (entry.isDirectory())
            folders.add (file);
        else if (file.getFileExtension().equalsIgnoreCase (".wav"))
            files.add (file);
    }
    const auto byName = [] (const juce::File& a, const juce::File& b)
    { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; };
    std::sort (folders.begin(), folders.end(), byName);
    std::sort (files.begin(), files.end(), byName);
    // Each group is sorted before they are joined; sorting afterwards would mix files among the
    // folders. A missing folder simply gives an empty list.
    folders.addArray (files);
    return folders;
}

float previewLevelForClick (float x, int rowWidth)
{
    // The last pixel of a row is rowWidth - 1, and that maps to 1. In a row 201 wide, x = 100
    // gives 0.5. The lower bound of 1 keeps a row of width 0 or 1 from dividing by zero.
    return juce::jlimit (0.0f, 1.0f, x / static_cast<float> (juce::jmax (1, rowWidth - 1)));
}

float previewGainDbForLevel (float level)
{
    // A straight line in decibels, so 0.5 gives -18. The lowest level is still quietly audible and
    // not silence.
    return level * 36.0f - 36.0f;
}

//==============================================================================
SampleTreeItem::SampleTreeItem (juce::File f, std::shared_ptr<SampleLibraryItemActions> a, Scheduler s)
    : file (std::move (f))
    , actions (std::move (a))
    , scheduler (std::move (s))
    , lifetime (std::make_shared<ItemLifetime>())
{
    // Listing jobs hold the cell, not the item, so the cell may outlive the item it points to.
    lifetime->item = this;
}

SampleTreeItem::~SampleTreeItem()
{
    // Jobs still queued or running see the null and drop their result. Items must be deleted on
    // the message thread, where applyListing also runs, so an item cannot vanish between its check
    // and its use.
    lifetime->item = nullptr;
}

void SampleTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (!isNowOpen || !file.isDirectory())
        return;
    // The flag goes up when the job is queued, not when the children arrive. Closing and reopening
    // therefore never queues a second listing; new content on disk shows only after rebuildTree
    // has made new items.
    bool expected = false;
    if (!loaded.compare_exchange_strong (expected, true))
        return;

    // Captures copies of the path and the cell and never this, because the item can be deleted
    // while the job waits or runs.
    auto job = [folder = file, cell = lifetime]
    {
        // Spares the disk read when the item has already gone. The worker only compares the
        // pointer with null and never follows it.
        if (cell->item.load() == nullptr)
            return;
        auto entries = listSampleFolder (folder);
        // Tree items may be changed only on the message thread, so the result is posted there.
        // When no message manager exists, as during shutdown, it is dropped.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync ([cell, entries] { applyListing (cell, entries); });
    };
    if (scheduler)
        scheduler (std::move (job));
    else
        sampleLibraryPool().addJob (std::move (job));
}

bool SampleTreeItem::applyListing (const std::shared_ptr<ItemLifetime>& cell,
                                   const juce::Array<juce::File>& entries)
{
    auto* item = cell != nullptr ? cell->item.load() : nullptr;
    if (item == nullptr)
        return false;
    // The old children are deleted first, so applying a listing twice does not double them.
    item->clearSubItems();
    // The tree item owns the children it is given. Each one inherits the shared actions and the
    // scheduler, and lists its own folder only when it is opened in turn.
    for (const auto& entry : entries)
        item->addSubItem (new SampleTreeItem (entry, item->actions, item->scheduler));
    item->treeHasChanged();
    return true;
}

void SampleTreeItem::paintItem (juce::Graphics& g, int w, int h)
{
    const auto teal = palette::highlight;
    if (isSelected())
        g.fillAll (teal.withAlpha (0.12f));

    const bool isFolder = file.isDirectory();
    // Both tests are needed: the path picks the row, and the engine tells whether it still sounds,
    // since previewFile stays set until the next timer tick after a sample ends. The function
    // itself is empty once the panel has gone.
    const bool playing = !isFolder && actions->previewFile == file.getFullPathName() &&
                         actions->isPreviewing && actions->isPreviewing();
    if (playing)
    {
        g.setColour (teal.withAlpha (0.8f));
        // The bar shows the level chosen by the click, not the playing position: level 0.5 in a
        // row 200 wide draws 100 pixels.
        g.fillRect (0, h - 3, juce::roundToInt (static_cast<float> (w) * actions->previewLevel), 3);
    }

    g.setColour (isFolder ? palette::muted : palette::text);
    const auto font = isFolder ? CorvaneLookAndFeel::scaledFont (12.0f, juce::Font::bold)
                               : CorvaneLookAndFeel::scaledFont (11.5f);
    auto area = juce::Rectangle<float> (4.0f, 0.0f, (float) juce::jmax (0, w - 6), (float) h);
    if (!isFolder)
    {
        // The interface font has no eighth note: the symbol font sets it, at the name's em.
        const auto note = juce::String::charToString (0x266a);
        const auto symbol = corvane::kit::symbolFontAtEm ("app-symbol-font", font.getHeight());
        g.setFont (symbol);
        g.drawText (note, area, juce::Justification::centredLeft, false);
        // Moves the name past the note's measured width, since the two are drawn in different
        // fonts.
        area.removeFromLeft (symbol.getStringWidthFloat (note));
    }
    g.setFont (font);
    g.drawText (isFolder ? file.getFileName() : "  " + file.getFileName(), area,
                juce::Justification::centredLeft, true);

    if (playing)
    {
        g.setColour (teal);
        g.setFont (CorvaneLookAndFeel::scaledFont (10.0f, juce::Font::bold));
        g.drawText (juce::String (actions->previewGainDb, 1) + " dB", 4, 0, juce::jmax (0, w - 8), h,
                    juce::Justification::centredRight, false);
    }
}

void SampleTreeItem::itemClicked (const juce::MouseEvent& event)
{
    // The second press of a double click counts as 2 and is ignored, so it does not restart the
    // preview.
    if (!event.mods.isLeftButtonDown() || event.mods.isRightButtonDown() || event.getNumberOfClicks() != 1)
        return;
    if (file.isDirectory())
    {
        if (actions->stopPreview)
            actions->stopPreview();
        return;
    }
    // Only the width is used. The click's x is relative to the row, so the two together give the
    // level.
    const auto rowWidth = getItemPosition (false).getWidth();
    if (actions->preview)
        actions->preview (file, previewLevelForClick (event.position.x, rowWidth));
}

juce::var SampleTreeItem::getDragSourceDescription()
{
    // An empty value tells the tree not to start a drag, which rules out folders and files deleted
    // since the listing.
    if (!file.existsAsFile())
        return {};
    // The press that begins a drag may already have started a preview through itemClicked.
    if (actions->stopPreview)
        actions->stopPreview();
    return "sample:" + file.getFullPathName();
}

//==============================================================================
class SampleLibraryPanel::RootItem final : public juce::TreeViewItem
{
public:
    juce::String getUniqueName() const override { return "sample-library-root"; }
    bool mightContainSubItems() override { return true; }
    int getItemHeight() const override { return 20; }
    // A width of -1 lets the row fill the tree.
    int getItemWidth() const override { return -1; }
    bool canBeSelected() const override { return true; }
};

//==============================================================================
LibraryResizeGrip::LibraryResizeGrip (std::function<int()> current, std::function<void (int)> set)
    : currentWidth (std::move (current))
    , setWidth (std::move (set))
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void LibraryResizeGrip::mouseDown (const juce::MouseEvent& event)
{
    // Screen coordinates are used because the grip moves with the panel's edge during the drag,
    // which would shift positions measured inside it.
    pressedScreenX = event.getScreenX();
    pressedWidth = currentWidth ? currentWidth() : SampleLibraryPanel::defaultWidth;
}

// Each move is measured from the press and not from the last move, so clamping leaves no lasting
// offset. Pressed at 1000 with width 290, a move to 960 asks for 330; a move to 700 asks for 590,
// which setPreferredWidth cuts to 480.
void LibraryResizeGrip::mouseDrag (const juce::MouseEvent& event)
{
    // Dragging left widens the panel: it sits on the window's right side.
    if (setWidth)
        setWidth (pressedWidth + pressedScreenX - event.getScreenX());
}

//==============================================================================
SampleLibraryPanel::SampleLibraryPanel (Engine& e, SampleTreeItem::Scheduler s)
    : engine (e)
    , scheduler (std::move (s))
    , settings (corvane::platform::openSettingsFile (sampleLibrarySettingsOptions()))
    , actions (std::make_shared<SampleLibraryItemActions>())
{
    // These functions capture this, while items share ownership of the block that holds them. The
    // destructor must therefore empty them.
    actions->preview = [this] (const juce::File& file, float level) { preview (file, level); };
    actions->stopPreview = [this] { stopPreviewAndClear(); };
    actions->isPreviewing = [this] { return engine.preview.isActive(); };

    tree.setRootItemVisible (false);
    tree.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Lets Escape reach keyPressed while the tree has the keyboard focus.
    tree.addKeyListener (this);
    addAndMakeVisible (tree);

    header.setText ("LIBRARY", juce::dontSendNotification);
    header.setFont (CorvaneLookAndFeel::scaledFont (11.0f, juce::Font::bold));
    addAndMakeVisible (header);

    addButton.setTooltip ("Add sample folder");
    removeButton.setTooltip ("Remove selected sample folder");
    refreshButton.setTooltip ("Refresh sample folders");
    collapseButton.setTooltip ("Collapse library");
    addButton.onClick = [this] { addRoot(); };
    removeButton.onClick = [this] { removeSelectedRoot(); };
    refreshButton.onClick = [this] { rebuildTree(); };
    collapseButton.onClick = [this] { setCollapsed (true); };
    for (auto* button : { &addButton, &removeButton, &refreshButton, &collapseButton })
        addAndMakeVisible (button);

    applyColours();
    // Must exist before setCollapsed runs below, which changes the grip's visibility without
    // checking for null.
    grip = std::make_unique<LibraryResizeGrip> ([this] { return width; },
                                                [this] (int w) { setPreferredWidth (w); });
    addAndMakeVisible (*grip);

    // The order matters: the folder list is loaded before the tree is built from it, and the
    // stored collapsed state is then applied through the normal path. onLayoutChanged is still
    // empty at this point, so the owner hears nothing.
    loadSettings();
    rebuildTree();
    setCollapsed (collapsed);
}

SampleLibraryPanel::~SampleLibraryPanel()
{
    // Stopped first, so that no tick can touch the members taken down below.
    stopTimer();
    engine.stopPreview();
    actions->previewFile.clear();
    actions->preview = nullptr;
    actions->stopPreview = nullptr;
    actions->isPreviewing = nullptr;
    tree.removeKeyListener (this);
    // The tree does not own its root item and must let go of it before it is deleted. Left to the
    // members' own destruction, the root would go first, because it is declared after the tree.
    tree.setRootItem (nullptr);
    rootItem.reset();
    // Writes now what would otherwise wait for the delayed save.
    if (settings != nullptr && settings->needsToBeSaved())
        settings->save();
    folderChooser.reset();
}

void SampleLibraryPanel::loadSettings()
{
    // Read before saveRoots can set the flag. A list the user has emptied still counts as
    // configured, so the default folder does not come back.
    const bool configured = settings->containsKey ("sampleLibraryRoots") ||
                            settings->getBoolValue ("sampleLibraryRootsConfigured", false);
    roots = cleanLines (settings->getValue ("sampleLibraryRoots"));
    collapsed = settings->getBoolValue ("sampleLibraryCollapsed", false);
    width =
        juce::jlimit (minimumWidth, maximumWidth, settings->getIntValue ("sampleLibraryWidth", defaultWidth));

    bool changed = false;
    // Separate from configured, so a user who already has a folder list gets the factory library
    // once as well.
    if (!settings->getBoolValue ("factoryLibraryOffered", false))
    {
        // Set even when the library is missing, so the offer is made once.
        settings->setValue ("factoryLibraryOffered", true);
        const auto factory = defaultFactoryLibraryPath();
        if (factory.isDirectory())
        {
            roots.insert (0, factory.getFullPathName());
            changed = true;
        }
    }
    // If neither default folder exists, nothing is saved, and the Drums folder is looked for again
    // at the next start.
    if (!configured)
    {
        const auto drums =
            juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Drums");
        if (drums.isDirectory())
        {
            roots.add (drums.getFullPathName());
            changed = true;
        }
    }
    if (changed)
    {
        // The factory folder may already be in the list: A, F becomes F, A, F after the insert and
        // F, A here.
        removeExactDuplicates (roots);
        saveRoots();
    }
}

void SampleLibraryPanel::saveRoots()
{
    settings->setValue ("sampleLibraryRootsConfigured", true);
    settings->setValue ("sampleLibraryRoots", roots.joinIntoString ("\n"));
}

void SampleLibraryPanel::rebuildTree()
{
    stopPreviewAndClear();
    // Detached before the assignment below deletes the old root, so the tree never points at freed
    // items.
    tree.setRootItem (nullptr);
    auto fresh = std::make_unique<RootItem>();
    for (const auto& path : roots)
    {
        const juce::File folder (path);
        // A folder that is missing now, for example on an unplugged drive, is left out of the tree
        // but stays in roots. It shows again after a refresh once it is back.
        if (folder.isDirectory())
            fresh->addSubItem (new SampleTreeItem (folder, actions, scheduler));
    }
    // The root is invisible, so it has to be open for its folders to show.
    fresh->setOpen (true);
    tree.setRootItem (fresh.get());
    // Deletes the old items, which clears their lifetime cells and so cancels the results of
    // listings still under way. Which folders were open is not carried over.
    rootItem = std::move (fresh);
    repaint();
}

void SampleLibraryPanel::addRoot()
{
    // Held as a member because launchAsync returns at once and the chooser must live until its
    // callback.
    folderChooser = std::make_unique<juce::FileChooser> (
        "Add sample folder", juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
        juce::String(), true);
    juce::Component::SafePointer<SampleLibraryPanel> safe (this);
    folderChooser->launchAsync (juce::FileBrowserComponent::openMode |
                                    juce::FileBrowserComponent::canSelectDirectories,
                                [safe] (const juce::FileChooser& chooser)
                                {
                                    // The panel may be deleted while the dialog is open.
                                    // Cancelling yields an empty file, which addRootFolder rejects
                                    // because it is not a folder.
                                    if (safe != nullptr)
                                        safe->addRootFolder (chooser.getResult());
                                });
}

bool SampleLibraryPanel::addRootFolder (const juce::File& folder)
{
    // Only the exact folder counts as already listed, so a subfolder of an existing root can be
    // added as a root of its own.
    if (!folder.isDirectory() || roots.contains (folder.getFullPathName(), true))
        return false;
    roots.add (folder.getFullPathName());
    saveRoots();
    rebuildTree();
    return true;
}

void SampleLibraryPanel::removeSelectedRoot()
{
    // Gives null both when nothing is selected and when the item is not a sample entry.
    auto* item = dynamic_cast<SampleTreeItem*> (tree.getSelectedItem (0));
    if (item == nullptr)
        return;
    // A reference into the selected item. rebuildTree deletes that item, so this must not be read
    // afterwards, and the loop returns straight after the rebuild.
    const auto& file = item->getFile();
    for (int i = roots.size(); --i >= 0;)
    {
        const juce::File root (roots[i]);
        // Matches the root itself or anything at any depth below it. Only the list entry is
        // removed; the files on disk stay.
        if (root == file || file.isAChildOf (root))
        {
            stopPreviewAndClear();
            roots.remove (i);
            saveRoots();
            rebuildTree();
            return;
        }
    }
}

void SampleLibraryPanel::setCollapsed (bool shouldCollapse)
{
    if (shouldCollapse)
        stopPreviewAndClear();
    // Set before onLayoutChanged is called, so an owner that asks isCollapsed there gets the new
    // state.
    collapsed = shouldCollapse;
    settings->setValue ("sampleLibraryCollapsed", collapsed);
    for (juce::Component* child :
         { static_cast<juce::Component*> (&header), static_cast<juce::Component*> (&addButton),
           static_cast<juce::Component*> (&removeButton), static_cast<juce::Component*> (&refreshButton),
           static_cast<juce::Component*> (&collapseButton), static_cast<juce::Component*> (&tree),
           static_cast<juce::Component*> (grip.get()) })
        child->setVisible (!collapsed);
    if (onLayoutChanged)
        onLayoutChanged();
    // Called directly because a component is laid out only when its size changes, and resized
    // skips the children while collapsed.
    resized();
    repaint();
}

void SampleLibraryPanel::setPreferredWidth (int newWidth)
{
    newWidth = juce::jlimit (minimumWidth, maximumWidth, newWidth);
    // Dragging on past a limit gives the same clamped width each time, so it causes neither
    // settings writes nor layout work.
    if (newWidth == width)
        return;
    width = newWidth;
    settings->setValue ("sampleLibraryWidth", width);
    if (onLayoutChanged)
        onLayoutChanged();
}

void SampleLibraryPanel::stopPreviewAndClear()
{
    engine.stopPreview();
    actions->previewFile.clear();
    tree.repaint();
    // A stopped preview may leave entries to be freed, so the timer has to run even though nothing
    // sounds any more.
    watchPreview();
}

void SampleLibraryPanel::preview (const juce::File& file, float level)
{
    level = juce::jlimit (0.0f, 1.0f, level);
    const auto db = previewGainDbForLevel (level);
    juce::String error;
    // Decibels become a linear gain: level 0.5 is -18 dB, or about 0.126, and level 1 is 1.0. The
    // shared state is changed only after the engine has accepted the file.
    if (engine.previewSample (file, std::pow (10.0f, db / 20.0f), error))
    {
        actions->previewFile = file.getFullPathName();
        actions->previewLevel = level;
        actions->previewGainDb = db;
    }
    else
    {
        // A failed start also silences the sample that was playing before, so sound and highlight
        // end together.
        engine.stopPreview();
        actions->previewFile.clear();
        if (onPreviewError)
            onPreviewError (error);
    }
    repaint();
    watchPreview();
}

// The timer runs only while something sounds or waits to be freed, so an idle browser costs no
// wakeups.
void SampleLibraryPanel::watchPreview()
{
    if (!isTimerRunning())
        startTimer (33);
}

void SampleLibraryPanel::timerCallback()
{
    engine.preview.releaseRetired();
    // No file is marked, so the timer is here only to free entries. It stops at the first tick
    // that finds none left.
    if (actions->previewFile.isEmpty())
    {
        if (!engine.preview.hasRetiredEntries())
            stopTimer();
        return;
    }
    if (engine.preview.isActive())
        tree.repaint();
    else
        stopPreviewAndClear();
}

bool SampleLibraryPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Returning false passes other keys on, so the tree keeps its arrow-key navigation. Escape is
    // consumed even when nothing plays.
    if (key != juce::KeyPress::escapeKey)
        return false;
    stopPreviewAndClear();
    return true;
}

void SampleLibraryPanel::mouseDown (const juce::MouseEvent&)
{
    // The children are hidden while collapsed, so a click anywhere on the strip arrives here and
    // opens the panel.
    if (collapsed)
        setCollapsed (false);
}

void SampleLibraryPanel::paint (juce::Graphics& g)
{
    g.fillAll (palette::panel);
    g.setColour (palette::edge);
    g.fillRect (0, 0, 1, getHeight());
    if (!collapsed)
        return;
    g.setColour (palette::muted);
    g.setFont (CorvaneLookAndFeel::scaledFont (10.0f, juce::Font::bold));
    const auto strip = juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (collapsedWidth),
                                               static_cast<float> (getHeight()));
    juce::Graphics::ScopedSaveState state (g);
    // A quarter turn makes the text read upwards. For a strip 22 by 600 the centre is (11, 300),
    // and the box starts at (-289, 289) and measures 600 by 22; turned about that centre, it
    // covers the strip exactly.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, strip.getCentreX(),
                                                     strip.getCentreY()));
    // Rotated about the strip's centre, a text box as long as the panel is high stays centred.
    const auto box = juce::Rectangle<float> (strip.getCentreX() - strip.getHeight() / 2.0f,
                                             strip.getCentreY() - strip.getWidth() / 2.0f, strip.getHeight(),
                                             strip.getWidth());
    g.drawText ("LIBRARY", box, juce::Justification::centred, false);
}

void SampleLibraryPanel::resized()
{
    if (collapsed)
        return;
    const int w = getWidth(), h = getHeight();
    if (w >= 15)
    {
        auto row = juce::Rectangle<int> (7, 5, w - 14, juce::jmax (0, juce::jmin (h, 34) - 10));
        // Placed from the right edge inwards, so they read + - R > from left to right. At width
        // 290 the row is 276 wide; four buttons of 24 and three gaps of 3 take 105 and leave 171
        // for the header.
        for (auto* button : { &collapseButton, &refreshButton, &removeButton, &addButton })
        {
            if (button != &collapseButton)
                row.removeFromRight (juce::jmin (3, row.getWidth()));
            // Taking no more than what is left lets the buttons shrink to nothing in a narrow row.
            button->setBounds (row.removeFromRight (juce::jmin (24, row.getWidth())));
        }
        header.setBounds (row);
    }
    tree.setBounds (4, 36, juce::jmax (0, w - 8), juce::jmax (0, h - 38));
    grip->setBounds (0, 0, 5, h);
    // The grip and the tree overlap by one pixel column, and the grip has to win the mouse there.
    // Passing false leaves the keyboard focus where it is.
    grip->toFront (false);
}

void SampleLibraryPanel::lookAndFeelChanged()
{
    applyColours();
}

// These children keep their own copies of the colours, so they must be set again when the look
// changes. paint reads the palette directly and needs no such step.
void SampleLibraryPanel::applyColours()
{
    header.setColour (juce::Label::textColourId, palette::muted);
    for (auto* button : { &addButton, &removeButton, &refreshButton, &collapseButton })
    {
        button->setColour (juce::TextButton::buttonColourId, palette::raised);
        button->setColour (juce::TextButton::textColourOffId, palette::muted);
    }
    tree.setColour (juce::TreeView::backgroundColourId, palette::panel);
    tree.setColour (juce::TreeView::linesColourId, palette::grid);
    tree.setColour (juce::TreeView::dragAndDropIndicatorColourId, palette::highlight);
}
} // namespace mirelo
