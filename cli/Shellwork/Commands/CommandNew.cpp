// The `new` command: the entry made from words or standard input, attachments, options and place,
// saved at once or abandoned leaving nothing.
#include "Shellwork/Commands/CommandNew.h"

#include "Shellwork/Arguments/Arguments.h"
#include "Shellwork/Commands/EntryTextAssembly.h"
#include "Shellwork/Commands/StandardInput.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <QFile>

namespace shellwork {

CommandNew::CommandNew(Arguments& args)
    : m_args(args)
{
}

// Returning from here does not mean the command is done unless it failed early: the save runs in
// the block registered at the end. Until finish() runs, the entry exists only as an unsaved
// insertion in the main context.
void CommandNew::execute(CLIApp& app)
{
    // A command runs once. A repeated call after the end replaces the error but does not call the
    // completion again.
    if (m_finished) {
        m_error = CommandError::alreadyExecuted();
        return;
    }
    const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
    if (!model) {
        finish(CommandError::invalid(QStringLiteral("The store is not open.")));
        return;
    }
    platform::ManagedObjectContext& context = model->mainContext();
    m_entry = QMEntry::insertInManagedObjectContext(&context);
    if (!m_entry) {
        finish(CommandError::invalid(QStringLiteral("Unable to create an entry.")));
        return;
    }

    QString text;
    // Standard input is read only when there are no words and it is not switched off. With neither
    // source the join below gives an empty text, and the entry is still made.
    if (!m_args.noStdin.value() && m_args.commandArgs.isEmpty()) {
        const std::optional<QString> input = readStandardInputText();
        if (!input) {
            abandon(context, CommandError::inputNotText());
            return;
        }
        text = *input;
    } else {
        text = m_args.commandArgs.join(QLatin1Char(' '));
    }
    m_entry->setMarkdownText(text);

    // From the insertion on, a failure has to go through abandon() and not finish() alone, or the
    // new entry would stay in the context.
    if (std::optional<ShellworkError> failure = importAttachments(context)) {
        abandon(context, *failure);
        return;
    }
    applyOptions();

    // Registered last, so that a lookup started by applyOptions() is already under way. The block
    // holds references, so this command, the app and the context must outlive the wait.
    m_entry->addFetchingDoneCompletionBlock([this, &app, &context] { saveAndReport(app, context); });
}

std::optional<ShellworkError> CommandNew::importAttachments(platform::ManagedObjectContext& context)
{
    // Without the option the text keeps its placeholders as typed. An empty list goes on and has
    // them taken out.
    const std::optional<QList<QUrl>>& files = m_args.attachments.value();
    if (!files)
        return std::nullopt;
    QList<QMAttachment*> attachments;
    QStringList references;
    for (const QUrl& file : *files) {
        QMAttachment* attachment = QMAttachment::createFromURL(file, context);
        if (!attachment)
            return ShellworkError(CommandError::attachmentImport());
        const QMResult<QUrl> copy = attachment->addPendingMediaAtURL(file);
        if (!copy)
            return ShellworkError(CommandError::attachmentImport());
        // Noted right after each copy is made: if the third file fails, abandon() still finds and
        // deletes the copies of the first two.
        m_pendingCopies.append(*copy);
        attachments.append(attachment);
        references.append(embeddableEntryString(attachment->momentURL()));
    }
    // The entry is touched only after every file has been taken in, with the references in the
    // order of the files.
    m_entry->setAttachments(attachments);
    m_entry->setMarkdownText(textWithAttachmentReferences(m_entry->markdownText(), references));
    m_entry->removeAndAttachEmbeddedObjectsAsNeeded();
    return std::nullopt;
}

void CommandNew::applyOptions()
{
    m_entry->setStarredValue(m_args.starred.value());
    // The option can be present and still hold a null journal; the entry then keeps the journal it
    // has.
    if (const std::optional<QMJournal*>& journal = m_args.journal.value(); journal && *journal)
        m_entry->setJournal(*journal);
    const std::optional<QTimeZone>& zone = m_args.timeZone.value();
    if (zone)
        m_entry->setTimeZone(*zone);
    // --date after --isoDate: the free-form date wins when both are given.
    if (const std::optional<QDateTime>& date = m_args.isoDateOpt.value())
        m_entry->setCreationDate(*date);
    if (const std::optional<QDateTime>& date = m_args.dateOpt.value())
        m_entry->setCreationDate(*date);

    // The place comes after the dates because the weather lookup is given the entry's creation
    // date, which must be final by then.
    if (const auto& coordinate = m_args.coordinate.value()) {
        const QMDetachedObject record = QMLocation::locationForCLLocation(
            QMLocationFix::withCoordinate(coordinate->latitude, coordinate->longitude));
        if (auto* location = dynamic_cast<QMLocation*>(record.get())) {
            const bool keepZone = zone.has_value();
            m_entry->setLocation(location, false, keepZone);
            m_entry->fetchReverseGeoLocationAndWeatherForLocation(
                m_entry->location(), m_entry->creationDate(), keepZone);
        }
    }

    if (QMXPrefs::sharedPrefs().shouldAutomaticallyCreateTagsFromHashtags())
        m_entry->ensureHashtags();
    // The tags given replace the set, hashtag tags included.
    if (const std::optional<QList<QMTag*>>& tags = m_args.tags.value(); tags && !tags->isEmpty())
        m_entry->setTags(*tags);
}

void CommandNew::saveAndReport(CLIApp& app, platform::ManagedObjectContext& context)
{
    // The entry is reported once: a block arriving after the command has finished does nothing.
    if (m_finished)
        return;
    if (context.hasChanges()) {
        if (const QMStatus saved = context.save(); !saved.ok()) {
            removePendingCopies();
            finish(ShellworkError(saved.error()));
            return;
        }
    }
    const QString uuid = m_entry->uuid();
    app.send(QStringLiteral("Created new entry with uuid: ") + (uuid.isEmpty() ? QStringLiteral("(nil)") : uuid));
    if (const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel())
        model->notifyGroupProcessesOfInsertion();
    // Comes last because the completion set by Main ends the process, so nothing after it would
    // run.
    finish(std::nullopt);
}

QString CommandNew::doneThoughOutputLost() const
{
    if (!m_finished || m_error)
        return {};
    return QStringLiteral("The entry was saved, but its report could not be written");
}

void CommandNew::abandon(platform::ManagedObjectContext& context, const ShellworkError& error)
{
    removePendingCopies();
    // Cleared before the rollback, which discards the inserted entry, so that no pointer to it is
    // left.
    m_entry = nullptr;
    context.rollback();
    finish(error);
}

void CommandNew::removePendingCopies()
{
    for (const QUrl& copy : std::as_const(m_pendingCopies))
        QFile::remove(copy.toLocalFile());
    // Emptied so that a second call has nothing to delete.
    m_pendingCopies.clear();
}

void CommandNew::finish(std::optional<ShellworkError> error)
{
    // Error and flag are set before the completion is called, since it reads error() to choose the
    // exit status.
    m_error = std::move(error);
    m_finished = true;
    if (m_completion)
        m_completion();
}

} // namespace shellwork
