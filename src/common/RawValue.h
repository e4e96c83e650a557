#pragma once

#include <QList>
#include <QString>

#include <array>
#include <concepts>
#include <optional>
#include <string_view>

namespace pelko {

// The raw values of an enumeration: the texts its cases are stored and exchanged as. An
// enumeration whose cases are numbered 0…N-1 in declaration order takes part by specialising
// RawValues beside its declaration, with one text per case in that order:
//
//     template <> struct RawValues<FrameFill> {
//         static constexpr std::array<std::string_view, 3> texts{"crop", "blur", "black"};
//     };
//
// Then rawValue(FrameFill::Crop) is "crop", parseRaw<FrameFill>("blur") is FrameFill::Blur,
// any other text (matched exactly: case-sensitive, no trimming) is no value, and
// allCases<FrameFill>() lists the cases in order.
template <class E>
struct RawValues;

template <class E>
concept HasRawValues = std::is_enum_v<E> && requires { RawValues<E>::texts.size(); };

template <HasRawValues E>
QString rawValue(E value)
{
    const auto &texts = RawValues<E>::texts;
    const auto index = static_cast<size_t>(value);
    if (index >= texts.size())
        return {};
    return QString::fromUtf8(texts[index].data(), qsizetype(texts[index].size()));
}

template <HasRawValues E>
std::optional<E> parseRaw(const QString &text)
{
    const auto &texts = RawValues<E>::texts;
    const QByteArray bytes = text.toUtf8();
    const std::string_view wanted(bytes.constData(), size_t(bytes.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == wanted)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// Every case, in declaration order.
template <HasRawValues E>
const QList<E> &allCases()
{
    static const QList<E> cases = [] {
        QList<E> list;
        for (size_t i = 0; i < RawValues<E>::texts.size(); ++i)
            list.append(static_cast<E>(i));
        return list;
    }();
    return cases;
}

} // namespace pelko
