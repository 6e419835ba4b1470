#include "memdisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/posix_calls.h"

namespace fuzz {
namespace {

using platform::posix::Calls;

struct Node {
  char kind = 'f';  // 'f' a file (read-only by its mode), 'd', 'p', 'l'
  std::string bytes;
  unsigned mode = 0644;                // permission bits, 01000 sticky
  uid_t owner = kMemSelf;
  size_t read_fault_at = SIZE_MAX;     // a read from here on fails with EIO
};

constexpr unsigned kRead = 4, kWrite = 2, kSearch = 1;

struct Open {
  std::shared_ptr<Node> node;  // none: the slot is free
  std::string name;            // relative to the root; "" is the root; an unnamed file's: its directory's
  size_t pos = 0;
  bool readable = false, writable = false, wrote = false;
};

// A directory stream: what the layer holds as a DIR*.
struct Listing {
  int fd = -1;
  std::string names;                           // the entries' names, each ended by a NUL
  std::vector<std::pair<size_t, char>> entries;  // where each name starts, and its kind
  size_t next = 0;
  size_t fault_at = SIZE_MAX;                  // the entry whose reading fails with EIO
  dirent entry{};
};

// Names compared byte by byte in a loop of their own: memcmp would go
// through the fuzzer's hook, which takes every name compared here for a
// word of the input worth trying.
int CompareNames(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool StartsWith(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && CompareNames(text.substr(0, head.size()), head) == 0;
}

struct NameOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareNames(a, b) < 0; }
};

using Nodes = std::map<std::string, std::shared_ptr<Node>, NameOrder>;

struct Disk {
  Nodes nodes;                                           // by name relative to the root, "" the root
  std::vector<Nodes::node_type> spare;                   // entries gone, kept with their storage
  std::vector<Open> open;                                // descriptor kMemFirstDescriptor + index
  std::vector<const Listing*> listings;                  // open, a few at most
  std::vector<std::unique_ptr<Listing>> spare_listings;  // closed, kept with their storage
  MemFaults faults;
  Calls system{};  // the table as it was before
  bool installed = false;
};

Disk& TheDisk() {
  static Disk disk;
  return disk;
}

// The node of a new entry; its map entry and its storage come from one gone
// before where there is one, so a board built input after input costs no
// allocation.
std::shared_ptr<Node>& NewEntry(std::string_view name) {
  Disk& d = TheDisk();
  if (d.spare.empty()) return d.nodes.emplace(std::string(name), std::make_shared<Node>()).first->second;
  Nodes::node_type entry = std::move(d.spare.back());
  d.spare.pop_back();
  entry.key().assign(name);
  if (entry.mapped().use_count() == 1) {
    Node& node = *entry.mapped();
    node.bytes.clear();
    node.mode = 0644;
    node.owner = kMemSelf;
    node.read_fault_at = SIZE_MAX;
  } else {
    entry.mapped() = std::make_shared<Node>();  // still open somewhere: that one stays as it is
  }
  return d.nodes.insert(std::move(entry)).position->second;
}

// Puts an existing node under a new name, as a hard link does.
void LinkEntry(std::string_view name, std::shared_ptr<Node> node) {
  Disk& d = TheDisk();
  if (d.spare.empty()) {
    d.nodes.emplace(std::string(name), std::move(node));
    return;
  }
  Nodes::node_type entry = std::move(d.spare.back());
  d.spare.pop_back();
  entry.key().assign(name);
  entry.mapped() = std::move(node);
  d.nodes.insert(std::move(entry));
}

// Whether whoever runs may read, write or search (kRead, kWrite, kSearch)
// the node: root always, another user by the owner's or the others' bits.
uid_t OwnerOf(const Node& n) { return n.owner == kMemSelf ? TheDisk().faults.user : n.owner; }
bool May(const Node& n, unsigned want) {
  const uid_t user = TheDisk().faults.user;
  if (user == 0) return true;
  const unsigned bits = OwnerOf(n) == user ? (n.mode >> 6) & 7 : n.mode & 7;
  return (bits & want) == want;
}

// Removes an entry, keeping its storage.
void Forget(Nodes::iterator it) {
  Disk& d = TheDisk();
  if (d.spare.size() < 256) {
    d.spare.push_back(d.nodes.extract(it));
  } else {
    d.nodes.erase(it);
  }
}

template <typename R = int>
R Error(int error) {
  errno = error;
  if constexpr (std::is_pointer_v<R>) {
    return nullptr;
  } else {
    return static_cast<R>(-1);
  }
}

bool InOurRange(int fd) { return fd >= kMemFirstDescriptor; }

Open* Descriptor(int fd) {
  Disk& d = TheDisk();
  if (!InOurRange(fd)) return nullptr;
  const size_t i = static_cast<size_t>(fd - kMemFirstDescriptor);
  return i < d.open.size() && d.open[i].node ? &d.open[i] : nullptr;
}

Listing* ListingOf(DIR* stream) {
  Listing* listing = reinterpret_cast<Listing*>(stream);
  const std::vector<const Listing*>& open = TheDisk().listings;
  return std::find(open.begin(), open.end(), listing) != open.end() ? listing : nullptr;
}

bool UnderRoot(std::string_view path) {
  return StartsWith(path, kMemRoot) && (path.size() == kMemRoot.size() || path[kMemRoot.size()] == '/');
}

// Where a name given with a directory descriptor lies: -1 on the system's
// disk, 0 on the memory disk (`raw` the name from the root on, to be
// walked), or an error number.
int Locate(int dir, const char* path, std::string& raw) {
  const std::string_view p(path);
  if (!p.empty() && p[0] == '/') {
    if (!UnderRoot(p)) return -1;
    raw.assign(p.substr(kMemRoot.size()));
    return 0;
  }
  if (!InOurRange(dir)) return -1;
  const Open* o = Descriptor(dir);
  if (o == nullptr) return EBADF;
  if (o->node->kind != 'd') return ENOTDIR;
  if (p.empty()) return ENOENT;
  raw.assign(o->name).append("/").append(p);
  return 0;
}

size_t ParentLength(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? 0 : slash;
}

// The names outside the root that the memory disk answers for: the memory
// figure of the status screen, read on every run, and /proc/self/fd/<n> of
// its own descriptors, by which an unnamed file gets its name.
constexpr std::string_view kMemInfoName = "/proc/meminfo";
constexpr std::string_view kProcFdName = "/proc/self/fd/";
constexpr char kNamedMark = '\x01';  // starts the name of such a file; no entry's name does

// The descriptor that /proc/self/fd/<n> names, or -1 for any other name.
int ProcDescriptor(std::string_view path) {
  if (!StartsWith(path, kProcFdName) || path.size() == kProcFdName.size() || path.size() > kProcFdName.size() + 9)
    return -1;
  int fd = 0;
  for (char c : path.substr(kProcFdName.size())) {
    if (c < '0' || c > '9') return -1;
    fd = fd * 10 + (c - '0');
  }
  return fd;
}

// The file such a name stands for: 0 and `node` (none: not one of these
// names), or an error number.
int NamedFile(std::string_view path, std::shared_ptr<Node>& node) {
  static const auto meminfo =
      std::make_shared<Node>(Node{'f', "MemTotal:        4194304 kB\nMemAvailable:    1048576 kB\n", 0444});
  node = nullptr;
  if (path.empty() || path[0] != '/') return 0;
  if (CompareNames(path, kMemInfoName) == 0) {
    node = meminfo;
    return 0;
  }
  const int fd = ProcDescriptor(path);
  if (!InOurRange(fd)) return 0;
  const Open* o = Descriptor(fd);
  const int proc = TheDisk().faults.proc_names;
  if (o == nullptr || proc == 1) return ENOENT;
  // A /proc that is not this process's own shows another file under the name.
  node = proc == 2 ? TheDisk().nodes.find(std::string_view())->second : o->node;
  return 0;
}

// Walks a name from the root: every part but the last must be a directory.
// `name` becomes the entry's name relative to the root; `dir_wanted` tells a
// name that ends in "/". Returns 0 or an error number.
int Walk(std::string_view raw, std::string& name, bool& dir_wanted) {
  const Disk& d = TheDisk();
  name.clear();
  dir_wanted = !raw.empty() && raw.back() == '/';
  size_t i = 0;
  while (i < raw.size() && raw[i] == '/') ++i;
  while (i < raw.size()) {
    const size_t start = i;
    while (i < raw.size() && raw[i] != '/') ++i;
    const std::string_view part = raw.substr(start, i - start);
    while (i < raw.size() && raw[i] == '/') ++i;
    if (part.size() > NAME_MAX) return ENAMETOOLONG;
    if (part == ".") continue;
    if (part == "..") {
      name.resize(ParentLength(name));
      continue;
    }
    if (!name.empty()) name += '/';
    name += part;
    if (i < raw.size()) {
      const auto it = d.nodes.find(std::string_view(name));
      if (it == d.nodes.end()) return ENOENT;
      if (it->second->kind != 'd') return ENOTDIR;
      if (!May(*it->second, kSearch)) return EACCES;
    }
  }
  return 0;
}

// Locates and walks a name: -1 on the system's disk, 0 found or not (`node`
// null when absent), or an error number.
int Find(int dir, const char* path, std::string& name, std::shared_ptr<Node>& node, bool& dir_wanted) {
  if (const int err = NamedFile(path, node); err != 0 || node) {
    name.assign(1, kNamedMark).append(path);
    dir_wanted = false;
    return err;
  }
  static std::string raw;  // kept, so that a name costs no allocation
  const int where = Locate(dir, path, raw);
  if (where != 0) return where;
  if (const int err = Walk(raw, name, dir_wanted); err != 0) return err;
  const auto it = TheDisk().nodes.find(std::string_view(name));
  node = it == TheDisk().nodes.end() ? nullptr : it->second;
  if (node && dir_wanted && node->kind != 'd') return ENOTDIR;
  return 0;
}

void Fill(const Node& n, struct stat* st, bool follow) {
  std::memset(st, 0, sizeof *st);
  st->st_dev = 0x6D656D;
  st->st_ino = static_cast<ino_t>(reinterpret_cast<uintptr_t>(&n));
  st->st_nlink = 1;
  st->st_blksize = 4096;
  st->st_size = static_cast<off_t>(n.bytes.size());
  st->st_uid = OwnerOf(n);
  st->st_gid = st->st_uid;
  const mode_t mode = n.mode & 07777;
  switch (n.kind) {
    case 'f': st->st_mode = S_IFREG | mode; break;
    case 'd': st->st_mode = S_IFDIR | mode; break;
    case 'p': st->st_mode = S_IFIFO | mode; break;
    default:  // a link to /dev/null, root's
      st->st_mode = follow ? S_IFCHR | 0666 : S_IFLNK | 0777;
      if (follow) st->st_uid = st->st_gid = 0;
      st->st_rdev = follow ? makedev(1, 3) : 0;
      st->st_size = follow ? 0 : 9;
      break;
  }
}

int NewDescriptor(std::shared_ptr<Node> node, std::string_view name, bool readable, bool writable) {
  Disk& d = TheDisk();
  size_t i = 0;
  while (i < d.open.size() && d.open[i].node) ++i;
  if (i == 4096) return Error(EMFILE);
  if (i == d.open.size()) d.open.emplace_back();
  Open& o = d.open[i];  // its name's storage stays with the slot
  o.node = std::move(node);
  o.name.assign(name);
  o.pos = 0;
  o.readable = readable;
  o.writable = writable;
  o.wrote = false;
  return kMemFirstDescriptor + static_cast<int>(i);
}

// The directory an entry stands in, or null for the names outside the root.
const Node* ParentOf(const std::string& name) {
  if (name.empty() || name[0] == kNamedMark) return nullptr;
  const auto it = TheDisk().nodes.find(std::string_view(name).substr(0, ParentLength(name)));
  return it == TheDisk().nodes.end() ? nullptr : it->second.get();
}

// Whether whoever runs may take the entry out of its directory, or put
// another in its place: write and search on the directory, and in a sticky
// one the entry or the directory its own. 0 or an error number.
int MayRemove(const std::string& name, const Node& node) {
  const Node* parent = ParentOf(name);
  if (parent == nullptr) return 0;
  if (!May(*parent, kWrite | kSearch)) return EACCES;
  const uid_t user = TheDisk().faults.user;
  if ((parent->mode & S_ISVTX) != 0 && user != 0 && OwnerOf(node) != user && OwnerOf(*parent) != user) return EPERM;
  return 0;
}

// An unnamed file in a directory (O_TMPFILE), which /proc/self/fd/<n> and
// linkat name later.
int OpenUnnamed(const std::shared_ptr<Node>& dir, const std::string& name, int flags, mode_t mode) {
  const int access = flags & O_ACCMODE;
  if (!dir) return Error(ENOENT);
  if (dir->kind != 'd') return Error(ENOTDIR);
  if (access == O_RDONLY || (flags & O_CREAT) != 0) return Error(EINVAL);
  if (TheDisk().faults.no_unnamed) return Error(EOPNOTSUPP);
  if (!May(*dir, kWrite | kSearch)) return Error(EACCES);
  auto file = std::make_shared<Node>();
  file->mode = mode & 07777;
  return NewDescriptor(std::move(file), name, access != O_WRONLY, true);
}

int MemOpenat(int dir, const char* path, int flags, mode_t mode) {
  Disk& d = TheDisk();
  static std::string name;
  std::shared_ptr<Node> node;
  bool dir_wanted = false;
  const int found = Find(dir, path, name, node, dir_wanted);
  if (found < 0) return d.system.openat(dir, path, flags, mode);
  if (found > 0) return Error(found);
  if ((flags & O_TMPFILE) == O_TMPFILE) return OpenUnnamed(node, name, flags, mode);
  const int access = flags & O_ACCMODE;
  const bool writes = access != O_RDONLY;
  // A descriptor of the name alone: no data, no check of the mode bits.
  if ((flags & O_PATH) != 0) {
    if (!node) return Error(ENOENT);
    if ((flags & O_DIRECTORY) != 0 && node->kind != 'd') return Error(ENOTDIR);
    return NewDescriptor(node, name, false, false);
  }
  if (!node) {
    if ((flags & O_CREAT) == 0) return Error(ENOENT);
    if (dir_wanted || (flags & O_DIRECTORY) != 0) return Error(EISDIR);
    if (const Node* parent = ParentOf(name); parent != nullptr && !May(*parent, kWrite | kSearch)) return Error(EACCES);
    node = NewEntry(name);
    node->kind = 'f';
    node->mode = mode & 07777;
  } else {
    if (name[0] == kNamedMark && writes) return Error(EROFS);
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return Error(EEXIST);
    if ((flags & O_DIRECTORY) != 0 && node->kind != 'd') return Error(ENOTDIR);
    if (node->kind == 'd' && writes) return Error(EISDIR);
    if (node->kind != 'l' && !May(*node, (access != O_WRONLY ? kRead : 0) | (writes ? kWrite : 0))) return Error(EACCES);
    if ((flags & O_TRUNC) != 0 && writes && node->kind == 'f') node->bytes.clear();
  }
  return NewDescriptor(node, name, access != O_WRONLY, writes);
}

int MemClose(int fd) {
  if (!InOurRange(fd)) return TheDisk().system.close(fd);
  Open* o = Descriptor(fd);
  if (o == nullptr) return Error(EBADF);
  o->node.reset();
  // As on a network disk: the data written may fail to reach it only now.
  const int err = o->wrote ? TheDisk().faults.close_error : 0;
  return err != 0 ? Error(err) : 0;
}

ssize_t MemRead(int fd, void* buffer, size_t size) {
  if (!InOurRange(fd)) return TheDisk().system.read(fd, buffer, size);
  Open* o = Descriptor(fd);
  if (o == nullptr || !o->readable) return Error<ssize_t>(EBADF);
  const Node& n = *o->node;
  if (n.kind == 'd') return Error<ssize_t>(EISDIR);
  if (n.kind == 'p' || n.kind == 'l' || o->pos >= n.bytes.size()) return 0;
  if (o->pos >= n.read_fault_at) return Error<ssize_t>(EIO);
  const size_t got = std::min({size, n.bytes.size() - o->pos, n.read_fault_at - o->pos});
  std::memcpy(buffer, n.bytes.data() + o->pos, got);
  o->pos += got;
  return static_cast<ssize_t>(got);
}

ssize_t MemWrite(int fd, const void* data, size_t size) {
  Disk& d = TheDisk();
  if (!InOurRange(fd)) return d.system.write(fd, data, size);
  Open* o = Descriptor(fd);
  if (o == nullptr || !o->writable) return Error<ssize_t>(EBADF);
  Node& n = *o->node;
  if (n.kind == 'p' || n.kind == 'l' || size == 0) return static_cast<ssize_t>(size);
  // As a file-size limit or a full disk does: what fits is written, a write
  // wholly beyond fails.
  const size_t limit = d.faults.write_limit;
  if (o->pos >= limit) return Error<ssize_t>(d.faults.write_error != 0 ? d.faults.write_error : EFBIG);
  o->wrote = true;
  const size_t put = std::min(size, limit - o->pos);
  if (o->pos + put > n.bytes.size()) n.bytes.resize(o->pos + put);
  std::memcpy(n.bytes.data() + o->pos, data, put);
  o->pos += put;
  return static_cast<ssize_t>(put);
}

int MemFstat(int fd, struct stat* st) {
  if (!InOurRange(fd)) return TheDisk().system.fstat(fd, st);
  const Open* o = Descriptor(fd);
  if (o == nullptr) return Error(EBADF);
  Fill(*o->node, st, true);
  return 0;
}

int MemFstatat(int dir, const char* path, struct stat* st, int flags) {
  // The descriptor's own object: a link opened itself (O_PATH | O_NOFOLLOW).
  if ((flags & AT_EMPTY_PATH) != 0 && path[0] == '\0' && InOurRange(dir)) {
    const Open* o = Descriptor(dir);
    if (o == nullptr) return Error(EBADF);
    Fill(*o->node, st, false);
    return 0;
  }
  static std::string name;
  std::shared_ptr<Node> node;
  bool dir_wanted = false;
  const int found = Find(dir, path, name, node, dir_wanted);
  if (found < 0) return TheDisk().system.fstatat(dir, path, st, flags);
  if (found > 0) return Error(found);
  if (!node) return Error(ENOENT);
  Fill(*node, st, (flags & AT_SYMLINK_NOFOLLOW) == 0);
  return 0;
}

// A link is one to /dev/null, read on the descriptor of the link itself.
ssize_t MemReadlinkat(int dir, const char* path, char* buffer, size_t size) {
  if (!InOurRange(dir) || path[0] != '\0') {
    if (InOurRange(dir) || UnderRoot(path)) Fail("links are read by their own descriptor", __FILE__, __LINE__);
    return TheDisk().system.readlinkat(dir, path, buffer, size);
  }
  const Open* o = Descriptor(dir);
  if (o == nullptr) return Error<ssize_t>(EBADF);
  if (o->node->kind != 'l') return Error<ssize_t>(EINVAL);
  constexpr std::string_view kTarget = "/dev/null";
  const size_t n = std::min(size, kTarget.size());
  std::memcpy(buffer, kTarget.data(), n);
  return static_cast<ssize_t>(n);
}

int MemFaccessat(int dir, const char* path, int mode, int flags) {
  static std::string name;
  std::shared_ptr<Node> node;
  bool dir_wanted = false;
  const int found = Find(dir, path, name, node, dir_wanted);
  if (found < 0) return TheDisk().system.faccessat(dir, path, mode, flags);
  if (found > 0) return Error(found);
  if (!node) return Error(ENOENT);
  const unsigned want = ((mode & R_OK) ? kRead : 0) | ((mode & W_OK) ? kWrite : 0) | ((mode & X_OK) ? kSearch : 0);
  return May(*node, want) ? 0 : Error(EACCES);
}

bool HasEntries(const std::string& name) {
  const Disk& d = TheDisk();
  const std::string prefix = name.empty() ? std::string() : name + "/";
  auto it = d.nodes.lower_bound(prefix);
  if (it != d.nodes.end() && it->first.empty()) ++it;  // the root is no entry of itself
  return it != d.nodes.end() && StartsWith(it->first, prefix);
}

int MemUnlinkat(int dir, const char* path, int flags) {
  Disk& d = TheDisk();
  static std::string name;
  std::shared_ptr<Node> node;
  bool dir_wanted = false;
  const int found = Find(dir, path, name, node, dir_wanted);
  if (found < 0) return d.system.unlinkat(dir, path, flags);
  if (found > 0) return Error(found);
  if (!node) return Error(ENOENT);
  if (name.empty()) return Error(EBUSY);
  if (name[0] == kNamedMark) return Error(EROFS);
  if ((flags & AT_REMOVEDIR) != 0) {
    if (node->kind != 'd') return Error(ENOTDIR);
    if (HasEntries(name)) return Error(ENOTEMPTY);
  } else if (node->kind == 'd') {
    return Error(EISDIR);
  }
  if (const int err = MayRemove(name, *node); err != 0) return Error(err);
  Forget(d.nodes.find(std::string_view(name)));
  return 0;
}

int MemRenameat(int from_dir, const char* from, int to_dir, const char* to) {
  Disk& d = TheDisk();
  static std::string from_name, to_name;
  std::shared_ptr<Node> source, target;
  bool from_dir_wanted = false, to_dir_wanted = false;
  const int from_found = Find(from_dir, from, from_name, source, from_dir_wanted);
  const int to_found = Find(to_dir, to, to_name, target, to_dir_wanted);
  if (from_found < 0 && to_found < 0) return d.system.renameat(from_dir, from, to_dir, to);
  if (from_found < 0 || to_found < 0) return Error(EXDEV);
  if (from_found > 0) return Error(from_found);
  if (!source) return Error(ENOENT);
  if (to_found > 0) return Error(to_found);
  if (from_name.empty() || to_name.empty()) return Error(EBUSY);
  if (from_name[0] == kNamedMark || to_name[0] == kNamedMark) return Error(EROFS);
  if (source == target) return 0;
  if (StartsWith(to_name, from_name) && to_name.size() > from_name.size() && to_name[from_name.size()] == '/')
    return Error(EINVAL);
  if (target) {
    if (target->kind == 'd' && source->kind != 'd') return Error(EISDIR);
    if (target->kind != 'd' && source->kind == 'd') return Error(ENOTDIR);
    if (target->kind == 'd' && HasEntries(to_name)) return Error(ENOTEMPTY);
  }
  if (const int err = MayRemove(from_name, *source); err != 0) return Error(err);
  if (const int err = target ? MayRemove(to_name, *target) : 0; err != 0) return Error(err);
  if (const Node* parent = ParentOf(to_name); parent != nullptr && !May(*parent, kWrite | kSearch)) return Error(EACCES);
  // A directory takes everything under it along.
  std::vector<std::pair<std::string, std::shared_ptr<Node>>> moved;
  const std::string prefix = from_name + "/";
  for (auto it = d.nodes.lower_bound(prefix); it != d.nodes.end() && StartsWith(it->first, prefix);) {
    moved.emplace_back(to_name + "/" + it->first.substr(prefix.size()), it->second);
    it = d.nodes.erase(it);
  }
  if (const auto old = d.nodes.find(std::string_view(to_name)); old != d.nodes.end()) Forget(old);
  Nodes::node_type entry = d.nodes.extract(d.nodes.find(std::string_view(from_name)));
  entry.key().assign(to_name);
  d.nodes.insert(std::move(entry));
  for (auto& [name, node] : moved) d.nodes.insert_or_assign(std::move(name), std::move(node));
  return 0;
}

DIR* MemFdopendir(int fd) {
  Disk& d = TheDisk();
  if (!InOurRange(fd)) return d.system.fdopendir(fd);
  const Open* o = Descriptor(fd);
  if (o == nullptr) return Error<DIR*>(EBADF);
  if (o->node->kind != 'd') return Error<DIR*>(ENOTDIR);
  std::unique_ptr<Listing> listing;
  if (d.spare_listings.empty()) {
    listing = std::make_unique<Listing>();
  } else {
    listing = std::move(d.spare_listings.back());
    d.spare_listings.pop_back();
  }
  listing->fd = fd;
  listing->next = 0;
  listing->names.clear();
  listing->entries.clear();
  auto add = [&](std::string_view name, char kind) {
    listing->entries.emplace_back(listing->names.size(), kind);
    listing->names.append(name).push_back('\0');
  };
  add(".", 'd');
  add("..", 'd');
  listing->fault_at = o->node->read_fault_at;
  static std::string prefix;
  prefix.assign(o->name);
  if (!prefix.empty()) prefix += '/';
  for (auto it = d.nodes.lower_bound(prefix); it != d.nodes.end() && StartsWith(it->first, prefix); ++it) {
    const std::string_view rest = std::string_view(it->first).substr(prefix.size());
    if (!rest.empty() && rest.find('/') == std::string_view::npos) add(rest, it->second->kind);
  }
  d.listings.push_back(listing.get());
  return reinterpret_cast<DIR*>(listing.release());
}

dirent* MemReaddir(DIR* stream) {
  Listing* listing = ListingOf(stream);
  if (listing == nullptr) return TheDisk().system.readdir(stream);
  if (listing->next == listing->entries.size()) return nullptr;  // the end: errno stays
  if (listing->next >= listing->fault_at) return Error<dirent*>(EIO);
  const auto [at, kind] = listing->entries[listing->next++];
  const std::string_view name(listing->names.c_str() + at);
  dirent& e = listing->entry;
  e.d_ino = listing->next;
  e.d_off = static_cast<off_t>(listing->next);
  e.d_reclen = sizeof e;
  e.d_type = kind == 'd' ? DT_DIR : kind == 'p' ? DT_FIFO : kind == 'l' ? DT_LNK : DT_REG;
  const size_t length = std::min(name.size(), sizeof e.d_name - 1);
  std::memcpy(e.d_name, name.data(), length);
  e.d_name[length] = '\0';
  return &e;
}

int MemClosedir(DIR* stream) {
  Listing* listing = ListingOf(stream);
  if (listing == nullptr) return TheDisk().system.closedir(stream);
  Disk& d = TheDisk();
  d.listings.erase(std::find(d.listings.begin(), d.listings.end(), listing));
  const int fd = listing->fd;
  d.spare_listings.emplace_back(listing);
  return MemClose(fd);
}

// A hard link; from /proc/self/fd/<n> with AT_SYMLINK_FOLLOW, the name an
// unnamed file gets.
int MemLinkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  Disk& d = TheDisk();
  static std::string from_name, to_name;
  std::shared_ptr<Node> source, target;
  bool from_dir_wanted = false, to_dir_wanted = false;
  const int from_found = Find(from_dir, from, from_name, source, from_dir_wanted);
  const int to_found = Find(to_dir, to, to_name, target, to_dir_wanted);
  if (from_found < 0 && to_found < 0) return d.system.linkat(from_dir, from, to_dir, to, flags);
  if (from_found < 0 || to_found < 0) return Error(EXDEV);
  if (from_found > 0) return Error(from_found);
  if (!source) return Error(ENOENT);
  if (to_found > 0) return Error(to_found);
  if (target || to_dir_wanted) return Error(EEXIST);
  if (to_name[0] == kNamedMark) return Error(EROFS);
  // Without AT_SYMLINK_FOLLOW the /proc name is a link of another file system.
  if (from_name[0] == kNamedMark && (flags & AT_SYMLINK_FOLLOW) == 0) return Error(EXDEV);
  if (source->kind == 'd') return Error(EPERM);
  if (const Node* parent = ParentOf(to_name); parent != nullptr && !May(*parent, kWrite | kSearch)) return Error(EACCES);
  if (d.faults.link_error != 0) return Error(d.faults.link_error);
  LinkEntry(to_name, source);
  return 0;
}

int MemFsync(int fd) {
  if (!InOurRange(fd)) return TheDisk().system.fsync(fd);
  const Open* o = Descriptor(fd);
  if (o == nullptr) return Error(EBADF);
  const MemFaults& f = TheDisk().faults;
  const int err = o->node->kind == 'd' ? f.dir_fsync_error : f.fsync_error;
  return err != 0 ? Error(err) : 0;
}

int MemFchmod(int fd, mode_t mode) {
  if (!InOurRange(fd)) return TheDisk().system.fchmod(fd, mode);
  const Open* o = Descriptor(fd);
  if (o == nullptr || (!o->readable && !o->writable)) return Error(EBADF);
  const uid_t user = TheDisk().faults.user;
  if (user != 0 && OwnerOf(*o->node) != user) return Error(EPERM);
  o->node->mode = mode & 07777;
  return 0;
}

int MemFchown(int fd, uid_t owner, gid_t group) {
  if (!InOurRange(fd)) return TheDisk().system.fchown(fd, owner, group);
  const Open* o = Descriptor(fd);
  if (o == nullptr || (!o->readable && !o->writable)) return Error(EBADF);
  if (TheDisk().faults.user != 0) return Error(EPERM);
  if (owner != static_cast<uid_t>(-1)) o->node->owner = owner;
  return 0;
}

uid_t MemGeteuid() { return TheDisk().faults.user; }

// The models, each under the name of its entry in the layer's table. An
// entry the table no longer has keeps its model here unused; one it gains
// gets Unmodelled below.
struct Models {
  static constexpr auto openat = MemOpenat;
  static constexpr auto close = MemClose;
  static constexpr auto read = MemRead;
  static constexpr auto write = MemWrite;
  static constexpr auto fstat = MemFstat;
  static constexpr auto fstatat = MemFstatat;
  static constexpr auto faccessat = MemFaccessat;
  static constexpr auto unlinkat = MemUnlinkat;
  static constexpr auto renameat = MemRenameat;
  static constexpr auto linkat = MemLinkat;
  static constexpr auto fdopendir = MemFdopendir;
  static constexpr auto readdir = MemReaddir;
  static constexpr auto closedir = MemClosedir;
  static constexpr auto readlinkat = MemReadlinkat;
  static constexpr auto fsync = MemFsync;
  static constexpr auto fchmod = MemFchmod;
  static constexpr auto fchown = MemFchown;
  static constexpr auto geteuid = MemGeteuid;
};

// Whether a call of an entry the memory disk has no model of concerns it.
struct Concerns {
  bool ours = false, named = false, first = true;
  void operator()(int fd) {
    if (first && InOurRange(fd)) ours = true;  // only a leading int is a descriptor
    first = false;
  }
  void operator()(const char* path) {
    named = true;
    if (path != nullptr && UnderRoot(path)) ours = true;
    first = false;
  }
  void operator()(DIR* stream) {
    if (ListingOf(stream) != nullptr) ours = true;
    first = false;
  }
  template <typename T>
  void operator()(const T&) {
    first = false;
  }
};

enum CallIndex : int {
#define UPLOADS_MEM_INDEX(name, result, params) k_##name,
  UPLOADS_POSIX_CALLS(UPLOADS_MEM_INDEX)
#undef UPLOADS_MEM_INDEX
};

constexpr const char* kCallNames[] = {
#define UPLOADS_MEM_NAME(name, result, params) #name,
    UPLOADS_POSIX_CALLS(UPLOADS_MEM_NAME)
#undef UPLOADS_MEM_NAME
};

// An entry the memory disk has no model of: the system's call where the
// memory disk is not concerned; on one of its descriptors alone, a call
// with nothing to do in memory (syncing, owners) that succeeds; anything
// else stops the target, so that a new call of the layer gets its model.
template <int I, auto Member, typename F>
struct Unmodelled;

template <int I, auto Member, typename R, typename... A>
struct Unmodelled<I, Member, R (*)(A...)> {
  static R Call(A... args) {
    Concerns concerns;
    (concerns(args), ...);
    if (!concerns.ours) return (TheDisk().system.*Member)(args...);
    if constexpr (std::is_integral_v<R>) {
      if (!concerns.named) return 0;
    }
    std::fprintf(stderr, "the memory disk has no model of %s\n", kCallNames[I]);
    Fail("every call of the layer on the memory disk has a model", __FILE__, __LINE__);
  }
};

// Every entry of the table gets its model by name where Models has one, or
// Unmodelled. A template, so that a name Models lacks is never looked at.
template <typename M>
void PutModels(Calls& table) {
#define UPLOADS_MEM_PUT(name, result, params)                                       \
  if constexpr (requires { M::name; }) {                                            \
    table.name = M::name;                                                           \
  } else {                                                                          \
    table.name = &Unmodelled<k_##name, &Calls::name, decltype(Calls::name)>::Call; \
  }
  UPLOADS_POSIX_CALLS(UPLOADS_MEM_PUT)
#undef UPLOADS_MEM_PUT
}

}  // namespace

void InstallMemDisk() {
  Disk& d = TheDisk();
  if (d.installed) return;
  d.installed = true;
  d.system = platform::posix::ActiveCalls();
  PutModels<Models>(platform::posix::ActiveCalls());
  MemClear();
}

void MemClear() {
  Disk& d = TheDisk();
  d.faults = MemFaults{};
  const auto root = d.nodes.find(std::string_view());
  if (root == d.nodes.end()) {
    d.nodes.emplace("", std::make_shared<Node>(Node{'d', {}}));
  } else {
    while (d.nodes.size() > 1) Forget(std::next(root));  // the root sorts first; it stays
  }
}

void MemPut(std::string_view path, char kind, std::string_view bytes) {
  FUZZ_CHECK(UnderRoot(path) && path.size() > kMemRoot.size() + 1);
  const std::string_view name = path.substr(kMemRoot.size() + 1);
  Disk& d = TheDisk();
  const auto parent = d.nodes.find(name.substr(0, ParentLength(name)));
  FUZZ_CHECK(parent != d.nodes.end() && parent->second->kind == 'd');
  const auto it = d.nodes.find(name);
  std::shared_ptr<Node>& node = it != d.nodes.end() ? it->second : NewEntry(name);
  if (node.use_count() > 1) node = std::make_shared<Node>();  // open: that one stays as it is
  node->kind = kind == 'r' ? 'f' : kind;
  node->mode = kind == 'r' ? 0444 : kind == 'd' ? 0755 : kind == 'l' ? 0777 : 0644;
  node->owner = kMemSelf;
  node->read_fault_at = SIZE_MAX;
  node->bytes.assign(bytes);  // in the storage the entry had: no allocation for the same long input
}

bool MemAttributes(std::string_view path, uid_t owner, unsigned mode, size_t read_fault_at) {
  FUZZ_CHECK(UnderRoot(path));
  const std::string_view name = path.size() > kMemRoot.size() ? path.substr(kMemRoot.size() + 1) : std::string_view();
  const auto it = TheDisk().nodes.find(name);
  if (it == TheDisk().nodes.end()) return false;
  Node& node = *it->second;
  node.owner = owner;
  node.mode = mode & 07777;
  node.read_fault_at = read_fault_at;
  return true;
}

void MemSetFaults(const MemFaults& faults) { TheDisk().faults = faults; }

std::optional<std::string_view> MemFile(std::string_view path) {
  if (!UnderRoot(path) || path.size() <= kMemRoot.size() + 1) return std::nullopt;
  const auto it = TheDisk().nodes.find(path.substr(kMemRoot.size() + 1));
  if (it == TheDisk().nodes.end() || it->second->kind != 'f') return std::nullopt;
  return std::string_view(it->second->bytes);
}

void MemSnapshot(std::map<std::string, Entry>& into) {
  // The entries of the last snapshot taken into this map give their storage.
  static std::vector<std::map<std::string, Entry>::node_type> spare;
  while (!into.empty()) spare.push_back(into.extract(into.begin()));
  auto fill = [](Entry& e, const Node& node) {
    // A file with no write bit for anybody is a read-only one.
    e.kind = node.kind == 'f' && (node.mode & 0222) == 0 ? 'r' : node.kind;
    if (node.kind == 'f') {
      e.bytes.assign(node.bytes);
    } else {
      e.bytes.assign(node.kind == 'l' ? "/dev/null" : "");
    }
  };
  for (const auto& [name, node] : TheDisk().nodes) {
    if (name.empty()) continue;
    if (spare.empty()) {
      fill(into.emplace_hint(into.end(), name, Entry{})->second, *node);
      continue;
    }
    std::map<std::string, Entry>::node_type entry = std::move(spare.back());
    spare.pop_back();
    entry.key().assign(name);
    fill(entry.mapped(), *node);
    into.insert(into.end(), std::move(entry));
  }
}

size_t MemOpenCount() {
  size_t count = 0;
  for (const Open& o : TheDisk().open) count += o.node != nullptr;
  return count;
}

void MemFileLimit(size_t bytes) {
  TheDisk().faults.write_limit = bytes;
  TheDisk().faults.write_error = EFBIG;
}

}  // namespace fuzz

// A run on the memory disk makes and frees up to five reader and writer
// blocks of 256 KiB. ASan keeps 256 MiB of freed memory in quarantine by
// default, and mapping, poisoning and unmapping that much costs more than
// the runs themselves; 16 MiB still holds every block of the last dozen runs.
// ASAN_OPTIONS set by hand still wins.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
