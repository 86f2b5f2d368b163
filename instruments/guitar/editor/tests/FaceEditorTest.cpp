/*
 * Checks how a face editor turns a JSON scene into live components, parameter changes and
 * repaints. faceTestScene builds one small scene from text, TestFaceEditor feeds it to FaceEditor
 * and answers the product hooks from plain fields, and Face pairs that editor with a prepared
 * FaceTestGuitar. A test sets parameters or hook fields, then clicks targets, calls tick or takes
 * a picture, and reads back raw values, reported ids, repainted areas or single pixels. The
 * expected numbers depend on the bounds written in themeJson, so moving an element there means
 * revisiting the tests that sample it.
 */
#include "instruments/guitar/editor/FaceEditor.h"
#include "instruments/guitar/editor/tests/TestGuitarProduct.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/tests/SyntheticFace.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace corvane::guitar
{
namespace
{
using drawing::testing::ink;
using drawing::testing::noBorders;
using drawing::testing::surface;

const juce::Colour tabInk (0xff00c000), pressedTab (0xff0000ff), powerLamp (0xffff0000);

std::string rect (juce::Rectangle<int> r)
{
    return "[" + std::to_string (r.getX()) + ", " + std::to_string (r.getY()) + ", " +
           std::to_string (r.getWidth()) + ", " + std::to_string (r.getHeight()) + "]";
}

// The id also serves as the label. It is pasted in without escaping, so a quote or backslash in it
// would break the JSON.
std::string target (const std::string& id, juce::Rectangle<int> bounds)
{
    return "{\"id\": \"" + id + "\", \"label\": \"" + id + "\", \"bounds\": " + rect (bounds) +
           ", \"disabled\": false}";
}

/** A 400 × 300 face: a backdrop, a lamp lit by "power", a page tab that lights when pressed, a
    readout of "level", two knobs that get no component, every kind of parameter target, one
    region and one product display. */
std::string themeJson (const std::string& themeId)
{
    // The theme id picks the palette and nothing else, so geometry, ids and conditions are the
    // same in the three themes.
    const auto p = drawing::testing::paletteFor (themeId);
    // The conditions here come first in conditionKey, "power" before "ghost". No parameter is
    // called "ghost", so its layer depends on what conditionValue answers.
    const auto layers =
        "[" +
        surface (0, "[0, 0, 400, 300]",
                 "\"background\": " + ink (p.base) + ", \"radius\": 0, \"borders\": " + noBorders() +
                     ", \"shadows\": []") +
        ", " +
        surface (1, "[300, 10, 40, 40]",
                 "\"background\": " + ink (powerLamp) + ", \"radius\": 0, \"borders\": " + noBorders() +
                     ", \"shadows\": [], \"when\": {\"param\": \"power\", \"values\": [1]}") +
        ", " +
        surface (2, "[10, 260, 60, 30]",
                 "\"controlId\": \"facetest.button.tab1\", \"background\": " + ink (p.panel) +
                     ", \"radius\": 0, \"borders\": " + noBorders() +
                     ", \"shadows\": [], \"pressed\": {\"background\": " + ink (pressedTab) + "}") +
        ", " +
        surface (3, "[200, 10, 10, 10]",
                 "\"background\": " + ink (p.panel) + ", \"radius\": 0, \"borders\": " + noBorders() +
                     ", \"shadows\": [], \"when\": {\"param\": \"ghost\", \"values\": [0]}") +
        "]";
    // The readout's condition holds for pickup 0 and 1 and fails for 2 and 3. The second text
    // belongs to tab2, so that tab can light up through its text.
    const auto texts =
        "[" +
        drawing::testing::text (
            0, "Level", 20, 200, 80, p,
            "\"readout\": true, \"knob\": \"facetest.parameter.level.control\", \"when\": "
            "{\"param\": \"pickup\", \"values\": [0, 1]}") +
        ", " + drawing::testing::text (1, "Tab", 80, 265, 60, p, "\"owner\": \"facetest.button.tab2\"") + "]";
    // Three records, one component: the second repeats the level id but is disabled, and the third
    // names no parameter. The third still counts for conditions, as its "mode" state appears in
    // conditionKey.
    const auto knobs =
        "[" + drawing::testing::knobRecord ("facetest.parameter.level.control", { 20, 20, 40, 40 }, p) +
        ", " +
        drawing::testing::knobRecord ("facetest.parameter.level.control", { 70, 20, 40, 40 }, p,
                                      "\"disabled\": true") +
        ", " +
        drawing::testing::knobRecord ("facetest.unmapped.tone", { 120, 20, 40, 40 }, p,
                                      "\"states\": [{\"param\": \"mode\"}]") +
        "]";
    // Ten targets stand in one row, 30 pixels apart at y 100 to 120, so a page area of { 0, 90,
    // 400, 40 } contains them all, while the two tabs at y 260 stay outside it. The level control
    // target shares its id with the knob records above.
    const auto targets = "[" + target ("facetest.parameter.pickup.prev", { 20, 100, 20, 20 }) + ", " +
                         target ("facetest.parameter.pickup.next", { 50, 100, 20, 20 }) + ", " +
                         target ("facetest.parameter.pickup.choice.2", { 80, 100, 20, 20 }) + ", " +
                         target ("facetest.parameter.pickup.menu", { 110, 100, 20, 20 }) + ", " +
                         target ("facetest.parameter.level.choice.1", { 140, 100, 20, 20 }) + ", " +
                         target ("facetest.parameter.level.control", { 170, 100, 20, 20 }) + ", " +
                         target ("facetest.parameter.power.foot", { 200, 100, 20, 20 }) + ", " +
                         target ("facetest.parameter.missing.control", { 230, 100, 20, 20 }) + ", " +
                         target ("facetest.parameter.pickup.choice.x", { 260, 100, 20, 20 }) + ", " +
                         target ("facetest.button.library", { 290, 100, 20, 20 }) + ", " +
                         target ("facetest.button.tab1", { 10, 260, 60, 30 }) + ", " +
                         target ("facetest.button.tab2", { 80, 260, 60, 30 }) + "]";
    // The region's origin of 150.4, 150.6 exercises the rounding: its component is expected at
    // 150, 151.
    return "{\"layers\": " + layers + ", \"texts\": " + texts + ", \"knobs\": " + knobs +
           ", \"targets\": " + targets +
           ", \"displays\": [{\"selector\": \".gtr-box\", \"bounds\": [250, 150, 100, 50], \"id\": "
           "\"box\"}], "
           "\"regions\": [{\"id\": \"facetest.region.meter\", \"bounds\": [150.4, 150.6, 40, 40]}], "
           "\"roles\": "
           "{\"--kit-value-ink\": [" +
           std::to_string (tabInk.getRed()) + ", " + std::to_string (tabInk.getGreen()) + ", " +
           std::to_string (tabInk.getBlue()) + ", 255]}}";
}

const drawing::Scene& faceTestScene()
{
    // A function-local static is built on the first call and then shared, so the reference stays
    // valid for editors made later.
    static const drawing::Scene scene (
        juce::String ("{\"design\": [400, 300], \"assets\": [], \"themes\": {\"dorvik\": ") +
            themeJson ("dorvik") + ", \"dark\": " + themeJson ("dark") +
            ", \"dorvik-dark\": " + themeJson ("dorvik-dark") + "}}",
        [] (const char*, int& size) -> const char*
        {
            size = 0;
            return nullptr;
        },
        false);
    return scene;
}

/** A product editor over the test face: it binds the library button, adds the display, answers
    "ghost" as the test says, and reports one live region. */
class TestFaceEditor : public FaceEditor
{
public:
    // The height follows from the width at the design's 4:3 ratio: 400 gives 300, and the scaling
    // test's 200 gives 150.
    TestFaceEditor (Processor& guitar, juce::Rectangle<int> pages,
                    std::vector<juce::Rectangle<int>> covered = {}, int defaultWidth = 400)
        : FaceEditor (guitar,
                      { &faceTestScene, "facetest.face", defaultWidth, defaultWidth * 3 / 4, 200, 150 })
        , covers (std::move (covered))
    {
        // build comes last, and here rather than in the base constructor, because virtual calls
        // made while the base is being constructed would not reach buildDisplay and wireTarget in
        // this class.
        pageArea = pages;
        pageStack.pages[1].factory = [] { return std::make_unique<juce::Component>(); };
        pageStack.pages[2].factory = [] { return std::make_unique<juce::Component>(); };
        build();
    }

    void buildDisplay (const juce::var& display) override
    {
        // regions owns the box; addAndMakeVisible with a reference only links it to the canvas and
        // would not keep it alive.
        auto& box = *regions.emplace_back (std::make_unique<juce::Component>());
        box.setComponentID (display["id"].toString());
        canvas.addAndMakeVisible (box);
        box.setBounds (drawing::readRect (display["bounds"]).toNearestInt());
    }
    bool wireTarget (drawing::Target& t, const juce::String& id, const juce::String&) override
    {
        if (id != "facetest.button.library")
            return false;
        t.action = [this] { ++libraryClicks; };
        return true;
    }
    bool drawReadout (juce::Graphics&, const juce::var& text) override
    {
        offeredReadouts.add (text["text"].toString());
        return false;
    }
    void mixState (std::uint64_t& hash) override { hash ^= productState; }
    void collectLiveRegions (std::vector<LiveRegion>& list) override
    {
        list.push_back ({ 150, 150, 40, 40, meter });
    }
    // −1 means no answer. ghost itself starts at −1, so even "ghost" is unanswered until a test
    // sets it.
    int conditionValue (const juce::String& name) override { return name == "ghost" ? ghost : -1; }
    juce::StringArray pageTabIds() override { return tabIds; }
    juce::String pageTabId() override { return tabId; }
    std::vector<juce::Rectangle<int>> coverRegions() override { return covers; }
    void parameterSet (const juce::String& id) override { setIds.add (id); }

    void tick() { timerCallback(); }
    void setPageArea (juce::Rectangle<int> area) { pageArea = area; }

    int libraryClicks = 0, ghost = -1;
    std::uint64_t productState = 0, meter = 0;
    juce::StringArray offeredReadouts, setIds, tabIds;
    juce::String tabId;
    std::vector<juce::Rectangle<int>> covers;
};

struct Face
{
    facetest::FaceTestGuitar guitar;
    std::unique_ptr<TestFaceEditor> editor;

    explicit Face (juce::Rectangle<int> pages = {}, std::vector<juce::Rectangle<int>> covers = {})
    {
        guitar.prepareToPlay (48000.0, 512);
        make (pages, std::move (covers));
    }
    ~Face() { editor.reset(); }

    void make (juce::Rectangle<int> pages, std::vector<juce::Rectangle<int>> covers = {})
    {
        // Drops the old editor first. A bare assignment would build the new one while the old
        // still lived on the same processor.
        editor.reset();
        editor = std::make_unique<TestFaceEditor> (guitar, pages, std::move (covers));
    }

    // Reads the plain value, not the 0 to 1 one: the third pickup reads 2. The id must exist,
    // since JUCE returns null for an unknown one.
    float raw (const juce::String& id) { return guitar.parameterState().getRawParameterValue (id)->load(); }
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *guitar.parameterState().getParameter (id);
    }
    void set (const juce::String& id, float plain)
    {
        // Takes a plain value and sends it normalised: level 5 in a range of 0 to 10 goes out as
        // 0.5. It bypasses the editor, so nothing is added to setIds.
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (plain));
    }

    /** The canvas child of that id: a target rather than a knob's slider of the same id. */
    juce::Component& part (const juce::String& id)
    {
        juce::Component* found = nullptr;
        // There is no early exit: the last match wins, which picks the target when an earlier
        // child has the same id.
        for (auto* child : editor->face().getChildren())
            if (child->getComponentID() == id)
                found = child;
        EXPECT_NE (found, nullptr) << id;
        return found != nullptr ? *found : editor->face();
    }
    /** Clicks the target as the mouse would. */
    void click (const juce::String& id)
    {
        auto& t = part (id);
        testing::click (t, t.getLocalBounds().getCentre().toFloat());
    }
    juce::Image picture()
    {
        return editor->face().createComponentSnapshot (editor->face().getLocalBounds(), true, 1.0f);
    }
};

TEST (GuitarFaceEditor, BuildsOnlyTheKnobsThatNameAParameter)
{
    Face f;
    EXPECT_EQ (f.editor->face().getComponentID(), "facetest.face");
    EXPECT_EQ (f.editor->face().getWidth(), 400);
    int knobs = 0;
    for (auto* child : f.editor->face().getChildren())
        if (dynamic_cast<drawing::Knob*> (child) != nullptr)
        {
            ++knobs;
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (20, 20, 40, 40));
        }
    EXPECT_EQ (knobs, 1) << "a disabled knob and one naming no parameter get no component";
    auto& region = f.part ("facetest.region.meter");
    EXPECT_EQ (region.getBounds(), juce::Rectangle<int> (150, 151, 40, 40));
    // Both flags start true, so the check fails unless the call clears them.
    bool self = true, children = true;
    region.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    EXPECT_EQ (f.part ("box").getBounds(), juce::Rectangle<int> (250, 150, 100, 50));
}

TEST (GuitarFaceEditor, ChoiceTargetsStepWrapAndPick)
{
    Face f;
    struct Case
    {
        const char* target;
        float from, to;
    };
    // Pickup has four choices, so prev from 0 wraps to 3 and next from 3 wraps to 0. The suffix of
    // choice.2 is a zero-based index; "x" is no number, and that click must leave 1 in place.
    const Case cases[] = {
        { "facetest.parameter.pickup.prev", 0, 3 },     { "facetest.parameter.pickup.prev", 2, 1 },
        { "facetest.parameter.pickup.next", 3, 0 },     { "facetest.parameter.pickup.next", 1, 2 },
        { "facetest.parameter.pickup.choice.2", 0, 2 }, { "facetest.parameter.pickup.choice.x", 1, 1 },
    };
    for (const auto& c : cases)
    {
        f.set ("pickup", c.from);
        f.click (c.target);
        EXPECT_EQ (f.raw ("pickup"), c.to) << c.target << " from " << c.from;
    }
    EXPECT_TRUE (f.editor->setIds.contains ("pickup"));
    f.click ("facetest.button.library");
    EXPECT_EQ (f.editor->libraryClicks, 1) << "the product's own binding";
}

TEST (GuitarFaceEditor, ToggleTargetsWorkOnAnyKindAndChoiceIndexesOnlyOnChoices)
{
    Face f;
    f.set ("level", 5.0f);
    f.click ("facetest.parameter.level.choice.1");
    EXPECT_EQ (f.raw ("level"), 5.0f) << "a float has no choices: the target stays unbound";
    // The toggle works in plain units: 5 goes to 0, and 0 goes to 1, which is a tenth of the range
    // and not its top of 10.
    f.click ("facetest.parameter.level.control");
    EXPECT_EQ (f.raw ("level"), 0.0f);
    f.click ("facetest.parameter.level.control");
    EXPECT_EQ (f.raw ("level"), 1.0f);
    f.click ("facetest.parameter.power.foot");
    EXPECT_EQ (f.raw ("power"), 1.0f);
    f.click ("facetest.parameter.power.foot");
    EXPECT_EQ (f.raw ("power"), 0.0f);
    f.click ("facetest.parameter.missing.control"); // nothing to bind: no crash, nothing set
    EXPECT_EQ (f.editor->setIds, (juce::StringArray { "level", "level", "power", "power" }));
}

TEST (GuitarFaceEditor, AMenuChoiceSetsItsIndexOnlyWhileTheEditorLives)
{
    Face f;
    auto& menu = f.part ("facetest.parameter.pickup.menu");
    // Menu item numbers start at 1, because 0 stands for a dismissed menu, so item 3 is choice
    // index 2.
    ASSERT_TRUE (testing::chooseMenuItem (menu, 3));
    EXPECT_EQ (f.raw ("pickup"), 2.0f);
    ASSERT_TRUE (testing::chooseMenuItem (menu, 0)); // dismissed
    EXPECT_EQ (f.raw ("pickup"), 2.0f);

    // The var is taken while the menu still exists, as menu dangles after the reset. It holds a
    // counted reference, so the object can still be called afterwards, as a late menu result would
    // do.
    auto choice = menu.getProperties()["menuChoice"];
    f.editor.reset();
    // Item 1 would select index 0, so a pickup still at 2 shows that the late answer was dropped.
    const juce::var argument (1);
    choice.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (choice, &argument, 1));
    EXPECT_EQ (f.raw ("pickup"), 2.0f) << "the menu answered after its editor was gone";
}

TEST (GuitarFaceEditor, ConditionKeyListsEveryNameOnceAndAnUnansweredOneAsZero)
{
    Face f;
    f.set ("power", 1.0f);
    f.set ("pickup", 2.0f);
    // Layers first (power, ghost), then texts (pickup), then knob states (mode, which no parameter has).
    EXPECT_EQ (f.editor->conditionKey(), "power=1;ghost=0;pickup=2;mode=0;");
    EXPECT_EQ (f.editor->valueOf ("ghost"), 0);
    EXPECT_EQ (f.editor->valueOf ("level"), 5);

    // The unanswered names enter the repaint hash as −1: answering one as 0 moves the picture.
    int repaints = 0;
    f.editor->repaintWatch = [&] (juce::Rectangle<int>) { ++repaints; };
    f.editor->tick();
    repaints = 0;
    f.editor->tick();
    EXPECT_EQ (repaints, 0);
    f.editor->ghost = 0;
    EXPECT_EQ (f.editor->conditionKey(), "power=1;ghost=0;pickup=2;mode=0;") << "the same text";
    // The key writes both an unanswered name and a 0 as 0, while the hash keeps them apart. The
    // count is one because meter is 0, so no live region is repainted on top.
    f.editor->tick();
    EXPECT_EQ (repaints, 1) << "yet a new hash";
    f.set ("pickup", 1.0f);
    EXPECT_EQ (f.editor->conditionKey(), "power=1;ghost=0;pickup=1;mode=0;");
}

TEST (GuitarFaceEditor, TheTickRepaintsOnlyWhatMoved)
{
    Face f;
    std::vector<juce::Rectangle<int>> repainted;
    f.editor->repaintWatch = [&] (juce::Rectangle<int> area) { repainted.push_back (area); };
    const juce::Rectangle<int> whole (0, 0, 400, 300), meter (150, 150, 40, 40);

    f.editor->tick();
    EXPECT_EQ (repainted, (std::vector { whole })) << "the first frame";
    repainted.clear();
    for (int i = 0; i < 3; ++i)
        f.editor->tick();
    EXPECT_TRUE (repainted.empty()) << "an idle editor does not repaint";

    f.editor->meter = 7;
    f.editor->tick();
    f.editor->tick();
    EXPECT_EQ (repainted, (std::vector { meter })) << "a live region alone, once";
    repainted.clear();

    f.parameter ("level").setValueNotifyingHost (0.9f);
    // Level takes part in no condition, yet moving it still counts as a new state. The region
    // follows the whole face in the same tick because meter is still 7; on the first frame it was
    // 0 and added no area.
    f.editor->tick();
    EXPECT_EQ (repainted, (std::vector { whole, meter }))
        << "a new state repaints all and forgets the regions";
    repainted.clear();
    f.editor->productState = 3;
    f.editor->tick();
    EXPECT_EQ (repainted, (std::vector { whole, meter }));
}

TEST (GuitarFaceEditor, ReadoutsAreOfferedToTheProductWhileTheirConditionHolds)
{
    Face f;
    f.set ("pickup", 0.0f);
    (void) f.picture();
    EXPECT_EQ (f.editor->offeredReadouts, (juce::StringArray { "Level" }));
    f.set ("pickup", 3.0f);
    f.editor->offeredReadouts.clear();
    (void) f.picture();
    EXPECT_TRUE (f.editor->offeredReadouts.isEmpty());
}

TEST (GuitarFaceEditor, APageCoversTheComponentsInsideItsAreaAndTheCoverRegions)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> pages;
        std::vector<juce::Rectangle<int>> covers;
        juce::StringArray hidden;
    };
    // Without a page area the covers count for nothing, so even one over the whole face hides no
    // part. In the last case the cover { 240, 140, 20, 20 } merely overlaps the box's corner at
    // 250, 150 and still hides it, while for the page area the expectation asks for full
    // containment. The second cover has no width, and expectHidden makes no allowance for it.
    const Case cases[] = {
        { "no page area", {}, { { 0, 0, 400, 300 } }, {} },
        { "a zero-height area", { 0, 0, 400, 0 }, {}, {} },
        { "the targets' row",
          { 0, 90, 400, 40 },
          { { 240, 140, 20, 20 }, { 20, 20, 0, 40 } },
          { "facetest.parameter.pickup.prev", "facetest.parameter.level.control", "facetest.button.library",
            "box" } },
    };
    for (const auto& c : cases)
    {
        Face f (c.pages, c.covers);
        f.editor->pages().show (1);
        for (auto* child : f.editor->face().getChildren())
        {
            if (child->getComponentID().isEmpty())
                continue; // the page itself
            const bool expectHidden =
                c.pages.getWidth() > 0 && c.pages.getHeight() > 0 &&
                (c.pages.contains (child->getBounds()) || child->getComponentID() == "box");
            EXPECT_EQ (!child->isVisible(), expectHidden) << c.what << ": " << child->getComponentID();
        }
        for (const auto& id : c.hidden)
            EXPECT_FALSE (f.part (id).isVisible()) << c.what << ": " << id;
        f.editor->pages().show (0);
        for (auto* child : f.editor->face().getChildren())
        {
            const bool facePart = child->getComponentID().isNotEmpty();
            EXPECT_TRUE (!facePart || child->isVisible()) << c.what << ": " << child->getComponentID();
        }
    }
}

TEST (GuitarFaceEditor, AShownPageBlanksTheCoverRegionsAndLightsItsTab)
{
    testing::ScopedTheme theme (1);
    Face f ({ 150, 0, 250, 250 }, { { 100, 150, 30, 30 } });
    // The list is indexed by page, so the entry for page 0 is blank and page 1 has tab1.
    f.editor->tabIds = { "", "facetest.button.tab1" };
    const auto p = drawing::testing::paletteFor ("dark");
    // Point 40, 275 is the middle of tab1 and 115, 165 the middle of the cover region. Both lie
    // outside the page area, which starts at x 150 and ends at y 250, so the page component itself
    // cannot change them.
    auto image = f.picture();
    EXPECT_TRUE (testing::pixelMatches (image, 40, 275, p.panel));
    EXPECT_TRUE (testing::pixelMatches (image, 115, 165, p.base));

    f.editor->pages().show (1);
    image = f.picture();
    EXPECT_TRUE (testing::pixelMatches (image, 40, 275, pressedTab)) << "page 1's tab is drawn pressed";
    EXPECT_TRUE (testing::pixelMatches (image, 115, 165, drawing::pageBlankColour ("dark")));

    // Without a tab list the one tab's texts are lit in the value ink while any page shows.
    f.editor->tabIds = {};
    f.editor->tabId = "facetest.button.tab2";
    f.editor->pages().show (2);
    image = f.picture();
    EXPECT_GT (testing::pixelsNear (image, { 80, 265, 60, 16 }, tabInk, 40), 0);
    f.editor->pages().show (0);
    image = f.picture();
    EXPECT_EQ (testing::pixelsNear (image, { 80, 265, 60, 16 }, tabInk, 40), 0);
    EXPECT_TRUE (testing::pixelMatches (image, 115, 165, p.base));
}

TEST (GuitarFaceEditor, TheFaceScalesDownToFitButNeverBeyondItsDefault)
{
    facetest::FaceTestGuitar guitar;
    struct Case
    {
        int width, height;
        float scale;
        juce::Point<float> origin;
    };
    TestFaceEditor editor (guitar, {}, {}, 200);
    // The default scale is 200 / 400 = 0.5. At 200 × 100 the height decides: 100 / 300 is a third,
    // the face is 133.3 wide, and half of the spare 66.7 gives an origin of 33 in whole pixels. At
    // 1000 × 900 the scale stays at 0.5, so the 200 × 150 face is centred at (1000 − 200) / 2 =
    // 400 and (900 − 150) / 2 = 375.
    for (const auto c : { Case { 200, 150, 0.5f, { 0, 0 } }, Case { 200, 100, 1.0f / 3.0f, { 33, 0 } },
                          Case { 1000, 900, 0.5f, { 400, 375 } } })
    {
        editor.setBounds (0, 0, c.width, c.height);
        // setBounds calls resized only when the size changes, so the direct call covers a case
        // equal to the size the editor already has.
        editor.resized();
        const auto t = editor.face().getTransform();
        EXPECT_NEAR (t.mat00, c.scale, 1.0e-6f) << c.width << "x" << c.height;
        EXPECT_EQ (juce::Point<float> (t.mat02, t.mat12), c.origin) << c.width << "x" << c.height;
    }
}

TEST (GuitarFaceEditor, SetParameterValueIsOneGestureAndIgnoresMissingIds)
{
    Face f;
    testing::ParameterGestures gestures (f.guitar);
    f.editor->setParameterValue ("level", 12.0f);
    EXPECT_EQ (f.raw ("level"), 10.0f) << "clamped by the range";
    f.editor->setParameterValue ("nothing", 1.0f);
    EXPECT_EQ (f.editor->setIds, (juce::StringArray { "level" }));
    // The vectors hold parameter indexes, so one entry in each means a single begin and a single
    // end; the call with the missing id added neither.
    const auto index = f.parameter ("level").getParameterIndex();
    EXPECT_EQ (gestures.begun, std::vector<int> { index });
    EXPECT_EQ (gestures.ended, std::vector<int> { index });
}
} // namespace
} // namespace corvane::guitar
