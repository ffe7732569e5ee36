// The HTTP status classes hold exactly their ranges: a status one past a
// class's edge belongs to the next class (or to none).
#include "core/model/HTTP/QMHTTPStatus.h"

#include <gtest/gtest.h>

// Checks the status helpers in two ways: the four class predicates against statuses at and near
// the edges of their ranges, and the named constants against literal numbers. The first table uses
// some of the constants as its inputs, so the second test also secures the first: a constant with
// a wrong value could otherwise stay in its class unnoticed.
TEST(QMHTTPStatus, each_class_holds_exactly_its_range)
{
    // Neighbours such as 199 and 200, 299 and 300 or 499 and 500 catch a bound that is off by one.
    // 0 stands in no class.
    const struct {
        int status;
        bool success, redirection, clientError, serverError;
    } cases[] = {
        { 0, false, false, false, false },
        { 199, false, false, false, false },
        { QMHTTPStatusOK, true, false, false, false },
        { 299, true, false, false, false },
        { 300, false, true, false, false },
        { QMHTTPStatusSeeOther, false, true, false, false },
        { 399, false, true, false, false },
        { QMHTTPStatusBadRequest, false, false, true, false },
        { QMHTTPStatusConflict, false, false, true, false },
        { QMHTTPStatusRetryableMediaError, false, false, true, false },
        { 499, false, false, true, false },
        { QMHTTPStatusInternalServerError, false, false, false, true },
        { 599, false, false, false, true },
    };
    // All four predicates are asked for each status, so one that claims a status of another class
    // fails too.
    for (const auto& c : cases) {
        EXPECT_EQ(QMHTTPStatusIsSuccess(c.status), c.success) << c.status;
        EXPECT_EQ(QMHTTPStatusIsRedirection(c.status), c.redirection) << c.status;
        EXPECT_EQ(QMHTTPStatusIsClientError(c.status), c.clientError) << c.status;
        EXPECT_EQ(QMHTTPStatusIsServerError(c.status), c.serverError) << c.status;
    }
}

// The expected values are written out as numbers, so changing a constant fails here even when its
// class stays the same.
TEST(QMHTTPStatus, names_carry_the_standard_numbers)
{
    const std::pair<int, int> statuses[] = {
        { QMHTTPStatusOK, 200 },
        { QMHTTPStatusMovedPermanently, 301 },
        { QMHTTPStatusFound, 302 },
        { QMHTTPStatusSeeOther, 303 },
        { QMHTTPStatusTemporaryRedirect, 307 },
        { QMHTTPStatusPermanentRedirect, 308 },
        { QMHTTPStatusBadRequest, 400 },
        { QMHTTPStatusUnauthorized, 401 },
        { QMHTTPStatusForbidden, 403 },
        { QMHTTPStatusNotFound, 404 },
        { QMHTTPStatusConflict, 409 },
        { QMHTTPStatusGone, 410 },
        { QMHTTPStatusRetryableMediaError, 480 },
        { QMHTTPStatusInternalServerError, 500 },
    };
    for (const auto& [named, value] : statuses)
        EXPECT_EQ(named, value);
}
