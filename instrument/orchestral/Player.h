#pragma once

#include "instrument/melodic/Processor.h"
#include "plugin/presets/PresetLibrary.h"

#include <functional>
#include <vector>

namespace corvane::orchestral
{
/** A plain word the audio thread reads and the editor writes: a wheel position. */
struct WordValue
{
    std::function<int()> read;
    std::function<void (int)> write;

    int get() const { return read ? read() : 0; }
    void set (int value) const
    {
        if (write)
            write (value);
    }
};

/** What an orchestral editor reaches of its product's processor. The product fills it in its
    editor factory; everything named here outlives the editor. Message thread. */
struct Player
{
    melodic::Processor& processor;
    presets::PresetLibrary& presets;
    WordValue pitchWheel;      ///< 0..16383, 8192 at rest
    WordValue modulationWheel; ///< 0..127
    /** Asks the audio thread to release every note. */
    std::function<void()> panic;
    /** Queues an on-screen note (velocity 0..1); empty: the processor's note queue. */
    std::function<void (int note, float velocity, bool noteOff)> playNote;
    /** Whether the sample engine holds the key; empty: the processor's held-key table. */
    std::function<bool (int key)> keyHeld;
    /** Appends the product's own states that the face shows (the active articulation ...) to the
        values the refresh compares; may be empty. */
    std::function<void (std::vector<float>&)> appendState;

    void queueNote (int note, float velocity, bool noteOff) const
    {
        if (playNote)
            playNote (note, velocity, noteOff);
        else
            processor.pushNoteEvent (note, velocity, noteOff);
    }

    bool isKeyHeld (int key) const { return keyHeld ? keyHeld (key) : processor.isKeyDown (key); }
};

/** The player of a product whose processor keeps its preset library and its two wheel words
    behind presetLibrary, screenPitchWheel, modulationWheel and their setters. */
template <typename Product>
Player playerWithWheels (Product& product)
{
    Player player { product, product.presetLibrary(), {}, {}, {}, {}, {}, {} };
    player.pitchWheel = { [&product] { return product.screenPitchWheel(); },
                          [&product] (int v) { product.setScreenPitchWheel (v); } };
    player.modulationWheel = { [&product] { return product.modulationWheel(); },
                               [&product] (int v) { product.setModulationWheel (v); } };
    return player;
}
} // namespace corvane::orchestral
