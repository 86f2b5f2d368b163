#pragma once

// The refusals the arrange view's edits post while recording, shared by its source files.
namespace mirelo::arrange_texts
{
inline constexpr const char* refusedArrangement = "Stop recording before editing the arrangement.";
inline constexpr const char* refusedAutomation = "Stop recording before editing automation.";
inline constexpr const char* refusedClips = "Stop recording before editing clips.";
inline constexpr const char* refusedDelete = "Stop recording before deleting project items.";
} // namespace mirelo::arrange_texts
