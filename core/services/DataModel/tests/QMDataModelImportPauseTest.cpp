// The data model hands its search maintainer to the importers, which pause
// it for the length of a run.

#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/services/Search/QMSearchMaintainer.h"

namespace {

// Notes whether the maintainer was paused while its one file was imported.
class PauseWatchingImporter : public QMImporter {
public:
    PauseWatchingImporter(const QUrl& url, QMSearchMaintainer* maintainer)
        : QMImporter(url)
        , m_maintainer(maintainer)
    {
    }
    std::optional<bool> pausedDuringImport;

    QMStatus prepareImportFiles() override { return {}; }
    QMResult<QList<QUrl>> importFileURLs() override { return QList<QUrl> { QUrl::fromLocalFile("/nowhere.json") }; }
    QMResult<std::optional<QString>> importFile(const QUrl&) override
    {
        pausedDuringImport = m_maintainer->paused();
        return std::optional<QString>();
    }

private:
    QMSearchMaintainer* m_maintainer;
};

TEST(QMDataModelImportPause, an_import_pauses_the_search_maintainer_of_the_shared_data_model_until_it_ends)
{
    importtest::ImportStore store(QStringLiteral("import-pause"));
    store.model().setupSearchMaintainer();
    QMSearchMaintainer* maintainer = store.model().searchMaintainer();
    ASSERT_NE(maintainer, nullptr);
    auto importer = std::make_shared<PauseWatchingImporter>(QUrl::fromLocalFile(store.path("none.zip")), maintainer);
    EXPECT_FALSE(importtest::runImport(importer).has_value());
    EXPECT_EQ(importer->pausedDuringImport, std::optional<bool>(true));
    EXPECT_FALSE(maintainer->paused());
    QMImporter::setIndexingPause({});
}

} // namespace
