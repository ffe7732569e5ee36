#pragma once
// The concrete results controller: wraps the object store's fetched-results
// controller, lays its sections out with or without header rows, converts
// between index paths, flattened indexes and result indexes, and turns each
// change cycle of the store's controller into one ordered list of
// QMFetchedResultsChange records for its delegate
// (QMFetchedResultsControllerTableViewAdapter).
//
// Position conversions walk the sections before the row on every call; the
// section wrappers are cached and rebuilt at each change.

#include "qmcoreservices_export.h"
#include "core/services/Lists/QMFetchedResultsController.h"
#include "core/services/Lists/QMFetchedResultsControllerTableViewAdapter.h"

#include "platform/objectstore/context/FetchedResultsController.h"

#include <memory>
#include <optional>

class QM_FROSXController;

// A section of the store's controller under the system's section type. Its
// key is the controller's keyFromSectionName of the section's name (none
// without that block). A wrapper kept from before a change keeps reading
// the store section it was made from. Hashes by the section's name.
class QMCORESERVICES_TESTING_EXPORT QM_FROSXSection : public QMFetchedResultsSection {
public:
    QM_FROSXSection(std::shared_ptr<platform::FetchedResultsSectionInfo> sectionInfo,
        const std::shared_ptr<QMFetchedResultsController>& controller);

    const std::shared_ptr<platform::FetchedResultsSectionInfo>& sectionInfo() const { return m_sectionInfo; }

    qint64 numberOfObjects() const override;
    QList<platform::ManagedObject*> objects() const override;
    platform::ManagedObject* objectAtIndex(qint64 index) const override;
    size_t hash() const override;

protected:
    const char* className() const override { return "QM_FROSXSection"; }

private:
    std::shared_ptr<platform::FetchedResultsSectionInfo> m_sectionInfo;
};

class QMCORESERVICES_TESTING_EXPORT QM_FROSXController final : public QMFetchedResultsController,
                                                               private platform::FetchedResultsControllerDelegate {
    struct Passkey { };

public:
    static std::shared_ptr<QM_FROSXController> create(const platform::FetchRequest& fetchRequest,
        platform::ManagedObjectContext* context, const QString& sectionKeyPath, const QString& sectionNamePath,
        const QString& cacheName);
    QM_FROSXController(Passkey, const platform::FetchRequest& fetchRequest, platform::ManagedObjectContext* context,
        const QString& sectionKeyPath, const QString& sectionNamePath, const QString& cacheName);
    ~QM_FROSXController() override;

    const platform::FetchRequest& fetchRequest() const override;
    platform::ManagedObjectContext* managedObjectContext() const override;
    QString sectionKeyPath() const override { return m_sectionKeyPath; }
    // Switches section rows on or off for later position computations; no
    // refetch.
    void setSectionKeyPath(const QString& sectionKeyPath) { m_sectionKeyPath = sectionKeyPath; }

    QList<SectionInfo> frcSections() const override;
    bool performedFetch() const override { return m_hasPerformedFetch; }
    // Runs the store controller's fetch on the context's queue (waited for).
    QMStatus performFetch() override;
    void setFirstRowsToRead(qsizetype rows) override { m_frc->setFirstRowsToRead(rows); }
    bool hasRestToRead() const override { return m_frc->hasRestToRead(); }
    QMStatus readRest() override;
    QMFetchedResultsItem objectAtPosition(const QMResultPosition& position) const override;
    std::optional<QMResultPosition> positionOfObject(const QMFetchedResultsItem& item) const override;
    QList<std::shared_ptr<QMFetchedResultsSection>> sections() const override;
    std::optional<QMResultPosition> positionForResultIndex(qint64 index, bool includeSections) const override;
    // A fresh wrapper of the first section whose name is
    // nameFromSectionKey(key); none without that block.
    std::shared_ptr<QMFetchedResultsSection> sectionForKey(const QVariant& sectionKey) const override;
    std::shared_ptr<QMFetchedResultsSection> sectionAtIndex(qint64 index) const override;
    QList<QMFetchedResultsItem> resultsWithSections(bool withSections) const override;
    QList<QMFetchedResultsRun> resultRunsWithSections(bool withSections) const override;

    // The store controller (tests drive its callbacks through it).
    platform::FetchedResultsController& frc() { return *m_frc; }

private:
    bool sectionRowsOn() const { return !m_sectionKeyPath.isEmpty(); }
    qint64 flattenedIndexForIndexPath(const QMIndexPath& indexPath) const;
    std::optional<QMIndexPath> indexPathForFlattenedIndex(qint64 flattenedIndex) const;
    std::optional<QMIndexPath> indexPathForResultIndex(qint64 resultIndex) const;
    QMFetchedResultsItem objectAtIndexPath(const QMIndexPath& indexPath) const;
    QList<std::shared_ptr<QMFetchedResultsSection>> wrapSections() const;
    // The wrapped sections of the rows read so far.
    const QList<std::shared_ptr<QMFetchedResultsSection>>& sectionsReadSoFar() const;
    // Queries over the whole list read the rest first; the controller's
    // state is not what the caller sees, so this is done from const calls.
    void readRestFirst() const;
    std::shared_ptr<QM_FROSXSection> wrap(const SectionInfo& info) const;

    // platform::FetchedResultsControllerDelegate
    void controllerWillChangeContent(platform::FetchedResultsController& controller) override;
    void controllerDidChangeSection(platform::FetchedResultsController& controller, const SectionInfo& section,
        qint64 index, platform::FetchedResultsChangeType type) override;
    void controllerDidChangeObject(platform::FetchedResultsController& controller, platform::ManagedObject* object,
        const std::optional<platform::FetchedIndexPath>& indexPath, platform::FetchedResultsChangeType type,
        const std::optional<platform::FetchedIndexPath>& newIndexPath) override;
    void controllerDidChangeContent(platform::FetchedResultsController& controller) override;
    void controllerDidReadRest(platform::FetchedResultsController& controller, bool firstRowsKept) override;

    std::unique_ptr<platform::FetchedResultsController> m_frc;
    std::unique_ptr<QMFetchedResultsControllerTableViewAdapter> m_tableAdapter;
    QString m_sectionKeyPath;
    bool m_hasPerformedFetch = false;
    mutable std::optional<QList<std::shared_ptr<QMFetchedResultsSection>>> m_cachedSections;
};
