#pragma once
// The content mutator's rig (editor view with undo manager and selection,
// rich storage, attached mutator) for the content fixer's repair tests: load() puts a text in place without
// fixing it, fix() runs the mutator's own fixer over a range the way the
// storage does after an edit (attribute repairs, then the deferred
// character repairs once the edit is processed).

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/tests/QMEditorContentMutatorFixture.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"

#include <QStringList>

#include <memory>

namespace fixerrig {

using platform::AttributedString;
using platform::TextRange;

struct FixerRig {
    mutatortest::FakeEditorView editor;
    QMRichTextStorage storage;
    QMEditorRichContentMutator mutator { storage, &editor };

    FixerRig() { storage.setMutator(&mutator); }
    explicit FixerRig(const AttributedString& text)
        : FixerRig()
    {
        load(text);
    }
    ~FixerRig() { storage.setMutator(nullptr); }

    void load(const AttributedString& text, qsizetype caret = 0)
    {
        storage.loadPrevalidatedStorageString(text);
        editor.undoManager.removeAllActions();
        editor.selection = TextRange(caret, 0);
    }

    QMEditorContentFixer& fixer() { return mutator.fixer(); }
    const QString& text() const { return storage.string(); }

    // The fixer over `range`, as the storage runs it after an edit there.
    TextRange fix(TextRange range) { return fixer().fixAttributesWith(range); }
    TextRange fixAll() { return fixer().fixAttributes(); }

    std::shared_ptr<const QMTextLineStyle> styleAt(qsizetype location) const
    {
        return storage.analyzer().lineStyleAtLocation(location);
    }

    // Whether each character carries `key`, as '1' and '0'.
    QString marks(const QString& key) const
    {
        QString result;
        for (qsizetype i = 0; i < storage.length(); ++i)
            result += storage.attribute(key, i).isValid() ? u'1' : u'0';
        return result;
    }

    // The texts of the runs that carry `key`, in order.
    QStringList markedTexts(const QString& key) const
    {
        QStringList found;
        storage.enumerateAttribute(key, TextRange(0, storage.length()), platform::EnumerationOptions::Forward,
            [&](const QVariant& value, TextRange run, bool&) {
                if (value.isValid())
                    found << storage.string().mid(run.location, run.length);
            });
        return found;
    }
};

// Text written with "\n" for LINE FEED and "@" for a placeholder's object
// character, for compact expectations.
inline QString shown(const QString& text)
{
    QString result = text;
    result.replace(QChar(0xFFFC), u'@');
    return result;
}

} // namespace fixerrig
