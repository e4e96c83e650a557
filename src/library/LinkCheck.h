#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelko {

// The outcome of testing one linked video file.
struct LinkCheck {
    enum class Kind { Found, Missing, Moved };
    Kind kind = Kind::Found;
    QString path;                      // Moved: the file's new location
    std::optional<QByteArray> bookmark; // Moved: a fresh bookmark when the old one was stale

    static LinkCheck found() { return {}; }
    static LinkCheck missing() { return {Kind::Missing, {}, {}}; }
    static LinkCheck moved(QString path, std::optional<QByteArray> bookmark) { return {Kind::Moved, std::move(path), std::move(bookmark)}; }
    bool operator==(const LinkCheck &) const = default;

    // Touches only the file system; any thread. A file in a Trash counts as gone, and its
    // bookmark is tried; a bookmark that leads into a Trash gives Missing as well.
    static LinkCheck check(const std::optional<QString> &path, const std::optional<QByteArray> &bookmark);
};

} // namespace pelko
