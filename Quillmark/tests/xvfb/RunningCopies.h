#pragma once
// Copies of the main application as programs on a real X server, all on one
// scratch home: starting them, waiting for the running one to listen, their
// X windows (through xdotool), and the store they share, opened in this
// process as another program of the system opens it. The home starts with
// the panel helper offer answered, so no launch stops at its alert.

#include "Quillmark/tests/HelperOfferAnswered.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/foundation/Process/RuntimeSocket.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace runningcopies {

inline const QString mainApplication = QStringLiteral(QM_MAIN_APPLICATION);

class RunningCopies : public ::testing::Test {
protected:
    RunningCopies()
        : home(testsupport::makeScratchDirectory(QStringLiteral("copies")))
    {
        EXPECT_TRUE(testsupport::presetHelperOfferAnswered(home));
    }
    ~RunningCopies() override
    {
        for (const std::unique_ptr<QProcess>& copy : copies) {
            if (copy->state() != QProcess::NotRunning) {
                copy->terminate();
                if (!copy->waitForFinished(20000))
                    copy->kill();
                copy->waitForFinished();
            }
        }
    }

    QProcess* start(const QStringList& arguments, const QMap<QString, QString>& extraEnvironment = {})
    {
        return startProgram(mainApplication, arguments, extraEnvironment);
    }
    // Another program of the system (the panel helper) on the same home.
    QProcess* startProgram(
        const QString& program, const QStringList& arguments, const QMap<QString, QString>& extraEnvironment = {})
    {
        auto copy = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        environment.remove(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"));
        for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
            environment.insert(it.key(), it.value());
        copy->setProcessEnvironment(environment);
        copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy->start(program, arguments);
        copies.push_back(std::move(copy));
        return copies.back().get();
    }

    // A first launch, which makes the store and quits; false when it failed
    // or made none.
    bool makeStore()
    {
        QProcess* made = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
        return platform::uitest::processEnds(*made, 60000) && made->exitCode() == 0 && !storePath().isEmpty();
    }

    // The first copy listens once its launch check has run.
    QProcess* startRunningCopy()
    {
        QProcess* first = start({});
        const QString socketFolder = QDir(home).filePath(QStringLiteral("Instances"));
        const bool listening = platform::uitest::waitUntil(
            [&] {
                QDir folder(socketFolder);
                for (const QString& identifier : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    const QMResult<QString> socket
                        = platform::RuntimeSocket::path(QStringLiteral("instance"), folder.filePath(identifier));
                    if (socket && QFileInfo::exists(*socket))
                        return true;
                }
                return false;
            },
            30000);
        EXPECT_TRUE(listening) << "the first copy never listened";
        return first;
    }

    // The store the copies made; empty while there is none.
    QString storePath() const
    {
        QDir groups(QDir(home).filePath(QStringLiteral("Group Containers")));
        for (const QString& group : groups.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString candidate = groups.filePath(group + QStringLiteral("/Data/Documents/Quillmark.sqlite"));
            if (QFileInfo::exists(candidate))
                return candidate;
        }
        return {};
    }

    // Runs `read` on a fresh context of the store, opened read-only as
    // another process would; false when the store cannot be opened.
    bool readStore(const std::function<void(QMManagedObjectContext&)>& read) const
    {
        const QString path = storePath();
        if (path.isEmpty())
            return false;
        auto opened = QMDataModel::prepareReadOnlyBaseContextWithStoreURL(QUrl::fromLocalFile(path));
        if (!opened)
            return false;
        const std::shared_ptr<QMDataModel> model = *opened;
        {
            std::unique_ptr<QMManagedObjectContext> reader
                = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            reader->performAndWait([&] { read(*reader); });
        }
        model->tearDown();
        return true;
    }

    // Runs `write` on the main context of the store, opened as another
    // program of the system opens it, and saves; false when the store cannot
    // be opened or the save fails.
    bool writeStore(const std::function<void(QMManagedObjectContext&)>& write) const
    {
        const QString path = storePath();
        if (path.isEmpty())
            return false;
        auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(path));
        if (!opened)
            return false;
        const std::shared_ptr<QMDataModel> model = *opened;
        bool saved = false;
        {
            QMManagedObjectContext& context = model->mainContext();
            write(context);
            saved = context.save().ok();
        }
        model->tearDown();
        return saved;
    }

    // The entries of the store, as `QMEntry` objects of `context`.
    static QList<QMEntry*> entriesIn(QMManagedObjectContext& context)
    {
        QList<QMEntry*> entries;
        const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(QMEntry::fetchRequest());
        for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>()) {
            if (auto* entry = dynamic_cast<QMEntry*>(object))
                entries.append(entry);
        }
        return entries;
    }

    // Search indexes under `home`: gone, the program builds its index afresh
    // from the store. The cache root is the hidden ".cache" below it.
    static void removeSearchIndexes(const QString& home)
    {
        QDirIterator files(
            home, { QStringLiteral("fts.db*") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            QFile::remove(files.next());
    }

public:
    // The visible X windows of a process.
    static QStringList windowsOf(const QProcess* process)
    {
        const platform::uitest::ToolRun run = platform::uitest::runTool(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(process->processId()) });
        return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

protected:
    static QString windowName(const QString& window)
    {
        return QString::fromUtf8(
            platform::uitest::runTool(QStringLiteral("xdotool"), { QStringLiteral("getwindowname"), window }).output)
            .trimmed();
    }

    static QRect windowGeometry(const QString& window) { return platform::uitest::windowAreaOnScreen(window); }

    // The window's picture once it is drawn (no longer of one colour) and
    // has settled; null when it is not within the time.
    static QImage drawnWindowImage(const QString& window, int timeoutMs = 30000)
    {
        return platform::uitest::settledImage(
            [&] {
                const QImage picture = platform::uitest::grabScreenImage(windowGeometry(window));
                return platform::uitest::screenshotProblem(picture).isEmpty() ? picture : QImage();
            },
            timeoutMs);
    }

    // The visible window of the process whose name begins with `nameStart`
    // once it shows; empty when none does within the time.
    static QString waitForWindowNamed(const QProcess* process, const QString& nameStart, int timeoutMs = 30000)
    {
        QString found;
        platform::uitest::waitUntil(
            [&] {
                for (const QString& window : windowsOf(process)) {
                    if (windowName(window).startsWith(nameStart))
                        found = window;
                }
                return !found.isEmpty();
            },
            timeoutMs);
        return found;
    }

    // The process's one journal window once it is shown at its width, or
    // empty when none is within the time limit.
    static QString waitForJournalWindow(const QProcess* process)
    {
        QString window;
        const bool shown = platform::uitest::waitUntil(
            [&] {
                const QStringList windows = windowsOf(process);
                window = windows.isEmpty() ? QString() : windows.front();
                return windows.size() == 1 && windowGeometry(window).width() >= 800;
            },
            30000);
        return shown ? window : QString();
    }

    // Keys typed into the given X window, after making it the active one.
    // Find (Ctrl+F) in the window opens the search popover, a window of its
    // own; empty when none opened.
    QString openSearch(QProcess* running, const QString& window)
    {
        if (!keysTo(window, { QStringLiteral("ctrl+f") }))
            return {};
        QString popover;
        platform::uitest::waitUntil(
            [&] {
                for (const QString& shown : windowsOf(running)) {
                    if (shown != window)
                        popover = shown;
                }
                return !popover.isEmpty();
            },
            20000);
        return popover;
    }

    static bool keysTo(const QString& window, const QStringList& keys)
    {
        platform::uitest::runTool(
            QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
        QStringList arguments { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
            QStringLiteral("60") };
        arguments.append(keys);
        return platform::uitest::runTool(QStringLiteral("xdotool"), arguments).ok();
    }

    QString home;
    std::vector<std::unique_ptr<QProcess>> copies;
};

} // namespace runningcopies
