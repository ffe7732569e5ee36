// Entries written outside the editor (an import's markdown, the command line's text), shown in the
// real program on an X server, opened for editing and left again with real clicks, then Quit:
// opening an entry is no edit of it, so each stored body stays byte for byte as it was written.

#include "Quillmark/tests/xvfb/AccessibilityProbe.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using accessibilityprobe::PrivateSessionBus;
using runningcopies::RunningCopies;

namespace shown_entry_test {

struct Written {
    QString markdown;
    // Its row in the list, named as it shows.
    QString rowName;
};

// Bodies as the program's markdown road (imports, appended text) writes
// them: a heading and a list among them.
const QList<Written> written {
    { QStringLiteral("# Harbour heading\n\n- first rope\n- second rope\n\nRead on."),
        QStringLiteral("Harbour heading*") },
    { QStringLiteral("Kettle morning\nThe kettle sang."), QStringLiteral("Kettle morning*") },
};

struct Body {
    QString json;
    QString markdown;
};

class ShownEntry : public RunningCopies {
protected:
    PrivateSessionBus bus;

    QMap<QString, QString> environment() const { return bus.programEnvironment(); }

    void writeEntries()
    {
        QMap<QString, QString> scripted = environment();
        scripted.insert(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
        QProcess* made = start({}, scripted);
        ASSERT_TRUE(platform::uitest::processEnds(*made, 60000));
        ASSERT_EQ(made->exitCode(), 0);
        ASSERT_TRUE(writeStore([&](QMManagedObjectContext& context) {
            for (qsizetype index = 0; index < written.size(); ++index) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
                entry->setJournal(QMJournal::defaultJournalInContext(context));
                entry->setCreationDate(
                    QDateTime(QDate(2025, 5, 10).addDays(-index), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc());
                entry->appendMarkdown(written[index].markdown, false);
            }
        }));
    }

    QMap<QString, Body> bodies() const
    {
        QMap<QString, Body> found;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context))
                found.insert(entry->uuid(), { entry->richTextJSON(), entry->markdownText() });
        });
        return found;
    }

    bool click(const QProcess* program, const QString& name, const QString& within)
    {
        const QRect place = accessibilityprobe::placeOf(bus, program->processId(), name, within).rect;
        return !place.isEmpty() && journalwindowtest::clickAt(place.center());
    }
};

TEST_F(ShownEntry, entries_shown_and_left_are_stored_as_they_were_written)
{
    QM_REQUIRE_XVFB();
    ASSERT_FALSE(bus.address.isEmpty()) << "no private session bus";
    writeEntries();
    const QMap<QString, Body> before = bodies();
    ASSERT_EQ(before.size(), written.size());

    QProcess* running = start({}, environment());
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    // Each shown in turn, the first again last so that each is left once.
    for (const QString& row : { written[0].rowName, written[1].rowName, written[0].rowName }) {
        ASSERT_TRUE(click(running, row, QStringLiteral("Timeline")))
            << "no row " << row.toStdString() << " in the list: "
            << accessibilityprobe::runProbe(bus, QStringLiteral(QM_ACCESSIBLE_ROWS_PROBE),
                   { QString::number(running->processId()), QStringLiteral("Timeline"), QStringLiteral("10") })
                   .output.toStdString();
        // Opened for editing and left untouched: leaving it next is what
        // would write it.
        ASSERT_TRUE(click(running, QStringLiteral("Edit"), {})) << "no Edit button";
        ASSERT_FALSE(accessibilityprobe::placeOf(bus, running->processId(), QStringLiteral("Done")).rect.isEmpty())
            << "Edit did not open the entry for editing";
    }
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(running->exitCode(), 0);

    const QMap<QString, Body> after = bodies();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        SCOPED_TRACE(it->markdown.toStdString());
        ASSERT_TRUE(after.contains(it.key()));
        EXPECT_EQ(after[it.key()].json.toStdString(), it->json.toStdString())
            << "its document was written again on being opened";
        EXPECT_EQ(after[it.key()].markdown.toStdString(), it->markdown.toStdString());
    }
}

} // namespace shown_entry_test
