/*
 * Supplies the face with two kinds of artwork: embedded pictures decoded into one shared table,
 * and small line icons built as fresh paths on request. The table is a function-local static,
 * filled on the first call and only read afterwards, so callers can keep the returned reference.
 * Icons hold no state: each is laid out in a 20 x 20 box, turned into an outline, and left to the
 * caller to place and fill.
 */
#include "instruments/perk/editor/FaceArt.h"

namespace corvane::perk::art
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace corvane::perk::art

namespace corvane::perk
{
const std::array<juce::Image, faceArtCount>& faceArt()
{
    // A function-local static's first use is serialised, so two first paints decode once.
    static const auto images = []
    {
        std::array<juce::Image, faceArtCount> list;
        // The order is the index callers use, so the picture of fixed family 2 has to stay at
        // names[5], that is familyArtBase + 2.
        const std::array<const char*, faceArtCount> names {
            "perkbanner_png",  "perksidebar_png", "perkthumb_png",   "perkfamily0_png", "perkfamily1_png",
            "perkfamily2_png", "perkfamily3_png", "perkfamily4_png", "perkfamily5_png"
        };
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            int size = 0;
            // A name without data keeps its default, invalid image, so the pictures after it do
            // not shift to other indices.
            if (const auto* data = art::getNamedResource (names[i], size); data != nullptr && size > 0)
                list[i] = juce::ImageFileFormat::loadFrom (data, (std::size_t) size);
        }
        return list;
    }();
    return images;
}

juce::Path categoryIcon (int index)
{
    juce::Path p;
    const auto line = [&p] (float x1, float y1, float x2, float y2) {
        // Zero thickness gives a shape without area; the line gets its width from the stroke at
        // the end.
        p.addLineSegment ({ x1, y1, x2, y2 }, 0.0f);
    };
    const auto polyline = [&p] (std::initializer_list<juce::Point<float>> points, bool closed)
    {
        // The first point is read unchecked, so the list must hold at least one.
        auto it = points.begin();
        p.startNewSubPath (*it);
        for (++it; it != points.end(); ++it)
            p.lineTo (*it);
        if (closed)
            p.closeSubPath();
    };
    // A negative index has a negative remainder in C++, so 8 is added before the second modulo: -1
    // becomes 7 and takes the default case, 10 becomes 2.
    switch (((index % 8) + 8) % 8)
    {
        case 0:
            p.addRoundedRectangle (1.0f, 2.0f, 7.0f, 16.0f, 1.0f);
            p.addRoundedRectangle (11.0f, 2.0f, 7.0f, 16.0f, 1.0f);
            line (4, 5, 4, 14);
            break;
        case 1:
            p.addEllipse (2.0f, 2.0f, 16.0f, 6.0f);
            polyline ({ { 2, 5 }, { 5, 18 }, { 15, 18 }, { 18, 5 } }, false);
            line (6, 7, 8, 17);
            break;
        case 2:
            p.addEllipse (2.0f, 1.0f, 6.0f, 6.0f);
            p.addEllipse (12.0f, 1.0f, 6.0f, 6.0f);
            line (5, 7, 16, 19);
            line (15, 7, 4, 19);
            break;
        case 3:
            p.addEllipse (1.0f, 1.0f, 18.0f, 18.0f);
            p.addEllipse (6.0f, 1.0f, 8.0f, 18.0f);
            line (1, 10, 19, 10);
            break;
        case 4:
            polyline ({ { 0, 10 }, { 4, 10 }, { 7, 2 }, { 11, 18 }, { 14, 7 }, { 17, 10 }, { 20, 10 } },
                      false);
            break;
        case 5:
            p.addRoundedRectangle (1.0f, 3.0f, 18.0f, 14.0f, 2.0f);
            line (5, 3, 5, 17);
            line (15, 3, 15, 17);
            break;
        case 6:
            polyline ({ { 1, 5 }, { 8, 5 }, { 10, 2 }, { 19, 2 }, { 19, 18 }, { 1, 18 } }, true);
            break;
        default:
            p.addEllipse (1.0f, 1.0f, 12.0f, 12.0f);
            line (11, 11, 19, 19);
            break;
    }
    juce::Path outline;
    juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, p);
    return outline;
}
} // namespace corvane::perk
