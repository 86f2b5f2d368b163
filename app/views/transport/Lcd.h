#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace mirelo
{
/** The transport readout: position, time, tempo, signature and key cells. It shows the values
    it is given and reports the user's changes, each preceded by the name of its undo
    transaction. Message thread. */
class Lcd : public juce::Component
{
public:
    enum Cell
    {
        positionCell = 0,
        timeCell,
        tempoCell,
        signatureCell,
        keyCell,
    };

    Lcd();
    ~Lcd() override;

    std::function<void (const juce::String&)> onEditStarted;
    std::function<void (double)> onTempoChanged;
    std::function<void (int, int)> onTimeSignatureChanged;
    std::function<void (const juce::String&)> onKeyChanged;

    /** Milliseconds on a steady clock; tests replace it to time the wheel grouping. */
    std::function<double()> clock;

    /** The shown values; raises no callback. */
    void setValues (const juce::String& position, const juce::String& time, double bpm, int num, int den,
                    const juce::String& keyName);

    const juce::String& getPositionText() const { return positionText; }
    const juce::String& getTimeText() const { return timeText; }
    double getTempo() const { return tempo; }
    int getNumerator() const { return numerator; }
    int getDenominator() const { return denominator; }
    const juce::String& getKey() const { return key; }
    juce::Rectangle<int> getCell (int index) const { return cells[(size_t) index]; }
    int getHoverCell() const { return hoverCell; }
    int getEditMode() const { return editMode; }
    juce::TextEditor& getEditor() { return editor; }

    juce::PopupMenu buildSignatureMenu() const;
    void handleSignatureMenuResult (int itemId);
    void showSignatureMenu();

    juce::PopupMenu buildKeyMenu() const;
    void handleKeyMenuResult (int itemId);
    void showKeyMenu();

    /** Opens typed entry: 1 tempo, 2 signature. */
    void openEntry (int mode);

    /** Applies the typed text; false (red outline, editor open) when it is not valid. */
    bool commitEntry();

    /** Closes the typed entry without applying it. */
    void closeEntry();

    /** Where the keyboard focus went when the entry lost it. */
    void entryFocusMoved (bool toAnotherComponent);

    static const juce::StringArray& keyNames();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void lookAndFeelChanged() override;

private:
    int cellAt (juce::Point<int> position) const;
    void placeEditor();
    void applyEditorColours();
    void setEditorOutline (juce::Colour colour);
    void startEdit (const char* name);
    void resetWheelTimes();
    bool startWheelEdit (int slot, const char* name);
    void wheelStep (int cell, int direction, bool ctrl, bool shift);
    void setTempoFromUser (double newTempo);
    void setSignatureFromUser (int num, int den);
    void setKeyFromUser (const juce::String& newKey);
    void repaintCell (int index);

    std::array<juce::Rectangle<int>, 5> cells;
    juce::TextEditor editor;
    juce::String positionText { "1.1.1" };
    juce::String timeText { "00:00:00.000" };
    juce::String key { "C" };
    double tempo = 120.0;
    int numerator = 4, denominator = 4;
    int hoverCell = -1, pressedCell = -1;
    int dragStartY = 0;
    double dragStartTempo = 120.0;
    bool fineDrag = false, dragChanged = false;
    std::array<float, 3> wheelAccumulators {};
    std::array<double, 3> lastWheelEdit { -1000.0, -1000.0, -1000.0 };
    int editMode = 0;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE (Lcd)
};
} // namespace mirelo
