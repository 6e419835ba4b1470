// The options of a night's run: read from the front of the command line,
// each with its value, before the two arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/options.h"

namespace {

using Words = std::vector<std::string>;

TEST(ParseCommandLine, OptionsBeforeTheArguments) {
  const CommandLine none = ParseCommandLine({"UPLOADS.CNF", "3"});
  EXPECT_EQ(none.error, "");
  EXPECT_EQ(none.arguments, (Words{"UPLOADS.CNF", "3"}));
  // Left out, the cap is an empty optional rather than a number such as 0, so "no cap asked for"
  // stays distinct from any value.
  EXPECT_TRUE(none.options.combined.empty());
  EXPECT_FALSE(none.options.most.has_value());
  EXPECT_FALSE(none.options.check);

  // Both spellings are mixed, "--max=5" in one word and "--combined ALL.TXT" in two. A value left
  // unconsumed would be taken for the first argument and end the options there.
  const CommandLine all = ParseCommandLine({"--combined", "ALL.TXT", "--max=5", "--json", "/www/n.json", "--atom",
                                            "feed.atom", "--atom-keep", "7", "--link", "https://bbs/", "--at",
                                            "2026-12-30T00:05:00+01:00", "UPLOADS.CNF", "ALL"});
  EXPECT_EQ(all.error, "");
  EXPECT_EQ(all.arguments, (Words{"UPLOADS.CNF", "ALL"}));
  EXPECT_EQ(all.options.combined, "ALL.TXT");
  // An empty optional compares unequal to 5u, so this needs no check for a value first.
  EXPECT_EQ(all.options.most, 5u);
  EXPECT_EQ(all.options.json, "/www/n.json");
  EXPECT_EQ(all.options.atom, "feed.atom");
  EXPECT_EQ(all.options.atom_keep, 7u);
  EXPECT_EQ(all.options.link, "https://bbs/");
  // An assertion that ends the test, since the lines below dereference the optional.
  ASSERT_TRUE(all.options.at.has_value());
  EXPECT_EQ(all.options.at->offset_minutes, 60);
  // The date stays as written: five past midnight at +01:00 is still 23:05 on the 29th in UTC, so
  // a converted time would give 29.
  EXPECT_EQ(all.options.at->day, 30);

  // The flag takes no value, and stands anywhere among the options.
  const CommandLine check = ParseCommandLine({"--max", "5", "--check", "--json=n.json", "UPLOADS.CNF", "3"});
  EXPECT_EQ(check.error, "");
  EXPECT_TRUE(check.options.check);
  EXPECT_EQ(check.options.most, 5u);
  EXPECT_EQ(check.arguments, (Words{"UPLOADS.CNF", "3"}));

  // "--" ends the options: what follows is arguments, even "--max".
  EXPECT_EQ(ParseCommandLine({"--", "--max", "3"}).arguments, (Words{"--max", "3"}));
  // A single "-" or a word that is no option ends them too.
  EXPECT_EQ(ParseCommandLine({"-", "--max", "3"}).arguments, (Words{"-", "--max", "3"}));
}

// The error is the word as typed: "--max=" keeps its "=", while a bad value in a word of its own,
// as in "--max 0", names only "--max".
TEST(ParseCommandLine, AWrongOptionIsNamed) {
  struct Case {
    Words words;
    std::string error;
  } const cases[] = {
      {{"--maximum", "5", "C", "3"}, "--maximum"},
      {{"--max", "0", "C", "3"}, "--max"},
      {{"--max", "-2", "C", "3"}, "--max"},
      {{"--max", "five", "C", "3"}, "--max"},
      {{"--max=", "C", "3"}, "--max="},
      {{"--combined"}, "--combined"},
      {{"--atom-keep", "0", "C", "3"}, "--atom-keep"},
      {{"--at", "yesterday", "C", "3"}, "--at"},
      {{"--at", "2026-02-30T00:00:00Z", "C", "3"}, "--at"},
      {{"--json=", "C", "3"}, "--json="},
      {{"--check=yes", "C", "3"}, "--check=yes"},
      {{"--CHECK", "C", "3"}, "--CHECK"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.words).error, c.error) << testing::PrintToString(c.words);
}

TEST(ParseRfc3339, TimesWithTheirOffset) {
  // The offset is in signed minutes, the sign covering hours and minutes alike: -05:30 is -(5 * 60
  // + 30) = -330. In refused rows it is a filler that is never compared.
  struct Case {
    const char* text;
    bool good;
    int offset;
  } const cases[] = {
      {"2026-12-30T04:05:06Z", true, 0},       {"2026-12-30T04:05:06+01:00", true, 60},
      {"2026-12-30T04:05:06-05:30", true, -330}, {"2026-12-30 04:05:06.123+02:00", true, 120},
      {"2026-12-30T04:05:06", false, 0},       {"2026-13-01T00:00:00Z", false, 0},
      {"2026-12-30T24:00:00Z", false, 0},      {"2026-12-30T04:05:06+1:00", false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<RunTime> time = ParseRfc3339(c.text);
    EXPECT_EQ(time.has_value(), c.good) << c.text;
    // The expectation above does not stop the test, so a refused text must not be dereferenced
    // here.
    if (time) {
      EXPECT_EQ(time->offset_minutes, c.offset) << c.text;
    }
  }
}

// The real clock and zone are read, so only bounds can be tested. The year's floor would catch one
// counted from 1900, such as 126 for 2026.
TEST(LocalTimeNow, AnOffsetOfLessThanADay) {
  const RunTime now = LocalTimeNow();
  EXPECT_GE(now.year, 2020);
  EXPECT_LT(now.offset_minutes, 24 * 60);
  EXPECT_GT(now.offset_minutes, -24 * 60);
}

}  // namespace
