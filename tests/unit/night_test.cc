// The night as data: the JSON document's integers, what hostile names
// leave in either output, and the Atom feed's nights run after run: one
// entry a night, newest first, so many kept, and an old feed's entries
// copied only when they read exactly as this code writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "list/utf8_names.h"
#include "run/night.h"
#include "screen/colour_codes.h"

using namespace std::string_literals;

namespace {

// A conference of the night with the names and sizes of its uploads.
struct Conference {
  int32_t number = 1;
  std::vector<NightUpload> uploads;
};

SizeTotal SumOf(const Conference& conference) {
  SizeTotal total;
  for (const NightUpload& upload : conference.uploads)
    if (upload.size) Add(total, *upload.size);
  return total;
}

// The document as the run streams it.
std::string Json(std::string_view board, const RunTime& time, const std::vector<Conference>& conferences) {
  std::string doc = JsonHead(board, time);
  SizeTotal night_total;
  uint64_t night_count = 0;
  for (const Conference& c : conferences) {
    doc += JsonConferenceHead(c.number, "UPLOADS." + std::to_string(c.number), &c == &conferences.front());
    for (const NightUpload& upload : c.uploads) {
      AppendJsonUpload(doc, upload, &upload == &c.uploads.front());
      if (upload.size) Add(night_total, *upload.size);
    }
    doc += JsonConferenceTail(c.uploads.size(), SumOf(c));
    night_count += c.uploads.size();
  }
  return doc + JsonTail(night_count, night_total);
}

AtomNight NightOf(const std::vector<Conference>& conferences) {
  AtomNight night;
  for (const Conference& c : conferences) {
    AppendAtomConference(night, c.number, c.uploads.size(), SumOf(c));
    for (const NightUpload& upload : c.uploads) AppendAtomUpload(night, upload);
  }
  return night;
}

RunTime Night(int month, int day, int hour = 4) { return RunTime{2026, month, day, hour, 5, 6, 60}; }

constexpr std::string_view kBoard = "The Harbour Light";

// The feed after a run on `time` with one upload of that name.
std::string RunOn(const RunTime& time, std::string_view old_feed, size_t keep = 30, std::string_view name = "A.ZIP") {
  const NightUpload upload{name, name, 1};
  return AtomFeed(kBoard, "", time, NightOf({{1, {upload}}}), old_feed, keep);
}

// The nights of a feed's entries, in its order, from their ids.
std::vector<std::string> EntryDates(std::string_view feed) {
  std::vector<std::string> dates;
  for (size_t at = feed.find("<entry>"); at != std::string_view::npos; at = feed.find("<entry>", at + 1)) {
    const size_t id = feed.find("<id>tag:", at), comma = feed.find(',', id), end = feed.find(":night</id>", id);
    dates.emplace_back(feed.substr(comma + 1, end - comma - 1));
  }
  return dates;
}

TEST(NightTime, Rfc3339WithTheOffsetAndTheNightsDate) {
  struct Case {
    RunTime time;
    std::string text;
  } const cases[] = {
      {{2026, 12, 30, 4, 5, 6, 60}, "2026-12-30T04:05:06+01:00"},
      {{2026, 1, 2, 23, 59, 59, 0}, "2026-01-02T23:59:59+00:00"},
      {{1999, 7, 9, 0, 0, 0, -300}, "1999-07-09T00:00:00-05:00"},
      {{2026, 3, 4, 12, 0, 0, 330}, "2026-03-04T12:00:00+05:30"},
      {{2026, 3, 4, 12, 0, 0, -90}, "2026-03-04T12:00:00-01:30"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rfc3339(c.time), c.text);
    EXPECT_EQ(NightDate(c.time), c.text.substr(0, 10));
  }
}

// A total or a size is a JSON number while a double holds it exactly, and
// the string of its digits beyond that, however large.
TEST(NightJson, IntegersAreNumbersWhileExactElseTheirDigitsAsAString) {
  constexpr uint64_t k53 = uint64_t{1} << 53;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    SizeTotal total;
    std::string json;
  } const cases[] = {
      {{}, "0"},
      {TotalOf(1234), "1234"},
      {{k53, 0}, "9007199254740992"},
      {{k53 + 1, 0}, "\"9007199254740993\""},
      {TotalOf(-static_cast<int64_t>(k53)), "-9007199254740992"},
      {TotalOf(-static_cast<int64_t>(k53) - 1), "\"-9007199254740993\""},
      {{0, 1}, "\"18446744073709551616\""},
      {{~uint64_t{0}, kMax}, "\"170141183460469231731687303715884105727\""},
      {{0, kMin}, "\"-170141183460469231731687303715884105728\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonTail(1, c.total), "\n  ],\n  \"count\": 1,\n  \"total\": " + c.json + "\n}\n");
    EXPECT_EQ(JsonConferenceTail(1, c.total),
              "\n      ],\n      \"count\": 1,\n      \"total\": " + c.json + "\n    }");
  }
  EXPECT_NE(JsonTail(~uint64_t{0}, {}).find("\"count\": \"18446744073709551615\""), std::string::npos);

  struct Size {
    std::optional<int64_t> size;
    std::string json;
  } const sizes[] = {
      {std::nullopt, "null"},
      {0, "0"},
      {static_cast<int64_t>(k53), "9007199254740992"},
      {static_cast<int64_t>(k53) + 1, "\"9007199254740993\""},
      {kMax, "\"9223372036854775807\""},
      {kMin, "\"-9223372036854775808\""},
  };
  for (const Size& s : sizes) {
    std::string out;
    AppendJsonUpload(out, {"A.ZIP", "a.zip", s.size}, true);
    EXPECT_EQ(out, "\n        {\"name\": \"A.ZIP\", \"file\": \"a.zip\", \"size\": " + s.json + "}");
  }
}

// What a hostile name may hold, in the shown name as much as in the bare one.
const std::vector<std::string> kHostile = {
    "<B>BOLD</B>.ZIP",      "&AMP;&#60;.ZIP",    "]]>.TXT",   "A\"B'C.ZIP",        "@X1FRED.ZIP",
    "@x4e.zip",             "\x01\x07\x1B[2J.EXE", "\x7F\x00.BIN"s, "caf\xE9<.txt", "\xFF\xFE.txt",
    "\xC3\xA9\x01\x1B.txt", "\xC3\xA9\xC2\x85\xC2\x9F.txt", "\xC3\xA9\xEF\xBF\xBE.txt", "\xE2\x80\xA8\xC3\xA9.js",
    "emoji\xF0\x9F\x98\x80<&>.zip"};

// True when no byte of the text could act as markup of its own or as a
// colour code, nor trips a reader of UTF-8 or XML: valid UTF-8 without a
// control byte but the line end, no "]]>", no "@X" code, "&" only in the
// references of the escapes, and `markup` (the characters that only the
// output's own structure may hold) nowhere but in `allowed`.
void ExpectClean(const std::string& out, const std::string& what) {
  EXPECT_TRUE(IsUtf8Text(out)) << what;
  EXPECT_EQ(out.find("]]>"), std::string::npos) << what;
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    EXPECT_TRUE(byte >= 0x20 || byte == '\n') << what << ": control byte " << int{byte} << " at " << i;
    EXPECT_FALSE(byte == 0x7F || (byte == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0))
        << what << ": DEL or C1 at " << i;
    EXPECT_FALSE(out[i] == '@' && colour_code::MayActAsCode(std::string_view(out).substr(i))) << what << " at " << i;
  }
  // The glyph of each hostile name's control and markup bytes made it through, not the bytes.
  for (const char* raw : {"<B>", "&AMP", "&#60", "<&>", "caf\xE9", "\xFF\xFE", "\xEF\xBF\xBE"})
    EXPECT_EQ(out.find(raw), std::string::npos) << what << ": " << raw;
}

TEST(NightOutputs, HostileNamesReachNeitherOutputRaw) {
  Conference conference{3, {}};
  for (const std::string& name : kHostile) conference.uploads.push_back({name, name, 7});
  const std::string board = "Bad <Board> & \"Co\" @X1F \x01";
  const RunTime time = Night(12, 30);

  const std::string doc = Json(board, time, {conference});
  ExpectClean(doc, "JSON");
  // In the JSON document the markup characters stand only in escapes.
  for (const char c : {'<', '>', '&'}) EXPECT_EQ(doc.find(c), std::string::npos) << c;
  EXPECT_EQ(doc.find("\xE2\x80\xA8"), std::string::npos) << "U+2028, which a script takes for a line end";

  const std::string feed =
      AtomFeed(board, "https://bbs.example/x?a=1&b=\"<2>\"@X1F", time, NightOf({conference}), "", 30);
  ExpectClean(feed, "Atom");
  for (size_t at = feed.find('&'); at != std::string::npos; at = feed.find('&', at + 1)) {
    const std::string_view rest = std::string_view(feed).substr(at);
    EXPECT_TRUE(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
                rest.starts_with("&quot;") || rest.starts_with("&#39;") || rest.starts_with("&#64;"))
        << rest.substr(0, 8);
  }
  // The night's entry reads back next night: what the feed writes, it keeps.
  EXPECT_EQ(EntryDates(RunOn(Night(12, 31), feed)), (std::vector<std::string>{"2026-12-31", "2026-12-30"}));
}

TEST(NightFeed, OneEntryANightNewestFirstAndThirtyKept) {
  std::string feed = RunOn(Night(12, 1, 1), "", 30, "FIRST.ZIP");
  feed = RunOn(Night(12, 1, 23), feed, 30, "AGAIN.ZIP");
  // The same night again: its entry replaced, updated to the later run.
  EXPECT_EQ(EntryDates(feed), std::vector<std::string>{"2026-12-01"});
  EXPECT_EQ(feed.find("FIRST.ZIP"), std::string::npos);
  EXPECT_NE(feed.find("AGAIN.ZIP"), std::string::npos);
  EXPECT_NE(feed.find("<updated>2026-12-01T23:05:06+01:00</updated>"), std::string::npos);

  feed = RunOn(Night(12, 2), feed);
  EXPECT_EQ(EntryDates(feed), (std::vector<std::string>{"2026-12-02", "2026-12-01"}));
  for (int day = 3; day <= 31; ++day) feed = RunOn(Night(12, day), feed);
  const std::vector<std::string> dates = EntryDates(feed);
  // The 31st night drops the first.
  ASSERT_EQ(dates.size(), 30u);
  EXPECT_EQ(dates.front(), "2026-12-31");
  EXPECT_EQ(dates.back(), "2026-12-02");
  EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));
  EXPECT_EQ(feed.find("AGAIN.ZIP"), std::string::npos);
  // The feed was updated when its newest entry was.
  EXPECT_EQ(feed.find("<updated>"), feed.find("<updated>2026-12-31T04:05:06+01:00</updated>"));
}

TEST(NightFeed, KeepsAsManyNightsAsAsked) {
  struct Case {
    size_t keep;
    std::vector<std::string> dates;
  } const cases[] = {
      {1, {"2026-12-05"}},
      {0, {"2026-12-05"}},  // the run's own night stands whatever the number
      {3, {"2026-12-05", "2026-12-04", "2026-12-03"}},
      {31, {"2026-12-05", "2026-12-04", "2026-12-03", "2026-12-02", "2026-12-01"}},
  };
  for (const Case& c : cases) {
    std::string feed;
    for (int day = 1; day <= 5; ++day) feed = RunOn(Night(12, day), feed, c.keep);
    EXPECT_EQ(EntryDates(feed), c.dates) << c.keep;
  }
}

// A run on a night that stands behind the feed's newest (a clock put back):
// its entry on top, the others newest first, the feed updated at the newest.
TEST(NightFeed, ARunBehindTheNewestNightGoesOnTop) {
  std::string feed;
  for (const int day : {3, 1, 5}) feed = RunOn(Night(12, day), feed);
  feed = RunOn(Night(12, 2), feed);
  EXPECT_EQ(EntryDates(feed), (std::vector<std::string>{"2026-12-02", "2026-12-05", "2026-12-03", "2026-12-01"}));
  EXPECT_EQ(feed.find("<updated>"), feed.find("<updated>2026-12-05T04:05:06+01:00</updated>"));
}

// The feed read back on the same night with the same uploads is the same
// feed, byte for byte: nothing is lost, nothing doubled or moved.
TEST(NightFeed, ItsOwnFeedReadsBackAsItWas) {
  Conference hostile{2, {}};
  for (const std::string& name : kHostile) hostile.uploads.push_back({name, name, std::nullopt});
  const std::string link = "https://bbs.example/?a=1&b=2";
  std::string feed;
  const AtomNight night = NightOf({hostile, {7, {}}});
  for (int day = 1; day <= 4; ++day) feed = AtomFeed(kBoard, link, Night(11, day), night, feed, 30);
  const std::string again = AtomFeed(kBoard, link, Night(11, 4), night, feed, 30);
  EXPECT_EQ(again, feed);
  EXPECT_EQ(EntryDates(again).size(), 4u);
}

// An old feed's entry that is not exactly as written here is dropped, and
// nothing of it reaches the new feed; the readable ones stay.
TEST(NightFeed, EntriesNotAsWrittenHereAreDropped) {
  std::string old;
  for (int day = 1; day <= 3; ++day) old = RunOn(Night(12, day), old, 30, day == 2 ? "MARK.ZIP" : "A.ZIP");
  const std::string entry_id = "<id>tag:the-harbour-light,2026-12-02:night</id>";
  ASSERT_NE(old.find(entry_id), std::string::npos);
  struct Case {
    std::string what, from, to;
  } const cases[] = {
      {"markup in the content", "MARK.ZIP", "<script>alert(1)</script>"},
      {"an element of its own", "MARK.ZIP", "<b>MARK</b>"},
      {"an attribute", "<li>MARK.ZIP", "<li class=\"x\">MARK.ZIP"},
      {"an element left open", "<li>MARK.ZIP", "<li><ul>MARK.ZIP"},
      {"an element closed twice", "MARK.ZIP, 1 byte</li>", "MARK.ZIP</li></li>"},
      {"an element closed by another's end", "MARK.ZIP, 1 byte</li>", "MARK.ZIP, 1 byte</ul>"},
      {"a CDATA end", "MARK.ZIP", "]]>"},
      {"a CDATA section", "MARK.ZIP", "<![CDATA[<x>]]>"},
      {"a control byte", "MARK.ZIP", "MA\x01RK"},
      {"DEL", "MARK.ZIP", "MA\x7FRK"},
      {"a colour code", "MARK.ZIP", "@X1FMARK"},
      {"a reference of another kind", "MARK.ZIP", "&nbsp;MARK"},
      {"a bare ampersand", "MARK.ZIP", "M&M"},
      {"a character reference to a control", "MARK.ZIP", "&#1;"},
      {"invalid UTF-8", "MARK.ZIP", "MARK\xFF"},
      {"an id without a date", entry_id, "<id>tag:the-harbour-light,someday:night</id>"},
      {"an id of another kind", entry_id, "<id>urn:uuid:1</id>"},
      {"a date of more digits", entry_id, "<id>tag:the-harbour-light,2026-12-022:night</id>"},
      {"a month 13", entry_id, "<id>tag:the-harbour-light,2026-13-02:night</id>"},
      {"an authority with markup", entry_id, "<id>tag:a&amp;b,2026-12-02:night</id>"},
      {"no updated", "<updated>2026-12-02T04:05:06+01:00</updated>", ""},
      {"an updated of another form", "2026-12-02T04:05:06+01:00", "2026-12-02T04:05:06Z"},
      {"an entry inside the entry", "MARK.ZIP", "<entry></entry>"},
      {"a title with markup", "<title>2026-12-02", "<title><i>x</i>2026-12-02"},
      {"content of another type", "type=\"xhtml\"", "type=\"html\""},
  };
  for (const Case& c : cases) {
    // The piece changed in the entry of the second night.
    std::string broken = old;
    const size_t at = broken.find(c.from, old.find(entry_id));
    ASSERT_NE(at, std::string::npos) << c.what;
    broken.replace(at, c.from.size(), c.to);
    const std::string feed = RunOn(Night(12, 4), broken);
    EXPECT_EQ(EntryDates(feed), (std::vector<std::string>{"2026-12-04", "2026-12-03", "2026-12-01"})) << c.what;
    EXPECT_EQ(feed.find("MARK"), std::string::npos) << c.what;
    if (!c.to.empty()) {
      EXPECT_EQ(feed.find(c.to), std::string::npos) << c.what;
    }
  }
}

// An old feed that is not this code's, or is cut off, or holds one night
// twice, leaves no more than what reads as written here.
TEST(NightFeed, AnOldFeedNotOursOrCutOffKeepsWhatReads) {
  std::string old;
  for (int day = 1; day <= 3; ++day) old = RunOn(Night(12, day), old);
  const std::string third_entry = old.substr(old.find("  <entry>"), old.find("</entry>") + 9 - old.find("  <entry>"));
  struct Case {
    std::string what, feed;
    std::vector<std::string> dates;
  } const cases[] = {
      {"empty", "", {"2026-12-04"}},
      {"not a feed", "\x01\xFF garbage <entry> </entry> <entry>", {"2026-12-04"}},
      {"another program's feed",
       "<feed><entry><id>tag:x,2026-12-01:night</id><title>t</title><updated>2026-12-01T00:00:00Z</updated>"
       "<content type=\"text\">x</content></entry></feed>",
       {"2026-12-04"}},
      {"cut off in its last entry", old.substr(0, old.rfind("<content")), {"2026-12-04", "2026-12-03", "2026-12-02"}},
      {"cut off in its first entry", old.substr(0, old.find("</entry>") - 1), {"2026-12-04"}},
      {"one night twice", old + third_entry, {"2026-12-04", "2026-12-03", "2026-12-02", "2026-12-01"}},
      {"without line ends", [&] {
         std::string flat = old;
         std::erase(flat, '\n');
         return flat;
       }(),
       {"2026-12-04", "2026-12-03", "2026-12-02", "2026-12-01"}},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryDates(RunOn(Night(12, 4), c.feed)), c.dates) << c.what;
}

}  // namespace

namespace {

// A conference the cap cut short counts the rest after its names, as the
// list does, and its entry reads back whole the next night.
TEST(NightFeed, ACappedConferenceCountsTheRestAndReadsBack) {
  AtomNight night;
  const NightUpload upload{"A.ZIP", "A.ZIP", 10};
  AppendAtomConference(night, 3, 1236, TotalOf(12360));
  AppendAtomUpload(night, upload);
  AppendAtomLeftOut(night, 1235);
  AppendAtomConference(night, 4, 2, TotalOf(20));
  AppendAtomUpload(night, upload);
  AppendAtomLeftOut(night, 1);
  EXPECT_EQ(night.content,
            "<h2>Conference 3: 1.236 uploads, 12.360 bytes</h2><ul><li>A.ZIP, 10 bytes</li></ul>"
            "<p>... and 1.235 more files</p><h2>Conference 4: 2 uploads, 20 bytes</h2><ul><li>A.ZIP, 10 bytes</li></ul>"
            "<p>... and 1 more file</p>");
  const std::string first = AtomFeed(kBoard, "", Night(12, 1), night, "", 30);
  const std::string next = RunOn(Night(12, 2), first);
  EXPECT_EQ(EntryDates(next), (std::vector<std::string>{"2026-12-02", "2026-12-01"}));
  EXPECT_NE(next.find("<p>... and 1.235 more files</p>"), std::string::npos);
}

}  // namespace
