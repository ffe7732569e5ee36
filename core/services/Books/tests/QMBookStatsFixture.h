/*
 * Builds the same small data set before each test and offers helpers to query it and to wait for
 * asynchronous work. SetUp fixes the locale, makes two journals, three tags and six entries
 * through the private helpers, attaches tags, photos and one audio, and saves once at the end.
 * Tests then read the objects through the protected pointers, or add their own through context().
 * travelBook2021() makes the book that most statistics tests start from, and spinUntil() serves
 * the main queue while a calculation runs. The exact words, dates and places matter, because tests
 * in several files compare counts with them.
 */
#pragma once
// A small store for book statistics and queries: journals, tags, entries
// over three months with words, photos and places.

#include "core/services/Books/QMBook.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>

class QMBookStatsFixture : public ::testing::Test {
protected:
    QMTestStore store;
    // These pointers are null until SetUp fills them, so they must not be used in a constructor of
    // a derived test.
    QMJournal* travel = nullptr;
    QMJournal* work = nullptr;
    QMTag* family = nullptr;
    QMTag* food = nullptr;
    QMTag* skip = nullptr;
    QMEntry* march5Morning = nullptr;
    QMEntry* march5Evening = nullptr;
    QMEntry* april10 = nullptr;
    QMEntry* may1 = nullptr;
    QMEntry* december2020 = nullptr;
    QMEntry* workMarch7 = nullptr;

    QMManagedObjectContext& context() { return store.mainContext(); }

    // The hour defaults to noon, which keeps the date the same in time zones less than twelve
    // hours from UTC.
    static QDateTime utc(int year, int month, int day, int hour = 12)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
    }

    void SetUp() override
    {
        // The default locale belongs to the whole process, so it is kept here and put back by
        // TearDown. US English is set because tests compare month names such as "MARCH 2021".
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        travel = journal(QStringLiteral("Travel"));
        work = journal(QStringLiteral("Work"));
        family = tag(QStringLiteral("family"));
        food = tag(QStringLiteral("food"));
        skip = tag(QStringLiteral("skip"));

        // The word counts are part of the data: the six texts have 3, 2, 1, 4, 2 and 2 words.
        // Tests add them up, so changing a text changes expected totals.
        march5Morning = entry(travel, utc(2021, 3, 5, 9), QStringLiteral("alpha beta gamma"), place("Paris", {}));
        march5Evening = entry(travel, utc(2021, 3, 5, 18), QStringLiteral("delta epsilon"), place("Paris", {}));
        // The locality is Paris again but the place has a label, so it counts as a place of its
        // own, under the name "Home".
        april10 = entry(travel, utc(2021, 4, 10), QStringLiteral("zeta"), place("Paris", QStringLiteral("Home")));
        may1 = entry(travel, utc(2021, 5, 1), QStringLiteral("eta theta iota kappa"), nullptr);
        december2020 = entry(travel, utc(2020, 12, 31), QStringLiteral("old year"), nullptr);
        workMarch7 = entry(work, utc(2021, 3, 7), QStringLiteral("meeting notes"), place("Berlin", {}));

        march5Morning->addTagsObject(family);
        march5Morning->addTagsObject(food);
        march5Evening->addTagsObject(family);
        april10->addTagsObject(food);
        may1->addTagsObject(skip);

        photo(march5Morning, "11111111111111111111111111111111", true);
        photo(march5Morning, "22222222222222222222222222222222", true);
        // Shares its digest with the first photo of the morning entry and has no data. This one
        // record serves both the shared digest and the missing data checks.
        photo(april10, "11111111111111111111111111111111", false);
        photo(workMarch7, "33333333333333333333333333333333", true);
        QMAudio* audio = QMAudio::insertInManagedObjectContext(&context());
        // Gives the evening entry an attachment that is not a photo, so photo queries have
        // something to leave out.
        audio->setEntry(march5Evening);
        QMTestStore::save(context());
    }

    void TearDown() override { QLocale::setDefault(m_savedLocale); }

    // The book of the Travel journal in 2021, without the "skip" tag.
    QMBook* travelBook2021()
    {
        // Each call inserts and saves a new book. It matches three entries: December 2020 falls
        // outside the year and 1 May carries the excluded tag.
        QMBook* book = QMBook::insertInManagedObjectContext(&context());
        book->setJournals({ travel });
        book->setDateSelection(*QMBookDateSelection::withYears({ 2021 }));
        book->setExcludeTags({ skip });
        QMTestStore::save(context());
        return book;
    }

public:
    // Runs the main queue and the event loop until `done`; false after a
    // generous wait that only stops a hang.
    static bool spinUntil(const std::function<bool()>& done)
    {
        // The limit is 30 seconds. The condition is tested before the deadline, so a condition
        // that already holds returns true without running anything.
        QDeadlineTimer deadline(30000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            // Qt events and the dispatch queue are served separately, so each round does both. The
            // 5 milliseconds bound the event step, so that the condition is looked at again soon.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            platform::DispatchQueue::drainMainQueue();
        }
        return true;
    }

private:
    QMJournal* journal(const QString& name)
    {
        QMJournal* made = QMJournal::insertInManagedObjectContext(&context());
        made->setName(name);
        return made;
    }

    QMTag* tag(const QString& name)
    {
        QMTag* made = QMTag::insertInManagedObjectContext(&context());
        made->setName(name);
        return made;
    }

    // Each call makes a new record, so the three Paris entries do not share one. The coordinates
    // are the same for every place, Berlin included, so only locality and label tell places apart.
    QMLocation* place(const char* locality, const QString& label)
    {
        QMLocation* made = QMLocation::insertInManagedObjectContext(&context());
        made->setLocalityName(QString::fromUtf8(locality));
        made->setUserLabel(label);
        made->setLatitudeValue(48.85);
        made->setLongitudeValue(2.35);
        return made;
    }

    QMEntry* entry(QMJournal* journal, const QDateTime& date, const QString& text, QMLocation* location)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setJournal(journal);
        // A null location leaves the entry without a place, as for 1 May 2021 and 31 December
        // 2020.
        if (location)
            made->setLocation(location);
        // The zone is given explicitly, so that the day and month of an entry do not depend on the
        // device running the test.
        made->setCreationDate(date, QTimeZone::utc());
        made->setMarkdownText(text);
        return made;
    }

    void photo(QMEntry* entry, const char* md5, bool hasData)
    {
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context());
        made->setEntry(entry);
        made->setMd5(QString::fromLatin1(md5));
        made->setHasDataValue(hasData);
    }

    QLocale m_savedLocale;
};
