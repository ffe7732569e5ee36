// The store options: attachment paths, tags found or created, and a journal looked up, never
// created.
#include "Shellwork/Options/StoreOptions.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>

namespace shellwork {

// Turns words into file URLs, tags or a journal, assigning m_value only once the whole reading has
// succeeded, so a refusal leaves an earlier value in place. Tags and journals are looked up
// through a shared data model, inside performAndWait on its main context.
QString expandTildeInPath(const QString& path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~guest/a.png" slash is 6, so user is "guest" and rest is "/a.png"; for "~" and
    // "~/a.png" user is empty, meaning the current user's home.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return QDir::homePath() + rest;
    const passwd* entry = ::getpwnam(user.toLocal8Bit().constData());
    // An unknown user leaves the path as typed, so the tilde is then taken as part of an ordinary
    // file name.
    if (!entry || !entry->pw_dir)
        return path;
    return QString::fromLocal8Bit(entry->pw_dir) + rest;
}

bool OptionAttachments::acceptValues(const QStringList& words)
{
    if (words.isEmpty())
        return false;
    // The limit is tested before any path is looked at, and ten attachments still pass.
    if (words.size() > MaximumAttachmentCount) {
        QMXLogError("%@",
            QStringLiteral("There were %1 attachments provided, may not exceed a max of %2 attachments.")
                .arg(words.size())
                .arg(MaximumAttachmentCount));
        return false;
    }
    QList<QUrl> urls;
    for (const QString& word : words) {
        const QString expanded = expandTildeInPath(word);
        if (!QFileInfo::exists(expanded)) {
            QMXLogError("%@", QStringLiteral("File at path (%1) does not exist.").arg(word));
            return false;
        }
        // Relative paths are resolved against the working directory now, so the URL keeps its
        // meaning if that directory changes later.
        urls.append(QUrl::fromLocalFile(QDir::current().absoluteFilePath(expanded)));
    }
    m_value = urls;
    return true;
}

bool OptionTags::acceptValues(const QStringList& words)
{
    if (words.isEmpty())
        return false;
    const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
    if (!model)
        return false;
    QSet<QMTag*> tags;
    QMManagedObjectContext& context = model->mainContext();
    context.performAndWait([&] { tags = QMTag::tagsWithNames(words, context); });
    m_value = QList<QMTag*>(tags.begin(), tags.end());
    return true;
}

bool OptionJournal::acceptValues(const QStringList& words)
{
    // Cleared first so that a reason from an earlier call can't outlive it; a missing data model
    // then refuses without one.
    m_refusal.reset();
    if (words.isEmpty()) {
        m_refusal = QStringLiteral("no journal name given");
        return false;
    }
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    if (!model)
        return false;
    QMJournal* journal = nullptr;
    QMManagedObjectContext& context = model->mainContext();
    context.performAndWait([&] { journal = QMJournal::existingJournalWithName(words.first(), context); });
    if (!journal) {
        m_refusal = QStringLiteral("no journal named '%1'").arg(words.first());
        return false;
    }
    m_value = journal;
    return true;
}

} // namespace shellwork
