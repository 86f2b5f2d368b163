#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace mirelo
{
class PianoRollView;

/** The row above a piano roll: view tabs (only "Piano Roll" and "Velocity" act) and the tool
    buttons for drawing, selecting, erasing, zooming, the more menu and opening the editor.
    Message thread. */
class AppPianoTabs : public juce::Component
{
public:
    /** A view tab (toolIndex -1) or a tool button drawn as an icon. */
    class Tab : public juce::TextButton
    {
    public:
        Tab (const juce::String& buttonText, int toolIndex);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        const int toolIndex;
    };

    /** What the more menu was opened for; its choices act only while this still holds. */
    struct MenuContext
    {
        juce::int64 generation = 0;
        juce::String patternId, channelId;
    };

    static constexpr int viewTabCount = 6;
    static constexpr int toolCount = 7;

    std::function<void()> onImportMidi, onExportMidi;

    explicit AppPianoTabs (PianoRollView& pianoRoll);
    ~AppPianoTabs() override;

    void resized() override;

    /** The more menu's items: fit, quantise, and the MIDI entries enabled by their callbacks. */
    juce::PopupMenu buildMoreMenu() const;
    MenuContext currentMenuContext() const;
    void handleMoreChoice (int itemId, const MenuContext& openedFor);

    Tab& getViewTab (int index) noexcept { return *viewTabs[(size_t) index]; }
    Tab& getTool (int index) noexcept { return *tools[(size_t) index]; }

private:
    void viewTabClicked (int index);
    void toolClicked (int index);
    void zoomBy (double factor);

    PianoRollView& pianoRoll;
    std::array<std::unique_ptr<Tab>, viewTabCount> viewTabs;
    std::array<std::unique_ptr<Tab>, toolCount> tools;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AppPianoTabs)
    JUCE_DECLARE_NON_COPYABLE (AppPianoTabs)
};

/** Pops up the tabs' more menu at its tool button; the choice is answered by the tabs while
    they exist. */
void showEditorMoreMenu (AppPianoTabs& tabs);
} // namespace mirelo
