#pragma once

#include "effects/tremolo/TremoloProcessor.h"
#include "testing/ProcessorBlocks.h"

namespace corvane::tremolo::testvalues
{
using corvane::testing::plainValue;
using corvane::testing::setPlain;
} // namespace corvane::tremolo::testvalues
