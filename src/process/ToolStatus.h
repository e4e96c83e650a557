#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace pelko {

// An executable of a tool that was found and probed.
struct InstalledTool {
    QString path;                    // as found: for the managed yt-dlp, the link in the tools folder
    std::optional<QString> version;  // absent when the version could not be read
    bool isManaged = false;          // lies directly in the program's tools folder
    bool supportsSubtitleBurnIn = true; // FFmpeg: has the "subtitles" filter; others: true

    bool operator==(const InstalledTool &) const = default;
};

// A custom path of a tool that no longer leads to an executable, and the copy automatic
// detection would use in its place (none when there is no other copy).
struct MissingCustomPath {
    QString path;
    std::optional<QString> detected;
    bool operator==(const MissingCustomPath &) const = default;
};

// The state of one tool as the tool manager publishes it.
class ToolStatus {
public:
    enum class Kind { Installed, Working, Failed, Checking, Missing };

    struct Working {
        std::optional<double> progress; // 0…1, absent when indeterminate
        QString message;
        bool operator==(const Working &) const = default;
    };

    static ToolStatus installed(InstalledTool tool) { return ToolStatus(std::move(tool)); }
    static ToolStatus working(std::optional<double> progress, QString message)
    {
        return ToolStatus(Working{progress, std::move(message)});
    }
    static ToolStatus failed(QString message) { return ToolStatus(Failed{std::move(message)}); }
    static ToolStatus checking() { return ToolStatus(Checking{}); }
    static ToolStatus missing() { return ToolStatus(Missing{}); }

    ToolStatus() : m_value(Checking{}) {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isInstalled() const { return kind() == Kind::Installed; }
    bool isWorking() const { return kind() == Kind::Working; }

    // Null unless the kind matches. Only on a named status: a pointer into a temporary would
    // dangle, so calling these on one does not compile.
    const InstalledTool *installedTool() const & { return std::get_if<InstalledTool>(&m_value); }
    const Working *workingState() const & { return std::get_if<Working>(&m_value); }
    const InstalledTool *installedTool() const && = delete;
    const Working *workingState() const && = delete;
    std::optional<InstalledTool> installedCopy() const
    {
        const auto *tool = std::get_if<InstalledTool>(&m_value);
        return tool ? std::optional<InstalledTool>(*tool) : std::nullopt;
    }
    QString failureMessage() const;

    bool operator==(const ToolStatus &) const = default;

private:
    struct Failed {
        QString message;
        bool operator==(const Failed &) const = default;
    };
    struct Checking {
        bool operator==(const Checking &) const = default;
    };
    struct Missing {
        bool operator==(const Missing &) const = default;
    };
    using Value = std::variant<InstalledTool, Working, Failed, Checking, Missing>;
    template <typename T>
    explicit ToolStatus(T value) : m_value(std::move(value)) {}

    Value m_value;
};

inline QString ToolStatus::failureMessage() const
{
    const auto *failed = std::get_if<Failed>(&m_value);
    return failed ? failed->message : QString();
}

} // namespace pelko
