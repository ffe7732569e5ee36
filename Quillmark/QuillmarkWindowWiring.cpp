#include "Quillmark/QuillmarkWindowWiring.h"

#include "Quillmark/QMXWindowManager.h"
#include "Quillmark/QuillmarkJournalWindow.h"
#include "Quillmark/QuillmarkJournalWindowManaging.h"

#include <memory>

void QuillmarkWindowWiring::install(QMXWindowManager& manager)
{
    manager.setJournalWindowFactory([](QMXAppLockingManager* lockingManager) {
        return std::make_unique<QuillmarkJournalWindow>(lockingManager);
    });
    // The application's manager lives to the end of the process; a later
    // install (tests) replaces the earlier answerer.
    static std::unique_ptr<QuillmarkJournalWindowManaging> managing;
    managing = std::make_unique<QuillmarkJournalWindowManaging>(manager);
    JournalWindowManaging::setShared(managing.get());
}
