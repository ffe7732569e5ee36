#pragma once
// A widget as its host sees it: a static configuration (no options for the
// user) of a kind, its display name and description, the families it is
// offered in, and its provider's placeholder, snapshot and timeline, each
// entry paired with the view that draws it.
//
// The snapshot and timeline completions may run on any thread; a host
// calls the `makeView` functions on the main thread, when the entry's date
// has come.

#include "widgets/QMWidgetTimeline.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// One entry of a timeline as a host draws it.
struct QMWidgetTimelineItem {
    QDateTime date;
    // A new view of the entry for a family, owned by `parent`.
    std::function<QWidget*(QMWidgetFamily family, QWidget* parent)> makeView;
};

struct QMWidgetTimelineItems {
    QList<QMWidgetTimelineItem> items;
    QMTimelineReloadPolicy policy;
};

struct QMWidgetConfiguration {
    QString kind;
    QString displayName;
    QString description;
    QList<QMWidgetFamily> supportedFamilies;

    std::function<QMWidgetTimelineItem(const QMWidgetContext&)> placeholder;
    std::function<void(const QMWidgetContext&, std::function<void(QMWidgetTimelineItem)>)> snapshot;
    std::function<void(const QMWidgetContext&, std::function<void(QMWidgetTimelineItems)>)> timeline;
};

// The configuration of a provider (placeholder, getSnapshot, getTimeline of
// its entry type) and a view function (entry, family, parent) -> QWidget*.
template <typename Provider, typename MakeView>
QMWidgetConfiguration QMStaticConfiguration(QString kind, Provider provider, MakeView makeView)
{
    using Entry = decltype(provider.placeholder(std::declval<QMWidgetContext>()));
    const auto item = [makeView](const Entry& entry) {
        return QMWidgetTimelineItem { entry.date,
            [makeView, entry](QMWidgetFamily family, QWidget* parent) { return makeView(entry, family, parent); } };
    };
    QMWidgetConfiguration configuration;
    configuration.kind = std::move(kind);
    configuration.placeholder
        = [provider, item](const QMWidgetContext& context) { return item(provider.placeholder(context)); };
    configuration.snapshot
        = [provider, item](const QMWidgetContext& context, std::function<void(QMWidgetTimelineItem)> completion) {
              provider.getSnapshot(
                  context, [item, completion = std::move(completion)](const Entry& entry) { completion(item(entry)); });
          };
    configuration.timeline = [provider, item](const QMWidgetContext& context,
                                 std::function<void(QMWidgetTimelineItems)> completion) {
        provider.getTimeline(context, [item, completion = std::move(completion)](const QMTimeline<Entry>& timeline) {
            QMWidgetTimelineItems items { {}, timeline.policy };
            for (const Entry& entry : timeline.entries)
                items.items.append(item(entry));
            completion(std::move(items));
        });
    };
    return configuration;
}
