// Files of the game directory: DOS paths and the map search.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "machine.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::temp_dir();
    previous_ = test::enter_dir(dir_);
    fs::create_directory("maps");
  }
  void TearDown() override {
    test::enter_dir(previous_);
    fs::remove_all(dir_);
  }
  std::string dir_, previous_;
};

TEST_F(Files, FindsRegularVisibleFilesInCaseBlindOrder) {
  for (const char* name : {"b.map", "A.MAP", "a.map", "c.Map", "_x.map", "Zed.map", ".hidden.map",
                           "notes.txt", "map", "a.map.bak", "ab.map"}) {
    test::write_file(std::string("maps/") + name, "x");
  }
  fs::create_directory("maps/dir.map");
  fs::create_symlink("b.map", "maps/link.map");    // a link to a file is a file
  fs::create_symlink("dir.map", "maps/ldir.map");  // a link to a directory is not
  // Case is folded to lower case, so '_' sorts before the letters.
  std::vector<std::string> expected = {"_x.map", "A.MAP", "a.map",    "ab.map",
                                       "b.map",  "c.Map", "link.map", "Zed.map"};
  EXPECT_EQ(machine::find_files("maps\\*.map"), expected);
  EXPECT_EQ(machine::find_files("maps/*.MAP"), expected);
}

TEST_F(Files, WildcardsMatchAsDosDoes) {
  for (const char* name : {"a1.map", "a22.map", "b1.map", "a1.mapx"}) {
    test::write_file(std::string("maps/") + name, "x");
  }
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"maps\\a?.map", {"a1.map"}},
      {"maps\\a*.map", {"a1.map", "a22.map"}},
      {"maps\\*1*", {"a1.map", "a1.mapx", "b1.map"}},
      {"maps\\*", {"a1.map", "a1.mapx", "a22.map", "b1.map"}},
      {"maps\\B1.MAP", {"b1.map"}},
      {"maps\\*.ma", {}},
      {"nothere\\*.map", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(machine::find_files(c.pattern), c.names) << c.pattern;
}

TEST_F(Files, OpensDosPaths) {
  test::write_file("maps/one.map", "KVOR 1.0 MAP\n");
  std::FILE* f = machine::open_file("maps\\one.map", "rb");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  EXPECT_EQ(std::fread(buf, 1, 4, f), 4u);
  EXPECT_STREQ(buf, "KVOR");
  std::fclose(f);
  EXPECT_EQ(machine::open_file("maps\\none.map", "rb"), nullptr);
  fs::create_directory("maps/dir.map");
  EXPECT_EQ(machine::open_file("maps\\dir.map", "rb"), nullptr);  // as DOS opened no directory
  EXPECT_EQ(machine::open_file("maps", "rb"), nullptr);
}

// A named pipe, a socket or a device where a file should be: refused at once in every
// mode, where fopen would wait for a writer for ever or read a device's endless bytes.
TEST_F(Files, AnythingButARegularFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, "socket");
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::create_symlink("/dev/zero", "zero");
  fs::create_symlink("/dev/null", "null");
  fs::create_directory("dir");
  for (const char* name : {"pipe", "socket", "zero", "null", "dir"})
    for (const char* mode : {"rb", "r", "r+b", "wb", "ab"}) {
      errno = 0;
      EXPECT_EQ(machine::open_file(name, mode), nullptr) << name << " " << mode;
      EXPECT_NE(errno, 0) << name << " " << mode;
    }
  close(s);
  EXPECT_TRUE(fs::is_fifo("pipe"));  // left as it was
}

TEST_F(Files, ARegularFileOpensInEveryModeAndReadsWithoutNonBlocking) {
  std::FILE* f = machine::open_file("new.cfg", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  std::fputs("abc", f);
  std::fclose(f);
  f = machine::open_file("new.cfg", "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("de", f);
  std::fclose(f);
  f = machine::open_file("new.cfg", "r+b");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 5u);
  EXPECT_STREQ(buf, "abcde");
  std::fclose(f);
  EXPECT_EQ(machine::open_file("new.cfg", "x"), nullptr);
}

ino_t inode(const char* path) {
  struct stat st {};
  return ::lstat(path, &st) == 0 ? st.st_ino : 0;
}

mode_t mode_of(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

bool save(const char* path, const std::string& bytes) {
  return machine::save_file(path, bytes.data(), bytes.size());
}

TEST_F(Files, SaveReplacesTheFileWholeAndKeepsItsMode) {
  EXPECT_TRUE(save("maps\\new.map", "first"));  // a DOS path, and a file not there before
  EXPECT_EQ(test::read_file("maps/new.map"), "first");
  test::write_file("kvor.cfg", "old bytes, longer than the new");
  ASSERT_EQ(chmod("kvor.cfg", 0640), 0);
  ino_t before = inode("kvor.cfg");
  EXPECT_TRUE(save("kvor.cfg", "new"));
  EXPECT_EQ(test::read_file("kvor.cfg"), "new");
  EXPECT_NE(inode("kvor.cfg"), before);  // a new file renamed over the old, not the old rewritten
  EXPECT_EQ(mode_of("kvor.cfg"), 0640u);
  EXPECT_FALSE(fs::exists("kvor.cfg.new"));
  EXPECT_TRUE(save("kvor.cfg", ""));
  EXPECT_EQ(test::read_file("kvor.cfg"), "");
}

TEST_F(Files, ATemporaryLeftByAKilledSaveIsRemovedAndNeverRead) {
  test::write_file("kvor.cfg", "old");
  test::write_file("kvor.cfg.new", "half a save from a killed run");
  EXPECT_TRUE(save("kvor.cfg", "new"));
  EXPECT_EQ(test::read_file("kvor.cfg"), "new");
  EXPECT_FALSE(fs::exists("kvor.cfg.new"));
  fs::create_symlink("/nonexistent/elsewhere", "kvor.cfg.new");  // a link there is removed, not followed
  EXPECT_TRUE(save("kvor.cfg", "again"));
  EXPECT_EQ(test::read_file("kvor.cfg"), "again");
  EXPECT_FALSE(fs::exists(fs::symlink_status("kvor.cfg.new")));
  // A directory there cannot be removed: the save fails and the file stays whole.
  fs::create_directory("kvor.cfg.new");
  EXPECT_FALSE(save("kvor.cfg", "lost"));
  EXPECT_EQ(test::read_file("kvor.cfg"), "again");
}

TEST_F(Files, SaveWritesThroughSymlinksToTheirTarget) {
  fs::create_directories("real/deeper");
  test::write_file("real/deeper/target.cfg", "old");
  ASSERT_EQ(chmod("real/deeper/target.cfg", 0600), 0);
  fs::create_symlink("deeper/target.cfg", "real/hop");  // relative to the link's own directory
  fs::create_symlink("real/hop", "kvor.cfg");
  EXPECT_TRUE(save("kvor.cfg", "new"));
  EXPECT_TRUE(fs::is_symlink("kvor.cfg"));
  EXPECT_TRUE(fs::is_symlink("real/hop"));
  EXPECT_EQ(test::read_file("real/deeper/target.cfg"), "new");
  EXPECT_EQ(mode_of("real/deeper/target.cfg"), 0600u);
  EXPECT_FALSE(fs::exists("real/deeper/target.cfg.new"));
  EXPECT_FALSE(fs::exists(fs::symlink_status("kvor.cfg.new")));
  // A link to a file not yet there makes the file.
  fs::create_symlink("real/made.cfg", "dangling.cfg");
  EXPECT_TRUE(save("dangling.cfg", "made"));
  EXPECT_TRUE(fs::is_symlink("dangling.cfg"));
  EXPECT_EQ(test::read_file("real/made.cfg"), "made");
}

// Runs `body` as a user the permissions hold for: root passes every permission check, so
// as root the body runs in a child that has become nobody. Gives the body's exit status.
template <typename Body>
int as_ordinary_user(const std::string& dir, Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    if (chdir(dir.c_str()) != 0) _exit(91);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Where the directory takes no new file but the file takes writes (an installed game's
// settings file given to the user, a bind-mounted file), the file is written in place.
TEST_F(Files, AReadOnlyDirectoryWithAWritableFileIsWrittenInPlace) {
  fs::create_directory("ro");
  test::write_file("ro/kvor.cfg", "old bytes, longer than the new");
  test::write_file("ro/locked.cfg", "locked");
  test::write_file("ro/target.cfg", "old");
  fs::create_symlink("target.cfg", "ro/link.cfg");
  if (geteuid() == 0) {
    for (const char* p : {"ro", "ro/kvor.cfg", "ro/locked.cfg", "ro/target.cfg"})
      ASSERT_EQ(chown(p, 65534, 65534), 0);
    ASSERT_EQ(lchown("ro/link.cfg", 65534, 65534), 0);
    ASSERT_EQ(chown(".", 65534, 65534), 0);
  }
  ASSERT_EQ(chmod("ro/kvor.cfg", 0620), 0);
  ASSERT_EQ(chmod("ro/locked.cfg", 0444), 0);
  ASSERT_EQ(chmod("ro", 0555), 0);
  ino_t before = inode("ro/kvor.cfg");

  std::string here = fs::current_path().string() + "/ro";
  EXPECT_EQ(as_ordinary_user(here, [] { return save("kvor.cfg", "new") ? 0 : 1; }), 0);
  EXPECT_EQ(as_ordinary_user(here, [] { return save("link.cfg", "through") ? 0 : 1; }), 0);
  EXPECT_EQ(as_ordinary_user(here, [] { return save("locked.cfg", "no") ? 0 : 1; }), 1);
  EXPECT_EQ(as_ordinary_user(here, [] { return save("absent.cfg", "no") ? 0 : 1; }), 1);
  ASSERT_EQ(chmod("ro", 0755), 0);

  EXPECT_EQ(test::read_file("ro/kvor.cfg"), "new");
  EXPECT_EQ(inode("ro/kvor.cfg"), before);
  EXPECT_EQ(mode_of("ro/kvor.cfg"), 0620u);
  EXPECT_TRUE(fs::is_symlink("ro/link.cfg"));
  EXPECT_EQ(test::read_file("ro/target.cfg"), "through");
  EXPECT_EQ(test::read_file("ro/locked.cfg"), "locked");
  EXPECT_FALSE(fs::exists("ro/absent.cfg"));
  EXPECT_FALSE(fs::exists("ro/kvor.cfg.new"));
}

}  // namespace
