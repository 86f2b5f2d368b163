/*
 * Builds the desktop window around a plug-in's editor and keeps their sizes in step. The
 * constructor creates the editor, takes its size, sets the resize limits from it and only then
 * attaches the size follower and shows the window. The destructor undoes this in an order that
 * matters, because the follower, the constrainer and the key forwarder are each tied to something
 * else by plain pointers or references. The window holds a share of the device, so the plug-in
 * instance outlives its editor.
 */
#include "app/views/plugin/PluginEditorWindow.h"

#include "app/engine/hosting/HostedDevice.h"
#include "app/views/common/AppIcon.h"
#include "design/tokens/Palette.h"

#include <exception>

namespace mirelo
{
namespace
{
// Never returns null: a plug-in without an editor, one that returns none and one that throws all
// end at the generic parameter editor. The caller takes ownership.
juce::AudioProcessorEditor* createEditor (juce::AudioPluginInstance& instance)
{
    try
    {
        if (instance.hasEditor())
            if (auto* editor = instance.createEditorIfNeeded())
                return editor;
    }
    catch (const std::exception& error)
    {
        juce::Logger::writeToLog ("plugin editor failed (" + instance.getName() + "): " + error.what());
    }
    catch (...)
    {
        juce::Logger::writeToLog ("plugin editor failed (" + instance.getName() + ")");
    }
    return new juce::GenericAudioProcessorEditor (instance);
}

// Each limit the editor sets itself wins; otherwise one is derived from the current size. An 800
// by 600 editor without limits gets a minimum of 320 by 240 and keeps its 4:3 ratio, while one 300
// wide gets 160, since two fifths would be only 120. A height of 0 or 1 divides by 1.
void applyEditorLimits (juce::ComponentBoundsConstrainer& limits, int w, int h,
                        const juce::ComponentBoundsConstrainer* own)
{
    limits.setMinimumWidth (own != nullptr && own->getMinimumWidth() > 1 ? own->getMinimumWidth()
                                                                         : juce::jmax (160, 2 * w / 5));
    limits.setMinimumHeight (own != nullptr && own->getMinimumHeight() > 1 ? own->getMinimumHeight()
                                                                           : juce::jmax (120, 2 * h / 5));
    limits.setMaximumWidth (own != nullptr && own->getMaximumWidth() < 100000 ? own->getMaximumWidth()
                                                                              : 100000);
    limits.setMaximumHeight (own != nullptr && own->getMaximumHeight() < 100000 ? own->getMaximumHeight()
                                                                                : 100000);
    limits.setFixedAspectRatio (own != nullptr && own->getFixedAspectRatio() > 0.0
                                    ? own->getFixedAspectRatio()
                                    : (double) w / (double) (h <= 1 ? 1 : h));
}
} // namespace

PluginEditorWindow::EditorSizeFollower::EditorSizeFollower (juce::ResizableWindow& owner,
                                                            juce::Component& content)
    : window (&owner)
    , editor (&content)
{
}

void PluginEditorWindow::EditorSizeFollower::componentMovedOrResized (juce::Component& component, bool,
                                                                      bool wasResized)
{
    if (!wasResized || updating)
        return;
    // Resizing the window lays out its content again, which calls back here; the flag ends that
    // loop after one pass.
    updating = true;
    // The content is compared first, so a component that is no longer the window's content cannot
    // resize it.
    if (&component == window->getContentComponent() &&
        (component.getWidth() != window->getWidth() || component.getHeight() != window->getHeight()))
        window->setContentComponentSize (component.getWidth(), component.getHeight());
    updating = false;
}

std::unique_ptr<PluginEditorWindow> PluginEditorWindow::create (std::shared_ptr<HostedDevice> device,
                                                                const juce::String& title,
                                                                const juce::String& windowKey)
{
    // The constructor uses the device without checking it, so null has to be turned away here.
    if (device == nullptr)
        return nullptr;
    return std::unique_ptr<PluginEditorWindow> (
        new PluginEditorWindow (std::move (device), title, windowKey));
}

juce::String PluginEditorWindow::windowTitle (HostedDevice* device, const juce::String& title)
{
    if (title.isNotEmpty())
        return title;
    if (device != nullptr)
        return device->getPlugin().getName();
    return "Plugin";
}

// The base class is initialised before the members, so the title is read from hosted before it is
// moved into device.
PluginEditorWindow::PluginEditorWindow (std::shared_ptr<HostedDevice> hosted, const juce::String& title,
                                        const juce::String& key)
    : juce::DocumentWindow (windowTitle (hosted.get(), title), palette::panel,
                            juce::DocumentWindow::closeButton, true)
    , device (std::move (hosted))
    , windowKey (key)
{
    setUsingNativeTitleBar (true);
    auto& instance = device->getPlugin();
    auto* editor = createEditor (instance);
    // Hands the editor over to the window and makes the window fit it; the limits below read that
    // fitted size.
    setContentOwned (editor, true);

    if (editor->isResizable())
    {
        applyEditorLimits (constrainer, getWidth(), getHeight(), editor->getConstrainer());
        setConstrainer (&constrainer);
        setResizable (true, false);
    }
    else
    {
        setResizable (false, false);
    }
    setBackgroundColour (palette::background);

    // Attached after the first fit, so the follower hears only later changes of size.
    auto follower = std::make_unique<EditorSizeFollower> (*this, *editor);
    editor->addComponentListener (follower.get());
    if (sizeFollower != nullptr && sizeFollower->editor != nullptr)
        sizeFollower->editor->removeComponentListener (sizeFollower.get());
    sizeFollower = std::move (follower);

    setAlwaysOnTop (true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    setAppWindowIcon (*this);
}

PluginEditorWindow::~PluginEditorWindow()
{
    // The follower's editor pointer is a plain one, so it must be detached while the editor still
    // exists.
    if (sizeFollower != nullptr && sizeFollower->editor != nullptr)
        sizeFollower->editor->removeComponentListener (sizeFollower.get());
    sizeFollower.reset();
    // Deletes the editor while device still keeps its plug-in instance alive.
    clearContentComponent();
    // The forwarder refers to this window, so it goes before the window base classes are torn
    // down.
    keyForwarder.reset();
    // The constrainer is a member and is destroyed before the base class that points to it.
    setConstrainer (nullptr);
}

void PluginEditorWindow::installKeyForwarder (PluginKeyForwarder::Callback first,
                                              PluginKeyForwarder::Callback second)
{
    // The old forwarder is kept until the new one has registered, so the window stays registered
    // throughout and, on Windows, the shared hook is not removed and set again.
    auto previous = std::move (keyForwarder);
    keyForwarder = std::make_unique<PluginKeyForwarder> (*this, std::move (first), std::move (second));
    previous.reset();
}

// The window neither hides nor deletes itself here; without a callback the button does nothing.
void PluginEditorWindow::closeButtonPressed()
{
    if (onCloseRequested != nullptr)
        onCloseRequested();
}
} // namespace mirelo
