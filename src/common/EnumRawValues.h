#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace pelko::detail {

// The raw values of an enumeration whose cases are numbered 0…N-1 in declaration order.
template <class E, size_t N>
struct EnumRawValues {
    std::array<const char *, N> texts;

    QString rawValue(E value) const { return QString::fromUtf8(texts[static_cast<size_t>(value)]); }

    std::optional<E> parse(const QString &text) const
    {
        for (size_t i = 0; i < N; ++i) {
            if (text == QString::fromUtf8(texts[i]))
                return static_cast<E>(i);
        }
        return std::nullopt;
    }

    QList<E> all() const
    {
        QList<E> cases;
        for (size_t i = 0; i < N; ++i)
            cases.append(static_cast<E>(i));
        return cases;
    }
};

} // namespace pelko::detail
