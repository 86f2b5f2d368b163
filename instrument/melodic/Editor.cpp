/*
 * Runs the window of a pack-based instrument: choosing and loading packs, switching sources,
 * playing notes and showing levels. The controls act on the processor, and the window then redraws
 * itself from the processor's status snapshot in refresh. A timer compares that snapshot with the
 * generation and text shown last, so changes made elsewhere also lead to a refresh. The list of
 * known folders is shared by the pack box and the sidebar and has to be rebuilt before the box,
 * whose item ids are positions in it.
 */
#include "instrument/melodic/Editor.h"

#include "instrument/melodic/Processor.h"
#include "instrument/packs/PackIndex.h"
#include "platform/UserDataFolder.h"
#include "plugin/settings/SettingsPage.h"
#include "sampler/packs/PackProducts.h"

#include <algorithm>

namespace corvane::melodic
{
namespace
{
class SystemFolderChooser : public PackFolderChooser
{
public:
    void chooseFolder (const juce::String& title, const juce::File& start,
                       std::function<void (const juce::File&)> done) override
    {
        // The launch returns at once, so the dialog has to live on in a member; as a local it
        // would be destroyed while still open. A cancelled dialog passes on an empty file.
        dialog = std::make_unique<juce::FileChooser> (title, start, juce::String(), true);
        dialog->launchAsync (
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
            [done = std::move (done)] (const juce::FileChooser& chosen) { done (chosen.getResult()); });
    }

private:
    std::unique_ptr<juce::FileChooser> dialog;
};

juce::File userFactoryLibrary()
{
    return platform::userDataFolder().getChildFile ("factory-library");
}

/** The editor's copy of the processor's description: source cards on, and its own three panels. */
shell::ShellSpec describeShell (const Processor& processor)
{
    auto spec = processor.description();
    spec.showSourceCards = true;
    spec.panels = { { "Instrument", false, 0, {} },
                    { "Selected source", false, 0, {} },
                    { "Output", false, 0, {} } };
    return spec;
}

juce::String keyName (int key)
{
    // The last argument sets the octave of middle C, so key 60 reads "C3".
    return juce::MidiMessage::getMidiNoteName (key, true, true, 3);
}

juce::String keyRangeText (const FaceSlot& slot)
{
    // A slot whose highest key lies below its lowest has no range to show.
    if (slot.highKey < slot.lowKey)
        return "No mapped keys";
    return keyName (slot.lowKey) + " to " + keyName (slot.highKey);
}

bool listed (const std::vector<juce::String>& names, const juce::String& name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}
} // namespace

std::unique_ptr<PackFolderChooser> makeSystemFolderChooser()
{
    return std::make_unique<SystemFolderChooser>();
}

Editor::Editor (Processor& owner)
    : juce::AudioProcessorEditor (owner)
    , lookAndFeelScope (*this)
    , processor (owner)
    , shell (describeShell (owner))
    , size (*this, owner.parameterState(), { 1280, 800, 1024, 680, 2560, 1600 })
{
    addAndMakeVisible (shell);
    auto& first = shell.panelAt (0)->content;
    first.addAndMakeVisible (packBox);
    first.addAndMakeVisible (openButton);
    first.addAndMakeVisible (unloadButton);
    first.addAndMakeVisible (statusLabel);
    statusLabel.setJustificationType (juce::Justification::topLeft);

    packBox.onChange = [this]
    {
        // Item ids start at 1 because a combo box uses 0 for no selection. Id 1 is therefore the
        // first known folder, and no selection gives -1, which the range check refuses.
        const int index = packBox.getSelectedId() - 1;
        if (index >= 0 && index < (int) knownFolders.size())
            processor.loadPack (knownFolders[(size_t) index]);
        refresh();
    };
    openButton.onClick = [this] { choosePackFolder(); };
    unloadButton.onClick = [this]
    {
        processor.loadPack ({});
        refresh();
    };

    bindNoteCallbacks();

    if (auto* cards = shell.getSourceCards())
    {
        cards->onSelect = [this] (int index) { selectSource (index); };
        cards->onActiveChanged = [this] (int index, bool on) { setSourceEnabled (index, on); };
    }

    outputKnob =
        std::make_unique<plugin::SoftKnob> (processor.parameterState(), "output", "Output", false, true);
    shell.panelAt (2)->content.addAndMakeVisible (*outputKnob);

    refresh();

    const auto& spec = shell.getSpec();
    if (auto* hero = shell.getHero())
        hero->setImage (spec.heroImage, {});
    if (auto* keyboard = shell.getKeyboard())
    {
        keyboard->stopHeldNote();
        keyboard->showWheels = false;
        keyboard->repaint();
    }
    if (auto* sidebar = shell.getSidebar())
    {
        // A search changes which folders are shown and not which are known, so rebuilding the box
        // is enough and the disk is not scanned again.
        sidebar->setSearchCallback (
            [this] (const juce::String& text)
            {
                searchText = text;
                rebuildPackBox();
            });
        if (!spec.sourceNames.empty())
            sidebar->setCategoryCallback (
                [this] (int index)
                {
                    const auto& names = shell.getSpec().sourceNames;
                    if (index < 0 || index >= (int) names.size())
                        return;
                    // The category's name is matched against the folder names. When no known
                    // folder has that name nothing is loaded, and the refresh below puts the
                    // sidebar's highlight back on the pack in use.
                    for (const auto& folder : knownFolders)
                        if (juce::File (folder).getFileName() == names[(size_t) index])
                        {
                            processor.loadPack (folder);
                            break;
                        }
                    refresh();
                });
    }

    startTimerHz (20);
    resized();
}

// The timer stops first so that no tick touches a half-destroyed window. Held notes are released
// while the callbacks are still bound, so a note-off sent by the shell can reach the processor.
// The callbacks go last because they capture this editor.
Editor::~Editor()
{
    stopTimer();
    shell.releaseHeldNotes();
    shell.setNoteCallbacks ({}, {});
}

void Editor::bindNoteCallbacks()
{
    // Both directions use the same processor call, where the last argument marks a release and the
    // velocity is then 0.
    shell.setNoteCallbacks ([this] (int note, float velocity)
                            { processor.pushNoteEvent (note, velocity, false); },
                            [this] (int note) { processor.pushNoteEvent (note, 0.0f, true); });
}

std::vector<juce::File> Editor::listPackFolders (const juce::File& folder)
{
    auto folders = listSubfolders (folder);
    // The sort fixes the order of the pack box, and also which of two folders with the same pack
    // id in one root is met first.
    std::sort (folders.begin(), folders.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return folders;
}

// Appends to the list, so the caller has to clear it first, as refresh does. The order of the
// roots sets the priority: of several folders with one pack id, the first one found is kept.
void Editor::rebuildKnownFolders (const juce::String& currentPack)
{
    std::vector<juce::File> roots { userFactoryLibrary() };
    const auto installed = plugin::factoryLibraryFolder();
    if (installed != juce::File() && installed != roots.front())
        roots.push_back (installed);
    // The folder around the loaded pack is searched too, so its neighbours are offered even when
    // it lies outside the factory libraries.
    if (currentPack.isNotEmpty())
        roots.push_back (juce::File (currentPack).getParentDirectory());

    const auto& names = shell.getSpec().sourceNames;
    const auto& product = processor.instrumentId();
    std::vector<juce::String> accepted;
    std::vector<std::string> ids;
    for (const auto& root : roots)
        for (const auto& folder : listPackFolders (root))
        {
            const auto path = folder.getFullPathName();
            if (!names.empty() && !listed (names, folder.getFileName()))
                continue;
            if (!product.empty() &&
                !sampler::packListsProduct (folder.getFullPathName().toStdString(), product))
                continue;
            // The same folder can turn up twice, for example when the loaded pack lies in the
            // user's library and its parent becomes a root again. Comparing paths here avoids
            // reading its id a second time.
            if (!folder.getChildFile ("pack.json").existsAsFile() || listed (accepted, path))
                continue;
            accepted.push_back (path);
            const auto id = readPackId (folder);
            if (std::find (ids.begin(), ids.end(), id) == ids.end())
            {
                ids.push_back (id);
                knownFolders.push_back (path);
            }
        }

    if (currentPack.isEmpty() || listed (knownFolders, currentPack))
        return;
    const auto currentId = readPackId (juce::File (currentPack));
    // The loaded pack may be a copy whose id another folder has already taken. Its path then
    // replaces that one in place, so the box has a single row for the pack and can mark it as
    // current. Only a pack with an id not yet listed is added at the end.
    for (auto& folder : knownFolders)
        if (readPackId (juce::File (folder)) == currentId)
        {
            folder = currentPack;
            return;
        }
    knownFolders.push_back (currentPack);
}

void Editor::refresh()
{
    const auto status = processor.snapshotStatus();
    // A new generation clears the callbacks before releasing the held keys, so letting go of them
    // sends no note events to the processor; binding again afterwards makes the keyboard playable.
    if (status.generation != lastGeneration)
    {
        shell.setNoteCallbacks ({}, {});
        shell.releaseHeldNotes();
        bindNoteCallbacks();
    }
    // Keeping what is now shown stops the timer from refreshing again on its next tick.
    lastGeneration = status.generation;
    lastStatusText = status.statusText;
    statusLabel.setText (status.statusText, juce::dontSendNotification);
    const juce::String displayName (status.displayName);
    if (auto* sidebar = shell.getSidebar())
        sidebar->setFooterText (status.statusText);
    shell.getHeader().setPresetName (displayName);
    if (auto* hero = shell.getHero())
        hero->setFeaturedPreset (displayName, status.statusText);

    knownFolders.clear();
    rebuildKnownFolders (status.packPath);
    rebuildPackBox();

    if (auto* sidebar = shell.getSidebar())
    {
        const auto& names = shell.getSpec().sourceNames;
        const auto current =
            status.packPath.isEmpty() ? juce::String() : juce::File (status.packPath).getFileName();
        const auto found = std::find (names.begin(), names.end(), current);
        // -1 leaves no category selected, both without a pack and when the pack's folder is not
        // among the source names.
        sidebar->setSelectedCategory (
            current.isNotEmpty() && found != names.end() ? (int) (found - names.begin()) : -1);
    }

    if (auto* cards = shell.getSourceCards())
    {
        std::vector<shell::SourceCard> list;
        auto& state = processor.parameterState();
        for (std::size_t i = 0; i < status.faceSlots.size(); ++i)
        {
            // The slot's position links the card, its parameter and its meter. A source without
            // such a parameter is shown as off.
            const auto* enabled = state.getRawParameterValue (sourceEnabledId (i));
            list.push_back ({ juce::String (status.faceSlots[i].name), keyRangeText (status.faceSlots[i]),
                              enabled != nullptr && enabled->load() > 0.5f });
        }
        cards->setSources (std::move (list));
        for (int i = 0; i < (int) status.faceSlots.size(); ++i)
            cards->setCardImage (i, shell.getSpec().secondImage, {});
    }
    // Each refresh returns to the first source. When the pack has none, the index is out of range
    // and the call only removes the old level knob and lays out the window.
    selectSource (0);
}

void Editor::timerCallback()
{
    const auto status = processor.snapshotStatus();
    if (status.generation != lastGeneration || status.statusText != lastStatusText)
        refresh();
    // The key states are polled for all 128 MIDI notes, so notes that did not come from this
    // window's keyboard light up as well.
    for (int key = 0; key < 128; ++key)
        shell.setKeyActive (key, processor.isKeyDown (key));
    if (auto* cards = shell.getSourceCards())
    {
        auto& state = processor.parameterState();
        for (std::size_t i = 0; i < status.faceSlots.size(); ++i)
        {
            cards->setLevel ((int) i, processor.sourceMeter (i));
            // The switch is read again on each tick because the host can change the parameter
            // without a new generation or status text.
            const auto* enabled = state.getRawParameterValue (sourceEnabledId (i));
            cards->setCardActive ((int) i, enabled != nullptr && enabled->load() > 0.5f);
        }
    }
}

void Editor::selectSource (int index)
{
    const auto status = processor.snapshotStatus();
    // The old knob goes first, so an index out of range leaves the panel empty instead of showing
    // another source's level. A new knob has no bounds until the layout at the end.
    levelKnob.reset();
    if (index >= 0 && index < (int) status.faceSlots.size())
    {
        selectedSource = index;
        levelKnob = std::make_unique<plugin::SoftKnob> (processor.parameterState(),
                                                        sourceGainId ((size_t) index), "Level", false, true);
        shell.panelAt (1)->content.addAndMakeVisible (*levelKnob);
    }
    resized();
}

void Editor::setSourceEnabled (int index, bool on)
{
    auto* parameter = processor.parameterState().getParameter (sourceEnabledId ((size_t) index));
    if (parameter == nullptr)
        return;
    // The gesture calls tell the host that a single user action begins and ends here, which it
    // needs for recording automation. The value is normalised, so 1 is on and 0 is off.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    parameter->endChangeGesture();
}

void Editor::rebuildPackBox()
{
    const auto status = processor.snapshotStatus();
    // Clearing and selecting stay silent because the box's change handler refreshes the window,
    // which would lead back into this method.
    packBox.clear (juce::dontSendNotification);
    for (int i = 0; i < (int) knownFolders.size(); ++i)
    {
        const auto& folder = knownFolders[(size_t) i];
        const bool current = folder == status.packPath;
        // The search works on the text shown: the display name for the loaded pack and the folder
        // name for the others.
        const auto text = current ? juce::String (status.displayName) : juce::File (folder).getFileName();
        if (searchText.isNotEmpty() && !text.containsIgnoreCase (searchText))
            continue;
        // The id keeps the position in the full list, not in the filtered one. If a search leaves
        // only the third folder, its id is still 3 and choosing it loads the entry at index 2.
        packBox.addItem (text, i + 1);
        if (current)
            packBox.setSelectedId (i + 1, juce::dontSendNotification);
    }
    packBox.setTextWhenNothingSelected (searchText.isNotEmpty() ? "No matching pack selected"
                                                                : "Choose an instrument pack");
}

void Editor::choosePackFolder()
{
    chooser = makeChooser();
    // The dialog can answer after the window has closed. The safe pointer is null by then, so the
    // callback returns without touching the editor.
    chooser->chooseFolder ("Open instrument pack", userFactoryLibrary(),
                           [safe = juce::Component::SafePointer<Editor> (this)] (const juce::File& chosen)
                           {
                               if (safe == nullptr)
                                   return;
                               // A cancelled dialog gives an empty file, which is not a directory,
                               // so the loaded pack stays.
                               if (chosen.isDirectory())
                                   safe->processor.loadPack (chosen.getFullPathName());
                               safe->refresh();
                           });
}

void Editor::lookAndFeelChanged()
{
    lookAndFeelScope.lookAndFeel().applyThemeColours();
    repaint();
}

void Editor::resized()
{
    // The shell gets its bounds and scale first, because the panel areas read below come from its
    // layout.
    shell.setBounds (getLocalBounds());
    shell.setScale (size.scaleFactor());

    auto area = shell.panelAt (0)->content.getLocalBounds();
    // Insets the area by 10 on each side, and the lower bound of 0 keeps a very small panel from
    // giving a negative size.
    area = { 10, 10, juce::jmax (0, area.getWidth() - 20), juce::jmax (0, area.getHeight() - 20) };
    // Each row takes at most what is left, so rows shrink to nothing in a low panel. At a content
    // height of 200, 180 remain inside the inset, the rows and gaps use 72 and the status text
    // gets 108.
    const auto take = [&area] (int height)
    { return area.removeFromTop (juce::jmin (height, area.getHeight())); };
    packBox.setBounds (take (28));
    take (8);
    auto row = take (28);
    openButton.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 150)));
    unloadButton.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 100)));
    take (8);
    statusLabel.setBounds (area);

    // This also runs while no source is selected, when there is no level knob to place.
    if (levelKnob != nullptr)
        levelKnob->setBounds (shell.panelAt (1)->content.getLocalBounds());
    if (outputKnob != nullptr)
        outputKnob->setBounds (shell.panelAt (2)->content.getLocalBounds());
}
} // namespace corvane::melodic
