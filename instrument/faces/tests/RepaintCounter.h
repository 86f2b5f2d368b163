#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::shell::testing
{
/** Counts the repaints a visible component asks for, synchronously: the component's cached
    image is told of every repaint before any peer is. */
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& component)
    {
        component.setVisible (true);
        component.setCachedComponentImage (new Counting (count));
        count = 0; // installing the image repaints once
    }

    int repaints() const { return count; }

private:
    struct Counting : juce::CachedComponentImage
    {
        explicit Counting (int& c)
            : counted (c)
        {
        }
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++counted, true; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++counted, true; }
        void releaseResources() override {}
        int& counted;
    };

    int count = 0;
};
} // namespace corvane::shell::testing
