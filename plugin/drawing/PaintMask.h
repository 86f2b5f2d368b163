#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace corvane::drawing
{
/** The area one paint pass of an editor must cover, as 24-pixel cells over the editor, so that
    face painters skip what lies outside it. Message thread; painting is not re-entrant. */
struct PaintMask
{
    static constexpr int cellSize = 24;

    /** Fills the mask from g's clip region over an editor of width × height whose canvas sits at
        canvasOrigin with a uniform canvasScale: one flag when the clip covers the editor to
        within 2 pixels, else one byte per cell. */
    void setUp (juce::Graphics& g, int width, int height, juce::Point<int> canvasOrigin, float canvasScale);

    /** True when the rectangle, in canvas coordinates, touches a set cell (1.5 pixels of slack). */
    bool intersectsTransformed (juce::Rectangle<float> area) const;

    /** The installed mask, or null. */
    static const PaintMask* current();

    /** Installs a mask, or none, for its lifetime and puts the previous one back, also when the
        painter leaves by an exception. */
    class Scope
    {
    public:
        explicit Scope (const PaintMask* mask);
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        const PaintMask* previous;
    };

    juce::Point<int> origin; ///< the canvas's top-left in the editor
    float scale = 1.0f;      ///< canvas units to editor pixels
    int columns = 0, rows = 0;
    bool everything = false;
    std::vector<std::uint8_t> cells; ///< row-major, non-zero = repaint
};

/** Whether area (in g's coordinates, canvas units under a mask) needs painting: the installed
    mask's answer, else whether g's clip meets its smallest enclosing integer rectangle. */
bool needsPainting (juce::Graphics& g, juce::Rectangle<float> area);
} // namespace corvane::drawing
