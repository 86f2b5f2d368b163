#include "instruments/perk/editor/FaceHash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::perk
{
TEST (PerkFaceHash, FoldsValuesTextAndToken)
{
    // Worked out by hand from the fold's definition: values 0.5, 1, 0.25, token 7, text "Ok é".
    EXPECT_EQ (
        faceChangeHash ({ 0.5f, 1.0f, 0.25f }, 7, juce::String (juce::CharPointer_UTF8 ("Ok \xc3\xa9"))),
        0x1aedce1e514d29bdull);

    // The smallest change of any one input moves the key; the order of values counts too.
    const std::vector<float> values { 0.5f, 1.0f, 0.25f };
    const auto base = faceChangeHash (values, 7, "Ready");
    auto nudged = values;
    nudged[1] = std::nextafter (1.0f, 0.0f);
    EXPECT_NE (faceChangeHash (nudged, 7, "Ready"), base);
    EXPECT_NE (faceChangeHash ({ 1.0f, 0.5f, 0.25f }, 7, "Ready"), base);
    EXPECT_NE (faceChangeHash (values, 8, "Ready"), base);
    EXPECT_NE (faceChangeHash (values, 7, "Ready."), base);
    EXPECT_EQ (faceChangeHash (values, 7, "Ready"), base);
}
} // namespace corvane::perk
