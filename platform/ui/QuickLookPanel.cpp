// The shared preview panel: its controller found along the responder chain, the data source, and
// the installed preview factory.
#include "platform/ui/QuickLookPanel.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/ResponderChain.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace platform {

namespace {

// The QPointer goes null by itself when the panel is deleted, so shared() then makes a new panel
// instead of returning a dangling pointer.
QPointer<QuickLookPanel>& sharedQuickLookPanel()
{
    static QPointer<QuickLookPanel> panel;
    return panel;
}

// The largest size a preview takes on screen.
constexpr int quickLookPreviewSide = 720;

} // namespace

static QuickLookPanel::PreviewFactory& quickLookPreviewFactory()
{
    static QuickLookPanel::PreviewFactory factory;
    return factory;
}

// Takes effect the next time an item is shown; a preview already on screen stays. An empty factory
// leaves showItem() with its own pictures and icons.
void QuickLookPanel::setPreviewFactory(PreviewFactory factory)
{
    quickLookPreviewFactory() = std::move(factory);
}

QWidget* QuickLookPanel::previewWidget() const
{
    return m_factoryPreview ? m_factoryPreview.data() : m_preview;
}

QuickLookPanel* QuickLookPanel::shared()
{
    if (!sharedQuickLookPanel())
        sharedQuickLookPanel() = new QuickLookPanel;
    return sharedQuickLookPanel().data();
}

bool QuickLookPanel::sharedExists()
{
    return !sharedQuickLookPanel().isNull();
}

QuickLookPanel::QuickLookPanel()
    : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("qm_quickLookPanel"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("qm_quickLookPreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(240, 180);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("qm_quickLookCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_caption);
    // Focus changes matter only while the panel is visible; a hidden one looks for its controller
    // in makeKeyAndOrderFront().
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (isVisible())
            updateController();
    });
}

QuickLookPanel::~QuickLookPanel()
{
    // Done here, while the labels still exist: the controller's end call may clear the data
    // source, which redraws them.
    releaseController();
}

void QuickLookPanel::setDataSource(QuickLookDataSource* source)
{
    m_source = source;
    reloadData();
}

void QuickLookPanel::reloadData()
{
    const int count = m_source ? m_source->numberOfPreviewItems() : 0;
    // An empty source is handled apart, since std::clamp needs its low bound no higher than its
    // high one and would get 0 and -1. Otherwise the index stays as near as it can: 5 with three
    // items left becomes 2.
    m_index = count == 0 ? 0 : std::clamp(m_index, 0, count - 1);
    showItem();
}

void QuickLookPanel::setCurrentPreviewItemIndex(int index)
{
    const int count = m_source ? m_source->numberOfPreviewItems() : 0;
    m_index = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    showItem();
}

QUrl QuickLookPanel::currentPreviewItem() const
{
    // The count is asked again because the source may have shrunk since the index was last
    // clamped. This also covers index 0 in an empty source.
    if (!m_source || m_index >= m_source->numberOfPreviewItems())
        return {};
    return m_source->previewItem(m_index);
}

void QuickLookPanel::makeKeyAndOrderFront()
{
    // Before show(), so that a data source set by the controller as it takes over is in place when
    // the window appears.
    updateController();
    show();
    raise();
    activateWindow();
}

void QuickLookPanel::orderOut()
{
    hide();
}

void QuickLookPanel::updateController()
{
    // The chain of the window the user works in, not the panel's own.
    QWidget* window = CommandRouter::mainWindow();
    if (window == this)
        window = nullptr;
    QObject* found = nullptr;
    QuickLookPanelController* controller = nullptr;
    for (QObject* object : ResponderChain::chainFrom(
             window ? ResponderChain::firstResponder(window) : ResponderChain::applicationDelegate())) {
        // A controller need not derive from QObject, so this is a cross-cast, null for objects
        // that are no controller. The first one in chain order that accepts wins.
        auto* candidate = dynamic_cast<QuickLookPanelController*>(object);
        if (candidate && candidate->acceptsPreviewPanelControl(this)) {
            found = object;
            controller = candidate;
            break;
        }
    }
    if (!found && window)
        return; // a window without a controller keeps the current one
    // An unchanged controller gets no end and begin pair on every focus change. Nothing found gets
    // this far only without a window to ask, and then the current controller is let go.
    if (found == m_controllerObject.data() && controller == m_controller)
        return;
    // The old controller ends before the new one begins; the other way round, its clearing of the
    // data source would wipe out the one just set.
    releaseController();
    m_controllerObject = found;
    m_controller = controller;
    if (m_controller)
        m_controller->beginPreviewPanelControl(this);
}

void QuickLookPanel::releaseController()
{
    // m_controller is a plain pointer, so the QPointer beside it tells whether the object is still
    // alive; a destroyed controller gets no end call. Both are reset only afterwards, so
    // currentController() still names the leaving one during the call.
    if (m_controller && m_controllerObject)
        m_controller->endPreviewPanelControl(this);
    m_controller = nullptr;
    m_controllerObject.clear();
}

void QuickLookPanel::showItem()
{
    const QUrl item = currentPreviewItem();
    // Deleted at once, which also nulls the QPointer and makes previewWidget() return the label
    // again.
    if (m_factoryPreview)
        delete m_factoryPreview.data();
    m_preview->show();
    if (item.isEmpty()) {
        m_preview->clear();
        m_caption->clear();
        return;
    }
    const QString path = item.toLocalFile();
    const QFileInfo info(path);
    // A URL without a file name, such as one that is not a local file, is captioned with its full
    // text.
    m_caption->setText(info.fileName().isEmpty() ? item.toString() : info.fileName());
    if (const PreviewFactory& factory = quickLookPreviewFactory()) {
        // A factory may return null to decline an item, which then gets the picture or icon below.
        if (QWidget* made = factory(item, this)) {
            m_factoryPreview = made;
            m_preview->clear();
            m_preview->hide();
            static_cast<QVBoxLayout*>(layout())->insertWidget(0, made, 1);
            made->installEventFilter(this);
            // An event filter sees only the events of the object it is installed on, so each
            // descendant needs it. Children the preview adds later are not covered.
            for (QWidget* child : made->findChildren<QWidget*>())
                child->installEventFilter(this);
            made->show();
            return;
        }
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        QSize size = reader.size();
        // Larger pictures are scaled while being read: 4000 by 3000 becomes 720 by 540. Smaller
        // ones, and those whose size the reader cannot tell beforehand, are read as they are. The
        // limit is square, so a picture turned by the auto transform fits too.
        if (size.isValid() && (size.width() > quickLookPreviewSide || size.height() > quickLookPreviewSide)) {
            size.scale(quickLookPreviewSide, quickLookPreviewSide, Qt::KeepAspectRatio);
            reader.setScaledSize(size);
        }
        const QImage image = reader.read();
        if (!image.isNull()) {
            m_preview->setPixmap(QPixmap::fromImage(image));
            return;
        }
    }
    // Also reached when canRead() said yes but the decoding failed.
    m_preview->setPixmap(QFileIconProvider().icon(info).pixmap(128, 128));
}

bool QuickLookPanel::handlePanelKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        // Stepping past either end stays on that end, as the setter clamps: -1 becomes 0.
        setCurrentPreviewItemIndex(m_index - 1);
        return true;
    case Qt::Key_Right:
        setCurrentPreviewItemIndex(m_index + 1);
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Space:
        orderOut();
        return true;
    default:
        return false;
    }
}

void QuickLookPanel::keyPressEvent(QKeyEvent* event)
{
    // Up and Down step too while the preview has nothing to scroll.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        setCurrentPreviewItemIndex(m_index + (event->key() == Qt::Key_Up ? -1 : 1));
        return;
    }
    if (!handlePanelKey(event->key()))
        QWidget::keyPressEvent(event);
}

bool QuickLookPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != this) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys with Shift, Ctrl or the like stay with the preview, so Shift+Left can still select
        // text there. Keypad arrows carry KeypadModifier and count as plain.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            // Deferred: stepping deletes the preview whose event this is.
            const int pressed = key->key();
            if (pressed == Qt::Key_Left || pressed == Qt::Key_Right || pressed == Qt::Key_Escape
                || pressed == Qt::Key_Space) {
                QMetaObject::invokeMethod(
                    this, [this, pressed] { handlePanelKey(pressed); }, Qt::QueuedConnection);
                // Consumed, so the preview does not act on the key as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickLookPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when minimising, and keeps the
    // controller. Hiding by the program, as orderOut() does, releases it.
    if (!event->spontaneous())
        releaseController();
}

} // namespace platform
