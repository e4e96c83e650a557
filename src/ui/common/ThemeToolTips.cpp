#include "ThemeToolTips.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

namespace pelko::ThemeToolTips {
namespace {
Q_LOGGING_CATEGORY(lcToolTips, "pelko.ui.tooltips")

// Qt Quick Controls 6.4 keep the tooltip that attached ToolTip properties share in this
// property of the engine, and make it from the style only while it is unset.
constexpr const char *sharedToolTip = "_q_QQuickToolTip";
} // namespace

void install(QQmlEngine &engine)
{
    if (engine.property(sharedToolTip).value<QObject *>())
        return;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Pelko/Ui/common/ThemeToolTip.qml")));
    QObject *tip = component.create();
    if (!tip || !tip->inherits("QQuickToolTip")) {
        qCWarning(lcToolTips).noquote() << "the theme's tooltip cannot be made:" << component.errorString();
        delete tip;
        return;
    }
    tip->setParent(&engine);
    engine.setProperty(sharedToolTip, QVariant::fromValue(tip));
}

} // namespace pelko::ThemeToolTips
