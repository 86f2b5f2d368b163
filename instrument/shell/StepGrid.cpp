/*
 * Turns step levels into text and back. Single characters go through levelOf() and characterOf(),
 * whole patterns through parse() and toText(). Cells lie row after row, 16 to a row.
 */
#include "instrument/shell/StepGrid.h"

#include <algorithm>

namespace corvane::shell
{
namespace
{
bool inGrid (int index)
{
    return index >= 0 && index < StepGrid::size;
}
} // namespace

int StepGrid::cell (int row, int step) const
{
    // Row and step are checked apart, as step 16 of row 0 would otherwise read row 1's first cell.
    return inGrid (row) && inGrid (step) ? cells[(std::size_t) (row * size + step)] : 0;
}

void StepGrid::setCell (int row, int step, int level)
{
    if (inGrid (row) && inGrid (step))
        cells[(std::size_t) (row * size + step)] = std::clamp (level, 0, maximumLevel);
}

int StepGrid::levelOf (juce::juce_wchar character)
{
    if (character == '.')
        return 0;
    if (character >= '1' && character <= '9')
        return 8 * (int) (character - '0');
    if (character >= 'a' && character <= 'e')
        return 8 * (int) (character - 'a' + 10);
    return character == 'f' ? maximumLevel : -1;
}

char StepGrid::characterOf (int level)
{
    // 100 gives 99 / 8 = 12, the d; 127 gives 126 / 8 = 15, held to 14, the f.
    return level <= 0 ? '.' : levelCharacters[std::min ((level - 1) / 8, 14)];
}

bool StepGrid::parse (const juce::String& text, int rows)
{
    if (rows < 1 || rows > size || text.length() != rows * size)
        return false;
    // Filled aside, so a bad character halfway leaves the old pattern whole.
    std::array<std::int32_t, size * size> parsed {};
    auto character = text.getCharPointer();
    for (int i = 0; i < rows * size; ++i)
    {
        const int level = levelOf (character.getAndAdvance());
        if (level < 0)
            return false;
        parsed[(std::size_t) i] = level;
    }
    cells = parsed;
    return true;
}

juce::String StepGrid::toText (int rows) const
{
    const int count = std::clamp (rows, 0, size) * size;
    std::string text ((std::size_t) count, '.');
    for (int i = 0; i < count; ++i)
        text[(std::size_t) i] = characterOf (cells[(std::size_t) i]);
    return juce::String (text);
}
} // namespace corvane::shell
