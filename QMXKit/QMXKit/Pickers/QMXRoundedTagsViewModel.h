#pragma once
// What a rounded tags view shows of one entry: its tag names, its journal's
// name and colour and its publish address. Following an entry keeps the four
// values in step with the entry as its context changes; after
// unbindAndManuallyManageTags the owner sets the tag names itself.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

class QMEntry;

// The chips' colour when an entry's journal has none.
QMXKIT_EXPORT QColor QMXDefaultBlueColor();

class QMXKIT_EXPORT QMXRoundedTagsViewModel : public QObject {
    Q_OBJECT
public:
    explicit QMXRoundedTagsViewModel(QObject* parent = nullptr);
    // Follows `entry` (which may be none).
    explicit QMXRoundedTagsViewModel(QMEntry* entry, QObject* parent = nullptr);
    ~QMXRoundedTagsViewModel() override;

    QMEntry* entry() const { return m_entry; }
    void setEntry(QMEntry* entry);
    void unbindAndManuallyManageTags();

    QSet<QString> tagNames() const { return m_tagNames; }
    void setTagNames(const QSet<QString>& names);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QString journalName() const { return m_journalName; }
    void setJournalName(const QString& name);
    QUrl publishURL() const { return m_publishURL; }
    void setPublishURL(const QUrl& url);

    // Reads the followed entry's values again.
    void refreshFromEntry();

signals:
    void tagNamesChanged();
    void colorChanged();
    void journalNameChanged();
    void publishURLChanged();

private:
    QMEntry* m_entry = nullptr;
    bool m_followsTags = true;
    QSet<QString> m_tagNames;
    QColor m_color;
    QString m_journalName;
    QUrl m_publishURL;
    platform::ObserverToken m_contextObserver;
};
