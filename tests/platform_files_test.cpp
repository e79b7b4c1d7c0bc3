// Files of the game directory: DOS paths and the map search.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

}  // namespace
