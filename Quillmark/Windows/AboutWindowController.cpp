// The About window: the name, icon, version and copyright texts, its links, and the logo's hidden
// switch.
#include "Quillmark/Windows/AboutWindowController.h"

#include <QPointer>

#include "QMXKit/KeyCommands/QMXWindowKeys.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPushButton* linkButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

AboutWindowController::AboutWindowController(QObject* parent)
    : platform::WindowController(parent)
{
}

AboutWindowController::~AboutWindowController() = default;

AboutWindowController& AboutWindowController::sharedAboutWindowController()
{
    static QPointer<AboutWindowController> shared;
    if (!shared) {
        shared = new AboutWindowController(qApp);
        // Its window goes with the others at quit, while the application
        // object still stands: a widget outliving it crashes the exit.
        if (qApp) {
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, shared.data(), [] {
                if (shared) {
                    shared->close();
                    delete shared.data();
                }
            });
        }
    }
    return *shared;
}

QString AboutWindowController::infoValueForKey(const QString& key)
{
    return platform::Bundle::main().objectForInfoDictionaryKey(key).toString();
}

QString AboutWindowController::versionTextFor(const QString& shortVersion, const QString& build)
{
    return QMMainLocalizedString(
        QStringLiteral("Version: %1 (%2)"), QStringLiteral("The application's version in the About window"))
        .arg(shortVersion, build);
}

QString AboutWindowController::copyrightText(int year)
{
    return QMMainLocalizedString(
        QStringLiteral("© %1 Fernwright. All rights reserved."), QStringLiteral("Copyright in the About window"))
        .arg(year);
}

QUrl AboutWindowController::librariesURL()
{
    return QUrl(QStringLiteral("https://quillmark.app/legal/libraries"));
}

QUrl AboutWindowController::homeURL()
{
    return QUrl(QStringLiteral("https://quillmark.app/"));
}

QUrl AboutWindowController::weatherAttributionURL()
{
    return QUrl(QStringLiteral("https://quillmark.app/legal/weather"));
}

QUrl AboutWindowController::designerURL()
{
    return QUrl(QStringLiteral("https://quillmark.app/about/design"));
}

void AboutWindowController::open(const QUrl& url) const
{
    if (m_openLink)
        m_openLink(url);
    else
        QDesktopServices::openUrl(url);
}

void AboutWindowController::legalButtonClicked()
{
    open(librariesURL());
}
void AboutWindowController::quillmarkClicked()
{
    open(homeURL());
}
void AboutWindowController::weatherClicked()
{
    open(weatherAttributionURL());
}
void AboutWindowController::designerCreditClicked()
{
    open(designerURL());
}

void AboutWindowController::tripleClickedFernLogo(Qt::KeyboardModifiers modifiers)
{
    // Alt is the counterpart of the held option key; window managers that
    // take Alt and a click to move windows never pass it on, so Ctrl counts
    // as well.
    if (!(modifiers & (Qt::AltModifier | Qt::ControlModifier)))
        return;
    QMXPrefs& prefs = QMXPrefs::s();
    prefs.setIsDeveloperDevice(!prefs.isDeveloperDevice());
}

platform::Window* AboutWindowController::loadWindow()
{
    auto* window = new platform::Window;
    window->setObjectName(QStringLiteral("AboutWindow"));
    window->setWindowTitle(
        QMMainLocalizedString(QStringLiteral("About Quillmark"), QStringLiteral("Title of the About window")));
    auto* content = new QWidget(window);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(8);

    m_logo = new QLabel(content);
    m_logo->setObjectName(QStringLiteral("fernLogo"));
    // The installed theme's icon, else the program's own.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("quillmark"), QIcon(QStringLiteral(":/icons/quillmark.svg")));
    m_logo->setPixmap((icon.isNull() ? content->style()->standardIcon(QStyle::SP_DesktopIcon) : icon).pixmap(96, 96));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->installEventFilter(this);
    layout->addWidget(m_logo);

    auto* name = new QLabel(QStringLiteral("Quillmark"), content);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    m_versionText = new QLabel(versionTextFor(infoValueForKey(QStringLiteral("CFBundleShortVersionString")),
                                   infoValueForKey(QStringLiteral("CFBundleVersion"))),
        content);
    m_versionText->setObjectName(QStringLiteral("versionText"));
    m_versionText->setAlignment(Qt::AlignCenter);
    m_versionText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_versionText);

    m_copyrightField = new QLabel(copyrightText(QMClock::today().year()), content);
    m_copyrightField->setObjectName(QStringLiteral("copyrightField"));
    m_copyrightField->setAlignment(Qt::AlignCenter);
    m_copyrightField->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_copyrightField);

    auto* links = new QHBoxLayout;
    QPushButton* site = linkButton(QMMainLocalizedString(QStringLiteral("quillmark.app")), content);
    QPushButton* libraries = linkButton(QMMainLocalizedString(QStringLiteral("Libraries")), content);
    QPushButton* weather = linkButton(QMMainLocalizedString(QStringLiteral("Weather Data")), content);
    QPushButton* design = linkButton(QMMainLocalizedString(QStringLiteral("Design")), content);
    connect(site, &QPushButton::clicked, this, &AboutWindowController::quillmarkClicked);
    connect(libraries, &QPushButton::clicked, this, &AboutWindowController::legalButtonClicked);
    connect(weather, &QPushButton::clicked, this, &AboutWindowController::weatherClicked);
    connect(design, &QPushButton::clicked, this, &AboutWindowController::designerCreditClicked);
    links->addStretch();
    for (QPushButton* button : { site, libraries, weather, design })
        links->addWidget(button);
    links->addStretch();
    layout->addLayout(links);
    window->setCentralWidget(content);
    // Room for a large system font too.
    window->setFixedSize(content->sizeHint().expandedTo(QSize(420, 330)));
    // No menu bar of its own: Escape and Ctrl+W close it, Ctrl+Q quits.
    QMXAddClosingAndQuitKeys(window, [this] { close(); });
    return window;
}

bool AboutWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_logo && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const qint64 now = QMClock::currentMSecsSinceEpoch();
        m_clicks = now - m_lastClick <= QApplication::doubleClickInterval() ? m_clicks + 1 : 1;
        m_lastClick = now;
        if (m_clicks == 3) {
            m_clicks = 0;
            tripleClickedFernLogo(mouse->modifiers());
        }
    }
    if (watched == m_logo && event->type() == QEvent::MouseButtonDblClick) {
        // A double click arrives in place of the second press.
        m_clicks = std::max(m_clicks, 2);
        m_lastClick = QMClock::currentMSecsSinceEpoch();
    }
    return platform::WindowController::eventFilter(watched, event);
}
