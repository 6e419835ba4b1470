// The calls of the sweep, counted through the table: an old list is looked
// at once and erased with one call, and the directory's rules are judged
// once for the sweep, however many lists it erases; and a run of many lists
// lists its directory no more often than a run of one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board.h"
#include "calls.h"
#include "run/run.h"
#include "test_support.h"

namespace {

// What a whole run that sweeps `old_lists` lists of other conferences calls.
struct SweepCalls {
  std::map<std::string, std::vector<std::string>> by_list;  // the calls that name each old list
  size_t others = 0;  // the other calls, but a listing's reads of its next entry
};

SweepCalls Sweep(int old_lists) {
  Board b(200);
  WriteFile(b.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  WriteFile(b.List("UPLOADS.3"), "yesterday's list\r\n");
  std::map<std::string, std::vector<std::string>> by_list;
  for (int n = 100; n < 100 + old_lists; ++n) {
    const std::string name = "UPLOADS." + std::to_string(n);
    WriteFile(b.List(name), "an old list\r\n");
    by_list[name];
  }
  SweepCalls seen;
  Console console;
  Ending end;
  {
    const Interposer watch([&](const Call& call) {
      const std::string leaf = call.path.substr(call.path.find_last_of('/') + 1);
      if (const auto it = by_list.find(leaf); it != by_list.end()) {
        it->second.emplace_back(call.name);
      } else if (call.name != "readdir") {
        ++seen.others;
      }
      return 0;
    });
    end = RunUploads({b.config, "3"}, console);
  }
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(DirectoryNames(b.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
  seen.by_list = std::move(by_list);
  return seen;
}

TEST(SweepCalls, AnErasedListIsLookedAtOnceAndErasedWithOneCall) {
  const SweepCalls few = Sweep(10);
  const SweepCalls many = Sweep(100);
  for (const auto& [name, calls] : many.by_list)
    EXPECT_EQ(calls, (std::vector<std::string>{"fstatat", "unlinkat"})) << name;
  EXPECT_EQ(many.others, few.others) << "a call of the sweep that comes again for every list, by another name";
}

// The listings of the list directory in a run of conferences 1 to `last`,
// each with its files and yesterday's list.
size_t Listings(int last) {
  Board b;
  for (int k = 1; k <= last; ++k) {
    const std::string n = std::to_string(k);
    WriteFile(b.List("FILES." + n), "C:\\UP\\A.ZIP\r\n");
    WriteFile(b.List("SIZE." + n), "100\r\n");
    WriteFile(b.List("UPLOADS." + n), "yesterday's list\r\n");
  }
  size_t listings = 0;
  Console console;
  Ending end;
  {
    const Interposer watch([&](const Call& call) {
      if (call.name == "fdopendir") ++listings;
      return 0;
    });
    end = RunUploads({b.config, last == 1 ? "1" : "1-" + std::to_string(last)}, console);
  }
  EXPECT_EQ(end.exit_code, 0);
  return listings;
}

TEST(SweepCalls, ARunOfManyListsListsItsDirectoryAsOftenAsARunOfOne) { EXPECT_EQ(Listings(12), Listings(1)); }

}  // namespace
