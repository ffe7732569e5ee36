// Rendered task lists: task lines turned into check-box lists, the page script, and clicks flipping
// one task.
#include "core/services/Export/QMTextRenderPipeTaskList.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

#include "platform/text/RegularExpression.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrlQuery>

namespace {

// Turns the task lines of an entry's markdown into check-box list items and, in the other
// direction, applies the URL of a clicked box to that markdown. Both directions find tasks with
// the same pattern, so a task's position among the matches serves as its index in the page and in
// the stored text. The task count travels with the index and shows whether the text still has as
// many tasks as the page. An accepted action flips one mark, sets the changed markdown on the
// entry and then saves the context.
const platform::RegularExpression& taskLinePattern()
{
    // The dash must open the line and a space must follow the bracket, so an indented task or a
    // bare "- [ ]" is no match. The mark is therefore at offset 3 of a match and the task's text
    // starts at offset 6, and the code below counts on both numbers.
    static const platform::RegularExpression pattern(
        QStringLiteral("^- \\[[xX ]\\] .*$"), platform::RegularExpression::AnchorsMatchLines);
    return pattern;
}

QList<platform::TextRange> taskLineRanges(const QString& text)
{
    QList<platform::TextRange> ranges;
    for (const platform::TextCheckingResult& match :
        taskLinePattern().matches(text, 0, platform::TextRange(0, text.size())))
        ranges.append(match.range());
    return ranges;
}

bool taskMarkIsChecked(QChar mark)
{
    return mark == u'x' || mark == u'X';
}

// An upper-case mark counts as checked but is not restored: flipping "X" twice ends in "x".
std::optional<QChar> toggledTaskMark(QChar mark)
{
    if (mark == u'x' || mark == u'X')
        return QChar(u' ');
    if (mark == u' ')
        return QChar(u'x');
    return std::nullopt;
}

// "taskIndex" and "taskCount" as decimal integers; 0 when empty or no number.
qsizetype taskDecimalValue(const QString& text)
{
    bool ok = false;
    const qsizetype value = text.toLongLong(&ok);
    return ok ? value : 0;
}

const QString kListStart = QStringLiteral("<ul class='checkboxes'>");
const QString kItemEnd = QStringLiteral("</li>");
const QString kListEnd = QStringLiteral("</ul>");

} // namespace

std::optional<QString> QMTextRenderPipeTaskList::javascript() const
{
    const QString path
        = QMCoreBundle::bundle().pathForResource(QStringLiteral("TaskListCheckboxClickHandler"), QStringLiteral("js"));
    // The empty string lets the renderer leave out the script element, so the page still renders
    // without click handling.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        QMLogWarn("Could not find bundle resource TaskListCheckboxClickHandler.js in QMTextTaskListManager.");
        return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMLogError("Error while trying to read TaskListCheckboxClickHandler.js, error: %@", file.errorString());
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QString QMTextRenderPipeTaskList::processPipedText(const QString& text, QMEntry* entry)
{
    return entry ? embedCheckboxes(text, *entry) : text;
}

QString QMTextRenderPipeTaskList::embedCheckboxes(const QString& text, QMEntry& entry)
{
    const QString uuid = entry.uuid();
    // Each box must name its entry for a click to find it, so without an identifier the task lines
    // stay markdown.
    if (uuid.isEmpty())
        return text;
    const QList<platform::TextRange> matches = taskLineRanges(text);
    if (matches.isEmpty())
        return text;
    const qsizetype count = matches.size();
    const QString countText = QString::number(count);
    // The identifier lands inside a quoted attribute: a stored one never
    // holds a quote, but one that did could end the attribute early.
    QString safeUUID = uuid;
    safeUUID.remove(u'\'').remove(u'<').remove(u'>').remove(u'&');

    QString copy = text;
    // The ranges are positions in the original text while the copy grows, so this holds the net
    // number of characters added so far. For "- [ ] a" the list start adds 23; item markup of 120
    // characters replacing 6 adds 114, which makes 137, and the item's end goes to 0 + 7 + 137 =
    // 144.
    qsizetype offset = 0;
    copy.insert(matches.first().location, kListStart);
    offset += kListStart.size();
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype loc = matches[i].location;
        const qsizetype len = matches[i].length;
        const qsizetype pos = loc + offset;
        // Read before the replacement below, which overwrites the mark.
        const bool checked = taskMarkIsChecked(copy.at(pos + 3));
        const QString itemStart
            = QStringLiteral("<li><input class='task-list-item' type='checkbox' name='task-item' taskIndex='")
            + QString::number(i) + QStringLiteral("' taskCount='") + countText + QStringLiteral("' entryUUID='")
            + safeUUID + QStringLiteral("' ") + (checked ? QStringLiteral("checked") : QString()) + QStringLiteral(">");
        copy.replace(pos, 6, itemStart);
        offset += itemStart.size() - 6;
        copy.insert(loc + len + offset, kItemEnd);
        offset += kItemEnd.size();
        if (i == count - 1) {
            copy.insert(loc + len + offset, kListEnd);
            return copy;
        }
        // A range leaves out its line feed, so a task at 0 of length 7 shares its list with one at
        // 8. A blank line between them moves the second to 9, which closes this list and opens
        // another.
        if (matches[i + 1].location != loc + len + 1) {
            copy.insert(loc + len + offset, kListEnd);
            offset += kListEnd.size();
            copy.insert(matches[i + 1].location + offset, kListStart);
            offset += kListStart.size();
        }
    }
    return copy;
}

bool QMTextRenderPipeTaskList::handleActionURLIfPossible(
    const std::optional<QUrl>& url, platform::ManagedObjectContext* context, const QSet<QString>& displayedEntryUUIDs)
{
    if (!context || !url || url->scheme().isEmpty() || url->scheme() != actionURLScheme)
        return false;
    const QUrl components(url->toString(QUrl::FullyEncoded), QUrl::StrictMode);
    // The scheme has matched, so from here on an unusable action still returns true: it is
    // consumed without a change.
    if (!components.isValid() || !components.hasQuery())
        return true;
    QHash<QString, QString> items;
    // Splitting before decoding keeps an encoded "&" or "=" inside its value. A repeated name
    // takes its last value, and a name without "=" drops an earlier one.
    for (const QString& pair : components.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding((equals < 0 ? pair : pair.left(equals)).toUtf8());
        if (equals < 0)
            items.remove(name);
        else
            items.insert(name, QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8()));
    }
    if (items.isEmpty() || !items.contains(QStringLiteral("taskIndex")) || !items.contains(QStringLiteral("entryUUID"))
        || !items.contains(QStringLiteral("taskCount")))
        return true;
    const QString entryUUID = items.value(QStringLiteral("entryUUID"));
    // A page may only change what it shows.
    if (!displayedEntryUUIDs.contains(entryUUID)) {
        QMLogWarn("%@",
            QStringLiteral("Task list action for entry (") + entryUUID
                + QStringLiteral(") that the page does not show, ignored."));
        return true;
    }
    QMEntry* entry = QMEntryQueries::entryForUUID(entryUUID, *context);
    if (!entry)
        return true;

    const QString markdown = entry->markdownText();
    const qsizetype found = taskLineRanges(markdown).size();
    const qsizetype expected = taskDecimalValue(items.value(QStringLiteral("taskCount")));
    // With another number of tasks the index could point at a different one. A count that is no
    // number reads as 0, which matches only a text without tasks, and there the range check below
    // ends the action.
    if (expected != found) {
        QMLogWarn(
            "Entry was modified since entry view was , number of tasks changed (%d) != (%d), can't modify task list.",
            int(expected), int(found));
        return true;
    }
    const QString again = entry->markdownText();
    if (again.isNull())
        return true;
    const QList<platform::TextRange> matches = taskLineRanges(again);
    const qsizetype index = taskDecimalValue(items.value(QStringLiteral("taskIndex")));
    if (index < 0 || index >= matches.size())
        return true;
    const qsizetype markAt = matches[index].location + 3;
    const std::optional<QChar> replacement = toggledTaskMark(again.at(markAt));
    // The pattern admits just the three marks that toggledTaskMark() knows, so this guards against
    // one of the two being changed alone.
    if (!replacement) {
        QMLogWarn("%@",
            QStringLiteral("State of taskList at index ") + items.value(QStringLiteral("taskIndex"))
                + QStringLiteral(" is unknown."));
        return true;
    }
    QString changed = again;
    // One mark replaces another of the same length, so the number and order of task lines stay as
    // they were and the page's other boxes keep valid indexes and counts.
    changed[markAt] = *replacement;
    entry->setMarkdownText(changed);
    saveIfPossible(*context);
    return true;
}

QUrl QMTextRenderPipeTaskList::actionURL(qsizetype taskIndex, qsizetype taskCount, const QString& entryUUID)
{
    QUrl url;
    url.setScheme(actionURLScheme);
    url.setPath(QStringLiteral("toggle"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("taskIndex"), QString::number(taskIndex));
    query.addQueryItem(QStringLiteral("taskCount"), QString::number(taskCount));
    // Encoded beforehand so that an "&" or "=" in the identifier cannot split the query. Task 1 of
    // 3 in entry "AB12" gives
    // "task-list-item-changed:toggle?taskIndex=1&taskCount=3&entryUUID=AB12".
    query.addQueryItem(QStringLiteral("entryUUID"), QString::fromLatin1(QUrl::toPercentEncoding(entryUUID)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}
