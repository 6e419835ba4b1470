// The portable middle of the platform layer, on every platform: the names of
// the replacement rule, and the one answer to a name that names nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/temporary.h"
#include "test_support.h"

namespace {

using platform::temporary::Kind;

// What the rule reads in a name, with "UPLOADS.7" or "page.html" being replaced.
TEST(RuleNames, OnlyNamesOfTheRuleNameAWriter) {
  const struct {
    const char* name;
    const char* leaf;
    Kind kind;
    const char* writer;
  } cases[] = {
      {".UPLOADS.3.1234-0123456789abcdef-fedcba9876543210.tmp", "UPLOADS.7", Kind::kTemporary, "1234-0123456789abcdef"},
      {".uploads.12.4294967295-ABCDEF0123456789-0000000000000000.tmp", "UPLOADS.7", Kind::kTemporary,
       "4294967295-ABCDEF0123456789"},
      {".UPLOADS.3.1234-0123456789abcdef.tmp", "UPLOADS.7", Kind::kTemporary, "1234-0123456789abcdef"},  // no own part
      {".UPLOADS.3.77-0.tmp", "UPLOADS.7", Kind::kTemporary, "77-0"},  // a counter, as runs of old wrote
      {".UPLOADS.1234-0123456789abcdef.lock", "UPLOADS.7", Kind::kLock, "1234-0123456789abcdef"},
      {".uploads.1-f.lock", "UPLOADS.7", Kind::kLock, "1-f"},
      {".page.html.99-0123456789abcdef-0123456789abcdef.tmp", "page.html", Kind::kTemporary, "99-0123456789abcdef"},
      {".page.html.99-0123456789abcdef-0123456789abcdef.tmp", "UPLOADS.7", Kind::kOther, ""},  // not being replaced
      {".PAGE.html.99-0123456789abcdef.tmp", "page.html", Kind::kOther, ""},  // the leaf exactly
      {".report.1-0123456789abcdef.tmp", "UPLOADS.7", Kind::kOther, ""},      // another program's
      {".report.1-0123456789abcdef.lock", "UPLOADS.7", Kind::kOther, ""},
      {".UPLOADS.3.TXT.1-0123456789abcdef.tmp", "UPLOADS.7", Kind::kOther, ""},  // no conference number
      {".UPLOADS..1-0123456789abcdef.tmp", "UPLOADS.7", Kind::kOther, ""},
      {".UPLOADS.3.-0123456789abcdef.tmp", "UPLOADS.7", Kind::kOther, ""},           // no process
      {".UPLOADS.3.0-0123456789abcdef.tmp", "UPLOADS.7", Kind::kOther, ""},          // process 0 is nobody
      {".UPLOADS.3.4294967296-0123456789abcdef.tmp", "UPLOADS.7", Kind::kOther, ""}, // larger than any process id
      {".UPLOADS.3.1234-.tmp", "UPLOADS.7", Kind::kOther, ""},
      {".UPLOADS.3.1234-0123456789abcdefa.tmp", "UPLOADS.7", Kind::kOther, ""},  // 17 digits
      {".UPLOADS.3.1234-0123456789abcdeg.tmp", "UPLOADS.7", Kind::kOther, ""},
      {".UPLOADS.3.1234-0123456789abcdef-.tmp", "UPLOADS.7", Kind::kOther, ""},
      {".UPLOADS.3.1234-0123456789abcdef-1-2.tmp", "UPLOADS.7", Kind::kOther, ""},
      {".UPLOADS.3.1234-0123456789abcdef.TMP", "UPLOADS.7", Kind::kOther, ""},
      {".UPLOADS.3.1234-0123456789abcdef.tmp.x", "UPLOADS.7", Kind::kOther, ""},
      {".UPLOADS.1234-0123456789abcdef.LOCK", "UPLOADS.7", Kind::kOther, ""},
      {".UPLOADS.3.1234-0123456789abcdef.lock", "UPLOADS.7", Kind::kOther, ""},
      {"UPLOADS.3.1234-0123456789abcdef.tmp", "UPLOADS.7", Kind::kOther, ""},
      {"UPLOADS.3", "UPLOADS.3", Kind::kOther, ""},
      {"", "UPLOADS.7", Kind::kOther, ""},
  };
  for (const auto& c : cases) {
    const platform::temporary::Reading reading = platform::temporary::Read(c.name, c.leaf);
    EXPECT_EQ(reading.kind, c.kind) << c.name;
    EXPECT_EQ(reading.identity, c.writer) << c.name;
  }
}

TEST(RuleNames, WhatTheRuleMakesItReads) {
  const std::string writer = platform::temporary::Identity(4321, 0xfedcba9876543210u);
  EXPECT_EQ(writer, "4321-fedcba9876543210");
  const std::string made = platform::temporary::Name("UPLOADS.7", writer, 0x0123456789abcdefu);
  EXPECT_EQ(made, ".UPLOADS.7.4321-fedcba9876543210-0123456789abcdef.tmp");
  const std::string lock = platform::temporary::LockName(writer);
  EXPECT_EQ(lock, ".UPLOADS.4321-fedcba9876543210.lock");
  for (const std::string& name : {made, lock, platform::temporary::Name("page.html", writer, 0)})
    EXPECT_EQ(platform::temporary::Read(name, "page.html").identity, writer) << name;
}

// Names that name nothing get one answer from every call that takes a name,
// on every platform, whatever a half would make of them: the empty name, one
// that holds a NUL byte, one with a part of blanks or dots only (which Win32
// would strip to the directory before it), and a ".." after a part that is
// not there (which Win32 would take back by the text alone).
TEST(NamesThatNameNothing, OneAnswerForEveryCall) {
  TempDir dir;
  WriteFile(dir / "FILE", "x");
  TestDisk disk;
  const std::string file = dir / "FILE";
  const std::string blanks = dir / "    ", dots = dir / "....", blank_dir = dir / "   \\FILE",
                    no_dir = dir / "nodir\\..\\FILE", no_dir_dot = dir / "nodir\\.\\..\\FILE",
                    back_from_file = file + "\\..\\FILE";
  constexpr auto k2 = platform::kFileNotFound, k3 = platform::kPathNotFound;
  const struct {
    const char* what;
    std::string_view name;
    platform::DosError open, open_input, erase, change_dir, create;
  } cases[] = {
      {"the empty name", std::string_view(), k2, k2, k2, k3, k3},
      {"a NUL byte", std::string_view("FI\0LE", 5), k3, k2, k3, k3, k3},
      {"blanks", "    ", k2, k2, k2, k3, k3},
      {"dots", "...", k2, k2, k2, k3, k3},
      {"blanks in a directory", blanks, k2, k2, k2, k3, k3},
      {"dots in a directory", dots, k2, k2, k2, k3, k3},
      {"a directory of blanks", blank_dir, k3, k2, k3, k3, k3},
      {"back from a missing directory", no_dir, k3, k2, k3, k3, k3},
      {"back through a dot from a missing directory", no_dir_dot, k3, k2, k3, k3, k3},
      {"back from a file", back_from_file, k3, k2, k3, k3, k3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FileHandle handle;
    EXPECT_EQ(platform::Open(disk, c.name, platform::Access::kRead, handle), c.open);
    EXPECT_EQ(platform::OpenInput(disk, c.name, handle), c.open_input);
    EXPECT_EQ(platform::Look(disk, c.name), platform::Standing::kNothing);
    EXPECT_FALSE(platform::SameFile(disk, c.name, file));
    EXPECT_FALSE(platform::SameFile(disk, file, c.name));
    EXPECT_TRUE(platform::MayErase(disk, c.name));
    EXPECT_EQ(platform::Erase(disk, c.name), c.erase);
    EXPECT_EQ(platform::ChangeDir(disk, c.name), c.change_dir);
    EXPECT_EQ(platform::CreateReplacement(disk, c.name, handle), c.create);
    EXPECT_FALSE(handle);
  }
  EXPECT_EQ(DirectoryNames(dir.path), std::vector<std::string>{"FILE"});

  // Back from a directory that is there, through dots too, and from the
  // start: the name stands for the file.
  std::filesystem::create_directory(dir / "sub");
  for (const std::string& name : {dir / "sub\\..\\FILE", dir / "sub\\.\\..\\FILE", dir / "sub\\..\\.\\FILE",
                                  dir / "sub\\..\\sub\\..\\FILE"}) {
    SCOPED_TRACE(name);
    platform::FileHandle handle;
    EXPECT_EQ(platform::Look(disk, name), platform::Standing::kFile);
    EXPECT_EQ(platform::Open(disk, name, platform::Access::kRead, handle), platform::kOk);
  }
  EXPECT_EQ(platform::Look(disk, dir / "sub"), platform::Standing::kDirectory);
}

}  // namespace
