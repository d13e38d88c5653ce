// Precompiled for every test program (RIG_PCH): the JUCE modules and GoogleTest.
#pragma once
#include "cmake/RigPch.h"
#include <gtest/gtest.h>
