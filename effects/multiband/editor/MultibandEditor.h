/*
 * Holds the component tree of the four-band editor in one class, with a private timer as its
 * clock. Each band's controls sit in owning pointers grouped in Band, and the accessors hand out
 * references into these members, so such a reference must not outlive the editor. The processor is
 * held by reference and has to outlive the editor too. Member order matters, because C++ destroys
 * members from last to first: bands, plots and panels go first, then the capture, the
 * look-and-feel scope and last the look.
 */
#pragma once

#include "design/kit/LookAndFeel.h"
#include "effects/multiband/MultibandProcessor.h"
#include "effects/multiband/editor/DrawingItems.h"
#include "effects/multiband/editor/DrawingPlot.h"
#include "effects/multiband/editor/SpectrumCapture.h"
#include "effects/multiband/mbui/Widgets.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <array>
#include <memory>
#include <optional>

namespace corvane::multiband
{
/** The Multiband editor, built in code on a 1536 × 1024 design surface scaled uniformly into the
    window (never above 0.68359375): header, crossover display, meters, four band strips, the
    selected band's detail panel and the global controls. Polls the processor at 20 Hz and repaints
    only what changed. Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;
    static constexpr int designWidth = 1536, designHeight = 1024;
    // Ties the two sizes together: 1536 × 0.68359375 = 1050 and 1024 × 0.68359375 = 700, so the
    // default window shows the surface at exactly this scale. Change the sizes and this limit
    // together.
    static constexpr float largestScale = 0.68359375f;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    void selectBand (int band);
    /** One refresh tick. */
    void refreshBands();
    void loadLogo();
    plugin::MenuWithAnswer appearanceMenu();

    // Owns one band's components. Every pointer starts null, and the unique pointers rule out
    // copying, so code passes a Band by reference.
    struct Band
    {
        std::unique_ptr<mbui::Panel> strip, detail;
        std::array<std::unique_ptr<mbui::Panel>, 4> sections; // compressor, sidechain, reduction, curve
        std::unique_ptr<DrawingBandButton> select;
        std::unique_ptr<mbui::Toggle> solo, headerSolo, bypass, sidechain;
        std::unique_ptr<DrawingGainBar> gainBar;
        std::array<std::unique_ptr<mbui::FloatControl>, 10> controls;
        std::unique_ptr<mbui::Choice> detector, filter;
        std::unique_ptr<juce::ComboBox> character;
        std::unique_ptr<kit::PolledComboBoxAttachment> characterAttachment;
        std::unique_ptr<DrawingCaption> characterCaption;
        std::array<std::unique_ptr<DrawingPlot>, 3> displays; // history, transfer, key filter
    };

    float surfaceScale() const noexcept { return scale; }
    juce::Component& surface() noexcept { return face; }
    // Unchecked: index must be 0 to 3.
    Band& band (int index) noexcept { return bands[(size_t) index]; }
    // Dereferences an owning pointer, as several accessors below do, so the component must already
    // have been created.
    DrawingPlot& mainPlot() noexcept { return *plot; }
    DrawingMeters& globalMeters() noexcept { return *globalMeter; }
    DrawingMeters& bandMeters() noexcept { return *bandMeter; }
    mbui::Panel& bandMetersPanel() noexcept { return *bandMeterPanel; }
    juce::ComboBox& listenBox() noexcept { return listen; }
    mbui::ActionButton& resetButton() noexcept { return reset; }
    mbui::ActionButton& settingsButton() noexcept { return settings; }
    mbui::Toggle& autoMakeupToggle() noexcept { return *autoMakeup; }
    mbui::Choice& sidechainChoice() noexcept { return *sidechainSource; }
    // Unchecked: index must be 0 to 2, as four bands have three splits between them.
    mbui::SplitHandle& splitHandle (int index) noexcept { return *handles[(size_t) index]; }
    SpectrumCapture& spectrumCapture() noexcept { return capture; }
    DrawingFooter& footerComponent() noexcept { return footer; }
    // Hands out the owning array itself, so a caller can meet null entries and could replace a
    // control.
    std::array<std::unique_ptr<mbui::FloatControl>, 3>& globalControls() noexcept { return globals; }
    std::uint32_t ticks() const noexcept { return tick; }

private:
    void timerCallback() override;
    void clearListen();
    void listenChanged();
    void layOutFractional (juce::Component& c, float x, float y, float w, float h);

    Processor& processor;
    bool ready = false;
    std::uint32_t tick = 0;
    MultibandSettings shown;
    kit::LookAndFeel look;
    // Declared after the look, so the scope ends before the look is destroyed.
    std::optional<plugin::LookAndFeelScope> lookScope;
    // Claims its ring for as long as the editor lives; a second capture on the same ring stays
    // idle meanwhile.
    SpectrumCapture capture;
    juce::Component face, header, strips;
    DrawingFooter footer;
    mbui::FieldLook fieldLook;
    std::unique_ptr<mbui::Choice> sidechainSource, detection, processing;
    std::unique_ptr<mbui::Toggle> power, link, autoMakeup;
    juce::ComboBox listen;
    mbui::ActionButton reset, settings;
    std::unique_ptr<mbui::Panel> crossoverPanel, globalMeterPanel, bandMeterPanel, globalPanel;
    std::unique_ptr<DrawingPlot> plot;
    std::unique_ptr<DrawingMeters> globalMeter, bandMeter;
    std::array<std::unique_ptr<mbui::SplitHandle>, 3> handles;
    std::array<Band, 4> bands;
    std::array<std::unique_ptr<mbui::FloatControl>, 3> globals;
    std::unique_ptr<juce::Drawable> logo;
    // Declared after the components, so the tooltip window and the size helper are destroyed while
    // those still exist.
    std::optional<kit::TooltipWindow> tooltips;
    std::optional<plugin::EditorSize> size;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

/** The editor that the component is, else null. */
Editor* editorFromComponent (juce::Component* component);
} // namespace corvane::multiband
