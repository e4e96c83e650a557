#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pelko::test {

// A shell script standing in for an external program (yt-dlp, ffmpeg …) in replies the real
// one cannot give here. It records each call's arguments and prints scripted lines.
class FakeExecutable {
public:
    // Creates `name` in a fresh folder of the test environment.
    explicit FakeExecutable(const QString &name);

    FakeExecutable &printsOut(const QStringList &lines);
    FakeExecutable &printsErr(const QStringList &lines);
    FakeExecutable &exitsWith(int code);
    // Shell text run after the output and before the exit (for example "sleep 30").
    FakeExecutable &runs(const QString &shell);

    // Writes the script; call after scripting and before the program runs.
    QString write();
    QString path() const { return m_path; }
    QString folder() const { return m_folder; }

    // The arguments of every call so far, oldest first.
    QList<QStringList> calls() const;

private:
    QString m_name;
    QString m_folder;
    QString m_path;
    QStringList m_out;
    QStringList m_err;
    QString m_shell;
    int m_exitCode = 0;
};

} // namespace pelko::test
