// The piano roll with 10,000 notes in its target part: one full paint and one drag step of the
// whole selection, beside filling 10,000 rectangles into the same image. Both should stay within
// four times that baseline.
#include "app/interchange/controller/ProjectController.h"
#include "app/views/pianoroll/PianoRollView.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int noteCount = 10000;

struct Roll
{
    juce::ScopedJuceInitialiser_GUI gui;
    mirelo::ProjectController controller { "bench" };
    mirelo::PianoRollView view { &controller };
    juce::Image image { juce::Image::ARGB, 1600, 700, true };

    Roll()
    {
        auto& doc = controller.getDocument();
        auto pattern = doc.addPattern ("p", "Pattern", 60000, {});
        doc.addChannel ("c", "Lead", {}, 60, {});
        auto part = doc.findOrAddPart (pattern, "c");
        // Each note starts 6 after the last and is 120 long, so about twenty overlap at any time.
        // As 7 and 37 share no factor, (i * 7) % 37 visits all 37 values, 48 to 84, before it
        // repeats.
        for (int i = 0; i < noteCount; ++i)
            doc.addNote (part, i * 6, 120, 48 + (i * 7) % 37, 40 + i % 80);
        // Empties the undo history after the setup, so the runs start without it.
        doc.getUndoManager().clearUndoHistory();
        view.setSize (image.getWidth(), image.getHeight());
        view.setTarget ("p", "c");
        view.fitToNotes();
    }

    void paint()
    {
        juce::Graphics g (image);
        // Unlike a direct call of paint, this also draws the view's child components.
        view.paintEntireComponent (g, false);
    }

    // Builds a left-button event in the view's coordinates. The last argument marks a drag only
    // when the two points differ, so equal points make a plain press.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> downAt)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &view,
                 &view,
                 juce::Time(),
                 downAt,
                 juce::Time(),
                 1,
                 at != downAt };
    }
};

void paintPianoRoll (benchmark::State& state)
{
    Roll roll;
    for (auto _ : state)
        roll.paint();
    state.SetLabel ("full paint, 10,000 notes");
}

void dragPianoRollNotes (benchmark::State& state)
{
    Roll roll;
    roll.view.selectAll();
    const auto notes = roll.view.targetNotes();
    // Grabs the middle note by its centre, so the press lands on a note that selectAll has already
    // selected.
    const auto start = notes[notes.size() / 2].bounds.getCentre().toFloat();
    roll.view.mouseDown (roll.event (start, start));
    bool right = false;
    for (auto _ : state)
    {
        // Swings between 40 right and 40 left of the fixed start, so each step after the first
        // moves the selection by 80 pixels and none repeats the last position. No mouseUp is sent;
        // only drag steps are timed.
        right = !right;
        roll.view.mouseDrag (roll.event (start + juce::Point<float> (right ? 40.0f : -40.0f, 0.0f), start));
    }
    state.SetLabel ("one drag step of 10,000 selected notes");
}

void fillRectangles (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1600, 700, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::violet);
        // The largest x is 1559 + 24 = 1583 and the largest y 659 + 10 = 669, so no rectangle is
        // clipped by the 1600 by 700 image.
        for (int i = 0; i < noteCount; ++i)
            g.fillRect ((i * 13) % 1560, (i * 7) % 660, 24, 10);
    }
    state.SetLabel ("10,000 filled rectangles (baseline)");
}

BENCHMARK (fillRectangles)->Unit (benchmark::kMillisecond);
BENCHMARK (paintPianoRoll)->Unit (benchmark::kMillisecond);
BENCHMARK (dragPianoRollNotes)->Unit (benchmark::kMillisecond);
} // namespace
