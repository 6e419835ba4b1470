/*
 * Carries the combined list, the JSON document and the Atom feed of one run through the same
 * steps: StartOutputs, AddConference for one conference after another, SealOutputs, then
 * WaitOutputs and PlaceOutputs. RunOutputs holds what the steps share: the open writers, the
 * running totals and the flags that tell whether a first conference has been added. The combined
 * list and the JSON are written as the conferences come, while the feed is gathered in memory and
 * created at sealing, when the old feed is read to go into it. A dry run stops after SealOutputs.
 */
#include "run/outputs.h"

#include <string>

#include "list/conference_files.h"
#include "list/list_text.h"
#include "platform/dos_names.h"
#include "screen/colour_codes.h"

namespace {

// Creates one of the files, or for a dry run judges it.
Outcome Create(platform::Disk& disk, const std::string& name, const RunOptions& options, TextWriter& writer) {
  const Writing writing = options.check ? Writing::kNothing : Writing::kFiles;
  if (const platform::DosError err = CreateWriter(disk, name, writer, writing); err != platform::kOk)
    return RuntimeError(err, site::kOutputCreate, name);
  return std::nullopt;
}

// Moves the finished file into `outputs.sealed`, which owns the handle from then on.
// `write_failed` tells a failed write from a failed close, as the two are reported at different
// locations.
Outcome Seal(TextWriter& writer, RunOutputs& outputs) {
  bool write_failed = false;
  platform::FileHandle sealed;
  if (const platform::DosError err = SealWriter(writer, sealed, write_failed); err != platform::kOk)
    return write_failed ? WriteFailure(writer, site::kOutputWrite) : RuntimeError(err, site::kOutputClose, writer.name);
  outputs.sealed.emplace_back(writer.name, std::move(sealed));
  return std::nullopt;
}

// The board's name as its callers read it.
std::string BoardName(const Config& config) { return colour_code::WithoutCodes(config.BBSName); }

// The feed this utility wrote before, whole; empty where there is none.
Outcome ReadOldFeed(platform::Disk& disk, const std::string& name, std::string& feed) {
  TextReader reader;
  const platform::DosError err = OpenReader(disk, name, reader);
  // No feed yet is an ordinary first night: `feed` stays empty and the run goes on. Any other
  // failure ends the run, so that a new feed never replaces nights that could not be read.
  if (err == platform::kFileNotFound || err == platform::kPathNotFound) return std::nullopt;
  if (err != platform::kOk) return RuntimeError(err, site::kFeedRead, name);
  // An empty window means either the end of the file or a read error, which is why ReadError is
  // asked after the loop.
  for (std::string_view window = Window(reader); !window.empty(); window = Window(reader)) {
    feed.append(window);
    Consume(reader, window.size());
  }
  if (ReadError(reader) != platform::kOk) return ReadFailure(reader, site::kFeedRead);
  (void)CloseReader(reader);  // read only: its close changes nothing
  return std::nullopt;
}

}  // namespace

Outcome StartOutputs(platform::Disk& disk, const Config& config, const RunOptions& options, RunOutputs& outputs) {
  outputs.options = options;
  // Taken once for the whole run, so the JSON and the feed carry the same time.
  outputs.time = options.at.value_or(LocalTimeNow());
  if (!options.combined.empty()) {
    if (auto end = Create(disk, options.combined, options, outputs.combined)) return end;
    Put(outputs.combined, TitleLine(config));
    Put(outputs.combined, kLineEnd);
    Put(outputs.combined, kLineEnd);
  }
  if (!options.json.empty()) {
    if (auto end = Create(disk, options.json, options, outputs.json)) return end;
    Put(outputs.json, JsonHead(BoardName(config), outputs.time));
  }
  return std::nullopt;
}

Outcome AddConference(platform::Disk& disk, const Config& config, std::string_view conference_text,
                      int32_t conference, const ListCount& counted, RunOutputs& outputs) {
  // Leaving before a flag or total changes keeps the box and the JSON's first-conference mark
  // waiting for a conference that has uploads.
  if (counted.entries == 0) return std::nullopt;
  const RunOptions& options = outputs.options;
  const uint64_t most = options.most.value_or(UINT64_MAX);
  outputs.uploads += counted.entries;
  Add(outputs.total, counted.total);
  if (!options.combined.empty()) {
    // The top rule is put off until a conference has uploads, so that SealOutputs can still draw
    // the box of the empty day instead.
    if (!outputs.combined_box) {
      Put(outputs.combined, TopRule(config, kTopLeft, kTopRight));
      Put(outputs.combined, kLineEnd);
      outputs.combined_box = true;
    }
    if (auto end = WriteCombinedSection(disk, config, conference_text, most, counted, outputs.combined)) return end;
  }
  // The uploads are read below for the JSON and the feed alone; the combined section is complete
  // by now.
  if (options.json.empty() && options.atom.empty()) return std::nullopt;
  if (!options.json.empty())
    Put(outputs.json, JsonConferenceHead(conference, ListName(conference_text), !outputs.json_conference));
  outputs.json_conference = true;
  if (!options.atom.empty()) AppendAtomConference(outputs.atom, conference, counted.entries, counted.total);
  std::string chunk;
  uint64_t taken = 0;
  // The JSON takes every upload, the feed only the first `most`. `taken` counts on past that cap
  // so that the rest can be told: 5 uploads under --max 3 put 3 names in the feed and report 5 - 3
  // = 2 left out.
  auto take = [&](const UploadData& upload) {
    const NightUpload night{upload.shown, upload.bare, upload.size};
    if (!options.json.empty()) {
      chunk.clear();
      AppendJsonUpload(chunk, night, taken == 0);
      Put(outputs.json, chunk);
    }
    // The feed shows as many names as the lists do.
    if (!options.atom.empty() && taken < most) AppendAtomUpload(outputs.atom, night);
    ++taken;
  };
  if (auto end = ReadNightUploads(disk, conference_text, take)) return end;
  if (!options.atom.empty() && taken > most) AppendAtomLeftOut(outputs.atom, taken - most);
  if (!options.json.empty()) Put(outputs.json, JsonConferenceTail(counted.entries, counted.total));
  // The results of the Puts above are not looked at; asking the writer here ends the run at the
  // conference where writing failed, not only at sealing.
  if (!options.json.empty() && WriteError(outputs.json) != platform::kOk)
    return WriteFailure(outputs.json, site::kOutputWrite);
  return std::nullopt;
}

Outcome SealOutputs(platform::Disk& disk, const Config& config, RunOutputs& outputs) {
  const RunOptions& options = outputs.options;
  if (!options.combined.empty()) {
    TextWriter& w = outputs.combined;
    if (outputs.combined_box) {
      Put(w, CreditRule(config, kBottomLeft, kBottomRight));
      Put(w, kLineEnd);
      Put(w, kLineEnd);
      Put(w, BoardTotalLine(config, outputs.total, outputs.uploads));
      Put(w, kLineEnd);
    } else {
      // No conference had uploads: the box of the empty day.
      const size_t visible = colour_code::StripCodes(config.NoUploadsText).size();
      Put(w, TopRule(config, kPlainEnd, kPlainEnd));
      Put(w, kLineEnd);
      // Centres the text within kSettingCapacity columns, its colour codes not counted: a text 21
      // columns short gets 21 / 2 = 10 spaces. The comparison comes first because the unsigned
      // difference would wrap for a longer text.
      Put(w, std::string(visible < kSettingCapacity ? (kSettingCapacity - visible) / 2 : 0, ' '));
      Put(w, config.NoUploadsText);
      Put(w, kLineEnd);
      Put(w, CreditRule(config, kPlainEnd, kPlainEnd));
      Put(w, kLineEnd);
    }
    if (auto end = Seal(w, outputs)) return end;
  }
  if (!options.json.empty()) {
    // After a day without uploads this tail directly follows the head, with an upload count of 0.
    Put(outputs.json, JsonTail(outputs.uploads, outputs.total));
    if (auto end = Seal(outputs.json, outputs)) return end;
  }
  if (!options.atom.empty()) {
    // The old feed is read whole before the new one is begun, since both have the same name and
    // the old nights go into the new file. A dry run reads it too, and so finds a feed that cannot
    // be read.
    std::string old_feed;
    if (auto end = ReadOldFeed(disk, options.atom, old_feed)) return end;
    TextWriter feed;
    if (auto end = Create(disk, options.atom, options, feed)) return end;
    Put(feed, AtomFeed(BoardName(config), options.link, outputs.time, outputs.atom, old_feed, options.atom_keep));
    if (auto end = Seal(feed, outputs)) return end;
  }
  return std::nullopt;
}

// Stops at the first failure. The handles stay in `sealed`, as PlaceOutputs still needs them.
Outcome WaitOutputs(RunOutputs& outputs) {
  for (auto& [name, file] : outputs.sealed)
    if (const platform::DosError err = platform::WaitSealed(file); err != platform::kOk)
      return RuntimeError(err, site::kOutputClose, name);
  return std::nullopt;
}

// The handles are let go only when every file is in place; when one fails, those before it have
// already been placed.
Outcome PlaceOutputs(RunOutputs& outputs) {
  for (auto& [name, file] : outputs.sealed)
    if (const platform::DosError err = platform::PlaceReplacement(file, platform::Entries::kLater); err != platform::kOk)
      return RuntimeError(err, site::kOutputClose, name);
  outputs.sealed.clear();
  return std::nullopt;
}

// The sweep works on the list directory, so a file is known there by the last part of its path. An
// option that was not given adds no name.
std::vector<std::string> SparedNames(const RunOptions& options) {
  std::vector<std::string> names;
  for (const std::string* name : {&options.combined, &options.json, &options.atom})
    if (!name->empty()) names.emplace_back(platform::dos::Leaf(*name));
  return names;
}
