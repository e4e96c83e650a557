#include <gtest/gtest.h>
TEST(SettingsScreen, Placeholder) {}
