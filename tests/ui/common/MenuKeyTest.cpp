// The keys that open a context menu.
#include "common/MenuKey.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// One key press and whether it should open the menu.
struct MenuKeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool opens;
};

class MenuKeyOpens : public ::testing::TestWithParam<MenuKeyCase> {};

TEST_P(MenuKeyOpens, TheMenuKeyOrShiftF10)
{
    const MenuKeyCase &c = GetParam();
    // The modifiers are passed as a plain int, so the flags are cast here and in the failure
    // message.
    EXPECT_EQ(MenuKey::opens(c.key, int(c.modifiers)), c.opens) << c.key << " " << int(c.modifiers);
}

// The keypad flag is ignored beside Shift, while an added Control stops both the menu key and
// Shift+F10. F10 needs Shift, and Shift alone does not make another key such as Return open the
// menu.
INSTANTIATE_TEST_SUITE_P(Keys, MenuKeyOpens, ::testing::Values(
    MenuKeyCase{Qt::Key_Menu, Qt::NoModifier, true},
    MenuKeyCase{Qt::Key_F10, Qt::ShiftModifier, true},
    MenuKeyCase{Qt::Key_F10, Qt::ShiftModifier | Qt::KeypadModifier, true},
    MenuKeyCase{Qt::Key_F10, Qt::NoModifier, false},
    MenuKeyCase{Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, false},
    MenuKeyCase{Qt::Key_Menu, Qt::ControlModifier, false},
    MenuKeyCase{Qt::Key_Space, Qt::NoModifier, false},
    MenuKeyCase{Qt::Key_Return, Qt::ShiftModifier, false}));

} // namespace
} // namespace pelko::test
