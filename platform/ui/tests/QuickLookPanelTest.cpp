// The preview panel is fed by the chain's first controller until it closes.
#include "platform/ui/QuickLookPanel.h"
#include "platform/ui/Window.h"

#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A media view: feeds the panel with its files while it has the focus.
class MediaView : public QWidget, public QuickLookPanelController, public QuickLookDataSource {
public:
    explicit MediaView(QList<QUrl> files)
        : m_files(std::move(files))
    {
        // A plain QWidget starts with no focus policy. The strong one also lets a click or Tab put
        // the focus here, not just the setFocus() call in the test.
        setFocusPolicy(Qt::StrongFocus);
    }
    QStringList log;
    bool accepts = true;

    bool acceptsPreviewPanelControl(QuickLookPanel*) override { return accepts; }
    void beginPreviewPanelControl(QuickLookPanel* panel) override
    {
        log << QStringLiteral("begin");
        // The panel gets a bare pointer to this view, which is why endPreviewPanelControl() sets
        // the source back to null: the shared panel must not keep the pointer once control has
        // ended.
        panel->setDataSource(this);
    }
    void endPreviewPanelControl(QuickLookPanel* panel) override
    {
        log << QStringLiteral("end");
        panel->setDataSource(nullptr);
    }
    int numberOfPreviewItems() const override { return int(m_files.size()); }
    // QList::at() does no wrapping or clamping, so the index has to lie between 0 and
    // numberOfPreviewItems() - 1.
    QUrl previewItem(int index) const override { return m_files.at(index); }

private:
    QList<QUrl> m_files;
};

} // namespace

TEST(QuickLookPanel, the_first_controller_of_the_chain_feeds_it_until_it_closes)
{
    const QDir dir(testsupport::makeScratchDirectory(QStringLiteral("quicklook")));
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The picture is written to disk but two.pdf is just a name in the list, so the second item
    // has a caption to check and no picture.
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("one.png"))));
    const QList<QUrl> files = { QUrl::fromLocalFile(dir.filePath(QStringLiteral("one.png"))),
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("two.pdf"))) };

    Window window;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* media = new MediaView(files);
    auto* outer = new MediaView({});
    outer->accepts = false;
    layout->addWidget(media);
    window.setCentralWidget(content);
    window.show();
    window.activateWindow();
    // Activation arrives asynchronously from the window system. Waiting for it first means
    // setFocus() gives media the real keyboard focus before the panel looks for a controller.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    media->setFocus();

    QuickLookPanel* panel = QuickLookPanel::shared();
    panel->makeKeyAndOrderFront();
    EXPECT_EQ(panel->currentController(), media);
    EXPECT_EQ(media->log, QStringList { "begin" });
    EXPECT_EQ(panel->currentPreviewItem(), files.at(0));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("qm_quickLookPreview"))->pixmap().size(), QSize(60, 40));

    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(panel->currentPreviewItem(), files.at(1));
    QTest::keyClick(panel, Qt::Key_Right);
    // With two items the first Right goes from 0 to 1 and the second leaves it at 1: the index
    // neither runs past the end nor wraps to 0.
    EXPECT_EQ(panel->currentPreviewItemIndex(), 1) << "stays at the last item";
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("qm_quickLookCaption"))->text(), QStringLiteral("two.pdf"));

    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    // One begin and one end in spite of the item changes between them. The extra parentheses keep
    // the preprocessor from splitting the macro argument at the comma inside the braces.
    EXPECT_EQ(media->log, (QStringList { "begin", "end" }));
    EXPECT_EQ(panel->currentController(), nullptr);
    EXPECT_EQ(panel->dataSource(), nullptr);
    // It was given no parent, so it is deleted by hand; media belongs to content through the
    // layout.
    delete outer;
}
