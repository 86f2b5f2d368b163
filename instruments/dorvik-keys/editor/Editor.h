#pragma once

#include "instrument/melodic/Editor.h"
#include "instruments/dorvik-keys/editor/Widgets.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledParameterAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"
#include "plugin/presets/CompareSlots.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::keys
{
class Processor;

/** The Dorvik Keys editor: one face laid out in a fixed design space and scaled as a whole, with
    the preset header, the macro dials, the voicing modes, two layer rows, the keyboard and wheels,
    and three overlays shown one at a time (pack browser, settings, help). Message thread. */
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** One pack the browser can list. */
    struct PackEntry
    {
        juce::String path, name, category;
    };

    explicit Editor (Processor& owner);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    bool keyStateChanged (bool isKeyDown) override;

    /** The transform that makes the design card cover a width × height window, centred. */
    static juce::AffineTransform cardTransform (float width, float height);

    void showBrowser (bool show);
    void showSettings (bool show);
    void showHelp (bool show);
    void chooseHeaderCategory (int index);
    void updateModeButtons();
    void refreshPresetBox();

    // The pack browser.
    static void addPackIfUsable (std::vector<PackEntry>& list, const juce::File& folder);
    static int countLayers (const juce::var& sources);
    /** A folder's pack identity: the manifest's non-empty "id", else the folder's name. */
    static juce::String packKey (const juce::File& folder);
    static juce::StringArray normaliseFavourites (const juce::StringArray& entries);
    void refreshPackState();
    void refreshPackChoices();
    void toggleCategoryFilter (int index);
    bool loadPack (const juce::String& path);
    void unloadPack();
    void openPackChooser();
    juce::StringArray loadFavouritePacks();
    void toggleFavouritePack();
    void readLayerPeaks();
    void applyKeyboardSpan();

    /** The folder chooser openPackChooser uses; the system dialog unless a test replaces it. */
    std::function<std::unique_ptr<melodic::PackFolderChooser>()> makeChooser =
        melodic::makeSystemFolderChooser;

    /** One step of the 20 Hz timer, for tests that do not wait for it. */
    void tick() { timerCallback(); }
    /** How often the layout ran, the face backdrop was drawn and the editor painted; tests read them. */
    int layoutPasses = 0;
    int backdropRenders = 0;
    int paintPasses = 0;

private:
    /** Shows one overlay (or hides it), hiding the other two; true when it went modal. */
    bool showOverlay (pilot::Panel& shown, bool show, bool takeFocus);
    friend struct EditorAccess;

    void timerCallback() override;
    void place (juce::Component& component, const juce::String& id);
    void layOut();
    void paintFace (juce::Graphics& g);
    void paintLayerRow (juce::Graphics& g, int row, bool overlay);
    void paintOverlayTexts (juce::Graphics& g, int panel);
    juce::String layerPanelKey (int layer) const;

    juce::String lastFavouritePackPath, currentPackKey;
    juce::Image backdrop;
    juce::String backdropKey;

    Processor& processor;

    juce::Component design, header, presetRegion, hero, artLeft, artRight, signature;
    pilot::Keyboard keyboard;
    pilot::Panel browserPanel { false }, settingsPanel { false }, helpPanel { false };
    std::array<pilot::Panel, 2> layerPanels { pilot::Panel { true }, pilot::Panel { true } };

    juce::TextEditor searchField;
    juce::ComboBox packSelect, spanSelect;
    juce::Label statusLabel;

    pilot::Button openButton { "Open pack..." }, unloadButton { "Unload" }, browserCloseButton { "Close" },
        presetBox { {} }, favouriteButton { "Favourite" }, settingsButton { "Settings" },
        helpButton { "Help" }, settingsCloseButton { "Close" }, helpCloseButton { "Close" },
        compareButton { "A" }, packFavouriteButton { "Favourite pack" };

    std::unique_ptr<presets::CompareSlots> compareState;

    pilot::Button previousButton { {} }, nextButton { {} };
    std::array<pilot::Button, 4> headerCategoryButtons { pilot::Button { "Pads" }, pilot::Button { "Keys" },
                                                         pilot::Button { "Textures" },
                                                         pilot::Button { "More" } };
    std::array<pilot::Button, 4> layerNavButtons { pilot::Button { {} }, pilot::Button { {} },
                                                   pilot::Button { {} }, pilot::Button { {} } };

    std::array<juce::ToggleButton, 2> layerSwitches { juce::ToggleButton { "Layer A" },
                                                      juce::ToggleButton { "Layer B" } };
    std::array<kit::ControlSlider, 2> layerSliders;

    kit::ControlSlider outputSlider, blendSlider, pitchWheel, modWheel;

    std::array<pilot::Button, 3> modeButtons { pilot::Button { "Acoustic" }, pilot::Button { "Electric" },
                                               pilot::Button { "Hybrid" } };

    std::vector<std::unique_ptr<pilot::Macro>> macros;

    std::array<kit::PolledSliderAttachmentPtr, 2> layerSliderAttachments;
    std::array<std::unique_ptr<kit::PolledButtonAttachment>, 2> layerSwitchAttachments;
    kit::PolledSliderAttachmentPtr outputAttachment, blendAttachment;
    std::unique_ptr<kit::PolledParameterAttachment> modeAttachment;

    std::vector<std::unique_ptr<pilot::Button>> categoryButtons;

    std::vector<PackEntry> packs;
    std::vector<int> filteredPacks;

    std::unique_ptr<melodic::PackFolderChooser> fileChooser;

    juce::String packPath, status { "No instrument loaded" };
    std::vector<std::string> sources;
    std::uint64_t generation = 0;
    juce::String packName;

    int categoryFilter = -1;
    std::int64_t lastGeneration = -1;
    bool insideOwnResize = false, constructed = false;
    bool suppressPackChoice = false, updatingModeButtons = false, pitchHeldByMouse = false,
         pitchTouched = false;
    juce::uint32 pitchTouchedAt = 0;

    std::array<juce::Image, 4> sideArt;
    std::array<float, 2> lastLevel { 0.0f, 0.0f };
    std::array<std::vector<float>, 2> layerPeaks;

    pilot::LookAndFeel lookAndFeel;
    kit::TooltipWindow tooltipWindow { this, 500 };
    plugin::LookAndFeelScope lookAndFeelScope { *this };
    plugin::EditorSize editorSize;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Editor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::keys
