// What a rounded tags view shows of an entry, kept in step with it or managed by hand.
#include "QMXKit/Pickers/QMXRoundedTagsViewModel.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

// Copies an entry's tag names, journal name, colour and publish address into four stored values,
// each with a signal that tells of a change. Setting an entry observes its context and reads the
// entry at once; a change notice from that context leads to refreshFromEntry, which passes what it
// reads through the same setters an owner can call. Those setters drop equal values, so frequent
// notices stay quiet when nothing shown has changed.
QColor QMXDefaultBlueColor()
{
    // Taken once: a later change of the palette's blue does not recolour chips.
    static const QColor blue = qmi_quillmarkBlueColor();
    return blue;
}

QMXRoundedTagsViewModel::QMXRoundedTagsViewModel(QObject* parent)
    : QObject(parent)
    , m_color(QMXDefaultBlueColor())
{
}

QMXRoundedTagsViewModel::QMXRoundedTagsViewModel(QMEntry* entry, QObject* parent)
    : QMXRoundedTagsViewModel(parent)
{
    setEntry(entry);
}

QMXRoundedTagsViewModel::~QMXRoundedTagsViewModel() = default;

void QMXRoundedTagsViewModel::setEntry(QMEntry* entry)
{
    m_entry = entry;
    // An entry without a context is read as none and gets no observer, so to be followed it has to
    // be set again once it has joined one.
    m_contextObserver = {};
    if (entry && entry->managedObjectContext()) {
        platform::ManagedObjectContext* context = entry->managedObjectContext();
        m_contextObserver
            = context->notificationCenter().addObserver(platform::ManagedObjectContextObjectsDidChangeNotification,
                context, {}, [weak = QPointer<QMXRoundedTagsViewModel>(this)](const platform::Notification&) {
                    if (weak)
                        weak->refreshFromEntry();
                });
    }
    refreshFromEntry();
}

void QMXRoundedTagsViewModel::unbindAndManuallyManageTags()
{
    // Ends the following of tags only: journal name, colour and address still come from the entry.
    // setEntry does not turn it on again.
    m_followsTags = false;
}

void QMXRoundedTagsViewModel::refreshFromEntry()
{
    QMEntry* entry = m_entry;
    if (entry && (!entry->managedObjectContext() || entry->isDeleted()))
        entry = nullptr;
    if (m_followsTags) {
        QSet<QString> names;
        if (entry) {
            for (QMTag* tag : entry->tags())
                names.insert(tag->name());
        }
        setTagNames(names);
    }
    // The signals go out one at a time, tags first and the address last, so a slot on an early one
    // can still read the previous entry's later values.
    QMJournal* journal = entry ? entry->journal() : nullptr;
    setJournalName(journal ? journal->name() : QString());
    const QColor color = journal ? journal->color() : QColor();
    setColor(color.isValid() ? color : QMXDefaultBlueColor());
    setPublishURL(entry ? entry->publishURL() : QUrl());
}

void QMXRoundedTagsViewModel::setTagNames(const QSet<QString>& names)
{
    if (names == m_tagNames)
        return;
    m_tagNames = names;
    emit tagNamesChanged();
}

void QMXRoundedTagsViewModel::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
}

void QMXRoundedTagsViewModel::setJournalName(const QString& name)
{
    if (name == m_journalName)
        return;
    m_journalName = name;
    emit journalNameChanged();
}

void QMXRoundedTagsViewModel::setPublishURL(const QUrl& url)
{
    if (url == m_publishURL)
        return;
    m_publishURL = url;
    emit publishURLChanged();
}
