#pragma once
// A program on a bus of the test's own as a screen reader follows it
// (tests/xvfb/focus-events.py, listening with descriptions and window
// names): a store of three entries in the default journal, an empty second
// journal and two thrown entries; the keys that walk the window's areas,
// rows and menus, each step once the reader heard where it led.

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace readersession {

using accessibilityprobe::ListeningProbe;
using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;

inline const QString focusProbe = QStringLiteral(QM_FOCUS_EVENTS_PROBE);
inline const QString extentsProbe = QStringLiteral(QM_ACCESSIBLE_EXTENTS_PROBE);

inline const QString otherJournal = QStringLiteral("Travel");

inline QDateTime onDay(int day)
{
    return QDateTime(QDate(2024, 6, day), QTime(8, 0), QTimeZone::utc());
}

// The default journal's three entries (the newest first in the list), an
// empty second journal and two entries in the Trash.
inline void fillStore(QMManagedObjectContext& context)
{
    QMJournal* first = QMJournal::defaultJournalInContext(context);
    QMJournal* second = QMJournal::insertInManagedObjectContext(&context);
    second->setName(otherJournal);
    second->setSortOrderValue(first->sortOrderValue() + 1);
    const struct {
        const char* text;
        int day;
        bool trashed;
    } entries[] = {
        { "# Harbour lantern\nLit at dusk.", 3, false },
        { "# Harbour wall\nStones and moss.", 4, false },
        { "# Harbour gulls\nLoud.", 5, false },
        { "# Binned rope\nFrayed.", 1, true },
        { "# Binned net\nTorn.", 2, true },
    };
    for (const auto& made : entries) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(first);
        entry->setCreationDate(onDay(made.day), QTimeZone::utc());
        entry->setMarkdownText(QString::fromLatin1(made.text));
        if (made.trashed)
            entry->moveToTrash();
    }
}

// A line the reader was told: the focus on an object of `role` whose name
// holds `words`, or the description of one.
inline QRegularExpression focusOn(const QString& role, const QString& words)
{
    return QRegularExpression(QStringLiteral("(^|\n)focus\t") + QRegularExpression::escape(role)
        + QStringLiteral("\t[^\n]*") + QRegularExpression::escape(words) + QStringLiteral("[^\n]*\n"));
}
inline QRegularExpression descriptionOf(const QString& words, const QString& told)
{
    return QRegularExpression(QStringLiteral("(^|\n)description\tlist item\t[^\n\t]*")
        + QRegularExpression::escape(words) + QStringLiteral("[^\n\t]*\t[^\n]*") + QRegularExpression::escape(told));
}

class ReaderSession : public RunningCopies {
protected:
    void startOnBus(bool trashed = true)
    {
        ASSERT_TRUE(QFileInfo::exists(focusProbe)) << focusProbe.toStdString();
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_FALSE(bus->address.isEmpty()) << "no private session bus";
        ASSERT_TRUE(makeStore());
        ASSERT_TRUE(writeStore([&](QMManagedObjectContext& context) {
            fillStore(context);
            if (alsoInStore)
                alsoInStore(context);
            if (!trashed) {
                for (QMEntry* entry : entriesIn(context)) {
                    if (entry->inTrashJournal())
                        context.deleteObject(entry);
                }
            }
        }));
        running = start({}, bus->programEnvironment());
        window = waitForJournalWindow(running);
        ASSERT_FALSE(window.isEmpty()) << "no journal window";
        QStringList told { QString::number(running->processId()), QStringLiteral("200"), QStringLiteral("descriptions"),
            QStringLiteral("names") };
        if (hearsWindows)
            told.append(QStringLiteral("windows"));
        listener = std::make_unique<ListeningProbe>(*bus, focusProbe, told);
        ASSERT_TRUE(listener->waitUntilReady()) << listener->heard.toStdString();
    }

    // Whether `pattern` is heard after the first `before` characters of what
    // the reader was told, within the time.
    bool heardAfter(qsizetype before, const QRegularExpression& pattern, int timeoutMs = 20000)
    {
        return platform::uitest::waitUntil(
            [&] {
                (void)listener->waitFor(pattern, 100);
                return listener->told().mid(before).contains(pattern);
            },
            timeoutMs);
    }
    // The last object the reader was told has the focus.
    QString lastFocus() const
    {
        const QStringList lines = listener->told().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (lines[i].startsWith(QStringLiteral("focus\t")))
                return lines[i];
        }
        return {};
    }
    // The last focus, once nothing new has been told for a while: the
    // program may take a few turns to settle after a command.
    QString settledFocus()
    {
        QString last;
        int same = 0;
        platform::uitest::waitUntil(
            [&] {
                (void)listener->waitFor(QRegularExpression(QStringLiteral("$^")), 300);
                const QString now = lastFocus() + QString::number(listener->told().size());
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 5;
            },
            30000);
        return lastFocus();
    }
    // F6 from area to area until the timeline (or a row of it) is heard.
    bool toTimeline()
    {
        const QRegularExpression timeline(QStringLiteral("(^|\n)focus\t(list\tTimeline|list item\t[^\n]*)\n$"));
        for (int step = 0; step < 8; ++step) {
            const qsizetype before = listener->told().size();
            if (!keysTo(window, { QStringLiteral("F6") }))
                return false;
            if (heardAfter(before, timeline, 2500))
                return true;
        }
        return false;
    }
    // Down (or `key`) until the row holding `words` is heard as the focus.
    bool arrowTo(const QString& words, const QString& key = QStringLiteral("Down"))
    {
        if (lastFocus().startsWith(QStringLiteral("focus\tlist item\t")) && lastFocus().contains(words))
            return true;
        for (int step = 0; step < 8; ++step) {
            const qsizetype before = listener->told().size();
            if (!journalwindowtest::pressKeys(key))
                return false;
            if (heardAfter(before, focusOn(QStringLiteral("list item"), words), 2500))
                return true;
        }
        return false;
    }
    // Presses the keys one after another, each once the reader heard the
    // menu item it leads to.
    bool menuKeys(const QList<std::pair<QString, QString>>& steps)
    {
        for (const auto& [key, item] : steps) {
            const qsizetype before = listener->told().size();
            if (!journalwindowtest::pressKeys(key))
                return false;
            if (!item.isEmpty() && !heardAfter(before, focusOn(QStringLiteral("menu item"), item)))
                return false;
        }
        return true;
    }
    bool quit()
    {
        return keysTo(window, { QStringLiteral("ctrl+q") }) && platform::uitest::processEnds(*running, 60000);
    }
    QMEntry* entryWith(QMManagedObjectContext& context, const QString& words)
    {
        for (QMEntry* entry : entriesIn(context)) {
            if (entry->markdownText().contains(words))
                return entry;
        }
        return nullptr;
    }

    // Set before startOnBus: the reader also hears windows activated and
    // deactivated.
    bool hearsWindows = false;
    // Set before startOnBus: what the store holds besides fillStore's.
    std::function<void(QMManagedObjectContext&)> alsoInStore;
    std::unique_ptr<PrivateSessionBus> bus;
    QProcess* running = nullptr;
    QString window;
    std::unique_ptr<ListeningProbe> listener;
};

} // namespace readersession
