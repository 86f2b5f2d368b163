#pragma once

#include "design/kit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo
{
class ProjectController;

/** Not empty, only digits and ".", at least one digit and at most one ".". */
bool isDecimalText (const juce::String& text);

/** The clip page of the lower lanes: the selected arrangement clip's start in beats and its
    length in beats (pattern clips) or seconds (audio clips), written back as one undoable edit.
    Leaves the fields alone while the user types. Message thread. */
class AppClipProperties : public juce::Component
{
public:
    std::function<juce::ValueTree()> selectedClip;
    std::function<bool()> canEdit;

    explicit AppClipProperties (ProjectController& controller);
    ~AppClipProperties() override;

    /** Reads the selected clip into the fields; without force an edit in progress is kept. */
    void showSelection (bool force);

    /** Checks the typed values against the clip as it was read and writes both. */
    void applyEdits();

    juce::Label& getTitle() noexcept { return title; }
    juce::Label& getStartLabel() noexcept { return startLabel; }
    juce::Label& getLengthLabel() noexcept { return lengthLabel; }
    juce::Label& getStatus() noexcept { return status; }
    juce::TextEditor& getStartField() noexcept { return startField; }
    juce::TextEditor& getLengthField() noexcept { return lengthField; }
    juce::TextButton& getApplyButton() noexcept { return applyButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void applyThemeColours();
    const juce::Identifier& lengthProperty() const;
    void setEditable (bool editable);

    ProjectController& controller;
    corvane::kit::LookAndFeel lookAndFeel;
    juce::Label title, startLabel, lengthLabel, status;
    juce::TextEditor startField, lengthField;
    juce::TextButton applyButton { "Apply" };

    juce::ValueTree shownClip;
    juce::int64 shownGeneration = 0;
    bool isAudioClip = false;
    double unitsPerBeat = 0.0;
    juce::var startValue, lengthValue, clipStartValue;
    juce::String shownStart, shownLength;
    int coloursTheme = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppClipProperties)
};
} // namespace mirelo
