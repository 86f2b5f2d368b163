// The application menu, the header's buttons, their value dialogs and adding a pattern.

#include "app/shell/main/CommandIds.h"
#include "app/shell/main/MainComponent.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TempoMap.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/patterns/PatternsView.h"
#include "design/app/AppHeader.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace mirelo
{
// Mixes two kinds of item. Command items take their name, shortcut and enabled state from the
// command manager and are carried out through it; the record modes and follow playhead are plain
// callbacks with no command behind them.
juce::PopupMenu MainComponent::buildAppMenu()
{
    auto* manager = &commandManager;
    const auto commandsMenu = [manager] (std::initializer_list<int> items)
    {
        juce::PopupMenu menu;
        for (const auto id : items)
            if (id == 0)
                menu.addSeparator();
            else
                menu.addCommandItem (manager, id);
        return menu;
    };

    auto transport = commandsMenu ({ commands::playPause, commands::stop, commands::rewind, 0,
                                     commands::togglePlaybackMode, commands::loop, commands::metronome, 0 });
    // The menu is shown asynchronously, so the component may be gone when an item is picked. Each
    // plain action holds a weak reference and does nothing in that case.
    juce::WeakReference<MainComponent> weak (this);
    const auto plain = [weak] (std::function<void (MainComponent&)> action)
    {
        return [weak, action]
        {
            if (auto* self = weak.get())
                action (*self);
        };
    };
    transport.addItem ("Record notes",
                       plain ([] (MainComponent& m) { m.setRecordMode (RecordMode::SCORE); }));
    transport.addItem ("Record audio",
                       plain ([] (MainComponent& m) { m.setRecordMode (RecordMode::AUDIO); }));
    transport.addItem ("Record automation",
                       plain ([] (MainComponent& m) { m.setRecordMode (RecordMode::AUTO); }));
    transport.addItem ("Follow playhead", plain ([] (MainComponent& m) { m.toggleFollowPlayhead(); }));

    const auto file = commandsMenu ({ commands::newProject, commands::openProject, commands::saveProject,
                                      commands::saveProjectAs, 0, commands::importDawProject,
                                      commands::exportDawProject, commands::importMidi, commands::exportMidi,
                                      0, commands::openInNotation, 0, commands::exportAudio });
    const auto edit = commandsMenu ({ commands::undo, commands::redo, 0, commands::duplicate,
                                      commands::deleteSelection, 0, commands::quantize });
    const auto view =
        commandsMenu ({ commands::showArrange, commands::showPatterns, commands::showMix, 0,
                        commands::floatActiveView, commands::floatPatterns, commands::floatMix });

    juce::PopupMenu menu;
    menu.addSubMenu ("Transport", transport);
    menu.addSubMenu ("File", file);
    menu.addSubMenu ("Edit", edit);
    menu.addSubMenu ("View", view);
    menu.addSeparator();
    menu.addCommandItem (manager, commands::settings);
    return menu;
}

void MainComponent::showAppMenu()
{
    // A rename still being typed is settled first, so that a menu command doesn't act on a
    // half-finished edit.
    settleRename();
    // The cast gives both branches one pointer type; the top bar stands in when there is no shell
    // header.
    juce::Component* attachTo =
        shellHeader != nullptr ? static_cast<juce::Component*> (shellHeader.get()) : &topBar;
    buildAppMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (attachTo));
}

// The button's text is the key, and it is compared exactly, including case: "patterns" switches
// the view but "Patterns" would match nothing. Changing a header label therefore means changing it
// here too. An unknown label is ignored, as are tempo, time signature and key while a recording is
// active.
void MainComponent::handleHeaderAction (const juce::String& label)
{
    const auto is = [&label] (std::initializer_list<const char*> texts)
    {
        for (const auto* text : texts)
            if (label == text)
                return true;
        return false;
    };
    const auto call = [] (const std::function<void()>& callback)
    {
        // The top bar's callbacks may be unset, and calling an empty std::function throws, so an
        // unset one is skipped.
        if (callback != nullptr)
            callback();
    };

    if (is ({ "Menu", "Studio", "Count-in", "Pop out Transport readout" }))
        showAppMenu();
    else if (is ({ "patterns" }))
        showWorkspaceView (View::Patterns);
    else if (is ({ "arrange" }))
        showWorkspaceView (View::Arrange);
    else if (is ({ "mix" }))
        showWorkspaceView (View::Mix);
    else if (is ({ "Play" }))
        call (topBar.onPlay);
    else if (is ({ "Play from selection" }))
        playFromSelection();
    else if (is ({ "Pattern mode" }))
        setPlaybackMode (PlaybackMode::PAT);
    else if (is ({ "Song mode" }))
        setPlaybackMode (PlaybackMode::SONG);
    else if (is ({ "Stop" }))
        call (topBar.onStop);
    else if (is ({ "Record" }))
        call (topBar.onRecord);
    else if (is ({ "Return to start" }))
        call (topBar.onRewind);
    else if (is ({ "Metronome" }))
        call (topBar.onMetronome);
    else if (is ({ "Settings", "Account" }))
        showSettings (0);
    else if (is ({ "Link" }))
        showSettings (1);
    else if (is ({ "Tempo", "Time signature", "Key" }) && !engine.recordingActive.load())
        showValueDialog (label);
}

void MainComponent::playFromSelection()
{
    const auto start = selectionStartTick();
    // With neither a selection nor a loop to start from, the user gets a hint suited to the
    // playback mode and the transport is left untouched.
    if (!start.has_value())
    {
        postStatus (playbackMode == PlaybackMode::PAT
                        ? "Select notes in the piano roll, then use Play from selection."
                        : "Select a clip or set a loop region, then use Play from selection.",
                    2400);
        return;
    }
    // The engine has no rate before a device has opened, so 48000 stands in. At a steady 120 bpm,
    // two quarter notes of ticks are one second, which then becomes sample 48000.
    const auto rate = engine.deviceSampleRate > 0.0 ? engine.deviceSampleRate : 48000.0;
    const auto sample = buildTempoMap (controller.getDocument().getTree()).ticksToSamples (*start, rate);
    // The position is stored before playback starts, so that the first block begins there. If the
    // engine is already playing, the playhead just jumps; calling togglePlayback then would stop
    // it.
    engine.playheadSample.store (juce::jmax ((juce::int64) 0, sample));
    if (!engine.playing.load())
        togglePlayback();
}

void MainComponent::showValueDialog (const juce::String& label)
{
    auto& document = controller.getDocument();
    // Tempo and time signature can change along the song, so the dialog opens with the values in
    // force at the playhead. The signature is written as "3/4", the form applyValueText splits
    // again.
    const auto tick = playheadTicks();
    juce::String current;
    if (label == "Tempo")
        current = juce::String (document.bpmAt (tick), 2);
    else if (label == "Time signature")
        current =
            juce::String (document.numeratorAt (tick)) + "/" + juce::String (document.denominatorAt (tick));
    else
        current = document.getKey();

    juce::WeakReference<MainComponent> weak (this);
    controller.getDialogs().askText (this, "Project " + label, current, { "Apply", "Cancel" },
                                     [weak, label] (int button, const juce::String& text)
                                     {
                                         // Button 0 is "Apply", the first in the list above. The
                                         // dialog answers later, so the component is looked up
                                         // again and may be gone.
                                         if (auto* self = weak.get(); self != nullptr && button == 0)
                                             self->applyValueText (label, text);
                                     });
}

namespace
{
/** The whole number a text holds, surrounding spaces aside; none for anything else. */
std::optional<int> wholeNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Nine digits is the limit because 999999999 fits a 32-bit int, while ten digits might not.
    // The digit test also refuses signs and decimals, so " 4 " gives 4 but "-3" and "3.5" give
    // none.
    if (trimmed.isEmpty() || trimmed.length() > 9 || !trimmed.containsOnly ("0123456789"))
        return std::nullopt;
    return trimmed.getIntValue();
}

/** The finite number a text holds; none for a text that is not one number. */
std::optional<double> decimalNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (trimmed.c_str(), &end);
    // strtod stops at the first character it can't use, so the end pointer has to reach the end of
    // the text: "120 bpm" is refused while "120.5" passes. It also accepts "inf" and "nan", and
    // turns "1e999" into infinity, which the finite test rejects.
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace

void MainComponent::applyValueText (const juce::String& label, const juce::String& text)
{
    // The edit is announced under its own name before any value is set, so the change that follows
    // can be recorded as part of it.
    if (topBar.onBeginEdit != nullptr)
        topBar.onBeginEdit ("Edit " + label);
    if (label == "Tempo")
    {
        // A text that is no number would otherwise read as 0 and land on the slowest tempo.
        if (const auto bpm = decimalNumber (text); bpm.has_value() && topBar.onTempo != nullptr)
            topBar.onTempo (*bpm);
    }
    else if (label == "Key")
    {
        // The key is passed on exactly as typed, without the parsing the other two values get.
        if (topBar.onKey != nullptr)
            topBar.onKey (text);
    }
    else if (label == "Time signature")
    {
        const auto parts = juce::StringArray::fromTokens (text, "/", {});
        // Exactly two parts are needed: "6/8" passes on 6 and 8, while "4" or "6/8/4" changes
        // nothing. Both parts must then be whole numbers, so half a signature is never applied.
        if (parts.size() != 2)
            return;
        const auto numerator = wholeNumber (parts[0]);
        const auto denominator = wholeNumber (parts[1]);
        if (numerator.has_value() && denominator.has_value() && topBar.onTimeSignature != nullptr)
            topBar.onTimeSignature (*numerator, *denominator);
    }
}

void MainComponent::addPattern()
{
    // Adding is refused just when the arrange view supplies a canEdit check and it says no; a
    // missing view or an unset check counts as permission.
    if (arrangeView != nullptr && arrangeView->canEdit != nullptr && !arrangeView->canEdit())
        return;
    auto& document = controller.getDocument();
    // Opens a new undo step, so that undoing the added pattern doesn't also take back the edit
    // before it.
    document.getUndoManager().beginNewTransaction ("Add pattern");
    const auto numerator = document.getTimeSignatureNumerator();
    const auto denominator = juce::jmax (1, document.getTimeSignatureDenominator());
    // One bar in ticks. Multiplying before dividing keeps odd metres exact: at 960 ticks per
    // quarter, 7/8 gives 960 * 7 * 4 / 8 = 3360, whereas 7 * 4 / 8 taken first would round down to
    // 3 quarters. The cast makes the product 64-bit, and the floor of 1 above prevents a division
    // by zero.
    const auto bar = (juce::int64) document.getPpq() * numerator * 4 / denominator;
    // A missing PATTERNS child counts as zero children, which gives "Pattern 1". The number
    // follows the count, so names can repeat after a deletion; the new id is what identifies the
    // pattern.
    const auto count = document.getTree().getChildWithName (ids::PATTERNS).getNumChildren();
    const auto id = juce::Uuid().toString();
    document.addPattern (id, "Pattern " + juce::String (count + 1), bar, {});
    // Selected by id after the document holds it, so that the view can find it.
    if (patternsView != nullptr)
        patternsView->selectPattern (id);
}
} // namespace mirelo
