// The night as data: the JSON document and the Atom feed of any names, and
// the feed after any old feed. Parts separated by "|#|": the control bytes
// (keep, day, hour, offset), the board's name, the link, the old feed, then
// one part an upload, its name shown and read as the same bytes, its size
// from the bytes' length (none for an even length).
//
// Checked: both outputs valid UTF-8 with no control byte but LF, no "]]>",
// no colour code; the JSON document with no <, > or & and balanced quotes;
// in the feed "&" only in its references; at most `keep` entries; the feed
// read back on its own night the same feed, and every night kept the next.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "list/utf8_names.h"
#include "run/night.h"
#include "screen/colour_codes.h"
#include "support.h"

namespace {

constexpr std::string_view kSeparator = "|#|";

std::vector<std::string_view> Parts(std::string_view input) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t next = input.find(kSeparator, at);
    parts.push_back(input.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) return parts;
    at = next + kSeparator.size();
  }
}

void CheckClean(const std::string& out) {
  bool ascii = true;
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    ascii = ascii && byte < 0x80;
    FUZZ_CHECK(byte >= 0x20 || byte == '\n');
    FUZZ_CHECK(byte != 0x7F);
    FUZZ_CHECK(!(byte == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0));
    FUZZ_CHECK(!(out[i] == '@' && colour_code::MayActAsCode(std::string_view(out).substr(i))));
  }
  FUZZ_CHECK(ascii || IsUtf8Text(out));
  FUZZ_CHECK(out.find("]]>") == std::string::npos);
}

void CheckJson(const std::string& doc) {
  CheckClean(doc);
  FUZZ_CHECK(doc.find_first_of("<>&") == std::string::npos);
  // Every string closed: the quotes that no backslash escapes pair up.
  size_t quotes = 0;
  for (size_t i = 0; i < doc.size(); ++i) {
    if (doc[i] == '\\') {
      ++i;
    } else if (doc[i] == '"') {
      ++quotes;
    }
  }
  FUZZ_CHECK(quotes % 2 == 0);
}

void CheckFeed(const std::string& feed) {
  CheckClean(feed);
  for (size_t at = feed.find('&'); at != std::string::npos; at = feed.find('&', at + 1)) {
    const std::string_view rest = std::string_view(feed).substr(at);
    FUZZ_CHECK(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
               rest.starts_with("&quot;") || rest.starts_with("&#39;") || rest.starts_with("&#64;"));
  }
}

size_t Entries(std::string_view feed) {
  size_t count = 0;
  for (size_t at = feed.find("<entry>"); at != std::string_view::npos; at = feed.find("<entry>", at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts = Parts(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parts.size() < 4) return 0;
  const std::string_view control = parts[0], board = parts[1], link = parts[2], old_feed = parts[3];
  auto control_byte = [&](size_t i) { return i < control.size() ? static_cast<uint8_t>(control[i]) : uint8_t{0}; };
  const size_t keep = control_byte(0) % 40;
  const RunTime time{2026, 12, 1 + control_byte(1) % 30, control_byte(2) % 24, 5, 6, (control_byte(3) % 49 - 24) * 30};

  std::vector<NightUpload> uploads;
  for (size_t i = 4; i < parts.size(); ++i) {
    const std::string_view name = parts[i];
    const std::optional<int64_t> bytes =
        name.size() % 2 ? std::optional<int64_t>(INT64_MAX - static_cast<int64_t>(name.size())) : std::nullopt;
    uploads.push_back({name, name, bytes});
  }
  SizeTotal total;
  for (const NightUpload& upload : uploads)
    if (upload.size) Add(total, *upload.size);

  std::string doc = JsonHead(board, time) + JsonConferenceHead(1, "UPLOADS.1", true);
  AtomNight night;
  AppendAtomConference(night, 1, uploads.size(), total);
  // The feed names at most as many as a cap lets the lists show, and counts the rest.
  const size_t most = 1 + control_byte(4) % 8;
  for (size_t i = 0; i < uploads.size(); ++i) {
    AppendJsonUpload(doc, uploads[i], i == 0);
    if (i < most) AppendAtomUpload(night, uploads[i]);
  }
  if (uploads.size() > most) AppendAtomLeftOut(night, uploads.size() - most);
  doc += JsonConferenceTail(uploads.size(), total) + JsonTail(uploads.size(), total);
  CheckJson(doc);

  const std::string feed = AtomFeed(board, link, time, night, old_feed, keep);
  CheckFeed(feed);
  FUZZ_CHECK(Entries(feed) >= 1 && Entries(feed) <= (keep == 0 ? 1 : keep));
  FUZZ_CHECK(AtomFeed(board, link, time, night, feed, keep) == feed);
  RunTime next = time;
  ++next.day;
  // Room for one night more: every night of the feed stays, tonight's too.
  const size_t entries = Entries(feed);
  const std::string later = AtomFeed(board, link, next, {}, feed, entries + 1);
  FUZZ_CHECK(Entries(later) == entries || Entries(later) == entries + 1);
  FUZZ_CHECK(later.find("," + NightDate(time) + ":night</id>") != std::string::npos);
  return 0;
}
