#pragma once

#include "instrument/orchestral/Player.h"
#include "plugin/drawing/Scene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::orchestral
{
/** Whether a MIDI note is a black key. */
bool isBlackKey (int note);

/** A small piano of a fixed key range drawn in the scene theme's colours: the mouse plays notes
    into the processor's note queue, legato across keys, and the keys the engine holds light up.
    Message thread. */
class Keyboard : public juce::Component
{
public:
    /** The notes low to high that focusRange gives are shaded; an empty function shades none. */
    Keyboard (const Player& player, drawing::SceneFunction scene, const juce::String& componentId,
              int lowestKey, int highestKey, std::function<juce::Range<int>()> focusRange = {});
    /** Releases a held key, so closing the editor never leaves a note hanging. */
    ~Keyboard() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The key under a point, black keys first; -1 for none. */
    int keyAt (juce::Point<float> position) const;
    /** Plays the key under the point, releasing the one held before. */
    void pressAt (juce::Point<float> position);

    int pressedKey() const { return pressed; }
    int lowestKey() const { return lowest; }
    int highestKey() const { return highest; }
    /** The white keys below a note of the range. */
    int whiteKeysBelow (int note) const;
    /** How far down the black keys reach, as a share of the height. */
    void setBlackKeyHeight (float share) { blackShare = share; }

protected:
    /** The white keys with their separators, then the black keys, lit ones in the value ink. */
    void paintKeys (juce::Graphics& g) const;
    float whiteWidth() const;
    bool lit (int note) const;

private:
    const Player& player;
    drawing::SceneFunction sceneFn;
    const int lowest, highest;
    int whiteKeyCount = 0;
    int pressed = -1;
    float blackShare = 0.62f;
    std::function<juce::Range<int>()> focusRange;
};

/** A pitch or modulation wheel: writes the processor's wheel value from the mouse and draws its
    thumb over the scene's track. A pitch wheel springs back to the centre on release. */
class Wheel : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** A pitch wheel when the scene id ends with "pitch-wheel". */
    Wheel (const Player& player, drawing::SceneFunction scene, const juce::String& sceneId);
    ~Wheel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isPitch() const { return pitch; }

protected:
    const Player& player;

private:
    void setFrom (float y);

    drawing::SceneFunction sceneFn;
    const bool pitch;
};
} // namespace corvane::orchestral
