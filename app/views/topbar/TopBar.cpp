#include "app/views/topbar/TopBar.h"

#include "app/views/common/TextMetrics.h"
#include "app/views/common/ViewColours.h"
#include "design/app/BrandMark.h"
#include "design/app/SoftPainters.h"

#include <cmath>

namespace mirelo
{
namespace
{
constexpr soft::ShadowSpec trayShadow { 3.0f, 2.0f };
const char* const followTip = "Keep timeline playheads in view while playing";
const char* const loopTip = "Cycle the SONG loop region";

/** Places elements one after another: each takes a slot of min(space left, its width) and keeps
    its own size centred in it, overhanging a slot that is too small. */
struct Slots
{
    int position;
    int spaceLeft;
    bool fromRight;

    int take (int width)
    {
        const int slot = juce::jmin (spaceLeft, width);
        spaceLeft -= slot;
        const int start = fromRight ? position - slot : position;
        position += fromRight ? -slot : slot;
        return start + (slot - width) / 2;
    }

    void gap (int width) { take (width); }
};

juce::String snapTooltip (SnapDivision division)
{
    return division == SnapDivision::Off ? juce::String ("Snap is off (one-tick edit resolution)")
                                         : "Global edit grid: " + snapDivisionName (division);
}
} // namespace

TopBar::TopBar (InlineNameEditor& sharedRenameEditor)
    : renameEditor (sharedRenameEditor)
{
    static const char* const viewNames[] = { "Arrange", "Patterns", "Mix", "Piano Roll" };
    static const char* const recordNames[] = { "SCORE", "AUDIO", "AUTO" };
    static const char* const buttonTips[] = { "Rewind", "Play", "Stop", "Record", loopTip };

    for (int i = 0; i < 5; ++i)
    {
        buttons[(size_t) i] = std::make_unique<IconButton> (i);
        buttons[(size_t) i]->setTooltip (buttonTips[i]);
        addAndMakeVisible (*buttons[(size_t) i]);
    }
    buttons[0]->onClick = action (
        [this]
        {
            if (onRewind)
                onRewind();
        });
    buttons[1]->onClick = action (
        [this]
        {
            if (onPlay)
                onPlay();
        });
    buttons[2]->onClick = action (
        [this]
        {
            if (onStop)
                onStop();
        });
    buttons[3]->onClick = action (
        [this]
        {
            if (onRecord)
                onRecord();
        });
    buttons[4]->onClick = action (
        [this]
        {
            if (onLoop)
                onLoop();
        });

    for (int i = 0; i < 4; ++i)
    {
        viewChips[(size_t) i] = std::make_unique<TextChip> (viewNames[i], 1);
        viewChips[(size_t) i]->onClick = action (
            [this, i]
            {
                if (onView)
                    onView ((View) i);
            });
        if (i < 3)
            addAndMakeVisible (*viewChips[(size_t) i]);
        else
            addChildComponent (*viewChips[(size_t) i]);
    }
    for (int i = 0; i < 3; ++i)
    {
        recordChips[(size_t) i] = std::make_unique<TextChip> (recordNames[i], 1);
        recordChips[(size_t) i]->onClick = action (
            [this, i]
            {
                if (onRecordMode)
                    onRecordMode ((RecordMode) i);
            });
        addAndMakeVisible (*recordChips[(size_t) i]);
    }
    patChip.onClick = action (
        [this]
        {
            if (onPlaybackMode)
                onPlaybackMode (PlaybackMode::PAT);
        });
    songChip.onClick = action (
        [this]
        {
            if (onPlaybackMode)
                onPlaybackMode (PlaybackMode::SONG);
        });
    metronomeChip.onClick = action (
        [this]
        {
            if (onMetronome)
                onMetronome();
        });
    followToggle.onClick = action (
        [this]
        {
            if (onFollow)
                onFollow();
        });
    snapToggle.onClick = action ([this] { showSnapMenu(); });
    snapToggle.onWheel = [this] (float delta)
    {
        setTitleSelected (false);
        wheelSnap (delta);
    };
    midi.onClick = action (
        [this]
        {
            if (onMidiSettings)
                onMidiSettings();
        });

    lcd.onEditStarted = [this] (const juce::String& name)
    {
        setTitleSelected (false);
        if (onBeginEdit)
            onBeginEdit (name);
    };
    lcd.onTempoChanged = [this] (double bpm)
    {
        if (onTempo)
            onTempo (bpm);
    };
    lcd.onTimeSignatureChanged = [this] (int num, int den)
    {
        if (onTimeSignature)
            onTimeSignature (num, den);
    };
    lcd.onKeyChanged = [this] (const juce::String& key)
    {
        if (onKey)
            onKey (key);
    };

    for (auto* chip : { &patChip, &songChip, &metronomeChip, &followToggle, &snapToggle })
        addAndMakeVisible (chip);
    addAndMakeVisible (midi);
    addAndMakeVisible (lcd);

    viewChips[0]->setOn (true);
    songChip.setOn (true);
    recordChips[0]->setOn (true);
    followToggle.setOn (true);
    followToggle.setTooltip (followTip);
    snapToggle.setOn (true);
    snapToggle.setTooltip (snapTooltip (snapDivision));
    setPlaybackMode (PlaybackMode::SONG, true);
    setRecordMode (RecordMode::SCORE, true);
    midi.setTooltip ("No MIDI inputs detected");
    setWantsKeyboardFocus (true);
}

TopBar::~TopBar()
{
    if (renameEditor.getHost() == this)
        renameEditor.cancel();
    if (renameEditor.getParentComponent() == this)
        removeChildComponent (&renameEditor);
}

std::function<void()> TopBar::action (std::function<void()> body)
{
    return [this, body = std::move (body)]
    {
        setTitleSelected (false);
        body();
    };
}

void TopBar::setTitleSelected (bool selected)
{
    if (selected == titleSelected)
        return;
    titleSelected = selected;
    repaint (titleArea.expanded (1));
}

//==============================================================================
void TopBar::setActiveView (View view)
{
    for (size_t i = 0; i < viewChips.size(); ++i)
        viewChips[i]->setOn ((int) i == (int) view);
}

void TopBar::clearActiveView()
{
    for (auto& chip : viewChips)
        chip->setOn (false);
}

void TopBar::setPianoRollAvailable (bool available)
{
    auto& chip = *viewChips[(size_t) View::PianoRoll];
    chip.setVisible (available);
    if (!available)
        chip.setOn (false);
    resized();
    repaint();
}

void TopBar::setPlaybackMode (PlaybackMode mode, bool patAvailable)
{
    patChip.setOn (mode == PlaybackMode::PAT);
    songChip.setOn (mode == PlaybackMode::SONG);
    patChip.setChipEnabled (patAvailable);
    patChip.setTooltip (patAvailable ? "Play the selected pattern" : "Select a pattern to enable PAT mode");
}

void TopBar::setRecordMode (RecordMode mode, bool changeable)
{
    static const char* const tips[] = { "Record notes into the score", "Record audio input into Arrange",
                                        "Arm automation Read+Touch" };
    for (size_t i = 0; i < recordChips.size(); ++i)
    {
        recordChips[i]->setOn ((int) i == (int) mode);
        recordChips[i]->setChipEnabled (changeable);
        recordChips[i]->setTooltip (changeable ? tips[i] : "Disarm recording before changing mode");
    }
}

void TopBar::setPlaying (bool playing)
{
    buttons[1]->setOn (playing);
}

void TopBar::setRecordArmed (bool armed)
{
    buttons[3]->setOn (armed);
}

void TopBar::setLoopState (bool on, bool enabled)
{
    auto& loop = *buttons[4];
    loop.setOn (on);
    if (loop.isEnabled() != enabled)
    {
        loop.setEnabled (enabled);
        loop.repaint();
    }
    loop.setTooltip (enabled ? loopTip : "PAT loops by definition");
}

void TopBar::setMetronomeOn (bool on)
{
    metronomeChip.setOn (on);
}

void TopBar::setFollowState (bool on, bool paused)
{
    followToggle.setOn (on);
    followToggle.setTooltip (!on      ? "Follow playhead is off"
                             : paused ? "Follow is paused by manual scrolling; click to re-engage"
                                      : followTip);
}

void TopBar::setSnapDivision (SnapDivision division)
{
    snapDivision = division;
    snapToggle.setText ("Snap " + snapDivisionName (division));
    snapToggle.setOn (division != SnapDivision::Off);
    snapToggle.setTooltip (snapTooltip (division));
}

void TopBar::setProjectTitle (const juce::String& title, bool isUnsaved)
{
    projectTitle = title;
    unsaved = isUnsaved;
    repaint();
}

void TopBar::setCpuPercent (int percent)
{
    cpuPercent = percent;
    repaint();
}

void TopBar::setMidiInputState (bool hasInputs, bool active, const juce::StringArray& inputNames)
{
    midi.setState (hasInputs, active);
    midi.setTooltip (hasInputs ? "MIDI inputs:\n" + inputNames.joinIntoString ("\n")
                               : juce::String ("No MIDI inputs detected"));
}

void TopBar::setReadout (const juce::String& positionText, const juce::String& timeText, double tempo,
                         int numerator, int denominator, const juce::String& key)
{
    lcd.setValues (positionText, timeText, tempo, numerator, denominator, key);
}

//==============================================================================
juce::PopupMenu TopBar::buildSnapMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i <= (int) SnapDivision::Off; ++i)
        menu.addItem (i + 1, snapDivisionName ((SnapDivision) i), true, i == (int) snapDivision);
    return menu;
}

void TopBar::handleSnapMenuResult (int itemId)
{
    if (itemId >= 1 && itemId <= 7 && onSnap)
        onSnap ((SnapDivision) (itemId - 1));
}

void TopBar::showSnapMenu()
{
    buildSnapMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&snapToggle),
                                   [safe = juce::Component::SafePointer<TopBar> (this)] (int result)
                                   {
                                       if (safe != nullptr)
                                           safe->handleSnapMenuResult (result);
                                   });
}

juce::PopupMenu TopBar::buildProjectMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, juce::String::fromUTF8 ("Rename project\xe2\x80\xa6"));
    return menu;
}

void TopBar::handleProjectMenuResult (int itemId)
{
    if (itemId == 1)
        startProjectRename();
}

void TopBar::showProjectMenu()
{
    buildProjectMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                      [safe = juce::Component::SafePointer<TopBar> (this)] (int result)
                                      {
                                          if (safe != nullptr)
                                              safe->handleProjectMenuResult (result);
                                      });
}

void TopBar::startProjectRename()
{
    renameEditor.commitOrCancel();
    const auto titleAtStart = projectTitle;
    const juce::Rectangle<int> bounds (titleArea.getX() + 5, titleArea.getY() + 3,
                                       juce::jmax (0, titleArea.getWidth() - 10),
                                       juce::jmax (0, titleArea.getHeight() - 6));
    renameEditor.beginEditing (
        *this, projectTitle, bounds,
        [safe = juce::Component::SafePointer<TopBar> (this), titleAtStart] (const juce::String& name)
        {
            // Another project opened meanwhile: the rename belongs to the old one.
            if (safe != nullptr && safe->projectTitle == titleAtStart && safe->onRenameProject)
                safe->onRenameProject (name);
        });
}

void TopBar::wheelSnap (float delta)
{
    int index = (int) snapDivision;
    if (index < 0 || index > (int) SnapDivision::Off)
        index = (int) SnapDivision::Sixteenth;
    index = juce::jlimit (0, (int) SnapDivision::Off, index + (delta > 0.0f ? -1 : 1));
    if (onSnap)
        onSnap ((SnapDivision) index);
}

//==============================================================================
void TopBar::resized()
{
    const int width = getWidth(), cy = getHeight() / 2;
    const bool wide = width >= 1380, roomForCpu = width >= 1050;
    const int innerX = 10, innerWidth = juce::jmax (0, width - 20);
    snapToggle.setVisible (true);

    const int rightWidth = juce::jmin (innerWidth, !roomForCpu ? 252 : wide ? 410 : 346);
    Slots right { innerX + innerWidth, rightWidth, true };
    cpuArea = {};
    if (roomForCpu)
    {
        const int w = wide ? 124 : 90;
        cpuArea = { right.take (w), cy - 10, w, 20 };
        right.gap (4);
    }
    const auto place = [] (Slots& slots, juce::Component& c, int w, int h, int y)
    { c.setBounds (slots.take (w), y, w, h); };
    place (right, midi, wide ? 58 : 54, 24, cy - 12);
    right.gap (4);
    place (right, snapToggle, wide ? 80 : 72, 24, cy - 12);
    right.gap (4);
    place (right, followToggle, wide ? 66 : 58, 24, cy - 12);
    right.gap (4);
    place (right, metronomeChip, wide ? 66 : 56, 24, cy - 12);

    Slots left { innerX, innerWidth - rightWidth, false };
    {
        const int w = wide ? 112 : 52;
        wordmarkArea = { left.take (w), cy - 12, w, 24 };
    }
    left.gap (wide ? 6 : 4);
    {
        const int w = wide ? 150 : 80;
        titleArea = { left.take (w), cy - 13, w, 26 };
    }
    left.gap (wide ? 12 : 6);

    // A group takes its slot first; its chips share that slot the same way.
    const auto group =
        [&] (std::initializer_list<juce::Component*> chips, int chipWidth, int limit, int h, int y)
    {
        int count = 0;
        for (auto* c : chips)
            count += c->isVisible() ? 1 : 0;
        const int slot = juce::jmin (left.spaceLeft, juce::jmin (limit, count * chipWidth));
        Slots inner { left.position, slot, false };
        left.spaceLeft -= slot;
        left.position += slot;
        for (auto* c : chips)
            if (c->isVisible())
                place (inner, *c, chipWidth, h, y);
    };
    const int viewChipWidth = wide ? 74 : 44;
    group ({ viewChips[0].get(), viewChips[1].get(), viewChips[2].get(), viewChips[3].get() }, viewChipWidth,
           4 * viewChipWidth, 26, cy - 13);
    left.gap (wide ? 14 : 6);
    group ({ &patChip, &songChip }, wide ? 42 : 32, wide ? 84 : 64, 24, cy - 12);
    left.gap (12);
    group ({ recordChips[0].get(), recordChips[1].get(), recordChips[2].get() }, wide ? 48 : 38,
           wide ? 144 : 114, 24, cy - 12);
    left.gap (wide ? 8 : 4);
    for (auto& button : buttons)
    {
        place (left, *button, wide ? 34 : 28, 30, cy - 15);
        left.gap (wide ? 4 : 2);
    }
    left.gap (wide ? 8 : 4);
    const int readoutWidth = juce::jmin (left.spaceLeft, 360);
    lcd.setBounds (left.position, cy - 19, juce::jmax (0, readoutWidth), 38);

    if (renameEditor.getHost() == this && renameEditor.isEditing())
        renameEditor.setBounds (titleArea.getX() + 5, cy - 10, wide ? 140 : 70, 20);
}

juce::Rectangle<int> TopBar::viewChipTray() const
{
    const juce::Component* last = nullptr;
    for (auto& chip : viewChips)
        if (chip->isVisible())
            last = chip.get();
    if (last == nullptr || !viewChips[0]->isVisible())
        return {};
    return viewChips[0]->getBounds().getUnion (last->getBounds()).expanded (3);
}

//==============================================================================
void TopBar::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    g.setGradientFill (
        { tokenColour ("--raised"), 0.0f, 0.0f, tokenColour ("--surface"), 0.0f, height, false });
    g.fillAll();

    g.setColour (tokenColour ("--raised").withAlpha (0.9f));
    g.fillRect (0.0f, 0.0f, width, 1.0f);

    const float strip = juce::jmin (6.0f, height - 1.0f);
    if (strip > 0.0f)
    {
        const auto edge = tokenColour ("--edge-dark");
        g.setGradientFill (
            { edge.withAlpha (0.0f), 0.0f, height - strip, edge.withAlpha (0.5f), 0.0f, height, false });
        g.fillRect (0.0f, height - strip, width, strip);
    }

    paintWordmark (g);
    paintTitle (g);
    paintTrays (g);
    paintCpuMeter (g);
}

void TopBar::paintWordmark (juce::Graphics& g)
{
    auto area = wordmarkArea;
    const int markSlot = juce::jmin (area.getWidth(), 25);
    const auto markColumn = area.removeFromLeft (markSlot).toFloat();
    drawBrandMark (g, juce::Rectangle<float> (23.172415f, 20.0f).withCentre (markColumn.getCentre()));
    area.removeFromLeft (juce::jmin (area.getWidth(), 6));

    const auto font = uiFont (15.0f, true);
    const auto first = area.removeFromLeft (
        juce::jmin (area.getWidth(), (int) std::ceil (measureTextWidth (font, "Cor")) + 1));
    g.setFont (font);
    g.setColour (tokenColour ("--text"));
    g.drawText ("Cor", first, juce::Justification::centredLeft, false);
    g.setColour (tokenColour ("--value-text"));
    g.drawText ("Vane", area, juce::Justification::centredLeft, false);
}

void TopBar::paintTitle (juce::Graphics& g)
{
    const auto box = titleArea.toFloat();
    if (!titleArea.isEmpty())
        soft::drawSoftRectCopy (g, box.reduced (1.0f), 8.0f, trayShadow, tokenColour ("--surface"));
    if (titleSelected)
    {
        g.setColour (tokenColour ("--teal-light").withAlpha (0.9f));
        g.drawRoundedRectangle (box.reduced (1.5f), 8.0f, 1.2f);
    }

    const auto text = projectTitle + (unsaved ? "  *" : "");
    const auto titleFont = uiFont (12.5f);
    const int room = juce::jmax (0, titleArea.getWidth() - 20);
    const int textWidth = juce::jmin (room, (int) std::ceil (measureTextWidth (titleFont, text)) + 6);
    g.setFont (titleFont);
    g.setColour (tokenColour ("--text"));
    g.drawText (text, titleArea.getX() + 10, titleArea.getY(), textWidth, titleArea.getHeight(),
                juce::Justification::centredLeft, true);
    g.setFont (uiFont (11.0f));
    g.setColour (tokenColour ("--faint"));
    g.drawText (juce::String::fromUTF8 (unsaved ? "\xc2\xb7 unsaved" : "\xc2\xb7 saved"),
                titleArea.getX() + 10 + textWidth, titleArea.getY(), room - textWidth, titleArea.getHeight(),
                juce::Justification::centredLeft, true);
}

void TopBar::paintTrays (juce::Graphics& g)
{
    const auto surface = tokenColour ("--surface");
    const auto tray = viewChipTray();
    if (!tray.isEmpty())
        soft::drawSoftRectCopy (g, tray.toFloat(), 10.0f, trayShadow, surface);
    const auto groupTray = [&] (const juce::Component& first, const juce::Component& last)
    {
        const auto r = first.getBounds().getUnion (last.getBounds()).expanded (2);
        if (!first.getBounds().getUnion (last.getBounds()).isEmpty())
            soft::drawSoftRectCopy (g, r.toFloat(), 8.0f, trayShadow, surface);
    };
    groupTray (patChip, songChip);
    groupTray (*recordChips[0], *recordChips[2]);
}

void TopBar::paintCpuMeter (juce::Graphics& g)
{
    if (cpuArea.isEmpty())
        return;
    auto area = cpuArea;
    g.setFont (uiFont (11.0f));
    g.setColour (tokenColour ("--muted"));
    g.drawText ("CPU", area.removeFromLeft (juce::jmin (area.getWidth(), 30)),
                juce::Justification::centredLeft, false);
    g.drawText (juce::String (cpuPercent) + "%", area.removeFromRight (juce::jmin (area.getWidth(), 38)),
                juce::Justification::centredRight, false);

    const int start = area.getX(), trackWidth = area.getWidth();
    const juce::Rectangle<float> track ((float) start + 2.0f, (float) cpuArea.getCentreY() - 4.0f,
                                        (float) trackWidth - 4.0f, 8.0f);
    if (track.getWidth() <= 0.0f)
        return;
    soft::drawSoftRect (g, track, 4.0f, trayShadow, tokenColour ("--surface"), false);
    const auto barWidth = (float) std::lround (juce::jlimit (0, 100, cpuPercent) * (trackWidth - 8) / 100.0);
    if (barWidth <= 0.0f)
        return;
    const auto endColour = tokenColour (cpuPercent <= 80 ? "--track-solo-ink" : "--red");
    g.setGradientFill ({ tokenColour ("--teal-light"), (float) start + 4.0f, 0.0f, endColour,
                         (float) (start + trackWidth - 2), 0.0f, false });
    g.fillRoundedRectangle ((float) start + 4.0f, track.getY() + 2.0f, barWidth, 4.0f, 2.0f);
}

//==============================================================================
void TopBar::mouseDown (const juce::MouseEvent& e)
{
    const bool inside = titleArea.contains (e.getPosition());
    setTitleSelected (inside);
    if (!inside)
        return;
    if (isShowing())
        grabKeyboardFocus();
    if (e.mods.isRightButtonDown())
        showProjectMenu();
}

void TopBar::mouseUp (const juce::MouseEvent& e)
{
    if (wordmarkArea.contains (e.getPosition()) && onMenu)
        onMenu();
}

void TopBar::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (titleArea.contains (e.getPosition()))
        startProjectRename();
}

bool TopBar::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::F2Key && titleSelected)
    {
        startProjectRename();
        return true;
    }
    return false;
}
} // namespace mirelo
