#pragma once
// A headless editor for the editing-delegate tests: a rich text storage with
// a rich content mutator, an undo manager, and a fake text view that also
// stands in for the editor view (the mutator's delegate). typeText() is
// what the platform text view does when the delegate lets a change through.

#include "core/entities/Editor/Content/QMEditorContentMutator.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegateTextView.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"

#include "platform/text/AttributedString.h"

#include <memory>

namespace editortest {

class EditingTestView : public QMEditorEditingTextView, public QMEditorContentMutatorDelegate {
public:
    EditingTestView()
        : m_mutator(m_storage, this)
    {
        m_storage.setMutator(&m_mutator);
    }
    ~EditingTestView() override { m_storage.setMutator(nullptr); }

    // Starts from `text` with an empty undo stack and the caret at its end.
    void load(const platform::AttributedString& text)
    {
        m_storage.replaceCharactersWithUnmodifiedAttributedString(platform::TextRange(0, m_storage.length()), text);
        m_undoManager.removeAllActions();
        m_selection = platform::TextRange(m_storage.length(), 0);
    }
    void load(const QString& text) { load(platform::AttributedString(text)); }

    // The text view's own change: the string in its typing attributes, the
    // caret after it.
    void typeText(platform::TextRange range, const QString& string)
    {
        m_storage.replaceCharacters(range, platform::AttributedString(string, typingAttributes()));
        m_selection = platform::TextRange(range.location + string.size(), 0);
        ++textViewEdits;
    }

    // Leaves out the content fixer's character repairs (its attribute
    // repairs stay), for tests of what a rule makes of the shape it is given.
    void preventCharacterRepairs() { m_mutator.fixer().setPreventInsertingOrRemovingCharacters(true); }

    QMRichTextStorage& storage() { return m_storage; }
    const QMRichTextStorage& storage() const { return m_storage; }
    QMEditorRichContentMutator& mutator() { return m_mutator; }
    QMUndoManager& undo() { return m_undoManager; }
    QString text() const { return m_storage.string(); }

    // ---- QMEditorEditingTextView ----
    QMTextStorage& textStorage() const override { return const_cast<QMRichTextStorage&>(m_storage); }
    QMUndoManager* undoManager() const override { return const_cast<QMUndoManager*>(&m_undoManager); }
    platform::TextAttributes typingAttributes() const override { return m_typingAttributes; }
    void setTypingAttributes(const platform::TextAttributes& attributes) override { m_typingAttributes = attributes; }
    platform::TextRange selectedRange() const override { return m_selection; }
    void setSelectedRange(platform::TextRange range) override { m_selection = range; }
    bool offersScrollRangeToCentrallyVisible() const override { return true; }
    void scrollRangeToCentrallyVisible(platform::TextRange range) override { scrolledTo = range; }
    bool offersAutocapitalizeNextWord() const override { return offersAutocapitalize; }
    void setAutocapitalizeNextWord(bool value) override { autocapitalizeRequests.push_back(value); }

    // ---- QMEditorContentMutatorDelegate ----
    platform::ManagedObjectContext* context() const override { return storeContext; }
    QMUndoManager* undoManagerForEditorContent() const override { return undoManager(); }
    std::optional<quint64> currentEventModifierFlags() const override { return modifierFlags; }
    void updateSelectionToRange(platform::TextRange range) override { m_selection = range; }
    void editorContentDidChange() override { ++contentChanges; }
    void redrawTextView() override { }

    platform::TextAttributes m_typingAttributes;
    // The store the editor's work reads (preview fetches); none by default.
    platform::ManagedObjectContext* storeContext = nullptr;
    platform::TextRange scrolledTo = platform::TextRange::notFound();
    bool offersAutocapitalize = false;
    std::vector<bool> autocapitalizeRequests;
    std::optional<quint64> modifierFlags;
    int contentChanges = 0;
    int textViewEdits = 0;

private:
    QMRichTextStorage m_storage;
    QMUndoManager m_undoManager;
    QMEditorRichContentMutator m_mutator;
    platform::TextRange m_selection;
};

} // namespace editortest
