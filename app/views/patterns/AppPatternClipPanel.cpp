/*
 * Shows the facts of the pattern and instrument that the target callback names, together with a
 * button that opens the snap menu. Painting asks for the target, looks both up in the current
 * document and turns them into text rows, so nothing about them is stored and a repaint is what
 * brings the panel up to date. The snap value lives elsewhere and is reached through a getter and
 * a setter, either of which may be unset. The menu answers later, so its choice is checked against
 * the project and target it was opened for.
 */
#include "app/views/patterns/AppPatternClipPanel.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/ViewColours.h"
#include "app/views/pianoroll/PianoRollView.h"

#include <cmath>

namespace mirelo
{
std::vector<ClipPanelRow> clipPanelRows (const ProjectDocument& doc, const juce::ValueTree& pattern,
                                         const juce::String& channelId)
{
    const auto ppq = doc.getPpq(), num = doc.getTimeSignatureNumerator(),
               den = doc.getTimeSignatureDenominator();
    const auto bar = snapDivisionTicks (SnapDivision::Bar, ppq, num, den);
    // A denominator below 2 is treated as 1, and the floor of 1 tick here and below keeps the
    // divisions and remainders from dividing by zero.
    const juce::int64 beat = std::max<juce::int64> ((juce::int64) ppq * 4 / (den < 2 ? 1 : den), 1);
    // A quarter of the beat, whatever the denominator: at 960 ticks per quarter note it is 240
    // ticks in 4/4 but 120 in 6/8.
    const auto sixteenth = std::max<juce::int64> (beat / 4, 1);
    const auto length = (juce::int64) pattern[ids::length];
    const auto inBar = length % bar;
    // Bar, beat and quarter-beat count from 1 and name the point just after the pattern. With bars
    // of 3840 ticks and beats of 960, a length of 8880 leaves 1200 in the bar and gives 3.2.2;
    // exactly four bars give 5.1.1.
    const auto end = juce::String (length / bar + 1) + "." + juce::String (inBar / beat + 1) + "." +
                     juce::String ((inBar % beat) / sixteenth + 1);

    const auto key = doc.getKey();
    // A trailing "m" means minor, so "Am" becomes "A Minor" and "F#" becomes "F# Major".
    const auto scale = key.endsWith ("m") ? key.dropLastCharacters (1) + " Minor" : key + " Major";

    juce::int64 sum = 0, count = 0;
    for (const auto& part : pattern)
        if (part[ids::channel].toString() == channelId)
            for (const auto& note : part.getChildWithName (ids::NOTES))
            {
                // A note without a velocity counts as 100. All parts of the channel go into one
                // average.
                sum += (int) note.getProperty (ids::v, 100);
                ++count;
            }
    // The mean as a share of 127: notes of 100 and 127 give 22700 / 254, shown as 89%. Without
    // notes the text stays empty, which also avoids dividing by zero.
    const auto velocity =
        count == 0
            ? juce::String()
            : juce::String ((int) std::nearbyint ((double) sum * 100.0 / (double) (count * 127))) + "%";

    // The order fixes the layout: the snap button lies over the fifth row, whose value is left
    // empty for it, and painting picks out "Loop" by its label.
    return { { "Start", "1.1.1" },
             { "End", end },
             { "Length", juce::String ((double) length / (double) bar, 2) + " bars" },
             { "Loop", "Unavailable" },
             { "Quantise", {} },
             { "Scale", scale },
             { "Velocity", velocity } };
}

AppPatternClipPanel::AppPatternClipPanel (ProjectController& controllerToUse,
                                          std::function<Target()> targetToUse)
    : controller (controllerToUse)
    , target (std::move (targetToUse))
    , lookAndFeel (appstyle::context())
{
    setComponentID ("app.patterns.clip-panel");
    setLookAndFeel (&lookAndFeel);
    gridButton.setTooltip ("Piano edit grid");
    gridButton.onClick = [this] { showSnapMenu(); };
    addAndMakeVisible (gridButton);
}

// The callback holds a reference to the piano roll, which therefore has to outlive the panel.
std::unique_ptr<AppPatternClipPanel> makePatternClipPanel (ProjectController& controller,
                                                           PianoRollView& pianoRoll)
{
    return std::make_unique<AppPatternClipPanel> (
        controller,
        [&pianoRoll]
        {
            // A target left over from another document names nothing.
            if (!pianoRoll.findTargetPattern().isValid())
                return AppPatternClipPanel::Target {};
            return AppPatternClipPanel::Target { pianoRoll.getTargetPatternId(),
                                                 pianoRoll.getTargetChannelId() };
        });
}

AppPatternClipPanel::~AppPatternClipPanel()
{
    // The look-and-feel is a member and is destroyed before the Component base, so the base must
    // let go of it first.
    setLookAndFeel (nullptr);
}

void AppPatternClipPanel::resized()
{
    const bool compact = getHeight() < 240;
    // Keeps the button in the Quantise row drawn by paint: 60 + 4 * 26 + 2 = 166, or 42 + 4 * 19 =
    // 118 when compact. Change both places together.
    gridButton.setBounds (compact ? 89 : 85, compact ? 118 : 166, std::max (getWidth() - 94, 1),
                          compact ? 20 : 22);
}

void AppPatternClipPanel::showSnapMenu()
{
    // The order has to match SnapDivision, because the position is cast to it. Item ids are one
    // higher, as a popup menu reports 0 when it is dismissed.
    static const char* names[] = { "Bar", "1/2", "1/4", "1/8", "1/16", "1/32", "Off" };
    const auto current = snapGetter ? (int) snapGetter() : -1;
    juce::PopupMenu menu;
    for (int i = 0; i < 7; ++i)
        menu.addItem (i + 1, names[i], true, i == current);
    // The menu returns at once and answers later, when the panel may be gone or show something
    // else. The safe pointer covers the first case, the remembered generation and target the
    // second.
    juce::Component::SafePointer<AppPatternClipPanel> safe (this);
    const auto generation = controller.getGeneration();
    const auto openedFor = target ? target() : Target {};
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&gridButton),
                        [safe, generation, openedFor] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleSnapChoice (result, generation, openedFor);
                        });
}

void AppPatternClipPanel::handleSnapChoice (int itemId, juce::int64 generation, const Target& openedFor)
{
    const auto now = target ? target() : Target {};
    // Drops a dismissed menu and any choice made for a project or target that has changed since
    // the menu opened.
    if (itemId < 1 || itemId > 7 || generation != controller.getGeneration() ||
        now.patternId != openedFor.patternId || now.channelId != openedFor.channelId)
        return;
    if (snapSetter)
        snapSetter ((SnapDivision) (itemId - 1));
    // The button's text is set during painting, so the new snap name appears through this.
    repaint();
}

void AppPatternClipPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const bool compact = h < 240;
    const auto pad = compact ? 4 : 8;
    g.fillAll (tokenColour ("--surface"));
    g.setColour (tokenColour ("--edge"));
    g.fillRect (w - 1, 0, 1, h);

    const auto& doc = controller.getDocument();
    const auto t = target ? target() : Target {};
    const auto root = doc.getTree();
    const auto pattern =
        t.patternId.isEmpty()
            ? juce::ValueTree()
            : root.getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, t.patternId);
    const auto instrument =
        t.channelId.isEmpty()
            ? juce::ValueTree()
            : root.getChildWithName (ids::CHANNELS).getChildWithProperty (ids::id, t.channelId);
    // Enabling and naming the button happens here, so both follow the target at the next repaint.
    gridButton.setEnabled (pattern.isValid() && instrument.isValid());
    if (snapGetter)
        gridButton.setButtonText (snapDivisionName (snapGetter()));

    g.setColour (tokenColour ("--text"));
    g.setFont (corvane::tokens::font ("app-ui-medium-font", 10.0f));
    const auto title = pattern.isValid() ? "Pattern: " + pattern[ids::name].toString() + "\n" +
                                               instrument[ids::name].toString()
                                         : juce::String ("Select an instrument");
    g.drawFittedText (title, { pad, pad, std::max (w - 2 * pad, 0), compact ? 32 : 48 },
                      juce::Justification::centredLeft, 3);
    if (!pattern.isValid())
        return;

    int index = 0;
    for (const auto& row : clipPanelRows (doc, pattern, t.channelId))
    {
        const auto y = 60 + 26 * index++;
        // Recovers the row number from the normal position: the fifth row has y = 164, so 104 / 26
        // = 4 and the compact row starts at 118.
        const auto rowY = compact ? (y - 60) / 26 * 19 + 42 : y;
        const auto rowH = compact ? 19 : 26;
        g.setColour (tokenColour (row.label == "Loop" ? "--muted" : "--text"));
        g.setFont (corvane::tokens::font ("app-ui-font", 10.0f));
        g.drawText (row.label, juce::Rectangle<int> (pad, rowY, 67, rowH), juce::Justification::centredLeft,
                    true);
        g.setFont (corvane::tokens::font ("app-mono-font", 9.0f));
        // The box ends 1 px inside the padding, at w - pad - 1, and starts at 78, to the right of
        // the widest label box, which ends at 75.
        g.drawText (row.value, juce::Rectangle<int> (78, rowY, w - pad - 79, rowH),
                    juce::Justification::centredRight, true);
    }
}
} // namespace mirelo
