#pragma once
// Fixtures of the widget tests: local moments, a clock that stands still, a
// store with a journal, entries with photos whose thumbnails are real
// files, and what a view shows (its texts, its links, its colour at a
// point).

#include "widgets/QMWidgetFamily.h"
#include "widgets/QMWidgetLinkTarget.h"
#include "widgets/QMWidgetStyle.h"
#include "widgets/QMWidgetTimeline.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Support/tests/QMTestImages.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTimeZone>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace widgettest {

inline QDateTime at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::systemTimeZone());
}

inline QMWidgetClock fixedClock(const QDateTime& now)
{
    return [now] { return now; };
}

inline bool waitFor(const std::function<bool()>& done)
{
    using namespace std::chrono_literals;
    return platform::runMainQueueUntil(done, 20s);
}

// A store with one journal; the test's thread is its main queue.
class WidgetStore {
public:
    WidgetStore()
    {
        QMRegisterValueTransformers();
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Diary"));
    }

    QMManagedObjectContext& context() { return store.mainContext(); }
    QMWidgetContextProvider provider()
    {
        return [this]() -> platform::ManagedObjectContext* { return &context(); };
    }
    void save() { QMTestStore::save(context()); }

    QMEntry* entry(const QDateTime& date, QMJournal* in = nullptr)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(in ? in : journal);
        entry->setCreationDate(date, date.timeZone());
        return entry;
    }

    // A photo of `entry` whose thumbnail is a JPEG file of `color`; without
    // a colour the thumbnail has no file (no digest).
    QMPhoto* photo(QMEntry* entry, std::optional<QColor> color = QColor(Qt::darkGreen))
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        photo->setIdentifier(QStringLiteral("photo-%1").arg(++m_photos));
        photo->setEntry(entry);
        photo->setOrderInEntryValue(m_photos);
        QMPhotoThumbnail* thumbnail = color
            ? QMPhotoThumbnail::thumbnailWithThumbnailData(QMTestJPEG(*color, QSize(80, 60)), context())
            : QMPhotoThumbnail::insertInManagedObjectContext(&context());
        photo->setThumbnail(thumbnail);
        return photo;
    }

    QMTestStore store;
    QMJournal* journal = nullptr;

private:
    int m_photos = 0;
};

// The texts of the view's labels (whole, however narrow), in creation order.
inline QStringList textsOf(const QWidget* view)
{
    QStringList texts;
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        const auto* fitting = qobject_cast<const QMWidgetFittingLabel*>(label);
        const QString text = fitting ? fitting->fullText() : label->text();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

// The links of the view's linked parts (not the view's own), in creation order.
inline QStringList partLinksOf(const QWidget* view)
{
    QStringList links;
    for (const QWidget* child : view->findChildren<QWidget*>()) {
        if (const std::optional<QString> link = QMWidgetLinkOf(child))
            links.append(*link);
    }
    return links;
}

// The view laid out at its family's size and drawn.
inline QImage rendered(QWidget* view, QMWidgetFamily family)
{
    view->resize(QMWidgetFamilySize(family));
    view->show();
    // Drawn as on screen: its window shown (parts made while it shows
    // then come out too).
    QWidget* window = view->window();
    if (window != view)
        window->resize(window->size().expandedTo(view->size()));
    window->show();
    // Layouts place their children on a posted request.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage image(view->size(), QImage::Format_ARGB32);
    view->render(&image);
    return image;
}

// Whether two colours are alike within a few steps per channel.
inline bool alike(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace widgettest
