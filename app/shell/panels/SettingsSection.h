#pragma once

namespace mirelo
{
/** The pages of the settings window, in tab order. */
enum class SettingsSection
{
    audio = 0,
    midi = 1,
    exportPage = 2,
    appearance = 3,
    credits = 4
};
} // namespace mirelo
