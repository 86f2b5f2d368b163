#pragma once

#include "design/app/CorvaneLookAndFeel.h"
#include "plugin/editor/ThemeLink.h"

#include <memory>
#include <optional>

namespace corvane::plugin
{
/** Held by every plug-in editor: while at least one editor of the module is open, one shared
    CorvaneLookAndFeel is the framework's default, themed from the appearance settings file and
    kept in step with it by the editor's ThemeLink. Message thread. */
class LookAndFeelScope
{
public:
    /** The module's look-and-feel and the default it replaced; one exists while any Lifetime
        refers to it. */
    struct Holder;

    /** Keeps the module's holder alive; the scope holds one reference and the editor's
        "corvaneLookAndFeelLifetime" property another, so the look-and-feel outlives the scope
        until the editor component itself goes. */
    class Lifetime : public juce::ReferenceCountedObject
    {
    public:
        Lifetime();
        ~Lifetime() override;

        mirelo::CorvaneLookAndFeel& lookAndFeel() const;

    private:
        std::shared_ptr<Holder> holder;
    };

    explicit LookAndFeelScope (juce::Component& editor);
    ~LookAndFeelScope();

    mirelo::CorvaneLookAndFeel& lookAndFeel() const { return lifetime->lookAndFeel(); }
    ThemeLink& themeLink() { return *link; }

    LookAndFeelScope (const LookAndFeelScope&) = delete;
    LookAndFeelScope& operator= (const LookAndFeelScope&) = delete;

private:
    juce::ReferenceCountedObjectPtr<Lifetime> lifetime;
    std::optional<ThemeLink> link;
};
} // namespace corvane::plugin
