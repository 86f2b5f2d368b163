/*
 * Finds, loads and lists keyboard packs for the editor and remembers which are favourites. Loading
 * and unloading go through the processor, after which one refresh copies its status into the
 * editor, rescans the pack folders and updates the controls from the result. The refresh fills the
 * path and source ids before it reads waveform peaks, and the pack list before it rebuilds the
 * choices, because the later steps read the earlier results. Favourites and the keyboard span are
 * stored as properties in the processor's state tree, favourites as one key per line.
 */
#include "instrument/packs/PackIndex.h"
#include "instruments/dorvik-keys/KeysProcessor.h"
#include "instruments/dorvik-keys/editor/Editor.h"
#include "sampler/packs/PackProducts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <set>

namespace corvane::keys
{
namespace
{
// A missing file gives an empty value, as does text that does not parse. Looking up a property in
// an empty value gives another empty one, so callers can chain lookups and test just the final
// array pointer.
juce::var readManifest (const juce::File& folder)
{
    const auto file = folder.getChildFile ("pack.json");
    if (!file.existsAsFile())
        return {};
    return juce::JSON::parse (file);
}

void writeProperty (juce::AudioProcessorValueTreeState& state, const juce::Identifier& name,
                    const juce::var& value)
{
    // The null undo manager keeps these changes out of any undo history.
    state.state.setProperty (name, value, nullptr);
}

/** True when the file lies inside the folder, after resolving "..". */
bool isInside (const juce::File& file, const juce::File& folder)
{
    return file.isAChildOf (folder);
}
} // namespace

// Sources sharing a slot count as one layer: slots a, a and b give 2. Once any source names a
// slot, those without one are not counted; if none does, each source is its own layer.
int Editor::countLayers (const juce::var& sources)
{
    const auto* list = sources.getArray();
    if (list == nullptr)
        return 0;
    std::set<juce::String> slots;
    bool anySlot = false;
    for (const auto& source : *list)
        if (source.hasProperty ("slot"))
        {
            anySlot = true;
            slots.insert (source["slot"].toString());
        }
    return anySlot ? (int) slots.size() : list->size();
}

void Editor::addPackIfUsable (std::vector<PackEntry>& list, const juce::File& folder)
{
    const auto manifest = readManifest (folder);
    const auto* sources = manifest["sources"].getArray();
    // The editor has two layer rows, so a pack with more layers is left out, as is one without
    // sources.
    if (sources == nullptr || sources->isEmpty() || countLayers (manifest["sources"]) > 2)
        return;
    if (!sampler::packListsProduct (folder.getFullPathName().toStdString(), Processor::productId))
        return;
    const auto* views = manifest["requires"]["views"].getArray();
    if (views == nullptr || !views->contains ("keyboard"))
        return;
    // A manifest without a name falls back to the folder's name.
    const auto name = manifest.hasProperty ("name") ? manifest["name"].toString() : folder.getFileName();
    list.push_back ({ folder.getFullPathName(), name, manifest["category"].toString() });
}

// The key comes from the pack's id and not directly from its path, so the list and the favourites
// treat two folders that yield the same id as one pack.
juce::String Editor::packKey (const juce::File& folder)
{
    return juce::String (melodic::readPackId (folder));
}

void Editor::refreshPackState()
{
    const auto snapshot = processor.snapshotStatus();
    const bool newGeneration = (std::int64_t) snapshot.generation != lastGeneration;
    // Runs only when the processor reports a new generation, so an ordinary refresh does not cut
    // off a note being held with the mouse.
    if (newGeneration)
        keyboard.dropHeldNote();
    packPath = snapshot.packPath;
    status = snapshot.statusText;
    sources.clear();
    // Each slot is represented by its first source's id, or by its own name when it has no
    // sources. readLayerPeaks matches these strings against the manifest ids, so they must be
    // filled before it runs.
    for (const auto& slot : snapshot.faceSlots)
        sources.push_back (slot.sources.empty() ? slot.name : slot.sources.front().id);
    generation = snapshot.generation;
    packName = juce::String (snapshot.displayName);
    lastGeneration = (std::int64_t) snapshot.generation;
    // Peaks are read from audio files on disk, so this is done once per generation and not at each
    // refresh.
    if (newGeneration)
        readLayerPeaks();

    std::vector<PackEntry> found;
    for (const auto& root : Processor::packRoots())
        for (const auto& child : melodic::listSubfolders (root))
            addPackIfUsable (found, child);
    // The loaded pack may lie outside the pack roots, so it is offered too. It comes last, so if a
    // root holds a pack with the same key, that earlier entry is the one kept below.
    if (packPath.isNotEmpty())
        addPackIfUsable (found, juce::File (packPath));
    packs.clear();
    std::set<juce::String> keys;
    for (const auto& entry : found)
        if (keys.insert (packKey (juce::File (entry.path))).second)
            packs.push_back (entry);

    refreshPackChoices();
    statusLabel.setText (status, juce::dontSendNotification);
    refreshPresetBox();
    const bool loaded = !sources.empty();
    unloadButton.setEnabled (loaded);
    packFavouriteButton.setEnabled (loaded);
    // Working out the key involves the pack folder, so it is kept until the path changes.
    // Differences in letter case do not count as a change.
    if (!packPath.equalsIgnoreCase (lastFavouritePackPath))
    {
        lastFavouritePackPath = packPath;
        currentPackKey = packPath.isEmpty() ? juce::String() : packKey (juce::File (packPath));
    }
    packFavouriteButton.setToggleState (currentPackKey.isNotEmpty() &&
                                            loadFavouritePacks().contains (currentPackKey),
                                        juce::dontSendNotification);
    for (int j = 0; j < 2; ++j)
    {
        // Row j needs at least j + 1 sources: with one source the first row is enabled and the
        // second is disabled.
        const bool on = (int) sources.size() > j;
        layerSwitches[(size_t) j].setEnabled (on);
        layerSliders[(size_t) j].setEnabled (on);
    }
    repaint();
    for (auto& row : layerPanels)
        row.repaint();
}

void Editor::refreshPackChoices()
{
    // Stays raised through the whole rebuild, marking changes to the box as the editor's own and
    // not a choice by the user.
    suppressPackChoice = true;
    packSelect.clear (juce::dontSendNotification);
    filteredPacks.clear();
    const auto search = searchField.getText().trim();
    for (int i = 0; i < (int) packs.size(); ++i)
    {
        const auto& entry = packs[(size_t) i];
        if (categoryFilter >= 0 && entry.category != packCategories[(size_t) categoryFilter])
            continue;
        if (!entry.name.containsIgnoreCase (search))
            continue;
        filteredPacks.push_back (i);
        // Combo box ids start at 1 because 0 means nothing selected. Id k stands for
        // filteredPacks[k - 1]: if packs 0, 2 and 5 pass the filters, id 2 leads to pack 2.
        packSelect.addItem (entry.name, (int) filteredPacks.size());
        if (entry.path.equalsIgnoreCase (packPath))
            packSelect.setSelectedId ((int) filteredPacks.size(), juce::dontSendNotification);
    }
    packSelect.setTextWhenNothingSelected (filteredPacks.empty() ? "No matching keyboard packs"
                                                                 : "Choose a keyboard pack");
    // Stepping walks the preset library, so it follows the presets, not the pack list.
    const bool anyPreset = !processor.presetLibrary().entries.empty();
    previousButton.setEnabled (anyPreset);
    nextButton.setEnabled (anyPreset);
    suppressPackChoice = false;
}

void Editor::toggleCategoryFilter (int index)
{
    // Choosing the active category again clears the filter to -1, which matches no button, so all
    // of them switch off.
    categoryFilter = index == categoryFilter ? -1 : index;
    for (int i = 0; i < (int) categoryButtons.size(); ++i)
        categoryButtons[(size_t) i]->setToggleState (i == categoryFilter, juce::dontSendNotification);
    refreshPackChoices();
}

// Refreshes before checking the result, so the status text is current on failure too. The browser
// then opens to show it; on success the caller decides whether to close the browser.
bool Editor::loadPack (const juce::String& path)
{
    const auto result = processor.loadPack (path);
    refreshPackState();
    if (result.failed())
    {
        showBrowser (true);
        return false;
    }
    return true;
}

void Editor::unloadPack()
{
    // An empty path asks the processor to unload.
    const auto result = processor.loadPack ({});
    refreshPackState();
    if (result.failed())
        showBrowser (true);
}

void Editor::openPackChooser()
{
    // Kept in a member because the dialog's answer arrives through a callback, after this method
    // has returned; a local chooser would be gone by then.
    fileChooser = makeChooser ? makeChooser() : nullptr;
    if (fileChooser == nullptr)
        return;
    const auto roots = Processor::packRoots();
    // The editor can be closed while the dialog is open. The weak reference then yields null and
    // the callback does nothing.
    juce::WeakReference<Editor> self (this);
    fileChooser->chooseFolder ("Open keyboard pack", roots.empty() ? juce::File() : roots.front(),
                               [self] (const juce::File& folder)
                               {
                                   auto* editor = self.get();
                                   if (editor == nullptr || folder == juce::File() || !folder.isDirectory())
                                       return;
                                   if (editor->loadPack (folder.getFullPathName()))
                                       editor->showBrowser (false);
                               });
}

// Turns stored entries into pack keys. Plain keys pass through; entries holding a slash are
// treated as folder paths. Order is kept, and empty results and repeats are dropped.
juce::StringArray Editor::normaliseFavourites (const juce::StringArray& entries)
{
    juce::StringArray result;
    for (const auto& entry : entries)
    {
        juce::String key = entry;
        if (entry.containsAnyOf ("/\\"))
        {
            // A File should be built from an absolute path, so a relative entry becomes an empty
            // File and takes the name fallback.
            const juce::File folder (juce::File::isAbsolutePath (entry) ? juce::File (entry) : juce::File());
            if (folder != juce::File() && folder.getChildFile ("pack.json").existsAsFile())
                key = packKey (folder);
            else
            {
                // Without a readable pack folder the last path component serves as the key.
                // Trailing slashes go first, since "/packs/warm/" would otherwise give an empty
                // name and not "warm".
                auto trimmed = entry;
                while (trimmed.endsWithChar ('/') || trimmed.endsWithChar ('\\'))
                    trimmed = trimmed.dropLastCharacters (1);
                const int cut = std::max (trimmed.lastIndexOfChar ('/'), trimmed.lastIndexOfChar ('\\'));
                key = trimmed.substring (cut + 1);
            }
        }
        if (key.isNotEmpty() && !result.contains (key))
            result.add (key);
    }
    return result;
}

juce::StringArray Editor::loadFavouritePacks()
{
    auto& state = processor.parameterState();
    const auto stored = state.state.getProperty ("keysFavouritePacks").toString();
    juce::StringArray lines;
    if (stored.isNotEmpty())
        lines.addLines (stored);
    const auto result = normaliseFavourites (lines);
    // Written back only when normalising changed something, so a plain read normally leaves the
    // state untouched.
    if (result != lines)
        writeProperty (state, "keysFavouritePacks", result.joinIntoString ("\n"));
    return result;
}

void Editor::toggleFavouritePack()
{
    if (packPath.isEmpty())
        return;
    // Makes sure the key belongs to the current path before it is added or removed, in case the
    // path changed since the key was worked out.
    if (!packPath.equalsIgnoreCase (lastFavouritePackPath))
    {
        lastFavouritePackPath = packPath;
        currentPackKey = packKey (juce::File (packPath));
    }
    auto list = loadFavouritePacks();
    if (list.contains (currentPackKey))
        list.removeString (currentPackKey);
    else
        list.add (currentPackKey);
    writeProperty (processor.parameterState(), "keysFavouritePacks", list.joinIntoString ("\n"));
    packFavouriteButton.setToggleState (list.contains (currentPackKey), juce::dontSendNotification);
}

// Fills up to 96 peaks per layer from the opening two seconds of its audio. The rows are cleared
// first, so a layer whose file is missing or unreadable shows no waveform.
void Editor::readLayerPeaks()
{
    for (auto& peaks : layerPeaks)
        peaks.clear();
    if (packPath.isEmpty())
        return;
    const juce::File folder (packPath);
    const auto manifest = readManifest (folder);
    const auto* elements = manifest["sources"].getArray();
    if (elements == nullptr)
        return;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (size_t i = 0; i < 2 && i < sources.size(); ++i)
        for (const auto& element : *elements)
        {
            // The first source that yields peaks wins. One that fails leaves the row empty, so a
            // later source with the same id still gets its turn.
            if (element["id"].toString() != juce::String (sources[i]) || !layerPeaks[i].empty())
                continue;
            const auto file = folder.getChildFile (element["file"].toString());
            // The path comes from the manifest, so one that leads out of the pack folder is
            // skipped.
            if (!isInside (file, folder))
                continue;
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            if (reader == nullptr || reader->lengthInSamples <= 0)
                continue;
            // A three-second file at 48 kHz is cut from 144000 to 96000 samples, which makes each
            // of the 96 steps 1000 samples long.
            const auto length =
                std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 2.0));
            // The levels array has two places, so no more than two channels are requested. The
            // peak uses just the first.
            const int channels = (int) std::min<unsigned> (reader->numChannels, 2u);
            for (juce::int64 n = 0; n < 96; ++n)
            {
                // Multiplying before dividing makes each step start where the last one ended, so
                // no samples are lost when the length is not a multiple of 96.
                const auto start = length * n / 96;
                const auto end = length * (n + 1) / 96;
                juce::Range<float> levels[2];
                reader->readMaxLevels (start, end - start, levels, channels);
                // The larger distance from zero counts, so a range of -0.8 to 0.5 gives 0.8.
                layerPeaks[i].push_back (
                    std::max (std::abs (levels[0].getStart()), std::abs (levels[0].getEnd())));
            }
        }
}

void Editor::applyKeyboardSpan()
{
    const int span = spanSelect.getSelectedId();
    // The ids are key counts: 88 selects 21 to 108, 58 selects 48 to 105, and other values select
    // 48 to 108, which is 61 keys.
    keyboard.setRange (span == 88 ? 21 : 48, span == 58 ? 105 : 108);
    processor.parameterState().state.setProperty ("keysKeyboardSpan", span, nullptr);
}
} // namespace corvane::keys
