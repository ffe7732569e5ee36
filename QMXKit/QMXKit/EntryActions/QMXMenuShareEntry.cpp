// The Share submenu: "Copy Entry URL" and the desktop's share targets for the entries' text.
#include "QMXKit/EntryActions/QMXMenuShareEntry.h"

#include "QMXKit/EntryActions/QMXSaveToDiskSharingService.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Files/QMTemporaryPaths.h"

#include "platform/ui/CommandRouter.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>

// Rebuilds its items on each opening from the current entries and acts on a choice by copying a
// link, sending the window's e-mail command or writing a text file to save. The entries come from
// a stored list that is filled from the provider on first need, and the texts made from them are
// cached beside it. Both are replaced together through setEntries, so the menu, the link and the
// shared text speak of the same entries.
QMXMenuShareEntry::QMXMenuShareEntry(QWidget* parent)
    : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, &QMXMenuShareEntry::menuWillOpen);
}

QList<QMEntry*> QMXMenuShareEntry::entries()
{
    // A list that came back empty is not remembered as an answer: the provider is asked again on
    // the next call. Once it has given entries, they stay until setEntries replaces them.
    if (m_entries.isEmpty() && m_entryProvider)
        m_entries = m_entryProvider();
    return m_entries;
}

void QMXMenuShareEntry::setEntries(const QList<QMEntry*>& entries)
{
    // The cached texts belong to the old entries, so they have to go whenever the list changes.
    m_entries = entries;
    m_cachedExportItems.reset();
}

QList<platform::AttributedString> QMXMenuShareEntry::entrySharedItems()
{
    // The optional tells "not made yet" from "made, but empty", so an empty result counts as
    // cached too.
    if (m_cachedExportItems)
        return *m_cachedExportItems;
    QList<platform::AttributedString> items;
    for (QMEntry* entry : entries())
        items.append(entry->attributedEntryText());
    m_cachedExportItems = items;
    return items;
}

QString QMXMenuShareEntry::sharedPlainText()
{
    QStringList texts;
    for (const platform::AttributedString& item : entrySharedItems())
        texts.append(item.string());
    return texts.join(QStringLiteral("\n\n"));
}

void QMXMenuShareEntry::menuWillOpen()
{
    // Clearing deletes the old actions, including the one m_copyEntryURLItem points to, which is
    // why that member is set anew right after.
    clear();
    const QList<QMEntry*> current = entries();
    m_copyEntryURLItem = addAction(QMXKitLocalizedString(
        QStringLiteral("Copy Entry URL"), QStringLiteral("Menu item that copies the link of an entry")));
    m_copyEntryURLItem->setData(singleEntryTag);
    m_copyEntryURLItem->setEnabled(current.size() == 1);
    connect(m_copyEntryURLItem, &QAction::triggered, this, &QMXMenuShareEntry::copyEntryURLClicked);
    addSeparator();
    // The desktop's share targets: nothing to share without entries.
    if (current.isEmpty())
        return;
    QAction* email = addAction(
        QMXKitLocalizedString(QStringLiteral("Email"), QStringLiteral("Share target that mails the entries")));
    email->setProperty("qm_service", int(Service::email));
    connect(email, &QAction::triggered, this, [this] { shareFromService(Service::email); });
    QAction* save = addAction(QMXSaveToDiskSharingService::title());
    save->setProperty("qm_service", int(Service::saveToDisk));
    connect(save, &QAction::triggered, this, [this] { shareFromService(Service::saveToDisk); });
}

QAction* QMXMenuShareEntry::serviceItem(Service service) const
{
    for (QAction* item : actions()) {
        const QVariant value = item->property("qm_service");
        // The validity check matters because Service::email has the value 0 and an unset property
        // also converts to 0. Without it, asking for the e-mail item would return "Copy Entry
        // URL", which comes first.
        if (value.isValid() && value.toInt() == int(service))
            return item;
    }
    return nullptr;
}

void QMXMenuShareEntry::copyEntryURLClicked()
{
    const QList<QMEntry*> current = entries();
    if (current.isEmpty() || !m_entryIDToURLBlock)
        return;
    const QString identifier = current.first()->uuid();
    if (identifier.isEmpty())
        return;
    const QUrl link = m_entryIDToURLBlock(identifier);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    // The encoded form keeps spaces and non-ASCII characters percent-escaped, so the link survives
    // pasting as plain text.
    clipboard->setText(QString::fromUtf8(link.toEncoded()));
}

void QMXMenuShareEntry::shareFromService(Service service)
{
    if (service == Service::email) {
        // The window's own e-mail command writes the message, whichever
        // menu asks.
        platform::CommandRouter::shared().sendAction(
            QMXResponderActions::handleEmailForEntries, nullptr, platform::ActionSender::withValue(entries()));
        return;
    }
    // The text goes into a private temporary file first, which the service
    // copies where the user says.
    const QMResult<QUrl> folder = tempDirectoryURL();
    if (!folder.ok())
        return;
    const QList<QMEntry*> current = entries();
    // A single titled entry names the file: " Trip 5/6 " becomes "Trip 5-6.txt", cut to 60
    // characters before the extension. A slash left in would be read as a folder. Several entries,
    // or a blank title, use the general name.
    const QString name = current.size() == 1 && !current.first()->title().trimmed().isEmpty()
        ? current.first()->title().trimmed().left(60).replace(QLatin1Char('/'), QLatin1Char('-'))
        : QMXKitLocalizedString(QStringLiteral("Entries"), QStringLiteral("File name of shared entries"));
    const QString path = QDir(folder.value().toLocalFile()).filePath(name + QStringLiteral(".txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(sharedPlainText().toUtf8());
    // Closing flushes the buffered text, so the file is complete before the service reads it.
    file.close();
    QWidget* window = platform::CommandRouter::mainWindow();
    // The service outlives the menu, which may go once it closed.
    auto* saveService = new QMXSaveToDiskSharingService(window, QUrl::fromLocalFile(path), window);
    m_saveToDisk = saveService;
    saveService->perform();
}
