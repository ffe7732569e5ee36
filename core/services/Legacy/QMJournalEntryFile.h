#pragma once
// One entry of a legacy journal package: its property list
// "entries/<ID>.qmentry" and its photo "photos/<ID>.jpg". Holds the fields
// in memory, reads them (any property-list form) and writes them back (XML,
// atomically) keeping keys of the file it does not know, tracks which of
// its member files ("entry", "photo") differ from disk, and deletes an
// entry's files. One thread at a time.

#include "qmcoreservices_export.h"
#include "core/services/Legacy/QMEntryFileRecords.h"
#include "core/services/Legacy/QMEntryFileWeather.h"
#include "core/services/Legacy/QMJournalPackageFile.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

// Member names, which are also the file types of URLForEntryID().
inline const QString QMEntryFileEntryMember = QStringLiteral("entry");
inline const QString QMEntryFilePhotoMember = QStringLiteral("photo");

// Attachment name → the error of reading, writing or deleting its file.
using QMEntryFileAttachmentErrors = QMap<QString, QMError>;

class QMCORESERVICES_EXPORT QMJournalEntryFile {
public:
    enum SaveOption { SaveAllMembers = 0, SaveOnlyDirtyMembers = 1 };

    // A new entry: a fresh ID, created now, the default time zone, empty
    // text, this computer as creator; "entry" is dirty.
    QMJournalEntryFile();

    // ---- Reading ----

    // A new object read from `package`; the error of revertByReadingEntry().
    static QMResult<std::unique_ptr<QMJournalEntryFile>> readEntry(const QString& entryID,
        const std::shared_ptr<const QMJournalPackageFile>& package,
        QMEntryFileAttachmentErrors* attachmentErrors = nullptr);
    // Reads the entry file (code 2 when it is no regular file, unreadable,
    // or not an entry dictionary with "UUID", "Entry Text" and "Creation
    // Date"); the ID becomes the file's name, whatever it stores. A photo
    // that cannot be read goes to `attachmentErrors` and never fails the
    // read. A failed read changes nothing.
    QMStatus revertByReadingEntry(const QString& entryID, const std::shared_ptr<const QMJournalPackageFile>& package,
        QMEntryFileAttachmentErrors* attachmentErrors = nullptr);
    // Reads again from the package last read or saved; success without one.
    QMStatus revertToLastSaved(QMEntryFileAttachmentErrors* attachmentErrors = nullptr);
    // Takes the fields of a parsed entry dictionary; false (nothing set)
    // without the three required keys of their types.
    bool setValuesFromPlist(const QVariantMap& plist);

    // ---- Fields (setters mark "entry" dirty when the value changes) ----

    const QString& uuid() const { return m_uuid; }
    void setUuid(const QString& uuid) { m_uuid = uuid; } // never marks
    const QDateTime& creationDate() const { return m_creationDate; }
    void setCreationDate(const QDateTime& date); // whole seconds
    const QString& string() const { return m_string; }
    void setString(const QString& text);
    bool isStarred() const { return m_isStarred; }
    void setIsStarred(bool starred);
    bool isAllDay() const { return m_isAllDay; }
    void setIsAllDay(bool allDay); // always marks
    const std::optional<QTimeZone>& timeZone() const { return m_timeZone; }
    void setTimeZone(const std::optional<QTimeZone>& zone);
    const std::optional<QMEntryFileLocation>& location() const { return m_location; }
    void setLocation(const std::optional<QMEntryFileLocation>& location);
    const std::optional<QMEntryFileWeather>& weather() const { return m_weather; }
    void setWeather(const std::optional<QMEntryFileWeather>& weather);
    const std::optional<QStringList>& tags() const { return m_tags; }
    void setTags(const std::optional<QStringList>& tags);
    const std::optional<QMCreator>& creator() const { return m_creator; }
    void setCreator(const std::optional<QMCreator>& creator);
    const std::optional<QMEntryFileMusic>& music() const { return m_music; }
    void setMusic(const std::optional<QMEntryFileMusic>& music);
    const QString& activity() const { return m_activity; }
    void setActivity(const QString& activity);
    qint64 stepCount() const { return m_stepCount; }
    void setStepCount(qint64 count);
    bool ignoreStepCount() const { return m_ignoreStepCount; }
    void setIgnoreStepCount(bool ignore);
    const QUrl& publishURL() const { return m_publishURL; }
    void setPublishURL(const QUrl& url);
    const QString& version() const { return m_version; }
    void setVersion(const QString& version) { m_version = version; } // never marks

    // The package last read from or saved to; null for an object never on disk.
    const std::shared_ptr<const QMJournalPackageFile>& lastSaveJournalFile() const { return m_lastSaveJournalFile; }
    // MD5 of the entry file's bytes as last read or written.
    const QString& lastSavedEntryFileChecksum() const { return m_checksum; }

    // Empty paragraphs dropped, one line break after each, trimmed.
    QString collapsedString() const;
    quint64 characterCount() const;
    quint64 wordCount() const;

    // The entry file's modification date as last read or written; invalid
    // for an object never on disk.
    const QDateTime& entryPropertiesLastSaved() const { return m_entryFileModified; }
    // The sub-records in their dictionary form, as an entry of the store
    // takes them; none where the file has none.
    std::optional<QVariantMap> weatherPropertyList() const;
    std::optional<QVariantMap> musicPropertyList() const;

    // ---- Attachments in memory ----

    QMap<QString, QByteArray> allAttachments() const;
    bool hasAttachmentNamed(const QString& name) const
    {
        return name != QMEntryFileEntryMember && m_members.contains(name);
    }
    std::optional<QByteArray> contentOfAttachmentNamed(const QString& name) const;
    // Replaces the member and marks it dirty; none only removes it.
    void setContentOfAttachment(const std::optional<QByteArray>& content, const QString& name);
    void removeAttachmentNamed(const QString& name);

    // ---- Dirty members ----

    void setFileDirty(const QString& member, bool dirty);
    bool isFileDirty(const QString& member) const { return m_dirty.contains(member); }
    bool isDirty() const { return !m_dirty.isEmpty(); }
    bool entryPropertiesAreDirty() const { return isFileDirty(QMEntryFileEntryMember); }
    bool attachmentIsDirty(const QString& name) const { return isFileDirty(name); }

    // ---- Writing ----

    // The property list of the fields, in writing order.
    QVariantMap plistFromValues() const;
    // Writes the entry file (keeping keys the file has and this list does
    // not know), then the photo; a photo failure goes to
    // `attachmentErrors` and the save still succeeds.
    QMStatus saveToJournal(const std::shared_ptr<const QMJournalPackageFile>& package,
        SaveOption options = SaveAllMembers, QMEntryFileAttachmentErrors* attachmentErrors = nullptr);
    // Deletes the entry file (its failure fails) and the photo when there
    // is one (its failure goes to `attachmentErrors`).
    static QMStatus removeEntry(const QString& entryID, const QMJournalPackageFile& package,
        QMEntryFileAttachmentErrors* attachmentErrors = nullptr);

    // ---- Comparing with disk ----

    bool matchesContentsOfEntryProperties(const QString& entryID, const QMJournalPackageFile& package);
    // With no attachment held: true exactly when no file exists.
    bool matchesContentsOfAttachment(
        const QString& name, const QString& entryID, const QMJournalPackageFile& package) const;
    bool matchesContentsOfEntry(const QString& entryID, const QMJournalPackageFile& package);
    bool matchesLastSavedEntry();

    // ---- Locating files ----

    // "entry" → entries/<ID>.qmentry, "photo" → photos/<ID>.jpg; none for another type.
    static std::optional<QUrl> URLForEntryID(
        const QString& entryID, const QString& fileType, const QMJournalPackageFile& package);
    static QUrl URLForEntryID(const QString& entryID, const QMJournalPackageFile& package);
    static QUrl photoURLForEntryID(const QString& entryID, const QMJournalPackageFile& package);
    // The file when it exists, else its cloud placeholder ".<name>.icloud"
    // when that exists, else none.
    static std::optional<QUrl> existingURLForEntryID(
        const QString& entryID, const QString& fileType, const QMJournalPackageFile& package);
    static QDateTime entryPropertiesLastModified(const QString& entryID, const QMJournalPackageFile& package);
    // The attachment's file when it exists, else none; its modification date.
    static std::optional<QUrl> entryAttachmentFileURL(
        const QString& entryID, const QString& attachmentName, const QMJournalPackageFile& package);
    static QDateTime entryAttachmentLastModified(
        const QString& entryID, const QString& attachmentName, const QMJournalPackageFile& package);
    // The files in the package last read or saved; none for an object never
    // on disk (and, for an attachment, one this object does not hold).
    std::optional<QUrl> fileURLForEntryProperties() const;
    std::optional<QUrl> fileURLForAttachmentNamed(const QString& name) const;
    // The "UUID" stored inside the entry file; null when it has none.
    static QMResult<QString> storedUUIDForEntry(const QString& entryID, const QMJournalPackageFile& package);

    // "<QMJournalEntryFile> (uuid:<ID>, created:<date>, on disk:<0|1>)"
    QString description() const;

    // The skeleton of recognised keys (a dictionary value lists the keys
    // recognised one level down).
    static const QVariantMap& entryPropsSkeleton();

private:
    QMStatus saveEntryFile(const QUrl& url, SaveOption options);
    QMStatus saveAttachment(const QString& name, const QUrl& url, SaveOption options);
    void markEntryDirty() { m_dirty.insert(QMEntryFileEntryMember); }

    QString m_uuid;
    QDateTime m_creationDate;
    QString m_string;
    bool m_isStarred = false;
    std::shared_ptr<const QMJournalPackageFile> m_lastSaveJournalFile;
    QMap<QString, QByteArray> m_members;
    QSet<QString> m_dirty;
    std::optional<QMEntryFileLocation> m_location;
    std::optional<QMEntryFileWeather> m_weather;
    std::optional<QTimeZone> m_timeZone;
    std::optional<QStringList> m_tags;
    std::optional<QMCreator> m_creator;
    std::optional<QMEntryFileMusic> m_music;
    qint64 m_stepCount = 0;
    bool m_ignoreStepCount = false;
    QUrl m_publishURL;
    QString m_version;
    bool m_isAllDay = false;
    QString m_activity;
    QString m_checksum;
    QDateTime m_entryFileModified;
};

// The rules for keys a file holds and this system does not know.
// Whether `receiver` has a key `other` lacks, at any depth where both hold dictionaries.
QMCORESERVICES_EXPORT bool QM_hasKeysNotInDictionaryRecursively(const QVariantMap& receiver, const QVariantMap& other);
// Adds to `receiver` each key of `source` the skeleton does not know and
// `receiver` lacks; recurses where the skeleton and `receiver` hold dictionaries.
QMCORESERVICES_EXPORT void QM_setUnrecognizedObjectsRecursivelyFromDict(
    QVariantMap& receiver, const QVariantMap& source, const QVariantMap& skeleton);
// Removes from `receiver` each key `other` lacks; recurses where both hold dictionaries.
QMCORESERVICES_EXPORT void QM_removeObjectsRecursivelyWithKeysNotInDict(
    QVariantMap& receiver, const QVariantMap& other);
