// The window benchmark's baseline: a minimal Qt Widgets program that opens
// a window with a QListView over the first rows of a store, read by plain
// SQLite, and marks its first drawing with rows as the program does
// (platform/ui/PaintMarks.h).
//   bench_baseline_list_window STORE SQL   (SQL: one column of text)

#include "platform/ui/PaintMarks.h"

#include <sqlite3.h>

#include <QApplication>
#include <QListView>
#include <QStringListModel>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    platform::PaintMarks::installWhenAsked();
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s STORE SQL\n", argv[0]);
        return 2;
    }
    QStringList rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, argv[2], -1, &query, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[1], sqlite3_errmsg(db));
        return 1;
    }
    while (sqlite3_step(query) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))));
    sqlite3_finalize(query);
    sqlite3_close(db);

    QStringListModel model(rows);
    QListView list;
    list.setObjectName(QStringLiteral("baselineList"));
    list.setModel(&model);
    list.setWindowTitle(QStringLiteral("Baseline"));
    list.resize(1100, 700);
    list.show();
    return application.exec();
}
