/*
 * Frames a piano roll view with a header, a target selector strip, a row of tabs and a clip panel,
 * and forwards their actions to callbacks set by the owner. The view holds the current pattern and
 * channel; the panel reads them back whenever it needs them and asks for another channel through
 * openTarget. Painting the strip also yields the areas that mouse clicks are tested against. A
 * slow timer notices target changes made elsewhere and repaints the strip.
 */
#include "app/views/pianoroll/PianoRollPanel.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/PatternColour.h"
#include "app/views/common/ViewColours.h"
#include "app/views/patterns/AppPatternClipPanel.h"
#include "app/views/pianoroll/AppPianoTabs.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "design/tokens/Theme.h"

#include <algorithm>

namespace mirelo
{
namespace
{
constexpr const char* keyboardIcon =
    "M3 3h14a1 1 0 0 1 1 1v12a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-12a1 1 0 0 1 1 "
    "-1ZM6 3v14M10 3v14M14 3v14M4 3v8M8 3v8M12 3v8M16 3v8";

// Leaves 6 pixels around the button, so a 36-pixel slot in a 36-pixel header gives 24 by 24. A
// slot of 12 pixels or less, or a header under 13, gives an empty rectangle, which is neither
// painted nor hit by clicks.
juce::Rectangle<int> buttonInSlot (int slotX, int slotWidth, int top, int headerHeight)
{
    return { slotX + 6, top + 6, std::max (slotWidth - 12, 0), headerHeight >= 13 ? headerHeight - 12 : 0 };
}

void forward (const std::function<void()>& callback)
{
    if (callback)
        callback();
}
} // namespace

PianoRollPanel::PianoRollPanel (ProjectController& controllerToUse)
    : controller (controllerToUse)
    , pianoRoll (std::make_unique<PianoRollView> (&controllerToUse))
{
    setComponentID ("app.pianoroll.panel");
    pianoRoll->setPanelMode (true);
    tabs = std::make_unique<AppPianoTabs> (*pianoRoll);
    tabs->onImportMidi = [this] { forward (onImportMidi); };
    tabs->onExportMidi = [this] { forward (onExportMidi); };
    // The target is passed as a function rather than a value, so the clip panel gets the view's
    // current pattern and channel each time it asks.
    clipPanel = std::make_unique<AppPatternClipPanel> (
        controller,
        [this] {
            return AppPatternClipPanel::Target { pianoRoll->getTargetPatternId(),
                                                 pianoRoll->getTargetChannelId() };
        });
    // Falls back to sixteenths while the owner has set no getter.
    clipPanel->snapGetter = [this] { return snapGetter ? snapGetter() : SnapDivision::Sixteenth; };
    clipPanel->snapSetter = [this] (SnapDivision division)
    {
        if (!snapSetter)
            return;
        snapSetter (division);
        // Runs after the setter, so the refresh already finds the new division in place.
        pianoRoll->refreshFromProject();
    };
    addAndMakeVisible (*tabs);
    addAndMakeVisible (*clipPanel);
    addAndMakeVisible (*pianoRoll);
    startTimerHz (5);
}

PianoRollPanel::~PianoRollPanel()
{
    stopTimer();
}

juce::ValueTree PianoRollPanel::targetPattern() const
{
    return pianoRoll->findTargetPattern();
}

// A channel with several parts in the pattern is listed once, at its first position. This order is
// shared by the arrows and the list menu.
juce::StringArray PianoRollPanel::targetChannels() const
{
    juce::StringArray out;
    for (const auto& child : targetPattern())
        if (child.hasType (ids::PART))
            out.addIfNotAlreadyThere (child[ids::channel].toString());
    return out;
}

juce::String PianoRollPanel::targetLabel() const
{
    const auto pattern = targetPattern();
    const auto& channelId = pianoRoll->getTargetChannelId();
    const auto channel = channelId.isEmpty() ? juce::ValueTree()
                                             : controller.getDocument()
                                                   .getTree()
                                                   .getChildWithName (ids::CHANNELS)
                                                   .getChildWithProperty (ids::id, channelId);
    if (!pattern.isValid() || !channel.isValid())
        return "No clip";
    return channel[ids::name].toString() + " - " + pattern[ids::name].toString();
}

// Asks the owner to switch and changes nothing itself. Choosing the channel that is already shown
// does nothing.
void PianoRollPanel::refreshTargetChannel (const juce::String& channelId)
{
    if (openTarget && channelId != pianoRoll->getTargetChannelId())
        openTarget (pianoRoll->getTargetPatternId(), channelId);
}

void PianoRollPanel::stepTarget (int step)
{
    const auto channels = targetChannels();
    const int n = channels.size();
    if (n < 2)
        return;
    // A current channel that is not in the list gives -1, which is treated as the first entry.
    const int i = std::max (channels.indexOf (pianoRoll->getTargetChannelId()), 0);
    // Wraps at both ends: with 3 channels, stepping back from 0 gives (3 + 0 - 1) % 3 = 2. The
    // second n and remainder keep the index valid for larger negative steps, where the first
    // remainder can be negative.
    refreshTargetChannel (channels[((n + i + step) % n + n) % n]);
}

juce::PopupMenu PianoRollPanel::buildListMenu() const
{
    const auto channelsNode = controller.getDocument().getTree().getChildWithName (ids::CHANNELS);
    const auto& current = pianoRoll->getTargetChannelId();
    juce::PopupMenu menu;
    const auto channels = targetChannels();
    // Item ids start at 1 because a popup menu reports 0 when it is dismissed.
    for (int i = 0; i < channels.size(); ++i)
        menu.addItem (i + 1, channelsNode.getChildWithProperty (ids::id, channels[i])[ids::name].toString(),
                      true, channels[i] == current);
    return menu;
}

// Records what the menu was built from, so that a choice made later can be checked against it.
PianoRollPanel::ListContext PianoRollPanel::currentListContext() const
{
    return { controller.getGeneration(), pianoRoll->getTargetPatternId(), targetChannels() };
}

// The menu is asynchronous, so the project or pattern may have changed while it was open. The
// choice counts only if both are still the same, and it is looked up in the recorded channels,
// since the current list may be ordered differently.
void PianoRollPanel::handleListChoice (int itemId, const ListContext& openedFor)
{
    if (itemId < 1 || itemId > openedFor.channels.size() ||
        controller.getGeneration() != openedFor.generation ||
        pianoRoll->getTargetPatternId() != openedFor.patternId)
        return;
    refreshTargetChannel (openedFor.channels[itemId - 1]);
}

void PianoRollPanel::showList()
{
    // The panel can be deleted while the menu is open; the weak reference then yields null and the
    // result is dropped. The context is captured by value because this function returns before the
    // choice is made.
    juce::WeakReference<PianoRollPanel> safe (this);
    const auto openedFor = currentListContext();
    buildListMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (selectorAreas.list)),
        [safe, openedFor] (int result)
        {
            if (auto* live = safe.get())
                live->handleListChoice (result, openedFor);
        });
}

void PianoRollPanel::resized()
{
    const int left = 1, top = 1, iw = std::max (getWidth() - 2, 0), ih = std::max (getHeight() - 2, 0);
    // Header, strip and tabs each take up to 36 pixels of what is left, in that order, and the
    // content gets the rest. An inner height of 300 leaves 192 for content; with 50, the header
    // gets 36, the strip 14, and the others nothing.
    const int hh = std::min (ih, 36), sh = std::min (ih - hh, 36), th = std::min (ih - hh - sh, 36);
    const int ch = ih - hh - sh - th;

    // Widths are handed out from the right, so the close button is the last to disappear. At an
    // inner width of 80 the slots get 36, 36 and 8, the title gets 0, and the 8-pixel slot is too
    // narrow for a minimise button.
    const int s1 = std::min (iw, 36), s2 = std::min (iw - s1, 36), s3 = std::min (iw - s1 - s2, 36);
    titleWidth = iw - s1 - s2 - s3;
    minimiseButton = buttonInSlot (left + titleWidth, s3, top, hh);
    windowButton = buttonInSlot (left + titleWidth + s3, s2, top, hh);
    closeButton = buttonInSlot (left + titleWidth + s3 + s2, s1, top, hh);

    header = { left, top, iw, hh };
    strip = { left, top + hh, iw, sh };
    tabs->setBounds (left, top + hh + sh, iw, th);
    // The clip panel keeps 152 pixels as long as they fit, so a narrow window shrinks the piano
    // roll first.
    const int contentTop = top + hh + sh + th, clipWidth = std::min (iw, 152);
    clipPanel->setBounds (left, contentTop, clipWidth, ch);
    pianoRoll->setBounds (left + clipWidth, contentTop, iw - clipWidth, ch);
}

juce::Colour PianoRollPanel::accentColour() const
{
    const auto colour = targetPattern()[ids::color].toString();
    if (colour.isNotEmpty())
        return parsePatternColour (colour);
    return tokenColour (corvane::tokens::currentTheme() == 1 ? "--teal-light" : "--dorvik-primary");
}

void PianoRollPanel::paintHeader (juce::Graphics& g) const
{
    const float left = (float) header.getX(), top = (float) header.getY(), hh = (float) header.getHeight();
    g.setColour (tokenColour ("--text"));
    auto icon = juce::Drawable::parseSVGPath (keyboardIcon);
    // The icon's shape is centred on 10, 10 in its own units. Scaling by 0.9 moves that centre to
    // 9, so subtracting 9 puts it on the middle line of the header.
    icon.applyTransform (
        juce::AffineTransform::scale (0.9f).translated (left + 10.0f, top + hh / 2.0f - 9.0f));
    g.strokePath (icon,
                  juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setFont (corvane::tokens::font ("app-ui-medium-font", 13.0f));
    g.drawText ("Piano roll",
                juce::Rectangle<int> (header.getX() + 36, header.getY(), std::max (titleWidth - 36, 0),
                                      header.getHeight()),
                juce::Justification::centredLeft, true);

    // Each mark stays inside its button, so a header too low for buttons shows none.
    g.setColour (tokenColour ("--muted"));
    if (!closeButton.isEmpty())
    {
        // Clip regions can only be narrowed, so each mark restores the state at the end of its
        // block. Otherwise the next button would be clipped against this one and show nothing.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (closeButton);
        const auto c = closeButton.toFloat();
        g.drawLine (c.getX() + 4, c.getY() + 4, c.getRight() - 4, c.getBottom() - 4, 1.4f);
        g.drawLine (c.getRight() - 4, c.getY() + 4, c.getX() + 4, c.getBottom() - 4, 1.4f);
    }
    if (!minimiseButton.isEmpty())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (minimiseButton);
        const auto m = minimiseButton.toFloat();
        g.drawLine (m.getX() + 4, m.getBottom() - 6, m.getRight() - 4, m.getBottom() - 6, 1.4f);
    }
    if (!windowButton.isEmpty())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (windowButton);
        const auto w = windowButton.toFloat();
        const juce::Rectangle<float> frame (w.getX() + 4, w.getY() + 4, std::max (w.getWidth() - 8, 0.0f),
                                            std::max (w.getHeight() - 8, 0.0f));
        g.drawRoundedRectangle (frame, 2.0f, 1.3f);
        g.drawLine (frame.getX(), frame.getY() + 4, frame.getRight(), frame.getY() + 4, 1.3f);
    }
}

// The strip is drawn with its arrows enabled from two channels up, matching the minimum that
// stepTarget needs.
void PianoRollPanel::paint (juce::Graphics& g)
{
    drawFramedBox (g, getLocalBounds().toFloat(), tokenColour ("--surface"));

    paintHeader (g);
    g.setColour (tokenColour ("--edge").withMultipliedAlpha (0.8f));
    g.fillRect (header.getX(), header.getBottom(), getWidth() - 2, 1);

    // The strip's areas change only when it paints, so a repaint elsewhere leaves them alone.
    if (g.clipRegionIntersects (strip))
        selectorAreas =
            drawTargetSelector (g, strip, targetLabel(), accentColour(), targetChannels().size() > 1);
}

// Header buttons are tried before the selector, and an action without a callback falls through to
// the later tests. The selector's own close area does the same as the header's close button.
void PianoRollPanel::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    const auto p = e.getPosition();
    if ((closeButton.contains (p) || selectorAreas.close.contains (p)) && onClose)
        return onClose();
    if (minimiseButton.contains (p) && onMinimise)
        return onMinimise();
    if (windowButton.contains (p) && onFloat)
        return onFloat();
    if (selectorAreas.previous.contains (p))
        stepTarget (-1);
    else if (selectorAreas.next.contains (p))
        stepTarget (1);
    else if (selectorAreas.list.contains (p))
        showList();
}

// Pattern and channel ids are joined into one key, so a change of either triggers a repaint. Only
// the strip is invalidated, which spares the rest of the panel while nothing else has changed.
void PianoRollPanel::timerCallback()
{
    const auto key = pianoRoll->getTargetPatternId() + "|" + pianoRoll->getTargetChannelId();
    if (key == lastTargetKey)
        return;
    lastTargetKey = key;
    repaint (strip);
}
} // namespace mirelo
