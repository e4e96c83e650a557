/*
 * Finds the lexical class of a token from fixed English, Chinese and Japanese word lists.
 * Punctuation and numbers are settled by their characters first; then the lists are searched in an
 * order set by the language and the token's script, and the first hit wins. A word in none of them
 * gets no class. The lists are built once, with the single shared tagger, and only read
 * afterwards.
 */
#include "speech/LexicalClass.h"

#include <QHash>
#include <QStringList>

namespace pelko {
namespace {

using Lexicon = QHash<QString, LexicalClass>;

void add(Lexicon &lexicon, LexicalClass lexicalClass, const char *words)
{
    // insert replaces an earlier entry, so a word given twice within one lexicon keeps the class
    // of the last add.
    for (const QString &word : QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        lexicon.insert(word, lexicalClass);
}

// Entries must be lower case, because classify lower-cases a token before looking here. A word has
// one class whatever its context: "to" is a Particle even before a place name, and "one" is a
// Pronoun, not a Number.
Lexicon englishLexicon()
{
    Lexicon l;
    add(l, LexicalClass::Determiner,
        "a an the this that these those each every either neither some any no all both another "
        "such what whatever whichever my your his her its our their");
    add(l, LexicalClass::Preposition,
        "about above across after against along among around at before behind below beneath "
        "beside besides between beyond by despite down during except for from in inside into "
        "like near of off on onto out outside over past since through throughout toward towards "
        "under underneath until unto up upon via with within without");
    add(l, LexicalClass::Conjunction,
        "and but or nor so yet because although though unless whereas while whether if than "
        "once whenever wherever");
    add(l, LexicalClass::Pronoun,
        "i me you he him she it we us they them myself yourself himself herself itself ourselves "
        "yourselves themselves mine yours hers ours theirs who whom whose which someone somebody "
        "something anyone anybody anything everyone everybody everything nobody nothing none "
        "one ones");
    add(l, LexicalClass::Particle, "to not");
    add(l, LexicalClass::Number,
        "zero two three four five six seven eight nine ten eleven twelve twenty thirty forty "
        "fifty hundred thousand million billion");
    add(l, LexicalClass::Interjection, "oh ah uh um wow hey yeah okay ok");
    return l;
}

// The order of the calls matters here. "把" and "对" are entered as classifiers and then replaced as
// prepositions, and "本" ends as a Determiner; moving the classifiers down would reverse that.
Lexicon chineseLexicon()
{
    Lexicon l;
    add(l, LexicalClass::Particle,
        "的 了 着 过 吗 呢 吧 啊 呀 嘛 啦 哦 喔 哈 地 得 之 所 似的 而已 罢了 么");
    add(l, LexicalClass::Classifier,
        "个 种 件 位 条 只 本 次 张 把 块 句 段 篇 部 首 台 辆 双 对 群 些 点 下 遍 回 天 年 岁 名 家 份 场 层 批");
    add(l, LexicalClass::Determiner,
        "这 那 哪 每 各 某 该 本 此 这个 那个 哪个 这些 那些 哪些 这种 那种 这样 那样 一个 一些 "
        "任何 所有 其他 其它 别的");
    add(l, LexicalClass::Preposition,
        "在 从 对 向 往 于 把 被 给 跟 同 以 为 对于 关于 按照 根据 通过 除了 由 让 比 离 朝 随着 自从");
    add(l, LexicalClass::Conjunction,
        "和 与 及 并 而 或 或者 还是 但 但是 可是 不过 然而 所以 因此 因为 如果 虽然 然后 而且 并且 "
        "于是 那么 要是 即使 尽管 只要 只有 除非 既然 否则");
    add(l, LexicalClass::Pronoun,
        "我 你 您 他 她 它 我们 你们 他们 她们 它们 咱们 大家 自己 别人 谁 什么 怎么 哪里 这里 那里 这儿 那儿");
    add(l, LexicalClass::Number,
        "一 二 三 四 五 六 七 八 九 十 百 千 万 亿 两 零 几 半 第一 第二 第三");
    return l;
}

// Lookups match whole tokens, never beginnings, so "でも" is found as a Conjunction although "で" and
// "も" are particles.
Lexicon japaneseLexicon()
{
    Lexicon l;
    add(l, LexicalClass::Particle,
        "は が を に へ と で も の や から まで より けど けれど ので のに て ね よ か な ねえ よね かな "
        "さ って わ ぞ ぜ し など だけ しか ばかり");
    add(l, LexicalClass::Determiner, "この その あの どの こんな そんな あんな どんな");
    add(l, LexicalClass::Pronoun,
        "私 僕 俺 あなた 彼 彼女 これ それ あれ どれ ここ そこ あそこ どこ 誰 何 私たち 僕たち 皆");
    add(l, LexicalClass::Conjunction,
        "そして しかし でも だから それで また または あるいは ところが なぜなら つまり それから");
    return l;
}

// Every character must be a mark or symbol, so "$5" does not qualify; the empty token is excluded
// because the loop would pass it.
bool isPunctuation(const QString &token)
{
    for (QChar c : token)
        if (!c.isPunct() && !c.isSymbol())
            return false;
    return !token.isEmpty();
}

// At least one digit is required, with only points, commas and percent signs beside it: "1,000"
// and "3.5%" pass, "-5" does not. Full-width digits count, since isDigit follows Unicode.
bool isNumeric(const QString &token)
{
    bool any = false;
    for (QChar c : token) {
        if (c.isDigit())
            any = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char('%'))
            return false;
    }
    return any;
}

bool hasKana(const QString &token)
{
    // The range spans the Hiragana and Katakana blocks. Kanji lie outside it, so a token of kanji
    // alone tells nothing about its language here.
    for (QChar c : token)
        if (c.unicode() >= 0x3040 && c.unicode() <= 0x30FF)
            return true;
    return false;
}

class ClosedClassTagger final : public LexicalTagger {
public:
    std::optional<LexicalClass> classify(const QString &token, const QString &language) const override
    {
        if (token.isEmpty())
            return std::nullopt;
        // Comes before the number test and the lists, so a lone "%" is punctuation.
        if (isPunctuation(token))
            return LexicalClass::OtherPunctuation;
        if (isNumeric(token))
            return LexicalClass::Number;
        // Kana outweigh the stated language: "これ" tagged as Chinese still searches the Japanese
        // list first. The order decides the class only for a word that stands in more than one
        // list.
        const bool japanese = language.startsWith(QLatin1String("ja")) || hasKana(token);
        const Lexicon *order[] = {japanese ? &m_japanese : &m_chinese, japanese ? &m_chinese : &m_japanese,
                                  &m_english};
        const QString lower = token.toLower();
        for (const Lexicon *lexicon : order) {
            // Only the English list ignores case. "The" misses the other two lists as written,
            // then is found as "the" and gives Determiner.
            const auto it = lexicon->constFind(lexicon == &m_english ? lower : token);
            if (it != lexicon->constEnd())
                return it.value();
        }
        return std::nullopt;
    }

private:
    const Lexicon m_english = englishLexicon();
    const Lexicon m_chinese = chineseLexicon();
    const Lexicon m_japanese = japaneseLexicon();
};

} // namespace

const LexicalTagger &closedClassTagger()
{
    // Built on the first call, which the language guards against concurrent callers, and kept
    // until the program ends, so callers may hold on to the reference.
    static const ClosedClassTagger tagger;
    return tagger;
}

} // namespace pelko
