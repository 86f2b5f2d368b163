#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>
