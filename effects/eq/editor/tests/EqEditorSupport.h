#pragma once

#include "effects/eq/EqProcessor.h"
#include "effects/eq/editor/EqEditor.h"
#include "effects/eq/tests/EqProcessorSupport.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::eq::testing
{
/** A prepared processor and, once opened, its editor; the clipboard is a string of the fixture. */
struct OpenEq
{
    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::String clipboard;

    OpenEq() { processor.prepareToPlay (48000.0, 512); }

    Editor& open()
    {
        editor = std::make_unique<Editor> (processor);
        editor->putOnClipboard = [this] (const juce::String& text) { clipboard = text; };
        editor->readClipboard = [this] { return clipboard; };
        return *editor;
    }

    float plain (const juce::String& id) const
    {
        const auto* p = processor.parameterState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    juce::Button& button (const juce::String& titleOrText)
    {
        for (auto* child : editor->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child))
                if (b->getTitle() == titleOrText || b->getButtonText() == titleOrText)
                    return *b;
        ADD_FAILURE() << "no button " << titleOrText;
        throw std::runtime_error ("missing button");
    }

    void click (const juce::String& titleOrText)
    {
        auto& b = button (titleOrText);
        corvane::testing::click (b, b.getLocalBounds().getCentre().toFloat());
    }

    /** The editor painted at its size in the current theme. */
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }

    /** The index of the library entry of that name, -1 for none. */
    int entryNamed (const juce::String& name)
    {
        const auto& entries = editor->presetLibrary().entries;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return (int) i;
        return -1;
    }
};
} // namespace corvane::eq::testing
