#pragma once

#include "app/interchange/controller/ProjectController.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <deque>

namespace mirelo::testing
{
/** Keeps every question and chooser for the test to answer; nothing is shown. */
class QueuedDialogs final : public ProjectDialogs
{
public:
    struct Box
    {
        juce::String title;
        std::function<void (int)> onButton;
        juce::String text;
    };

    std::deque<Box> boxes;
    std::deque<std::function<void (juce::File)>> choosers;
    std::deque<FileChooserRequest> requests; ///< every chooser asked for, oldest first
    struct TextBox
    {
        juce::String title, initialText;
        std::function<void (int, const juce::String&)> onButton;
    };
    std::deque<TextBox> textBoxes;

    void askText (juce::Component*, const juce::String& title, const juce::String& initialText,
                  const juce::StringArray&, std::function<void (int, const juce::String&)> onButton) override
    {
        textBoxes.push_back ({ title, initialText, std::move (onButton) });
    }

    void showMessageBox (juce::Component*, Icon, const juce::String& title, const juce::String& text,
                         const juce::StringArray&, std::function<void (int)> onButton) override
    {
        boxes.push_back ({ title, std::move (onButton), text });
    }

    void chooseFile (const FileChooserRequest& request, std::function<void (juce::File)> onResult) override
    {
        requests.push_back (request);
        choosers.push_back (std::move (onResult));
    }

    /** Presses the button of the oldest box and returns its title. */
    juce::String answer (int button)
    {
        if (boxes.empty())
            return {};
        auto box = std::move (boxes.front());
        boxes.pop_front();
        if (box.onButton != nullptr)
            box.onButton (button);
        return box.title;
    }

    void choose (const juce::File& file)
    {
        ASSERT_FALSE (choosers.empty());
        auto onResult = std::move (choosers.front());
        choosers.pop_front();
        onResult (file);
    }
};

/** Runs the message loop until the condition holds (false after about five seconds). */
template <typename Condition>
bool runMessagesUntil (Condition condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

/** Lets the undo manager's asynchronous change notification arrive. */
inline void deliverChanges()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

/** A short 16-bit mono WAV whose samples depend on the seed, so seeds give distinct digests. */
inline juce::File writeTestWav (const juce::File& file, int seed, int frames = 2400)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    EXPECT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer == nullptr)
        return file;
    stream.release();
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.25f * std::sin (0.01f * static_cast<float> ((seed + 1) * i)));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

/** A Standard MIDI File at 480 ticks per quarter holding one note on channel 1 from tick 0. */
inline juce::File writeTestMidi (const juce::File& file, int note, double lengthTicks)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, note), lengthTicks);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && midi.writeTo (out));
    return file;
}

/** A controller with queued dialogs over a fresh folder for project files. */
struct ControllerHarness
{
    ControllerHarness()
        : controller (std::make_unique<ProjectController> ("0.3.0", makeDialogs()))
    {
    }

    std::unique_ptr<ProjectDialogs> makeDialogs()
    {
        auto owned = std::make_unique<QueuedDialogs>();
        dialogs = owned.get();
        return owned;
    }

    /** The changes of an undoable rename, delivered. */
    void rename (const juce::String& title)
    {
        controller->getDocument().renameProject (title);
        deliverChanges();
    }

    QueuedDialogs* dialogs = nullptr;
    std::unique_ptr<ProjectController> controller;
};
} // namespace mirelo::testing
