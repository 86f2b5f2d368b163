/*
 * Installs one look-and-feel as the framework's default for as long as any editor needs it. Each
 * scope creates a Lifetime, which takes a shared reference to the module's Holder; the first
 * reference builds the Holder and the last one released puts the old default back. The scope also
 * connects a ThemeLink, so a changed stored theme recolours the shared object.
 */
#include "plugin/editor/LookAndFeelScope.h"

#include "design/app/SoftCache.h"
#include "plugin/editor/Appearance.h"

namespace corvane::plugin
{
struct LookAndFeelScope::Holder
{
    Holder()
        : previousDefault (&juce::LookAndFeel::getDefaultLookAndFeel())
        , lookAndFeel (std::make_unique<mirelo::CorvaneLookAndFeel>())
    {
        applyStoredAppearance();
        lookAndFeel->applyThemeColours();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    ~Holder()
    {
        // A default that someone else has installed since is left in place.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
            juce::LookAndFeel::setDefaultLookAndFeel (previousDefault.get());
        mirelo::soft::clearCache();
    }

    juce::WeakReference<juce::LookAndFeel> previousDefault;
    std::unique_ptr<mirelo::CorvaneLookAndFeel> lookAndFeel;
};

namespace
{
juce::SpinLock holderLock;
// Weak, so this variable alone never keeps the look-and-feel alive after the last editor.
std::weak_ptr<LookAndFeelScope::Holder> moduleHolder;

std::shared_ptr<LookAndFeelScope::Holder> obtainHolder()
{
    const juce::SpinLock::ScopedLockType lock (holderLock);
    if (auto existing = moduleHolder.lock())
        return existing;
    auto created = std::make_shared<LookAndFeelScope::Holder>();
    moduleHolder = created;
    return created;
}
} // namespace

LookAndFeelScope::Lifetime::Lifetime()
    : holder (obtainHolder())
{
}

LookAndFeelScope::Lifetime::~Lifetime() = default;

mirelo::CorvaneLookAndFeel& LookAndFeelScope::Lifetime::lookAndFeel() const
{
    return *holder->lookAndFeel;
}

LookAndFeelScope::LookAndFeelScope (juce::Component& editor)
    : lifetime (new Lifetime())
{
    auto* shared = &lifetime->lookAndFeel();
    link.emplace (editor, [shared] { shared->applyThemeColours(); });
    editor.getProperties().set ("corvaneLookAndFeelLifetime", juce::var (lifetime.get()));
    applyStoredAppearance();
    shared->applyThemeColours();
}

LookAndFeelScope::~LookAndFeelScope()
{
    // The link's callback holds a raw pointer to the look-and-feel, so its timer goes before the
    // reference.
    link.reset();
    lifetime = nullptr;
}
} // namespace corvane::plugin
