/*
 * Supplies the fixed texts, example rows and bar geometry of the smart-translation window, and
 * turns its two buttons into writes of one setting. The mode is not copied here: isOn() reads it
 * from AppSettings on demand, and both titles and both button actions branch on that result. A
 * change of the setting, or of the settings object, comes back out as changed(), which makes bound
 * QML read the values again. The example data is constant, with termSegments() choosing a list of
 * terms and termWidths() dividing the bar between them.
 */
#include "FullContextExplainer.h"

#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace pelko {
namespace {

QString settingsText(const char *source) { return QCoreApplication::translate("Settings", source); }

struct Term {
    const char *word;
    int count;
    bool stray;
};
// Both modes add up to the same total, 17 + 14 = 31, so the two bars compare the same occurrences.
// The detail text under "termDetail" quotes that 31 too, so change them together.
const QList<Term> termsWithout{{"智能体", 17, false}, {"代理", 14, true}};
const QList<Term> termsWith{{"智能体", 31, false}};

// The example strings bypass settingsText(), so they stay the same in every interface language.
QVariantMap row(const char *source, const char *without, const char *with)
{
    return {{"source", QString::fromUtf8(source)}, {"without", QString::fromUtf8(without)}, {"with", QString::fromUtf8(with)}};
}

} // namespace

void FullContextExplainer::setSettings(AppSettings *settings)
{
    // Setting the same object again must not add a second connection, which would emit changed()
    // twice per change.
    if (m_settings == settings)
        return;
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (m_settings)
        connect(m_settings, &AppSettings::translationUsesFullContextChanged, this, &FullContextExplainer::changed);
    // Also emitted when the settings go away, since isOn() then falls back to false and the titles
    // change with it.
    emit changed();
}

QObject *FullContextExplainer::settingsObject() const { return m_settings; }

// An object of another type casts to null and so detaches the current settings.
void FullContextExplainer::setSettingsObject(QObject *settings) { setSettings(qobject_cast<AppSettings *>(settings)); }

bool FullContextExplainer::isOn() const { return m_settings && m_settings->translationUsesFullContext(); }

QString FullContextExplainer::firstButtonTitle() const { return isOn() ? settingsText("关闭此功能") : settingsText("暂不开启"); }

QString FullContextExplainer::secondButtonTitle() const { return isOn() ? settingsText("完成") : settingsText("开启此功能"); }

void FullContextExplainer::chooseFirst()
{
    // When the mode is off this button means "not now", so there is nothing to write.
    if (m_settings && isOn())
        m_settings->setTranslationUsesFullContext(false);
}

void FullContextExplainer::chooseSecond()
{
    if (m_settings && !isOn())
        m_settings->setTranslationUsesFullContext(true);
}

QVariantList FullContextExplainer::alignmentRows()
{
    // Each translation without context is the one of the row above: the batch is a line late.
    return {row("Yeah.", "肯定也有很多前因后果，让你们得以占据这个位置。", "是的。"),
            row("I saw AlexNet just like everybody else saw AlexNet.", "是的。", "我和其他人一样看到了 AlexNet。"),
            row("And, and, but remember, our lens of the world…", "我和其他人一样看到了 AlexNet。",
                "但是请记住，我们看世界的视角……")};
}

QVariantList FullContextExplainer::mishearingRows()
{
    return {row("Thank you so much for joining us, Mr. Sutzkever.", "非常感谢你的到来，Sutzkever 先生。",
                "非常感谢你的到来，Sutskever 先生。"),
            row("Right now, new spark is, I think, eight X cheaper than Opus.", "目前，新 Spark 比 Opus 便宜八倍。",
                "目前，Muse Spark 比 Opus 便宜了八倍。")};
}

// The map is built and translated on the first call and then reused, so the texts keep the
// language that was active at that moment. An unknown name gives an empty string.
QString FullContextExplainer::text(const QString &name) const
{
    static const QVariantMap texts{
        {"windowTitle", QCoreApplication::translate("App", "智能翻译")},
        {"title", settingsText("智能翻译")},
        {"lead", settingsText("字幕是分批交给模型翻译的。开启后，每批都会带上视频标题和完整字幕，模型知道整个视频在讲什么。")},
        {"cost", settingsText("每次请求都会带上整份字幕，消耗的 token 更多。支持提示词缓存的服务（如 OpenAI、DeepSeek、Gemini、Claude）"
                    "会自动省掉大部分重复费用。很长的视频只带当前位置附近的字幕。")},
        {"on", settingsText("开启")},
        {"off", settingsText("关闭")},
        {"alignmentTitle", settingsText("字幕不再错行")},
        {"alignmentDetail", settingsText("没有上下文时，一整批译文可能整体错开一行：说到这一句，屏幕上还是上一句的译文。")},
        {"alignmentWithout", settingsText("整批晚了一句，29 行字幕都对不上")},
        {"alignmentWith", settingsText("每句译文都落在说这句话的时间上")},
        {"mishearingTitle", settingsText("听错的名字能纠正")},
        {"mishearingDetail", settingsText("语音识别常把人名、产品名听错。看过整段内容，模型能认出说的是谁、是什么。")},
        {"termTitle", settingsText("术语前后一致")},
        {"termDetail", settingsText("一节讲座里 “agent” 出现了 31 次。关闭时每批各译各的，两种译法混着用；开启后全程统一。")},
        {"frameSource", QStringLiteral("I saw AlexNet just like everybody else saw AlexNet.")},
        {"frameWithout", QStringLiteral("是的。")},
        {"frameWith", QStringLiteral("我和其他人一样看到了 AlexNet。")},
    };
    return texts.value(name).toString();
}

// For counts {17, 14} and width 312, one gap leaves 310, giving 310 · 17 / 31 = 170 and 310 · 14 /
// 31 = 140.
QList<double> FullContextExplainer::termWidths(const QList<int> &counts, double width)
{
    int total = 0;
    for (int count : counts)
        total += count;
    QList<double> widths;
    // Returning early keeps the division by total below away from zero.
    if (counts.isEmpty() || total <= 0)
        return widths;
    // The clamp keeps widths from going negative when the bar is narrower than its gaps.
    const double available = std::max(0.0, width - 2.0 * double(counts.size() - 1));
    for (int count : counts)
        widths.append(available * count / total);
    return widths;
}

QVariantList FullContextExplainer::termSegments(bool withContext, double width) const
{
    const QList<Term> &terms = withContext ? termsWith : termsWithout;
    QList<int> counts;
    for (const Term &term : terms)
        counts.append(term.count);
    const QList<double> widths = termWidths(counts, width);
    QVariantList segments;
    double x = 0;
    // Indexing widths by i relies on termWidths() returning one width per count, which holds while
    // the term lists are non-empty with a positive total.
    for (qsizetype i = 0; i < terms.size(); ++i) {
        segments.append(QVariantMap{{"label", QString::fromUtf8(terms[i].word) + QLatin1Char(' ') + QString::number(terms[i].count)},
                                    {"x", x},
                                    {"width", widths[i]},
                                    {"stray", terms[i].stray}});
        // This 2 must equal the gap subtracted in termWidths(), or the last segment would not end
        // at width. At width 312 the second segment starts at 170 + 2 = 172 and ends at 312.
        x += widths[i] + 2;
    }
    return segments;
}

} // namespace pelko
