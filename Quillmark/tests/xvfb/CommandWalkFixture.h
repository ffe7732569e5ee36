#pragma once
// The store the command walk works on: one entry of each kind a user makes
// (plain and rich text, a photo, a gallery, a video, a recording, a PDF, a
// place with weather, tags with a star, an entry of a second journal, one in
// the Trash, one whose document is damaged) and a template, with its media
// made here in code.

#include "core/model/Store/QMManagedObjectContext.h"

#include <QList>
#include <QString>

namespace commandwalk {

struct FixtureEntry {
    QString kind; // "plain", "rich", "photo", …
    QString uuid;
    QString title; // the body's first line, which its timeline row shows
    QString journal;
    bool trashed = false;
    QString day; // the entry's day as the window names it (its rows and days carry it)
};

// Writes the media into `mediaFolder` and the entries and the template into
// `context` (saved); an empty list and `problem` set when something could
// not be made.
QList<FixtureEntry> fillStore(QMManagedObjectContext& context, const QString& mediaFolder, QString& problem);

// The entries as lines of "kind<TAB>uuid<TAB>title<TAB>journal<TAB>trashed<TAB>day",
// what the walker reads.
QString manifest(const QList<FixtureEntry>& entries);

} // namespace commandwalk
