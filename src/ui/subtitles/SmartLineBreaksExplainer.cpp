/*
 * Supplies the explainer window with fixed texts and with two buttons whose titles and effects
 * follow one setting. The setting is not copied: getters read it through a guarded pointer, and
 * the watched change signal tells bindings to read again. The choose methods write to the same
 * settings object.
 */
#include "SmartLineBreaksExplainer.h"

#include "common/Darkroom.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>

namespace pelko {

namespace {

QString downloadsText(const char *text)
{
    return QCoreApplication::translate("Downloads", text);
}

} // namespace

void SmartLineBreaksExplainer::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    // Drops the previous object's connection, or its changes would go on raising settingChanged
    // here. On the first call the connection is still empty and disconnecting it does nothing.
    disconnect(m_watch);
    m_settings = settings;
    if (settings)
        m_watch = connect(settings, &AppSettings::smartLineBreaksChanged, this, &SmartLineBreaksExplainer::settingChanged);
    emit settingsChanged();
    // The new object may hold a different value, so the titles have to be read again although the
    // setting itself did not change.
    emit settingChanged();
}

QObject *SmartLineBreaksExplainer::settingsObject() const
{
    return m_settings.data();
}

void SmartLineBreaksExplainer::setSettingsObject(QObject *settings)
{
    // An object of another type casts to null and so clears the settings, just as passing null
    // does.
    setSettings(qobject_cast<AppSettings *>(settings));
}

bool SmartLineBreaksExplainer::isOn() const
{
    // The QPointer becomes null when the settings object is destroyed, and the state then reads as
    // off.
    return m_settings && m_settings->smartLineBreaks();
}

QString SmartLineBreaksExplainer::firstButtonTitle() const
{
    return isOn() ? downloadsText("关闭智能断句") : downloadsText("暂不开启");
}

QString SmartLineBreaksExplainer::secondButtonTitle() const
{
    return isOn() ? downloadsText("完成") : downloadsText("开启智能断句");
}

QString SmartLineBreaksExplainer::windowTitle()
{
    return QCoreApplication::translate("App", "智能断句");
}

QString SmartLineBreaksExplainer::title()
{
    return downloadsText("智能断句");
}

QString SmartLineBreaksExplainer::lead()
{
    return downloadsText("语音识别出的长句，会按说话停顿和语义切成短行，再交给翻译。字幕不再一次铺满半个画面。");
}

QString SmartLineBreaksExplainer::howItWorks()
{
    const auto span = [](const QColor &colour, const char *weight, const QString &text) {
        // HexArgb keeps the alpha that tells the two text strengths apart; a plain colour name
        // would drop it. Escaping stops characters such as < in a translation from being read as
        // markup.
        return QStringLiteral("<span style=\"color:%1; font-weight:%2\">%3</span>")
            .arg(colour.name(QColor::HexArgb), QLatin1String(weight), text.toHtmlEscaped());
    };
    return span(strongText(), "600", downloadsText("结合 Whisper 语音模型 + 分词和词性标注："))
        + span(quietText(), "400",
               downloadsText("Whisper 记下每个词说出的时间，分词和词性标注理解句子结构，两者一起决定在哪里断开。全程在这台电脑上完成，"
                  "不需要联网。只作用于之后用语音识别生成的字幕；开启后识别会稍慢一点。"));
}

QStringList SmartLineBreaksExplainer::benefitLabels()
{
    return {downloadsText("更短："), downloadsText("更自然："), downloadsText("更跟手：")};
}

QStringList SmartLineBreaksExplainer::benefitLines()
{
    return {downloadsText("每条字幕一到两行，不再盖住画面"), downloadsText("在停顿和从句处断开，不会把词组拆到两行"),
            downloadsText("时间精确到每个词，字幕跟着说话出现和消失")};
}

QColor SmartLineBreaksExplainer::iconTint()
{
    return colorFromHex(Darkroom::amberRgb, 0.14);
}

QColor SmartLineBreaksExplainer::strongText()
{
    // Adding 0.5 before the cut to int rounds to nearest: 0.85 * 255 is 216.75, which gives 217
    // rather than 216.
    return QColor(255, 255, 255, int(0.85 * 255 + 0.5));
}

QColor SmartLineBreaksExplainer::quietText()
{
    return QColor(255, 255, 255, int(0.55 * 255 + 0.5));
}

void SmartLineBreaksExplainer::chooseFirst()
{
    if (m_settings && m_settings->smartLineBreaks())
        m_settings->setSmartLineBreaks(false);
}

void SmartLineBreaksExplainer::chooseSecond()
{
    // Goes by the setting's value at the moment of the press; without a settings object neither
    // button does anything.
    if (m_settings && !m_settings->smartLineBreaks())
        m_settings->setSmartLineBreaks(true);
}

} // namespace pelko
