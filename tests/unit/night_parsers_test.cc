// The night as real parsers read it: the JSON document by python3's json
// module, the Atom feed by python3-feedparser, which must find it
// well-formed. Skipped only where python3 itself is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "kit/files.h"
#include "kit/process.h"
#include "run/night.h"

namespace {

// Debian's own interpreter, which its python3-* packages serve; else the
// first on PATH.
std::string Python() { return PathExists("/usr/bin/python3") ? "/usr/bin/python3" : FindOnPath("python3"); }

// Runs a python script on `input` as its standard input.
ProcessResult RunPython(const std::string& script, const std::string& input) {
  ProcessOptions options;
  options.input = input;
  options.use_wrapper = false;
  return RunProcess(Python(), {"-c", script}, options);
}

// The document read as strict UTF-8 and written back by python in one
// form: keys sorted, every character beyond ASCII as \u escapes.
constexpr const char* kJsonBack =
    "import json, sys\n"
    "print(json.dumps(json.loads(sys.stdin.buffer.read().decode('utf-8')), sort_keys=True))\n";

// The feed as feedparser reads it: its verdict and the fields of the feed
// and its entries on one line, then each entry's content on a line.
constexpr const char* kFeedBack =
    "import feedparser, json, sys\n"
    "d = feedparser.parse(sys.stdin.buffer.read())\n"
    "if d.bozo: print(d.bozo_exception, file=sys.stderr)\n"
    "f = d.feed\n"
    "print(json.dumps({'bozo': int(d.bozo), 'title': f.get('title'), 'id': f.get('id'),\n"
    "                  'updated': f.get('updated'), 'link': f.get('link'), 'author': f.get('author'),\n"
    "                  'entries': [[e.get('id'), e.get('title'), e.get('updated'), e.get('link')]\n"
    "                              for e in d.entries]}, sort_keys=True))\n"
    "for e in d.entries: print(json.dumps(e.content[0].value))\n";

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// The night of the hostile names: markup, a CDATA end, control bytes, a
// colour code, invalid UTF-8 and UTF-8 holding controls and a line separator.
const NightUpload kUploads[] = {
    {"A<B>&C.ZIP", "a<b>&c.zip", 1234},
    {"]]>.TXT", "]]>.txt", std::nullopt},
    {"\x01\x1B\x7F.BIN", "\x01\x1B\x7F.bin", 0},
    {"@X1FRED.ZIP", "@X1Fred.zip", int64_t{1} << 53 | 1},
    {"CAF\xE9.TXT", "caf\xE9.txt", -(int64_t{1} << 53)},
    {"\x90T\x90.TXT", "\xC3\xA9t\xC3\xA9\x01\x7F\xC2\x85\xE2\x80\xA8\xF0\x9F\x98\x80.txt", kInt64Max},
};

TEST(NightParsers, PythonsJsonReadsTheDocumentAsWritten) {
  if (Python().empty()) GTEST_SKIP() << "python3 is not installed";
  const RunTime time{2026, 12, 30, 4, 5, 6, 60};
  std::string doc = JsonHead("The Harbour <Light> & \"Co\" \x01", time);
  doc += JsonConferenceHead(0, "UPLOADS.0", true);
  for (const NightUpload& upload : kUploads) AppendJsonUpload(doc, upload, &upload == kUploads);
  doc += JsonConferenceTail(6, SizeTotal{0, 1});
  doc += JsonConferenceHead(7, "UPLOADS.7", false);
  doc += JsonConferenceTail(0, {});
  doc += JsonTail(6, SizeTotal{uint64_t{1} << 53, 0});

  const ProcessResult back = RunPython(kJsonBack, doc);
  ASSERT_EQ(back.exit_code, 0) << back.err << doc;
  EXPECT_EQ(back.out,
            R"({"board": "The Harbour <Light> & \"Co\" \u263a", "conferences": [)"
            R"({"count": 6, "list": "UPLOADS.0", "number": 0, "total": "18446744073709551616", "uploads": [)"
            R"({"file": "a<b>&c.zip", "name": "A<B>&C.ZIP", "size": 1234}, )"
            R"({"file": "]]>.txt", "name": "]]>.TXT", "size": null}, )"
            R"({"file": "\u263a\u2190\u2302.bin", "name": "\u263a\u2190\u2302.BIN", "size": 0}, )"
            R"({"file": "@X1Fred.zip", "name": "@X1FRED.ZIP", "size": "9007199254740993"}, )"
            R"({"file": "caf\u0398.txt", "name": "CAF\u0398.TXT", "size": -9007199254740992}, )"
            R"({"file": "\u00e9t\u00e9\u0001\u007f\u0085\u2028\ud83d\ude00.txt", "name": "\u00c9T\u00c9.TXT", )"
            R"("size": "9223372036854775807"}]}, )"
            R"({"count": 0, "list": "UPLOADS.7", "number": 7, "total": 0, "uploads": []}], )"
            R"("count": 6, "time": "2026-12-30T04:05:06+01:00", "total": 9007199254740992})"
            "\n");
}

// Four runs on three nights, the second night twice, the hostile names on
// it, after an old feed that holds an entry of markup: feedparser finds the
// feed well-formed, three nights newest first, the second night's later run.
TEST(NightParsers, FeedparserReadsTheFeedWellFormed) {
  if (Python().empty()) GTEST_SKIP() << "python3 is not installed";
  const std::string board = "The Harbour <Light> & \"Co\"";
  const std::string link = "https://bbs.example/uploads?a=1&b=\"2\"";
  AtomNight hostile;
  AppendAtomConference(hostile, 0, std::size(kUploads), SizeTotal{0, 1});
  for (const NightUpload& upload : kUploads) AppendAtomUpload(hostile, upload);
  AppendAtomConference(hostile, 7, 0, {});

  std::string feed =
      "<feed><entry><id>tag:x,2026-12-28:night</id><content><script>]]></script></content></entry></feed>";
  feed = AtomFeed(board, link, {2026, 12, 29, 4, 0, 0, 60}, {}, feed, 30);
  feed = AtomFeed(board, link, {2026, 12, 30, 1, 0, 0, 60}, {}, feed, 30);
  feed = AtomFeed(board, link, {2026, 12, 30, 23, 0, 0, 60}, hostile, feed, 30);
  feed = AtomFeed(board, link, {2026, 12, 31, 4, 0, 0, -300}, {}, feed, 30);

  const ProcessResult back = RunPython(kFeedBack, feed);
  ASSERT_EQ(back.exit_code, 0) << back.err << "\n(python3-feedparser is installed by scripts/deps.sh test)";
  const size_t line = back.out.find('\n');
  EXPECT_EQ(back.out.substr(0, line),
            R"({"author": "The Harbour <Light> & \"Co\"", "bozo": 0, "entries": [)"
            R"(["tag:the-harbour-light-co,2026-12-31:night", "2026-12-31 \u2014 The Harbour <Light> & \"Co\"", )"
            R"("2026-12-31T04:00:00-05:00", "https://bbs.example/uploads?a=1&b=\"2\""], )"
            R"(["tag:the-harbour-light-co,2026-12-30:night", "2026-12-30 \u2014 The Harbour <Light> & \"Co\"", )"
            R"("2026-12-30T23:00:00+01:00", "https://bbs.example/uploads?a=1&b=\"2\""], )"
            R"(["tag:the-harbour-light-co,2026-12-29:night", "2026-12-29 \u2014 The Harbour <Light> & \"Co\"", )"
            R"("2026-12-29T04:00:00+01:00", "https://bbs.example/uploads?a=1&b=\"2\""]], )"
            R"("id": "tag:the-harbour-light-co,2026:uploads", "link": "https://bbs.example/uploads?a=1&b=\"2\"", )"
            R"("title": "The Harbour <Light> & \"Co\" new uploads", "updated": "2026-12-31T04:00:00-05:00"})")
      << back.err;
  // The hostile names stand in the night's content as text, none as markup.
  const std::string contents = back.out.substr(line + 1);
  for (const char* text :
       {"A&lt;B&gt;&amp;C.ZIP, 1.234 bytes", "]]&gt;.TXT", "\\u263a\\u2190\\u2302.BIN", "@X1FRED.ZIP", "CAF\\u0398.TXT",
        "\\u00c9T\\u00c9.TXT (\\u00e9t\\u00e9\\u263a\\u2302\\ufffd", "No new uploads."})
    EXPECT_NE(contents.find(text), std::string::npos) << text << "\n" << contents;
  for (const char* markup : {"<B>", "<script", "]]>"}) EXPECT_EQ(contents.find(markup), std::string::npos) << markup;
}

}  // namespace
