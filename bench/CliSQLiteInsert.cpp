// The floor `quillmark2 new` is measured against: a minimal program that
// opens the store file with SQLite as the store does (WAL, synchronous
// commits) and inserts one entry row.
//   cli_bench_sqlite_insert <store> <table> <uuid column> <date column> <text column>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s store table uuid-column date-column text-column\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);

    std::mt19937_64 random(std::random_device {}());
    char uuid[33];
    std::snprintf(uuid, sizeof uuid, "%016llX%016llX", static_cast<unsigned long long>(random()),
        static_cast<unsigned long long>(random()));
    const long long now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    const std::string table = argv[2];
    const std::string sql = "BEGIN IMMEDIATE;"
                            "UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + 1 WHERE Z_NAME = 'Entry';"
                            "INSERT INTO "
        + table + " (Z_PK, Z_ENT, Z_OPT, " + argv[3] + ", " + argv[4] + ", " + argv[5] + ") SELECT Z_MAX, Z_ENT, 1, '"
        + uuid + "', " + std::to_string(now)
        + ", 'Benchmark entry' FROM Z_PRIMARYKEY WHERE Z_NAME = 'Entry';"
          "COMMIT;";
    char* message = nullptr;
    const int status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (status != SQLITE_OK)
        std::fprintf(stderr, "%s\n", message ? message : "insert failed");
    sqlite3_free(message);
    sqlite3_close(db);
    return status == SQLITE_OK ? 0 : 1;
}
