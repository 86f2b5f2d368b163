/*
 * Lays out, paints and answers a row of six text tabs and seven icon buttons that steer a piano
 * roll held by reference, which therefore has to outlive the row. Each button passes its index to
 * a click handler, and the handler changes the roll's tool, zoom or velocity lane or opens a menu.
 * That tool index also picks the tooltip, the icon and the gap in the layout, so reordering the
 * tools means changing all of these together. The menu answers later, so it carries a copy of the
 * target it was opened for, and note commands are dropped when the target has changed.
 */
#include "app/views/pianoroll/AppPianoTabs.h"

#include "app/views/common/ViewColours.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "design/tokens/Theme.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
constexpr const char* viewTabTexts[] = { "Piano Roll", "Velocity",   "Controllers",
                                         "Modulation", "Pitch Bend", "Aftertouch" };
// Paired by position with viewTabTexts; the two lists must keep the same order and length.
constexpr const char* viewTabIds[] = { "piano-roll", "velocity",   "controllers",
                                       "modulation", "pitch-bend", "aftertouch" };
// Indexed by tool number, the same number that paintToolIcon and toolClicked switch on.
constexpr const char* toolTips[] = {
    "Pencil",      "Select notes",     "Erase notes", "Zoom out piano roll", "Zoom in piano roll",
    "Editor More", "Open piano editor"
};

constexpr double minZoom = 24.0, maxZoom = 384.0;

// Under the default rounding mode ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int roundEven (double value)
{
    return (int) std::nearbyint (value);
}

// Ink for a button that is on, drawn over the --view-active fill. Themes 0 and 2 have their own
// token; any other index falls through to white.
juce::Colour onInk()
{
    switch (corvane::tokens::currentTheme())
    {
        case 0:
            return tokenColour ("--dorvik-on-primary");
        case 2:
            return tokenColour ("--black");
        default:
            return tokenColour ("--white");
    }
}

void line (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    g.drawLine (x1, y1, x2, y2, thickness);
}

// Draws in the colour already set on the graphics context, inside a 14 by 14 box whose top left is
// (ox, oy). The square handles of tool 1 are centred on the corners, so they reach 1.5 px outside
// that box. An unknown index draws nothing.
void paintToolIcon (juce::Graphics& g, int toolIndex, float ox, float oy)
{
    switch (toolIndex)
    {
        case 0:
            line (g, ox + 2, oy + 12, ox + 12, oy + 2, 2.0f);
            line (g, ox + 1, oy + 13, ox + 4, oy + 12, 1.0f);
            break;
        case 1:
            g.drawRect (juce::Rectangle<float> (ox, oy, 14, 14), 1.0f);
            for (auto corner :
                 { juce::Point<float> (ox, oy), { ox + 14, oy }, { ox, oy + 14 }, { ox + 14, oy + 14 } })
                g.fillRect (juce::Rectangle<float> (3, 3).withCentre (corner));
            break;
        case 2:
        {
            juce::Path p;
            p.startNewSubPath (ox, oy + 9);
            p.lineTo (ox + 9, oy);
            p.lineTo (ox + 14, oy + 7);
            p.lineTo (ox + 7, oy + 14);
            p.closeSubPath();
            g.strokePath (p, juce::PathStrokeType (1.0f));
            break;
        }
        case 3:
        // Both zoom icons share the horizontal bar; tool 4 adds the upright that turns the minus
        // into a plus.
        case 4:
            line (g, ox + 2, oy + 7, ox + 12, oy + 7, 1.5f);
            if (toolIndex == 4)
                line (g, ox + 7, oy + 2, ox + 7, oy + 12, 1.5f);
            break;
        case 5:
            // Dots 2 px wide at 1, 6 and 11 leave 3 px between them and 1 px at either end of the
            // 14 px box.
            for (float dx : { 1.0f, 6.0f, 11.0f })
                g.fillEllipse (ox + dx, oy + 6, 2, 2);
            break;
        case 6:
            g.drawRect (juce::Rectangle<float> (ox, oy + 4, 10, 10), 1.0f);
            line (g, ox + 6, oy + 8, ox + 13, oy + 1, 1.5f);
            line (g, ox + 8, oy + 1, ox + 13, oy + 1, 1.5f);
            line (g, ox + 13, oy + 1, ox + 13, oy + 6, 1.5f);
            break;
        default:
            break;
    }
}
} // namespace

AppPianoTabs::Tab::Tab (const juce::String& buttonText, int toolIndexToUse)
    : juce::TextButton (buttonText)
    , toolIndex (toolIndexToUse)
{
    // Pressing a tab or tool leaves the keyboard with the piano roll.
    setWantsKeyboardFocus (false);
}

// The sign of toolIndex decides the look: negative draws the button's text, anything else an icon.
// The on state is tested before the enabled state, so a lit button uses the on ink even when
// disabled.
void AppPianoTabs::Tab::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds();
    const auto face = b.toFloat().reduced (2.0f);
    const bool on = getToggleState();
    g.setColour (tokenColour (on ? "--view-active" : "--surface"));
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (tokenColour ("--edge"));
    g.drawRoundedRectangle (face, 4.0f, 1.0f);

    const auto ink = on ? onInk() : tokenColour (isEnabled() ? "--text" : "--muted");
    g.setColour (ink);
    if (toolIndex < 0)
    {
        g.setFont (uiFont (10.0f));
        g.drawText (getButtonText(), b, juce::Justification::centred, true);
        // The hover outline goes over the plain edge drawn above. It belongs to text tabs; icon
        // buttons look the same whether hovered or not.
        if (isEnabled() && (highlighted || down))
        {
            g.setColour (tokenColour ("--teal"));
            g.drawRoundedRectangle (face, 4.0f, 1.0f);
        }
        return;
    }
    // Centres the 14 px icon: a button 29 wide starts it at 7.5.
    paintToolIcon (g, toolIndex, (float) b.getX() + (float) (b.getWidth() - 14) / 2.0f,
                   (float) b.getY() + (float) (b.getHeight() - 14) / 2.0f);
}

AppPianoTabs::AppPianoTabs (PianoRollView& pianoRollToUse)
    : pianoRoll (pianoRollToUse)
{
    setComponentID ("app.patterns.piano-tabs");
    for (int i = 0; i < viewTabCount; ++i)
    {
        auto& tab = viewTabs[(size_t) i];
        tab = std::make_unique<Tab> (viewTabTexts[i], -1);
        tab->setComponentID (juce::String ("app.patterns.tab.") + viewTabIds[i]);
        // The tabs from index 2 on are disabled, which is why viewTabClicked has no branch for
        // them.
        if (i >= 2)
        {
            tab->setEnabled (false);
            tab->setTooltip ("Not connected yet");
        }
        tab->onClick = [this, i] { viewTabClicked (i); };
        addAndMakeVisible (*tab);
    }
    viewTabs[0]->setToggleState (true, juce::dontSendNotification);

    for (int i = 0; i < toolCount; ++i)
    {
        auto& tool = tools[(size_t) i];
        tool = std::make_unique<Tab> (juce::String(), i);
        tool->setComponentID ("app.patterns.piano-tool." + juce::String (i));
        tool->setTooltip (toolTips[i]);
        tool->onClick = [this, i] { toolClicked (i); };
        addAndMakeVisible (*tool);
    }
    // This lights the first tool without telling the roll, so it has to agree with the tool the
    // roll starts with.
    tools[0]->setToggleState (true, juce::dontSendNotification);
}

AppPianoTabs::~AppPianoTabs() = default;

// Gives the tools a nearly fixed strip on the right and the tabs what is left. At width 1400 the
// tabs get 1157 and the tools 235, of which buttons and gaps use 223. Below 1000 the compact sizes
// apply: at 900 the tabs get 711 and the tools use 178 of 182.
void AppPianoTabs::resized()
{
    const int x = 0, y = 0, w = getWidth(), h = getHeight();
    const bool compact = w < 1000;
    const int tabsWidth = std::max (w + (compact ? 54 : 0) - 243, 0);
    for (int i = 0; i < viewTabCount; ++i)
    {
        // Both edges come from the same formula, so one tab's right edge is the next one's left
        // and rounding leaves no gap or overlap. With 1157 px, tab 0 spans 0 to 193 and tab 1
        // spans 193 to 386.
        const int left = roundEven (i * tabsWidth / 6.0), right = roundEven ((i + 1) * tabsWidth / 6.0);
        viewTabs[(size_t) i]->setBounds (x + left, y, right - left, h);
    }

    int toolX = x + tabsWidth + 7 + (compact ? 0 : 1);
    const int toolY = y + (compact ? 6 : 4), toolH = std::max (h - 8 - (compact ? 4 : 0), 0);
    int available = std::max (w - tabsWidth - 8 + (compact ? 1 : 0), 0);
    // Hands out width until none is left, so in a narrow row the last tools shrink to zero instead
    // of running past the edge. At width 150 tool 5 gets 19 px and tool 6 none.
    auto take = [&available] (int wanted)
    {
        const int got = std::min (available, wanted);
        available -= got;
        return got;
    };
    for (int i = 0; i < toolCount; ++i)
    {
        // The gaps split the tools into the groups 0 to 2, 3 to 4, 5 and 6.
        if (i == 3 || i == 5)
            toolX += take (compact ? 2 : 6);
        else if (i == 6)
            toolX += take (compact ? 6 : 8);
        const int toolW = take (compact ? 24 : 29);
        tools[(size_t) i]->setBounds (toolX, toolY, toolW, toolH);
        toolX += toolW;
    }
}

void AppPianoTabs::viewTabClicked (int index)
{
    if (index == 0)
    {
        // The tabs refuse keyboard focus themselves, so it is handed to the roll explicitly.
        pianoRoll.grabKeyboardFocus();
    }
    else if (index == 1)
    {
        pianoRoll.toggleVelocityLane();
        // The tab works as a push button: the lane's state lives in the roll, and the tab is not
        // left lit.
        viewTabs[1]->setToggleState (false, juce::dontSendNotification);
    }
}

void AppPianoTabs::toolClicked (int index)
{
    switch (index)
    {
        case 0:
        case 1:
        case 2:
            // The cast relies on the first three tool numbers matching the order of the roll's
            // Tool values.
            pianoRoll.setTool ((PianoRollView::Tool) index);
            // The three drawing tools act as a radio group kept by hand; the other buttons are
            // left out because they hold no state.
            for (int i = 0; i < 3; ++i)
                tools[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);
            break;
        case 3:
            // 0.8 and 1.25 are reciprocal, so zooming out and back in returns to the same value
            // unless a limit cut in: 96, 76.8, 96.
            zoomBy (0.8);
            break;
        case 4:
            zoomBy (1.25);
            break;
        case 5:
            showEditorMoreMenu (*this);
            break;
        case 6:
            if (pianoRoll.hasValidTarget() && pianoRoll.onOpen)
                pianoRoll.onOpen();
            break;
        default:
            break;
    }
}

// Does nothing without a target. The result is held within the limits: 320 times 1.25 would be 400
// and becomes 384.
void AppPianoTabs::zoomBy (double factor)
{
    if (!pianoRoll.hasValidTarget())
        return;
    // The same range the wheel zoom keeps, so the buttons cannot push the grid out of reach.
    pianoRoll.zoom = juce::jlimit (minZoom, maxZoom, pianoRoll.zoom * factor);
    // Scroll is corrected once the new zoom is stored, and the state is remembered after both, so
    // the remembered view is the corrected one.
    pianoRoll.clampScroll();
    pianoRoll.rememberViewState();
    pianoRoll.repaint();
}

// The ids are the contract with handleMoreChoice and must change in both places.
juce::PopupMenu AppPianoTabs::buildMoreMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Fit notes");
    menu.addItem (2, "Quantise notes");
    menu.addSeparator();
    menu.addItem (3, juce::String::fromUTF8 ("Import MIDI\xe2\x80\xa6"), onImportMidi != nullptr);
    menu.addItem (4, juce::String::fromUTF8 ("Export MIDI\xe2\x80\xa6"), onExportMidi != nullptr);
    return menu;
}

// The generation goes in beside the two ids, so a target with equal ids but a different generation
// counts as a different one.
AppPianoTabs::MenuContext AppPianoTabs::currentMenuContext() const
{
    return { pianoRoll.getTargetGeneration(), pianoRoll.getTargetPatternId(),
             pianoRoll.getTargetChannelId() };
}

// The MIDI choices run before the context check, so they act even if the target has changed since
// the menu opened. A menu closed without a choice reports 0 and ends at the id test.
void AppPianoTabs::handleMoreChoice (int itemId, const MenuContext& openedFor)
{
    if (itemId == 3 && onImportMidi)
        return onImportMidi();
    if (itemId == 4 && onExportMidi)
        return onExportMidi();
    if (itemId != 1 && itemId != 2)
        return;
    // If the menu was opened for ch-a and ch-b is the target by the time of the answer, neither
    // command runs, so the wrong notes are not quantised.
    const auto now = currentMenuContext();
    if (!pianoRoll.hasValidTarget() || now.generation != openedFor.generation ||
        now.patternId != openedFor.patternId || now.channelId != openedFor.channelId)
        return;
    if (itemId == 1)
        pianoRoll.fitToNotes();
    else
        pianoRoll.quantizeNotes();
}

void showEditorMoreMenu (AppPianoTabs& tabs)
{
    // The menu returns at once and its callback runs later, when the tabs may be gone; the weak
    // reference then yields null. The context is copied now because it has to describe the moment
    // of opening.
    juce::WeakReference<AppPianoTabs> safe (&tabs);
    const auto openedFor = tabs.currentMenuContext();
    tabs.buildMoreMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&tabs.getTool (5)),
                                        [safe, openedFor] (int result)
                                        {
                                            if (auto* live = safe.get())
                                                live->handleMoreChoice (result, openedFor);
                                        });
}
} // namespace mirelo
