// The requested diagnostics upload: no report while one runs, one report for an idle uploader.
#include "Quillmark/Developer/QMXRequestedDiagnosticsUpload.h"

#include "core/services/Diagnostics/QMDiagnosticsUploader.h"

#include <QTest>

#include <gtest/gtest.h>

namespace requesteddiagnosticstest {

TEST(QMXRequestedDiagnosticsUpload, a_request_while_an_upload_runs_builds_no_report)
{
    QMDiagnosticsUploader uploader;
    uploader.setUploading(true);
    int built = 0;
    QMXRequestedDiagnosticsUpload::uploadMacDiagnosticReport(uploader, [&] {
        ++built;
        return std::make_shared<QMDiagnosticReportGenerator>();
    });
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(uploader.uploading()) << "the running upload keeps its flag";
}

TEST(QMXRequestedDiagnosticsUpload, an_idle_uploader_gets_one_report_and_is_free_again_after_it_was_handled)
{
    QMDiagnosticsUploader uploader;
    int built = 0;
    QMXRequestedDiagnosticsUpload::uploadMacDiagnosticReport(uploader, [&] {
        ++built;
        return std::make_shared<QMDiagnosticReportGenerator>();
    });
    EXPECT_EQ(built, 1);
    // Without a configured log service the uploader refuses the report and
    // frees itself for the next request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !uploader.uploading(); }, 20000));
    QMXRequestedDiagnosticsUpload::uploadMacDiagnosticReport(uploader, [&] {
        ++built;
        return std::shared_ptr<QMDiagnosticReportGenerator>();
    });
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(uploader.uploading()) << "a report that could not be made frees the uploader";
}

} // namespace requesteddiagnosticstest
