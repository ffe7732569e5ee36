#pragma once
// A one-shot clean-up of freshly built editor text: removes the layout that
// older documents carry and the current editor no longer writes — a blank
// line after a header, a blank line above a header, and extra line feeds
// around embedded-object placeholders. Which passes run depends on the last
// clean-up the text already had.
//
// Each pass first gathers the positions to delete from the text as it
// stands, then deletes them from the highest down; all passes run inside
// one beginEditing()/endEditing() of the storage.
//
// Thread: the caller's; nobody else may change the storage meanwhile.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"

#include <memory>
#include <set>

class QMEditorRichContentMutator;
class QMRichTextStorage;

enum class QMRichTextPreviousAlteration {
    nothing,
    removedAllSmallLines,
    removedBlankLineAboveHeader,
};

class QMCOREENTITIES_EXPORT QMRichTextAlterer {
public:
    // `text` is altered in place; the caller keeps using it afterwards.
    QMRichTextAlterer(std::shared_ptr<QMRichTextStorage> text, QMRichTextPreviousAlteration previousAlteration);
    ~QMRichTextAlterer();
    QMRichTextAlterer(const QMRichTextAlterer&) = delete;
    QMRichTextAlterer& operator=(const QMRichTextAlterer&) = delete;

    // Runs the passes the previous alteration leaves, once; later calls do
    // nothing.
    void process();

    bool processed() const { return m_processed; }
    QMRichTextPreviousAlteration previousAlteration() const { return m_previousAlteration; }
    const std::shared_ptr<QMRichTextStorage>& text() const { return m_text; }

private:
    void removeBlankLinesAboveHeaders();
    void removeBlankLinesAfterHeaders();
    void removeNewlinesAroundEmbeddedObjects();
    // Deletes one character at each position, highest first.
    void deleteCharacters(const std::set<qsizetype>& positions);

    std::shared_ptr<QMRichTextStorage> m_text;
    QMEditorContentAnalyzer m_analyzer;
    std::unique_ptr<QMEditorRichContentMutator> m_mutator;
    bool m_processed = false;
    QMRichTextPreviousAlteration m_previousAlteration;
};
