#include "base/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The descriptor of this process that a name such as /dev/stdout, /dev/fd/3 or
// /proc/self/fd/1 stands for, or -1. Such a stream may lead to a regular file (a redirection);
// replacing that file would cut it off from the shell that opened it, and opening it anew
// would start a second write position at its beginning.
int OpenStreamDescriptor(const std::string& path) {
  const std::string ownFolder = "/proc/" + std::to_string(getpid()) + "/fd";
  std::string p = path;
  for (int hop = 0; hop < 8; ++hop) {
    const std::string folder = ParentOf(p), name = NameOf(p);
    if ((folder == "/dev/fd" || folder == "/proc/self/fd" || folder == ownFolder) && IsNumber(name) && name.size() < 9)
      return std::stoi(name);
    char link[PATH_MAX];
    const ssize_t length = readlink(p.c_str(), link, sizeof link - 1);
    if (length <= 0) return -1;
    const std::string next(link, std::size_t(length));
    p = next[0] == '/' ? next : folder + "/" + next;
  }
  return -1;
}

// Runs the body and counts the write as done only once the stream is flushed and closed
// without error: a full disk often shows only at the last buffer.
// errno is left at the first error's value.
bool WriteAndClose(std::FILE* out, const std::function<bool(std::FILE*)>& body, bool sync) {
  errno = 0;
  bool ok = false;
  try {
    ok = body(out);
  } catch (...) {
    std::fclose(out);
    throw;
  }
  ok = ok && std::fflush(out) == 0 && !std::ferror(out);
  if (ok && sync) ok = fsync(fileno(out)) == 0;
  int error = ok ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(out) != 0 && ok) ok = false, error = errno;
  errno = error;
  return ok;
}

// Removes a temporary file without losing the errno of the failure that made it useless.
void Discard(const std::string& temporary) {
  const int error = errno;
  unlink(temporary.c_str());
  errno = error;
}

// Our own stream is written through its descriptor, after what was printed to it already.
WriteOutcome WriteInPlace(const std::string& path, int stream, const std::function<bool(std::FILE*)>& body) {
  if (stream == fileno(stdout)) std::fflush(stdout);
  const int fd = stream >= 0 ? fcntl(stream, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return WriteOutcome::NotOpened;
  std::FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
    return WriteOutcome::NotOpened;
  }
  return WriteAndClose(out, body, false) ? WriteOutcome::Written : WriteOutcome::NotWritten;
}

// A new name beside the target, created exclusively so no other file is ever opened.
int CreateTemporary(const std::string& target, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = ParentOf(target) + "/." + NameOf(target) + "." + std::to_string(getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = stem + std::to_string(counter++) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

WriteOutcome WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& body) {
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  // A directory takes the rename route too: the rename fails, and the directory stays.
  const int stream = exists ? OpenStreamDescriptor(path) : -1;
  const bool replaceable = S_ISREG(existing.st_mode) || S_ISDIR(existing.st_mode);
  if (exists && (!replaceable || stream >= 0)) return WriteInPlace(path, stream, body);

  // Through a symlink the file it names is replaced, and the link stays.
  std::string target = path;
  char resolved[PATH_MAX];
  if (exists && realpath(path.c_str(), resolved) != nullptr) target = resolved;
  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return WriteOutcome::NotOpened;
  if (exists && S_ISREG(existing.st_mode)) fchmod(fd, existing.st_mode & 07777);
  std::FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    close(fd);
    Discard(temporary);
    return WriteOutcome::NotOpened;
  }
  bool ok = false;
  try {
    ok = WriteAndClose(out, body, true);
  } catch (...) {
    Discard(temporary);
    throw;
  }
  if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) return WriteOutcome::Written;
  Discard(temporary);
  return WriteOutcome::NotWritten;
}

WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes) {
  return WriteFileSafely(path, [bytes](std::FILE* out) {
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  });
}
