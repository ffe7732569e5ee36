#pragma once
// The entry commands that menus, panes, popovers and the toolbar send up
// the responder chain without a target; a journal window's root view
// controller answers them. The entry or entries travel as the sender's
// value: a QMEntry*, a QList<QMEntry*> or a QSet<QMEntry*> (QMXEntriesOfSender
// reads any of them), a QMAttachment* or a QMJournal*.

#include "platform/ui/Responder.h"

#include <QList>
#include <QSet>
#include <QString>

class QMEntry;

namespace QMXResponderActions {

inline const QString handleReadForEntry = QStringLiteral("handleReadForEntry:");
inline const QString handleReadForEntries = QStringLiteral("handleReadForEntries:");
inline const QString handleReadWithoutDismissalForEntry = QStringLiteral("handleReadWithoutDismissalForEntry:");
inline const QString handleReadAndKeepFirstResponderIfPossibleForEntry
    = QStringLiteral("handleReadAndKeepFirstResponderIfPossibleForEntry:");
inline const QString handleReadWithoutDismissalForEntries = QStringLiteral("handleReadWithoutDismissalForEntries:");
inline const QString handleReadForAttachment = QStringLiteral("handleReadForAttachment:");
inline const QString handleReadWithoutDismissalForAttachment
    = QStringLiteral("handleReadWithoutDismissalForAttachment:");
inline const QString handleEditForEntry = QStringLiteral("handleEditForEntry:");
inline const QString toggleEditingEntry = QStringLiteral("toggleEditingEntry:");
inline const QString handleDeleteEntries = QStringLiteral("handleDeleteEntries:");
inline const QString handlePermanentlyDeletedEntries = QStringLiteral("handlePermanentlyDeletedEntries:");
inline const QString handleDeleteSelectedEntries = QStringLiteral("handleDeleteSelectedEntries:");
inline const QString handlePermanentlyDeletedSelectedEntries
    = QStringLiteral("handlePermanentlyDeletedSelectedEntries:");
inline const QString handlePermanentlyDeleteAllEntries = QStringLiteral("handlePermanentlyDeleteAllEntries:");
inline const QString handleRestoreEntries = QStringLiteral("handleRestoreEntries:");
inline const QString handleRestoreSelectedEntries = QStringLiteral("handleRestoreSelectedEntries:");
inline const QString toggleFavoriteForSelectedEntries = QStringLiteral("toggleFavoriteForSelectedEntries:");
inline const QString printSelectedEntries = QStringLiteral("printSelectedEntries:");
inline const QString handleEmailForEntries = QStringLiteral("handleEmailForEntries:");
inline const QString pdfPreviewOfSelectedEntries = QStringLiteral("pdfPreviewOfSelectedEntries:");
inline const QString handleNewWindowForJournal = QStringLiteral("handleNewWindowForJournal:");
inline const QString handleOpenEntryInNewWindow = QStringLiteral("handleOpenEntryInNewWindow:");
inline const QString handleNewEntry = QStringLiteral("handleNewEntry:");
inline const QString handleNewEntryForLocation = QStringLiteral("handleNewEntryForLocation:");
inline const QString handleNewEntryForDate = QStringLiteral("handleNewEntryForDate:");
inline const QString handleNewEntryInNewWindow = QStringLiteral("handleNewEntryInNewWindow:");
inline const QString handleNewEntryInSinglePane = QStringLiteral("handleNewEntryInSinglePane:");
inline const QString handleNewEntryForAudioDatas = QStringLiteral("handleNewEntryForAudioDatas:");
inline const QString handleNewEntryForProcessedImageDatas = QStringLiteral("handleNewEntryForProcessedImageDatas:");
inline const QString moveRight = QStringLiteral("moveRight:");
inline const QString moveLeft = QStringLiteral("moveLeft:");

} // namespace QMXResponderActions

// The entries a command was sent with, in the order given (a set's order
// for a set); empty when it carries none.
inline QList<QMEntry*> QMXEntriesOfSender(const platform::ActionSender& sender)
{
    if (const auto* entry = sender.value<QMEntry*>())
        return *entry ? QList<QMEntry*> { *entry } : QList<QMEntry*>();
    if (const auto* list = sender.value<QList<QMEntry*>>())
        return *list;
    if (const auto* set = sender.value<QSet<QMEntry*>>())
        return QList<QMEntry*>(set->begin(), set->end());
    return {};
}

// The single entry a command was sent with, or null.
inline QMEntry* QMXEntryOfSender(const platform::ActionSender& sender)
{
    const auto* entry = sender.value<QMEntry*>();
    return entry ? *entry : nullptr;
}
