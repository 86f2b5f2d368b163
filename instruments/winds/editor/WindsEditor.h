#pragma once

#include "instrument/orchestral/Editor.h"

#include <memory>
#include <optional>

namespace corvane::winds
{
class Processor;

/** The qWinds face "winds.face", parsed once per module. */
const drawing::Scene& windsScene();

/** The orchestral keyboard and wheels as the qWinds face uses them. */
using Keyboard = orchestral::Keyboard;
using Wheel = orchestral::Wheel;

/** What a click on one of the face's targets does, by the qWinds rules tried in order; none for a
    target without an action. */
std::optional<orchestral::TargetRule> windsRule (const juce::String& key, const juce::String& id,
                                                 const juce::String& label);

/** The scene ids of the recent-preset rows in scene order: a row's position is its index in the
    processor's recent list. Filled while the editor wires its targets. */
using RecentRows = std::shared_ptr<juce::StringArray>;

/** The orchestral editor's qWinds constants over the processor: scene, rules, keyboard, corner art,
    recent rows and the "Space" rack page. */
orchestral::EditorConstants windsConstants (Processor& processor, RecentRows rows);

/** The qWinds editor: the orchestral editor filled with the qWinds face and tables. */
class Editor : public orchestral::Editor
{
public:
    explicit Editor (Processor& windsProcessor);

    const juce::StringArray& recentRows() const { return *rows; }

private:
    Editor (Processor& windsProcessor, RecentRows recent);

    RecentRows rows;
};
} // namespace corvane::winds
