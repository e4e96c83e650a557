// Library prompts shown as the program's alerts: which button is the default, which cancels.
#include "AlertPresenter.h"
#include "AlertPrompter.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

using Role = AlertButton::Role;

// Roles follow from position: the first button is the default, or destructive when the request
// says so, the last of several cancels, and those between are normal. A lone button stays the
// default and does not become a cancel button.
TEST(AlertPrompter, QuestionsBecomeAlertsWithTheirButtonsByIndex)
{
    struct Case {
        QStringList buttons;
        bool firstIsDestructive;
        QList<Role> roles;
    };
    const QList<Case> cases = {
        {{"永久删除", "取消"}, true, {Role::Destructive, Role::Cancel}},
        {{"切换", "取消"}, false, {Role::Default, Role::Cancel}},
        {{"好"}, false, {Role::Default}},
        {{"保存", "不保存", "取消"}, false, {Role::Default, Role::Normal, Role::Cancel}},
        {{}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buttons.join('/').toStdString());
        PromptRequest request;
        request.kind = PromptRequest::Kind::Question;
        request.message = QStringLiteral("要永久删除「片」吗？");
        request.informative = QStringLiteral("无法恢复。");
        request.buttons = c.buttons;
        request.firstIsDestructive = c.firstIsDestructive;
        const Alert alert = AlertPrompter::alertFor(request);
        EXPECT_EQ(alert.title, request.message);
        EXPECT_EQ(alert.message, request.informative);
        // Stops the test on a size mismatch, since the loop below indexes both lists.
        ASSERT_EQ(alert.buttons.size(), c.roles.size());
        for (int i = 0; i < c.roles.size(); ++i) {
            // Ids are positions written as text, so the answer can be traced to an index whatever
            // the button says.
            EXPECT_EQ(alert.buttons[i].id, QString::number(i));
            EXPECT_EQ(alert.buttons[i].text, c.buttons[i]);
            EXPECT_EQ(alert.buttons[i].role, c.roles[i]) << i;
        }
    }
}

TEST(AlertPrompter, AFailureAlertOffersFeedbackAsItsLastButton)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Alert;
    request.message = QStringLiteral("无法导入");
    request.offersFeedback = true;
    // An alert without buttons of its own gets "好", whereas a question with none stays empty. The
    // feedback button's id is a word, so it cannot clash with the numeric ids.
    Alert alert = AlertPrompter::alertFor(request);
    ASSERT_EQ(alert.buttons.size(), 2);
    EXPECT_EQ(alert.buttons[0].text, QStringLiteral("好"));
    EXPECT_EQ(alert.buttons[0].role, Role::Default);
    EXPECT_EQ(alert.buttons[1].text, QStringLiteral("反馈…"));
    EXPECT_EQ(alert.buttons[1].id, QStringLiteral("feedback"));
    // The request's own buttons replace "好", and feedback still comes after them, even behind the
    // cancel button.
    request.buttons = {QStringLiteral("重试"), QStringLiteral("取消")};
    alert = AlertPrompter::alertFor(request);
    ASSERT_EQ(alert.buttons.size(), 3);
    EXPECT_EQ(alert.buttons[2].text, QStringLiteral("反馈…"));
}

} // namespace
} // namespace pelko::test
