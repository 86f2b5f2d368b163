#pragma once

#include "instrument/controls/SoftKnob.h"
#include "instrument/shell/InstrumentShell.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::melodic
{
class Processor;

/** Asks the user for a pack folder. The editor's goes through the system dialog; tests answer
    with their own. Message thread. */
class PackFolderChooser
{
public:
    virtual ~PackFolderChooser() = default;

    /** Calls done with the chosen folder, or an empty file when the user cancelled. */
    virtual void chooseFolder (const juce::String& title, const juce::File& start,
                               std::function<void (const juce::File&)> done) = 0;
};

/** The system's folder dialog, shown asynchronously. */
std::unique_ptr<PackFolderChooser> makeSystemFolderChooser();

/** The generic editor of a melodic instrument: the instrument shell around its processor, with
    the pack chooser, the status line, one card per face slot, the selected source's level, the
    output knob and the keyboard. It keeps no pack state of its own and follows the processor's
    published status 20 times a second. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    /** Everything shown, again from a status snapshot. */
    void refresh();

    /** Shows the level knob of a face slot; none for an index outside them. */
    void selectSource (int index);

    void choosePackFolder();
    void rebuildPackBox();
    void bindNoteCallbacks();

    /** The subfolders of a folder, sorted by name. */
    static std::vector<juce::File> listPackFolders (const juce::File& folder);

    /** The chooser choosePackFolder uses; the system dialog unless a test replaces it. */
    std::function<std::unique_ptr<PackFolderChooser>()> makeChooser = makeSystemFolderChooser;

    shell::InstrumentShell& getShell() { return shell; }
    juce::ComboBox& getPackBox() { return packBox; }
    juce::TextButton& getOpenButton() { return openButton; }
    juce::TextButton& getUnloadButton() { return unloadButton; }
    juce::Label& getStatusLabel() { return statusLabel; }
    plugin::SoftKnob* getLevelKnob() const { return levelKnob.get(); }
    plugin::SoftKnob& getOutputKnob() const { return *outputKnob; }
    const std::vector<juce::String>& knownPackFolders() const { return knownFolders; }

    void resized() override;

    /** The shared look-and-feel's colours follow a theme change. */
    void lookAndFeelChanged() override;

    /** One step of the 20 Hz timer, for tests that do not wait for it. */
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void setSourceEnabled (int index, bool on);
    void rebuildKnownFolders (const juce::String& currentPack);

    plugin::LookAndFeelScope lookAndFeelScope;
    Processor& processor;
    shell::InstrumentShell shell;
    juce::ComboBox packBox;
    juce::TextButton openButton { "Open pack..." };
    juce::TextButton unloadButton { "Unload" };
    juce::Label statusLabel;
    std::unique_ptr<PackFolderChooser> chooser;
    std::vector<juce::String> knownFolders;
    std::unique_ptr<plugin::SoftKnob> levelKnob;
    std::unique_ptr<plugin::SoftKnob> outputKnob;
    plugin::EditorSize size;
    std::uint64_t lastGeneration = ~std::uint64_t { 0 };
    juce::String lastStatusText;
    int selectedSource = 0;
    juce::String searchText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::melodic
