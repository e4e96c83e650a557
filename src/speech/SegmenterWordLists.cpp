/*
 * Supplies the fixed word and character sets that weigh line breaks. Each is written as one
 * space-separated string, parsed on the first call and shared by reference from then on.
 */
#include "speech/SegmenterWordLists.h"

#include <QStringList>

namespace pelko::SegmenterWordLists {
namespace {

// Adjacent literals are joined with nothing between them, so a continued line must end in a space
// or two words fuse into one. Surplus spaces do no harm.
QSet<QString> setOf(const char *words)
{
    const QStringList list = QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

const QSet<QString> &closingMarks()
{
    static const QSet<QString> set = setOf("。 ？ ！ ， 、 …");
    return set;
}

const QSet<QString> &chineseClauseStarters()
{
    static const QSet<QString> set = setOf("但是 所以 然后 因为 而且 其实 就是 比如说 比如 如果 可是 不过 "
                                           "或者 还是 那么 包括 虽然 然而 因此 另外 第一 第二 第三");
    return set;
}

const QSet<QString> &chineseDeterminers()
{
    static const QSet<QString> set = setOf("这个 那个 一个 这样 一些 这些 那些 这种 那种");
    return set;
}

const QSet<QString> &chineseAttachedWords()
{
    static const QSet<QString> set = setOf("之一 是 们 上 里 中");
    return set;
}

// Matched against a single last character, so a longer entry here would not match.
const QSet<QString> &chineseStructuralParticles()
{
    static const QSet<QString> set = setOf("的 地 得");
    return set;
}

const QSet<QString> &japaneseAttachedWords()
{
    static const QSet<QString> set = setOf("は が を に へ と で も の や から まで より けど ので のに て た だ "
                                           "です ます まし ませ ない なかっ たい れる られる せる ね よ か な さ "
                                           "って さん ちゃん くん 様 たち ら");
    return set;
}

// These also stand in japaneseAttachedWords: a break before は costs 3, one after it earns 1.5.
const QSet<QString> &japaneseBreakParticles()
{
    static const QSet<QString> set = setOf("は が を に へ と で も から まで けど ので のに て");
    return set;
}

const QSet<QString> &japaneseFinalParticles()
{
    static const QSet<QString> set = setOf("ね よ か な ねえ よね かな");
    return set;
}

} // namespace pelko::SegmenterWordLists
