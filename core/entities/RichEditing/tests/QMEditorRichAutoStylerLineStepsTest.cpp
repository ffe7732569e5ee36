// The auto-styler's line steps: numbered list steps, and the checked, header and block flags.
#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"

#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the auto-styler's static line steps directly on mutable line styles, with no view, storage
// or undo involved. The styles under test share one fixed line ID, and the table tests compare the
// identifier a step writes to its output argument with that ID. Each table row starts from a fresh
// style, so rows do not depend on their order.
const QString kStepLineID = QStringLiteral("0B7C4E4A-5C1D-4F0B-9E1E-2F0D7C6B5A41");

std::shared_ptr<QMMutableTextLineStyle> stepStyle(QMTextLineListStyle list, qint64 number, qint64 indent)
{
    auto style = std::make_shared<QMMutableTextLineStyle>(kStepLineID);
    style->setListStyle(list);
    style->setIndentLevel(indent);
    style->setListNumber(number);
    return style;
}

struct NumberedCase {
    const char* name;
    QMTextLineListStyle list;
    qint64 number;
    qint64 indent;
    // Previous line: list style and indent (none: no previous style).
    QMTextLineListStyle previousList;
    qint64 previousIndent;
    // When false, the step gets a null previous line, and the two previous fields of the row are
    // not used.
    bool hasPrevious;
    qint64 typedNumber;
    QMTextLineListStyle expectedList;
    // Compared only when the expected list is numbered, so the 0 in the toggle row is a filler.
    qint64 expectedNumber;
    qint64 expectedIndent;
};

} // namespace

TEST(QMEditorRichAutoStylerLineSteps, numbered_list_step_table)
{
    const NumberedCase cases[] = {
        { "plain line becomes item", QMTextLineListStyleNone, 0, 0, QMTextLineListStyleNone, 0, false, 12,
            QMTextLineListStyleNumbered, 12, 1 },
        { "same number toggles off", QMTextLineListStyleNumbered, 4, 2, QMTextLineListStyleNone, 0, false, 4,
            QMTextLineListStyleNone, 0, 0 },
        { "other number renumbers", QMTextLineListStyleNumbered, 4, 2, QMTextLineListStyleNumbered, 3, true, 7,
            QMTextLineListStyleNumbered, 7, 2 },
        { "plain line under nested item takes its level and keeps the number", QMTextLineListStyleNone, 0, 0,
            QMTextLineListStyleBullet, 3, true, 5, QMTextLineListStyleNumbered, 5, 3 },
        { "bullet keeps its own level", QMTextLineListStyleBullet, 0, 2, QMTextLineListStyleBullet, 4, true, 2,
            QMTextLineListStyleNumbered, 2, 2 },
        { "plain previous line gives no level", QMTextLineListStyleNone, 0, 0, QMTextLineListStyleNone, 0, true, 3,
            QMTextLineListStyleNumbered, 3, 1 },
    };
    for (const NumberedCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto style = stepStyle(c.list, c.number, c.indent);
        std::shared_ptr<QMMutableTextLineStyle> previous;
        // The previous line has number 1 in every row that has one. The renumbering row types 7
        // and expects 7, where counting on from the previous line would give 2.
        if (c.hasPrevious)
            previous = stepStyle(c.previousList, 1, c.previousIndent);
        QString identifier;
        // The step answers true when it turns the list off as well: 4 typed on item 4 at level 2
        // leaves no list and level 0.
        EXPECT_TRUE(QMEditorRichAutoStyler::applyNumberedListStyle(*style, previous.get(), c.typedNumber, identifier));
        EXPECT_EQ(style->listStyle(), c.expectedList);
        EXPECT_EQ(style->indentLevel(), c.expectedIndent);
        if (c.expectedList == QMTextLineListStyleNumbered) {
            EXPECT_EQ(style->listNumber(), c.expectedNumber);
        }
        EXPECT_EQ(identifier, kStepLineID);
    }
}

TEST(QMEditorRichAutoStylerLineSteps, checked_header_and_block_flags)
{
    auto task = stepStyle(QMTextLineListStyleChecked, 0, 1);
    EXPECT_TRUE(QMEditorRichAutoStyler::applyCheckedState(*task, true));
    EXPECT_TRUE(task->isChecked());
    // The same style is stepped again, so this shows that a set check mark can be cleared.
    EXPECT_TRUE(QMEditorRichAutoStyler::applyCheckedState(*task, false));
    EXPECT_FALSE(task->isChecked());

    auto item = stepStyle(QMTextLineListStyleBullet, 0, 2);
    EXPECT_TRUE(QMEditorRichAutoStyler::applyHeaderLevel(*item, 7));
    EXPECT_EQ(item->headerLevel(), 7); // passed on unchanged
    // The line began as a bullet at level 2, so a header replaces the list style and does not sit
    // beside it.
    EXPECT_FALSE(item->isListItem());

    struct FlagCase {
        const char* name;
        // Both steps share this signature, which lets one loop run them through a plain function
        // pointer.
        bool (*step)(QMMutableTextLineStyle&, QString&);
        bool quoted;
        bool code;
    };
    const FlagCase flags[] = {
        { "quote", &QMEditorRichAutoStyler::applyQuoted, true, false },
        { "code block", &QMEditorRichAutoStyler::applyCodeBlock, false, true },
    };
    for (const FlagCase& f : flags) {
        SCOPED_TRACE(f.name);
        // Starting from a bullet makes the later list check meaningful: quote and code block must
        // each push the list style out.
        auto style = stepStyle(QMTextLineListStyleBullet, 0, 1);
        QString identifier;
        EXPECT_TRUE(f.step(*style, identifier));
        EXPECT_EQ(style->isQuoted(), f.quoted);
        EXPECT_EQ(style->isCodeBlock(), f.code);
        EXPECT_FALSE(style->isListItem());
        EXPECT_EQ(identifier, kStepLineID);
    }
}
