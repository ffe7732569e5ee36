#pragma once
// The search popover's excerpts as the reader sees the entry: the index
// keeps the entry's markdown, so each line of a snippet loses its marks
// (a heading's "#", emphasis, links …) and the matched runs move with the
// text that is left.

#include <QList>
#include <QString>

#include <utility>

// `highlights` (start, length) refer to `snippet` on the way in and to the
// result on the way out; a run whose text vanished with the marks is dropped.
QString QMXSearchExcerptPlainText(const QString& snippet, QList<std::pair<int, int>>* highlights);
