/*
 * Keeps the pane and the area width, and derives title and margin from them at each read. Setting
 * an unchanged value emits nothing.
 */
#include "SettingsPageModel.h"

#include "ProviderFormRules.h"

namespace pelko {

QString SettingsPageModel::paneRaw() const { return rawValue(m_pane); }

void SettingsPageModel::setPane(const QString &raw)
{
    const SettingsPane pane = parseRaw<SettingsPane>(raw).value_or(SettingsPane::General);
    if (pane == m_pane)
        return;
    m_pane = pane;
    emit paneChanged();
    // The margin depends on the pane too: at width 1000, moving from general to AI services takes
    // it from 160 to 0.
    emit marginChanged();
}

QString SettingsPageModel::title() const { return ProviderFormRules::paneTitle(m_pane); }

void SettingsPageModel::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit marginChanged();
}

double SettingsPageModel::margin() const { return ProviderFormRules::contentMargin(m_pane, m_width); }

} // namespace pelko
