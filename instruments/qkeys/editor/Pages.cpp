/*
 * Sets up the FX page and the two header tabs, and decides what is hidden while a page is open. A
 * tab's click goes to the page stack, which reports the change through pageChanged; there the Face
 * hides the components the page covers, or shows them again for id 0. The hidden ones are
 * remembered in coveredByPage, so only what was hidden here comes back.
 */
#include "instrument/pages/FxRackPage.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"

namespace corvane::qkeys
{
namespace
{
using Page = plugin::FxRackPage;

juce::String percentText (float v)
{
    return juce::String (juce::roundToInt (v)) + "%";
}

juce::String millisecondsText (float v)
{
    return juce::String (juce::roundToInt (v)) + " ms";
}

// Values below 0.1 get a second decimal: 0.02 reads "0.02 Hz", where one decimal would show it as
// zero.
juce::String hertzText (float v)
{
    return juce::String (v, v < 0.1f ? 2 : 1) + " Hz";
}

/** A header tab's hit area: draws nothing, the face paints the tab. */
class TabHit : public juce::Button
{
public:
    explicit TabHit (const juce::String& name)
        : juce::Button (name)
    {
        setTitle (name);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setComponentID ("qkeys.tab." + name.toLowerCase());
    }
    void paintButton (juce::Graphics&, bool, bool) override {}
};
} // namespace

plugin::FxRackPage::Description Editor::Face::fxRackDescription()
{
    Page::Description d;
    d.nativeBody = { 178, 52, 717, 435 };
    d.title = "FX rack";
    d.globalTitle = "Global";
    d.initialStage = 0;
    d.showPowerInSummary = true;
    d.stacked = true;
    d.rowHeight = 91.0f;
    // The formatter is a plain function pointer, so a lambda with captures cannot be passed as
    // text.
    const auto knob = [] (const char* label, const char* id, juce::String (*text) (float)) {
        return Page::Knob { label, id, text };
    };
    d.rows = {
        Page::makeStage ("Space", "fx.space.enabled", {},
                         { knob ("Pre-delay", "fx.space.preDelay", millisecondsText),
                           knob ("Size", "fx.space.size", percentText),
                           knob ("Damping", "fx.space.damping", percentText),
                           knob ("Mix", "fx.space.mix", percentText) }),
        Page::makeStage ("Delay", "fx.delay.enabled", {},
                         { knob ("Time", "fx.delay.time", millisecondsText),
                           knob ("Feedback", "fx.delay.feedback", percentText),
                           knob ("Mix", "fx.delay.mix", percentText) }),
        Page::makeStage (
            "Motion", "fx.motion.enabled", {},
            { knob ("Rate", "fx.motion.rate", hertzText), knob ("Depth", "fx.motion.depth", percentText),
              knob ("Spread", "fx.motion.spread", percentText), knob ("Mix", "fx.motion.mix", percentText) }),
        Page::makeStage ("Comp", "fx.comp.enabled", {},
                         { knob ("Amount", "fx.comp.amount", percentText),
                           knob ("Attack", "fx.comp.attack", millisecondsText),
                           knob ("Release", "fx.comp.release", millisecondsText),
                           knob ("Mix", "fx.comp.mix", percentText) }),
    };
    return d;
}

// A child counts as covered only if its bounds lie wholly inside the page area; one that merely
// overlaps it stays visible.
std::vector<juce::Component*> Editor::Face::coveredComponents()
{
    std::vector<juce::Component*> covered;
    const auto area = pageArea();
    for (auto* child : getChildren())
    {
        auto isPage = false;
        // Pages are children of the Face as well and must be left out, or an open page would be
        // hidden with the rest. An entry whose page is still null matches no child.
        for (auto& [id, entry] : pageStack.pages)
            isPage = isPage || entry.page.get() == child;
        if (!isPage && area.contains (child->getBounds()))
            covered.push_back (child);
    }
    return covered;
}

void Editor::Face::hideCoveredComponents()
{
    // The check reads the stack's current page, so the stack must have updated it before
    // pageChanged runs.
    if (pageStack.current == 0)
        return;
    // Components already hidden are skipped. A repeated call therefore adds no duplicates, and a
    // component hidden for another reason is not shown when the page closes.
    for (auto* c : coveredComponents())
        if (c->isVisible())
        {
            c->setVisible (false);
            coveredByPage.emplace_back (c);
        }
}

void Editor::Face::registerPages()
{
    // The page is built by this factory, not here. Id 0 gets no factory because it stands for the
    // Face without a page.
    pageStack.pages[4].factory = [this]() -> std::unique_ptr<juce::Component>
    { return std::make_unique<plugin::FxRackPage> (processor.parameterState(), fxRackDescription()); };
    pageStack.pageChanged = [this] (int id)
    {
        if (id != 0)
            hideCoveredComponents();
        else
        {
            for (auto& c : coveredByPage)
                if (c != nullptr)
                    c->setVisible (true);
            // Emptied so that the next page opened starts a new record.
            coveredByPage.clear();
        }
        repaint();
    };
    // Both tuples must have the same type; the names become const char* despite their different
    // lengths.
    for (const auto& [name, bounds, page] :
         { std::tuple { "Library", juce::Rectangle<int> (916, 59, 76, 35), 0 },
           std::tuple { "FX", juce::Rectangle<int> (1213, 59, 39, 35), 4 } })
    {
        auto tab = std::make_unique<TabHit> (name);
        tab->setBounds (bounds);
        // A structured binding cannot be captured by name in C++17, so its value is copied into
        // target.
        tab->onClick = [this, target = page] { pageStack.show (target); };
        addAndMakeVisible (*tab);
        tabHits.push_back (std::move (tab));
    }
    // This list holds only the children present now, so it is taken last. hideCoveredComponents
    // gathers its own list anew on each call.
    pageStack.setCoveredComponents (coveredComponents());
}
} // namespace corvane::qkeys
