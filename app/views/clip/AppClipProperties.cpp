/*
 * Shows the selected clip's start and length as decimal text and writes typed values back through
 * the document. showSelection takes a snapshot of the clip: the node, the controller's generation,
 * the raw stored values and the texts it put in the fields. applyEdits compares the live clip with
 * that snapshot before it writes, so an edit typed against older values is refused, and then reads
 * the clip again. The owner supplies selectedClip and canEdit; without the first nothing counts as
 * selected, without the second editing is allowed.
 */
#include "app/views/clip/AppClipProperties.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/ViewColours.h"
#include "design/kit/ComponentFont.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/Theme.h"

#include <cmath>

namespace mirelo
{
bool isDecimalText (const juce::String& text)
{
    if (text.isEmpty() || !text.containsOnly ("0123456789.") || !text.containsAnyOf ("0123456789"))
        return false;
    // Without a point both searches give -1, so "12" passes; "1.2.3" gives 1 and 3 and fails.
    return text.indexOfChar ('.') == text.lastIndexOfChar ('.');
}

AppClipProperties::AppClipProperties (ProjectController& controllerToUse)
    : controller (controllerToUse)
    , lookAndFeel (appstyle::context())
{
    setComponentID ("app.arrange.clip-properties");
    setLookAndFeel (&lookAndFeel);
    for (auto* label : { &title, &startLabel, &lengthLabel, &status })
    {
        corvane::kit::setComponentFont (*label, "app-ui-font", 11.0f);
        addAndMakeVisible (*label);
    }
    startField.setComponentID ("app.arrange.clip.start");
    lengthField.setComponentID ("app.arrange.clip.length");
    for (auto* field : { &startField, &lengthField })
    {
        field->setFont (corvane::tokens::font ("app-ui-font", 11.0f));
        // 0 means no length limit. The filter still lets "." or "1.2.3" through, so applyEdits
        // checks the whole text again.
        field->setInputRestrictions (0, "0123456789.");
        field->onReturnKey = [this] { applyEdits(); };
        addAndMakeVisible (*field);
    }
    applyButton.setComponentID ("app.arrange.clip.apply");
    corvane::kit::setComponentFont (applyButton, "app-ui-font", 11.0f);
    applyButton.onClick = [this] { applyEdits(); };
    addAndMakeVisible (applyButton);
}

AppClipProperties::~AppClipProperties()
{
    // The Component base outlives the lookAndFeel member, so it must drop its pointer to it first.
    setLookAndFeel (nullptr);
}

void AppClipProperties::resized()
{
    const auto w = std::max (getWidth() - 20, 0);
    title.setBounds (10, 3, w, 26);
    startLabel.setBounds (10, 33, 130, 20);
    lengthLabel.setBounds (220, 33, 160, 20);
    startField.setBounds (10, 55, 160, 24);
    lengthField.setBounds (220, 55, 160, 24);
    applyButton.setBounds (430, 55, 80, 24);
    status.setBounds (10, 87, w, 24);
}

void AppClipProperties::paint (juce::Graphics&)
{
    // The panel lives across theme changes; its controls take their colours from the theme.
    if (coloursTheme != (int) corvane::tokens::currentTheme())
        applyThemeColours();
}

// Runs from paint when the theme differs from the one last applied. coloursTheme starts at -1, so
// the first paint gets here too.
void AppClipProperties::applyThemeColours()
{
    coloursTheme = (int) corvane::tokens::currentTheme();
    lookAndFeel.applyColours();
    for (auto* field : { &startField, &lengthField })
    {
        field->setColour (juce::TextEditor::backgroundColourId, tokenColour ("--bg"));
        field->setColour (juce::TextEditor::textColourId, tokenColour ("--text"));
        field->setColour (juce::TextEditor::outlineColourId, tokenColour ("--edge"));
        field->setColour (juce::TextEditor::focusedOutlineColourId, tokenColour ("--teal-light"));
        field->setColour (juce::TextEditor::highlightColourId,
                          tokenColour ("--teal-light").withAlpha (0.35f));
        field->setColour (juce::CaretComponent::caretColourId, tokenColour ("--text"));
        // textColourId affects text inserted later; what is already in the field has to be
        // recoloured separately.
        field->applyColourToAllText (tokenColour ("--text"));
    }
}

// Depends on isAudioClip, which describes the shown clip. showSelection therefore sets that flag
// before it reads the length, and applyEdits first makes sure that the item is the shown clip.
const juce::Identifier& AppClipProperties::lengthProperty() const
{
    return isAudioClip ? ids::clipLength : ids::length;
}

void AppClipProperties::setEditable (bool editable)
{
    for (auto* c : std::initializer_list<juce::Component*> { &startField, &lengthField, &applyButton })
        c->setEnabled (editable);
}

void AppClipProperties::showSelection (bool force)
{
    const auto item = selectedClip ? selectedClip() : juce::ValueTree();
    const auto& doc = controller.getDocument();
    // A clip whose root is not the document's tree, for instance one from a closed project, counts
    // as no selection. Clearing shownClip makes a later applyEdits refuse.
    if (!item.isValid() || item.getRoot() != doc.getTree())
    {
        shownClip = {};
        title.setText ("Select a clip", juce::dontSendNotification);
        setEditable (false);
        return;
    }
    // Focus alone counts as typing, and so does text that differs from what was last filled in.
    // Another clip or another generation refills the fields regardless.
    const bool typing = startField.hasKeyboardFocus (true) || lengthField.hasKeyboardFocus (true) ||
                        startField.getText() != shownStart || lengthField.getText() != shownLength;
    if (!force && item == shownClip && controller.getGeneration() == shownGeneration && typing)
        return;

    shownClip = item;
    shownGeneration = controller.getGeneration();
    isAudioClip = item[ids::itemType].toString() == "audio";
    startValue = item[ids::start];
    lengthValue = item[lengthProperty()];
    clipStartValue = item[ids::clipStart];

    // If the reference finds nothing, the invalid tree gives an empty name and a sample rate of 0.
    const auto source = doc.getTree()
                            .getChildWithName (isAudioClip ? ids::ASSETS : ids::PATTERNS)
                            .getChildWithProperty (ids::id, item[ids::ref]);
    const auto name = source[ids::name].toString();
    title.setText (name.isEmpty() ? juce::String ("Untitled clip") : name, juce::dontSendNotification);

    const auto ppq = doc.getPpq();
    // For an audio clip this holds frames per second, not per beat: 96000 frames at 48000 show as
    // 2.000000. A rate of 0 shows a length of 0 and makes applyEdits refuse whatever is typed.
    unitsPerBeat = isAudioClip ? (double) source.getProperty (ids::sampleRate, 0.0) : (double) ppq;
    shownStart = juce::String ((double) (juce::int64) startValue / ppq, 6);
    shownLength =
        juce::String (unitsPerBeat > 0.0 ? (double) (juce::int64) lengthValue / unitsPerBeat : 0.0, 6);
    startField.setText (shownStart, false);
    lengthField.setText (shownLength, false);

    startLabel.setText ("Start (beats)", juce::dontSendNotification);
    lengthLabel.setText (isAudioClip ? "Duration (seconds)" : "Length (beats)", juce::dontSendNotification);
    setEditable (true);
}

// The checks go from a stale clip over canEdit to the text. A stale clip refills the fields; the
// other two refusals return early and leave the typed text in place.
void AppClipProperties::applyEdits()
{
    auto say = [this] (const juce::String& text) { status.setText (text, juce::dontSendNotification); };
    const auto item = selectedClip ? selectedClip() : juce::ValueTree();
    auto& doc = controller.getDocument();
    if (!shownClip.isValid() || item != shownClip || controller.getGeneration() != shownGeneration ||
        item.getRoot() != doc.getTree() || item[ids::start] != startValue ||
        item[lengthProperty()] != lengthValue || item[ids::clipStart] != clipStartValue)
    {
        say ("The clip changed. Check its current values.");
        showSelection (true);
        return;
    }
    if (canEdit && !canEdit())
    {
        say ("Stop recording to edit the clip.");
        return;
    }

    const auto startText = startField.getText(), lengthText = lengthField.getText();
    const auto start = (double) doc.getPpq() * startText.getDoubleValue();
    const auto length = unitsPerBeat * lengthText.getDoubleValue();
    // 2^63 is exact as a double and the first value past int64, so both numbers must lie below it
    // before llround.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (!isDecimalText (startText) || !isDecimalText (lengthText) || !std::isfinite (start) ||
        !std::isfinite (length) || start < 0.0 || start >= twoTo63 || !(length > 0.0) || length >= twoTo63)
    {
        say ("Enter a valid start and positive length.");
        return;
    }

    // An untouched field keeps the stored value, not one rounded through six decimals.
    const auto newStart = startText == shownStart ? (juce::int64) startValue : std::llround (start);
    const auto newLength = lengthText == shownLength ? (juce::int64) lengthValue : std::llround (length);
    juce::String refusal;
    if (doc.editClipProperties (item, newStart, newLength, refusal))
        say ("Saved");
    else
        say (refusal.isEmpty() ? juce::String ("No change applied") : refusal);
    // Also after a refusal by the document, so the fields return to the stored values while the
    // status text stays.
    showSelection (true);
}
} // namespace mirelo
