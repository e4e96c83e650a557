#include "ScreenTabOrder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pelko {
namespace {

struct OrderCase {
    const char *name;
    std::vector<QRectF> boxes;
    std::vector<int> order;
};

class ScreenReadingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ScreenReadingOrder, WalksRowsFromTheTopEachLeftToRight)
{
    const OrderCase &c = GetParam();
    const QList<int> order = ScreenTabOrder::readingOrder(QList<QRectF>(c.boxes.begin(), c.boxes.end()));
    EXPECT_EQ(std::vector<int>(order.begin(), order.end()), c.order) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenReadingOrder, ::testing::Values(
    // A toolbar built right to left, then a button row under it built out of order.
    OrderCase{"bars", {{300, 5, 30, 30}, {200, 5, 30, 30}, {100, 8, 60, 24}, {150, 60, 30, 30}, {10, 60, 30, 30}},
              {2, 1, 0, 4, 3}},
    // Controls of one row a few pixels apart in height and top still make one row.
    OrderCase{"ragged row", {{120, 14, 20, 20}, {10, 10, 28, 28}, {60, 12, 24, 24}}, {1, 2, 0}},
    // A box overlapping the row by a sliver of its height starts the next row.
    OrderCase{"next row", {{50, 0, 30, 30}, {10, 25, 30, 30}}, {0, 1}},
    // Two panels side by side: the one on the left first, though the right one starts higher.
    OrderCase{"panels", {{600, 40, 300, 600}, {0, 60, 580, 580}, {0, 700, 900, 40}}, {1, 0, 2}},
    // A big button in the middle of the picture comes before the bar at its foot.
    OrderCase{"stage", {{10, 500, 800, 30}, {380, 240, 60, 60}}, {1, 0}},
    // Equal boxes keep the order they were given in.
    OrderCase{"ties", {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}}, {0, 1, 2}},
    OrderCase{"empty", {}, {}}),
    [](const ::testing::TestParamInfo<OrderCase> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            c = c == ' ' ? '_' : c;
        return name;
    });

// A window's items, each placed in window coordinates under its parent: a stop or a part
// that holds stops.
struct ItemBox {
    const char *name;
    const char *parent; // "" for the window's root
    QRectF box;
    bool stop;
};

struct WalkCase {
    const char *name;
    std::vector<ItemBox> items;
    std::vector<std::string> order;
};

class ScreenStops : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ScreenStops, WalksEachPartWithWhatLiesOverIt)
{
    const WalkCase &c = GetParam();
    QQuickItem root;
    root.setSize({960, 600});
    std::map<std::string, std::unique_ptr<QQuickItem>> items;
    for (const ItemBox &each : c.items) {
        auto item = std::make_unique<QQuickItem>();
        QQuickItem *parent = *each.parent ? items.at(each.parent).get() : &root;
        item->setParentItem(parent);
        item->setPosition(each.box.topLeft() - parent->mapToScene({0, 0}));
        item->setSize(each.box.size());
        item->setActiveFocusOnTab(each.stop);
        item->setObjectName(QString::fromLatin1(each.name));
        items[each.name] = std::move(item);
    }
    std::vector<std::string> order;
    for (const QQuickItem *stop : ScreenTabOrder::stops(&root))
        order.push_back(stop->objectName().toStdString());
    EXPECT_EQ(order, c.order) << c.name;
    // Children go before their parents.
    for (auto it = c.items.rbegin(); it != c.items.rend(); ++it)
        items.erase(it->name);
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenStops, ::testing::Values(
    // A sidebar beside a page; over the page, laid by layers of the window, a button in its bar
    // (a little above the field) and a card at the foot beside the wall's last row.
    WalkCase{"floating layers",
             {{"sidebar", "", {0, 0, 220, 600}, false},
              {"switcher", "sidebar", {10, 10, 200, 40}, true},
              {"card", "sidebar", {10, 530, 200, 60}, true},
              {"page", "", {220, 0, 740, 600}, false},
              {"bar", "page", {220, 40, 740, 80}, false},
              {"field", "bar", {300, 70, 300, 30}, true},
              {"files", "bar", {700, 70, 80, 30}, true},
              {"wall", "page", {240, 130, 700, 460}, true},
              {"queue", "", {850, 50, 90, 28}, true},
              {"notice", "", {640, 480, 300, 100}, false},
              {"close", "notice", {740, 540, 50, 28}, true},
              {"reveal", "notice", {800, 540, 130, 28}, true}},
             {"switcher", "card", "queue", "field", "files", "wall", "close", "reveal"}}),
    [](const ::testing::TestParamInfo<WalkCase> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            c = c == ' ' ? '_' : c;
        return name;
    });

// Which controls keep Tab for themselves rather than give it to the walk.
struct KeeperCase {
    const char *name;
    const char *qml; // the control, objectName "control", inside an Item
    bool keeps;
};

class TabKeepers : public ::testing::TestWithParam<KeeperCase> {};

TEST_P(TabKeepers, KeepTabOnlyWhereItIsTheirs)
{
    const KeeperCase &c = GetParam();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick\nimport QtQuick.Controls\nItem {\n") + c.qml + "\nItem { id: other }\n}", {});
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto *control = root->findChild<QQuickItem *>("control");
    ASSERT_TRUE(control) << c.name;
    EXPECT_EQ(ScreenTabOrder::keepsTab(control) == control, c.keeps) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Controls, TabKeepers, ::testing::Values(
    KeeperCase{"editor typing tabs", "TextEdit { objectName: 'control' }", true},
    KeeperCase{"text area that Tab leaves", "TextArea { objectName: 'control' }", false},
    KeeperCase{"read-only text", "TextEdit { objectName: 'control'; readOnly: true }", false},
    KeeperCase{"own Tab navigation", "TextField { objectName: 'control'; KeyNavigation.tab: other }", true},
    KeeperCase{"own Shift+Tab navigation", "TextField { objectName: 'control'; KeyNavigation.backtab: other }", true},
    KeeperCase{"other keys navigated", "TextField { objectName: 'control'; KeyNavigation.down: other }", false},
    KeeperCase{"button", "Button { objectName: 'control' }", false}),
    [](const ::testing::TestParamInfo<KeeperCase> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            c = c == ' ' || c == '-' || c == '+' ? '_' : c;
        return name;
    });

} // namespace
} // namespace pelko
