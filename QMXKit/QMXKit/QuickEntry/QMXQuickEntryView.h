#pragma once
// The view of the quick-entry screen: the full entry editor in a small
// frame, a journal picker, the journal's name and the tag line, a strip of
// the media to attach, and the Open and Save buttons (Return saves). It
// keeps no entry state: text goes to and from the editor, the rest is what
// the controller hands it in a QMXQuickEntryViewModel.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXJournalSelectorMenu.h"
#include "QMXKit/QuickEntry/QMXQuickEntryViewModel.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/text/AttributedString.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QMXEntryEditorView;
class QMXQuickEntryView;
class QPushButton;
class QToolButton;

class QMXKIT_EXPORT QMXQuickEntryViewDelegate {
public:
    virtual ~QMXQuickEntryViewDelegate() = default;
    virtual void quickEntryViewSelectedJournal(QMXQuickEntryView& view, QMJournal* journal) = 0;
    virtual void textDidChange() = 0;
};

class QMXKIT_EXPORT QMXQuickEntryView : public QWidget, public QMXJournalSelectorMenuDelegate {
    Q_OBJECT
public:
    explicit QMXQuickEntryView(QWidget* parent = nullptr);
    ~QMXQuickEntryView() override;

    QMXEntryEditorView* editorView() const;
    QListWidget* attachmentCollectionView() const { return m_attachmentCollectionView; }
    QToolButton* journalPickerPopupButton() const { return m_journalPickerPopupButton; }
    // Opens the tag picker (the controller answers its clicks).
    QToolButton* tagPickerButton() const { return m_tagPickerButton; }
    QLabel* journalNameLabel() const { return m_journalNameLabel; }
    QLabel* tagsLabel() const { return m_tagsLabel; }
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    // Whether the strip's room is kept (only while there are attachments).
    bool metadataViewHeightConstraintActive() const { return m_stripShown; }

    double minTextViewHeight() const { return m_minTextViewHeight; }
    // 0 for the maximum means no maximum.
    void setTextViewHeightBounds(double minimum, double maximum);
    double maxTextViewHeight() const { return m_maxTextViewHeight; }
    bool shouldAllowDragging() const { return m_shouldAllowDragging; }
    void setShouldAllowDragging(bool allow);
    // Held weakly.
    void setDelegate(QMXQuickEntryViewDelegate* delegate) { m_delegate = delegate; }

    void loadEntry(QMEntry* entry);
    void clearEntryText();
    // Markdown both ways.
    QString entryText() const;
    void setEntryText(const QString& markdown);
    platform::AttributedString entryAttributedString() const;
    bool hasText() const { return !entryText().isEmpty(); }
    QWidget* preferredFirstResponder() const;

    // Literally at the end.
    void appendString(const QString& string);
    // Parsed into styled text at the end.
    void appendMarkdown(const QString& markdown);
    // "\n\n" after a text that does not end with a line break.
    void appendSpacingIfNeeded();
    void scrollToCursor();

    void setJournalPickerWithJournal(QMJournal* journal, platform::ManagedObjectContext* context);
    void updateWithViewModel(const QMXQuickEntryViewModel& model);

    // QMXJournalSelectorMenuDelegate
    void journalMenuSelectedJournal(QMXJournalSelectorMenu& menu, QMJournal* journal) override;

signals:
    void openClicked();
    void saveClicked();

private:
    void applyTextViewHeightBounds();

    QPointer<QMXEntryEditorView> m_editorView;
    QListWidget* m_attachmentCollectionView = nullptr;
    QToolButton* m_journalPickerPopupButton = nullptr;
    QToolButton* m_tagPickerButton = nullptr;
    QLabel* m_journalNameLabel = nullptr;
    QLabel* m_tagsLabel = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPointer<QMXJournalSelectorMenu> m_journalMenu;
    QMXQuickEntryViewDelegate* m_delegate = nullptr;
    double m_minTextViewHeight = 100;
    double m_maxTextViewHeight = 0;
    bool m_shouldAllowDragging = false;
    bool m_stripShown = false;
    platform::ObserverToken m_textObserver;
};
