/*
 * Declares the strip that shows transport, view, record, snap, title, CPU and MIDI state and holds
 * the widgets for it. A click or wheel step on a chip leaves through one of the std::function
 * members, while the lit state of the chips comes back in through the setters. The snap division
 * and the project title are kept here as well, since the snap menu, the wheel and a rename all
 * start from the current value. Renaming borrows a text editor that the bar does not own.
 */
#pragma once

#include "app/views/common/InlineNameEditor.h"
#include "app/views/common/ViewTypes.h"
#include "app/views/topbar/TopBarWidgets.h"
#include "app/views/transport/Lcd.h"

#include <array>
#include <functional>

namespace mirelo
{
/** The transport and mode strip of the main window. It owns no transport or project state: the
    host pushes state in through the setters and receives the user's requests through the
    callbacks. Message thread. */
class TopBar : public juce::Component
{
public:
    // The bar keeps this reference for its whole life, so the editor has to be created before the
    // bar and destroyed after it.
    explicit TopBar (InlineNameEditor& sharedRenameEditor);
    ~TopBar() override;

    std::function<void()> onMenu, onRewind, onPlay, onStop, onRecord, onLoop, onMetronome, onFollow,
        onMidiSettings;
    std::function<void (PlaybackMode)> onPlaybackMode;
    std::function<void (RecordMode)> onRecordMode;
    std::function<void (View)> onView;
    std::function<void (const juce::String&)> onRenameProject;
    std::function<void (const juce::String&)> onBeginEdit;
    std::function<void (double)> onTempo;
    std::function<void (int, int)> onTimeSignature;
    std::function<void (const juce::String&)> onKey;
    std::function<void (SnapDivision)> onSnap;

    void setActiveView (View view);
    void clearActiveView();
    // Withdrawing the Piano Roll chip while it is lit also unlights it, and the tray shrinks back
    // to three chips.
    void setPianoRollAvailable (bool available);
    // The arguments are independent: PAT can be shown as the current mode while its chip is
    // disabled.
    void setPlaybackMode (PlaybackMode mode, bool patAvailable);
    void setRecordMode (RecordMode mode, bool changeable);
    void setPlaying (bool playing);
    void setRecordArmed (bool armed);
    void setLoopState (bool on, bool enabled);
    void setMetronomeOn (bool on);
    void setFollowState (bool on, bool paused);
    void setSnapDivision (SnapDivision division);
    // A title that changes while a rename is open makes that rename stale, and committing it then
    // no longer reaches onRenameProject.
    void setProjectTitle (const juce::String& title, bool isUnsaved);
    void setCpuPercent (int percent);
    void setMidiInputState (bool hasInputs, bool active, const juce::StringArray& inputNames);
    void setReadout (const juce::String& positionText, const juce::String& timeText, double tempo,
                     int numerator, int denominator, const juce::String& key);

    juce::PopupMenu buildSnapMenu() const;
    // Ids run from 1 for Bar to 7 for Off. JUCE reports a dismissed menu as 0, which raises
    // nothing.
    void handleSnapMenuResult (int itemId);
    void showSnapMenu();

    juce::PopupMenu buildProjectMenu() const;
    void handleProjectMenuResult (int itemId);
    void showProjectMenu();

    void startProjectRename();

    /** Steps the division as the Snap chip's wheel does and raises onSnap. */
    void wheelSnap (float delta);

    // 1380 itself is wide and 1379 is already compact; the layout widths checked in the tests
    // hinge on this boundary.
    bool isWide() const { return getWidth() >= 1380; }
    juce::Rectangle<int> getWordmarkArea() const { return wordmarkArea; }
    juce::Rectangle<int> getTitleArea() const { return titleArea; }
    juce::Rectangle<int> getCpuArea() const { return cpuArea; }
    bool isTitleSelected() const { return titleSelected; }
    SnapDivision getSnapDivision() const { return snapDivision; }
    const juce::String& getProjectTitle() const { return projectTitle; }

    /** The view chips Arrange, Patterns, Mix, Piano Roll. */
    TextChip& viewChip (View view) { return *viewChips[(size_t) view]; }
    // Any mode other than PAT yields the SONG chip, so this lookup has no array index that could
    // run out of range.
    TextChip& playbackChip (PlaybackMode mode) { return mode == PlaybackMode::PAT ? patChip : songChip; }
    TextChip& recordChip (RecordMode mode) { return *recordChips[(size_t) mode]; }
    TextChip& clickChip() { return metronomeChip; }
    TextChip& followChip() { return followToggle; }
    TextChip& snapChip() { return snapToggle; }
    // The index is the icon number of IconButton, 0 to 4. operator[] does not check it, so callers
    // have to stay in that range.
    IconButton& transportButton (int icon) { return *buttons[(size_t) icon]; }
    MidiIndicator& midiIndicator() { return midi; }
    Lcd& readout() { return lcd; }

    /** The tray behind the view chips: the first and the last visible chip, grown by 3. */
    juce::Rectangle<int> viewChipTray() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    std::function<void()> action (std::function<void()> body);
    void setTitleSelected (bool selected);
    void paintWordmark (juce::Graphics& g);
    void paintTitle (juce::Graphics& g);
    void paintTrays (juce::Graphics& g);
    void paintCpuMeter (juce::Graphics& g);

    InlineNameEditor& renameEditor;
    juce::Rectangle<int> wordmarkArea, titleArea, cpuArea;
    juce::String projectTitle { "Untitled" };
    bool unsaved = false;
    bool titleSelected = false;
    int cpuPercent = 0;
    // Has to agree with the initial caption of snapToggle below, "Snap 1/16", or the chip would
    // show a different grid until the first update.
    SnapDivision snapDivision = SnapDivision::Sixteenth;

    // Held by pointer because IconButton and TextChip have no default constructor. The slots start
    // out null, and the accessors above dereference them unchecked.
    std::array<std::unique_ptr<IconButton>, 5> buttons;
    std::array<std::unique_ptr<TextChip>, 4> viewChips;
    TextChip patChip { "PAT", 1 }, songChip { "SONG", 1 };
    std::array<std::unique_ptr<TextChip>, 3> recordChips;
    TextChip metronomeChip { "Click", 0 }, followToggle { "Follow", 0 }, snapToggle { "Snap 1/16", 0 };
    MidiIndicator midi;
    Lcd lcd;

    JUCE_DECLARE_NON_COPYABLE (TopBar)
};
} // namespace mirelo
