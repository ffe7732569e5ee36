#pragma once
// A start that finds no store where the journal was kept before (the
// previous-version record, kept outside the store's folder, says the
// program ran here) does not quietly make an empty journal: the person is
// told and chooses to quit (and put the store back) or to start a new
// journal.

#include <QString>

struct QMXMissingStore {
    // The title of the alert.
    QString title;
    // What happened and what to do, for the alert's text.
    QString explanation;
    // Both in one line (the command line, the log).
    QString line;
};

// Whether the store at `storePath` went missing: the program ran before
// (`newInstall` false) and no store file is there now.
bool QMXStoreWentMissing(const QString& storePath, bool newInstall);

QMXMissingStore QMXDescribeMissingStore(const QString& storePath);

// The alert's buttons, in order: Quit is the first (Return), the safe one.
inline const QString QMXMissingStoreQuitTitle = QStringLiteral("Quit");
inline const QString QMXMissingStoreStartNewTitle = QStringLiteral("Start a New Journal");
