// The entry text as a screen reader reads it: each list line with its
// marker as drawn before it, header lines as headings of their level.
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include <QAccessible>
#include <QAccessibleTextInterface>

#include <gtest/gtest.h>

using editortest::EditorWindow;

TEST(QMXEditorTextViewReading, list_lines_read_with_their_markers_and_headers_as_headings)
{
    // Declared before the window, so it is destroyed after it: the editor holds on to the loaded
    // entry, which was made from this store.
    QMTestStore store;
    EditorWindow w;
    w.editor->loadEntry(editortest::makeEntry(store,
        QStringLiteral(
            "# Harbour\n- first item\n- second item\n1. one\n2. two\n- [ ] nets\n- [x] oars\n## Tides\nplain")));
    EditorWindow::settle();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&w.textView());
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    // An end offset of -1 asks for the text up to its end. The signs "#", "-" and "[ ]" are gone
    // and the drawn markers stand in their place, with a blank line where one kind of list follows
    // another. U+FE0E after the ticked box asks for its text form instead of the emoji.
    EXPECT_EQ(text->text(0, -1).toStdString(),
        QStringLiteral(
            "Harbour\n• first item\n• second item\n\n1. one\n2. two\n\n\u2610 nets\n\u2611\uFE0E oars\nTides\nplain")
            .toStdString());
    QStringList headings;
    // Other children may stand among the headings, so the role picks them out.
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        if (child && child->role() == QAccessible::Heading)
            headings << child->text(QAccessible::Name) + QLatin1Char('/') + child->text(QAccessible::Description);
    }
    EXPECT_EQ(
        headings, (QStringList { QStringLiteral("Harbour/Heading level 1"), QStringLiteral("Tides/Heading level 2") }));
}
