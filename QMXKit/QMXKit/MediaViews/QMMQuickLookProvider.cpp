// The preview panel's data source for media views: file URLs and the on-screen frame of the shown
// item.
#include "QMXKit/MediaViews/QMMQuickLookProvider.h"

std::shared_ptr<QMMQuickLookProvider> QMMQuickLookProvider::providerForURL(
    const QUrl& url, QWidget* animationSourceView)
{
    return providerForURLs({ url }, animationSourceView);
}

std::shared_ptr<QMMQuickLookProvider> QMMQuickLookProvider::providerForURLs(
    const QList<QUrl>& urls, QWidget* animationSourceView)
{
    auto provider = std::make_shared<QMMQuickLookProvider>();
    provider->urls = urls;
    provider->sourceView = animationSourceView;
    return provider;
}

QRect QMMQuickLookProvider::sourceFrameOnScreen(int index) const
{
    QWidget* view = sourceView.data();
    if (calculateViewForItem)
        if (QWidget* found = calculateViewForItem(urls.value(index)))
            view = found;
    if (!view && !views.isEmpty())
        view = views.value(index).data();
    if (!view || !view->window() || !view->window()->isVisible())
        return {};
    const QRect frame = sourceFrameWithinView.isEmpty() ? view->rect() : sourceFrameWithinView;
    return QRect(view->mapToGlobal(frame.topLeft()), frame.size());
}
