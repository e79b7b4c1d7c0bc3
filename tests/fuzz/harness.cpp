// The harnesses' shared helpers.
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {
// The harnesses share one scratch directory per process, made and entered on first use and removed
// at normal exit. write_file asks for it first, so relative names land inside it. A broken
// guarantee ends in abort, which skips the exit handlers and leaves the directory with its last
// input.
std::string made_dir;

// Flat by construction: the harnesses write only plain files into it.
void remove_scratch() {
  if (made_dir.empty()) return;
  if (DIR* d = opendir(made_dir.c_str())) {
    // Only "." and ".." are passed over; other names starting with a dot are removed too, since
    // rmdir needs an empty directory.
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || (e->d_name[1] && !(e->d_name[1] == '.' && !e->d_name[2])))
        unlinkat(dirfd(d), e->d_name, 0);
    closedir(d);
  }
  rmdir(made_dir.c_str());
}
}  // namespace

const std::string& scratch_dir() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kvor-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
      std::perror("kvor fuzz: scratch directory");
      std::abort();
    }
    made_dir = pattern;
    std::atexit(remove_scratch);
    return pattern;
  }();
  return dir;
}

void write_file(const char* name, const void* data, size_t size) {
  scratch_dir();
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail(__FILE__, __LINE__, "cannot write the input file");
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    // Zero counts as failure too, or the loop could spin without progress.
    if (n <= 0) fail(__FILE__, __LINE__, "short write of the input file");
    p += n;
    size -= size_t(n);
  }
  ::close(fd);
}

// The descriptor opendir itself holds is counted each time, so only comparisons between two calls
// mean anything.
int open_descriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++count;
    closedir(d);
  }
  return count;
}

void fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "kvor fuzz: %s:%d: guarantee broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz
