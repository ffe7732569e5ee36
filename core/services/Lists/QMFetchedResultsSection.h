#pragma once
// One section of a results controller's list. A section is identified by
// its key across fetches and changes: an index path (era, year, month) as a
// QList<qint64> for a month section, or the text "pinnedSectionKey" /
// "recentSectionKey". Two sections are equal when their keys are.
//
// The base keeps what it was given; the concrete controller's sections
// answer their objects from the live fetch.

#include "qmcoreservices_export.h"
#include "platform/objectstore/context/ManagedObject.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QMFetchedResultsController;
class QMResultPosition;

inline const QString QMEntryPinnedSectionKey = QStringLiteral("pinnedSectionKey");
inline const QString QMEntryRecentSectionKey = QStringLiteral("recentSectionKey");

class QMCORESERVICES_EXPORT QMFetchedResultsSection {
public:
    // A null key is allowed (a section whose controller has no key mapping).
    explicit QMFetchedResultsSection(QVariant sectionKey);
    virtual ~QMFetchedResultsSection();

    static std::shared_ptr<QMFetchedResultsSection> sectionWithKey(
        const QVariant& sectionKey, const std::shared_ptr<QMFetchedResultsController>& controller);

    const QVariant& sectionKey() const { return m_sectionKey; }
    std::shared_ptr<QMFetchedResultsController> controller() const { return m_controller.lock(); }
    void setController(const std::shared_ptr<QMFetchedResultsController>& controller) { m_controller = controller; }

    virtual qint64 numberOfObjects() const;
    virtual QList<platform::ManagedObject*> objects() const;
    // Null when `index` is outside the section.
    virtual platform::ManagedObject* objectAtIndex(qint64 index) const;
    bool hasObjects() const { return numberOfObjects() > 0; }
    // The stored values the base answers with.
    void setObjects(QList<platform::ManagedObject*> objects) { m_objects = std::move(objects); }

    // Set when the last change removed the section.
    bool isDeleted() const { return m_isDeleted; }
    void setDeleted(bool deleted) { m_isDeleted = deleted; }
    quint64 sectionIndexAtDeletion() const { return m_sectionIndexAtDeletion; }
    void setSectionIndexAtDeletion(quint64 index) { m_sectionIndexAtDeletion = index; }

    // The controller's position of this section; none when the controller
    // is gone or does not list it.
    std::optional<QMResultPosition> position() const;

    // "Pinned", "Recent" (localised) or the month of the key, formatted by
    // the transformer registered as "QMLongMonthDateTransformer" (an ISO
    // "yyyy-MM" text while none is registered).
    QString entryFilter_localizedSectionTitle() const;
    // "Pinned" for the pinned key, else entryFilter_localizedSectionTitle().
    virtual QString name() const;
    QString indexTitle() const { return name(); }

    // The first day of the month of an (era, year, month) key at midnight,
    // in the current calendar; invalid for another key.
    static QDateTime monthDateFromSectionKey(const QList<qint64>& sectionKey);

    virtual size_t hash() const;
    bool operator==(const QMFetchedResultsSection& other) const { return m_sectionKey == other.m_sectionKey; }
    // "<Class: 0x...> (sectionKey: ..., count: n)"
    QString description() const;

protected:
    virtual const char* className() const { return "QMFetchedResultsSection"; }

private:
    QVariant m_sectionKey;
    std::weak_ptr<QMFetchedResultsController> m_controller;
    QList<platform::ManagedObject*> m_objects;
    bool m_isDeleted = false;
    quint64 m_sectionIndexAtDeletion = 0;
};
