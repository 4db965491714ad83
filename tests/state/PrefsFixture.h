#pragma once
// A fresh, empty in-memory preference store for each test.

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"

class FreshPrefs : public ::testing::Test {
protected:
    void SetUp() override { Engine::PlayerPrefs::UseMemory(); }
    void TearDown() override { Engine::PlayerPrefs::UseMemory(); }
};
