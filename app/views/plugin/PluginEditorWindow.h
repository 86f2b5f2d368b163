#pragma once

#include "app/views/plugin/PluginKeyForwarder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace mirelo
{
class HostedDevice;

/** The top-level window showing a hosted plug-in's editor (or the generic parameter editor),
    following the editor's size and its limits. The owner hides and deletes it. Message thread. */
class PluginEditorWindow : public juce::DocumentWindow
{
public:
    /** Keeps the window's content size equal to the editor's when the editor resizes itself. */
    class EditorSizeFollower : public juce::ComponentListener
    {
    public:
        EditorSizeFollower (juce::ResizableWindow& window, juce::Component& editor);
        void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

        juce::ResizableWindow* window;
        juce::Component* editor;
        bool updating = false;
    };

    /** A window for a device that holds a loaded plug-in instance; null for any other, since
        there is no instance to ask for an editor. */
    static std::unique_ptr<PluginEditorWindow>
    create (std::shared_ptr<HostedDevice> device, const juce::String& title, const juce::String& windowKey);

    /** The title shown: the given one, else the instance's name, else "Plugin". */
    static juce::String windowTitle (HostedDevice* device, const juce::String& title);

    ~PluginEditorWindow() override;

    void installKeyForwarder (PluginKeyForwarder::Callback first, PluginKeyForwarder::Callback second);
    void closeButtonPressed() override;

    std::function<void()> onCloseRequested;

    const std::shared_ptr<HostedDevice>& getDevice() const noexcept { return device; }
    const juce::String& getWindowKey() const noexcept { return windowKey; }
    juce::ComponentBoundsConstrainer& getWindowConstrainer() noexcept { return constrainer; }
    PluginKeyForwarder* getKeyForwarder() const noexcept { return keyForwarder.get(); }

private:
    PluginEditorWindow (std::shared_ptr<HostedDevice> device, const juce::String& title,
                        const juce::String& windowKey);

    std::shared_ptr<HostedDevice> device;
    std::unique_ptr<EditorSizeFollower> sizeFollower;
    juce::ComponentBoundsConstrainer constrainer;
    juce::String windowKey;
    std::unique_ptr<PluginKeyForwarder> keyForwarder;

    JUCE_DECLARE_NON_COPYABLE (PluginEditorWindow)
};
} // namespace mirelo
