#pragma once
// One row of a journal picker: a visible journal (or, without a journal,
// the "All Entries" row) with its name, colour, entry count and flags.
//
// Options are shared by pointer and compared by identity: two options are
// the same row only when they are the same object. A copy carries every
// value but the count-updated block. Setting the count schedules that
// block on the main queue (also from the main thread), so a cell that
// listens to its own copy redraws after the caller's work is done.

#include "qmxkit_export.h"
#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class QMJournal;

class QMXKIT_EXPORT QMXJournalPickerOption : public std::enable_shared_from_this<QMXJournalPickerOption> {
public:
    using CountUpdated = std::function<void(QMXJournalPickerOption& option)>;

    // A new option for the journal; null without one. Called on the
    // journal's context queue: the count is counted in the store.
    static std::shared_ptr<QMXJournalPickerOption> optionWithJournal(QMJournal* journal);
    static std::shared_ptr<QMXJournalPickerOption> create() { return std::make_shared<QMXJournalPickerOption>(); }

    std::shared_ptr<QMXJournalPickerOption> copy() const;

    // The journal of the row; null for the "All Entries" row.
    QMJournal* representedObject() const { return m_representedObject; }
    void setRepresentedObject(QMJournal* journal) { m_representedObject = journal; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Invalid for a journal without a colour.
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    bool isChecked() const { return m_isChecked; }
    void setChecked(bool checked) { m_isChecked = checked; }
    bool isEncrypted() const { return m_isEncrypted; }
    void setEncrypted(bool encrypted) { m_isEncrypted = encrypted; }
    bool showCount() const { return m_showCount; }
    void setShowCount(bool show) { m_showCount = show; }
    quint64 count() const { return m_count; }
    void setCount(quint64 count);
    const CountUpdated& countUpdated() const { return m_countUpdated; }
    void setCountUpdated(CountUpdated block) { m_countUpdated = std::move(block); }

private:
    QMJournal* m_representedObject = nullptr;
    QString m_name;
    QColor m_color;
    bool m_isChecked = false;
    bool m_isEncrypted = false;
    bool m_showCount = false;
    quint64 m_count = 0;
    CountUpdated m_countUpdated;
};

using QMXJournalPickerOptionPtr = std::shared_ptr<QMXJournalPickerOption>;
