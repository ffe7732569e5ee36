#pragma once
// Runs quillmark2 as a program on a private container (QUILLMARK_HOME) and
// collects what it wrote and its status.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace clitest {

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

inline const QString kLauncher = QStringLiteral(QM_CLI_LAUNCHER);
inline const QString kBuildApp = QStringLiteral(QM_CLI_APP_BUNDLE);

// `input` goes to standard input, which is then closed (closed at once
// without input). With `stdinClosed` the program starts with no standard
// input at all, as `<&-` in a shell starts it. With `standardOutputPath`
// standard output goes to that file (as `> path` sends it) and `out` stays
// empty.
CliRun runCli(const QList<QByteArray>& words, const QString& home, const QString& appPath = {},
    const QString& program = kLauncher, const std::optional<QByteArray>& input = std::nullopt, bool stdinClosed = false,
    const char* standardOutputPath = nullptr);

QString freshContainer(const char* label);

// Every file below `root` whose name belongs to a store (the store, its
// lock, WAL and journal files).
QStringList storeFilesBelow(const QString& root);

bool copyTree(const QString& from, const QString& to);

} // namespace clitest
