/*
 * Checks how a settings page is scaled to its design size and how parameter writes turn into
 * gestures, undo steps and callbacks. The scaling tests look at bounds and transforms without
 * painting. The parameter tests write through an attachment or the processor, then read the
 * gesture recorder, the undo manager or the list of applied values, after waiting for the tree or
 * polling by hand where the result arrives late.
 */
#include "instrument/pages/ParameterAccess.h"
#include "instrument/pages/ScaledPage.h"

#include "instrument/pages/tests/RackFixture.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

namespace corvane::plugin::testing
{
namespace
{
TEST (ScaledPage, LaysTheChildOutAtItsDesignSizeAndStretchesEachAxis)
{
    auto child = std::make_unique<juce::Component>();
    // Taken before the move, since the page owns the child afterwards.
    auto* inner = child.get();
    ScaledPage page (std::move (child), 709, 357);
    EXPECT_EQ (inner->getParentComponent(), &page);
    EXPECT_TRUE (inner->isVisible());
    page.setBounds (0, 0, 1100, 554);
    // The child keeps its design size; only its transform stretches it, by 1100 / 709 = 1.5515
    // across and 554 / 357 = 1.5518 down.
    EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (0, 0, 709, 357));
    const auto t = inner->getTransform();
    EXPECT_NEAR (t.mat00, 1.5515f, 1.0e-4f);
    EXPECT_NEAR (t.mat11, 1.5518f, 1.0e-4f);
    EXPECT_EQ (inner->getBoundsInParent(), juce::Rectangle<int> (0, 0, 1100, 554));

    page.setBounds (0, 0, 709, 357);
    EXPECT_TRUE (inner->getTransform().isIdentity());

    // A width of 0 gives no usable factor (300 / 0), so the child must keep its empty bounds.
    ScaledPage unsized (std::make_unique<juce::Component>(), 0, 357);
    unsized.setBounds (0, 0, 300, 200);
    EXPECT_EQ (unsized.getChild().getBounds(), juce::Rectangle<int>()) << "no design width: left alone";
}

// The title has to match in full and in letter case: a name in other capitals, or just its first
// word, gets the plain settings page.
TEST (ScaledPage, SettingsPagesOfKnownProductsAreScaled)
{
    const struct
    {
        const char* product;
        int width, height; // 0: not scaled
    } cases[] = {
        { "qGuitar", 709, 357 },
        { "Kelto Guitar", 716, 322 },
        { "Reverb", 867, 617 },
        { "qguitar", 0, 0 },
        { "", 0, 0 },
        { "Kelto", 0, 0 },
    };
    for (const auto& c : cases)
    {
        SettingsPage::Context context;
        context.title = c.product;
        auto page = makeSettingsPage (context);
        auto* scaled = dynamic_cast<ScaledPage*> (page.get());
        EXPECT_EQ (scaled != nullptr, c.width != 0) << c.product;
        if (scaled == nullptr)
        {
            EXPECT_NE (dynamic_cast<SettingsPage*> (page.get()), nullptr);
            continue;
        }
        EXPECT_EQ (scaled->designWidth, c.width);
        EXPECT_EQ (scaled->designHeight, c.height);
        auto* settings = dynamic_cast<SettingsPage*> (&scaled->getChild());
        // Asserted because the next line dereferences it; a failure ends the test, leaving the
        // later cases unchecked.
        ASSERT_NE (settings, nullptr);
        EXPECT_EQ (settings->getTitle(), juce::String (c.product) + " settings");
    }
}

class ParameterAccess : public ::testing::Test
{
protected:
    // The callback writes to the fixture's list, so an attachment must not outlive the fixture;
    // the tests hold it as a local.
    std::unique_ptr<kit::PolledParameterAttachment> attach (const char* id)
    {
        return std::make_unique<kit::PolledParameterAttachment> (
            processor.parameter (id), [this] (float v) { applied.push_back (v); }, &processor.undo);
    }

    /** Undo transactions once the tree has taken the parameter's value in. */
    int transactions (const char* id)
    {
        // The tree takes parameter changes in later, from its timer, and records the undo step
        // only then. Counting at once could miss the latest change.
        EXPECT_TRUE (treeFlushed (processor, id));
        return processor.undo.getUndoDescriptions().size();
    }

    RackProcessor processor;
    std::vector<float> applied;
};

// Follows "gain" through 0, 6, -3 and 4, which ends as one undo step. Exact comparison works for 6
// and -3 because they normalise to 0.75 and 0.375, which a float holds exactly.
TEST_F (ParameterAccess, OnlyAChangedValueMakesAGestureAndATransaction)
{
    auto attachment = attach ("gain");
    corvane::testing::ParameterGestures gestures (processor);
    setParameterWithGesture (*attachment, 0.0f);
    setParameterIfChanged (*attachment, 0.0f);
    EXPECT_TRUE (gestures.begun.empty());

    setParameterWithGesture (*attachment, 6.0f);
    EXPECT_EQ (parameterValue (processor.tree, "gain"), 6.0f);
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
    EXPECT_EQ (transactions ("gain"), 1);

    setParameterIfChanged (*attachment, -3.0f);
    EXPECT_EQ (parameterValue (processor.tree, "gain"), -3.0f);
    EXPECT_EQ (gestures.begun.size(), 1u) << "inside a drag: no gesture of its own";
    EXPECT_EQ (transactions ("gain"), 1);

    // The current value begins no transaction, so the next change joins the last one.
    setParameterWithGesture (*attachment, -3.0f);
    setParameterIfChanged (*attachment, 4.0f);
    EXPECT_EQ (transactions ("gain"), 1);
    EXPECT_EQ (gestures.begun.size(), 1u);
}

TEST_F (ParameterAccess, ChangesBetweenPollsArriveOnceWithTheLast)
{
    auto attachment = attach ("compLevel");
    processor.set ("compLevel", 10.0f);
    processor.set ("compLevel", 20.0f);
    processor.set ("compLevel", 30.0f);
    EXPECT_TRUE (applied.empty());
    // The first poll delivers 30 and the second finds nothing new, so 10 and 20 never reach the
    // callback.
    attachment->poll();
    attachment->poll();
    ASSERT_EQ (applied.size(), 1u);
    EXPECT_NEAR (applied[0], 30.0f, 1.0e-4f);
}
} // namespace
} // namespace corvane::plugin::testing
