// The sync requests that declare their fields once, checked through that
// declaration (QMJSONFieldChecks.h).

#include "core/sync/Sync/Requests/QMSyncRequestMetadata.h"
#include "core/model/SyncRecords/tests/QMJSONFieldChecks.h"

#include <gtest/gtest.h>

namespace {

using qm_json_field_checks::checkRecord;

TEST(QMSyncRequestFields, every_declared_request_round_trips_and_refuses_missing_and_mistyped_fields)
{
    checkRecord<EntryCommentUploadRequest>("EntryCommentUploadRequest");
    checkRecord<EntryCommentDeleteRequest>("EntryCommentDeleteRequest");
    checkRecord<PendingParticipantDeletionRequest>("PendingParticipantDeletionRequest");
}

} // namespace
