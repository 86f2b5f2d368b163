#include "instruments/keltoguitar/KeltoProcessor.h"

#include <gtest/gtest.h>
