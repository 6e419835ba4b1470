#include "run/night.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "list/utf8_names.h"
#include "screen/colour_codes.h"
#include "screen/cp437.h"

namespace {

// --- characters -----------------------------------------------------------

// The bytes a character of valid UTF-8 takes, from its lead byte.
size_t Utf8Length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// The code point of the character of valid UTF-8 at `at`, `length` bytes long.
uint32_t CodePointAt(std::string_view text, size_t at, size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return c;
}

// True for bytes that are UTF-8, ASCII alone included.
bool IsValidUtf8(std::string_view bytes) {
  return IsUtf8Text(bytes) || std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

// Calls put(code point, starts a code) for each character of the bytes:
// UTF-8 when `utf8`, else code page 437, every byte its glyph. A code is
// judged on the bytes, which are ASCII in either reading.
template <class Put>
void ForEachCharacter(std::string_view bytes, bool utf8, Put put) {
  for (size_t at = 0; at < bytes.size();) {
    const bool code = bytes[at] == colour_code::kStart && colour_code::MayActAsCode(bytes.substr(at));
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const size_t length = utf8 ? Utf8Length(lead) : 1;
    put(utf8 ? CodePointAt(bytes, at, length) : Cp437Glyph(lead), code);
    at += length;
  }
}

// A name's bytes: UTF-8 where they are UTF-8 text, the board's code page otherwise.
bool ReadsAsUtf8(std::string_view bytes) { return IsUtf8Text(bytes); }

// Appends the UTF-8 form of any code point; AppendUtf8 stops at U+FFFF.
void AppendCodePoint(std::string& out, uint32_t c) {
  if (c < 0x10000) return AppendUtf8(out, c);
  out += static_cast<char>(0xF0 | (c >> 18));
  out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

// C0, DEL and C1.
bool IsControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
// The characters XML cannot hold (or holds only as whitespace a reader may
// fold); JSON escapes them, so that both outputs are clean alike.
bool IsUnfit(uint32_t c) { return IsControl(c) || c == 0xFFFE || c == 0xFFFF; }

// The decimal digits of a value, the sign in front, no grouping.
std::string PlainDigits(const SizeTotal& value) {
  std::string digits = FormatThousands(value);
  std::erase(digits, '.');
  return digits;
}

// "1 byte", "1.234 bytes", as the board groups the digits.
std::string Bytes(const SizeTotal& value) {
  return FormatThousands(value) + (value == TotalOf(1) ? " byte" : " bytes");
}

// --- JSON -----------------------------------------------------------------

void AppendJsonString(std::string& out, std::string_view bytes, bool utf8) {
  out += '"';
  ForEachCharacter(bytes, utf8, [&](uint32_t c, bool code) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (code || IsUnfit(c) || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
      // <, > and & escaped too, so that the document may stand in a page's script.
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += HexDigitOf(static_cast<int>(c >> shift));
    } else {
      AppendCodePoint(out, c);
    }
  });
  out += '"';
}

// A reader of JSON takes a number as a double: beyond 2^53 it would lose
// digits, so such a value goes as a string of them.
std::string JsonInteger(const SizeTotal& value) {
  constexpr uint64_t kExact = uint64_t{1} << 53;
  const bool exact = (value.high == 0 && value.low <= kExact) || (value.high == -1 && value.low >= 0 - kExact);
  const std::string digits = PlainDigits(value);
  return exact ? digits : '"' + digits + '"';
}

// --- XML ------------------------------------------------------------------

// The characters XML escapes, with their references; and the reference of
// the "@" that starts what could act as a colour code.
constexpr std::array<std::pair<char, std::string_view>, 5> kXmlEscapes = {
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}}};
constexpr std::string_view kCodeStartReference = "&#64;";

// The reference XML writes for a character, or none.
std::optional<std::string_view> XmlEscapeOf(uint32_t c) {
  for (const auto& [character, reference] : kXmlEscapes)
    if (static_cast<uint32_t>(character) == c) return reference;
  return std::nullopt;
}

void AppendXmlText(std::string& out, std::string_view bytes, bool utf8) {
  ForEachCharacter(bytes, utf8, [&](uint32_t c, bool code) {
    const std::optional<std::string_view> escape = XmlEscapeOf(c);
    if (code) {
      out += kCodeStartReference;
    } else if (escape) {
      out += *escape;
    } else if (c < 0x20 || c == 0x7F) {
      // XML holds no such character: the board's glyph of that byte stands in.
      AppendGlyph(out, static_cast<uint8_t>(c));
    } else if (IsUnfit(c)) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendCodePoint(out, c);
    }
  });
}

std::string XmlText(std::string_view bytes, bool utf8) {
  std::string out;
  AppendXmlText(out, bytes, utf8);
  return out;
}

// The length of the reference AppendXmlText writes that `text` starts with, or 0.
size_t ReferenceAt(std::string_view text) {
  if (text.starts_with(kCodeStartReference)) return kCodeStartReference.size();
  for (const auto& [character, reference] : kXmlEscapes)
    if (text.starts_with(reference)) return reference.size();
  return 0;
}

// True for text as AppendXmlText writes it: valid UTF-8 without the
// characters it escapes or replaces, "&" only in its references. An old
// feed's text is copied only when it is such text.
bool IsOurText(std::string_view text) {
  if (!IsValidUtf8(text)) return false;
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8Length(static_cast<unsigned char>(text[at]));
    const uint32_t c = CodePointAt(text, at, length);
    if (c == '&') {
      const size_t reference = ReferenceAt(text.substr(at));
      if (reference == 0) return false;
      at += reference;
      continue;
    }
    if (IsUnfit(c) || XmlEscapeOf(c) || (c == colour_code::kStart && colour_code::MayActAsCode(text.substr(at))))
      return false;
    at += length;
  }
  return true;
}

// --- time -----------------------------------------------------------------

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The instant of a time, in seconds since 1970 UTC, for ordering times of
// different offsets.
int64_t InstantOf(const RunTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second -
         int64_t{t.offset_minutes} * 60;
}

// The value of the decimal digits of `text` at [at, at + count), or -1.
int DigitsAt(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A date as NightDate writes it.
bool IsDate(std::string_view text) {
  return text.size() == 10 && DigitsAt(text, 0, 4) >= 0 && text[4] == '-' && DigitsAt(text, 5, 2) >= 1 &&
         DigitsAt(text, 5, 2) <= 12 && text[7] == '-' && DigitsAt(text, 8, 2) >= 1 && DigitsAt(text, 8, 2) <= 31;
}

// A time as Rfc3339 writes it, or none.
std::optional<RunTime> ParseRfc3339(std::string_view text) {
  if (text.size() != 25 || !IsDate(text.substr(0, 10)) || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      (text[19] != '+' && text[19] != '-') || text[22] != ':')
    return std::nullopt;
  RunTime t{DigitsAt(text, 0, 4), DigitsAt(text, 5, 2), DigitsAt(text, 8, 2), DigitsAt(text, 11, 2),
            DigitsAt(text, 14, 2), DigitsAt(text, 17, 2), 0};
  const int offset_hours = DigitsAt(text, 20, 2), offset_minutes = DigitsAt(text, 23, 2);
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60 ||
      offset_hours < 0 || offset_hours > 23 || offset_minutes < 0 || offset_minutes > 59)
    return std::nullopt;
  t.offset_minutes = (text[19] == '-' ? -1 : 1) * (offset_hours * 60 + offset_minutes);
  return t;
}

// --- the feed -------------------------------------------------------------

// The tag URI's authority from the board's name: ASCII letters in lower
// case and digits, every run of anything else one "-", none at either end,
// as a DNS name's component wants it.
std::string TagAuthority(std::string_view board_name) {
  std::string authority;
  bool dash = false;
  for (const char byte : board_name) {
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    if (letter || (byte >= '0' && byte <= '9')) {
      if (dash && !authority.empty()) authority += '-';
      dash = false;
      authority += letter ? static_cast<char>(byte | 0x20) : byte;
    } else {
      dash = true;
    }
  }
  return authority.empty() ? "bbs" : authority;
}

// An authority as TagAuthority makes one, or a DNS name.
bool IsAuthority(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

// The year of the feed's tag: it names the feed, so it never changes.
constexpr std::string_view kFeedTagYear = "2026";
constexpr std::string_view kXhtml = "http://www.w3.org/1999/xhtml";
// The elements of a night's content.
constexpr std::array<std::string_view, 4> kContentElements = {"h2", "ul", "li", "p"};
constexpr size_t kContentDepth = 4;

// Closes the list of the conference last headed, if it has an upload.
void CloseList(AtomNight& night) {
  if (night.content.ends_with("</li>")) night.content += "</ul>";
}

// The feed's or an entry's link to the board's page.
std::string LinkElement(std::string_view link) {
  if (link.empty()) return {};
  return "<link href=\"" + XmlText(link, ReadsAsUtf8(link)) + "\" rel=\"alternate\"/>";
}

// An entry of an old feed that reads as this code writes them.
struct OldEntry {
  std::string_view text;     // "<entry>" to "</entry>", to be copied whole
  std::string_view date;     // the night's date, from its id
  std::string_view updated;  // its <updated>
  int64_t instant = 0;       // that time as an instant
};

// A strict reader of one entry: the pieces in the order they are written,
// blanks allowed between elements.
struct EntryReader {
  std::string_view rest;

  void SkipBlanks() {
    while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\n' || rest[0] == '\r' || rest[0] == '\t'))
      rest.remove_prefix(1);
  }
  bool Take(std::string_view piece) {
    if (!rest.starts_with(piece)) return false;
    rest.remove_prefix(piece.size());
    return true;
  }
  // The text up to `end`, when it is our text; the reader stands at `end`.
  std::optional<std::string_view> TextUpTo(char end) {
    const size_t stop = rest.find(end);
    if (stop == std::string_view::npos || !IsOurText(rest.substr(0, stop))) return std::nullopt;
    const std::string_view text = rest.substr(0, stop);
    rest.remove_prefix(stop);
    return text;
  }
  // An element of text alone, blanks in front: <name>text</name>.
  std::optional<std::string_view> TextElement(std::string_view open, std::string_view close) {
    SkipBlanks();
    if (!Take(open)) return std::nullopt;
    const std::optional<std::string_view> text = TextUpTo('<');
    if (!text || !Take(close)) return std::nullopt;
    return text;
  }
  // The night's content: our elements, balanced, and our text between them.
  bool Content() {
    std::string_view open[kContentDepth];
    size_t depth = 0;
    while (true) {
      if (depth == 0 && rest.starts_with("</div>")) return true;
      if (!rest.starts_with('<')) {
        if (!TextUpTo('<')) return false;
        continue;
      }
      const bool closing = rest.starts_with("</");
      const size_t end = rest.find('>');
      if (end == std::string_view::npos) return false;
      const std::string_view name = rest.substr(closing ? 2 : 1, end - (closing ? 2 : 1));
      if (std::find(kContentElements.begin(), kContentElements.end(), name) == kContentElements.end()) return false;
      if (closing) {
        if (depth == 0 || open[depth - 1] != name) return false;
        --depth;
      } else {
        if (depth == kContentDepth) return false;
        open[depth++] = name;
      }
      rest.remove_prefix(end + 1);
    }
  }
};

// An entry as EntryXml writes it, or none.
std::optional<OldEntry> ReadEntry(std::string_view text) {
  EntryReader in{text};
  OldEntry entry{text, {}, {}, 0};
  if (!in.Take("<entry>")) return std::nullopt;
  const std::optional<std::string_view> id = in.TextElement("<id>", "</id>");
  if (!id || id->size() < 10 || !id->starts_with("tag:") || !id->ends_with(":night")) return std::nullopt;
  const std::string_view tag = id->substr(4, id->size() - 4 - 6);
  const size_t comma = tag.rfind(',');
  if (comma == std::string_view::npos || !IsAuthority(tag.substr(0, comma)) || !IsDate(tag.substr(comma + 1)))
    return std::nullopt;
  entry.date = tag.substr(comma + 1);
  if (!in.TextElement("<title>", "</title>")) return std::nullopt;
  const std::optional<std::string_view> updated = in.TextElement("<updated>", "</updated>");
  const std::optional<RunTime> time = updated ? ParseRfc3339(*updated) : std::nullopt;
  if (!time) return std::nullopt;
  entry.updated = *updated;
  entry.instant = InstantOf(*time);
  in.SkipBlanks();
  if (in.Take("<link href=\"") && !(in.TextUpTo('"') && in.Take("\" rel=\"alternate\"/>"))) return std::nullopt;
  in.SkipBlanks();
  if (!in.Take("<content type=\"xhtml\"><div xmlns=\"") || !in.Take(kXhtml) || !in.Take("\">") || !in.Content() ||
      !in.Take("</div></content>"))
    return std::nullopt;
  in.SkipBlanks();
  if (!in.Take("</entry>")) return std::nullopt;
  return entry;
}

// The entries of an old feed that read as ours, in the feed's order.
std::vector<OldEntry> ReadEntries(std::string_view feed) {
  std::vector<OldEntry> entries;
  constexpr std::string_view kOpen = "<entry>", kClose = "</entry>";
  for (size_t at = feed.find(kOpen); at != std::string_view::npos; at = feed.find(kOpen, at)) {
    const size_t close = feed.find(kClose, at);
    if (close == std::string_view::npos) break;
    if (const std::optional<OldEntry> entry = ReadEntry(feed.substr(at, close + kClose.size() - at)))
      entries.push_back(*entry);
    at = close + kClose.size();
  }
  return entries;
}

// The run's own entry, laid out as ReadEntry reads it back.
std::string EntryXml(std::string_view board_name, std::string_view link, const RunTime& time,
                     const AtomNight& night) {
  const std::string date = NightDate(time);
  AtomNight content = night;
  CloseList(content);
  if (content.content.empty()) content.content = "<p>No new uploads.</p>";
  std::string entry = "<entry>\n    <id>tag:" + TagAuthority(board_name) + "," + date + ":night</id>\n    <title>" +
                      date + " \xE2\x80\x94 " + XmlText(board_name, false) + "</title>\n    <updated>" +
                      Rfc3339(time) + "</updated>\n";
  if (!link.empty()) entry += "    " + LinkElement(link) + "\n";
  entry += "    <content type=\"xhtml\"><div xmlns=\"" + std::string(kXhtml) + "\">" + content.content +
           "</div></content>\n  </entry>";
  return entry;
}

}  // namespace

std::string Rfc3339(const RunTime& t) {
  const int offset = std::abs(t.offset_minutes);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.offset_minutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

std::string NightDate(const RunTime& t) { return Rfc3339(t).substr(0, 10); }

std::string JsonHead(std::string_view board_name, const RunTime& time) {
  std::string out = "{\n  \"board\": ";
  AppendJsonString(out, board_name, false);
  return out + ",\n  \"time\": \"" + Rfc3339(time) + "\",\n  \"conferences\": [";
}

std::string JsonConferenceHead(int32_t number, std::string_view list_name, bool first_conference) {
  std::string out = first_conference ? "" : ",";
  out += "\n    {\n      \"number\": " + std::to_string(number) + ",\n      \"list\": ";
  AppendJsonString(out, list_name, false);
  return out + ",\n      \"uploads\": [";
}

void AppendJsonUpload(std::string& out, const NightUpload& upload, bool first_upload) {
  if (!first_upload) out += ',';
  out += "\n        {\"name\": ";
  AppendJsonString(out, upload.shown, false);
  out += ", \"file\": ";
  AppendJsonString(out, upload.bare, ReadsAsUtf8(upload.bare));
  out += ", \"size\": ";
  if (upload.size)
    out += JsonInteger(TotalOf(*upload.size));
  else
    out += "null";
  out += '}';
}

std::string JsonConferenceTail(uint64_t count, const SizeTotal& total) {
  return "\n      ],\n      \"count\": " + JsonInteger(SizeTotal{count, 0}) + ",\n      \"total\": " + JsonInteger(total) +
         "\n    }";
}

std::string JsonTail(uint64_t count, const SizeTotal& total) {
  return "\n  ],\n  \"count\": " + JsonInteger(SizeTotal{count, 0}) + ",\n  \"total\": " + JsonInteger(total) + "\n}\n";
}

void AppendAtomConference(AtomNight& night, int32_t number, uint64_t count, const SizeTotal& total) {
  CloseList(night);
  night.content += "<h2>Conference " + std::to_string(number) + ": " + FormatThousands(SizeTotal{count, 0}) +
                   (count == 1 ? " upload, " : " uploads, ") + Bytes(total) + "</h2>";
}

void AppendAtomUpload(AtomNight& night, const NightUpload& upload) {
  if (!night.content.ends_with("</li>")) night.content += "<ul>";
  night.content += "<li>";
  AppendXmlText(night.content, upload.shown, false);
  // A UTF-8 name's own spelling, which its cell shows only as near as the code page comes.
  if (ReadsAsUtf8(upload.bare)) {
    night.content += " (";
    AppendXmlText(night.content, upload.bare, true);
    night.content += ')';
  }
  if (upload.size) night.content += ", " + Bytes(TotalOf(*upload.size));
  night.content += "</li>";
}

void AppendAtomLeftOut(AtomNight& night, uint64_t left_out) {
  CloseList(night);
  night.content += "<p>... and " + FormatThousands(SizeTotal{left_out, 0}) +
                   (left_out == 1 ? " more file</p>" : " more files</p>");
}

std::string AtomFeed(std::string_view board_name, std::string_view link, const RunTime& time, const AtomNight& night,
                     std::string_view old_feed, size_t keep) {
  const std::string date = NightDate(time);
  // The others: one entry a night, not tonight's, newest night first; of
  // a night written twice, the first.
  std::vector<OldEntry> others = ReadEntries(old_feed);
  std::erase_if(others, [&](const OldEntry& e) { return e.date == date; });
  std::stable_sort(others.begin(), others.end(), [](const OldEntry& a, const OldEntry& b) { return a.date > b.date; });
  const auto same_night = [](const OldEntry& a, const OldEntry& b) { return a.date == b.date; };
  others.erase(std::unique(others.begin(), others.end(), same_night), others.end());
  if (others.size() > std::max<size_t>(keep, 1) - 1) others.resize(std::max<size_t>(keep, 1) - 1);

  std::string updated = Rfc3339(time);
  int64_t newest = InstantOf(time);
  for (const OldEntry& entry : others) {
    if (entry.instant > newest) {
      newest = entry.instant;
      updated = entry.updated;
    }
  }

  const std::string name = XmlText(board_name, false);
  std::string feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  feed += "  <title>" + name + " new uploads</title>\n";
  feed += "  <id>tag:" + TagAuthority(board_name) + "," + std::string(kFeedTagYear) + ":uploads</id>\n";
  feed += "  <updated>" + updated + "</updated>\n";
  if (!link.empty()) feed += "  " + LinkElement(link) + "\n";
  feed += "  <author><name>" + name + "</name></author>\n";
  feed += "  " + EntryXml(board_name, link, time, night) + "\n";
  for (const OldEntry& entry : others) {
    feed += "  ";
    feed += entry.text;
    feed += '\n';
  }
  return feed + "</feed>\n";
}
