#pragma once
// The data source media views give the shared preview panel while they
// control it: the file URLs to show, and where on screen the item shown
// sits (the zoom's start) — the view a closure finds for the item, else the
// source view, else the view kept for the current index.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/QuickLookPanel.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QMXKIT_EXPORT QMMQuickLookProvider : public platform::QuickLookDataSource {
public:
    using ViewForItem = std::function<QWidget*(const QUrl& item)>;

    static std::shared_ptr<QMMQuickLookProvider> providerForURL(
        const QUrl& url, QWidget* animationSourceView = nullptr);
    static std::shared_ptr<QMMQuickLookProvider> providerForURLs(
        const QList<QUrl>& urls, QWidget* animationSourceView = nullptr);

    QList<QUrl> urls;
    QPointer<QWidget> sourceView;
    // In the source view's coordinates; empty means its bounds.
    QRect sourceFrameWithinView;
    QList<QPointer<QWidget>> views;
    ViewForItem calculateViewForItem;

    int numberOfPreviewItems() const override { return int(urls.size()); }
    QUrl previewItem(int index) const override { return urls.value(index); }
    // Empty when no view or no window is at hand (the panel opens without
    // a zoom).
    QRect sourceFrameOnScreen(int index) const override;
};
