/*
 * Builds a widget configuration whose placeholder, snapshot and timeline are answered from a
 * script the test holds. The test and the configuration share that script, so entries changed
 * between two requests show up in the next answer. A timeline request is answered at once or,
 * while the script is holding, kept until release(). Items carry a function that makes the view,
 * so views are built and counted only when the widget code draws them.
 */
#pragma once
// A widget of the tests: its timeline is what the test says, each entry's
// view a labelled part that links to the entry's name, and every request
// counted.

#include "widgets/QMWidgetConfiguration.h"
#include "widgets/QMWidgetLinkTarget.h"

#include <QLabel>
#include <QTimeZone>
#include <QVBoxLayout>

#include <memory>

namespace hosttest {

// A time on one fixed day in the local zone: at(9, 30) is 09:30 on 3 May 2024. The day is past, so
// by the real clock such an entry is already due.
inline QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, 3), QTime(hour, minute), QTimeZone::systemTimeZone());
}

// The name ends up in the view's object name, its label and both of its links, so a test can tell
// from any of them which entry is shown.
struct NamedEntry {
    QDateTime date;
    QString name;
};

// What the test widget's provider is told to answer, and what it was asked.
struct ScriptedTimeline {
    QList<NamedEntry> entries;
    QMTimelineReloadPolicy policy = QMTimelineReloadPolicy::never();
    // Counts timeline requests only; placeholder and snapshot leave it alone. The count of views
    // below includes those made from placeholders.
    int requests = 0;
    int views = 0;
    // Holds back the answers until released (an answer in flight).
    bool holding = false;
    // Each answer keeps the items as they were when asked for; changing the entries before
    // release() does not alter it.
    QList<std::function<void()>> held;

    void release()
    {
        // Holding ends first, so a request made from within an answer is answered directly. Taking
        // the list out with std::exchange leaves the loop on its own copy, whatever the answers do
        // to the member.
        holding = false;
        for (const std::function<void()>& answer : std::exchange(held, {}))
            answer();
    }
};

inline QMWidgetConfiguration scriptedConfiguration(const QString& kind, std::shared_ptr<ScriptedTimeline> script,
    QList<QMWidgetFamily> families = { QMWidgetFamily::systemSmall, QMWidgetFamily::systemMedium })
{
    // The script and the entry are captured by value, because the view function can run long after
    // the request that made the item.
    const auto item = [script](const NamedEntry& entry) {
        return QMWidgetTimelineItem { entry.date, [script, entry](QMWidgetFamily, QWidget* parent) {
                                         // Counted per view built, not per item. The family is
                                         // ignored, so the view is the same in each size.
                                         ++script->views;
                                         auto* view = new QWidget(parent);
                                         view->setObjectName(entry.name);
                                         QMSetWidgetLink(view, QStringLiteral("quillmark://open?widget=") + entry.name);
                                         auto* layout = new QVBoxLayout(view);
                                         auto* part = new QWidget(view);
                                         part->setObjectName(QStringLiteral("part"));
                                         // The part is otherwise empty; the minimum size gives it
                                         // an area a click can hit.
                                         part->setMinimumSize(40, 40);
                                         QMSetWidgetLink(part, QStringLiteral("quillmark://open?part=") + entry.name,
                                             QStringLiteral("Part"));
                                         layout->addWidget(new QLabel(entry.name, view));
                                         layout->addWidget(part);
                                         return view;
                                     } };
    };
    QMWidgetConfiguration configuration;
    configuration.kind = kind;
    configuration.displayName = kind;
    configuration.description = QStringLiteral("A widget of the tests.");
    configuration.supportedFamilies = std::move(families);
    configuration.placeholder = [item](const QMWidgetContext&) {
        return item({ at(0), QStringLiteral("placeholder") });
    };
    configuration.snapshot
        = [item, script](const QMWidgetContext&, std::function<void(QMWidgetTimelineItem)> completion) {
              // Takes the first entry, or one named "snapshot" when the script has none.
              completion(item(script->entries.value(0, { at(0), QStringLiteral("snapshot") })));
          };
    configuration.timeline
        = [item, script](const QMWidgetContext&, std::function<void(QMWidgetTimelineItems)> completion) {
              // Counted before the answer is given, so a held request is already visible to the
              // test.
              ++script->requests;
              QMWidgetTimelineItems items { {}, script->policy };
              for (const NamedEntry& entry : script->entries)
                  items.items.append(item(entry));
              if (script->holding)
                  script->held.append([completion, items] { completion(items); });
              else
                  completion(items);
          };
    return configuration;
}

} // namespace hosttest
