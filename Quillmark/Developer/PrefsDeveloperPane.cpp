// The developer preferences pane, listed only on developer devices, hosting the tabbed developer
// settings view.
#include "Quillmark/Developer/PrefsDeveloperPane.h"

#include "Quillmark/Developer/AppReviewSettings.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStyle>

// Shows a side list of tabs beside a stack of pages, and hosts both in a preferences pane. The
// list's selection drives the rest: selectTab changes the row, the selection signal calls show,
// and show replaces the page. Page 0 is a lasting blank, and a chosen tab's page is built anew
// behind it. PrefsDeveloperPane keeps the environment until loadView hands it to the view, which
// hands it on to the General tab.
DeveloperSettingsView::DeveloperSettingsView(PrefsDeveloperEnvironment environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_tabs(new QListWidget(this))
    , m_content(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("DeveloperSettingsView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs->setObjectName(QStringLiteral("sideTabBar"));
    m_tabs->setAccessibleName(QStringLiteral("Developer settings"));
    m_tabs->addItems(tabNames());
    // As wide as its names in the font of the day; the side bar's colours
    // are the window's, so it follows the desktop's palette.
    m_tabs->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Fixed makes the width follow the size hint, which AdjustToContents takes from the names, so
    // no horizontal scroll bar is needed.
    m_tabs->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_tabs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabs->setFrameShape(QFrame::NoFrame);
    m_tabs->viewport()->setBackgroundRole(QPalette::Window);
    m_tabs->setSpacing(2);
    // Nothing chosen: an empty page.
    m_content->addWidget(new QWidget(m_content));
    layout->addWidget(m_tabs);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator);
    layout->addWidget(m_content, 1);
    // The chosen tab is the selected one: focus alone makes a row current
    // without choosing it.
    m_tabs->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_tabs, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_tabs->selectedItems();
        show(chosen.isEmpty() ? -1 : m_tabs->row(chosen.first()));
    });
}

// show picks the page by row number, so the order here must match its branches: Review Prompts is
// row 1 in both. A new tab needs an entry here and a branch there.
QStringList DeveloperSettingsView::tabNames()
{
    return { QStringLiteral("General"), QStringLiteral("Review Prompts"), QStringLiteral("New Features") };
}

QString DeveloperSettingsView::selectedTab() const
{
    const QList<QListWidgetItem*> chosen = m_tabs->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

void DeveloperSettingsView::selectTab(const QString& name)
{
    // An unknown name gives -1, so no row becomes current. The page itself changes through the
    // selection signal.
    m_tabs->setCurrentRow(tabNames().indexOf(name));
}

QWidget* DeveloperSettingsView::selectedContent() const
{
    // Index 0 is the blank page and gives null. For a chosen tab the result is the scroll area
    // around it, not the tab's own widget.
    return m_content->currentIndex() <= 0 ? nullptr : m_content->currentWidget();
}

void DeveloperSettingsView::show(int row)
{
    // Each choice makes its tab anew, so it shows the preferences as they are.
    while (m_content->count() > 1) {
        // Removing a page moves later ones down, so index 1 is taken each time and the blank page
        // stays. removeWidget detaches without deleting, hence the deleteLater, which waits for
        // the event loop.
        QWidget* old = m_content->widget(1);
        m_content->removeWidget(old);
        old->deleteLater();
    }
    QWidget* content = nullptr;
    if (row == 0)
        content = new PrefsDeveloperGeneral(m_environment);
    else if (row == 1)
        content = new AppReviewSettings;
    else if (row == 2)
        content = new PrefsNewFeatures;
    if (!content) {
        m_content->setCurrentIndex(0);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    m_content->addWidget(scroll);
    m_content->setCurrentWidget(scroll);
}

PrefsDeveloperPane::PrefsDeveloperPane(QObject* parent)
    : PrefsDeveloperPane(PrefsDeveloperEnvironment::application(), parent)
{
}

PrefsDeveloperPane::PrefsDeveloperPane(PrefsDeveloperEnvironment environment, QObject* parent)
    : QMXPrefsAbstractVC(parent)
    , m_environment(std::move(environment))
{
}

QString PrefsDeveloperPane::prefLocalizedDisplayName()
{
    return QMMainLocalizedString(QStringLiteral("Developer"), QStringLiteral("Title of a 'Developer Settings' view"));
}

QIcon PrefsDeveloperPane::prefItemImageIcon()
{
    // The second theme icon stands in for the first, and the style's own icon serves when the
    // theme has neither.
    return QIcon::fromTheme(QStringLiteral("applications-development"),
        QIcon::fromTheme(QStringLiteral("preferences-other"),
            QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
}

QWidget* PrefsDeveloperPane::loadView()
{
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("PrefsDeveloperPane"));
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    m_settingsView = new DeveloperSettingsView(m_environment, container);
    layout->addWidget(m_settingsView);
    const QFontMetrics metrics(container->font());
    container->resize(metrics.averageCharWidth() * 116, metrics.height() * 34);
    // Room for the toolbar's every pane and the General tab's longest row.
    container->setMinimumSize(metrics.averageCharWidth() * 116, metrics.height() * 28);
    return container;
}
