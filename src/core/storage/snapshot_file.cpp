/*
 * Keeps one origin's saved items in a JSON file: reading checks the file before its items are
 * used, and writing builds a complete new file before it takes the old one's name. A rejected file
 * is moved aside under a timestamped name, so the next write cannot replace it. The functions
 * share no state but the path, which the caller passes to both loading and writing.
 */
#include "core/storage/snapshot_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "core/product.hpp"

namespace mirvolt::core::storage {
namespace {

std::string lastError() { return std::strerror(errno); }

// The folders of `path` that are missing, made for the user alone.
void makeParents(const std::string& path) {
  // The search starts at 1 to skip a leading slash, and the last component is left out:
  // "/a/b/c.json" makes "/a", then "/a/b". Results are ignored because an existing folder also
  // fails, and a folder that is really missing makes the later open fail.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

// The name a set-aside file gets: beside the file, with the time it was set aside.
std::string setAsideName(const std::string& path) {
  return path + ".set-aside-" + std::to_string(static_cast<long long>(std::time(nullptr)));
}

}  // namespace

std::string snapshotPath(std::string_view folder, std::string_view origin) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "local-storage/" + snapshotFileName(origin);
}

StorageMap loadSnapshot(const std::string& path, std::string_view origin, std::ostream& errors) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  Result<StorageMap> items = Error{"not a regular file"};
  // The size is checked before reading, so an oversized file is never loaded into memory.
  if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > kMaxFileBytes) {
    items = Error{"larger than the storage quota"};
  } else if (S_ISREG(info.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    items = in.bad() ? Result<StorageMap>(Error{"unreadable"}) : parseSnapshot(text, origin);
  }
  if (items) return std::move(items).value();
  const std::string aside = setAsideName(path);
  if (std::rename(path.c_str(), aside.c_str()) == 0)
    errors << product::kProgramName << ": the saved local storage " << path << " was set aside as "
           << aside << " (" << items.error()
           << "); the dashboard starts with empty local storage\n";
  else
    errors << product::kProgramName << ": the saved local storage " << path << " is not used ("
           << items.error() << ") and could not be set aside: " << lastError() << "\n";
  return {};
}

Result<void> writeSnapshot(const std::string& path, std::string_view text) {
  makeParents(path);
  // Being in the same folder keeps the rename within one file system, which an atomic replacement
  // needs.
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Error{"cannot create " + temporary + ": " + lastError()};
  // A file left by an earlier run keeps its mode through O_CREAT: set it again.
  bool ok = ::fchmod(fd, 0600) == 0;
  // A write may take only part of the text: if 4 of 10 bytes go out, the next call starts at
  // offset 4 with 6 left. An interrupted call is repeated without moving on.
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) done += static_cast<std::size_t>(wrote);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // The error text is taken before close, which can overwrite errno.
  std::string failure = ok ? "" : lastError();
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = lastError();
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = lastError();
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return Error{"cannot write " + path + ": " + failure};
  }
  // The rename itself lasts once the folder is flushed too.
  const std::string folder = path.substr(0, path.rfind('/'));
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace mirvolt::core::storage
