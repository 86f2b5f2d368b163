#pragma once

// Everything a painter needs from the token engine: lookups, themes, palette and fonts.
#include "design/tokens/FontRoles.h"
#include "design/tokens/Gradient.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Shadows.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"
