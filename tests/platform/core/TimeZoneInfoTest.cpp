/*
 * Checks what the engine reports about the local time zone by pointing the TZ environment variable
 * at known zones and comparing names, offsets and conversions. TimeZoneInfo holds on to its zone
 * until Reset, so each change of TZ is paired with a reset. The environment belongs to the whole
 * process, and the fixture therefore saves the variable before each test and restores it
 * afterwards. Tests that need the system's zone files skip themselves where these are not
 * installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/TimeZoneInfo.h"

using namespace engine;

namespace {

// Sets TZ for one test and puts the previous value back.
class TimeZoneInfoTest : public ::testing::Test {
protected:
    // An unset variable leaves saved_ empty, which is not the same as a variable set to an empty
    // text; TearDown treats the two differently.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
    }
    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        // Makes the C library read the restored variable again; the Reset after it drops the zone
        // that the test had put in place.
        tzset();
        TimeZoneInfo::Reset();
    }
    // Looks for the zone's file, since the C library does not report an unknown TZ name as an
    // error.
    static bool haveZone(const std::string& id) {
        return std::filesystem::exists("/usr/share/zoneinfo/" + id);
    }
    // Without the Reset, a zone that was read or set earlier would still be returned by Local.
    static void useTz(const std::string& tz) {
        setenv("TZ", tz.c_str(), 1);
        TimeZoneInfo::Reset();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(TimeZoneInfoTest, FormatOffset) {
    // The sign stands in front of the whole text and must survive when the hours are zero, as for
    // -59. A typical value: 20700 s is 5 * 3600 + 45 * 60, so "05:45:00".
    const std::pair<int, const char*> cases[] = {
        {0, "00:00:00"},     {19800, "05:30:00"}, {-12600, "-03:30:00"}, {-18000, "-05:00:00"},
        {20700, "05:45:00"}, {45900, "12:45:00"}, {50400, "14:00:00"},   {-43200, "-12:00:00"},
        {-59, "-00:00:59"},  {3601, "01:00:01"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(TimeZoneInfo::FormatOffset(seconds), text) << seconds;
}

// What the login step gathers: id, display name, standard name and base offset, as read from
// the system for zones east and west of UTC, with and without daylight-saving time.
TEST_F(TimeZoneInfoTest, ReadsTheSystemZone) {
    // Pairs a TZ value with everything expected from it. tz and id are separate because TZ may
    // also hold a file path, from which the plain zone name has to be recovered.
    struct Case {
        const char* tz;
        const char* id;
        int base;
        const char* standardName;
        const char* offsetText;
        const char* displayName;
    };
    // Sydney and Berlin expect their standard offsets whatever the season in which the test runs.
    // Kathmandu has a numeric abbreviation in place of letters, and a zero offset is shown as
    // "(UTC)" without digits.
    const Case cases[] = {
        {"Asia/Kolkata", "Asia/Kolkata", 19800, "IST", "05:30:00", "(UTC+05:30) Asia/Kolkata"},
        {"America/St_Johns", "America/St_Johns", -12600, "NST", "-03:30:00", "(UTC-03:30) America/St_Johns"},
        {"Australia/Sydney", "Australia/Sydney", 36000, "AEST", "10:00:00", "(UTC+10:00) Australia/Sydney"},
        {"Europe/Berlin", "Europe/Berlin", 3600, "CET", "01:00:00", "(UTC+01:00) Europe/Berlin"},
        {":/usr/share/zoneinfo/Asia/Kathmandu", "Asia/Kathmandu", 20700, "+0545", "05:45:00",
         "(UTC+05:45) Asia/Kathmandu"},
        {"Etc/UTC", "Etc/UTC", 0, "UTC", "00:00:00", "(UTC) Etc/UTC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        // The skip leaves the whole test, not just this case, so one missing zone also drops the
        // cases after it.
        if (!haveZone(c.id)) GTEST_SKIP() << "time zone data (tzdata) is not installed";
        useTz(c.tz);
        const TimeZoneInfo& z = TimeZoneInfo::Local();
        EXPECT_EQ(z.id, c.id);
        EXPECT_EQ(z.baseUtcOffsetSeconds, c.base);
        EXPECT_EQ(z.standardName, c.standardName);
        EXPECT_EQ(z.displayName, c.displayName);
        EXPECT_EQ(TimeZoneInfo::FormatOffset(z.baseUtcOffsetSeconds), c.offsetText);
    }
}

TEST_F(TimeZoneInfoTest, OffsetAtAMomentFollowsDaylightSavingTime) {
    if (!haveZone("Europe/Berlin")) GTEST_SKIP() << "time zone data (tzdata) is not installed";
    useTz("Europe/Berlin");
    const std::int64_t winter = 1767268800;  // 2026-01-01 12:00:00 UTC
    const std::int64_t summer = 1782907200;  // 2026-07-01 12:00:00 UTC
    // The same zone must give different offsets for the two moments, 3600 s in January and 7200 s
    // in July, so the offset has to be looked up for the moment asked about.
    EXPECT_EQ(TimeZoneInfo::UtcOffsetAt(winter), 3600);
    EXPECT_EQ(TimeZoneInfo::UtcOffsetAt(summer), 7200);
    EXPECT_EQ(TimeZoneInfo::Local().baseUtcOffsetSeconds, 3600);  // base offset ignores summer time
    // 14:00 local wall time on 1 July is 12:00 UTC; 13:00 on 1 January is 12:00 UTC.
    EXPECT_EQ(TimeZoneInfo::LocalToUtc(summer + 7200), summer);
    EXPECT_EQ(TimeZoneInfo::LocalToUtc(winter + 3600), winter);
}

TEST_F(TimeZoneInfoTest, SetZoneReplacesTheSystemOneUntilReset) {
    TimeZoneInfo::SetLocal(TimeZoneInfo::Make("America/Caracas", "-04", -4 * 3600));
    EXPECT_EQ(TimeZoneInfo::Local().id, "America/Caracas");
    EXPECT_EQ(TimeZoneInfo::Local().displayName, "(UTC-04:00) America/Caracas");
    // A zone made by hand has one fixed offset, so a July moment gives the same -14400 s as any
    // other.
    EXPECT_EQ(TimeZoneInfo::UtcOffsetAt(1782907200), -14400);
    // UTC is local time minus the offset: 0 - (-14400) = 14400, so local midnight is 04:00 UTC.
    EXPECT_EQ(TimeZoneInfo::LocalToUtc(0), 14400);

    if (!haveZone("Asia/Kolkata")) GTEST_SKIP() << "time zone data (tzdata) is not installed";
    useTz("Asia/Kolkata");  // resets
    EXPECT_EQ(TimeZoneInfo::Local().id, "Asia/Kolkata");
}

}  // namespace
