/*
 * Tests how a product's pickRule and customAction hooks decide what a click on an editor target
 * does. The picker sees a target first; a rule it returns replaces the plain one, and nullopt
 * hands the target back to the plain rules. A picked rule with the custom action goes on to
 * customAction, whose returned function becomes the target's action. The tests click targets and
 * read the parameters or the log of run actions.
 */
#include "instrument/orchestral/tests/OrchestralFixture.h"

namespace corvane::orchestral
{
namespace
{
using namespace testing;

/** The test editor with a product table that picks rules by pattern before the plain rules. */
struct PickingEditor
{
    PickingEditor()
    {
        auto constants = testConstants();
        constants.pickRule = [] (const juce::String& key, const juce::String& id,
                                 const juce::String& label) -> std::optional<TargetRule>
        {
            // The patterns are tried in this order and the first hit wins. The last field is the
            // rule's value: 0 is the choice to set, while 7 and -1 are handed on to customAction
            // below.
            if (key.endsWith ("legato.control"))
                return TargetRule { TargetRule::Match::key, {}, TargetAction::setChoice, "focus", 0 };
            if (id.endsWith (".lead"))
                return TargetRule { TargetRule::Match::key, {}, TargetAction::custom, {}, 7 };
            if (label == "Nothing yet")
                return TargetRule { TargetRule::Match::key, {}, TargetAction::custom, {}, -1 };
            return std::nullopt;
        };
        constants.customAction = [this] (Editor&, drawing::Target& target, const TargetRule& rule,
                                         const juce::String& label) -> std::function<void()>
        {
            // An empty function means no action; the "Nothing yet" rule gets here with -1.
            if (rule.value < 0)
                return {};
            // Runs on a later click, so rule and label are captured by value; the target is
            // captured by reference and must still exist then.
            return [this, &target, rule, label]
            { ran.push_back (target.getComponentID() + " " + label + " " + juce::String (rule.value)); };
        };
        editor = std::make_unique<Editor> (playerFor (instrument, notes), std::move (constants));
    }

    drawing::Target& target (const juce::String& id) const
    {
        for (auto& t : editor->targetList())
            if (t->getComponentID() == id)
                return *t;
        // Records the failure and still returns a target, so the test can go on; the list must not
        // be empty.
        ADD_FAILURE() << "no target " << id;
        return *editor->targetList().front();
    }

    // The editor is declared last and so destroyed first, while the instrument, notes and log that
    // it or its actions use still exist.
    TestInstrument instrument;
    NoteLog notes;
    std::vector<juce::String> ran;
    std::unique_ptr<Editor> editor;
};

TEST (OrchestralTargetPick, APickedRuleWinsOverThePlainRulesAndOthersFallThrough)
{
    PickingEditor rig;
    // Focus starts at the top of its range, so the picked rule's 0 is a visible change.
    rig.instrument.parameterState().getParameter ("focus")->setValueNotifyingHost (1.0f);
    // The plain rules toggle legato; the picked rule sets focus to the key's last number instead.
    auto& legato = rig.target ("test.parameter.legato.control");
    ASSERT_TRUE (legato.action);
    legato.action();
    EXPECT_EQ (rig.instrument.raw ("legato"), 0.0f);
    EXPECT_EQ (rig.instrument.raw ("focus"), 0.0f);

    // Targets the picker passes over keep their plain rules.
    auto& focus = rig.target ("test.parameter.focus.2");
    ASSERT_TRUE (focus.action);
    focus.action();
    EXPECT_EQ (rig.instrument.raw ("focus"), 2.0f);
}

TEST (OrchestralTargetPick, CustomRulesRunTheProductsActionOrLeaveNone)
{
    PickingEditor rig;
    auto& lead = rig.target ("test.unmapped.lead");
    ASSERT_TRUE (lead.action);
    lead.action();
    // Asserted before ran[0] is read; one click must log one entry.
    ASSERT_EQ (rig.ran.size(), 1u);
    EXPECT_EQ (rig.ran[0], "test.unmapped.lead Lead 7");
    EXPECT_EQ (rig.editor->categoryFilter(), "");

    // An empty custom action leaves the target as the scene made it.
    auto& nothing = rig.target ("test.unmapped.nothing");
    EXPECT_FALSE (nothing.action);
    EXPECT_EQ (nothing.getTooltip(), "Not connected yet");
}
} // namespace
} // namespace corvane::orchestral
