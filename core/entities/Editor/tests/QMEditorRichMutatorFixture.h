#pragma once
// The content mutator's test rig with line-style lookups, and line-style
// shapes to compare in tables, for the rich content mutator's tests.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/entities/EditorSupport/QMEditorContentFixerConversionSteps.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "QMEditorContentMutatorFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace richmutatortest {

using platform::AttributedString;
using platform::TextRange;
using LineStyleRef = QMEditorRichContentMutator::LineStyleRef;

// The content mutator's rig (fake editor view with undo manager and
// selection, storage, attached mutator) with line-style lookups.
struct RichMutatorSetup : mutatortest::MutatorRig {
    using MutatorRig::MutatorRig;

    LineStyleRef styleAt(qsizetype location) const { return storage.analyzer().lineStyleAtLocation(location); }
};

// Leaves the content fixer's editing repairs (one style per line, list
// numbers, line heights, automatic headers, links) out of `setup`'s later
// edits, for tests of a command's own result on a shape those repairs
// would change first; the fixer's tests cover the repairs.
inline void withoutEditingRepairs(RichMutatorSetup& setup)
{
    setup.mutator.fixer().setSteps(std::make_shared<QMEditorContentFixerConversionSteps>());
}

inline LineStyleRef styleWith(qint64 header, QMTextLineListStyle list = QMTextLineListStyleNone, qint64 indent = 0,
    bool checked = false, bool quoted = false, bool code = false)
{
    return QMTextLineStyle::createWithHeaderLevel(header, list, list == QMTextLineListStyleNumbered ? 1 : 0, checked,
        quoted, code, indent, QMTextLineStyle::generateIdentifier());
}

// What a line's style says, for tables: header level, list style, indent.
struct LineShape {
    qint64 header = 0;
    QMTextLineListStyle list = QMTextLineListStyleNone;
    qint64 indent = 0;
    bool quoted = false;
    bool code = false;
    bool checked = false;

    bool operator==(const LineShape& other) const
    {
        return header == other.header && list == other.list && indent == other.indent && quoted == other.quoted
            && code == other.code && checked == other.checked;
    }
};

inline std::ostream& operator<<(std::ostream& out, const LineShape& shape)
{
    return out << "{h" << shape.header << " list" << shape.list << " indent" << shape.indent
               << (shape.quoted ? " quoted" : "") << (shape.code ? " code" : "") << (shape.checked ? " checked" : "")
               << "}";
}

inline LineShape shapeOf(const LineStyleRef& style)
{
    if (!style)
        return {};
    return { style->headerLevel(), style->listStyle(), style->indentLevel(), style->isQuoted(), style->isCodeBlock(),
        style->isChecked() };
}

// The shapes of the lines of the storage, in order.
inline std::vector<LineShape> lineShapes(const QMEditorRichContentMutator& mutator)
{
    std::vector<LineShape> shapes;
    mutator.enumerateLineStyles(TextRange(0, mutator.textStorage().length()),
        [&](const LineStyleRef& style, const LineStyleRef&, const LineStyleRef&, TextRange) {
            shapes.push_back(shapeOf(style));
            return LineStyleResult::proceed;
        });
    return shapes;
}

// Where two texts first differ, for failure messages.
inline std::string firstDifference(const platform::AttributedString& actual, const platform::AttributedString& expected)
{
    if (actual.string() != expected.string())
        return "strings differ";
    for (qsizetype i = 0; i < actual.length(); ++i) {
        const platform::TextAttributes& a = actual.attributesAt(i);
        const platform::TextAttributes& b = expected.attributesAt(i);
        if (platform::textAttributesEqual(a, b))
            continue;
        QStringList keys;
        for (const QString& key : a.keys() + b.keys()) {
            if (!platform::attributeValuesEqual(a.value(key), b.value(key)) && !keys.contains(key))
                keys.append(key);
        }
        return "attributes differ at " + std::to_string(i) + ": " + keys.join(QStringLiteral(", ")).toStdString();
    }
    return {};
}

inline const LineShape kPlain {};
inline const LineShape kHeader1 { 1 };
inline const LineShape kBullet { 0, QMTextLineListStyleBullet, 1 };

} // namespace richmutatortest
