/*
 * Gives each test a data model of its own with two journals and a visible window, and puts the
 * earlier shared model back at the end. The constructor installs the model before it makes the
 * journals, and journals and entries alike go into that model's main context. Actions under test
 * may finish later on the main queue, so a test triggers one, calls settle() or waitFor(), and
 * only then checks the result.
 */
#pragma once
// An in-memory store installed as the shared data model, journals "Travel"
// and "Home", entries made on demand, and a shown window for the sheets the
// entry actions put up; plus waiting for work that finishes on the main
// queue and finding the alert a sheet shows.

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/Alert.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace entryactionstest {

// Set-up and clean-up sit in the constructor and destructor, which leaves SetUp() and TearDown()
// free for derived fixtures to override without calling a base version.
class EntryActionsFixture : public ::testing::Test {
protected:
    EntryActionsFixture()
        : previous(QMDataModel::sharedDataModel())
        , directory(testsupport::makeScratchDirectory(QStringLiteral("entry-actions")))
    {
        model = std::make_shared<QMDataModel>();
        // Counts the fixtures of this process so that each gets a store URL of its own: the first
        // ends in "entry-actions-1", the next in "entry-actions-2". As /dev/null is no directory,
        // no file can be created below it.
        static std::atomic<int> serial = 0;
        EXPECT_TRUE(
            model->prepareStoreAtURL(QUrl::fromLocalFile(QStringLiteral("/dev/null/entry-actions-%1").arg(++serial)))
                .ok());
        QMDataModel::setSharedDataModel(model);
        travel = journal(QStringLiteral("Travel"), 1);
        home = journal(QStringLiteral("Home"), 2);
        window.resize(700, 500);
        window.setWindowTitle(QStringLiteral("Entry actions"));
        window.show();
        window.activateWindow();
        // activateWindow() only asks the window system, which may answer late or not at all; this
        // sets Qt's own idea of the active window at once.
        QApplication::setActiveWindow(&window);
    }
    ~EntryActionsFixture() override
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* alert = qobject_cast<platform::Alert*>(top))
                alert->deleteLater();
        }
        // Work still queued runs while this fixture's model is the shared one; the earlier model
        // returns only after that.
        settle();
        QMDataModel::setSharedDataModel(previous);
    }

    platform::ManagedObjectContext& context() { return model->mainContext(); }
    // Unlike entry(), this does not save.
    QMJournal* journal(const QString& name, int order)
    {
        QMJournal* made = QMJournal::insertInManagedObjectContext(&context());
        made->setName(name);
        made->setSortOrderValue(order);
        return made;
    }
    // Saves at once, so that a later hasChanges() check in a test speaks for the action under test
    // and not for its set-up.
    QMEntry* entry(QMJournal* in, const QDateTime& date, const QString& text)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setJournal(in);
        made->setCreationDate(date, QTimeZone::utc());
        made->setMarkdownText(text);
        saveIfPossible(context());
        return made;
    }
    // Noon UTC by default, so the calendar day stays the same in time zones up to eleven hours
    // either way.
    static QDateTime day(int month, int dayOfMonth, int hour = 12)
    {
        return QDateTime(QDate(2024, month, dayOfMonth), QTime(hour, 0), QTimeZone::utc());
    }
    // One round can queue work for the next, such as a callback that posts an event, hence several
    // rounds.
    static void settle(int rounds = 4)
    {
        for (int i = 0; i < rounds; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    // Runs the event loop until `done` or about ten seconds of work.
    static bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before the clock, so one that already holds returns at once, and
        // what the last round achieved still counts when the time is up.
        while (!done()) {
            if (timer.elapsed() > 10000)
                return false;
            settle(1);
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // The visible alert named `objectName`, if any.
    static platform::Alert* shownAlert(const QString& objectName)
    {
        // This search reaches only alerts whose chain of parents leads to the application object.
        // Alerts owned by a window, or by nothing, are found by the pass over all widgets below.
        for (platform::Alert* alert : qApp->findChildren<platform::Alert*>()) {
            if (alert->objectName() == objectName && alert->isVisible())
                return alert;
        }
        for (QWidget* top : QApplication::allWidgets()) {
            auto* alert = qobject_cast<platform::Alert*>(top);
            if (alert && alert->objectName() == objectName && alert->isVisible())
                return alert;
        }
        return nullptr;
    }
    // The order is that of buttons(), so a title's position here is also the index a test clicks.
    static QStringList buttonTitles(const platform::Alert& alert)
    {
        QStringList titles;
        for (const QPushButton* button : alert.buttons())
            titles.append(button->text());
        return titles;
    }

    std::shared_ptr<QMDataModel> previous;
    QString directory;
    std::shared_ptr<QMDataModel> model;
    QMJournal* travel = nullptr;
    QMJournal* home = nullptr;
    // Declared last and so destroyed first, while the model is still held.
    QWidget window;
};

} // namespace entryactionstest
