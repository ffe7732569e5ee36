#pragma once
// The kit's data model: the only way a process of the system opens the
// shared store "Quillmark.sqlite" in the group's data folder.
//
// One flag decides what a process may do. With create-if-needed (the main
// application, the share and Safari extensions) a missing store is created,
// migrated and fully set up, and the clean-up of temporary and unreferenced
// files starts afterwards. Without it (the panel helper, the command-line
// tool, the intents and widgets extensions) only an existing store is opened,
// unchanged; a missing one is QMErrorDomain code 13 and nothing is created.
//
// A prepared data model is installed as the process's shared data model,
// prepares the shared image cache and merges other contexts' saves into its
// main context on the main queue. A second preparation in a prepared process
// only reports success; a failed one leaves nothing installed.

#include "qmxkitbase_export.h"
#include "core/entities/Journals/QMErrorDomain.h"
#include "core/services/DataModel/QMDataModel.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <functional>
#include <optional>

// A missing store file in a process that may not create one: QMErrorDomain's
// QMXMissingStoreFileError.
inline const QString QMXDataStoreFileName = QStringLiteral("Quillmark.sqlite");

class QMXKITBASE_EXPORT QMXDataModel : public QMDataModel {
public:
    // Called with no error on success.
    using PrepareCompletion = std::function<void(std::optional<QMError>)>;

    explicit QMXDataModel(const QUrl& storeURL = {});
    ~QMXDataModel() override;

    // "Quillmark.sqlite" in QuillmarkConfig's groupDataDirectoryURL().
    static QUrl dataStoreURL();
    // The core's shared data model when it is a QMXDataModel.
    static std::shared_ptr<QMXDataModel> sharedDataModel();

    // Asynchronous preparation of the store at dataStoreURL(). The completion
    // runs on a global queue, never on the calling thread.
    static void prepareMacDataModelAndCreateIfNeeded(bool createIfNeeded, PrepareCompletion completion);
    static void realPrepareMacDataModelAndCreateIfNeeded(bool createIfNeeded, PrepareCompletion completion);
    // The same for any store file (tests use scratch stores).
    static void prepareDataModelAtURL(const QUrl& storeURL, bool createIfNeeded, PrepareCompletion completion);

    // Synchronous form: waits without a time limit; may be called on the
    // main thread. Logs and answers the error on failure.
    static QMStatus prepDataModelWithCreateIfNeeded(bool createIfNeeded);
    static QMStatus prepDataModelAtURL(const QUrl& storeURL, bool createIfNeeded);

    // The core's full preparation, then, for an SQLite store with a file,
    // runGarbageCollection() after the completion.
    void prepareForUse(Completion completion) override;
    // The store's clean-up (QMWallE) on the background global queue; a
    // failure is only written to the system log.
    void runGarbageCollection();
    // Merges another context's did-save notification into the main context
    // on the main queue when it holds changes the main context can see
    // (decided on the posting thread, while the sender surely exists).
    void updateMainContextWithContextDidSave(const platform::Notification& notification);

    // Replaces what runGarbageCollection() starts (default: QMWallE's
    // collect() on the background global queue), for tests; an empty
    // function restores the default.
    using GarbageCollectionRunner = std::function<void(const std::shared_ptr<QMDataModel>& dataModel)>;
    static void setGarbageCollectionRunner(GarbageCollectionRunner runner);

private:
    void startObservingSaves();

    platform::ObserverToken m_didSaveObserver;
};
