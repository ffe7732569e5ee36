#pragma once
// A content mutator over a rich text storage, wired to a stand-in for the
// editor view: it holds the text view's selection, owns the undo manager
// and counts content-change reports, selection updates and redraws.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "QMEditorTextFixture.h"

#include <optional>
#include <vector>

namespace mutatortest {

class FakeEditorView : public QMEditorContentMutatorDelegate {
public:
    platform::ManagedObjectContext* context() const override { return nullptr; }
    QMUndoManager* undoManagerForEditorContent() const override { return withUndo ? &undoManager : nullptr; }
    platform::TextRange selectedRange() const override { return selection; }
    void updateSelectionToRange(platform::TextRange range) override
    {
        selection = range;
        selectionUpdates.push_back(range);
    }
    void editorContentDidChange() override { ++contentChanges; }
    void redrawTextView() override { ++redraws; }
    std::optional<quint64> currentEventModifierFlags() const override { return modifierFlags; }

    mutable QMUndoManager undoManager;
    bool withUndo = true;
    platform::TextRange selection { 0, 0 };
    std::vector<platform::TextRange> selectionUpdates;
    int contentChanges = 0;
    int redraws = 0;
    std::optional<quint64> modifierFlags;
};

// The editor view, its storage and the mutator attached to the storage.
// The content fixer's character repairs (blank lines around blocks, a last
// line after a list) stay out, so a command's result is the shape it
// makes; the fixer's tests cover them.
struct MutatorRig {
    explicit MutatorRig(const platform::AttributedString& text = {})
    {
        storage.setMutator(&mutator);
        mutator.fixer().setPreventInsertingOrRemovingCharacters(true);
        load(text);
    }
    ~MutatorRig() { storage.setMutator(nullptr); }

    // Loads `text` as one styled edit and forgets what that reported.
    void load(const platform::AttributedString& text)
    {
        storage.setAttributedString(text);
        editor.undoManager.removeAllActions();
        storage.removedAllUndoActions();
        editor.contentChanges = 0;
        editor.selectionUpdates.clear();
    }
    QString string() const { return storage.string(); }
    platform::AttributedString snapshot() const
    {
        return storage.attributedSubstring(platform::TextRange(0, storage.length()));
    }

    FakeEditorView editor;
    QMRichTextStorage storage;
    QMEditorRichContentMutator mutator { storage, &editor };
};

inline const QString kObject = QString(QChar(0xFFFC));

} // namespace mutatortest
