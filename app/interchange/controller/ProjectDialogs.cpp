/*
 * Shows the project's dialogs through JUCE and hands each answer back through a callback, so a
 * call returns before the user has decided. JUCE numbers the pressed button from 1 and keeps 0 for
 * a special case, and both box functions turn that into an index from 0 before the caller sees it.
 * Alert windows run on their own once shown, while the file chooser is held by the dialogs object
 * until the next one replaces it.
 */
#include "app/interchange/controller/ProjectDialogs.h"

namespace mirelo
{
void ProjectDialogs::askText (juce::Component* parent, const juce::String& title,
                              const juce::String& initialText, const juce::StringArray& buttons,
                              std::function<void (int, const juce::String&)> onButton)
{
    auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, parent);
    window->addTextEditor ("value", initialText);
    // Results 1, 2, ... for the buttons in order; 0 is the box closed without a choice.
    for (int i = 0; i < buttons.size(); ++i)
        window->addButton (buttons[i], i + 1);
    const int count = buttons.size();
    // The window deletes itself when dismissed, so the callback holds a pointer that turns null
    // rather than a raw one. Should the window be gone already, the text arrives empty.
    juce::Component::SafePointer<juce::AlertWindow> safe (window);
    window->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [safe, count, onButton = std::move (onButton)] (int result)
            {
                const auto text = safe != nullptr ? safe->getTextEditorContents ("value") : juce::String();
                // With three buttons, result 2 gives index 1, and result 0 gives index 2, the last
                // button.
                if (onButton != nullptr)
                    onButton (result >= 1 && result <= count ? result - 1 : count - 1, text);
            }),
        true);
}

void JuceProjectDialogs::showMessageBox (juce::Component* parent, Icon icon, const juce::String& title,
                                         const juce::String& text, const juce::StringArray& buttons,
                                         std::function<void (int)> onButton)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (icon == Icon::question      ? juce::MessageBoxIconType::QuestionIcon
                                      : icon == Icon::information ? juce::MessageBoxIconType::InfoIcon
                                                                  : juce::MessageBoxIconType::WarningIcon)
                       .withTitle (title)
                       .withMessage (text)
                       .withAssociatedComponent (parent);
    for (auto& button : buttons)
        options = options.withButton (button);

    // JUCE 7's alert windows return 1, 2, ... for the leading buttons and 0 for the last one (the
    // one Escape and closing the box press); turn that into the button's index.
    const int count = buttons.size();
    juce::AlertWindow::showAsync (options,
                                  [count, onButton = std::move (onButton)] (int result)
                                  {
                                      if (onButton == nullptr)
                                          return;
                                      // With three buttons, results 1, 2 and 0 become indices 0, 1
                                      // and 2.
                                      const int index =
                                          (result >= 1 && result < count) ? result - 1 : count - 1;
                                      // An empty button list makes the index -1, which is raised
                                      // to 0 here.
                                      onButton (juce::jmax (0, index));
                                  });
}

void JuceProjectDialogs::chooseFile (const FileChooserRequest& request,
                                     std::function<void (juce::File)> onResult)
{
    // Kept in a member because the chooser must outlive this call; destroying it would close the
    // dialog before an answer arrives.
    chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns, true,
                                                   false, nullptr);
    auto flags =
        juce::FileBrowserComponent::canSelectFiles |
        (request.saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode);
    if (request.warnOverwrite)
        flags |= juce::FileBrowserComponent::warnAboutOverwriting;

    // onResult is called without a null check, so it must hold a function.
    chooser->launchAsync (flags, [onResult = std::move (onResult)] (const juce::FileChooser& fc)
                          { onResult (fc.getResult()); });
}
} // namespace mirelo
