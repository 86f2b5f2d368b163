#include "instruments/perk/editor/FaceArt.h"

#include <gtest/gtest.h>

namespace corvane::perk
{
TEST (PerkFaceArt, NinePicturesInTheirSizes)
{
    const auto& art = faceArt();
    const std::array<std::pair<int, int>, faceArtCount> sizes { {
        { 981, 248 },
        { 296, 359 },
        { 64, 58 },
        { 133, 91 },
        { 133, 91 },
        { 133, 91 },
        { 133, 91 },
        { 133, 91 },
        { 133, 91 },
    } };
    for (std::size_t i = 0; i < sizes.size(); ++i)
    {
        ASSERT_TRUE (art[i].isValid()) << i;
        EXPECT_EQ (art[i].getWidth(), sizes[i].first) << i;
        EXPECT_EQ (art[i].getHeight(), sizes[i].second) << i;
    }
    // Decoded once: a second call hands back the same images.
    EXPECT_EQ (&faceArt(), &art);
}

TEST (PerkFaceArt, EachFamilyHasAPictureOfItsOwn)
{
    // A drawing that fell back to its background for every kind would give six equal tiles.
    const auto& art = faceArt();
    const auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        int different = 0;
        for (int y = 0; y < a.getHeight(); y += 3)
            for (int x = 0; x < a.getWidth(); x += 3)
                different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return different > 100;
    };
    for (int a = familyArtBase; a < faceArtCount; ++a)
        for (int b = a + 1; b < faceArtCount; ++b)
            EXPECT_TRUE (differs (art[(std::size_t) a], art[(std::size_t) b])) << a << " and " << b;

    // The banner is a scene, not a flat fill: its corners and middle differ.
    const auto& banner = art[0];
    EXPECT_NE (banner.getPixelAt (5, 5), banner.getPixelAt (160, 150));
    EXPECT_NE (banner.getPixelAt (5, 5), banner.getPixelAt (5, 240));
}

TEST (PerkFaceArt, CategoryIconsFillTheirDrawings)
{
    // Each drawing's extent, widened by half the 1.4 stroke.
    const std::array<juce::Rectangle<float>, 8> extents { {
        { 0.3f, 1.3f, 18.4f, 17.4f },
        { 1.3f, 1.3f, 17.4f, 17.4f },
        { 1.3f, 0.3f, 17.4f, 19.4f },
        { 0.3f, 0.3f, 19.4f, 19.4f },
        { -0.7f, 1.3f, 21.4f, 17.4f },
        { 0.3f, 2.3f, 19.4f, 15.4f },
        { 0.3f, 1.3f, 19.4f, 17.4f },
        { 0.3f, 0.3f, 19.4f, 19.4f },
    } };
    for (int i = 0; i < 8; ++i)
    {
        const auto bounds = categoryIcon (i).getBounds();
        const auto& e = extents[(std::size_t) i];
        EXPECT_NEAR (bounds.getX(), e.getX(), 0.25f) << i;
        EXPECT_NEAR (bounds.getY(), e.getY(), 0.25f) << i;
        EXPECT_NEAR (bounds.getRight(), e.getRight(), 0.25f) << i;
        EXPECT_NEAR (bounds.getBottom(), e.getBottom(), 0.25f) << i;
    }
    EXPECT_EQ (categoryIcon (-1).getBounds(), categoryIcon (7).getBounds());
    EXPECT_EQ (categoryIcon (13).getBounds(), categoryIcon (5).getBounds());

    // An outline to fill, not the drawing itself: inside icon 0's left drum it stays empty.
    const auto drum = categoryIcon (0);
    EXPECT_TRUE (drum.contains (1.0f, 10.0f));
    EXPECT_TRUE (drum.contains (4.0f, 10.0f));
    EXPECT_FALSE (drum.contains (6.0f, 10.0f));
    EXPECT_FALSE (drum.contains (9.5f, 10.0f));
}
} // namespace corvane::perk
