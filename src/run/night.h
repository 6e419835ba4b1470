// The night as data for the board's web page: a JSON document of the run
// and an Atom feed of the board's nights. Pure text, written here in
// pieces that the run streams to its files as it lists each conference;
// nothing here touches a file or the clock.
//
// Text comes in as the board has it: the board's name, the shown names and
// the list's name in code page 437, a bare name in UTF-8 where it is UTF-8
// text (IsUtf8Text) and in code page 437 otherwise; code page 437 goes out
// as the glyphs a PC shows, control bytes included. Both outputs are valid
// UTF-8 whatever the bytes, and no byte of a name reaches them that a
// reader could take for markup or the board for a colour code: JSON
// escapes <, >, &, the controls (C0, DEL, C1) and U+2028/U+2029 as \uXXXX,
// and the "@" of what could act as a code as \u0040; XML escapes & < > " '
// and that "@" as &#64;, and writes a control character of a UTF-8 name as
// the code page 437 glyph of its byte (C0 and DEL) or as U+FFFD (C1, and
// U+FFFE and U+FFFF, which XML forbids too). No CDATA: "]]>" leaves as "]]&gt;".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "list/sizes.h"

// When a run was made, as the local clock told it.
struct RunTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int offset_minutes = 0;  // east of UTC
};
// "2026-12-30T04:05:06+01:00", RFC 3339.
std::string Rfc3339(const RunTime& time);
// "2026-12-30", the night's date.
std::string NightDate(const RunTime& time);

// One upload of a conference, as the list shows it and as FILES.<n> gave it.
struct NightUpload {
  std::string_view shown;       // code page 437, as its cell shows it, without the blanks in front
  std::string_view bare;        // the bare name's bytes as read
  std::optional<int64_t> size;  // the size its SIZE.<n> line gave, if any
};

// --- JSON ---------------------------------------------------------------
// The document, streamed: JsonHead, then for each conference with
// uploads JsonConferenceHead, AppendJsonUpload for each upload in order,
// JsonConferenceTail; then JsonTail. Valid UTF-8 whatever the bytes. An
// integer is a JSON number while a double holds it exactly (|n| <= 2^53),
// else a string of its decimal digits.

// The document's start: the board, the run's time, the conferences opened.
std::string JsonHead(std::string_view board_name, const RunTime& time);
// A conference's start: its number, its list's file name, its uploads opened.
std::string JsonConferenceHead(int32_t number, std::string_view list_name, bool first_conference);
// One upload: its shown name, its bare name and its size or null.
void AppendJsonUpload(std::string& out, const NightUpload& upload, bool first_upload);
// A conference's end: its uploads closed, its count and its total.
std::string JsonConferenceTail(uint64_t count, const SizeTotal& total);
// The document's end: the conferences closed, the night's count and total.
std::string JsonTail(uint64_t count, const SizeTotal& total);

// --- Atom ---------------------------------------------------------------
// One night's entry being made: the XHTML of its content, conference by
// conference.
struct AtomNight {
  std::string content;  // XHTML, inside the entry's <div>
};
// A conference's heading in the night's content: its number, count and total.
void AppendAtomConference(AtomNight& night, int32_t number, uint64_t count, const SizeTotal& total);
// One upload of the conference last headed: its shown name and its size.
void AppendAtomUpload(AtomNight& night, const NightUpload& upload);
// The uploads of the conference last headed that a cap left out, counted
// as the list counts them.
void AppendAtomLeftOut(AtomNight& night, uint64_t left_out);
// The feed that the run writes: the board's nights, newest first, the
// run's night in place of an entry of the same date, at most `keep`
// nights (the run's own at least), the others read back from `old_feed`
// (the feed this utility wrote before, or empty): an entry of it that is
// not exactly as this code writes its entries is dropped. `link` may be empty.
std::string AtomFeed(std::string_view board_name, std::string_view link, const RunTime& time, const AtomNight& night,
                     std::string_view old_feed, size_t keep);
