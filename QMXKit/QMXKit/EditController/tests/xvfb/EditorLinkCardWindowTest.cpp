// A link copied by another program (xclip) and pasted with Ctrl+V at the
// start of a line of the entry editor, or typed there with real keys and
// ended with Return, in a real window on an X server: its card appears
// below it and fills with the title and description from the preview
// service (a fake one on 127.0.0.1), and the stored entry keeps the card
// with its preview once the editor has saved.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"
#include "QMXKit/EditorControls/QMXEditorURLPreviewView.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLAttributeFinder.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/foundation/Preferences/tests/QMAutomaticPreviewPrefs.h"

#include "platform/ui/testing/Screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <functional>

using namespace editorwindowtest;

namespace {

// Saves until the store has nothing left to save; the editor saves at its
// own pace too.
bool saveUntilClean(EditorStore& store)
{
    return waitUntil(
        [&] {
            if (store.context().hasChanges())
                (void)store.context().save();
            return !store.context().hasChanges();
        },
        30000);
}

// The entry's rich text as another part of the program reads the store,
// once `holds` is true of it (the last read after 30 s otherwise).
QString storedRichTextOnceItHolds(const QString& uuid, const std::function<bool(const QString&)>& holds)
{
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    QString stored;
    waitUntil(
        [&] {
            fresh->performAndWait([&] {
                fresh->reset();
                QMEntry* again = QMEntryQueries::entryForUUID(uuid, *fresh);
                stored = again ? again->richTextJSON() : QString();
            });
            return holds(stored);
        },
        30000);
    return stored;
}

const QString kLink = QStringLiteral("https://tides.example.org/kiel/today");

TEST(EditorLinkCardWindow, a_pasted_link_gets_a_card_with_its_fetched_preview_and_the_store_keeps_it)
{
    QM_REQUIRE_XVFB();
    testsupport::FakeHTTPServer service;
    service.setHandler([](const testsupport::FakeHTTPRequest& request) {
        if (!request.target.startsWith("/fetch"))
            return testsupport::FakeHTTPReply { 404, "missing", "text/plain" };
        return testsupport::FakeHTTPReply { 200,
            R"({"title":"Tides at Kiel","description":"High water at 14:02, low water at 20:17.","icons":[]})" };
    });
    EditorStore store;
    // After the store: its set-up installs the program's preferences.
    previewtest::ScopedPreviewPrefs prefs(
        true, service.baseURL().toString() + QStringLiteral("/fetch"), QStringLiteral("t0ken"));
    QMEntry* entry = store.newEntry(QStringLiteral("Harbour walk"));
    const QString uuid = entry->uuid();
    EditorWindow w(entry);
    // A new line: only a link at a line's start becomes a card.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));

    const ToolRun copied = runTool(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i") }, kLink.toUtf8());
    ASSERT_TRUE(copied.ok()) << copied.errors.toStdString();
    ASSERT_TRUE(waitUntil([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->text() == kLink;
    }));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+v")));

    // The card follows the link and fills with the service's answer.
    const auto cardTitle = [&]() -> QString {
        for (const auto& content : w.editor().contentAnalyzer().embeddedContentsInRange(
                 platform::TextRange(0, w.editor().textStorage().length()))) {
            const QMEmbeddedURLRef link = content ? content->embeddedURL() : nullptr;
            if (link && link->urlType() == QMEmbeddedURLTypePreview && link->url() == QUrl(kLink))
                return QMEmbeddedURLAttributeFinder(link).title();
        }
        return QStringLiteral("<no card>");
    };
    ASSERT_TRUE(waitUntil([&] { return cardTitle() == QStringLiteral("Tides at Kiel"); }, 30000))
        << "card: " << cardTitle().toStdString() << " in " << w.editor().textStorage().string().toStdString()
        << " after " << service.requests().size() << " requests";
    EXPECT_TRUE(w.editor().textStorage().string().contains(kLink)) << "the link's text stays";
    ASSERT_TRUE(waitUntil([&] {
        const QList<QMXEditorURLPreviewView*> cards = w.window->findChildren<QMXEditorURLPreviewView*>();
        return !cards.isEmpty() && cards.first()->isVisible();
    })) << "no card on the screen";
    EXPECT_EQ(service.requests().size(), 1);

    ASSERT_TRUE(saveUntilClean(store));
    waitUntil([] { return false; }, 400);
    const Screenshot shot = screenshotOfWindow(w.window, QStringLiteral("media"), QStringLiteral("pasted-link-card"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Read as another part of the program reads the store.
    const auto holdsTheCard = [](const QString& text) { return text.contains(QStringLiteral("Tides at Kiel")); };
    const QString stored = storedRichTextOnceItHolds(uuid, holdsTheCard);
    ASSERT_TRUE(holdsTheCard(stored)) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("High water at 14:02"))) << "the description too";
    EXPECT_TRUE(stored.contains(QStringLiteral("tides.example.org")));
}

TEST(EditorLinkCardWindow, a_typed_link_ended_with_return_gets_its_card_and_the_store_keeps_it)
{
    QM_REQUIRE_XVFB();
    const QString typed = QStringLiteral("https://tides.example.org/wismar/week");
    testsupport::FakeHTTPServer service;
    service.setHandler([](const testsupport::FakeHTTPRequest& request) {
        if (!request.target.startsWith("/fetch"))
            return testsupport::FakeHTTPReply { 404, "missing", "text/plain" };
        return testsupport::FakeHTTPReply { 200,
            R"({"title":"Tides at Wismar","description":"Spring tide on Thursday.","icons":[]})" };
    });
    EditorStore store;
    previewtest::ScopedPreviewPrefs prefs(
        true, service.baseURL().toString() + QStringLiteral("/fetch"), QStringLiteral("t0ken"));
    QMEntry* entry = store.newEntry(QStringLiteral("Harbour walk"));
    const QString uuid = entry->uuid();
    EditorWindow w(entry);
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(typeText(typed));
    ASSERT_TRUE(waitUntil([&] { return w.editor().textStorage().string().contains(typed); }))
        << w.editor().textStorage().string().toStdString();
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));

    const auto cardTitle = [&]() -> QString {
        for (const auto& content : w.editor().contentAnalyzer().embeddedContentsInRange(
                 platform::TextRange(0, w.editor().textStorage().length()))) {
            const QMEmbeddedURLRef link = content ? content->embeddedURL() : nullptr;
            if (link && link->urlType() == QMEmbeddedURLTypePreview && link->url() == QUrl(typed))
                return QMEmbeddedURLAttributeFinder(link).title();
        }
        return QStringLiteral("<no card>");
    };
    ASSERT_TRUE(waitUntil([&] { return cardTitle() == QStringLiteral("Tides at Wismar"); }, 30000))
        << "card: " << cardTitle().toStdString() << " in " << w.editor().textStorage().string().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        const QList<QMXEditorURLPreviewView*> cards = w.window->findChildren<QMXEditorURLPreviewView*>();
        return !cards.isEmpty() && cards.first()->isVisible();
    })) << "no card on the screen";
    // Typing goes on below the card.
    ASSERT_TRUE(typeText(QStringLiteral("Low water at noon.")));
    ASSERT_TRUE(waitUntil([&] {
        return w.editor().textStorage().string().endsWith(QStringLiteral("Low water at noon."));
    })) << w.editor().textStorage().string().toStdString();
    EXPECT_EQ(service.requests().size(), 1);

    ASSERT_TRUE(saveUntilClean(store));
    waitUntil([] { return false; }, 400);
    const Screenshot shot = screenshotOfWindow(w.window, QStringLiteral("media"), QStringLiteral("typed-link-card"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    const auto holdsTheCardAndTyping = [](const QString& text) {
        return text.contains(QStringLiteral("Tides at Wismar")) && text.contains(QStringLiteral("Low water at noon."));
    };
    const QString stored = storedRichTextOnceItHolds(uuid, holdsTheCardAndTyping);
    ASSERT_TRUE(holdsTheCardAndTyping(stored)) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("tides.example.org")) && stored.contains(QStringLiteral("wismar")))
        << "the link stays";
}

} // namespace
