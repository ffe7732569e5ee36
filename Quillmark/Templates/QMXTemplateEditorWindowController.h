#pragma once
// The template editor: a sheet over its opener's window in which one
// template's name, journal, tags and body are edited. It changes the
// template in the opener's context and never saves: Save ends the sheet
// with 1, Cancel with -1001, and the opener saves or rolls back.
//
// The journal list is filled once, when the window loads: visible journals
// and the template's own journal even when it is hidden, in list order. The
// template's journal is shown by what it resolves to (its sync identifier,
// else its name), so a renamed journal stays selected; while the selector
// is left alone, Save keeps the stored journal as it was.
//
// Main thread only.

#include "platform/ui/ModalResponse.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/UiClock.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QMJournal;
class QMTemplate;
class QMXEntryEditorView;
class QMXTagTokenField;

class QMXTemplateEditorWindowController : public QObject {
    Q_OBJECT
public:
    QMXTemplateEditorWindowController(
        QMTemplate* aTemplate, platform::ManagedObjectContext& context, QObject* parent = nullptr);
    ~QMXTemplateEditorWindowController() override;

    // The sheet, made on first use (then windowDidLoad).
    platform::Sheet* window();
    bool isWindowLoaded() const { return !m_window.isNull(); }

    // Begins the editor as a sheet on `parentWindow`; `completion` gets 1
    // for Save and -1001 for Cancel.
    bool beginSheet(QWidget* parentWindow, platform::SheetCompletion completion);

    QMTemplate* editedTemplate() const { return m_template; }
    platform::ManagedObjectContext& context() const { return *m_context; }
    void setContext(platform::ManagedObjectContext& context) { m_context = &context; }
    void setClock(platform::UiClock* clock);

    // Copies the template into the fields; may be called again at any time.
    void updateEditorTemplate();
    // The body as Save would store it now.
    QString editorJSON() const;

    void saveButtonClicked();
    void exitButtonClicked();
    // Header level 6 on the selected lines, one undo step.
    void sectionButtonClicked();

    // Token field: tag names starting with the text, by name; tokens added
    // are kept and duplicates merged a moment later.
    QStringList tokenFieldCompletionsForSubstring(const QString& substring) const;
    QStringList tokenFieldShouldAddObjects(const QStringList& tokens);

    // The outlets.
    QLineEdit* templateNameField() const { return m_templateNameField; }
    QComboBox* journalSelector() const { return m_journalSelector; }
    QMXTagTokenField* tagsTokenField() const { return m_tagsTokenField; }
    QMXEntryEditorView* templateEditorView() const { return m_templateEditorView; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* sectionButton() const { return m_sectionButton; }

protected:
    virtual void windowDidLoad();

private:
    platform::Sheet* loadWindow();
    // The journal an item stands for; null for the first ("None").
    QMJournal* journalForItem(int index) const;
    void removeDuplicateTokens();

    QMTemplate* m_template;
    platform::ManagedObjectContext* m_context;
    platform::UiClock* m_clock;
    QPointer<platform::Sheet> m_window;
    QLineEdit* m_templateNameField = nullptr;
    QComboBox* m_journalSelector = nullptr;
    QMXTagTokenField* m_tagsTokenField = nullptr;
    QMXEntryEditorView* m_templateEditorView = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_sectionButton = nullptr;
    // The journals behind the selector's items after the first.
    QList<platform::ManagedObjectID> m_journalIDs;
    // The item updateEditorTemplate chose, and whether it stood for a
    // journal the template names but that could not be found.
    int m_initialJournalIndex = 0;
    bool m_initialJournalUnresolved = false;
    std::unique_ptr<platform::UiClock::Timer> m_dedupTimer;
};
