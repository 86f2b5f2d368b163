// The qSynth editor painted at 1050 and 2310 wide (its default and largest widths): BM_FullPaint
// paints it whole and BM_NoteRepaint the rectangle of one key of the keyboard strip, as a note
// lighting up repaints it, each beside BM_PlainFill, one fill of the same rectangle.
// BM_FirstPaint is a whole paint after a theme change, which draws the face's still part again.
// Goal: the note repaint under a tenth of the full paint.
//
// The user folders point into a fresh temporary folder, so no real settings are read.

#include "design/tokens/Theme.h"
#include "instruments/qsynth/SynthProcessor.h"
#include "instruments/qsynth/editor/SynthEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
using namespace corvane;

/** The user folders point into a fresh temporary folder before the first editor opens. */
void sandboxUserFolders()
{
    static const bool done = []
    {
        const auto home = juce::File::createTempFile ("qsynth-paint-bench");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("CORVANE_PRESETS_DIR", home.getChildFile ("presets").getFullPathName().toRawUTF8(), 1);
        return true;
    }();
    juce::ignoreUnused (done);
}

/** A processor and its editor at a width, for one benchmark run; gone before the process exits,
    while the framework's shared pieces still exist. */
struct Open
{
    explicit Open (int width)
    {
        sandboxUserFolders();
        processor = std::make_unique<synth::Processor>();
        editor.reset (dynamic_cast<synth::Editor*> (processor->createEditor()));
        editor->setSize (width, width * 2 / 3);
    }

    std::unique_ptr<synth::Processor> processor;
    std::unique_ptr<synth::Editor> editor;
};

/** The editor rectangle of middle C's key, as the strip repaints it. */
juce::Rectangle<int> keyArea (synth::Editor& editor)
{
    for (const auto& key : editor.keyboard.keyLayout())
        if (key.note == 60)
            return editor.getLocalArea (&editor.keyboard, key.bounds());
    return {};
}

juce::Rectangle<int> areaFor (synth::Editor& editor, bool note)
{
    return note ? keyArea (editor) : editor.getLocalBounds();
}

/** An image of the editor's size it has been painted into once, as an open window has been. */
juce::Image openedImage (synth::Editor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
    return image;
}

void BM_FullPaint (benchmark::State& state)
{
    Open open ((int) state.range (0));
    auto& editor = *open.editor;
    auto image = openedImage (editor);
    testing::paintWhole (state, editor, image);
}

void BM_FirstPaint (benchmark::State& state)
{
    Open open ((int) state.range (0));
    auto& editor = *open.editor;
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    const auto before = tokens::currentTheme();
    int flip = 0;
    for (auto _ : state)
    {
        tokens::setTheme (++flip % 2 == 0 ? 1 : 2);
        editor.paintEntireComponent (g, false);
    }
    tokens::setTheme (before);
}

void BM_NoteRepaint (benchmark::State& state)
{
    Open open ((int) state.range (0));
    auto& editor = *open.editor;
    auto image = openedImage (editor);
    testing::paintClipped (state, editor, image, keyArea (editor));
}

void BM_PlainFill (benchmark::State& state)
{
    Open open ((int) state.range (0));
    auto& editor = *open.editor;
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    const auto area = areaFor (editor, state.range (1) != 0);
    juce::Graphics g (image);
    for (auto _ : state)
    {
        g.setColour (juce::Colours::darkslategrey);
        g.fillRect (area);
    }
}

BENCHMARK (BM_FullPaint)->Arg (1050)->Arg (2310)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FirstPaint)->Arg (1050)->Arg (2310)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_NoteRepaint)->Arg (1050)->Arg (2310)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PlainFill)
    ->Args ({ 1050, 0 })
    ->Args ({ 1050, 1 })
    ->Args ({ 2310, 0 })
    ->Args ({ 2310, 1 })
    ->Unit (benchmark::kMillisecond);
} // namespace
