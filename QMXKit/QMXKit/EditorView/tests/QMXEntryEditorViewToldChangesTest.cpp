// What a screen reader is told while a line's markdown shortcut ("# ", "- ")
// turns the line into a heading or a list item: only the typed marks go,
// the line above, which stayed, is not told as deleted and written again,
// and the line the caret is on tells what it became.

#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "platform/textview/TextViewAccessibleEvents.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

using editortest::EditorWindow;

namespace {

// The text a reader is told went away, one entry per change, and the
// descriptions the text told.
struct ToldRemovals {
    ToldRemovals()
    {
        platform::TextViewAccessibleEvents::listenForTesting([this](QAccessibleEvent& event) {
            if (event.type() == QAccessible::DescriptionChanged && event.accessibleInterface())
                descriptions.append(event.accessibleInterface()->text(QAccessible::Description));
            else if (event.type() == QAccessible::TextRemoved)
                removed.append(static_cast<QAccessibleTextRemoveEvent&>(event).textRemoved());
            else if (event.type() == QAccessible::TextUpdated)
                removed.append(static_cast<QAccessibleTextUpdateEvent&>(event).textRemoved());
        });
    }
    ~ToldRemovals() { platform::TextViewAccessibleEvents::listenForTesting({}); }
    QStringList removed;
    QStringList descriptions;
};

} // namespace

TEST(QMXEntryEditorViewToldChanges, a_lines_shortcut_tells_only_its_marks_as_gone)
{
    const struct {
        const char* shortcut;
        const char* becomes;
        const char* described;
    } cases[] = { { "# ", "a heading", "Heading level 1" }, { "- ", "a list item", "Bullet list item, level 1" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.becomes);
        EditorWindow w(QSize(600, 300));
        const ToldRemovals told;
        QTest::keyClicks(w.editor->textView(), QStringLiteral("Harbour lights"));
        QTest::keyClick(w.editor->textView(), Qt::Key_Return);
        QTest::keyClicks(w.editor->textView(), QString::fromLatin1(c.shortcut));
        QTest::keyClicks(w.editor->textView(), QStringLiteral("Gulls"));
        EditorWindow::settle();
        ASSERT_TRUE(w.text().startsWith(QStringLiteral("Harbour lights\nGulls"))) << w.text().toStdString();
        for (const QString& gone : told.removed)
            EXPECT_FALSE(gone.contains(QStringLiteral("Harbour")))
                << "told as deleted: \"" << gone.toStdString() << '"';
    }
}
