// Replays and the world as one value: frame hashes of a recorded session, snapshot and
// restore (in this process and a fresh one), and replays that cannot be played.
#include "replay/replay.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/flow.h"
#include "flow/random.h"
#include "flow/services.h"
#include "game_support.h"
#include "machine.h"
#include "replay/replay_file.h"
#include "state.h"
#include "three_player_session.h"
#include "virtual/virtual.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace three_player;

// What a session showed of the battle, frame by frame.
struct Seen {
  std::vector<uint64_t> hashes;
  std::set<int> weapons;  // weapons of tanks with a projectile of their own in flight
  bool mine = false;      // a mine went off
  int16_t last_mine[MAXMINE] = {};
  int16_t last_round = -1;
  bool rebound = false;  // a projectile in flight came off a wall
  bool bushes = false;
  int rounds = 0;
  int16_t last_tx[3][MAXAMMO] = {}, last_ty[3][MAXAMMO] = {}, last_range[3][MAXAMMO] = {};
};

void watch(Seen* seen) {
  replay::observe_frames([seen] {
    seen->hashes.push_back(hash_world(world));
    const Tank* tanks[3] = {&player1, &player2, &player3};
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < MAXAMMO; ++i) {
        const Ammus& a = tanks[k]->ammus[i];
        if (a.lennossa != 1) {
          seen->last_range[k][i] = -1;
          continue;
        }
        if (a.numero == k + 1) seen->weapons.insert(tanks[k]->ase);
        // The same flight (it went on) with a new turning point: a rebound.
        if (seen->last_range[k][i] >= 0 && a.lentomatka > seen->last_range[k][i] &&
            (a.tx != seen->last_tx[k][i] || a.ty != seen->last_ty[k][i]))
          seen->rebound = true;
        seen->last_tx[k][i] = a.tx;
        seen->last_ty[k][i] = a.ty;
        seen->last_range[k][i] = a.lentomatka;
      }
    }
    // A mine leaves the field in a round only by going off; round setup lays them anew.
    for (int m = 0; m < MAXMINE; ++m) {
      if (kierros == seen->last_round && seen->last_mine[m] == 1 && miina[m].kaytossa == 0) seen->mine = true;
      seen->last_mine[m] = miina[m].kaytossa;
    }
    seen->last_round = kierros;
    if (Usebush == 1 && Map.bushes > 0) seen->bushes = true;
    seen->rounds = std::max(seen->rounds, int(kierros));
  });
}

int run_kvor(std::vector<std::string> args) {
  reset_state();
  args.insert(args.begin(), "kvor");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return kvor_main(int(argv.size()), argv.data());
}

// One game directory for the suite with the session recorded in it once.
class ReplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    previous_ = std::filesystem::current_path().string();
    dir_ = test::enter_game_copy();
    std::filesystem::remove_all("maps");
    std::filesystem::create_directory("maps");
    test::write_file("maps/kolme.map", kMap);
    test::write_file("kvor.cfg", std::string(reinterpret_cast<const char*>(kConfig), sizeof kConfig));
    test::write_file("three.script", kScript);
    recorded_ = new Seen;
    watch(recorded_);
    testing::internal::CaptureStdout();
    status_ = run_kvor({"--headless", "--script", "three.script", "--seed", "1", "--record", "three.kvr"});
    testing::internal::GetCapturedStdout();
    replay::observe_frames({});
  }
  static void TearDownTestSuite() {
    delete recorded_;
    recorded_ = nullptr;
    test::enter_dir(previous_);
  }
  // A test may take the map and the settings away to show that a replay needs neither.
  void SetUp() override {
    ASSERT_EQ(status_, 0);
    std::filesystem::create_directory("maps");
    test::write_file("maps/kolme.map", kMap);
    test::write_file("kvor.cfg", std::string(reinterpret_cast<const char*>(kConfig), sizeof kConfig));
  }

  // A timedemo of `path`: its status, and its stdout and stderr.
  static int timedemo(const std::string& path, std::string* out, std::string* err, Seen* seen = nullptr) {
    if (seen) watch(seen);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = run_kvor({"--timedemo", path});
    *out = testing::internal::GetCapturedStdout();
    *err = testing::internal::GetCapturedStderr();
    replay::observe_frames({});
    return status;
  }

  static inline std::string previous_, dir_;
  static inline Seen* recorded_ = nullptr;
  static inline int status_ = -1;
};

TEST_F(ReplayTest, EveryFrameHashOfTheRecordingComesBackInTwoPlaybacks) {
  const Seen& r = *recorded_;
  EXPECT_EQ(r.weapons, (std::set<int>{0, 1, 2, 3}));
  EXPECT_TRUE(r.mine);
  EXPECT_TRUE(r.rebound);
  EXPECT_TRUE(r.bushes);
  EXPECT_EQ(r.rounds, 2);  // rounds over before a frame: the third round's frames see two
  ASSERT_GT(r.hashes.size(), 700u);

  // The map and the settings come from the replay, not from the directory.
  std::filesystem::remove_all("maps");
  std::filesystem::remove("kvor.cfg");
  for (int run = 0; run < 2; ++run) {
    Seen played;
    std::string out, err;
    EXPECT_EQ(timedemo("three.kvr", &out, &err, &played), 0) << err;
    EXPECT_EQ(err, "");
    ASSERT_EQ(played.hashes.size(), r.hashes.size());
    for (size_t f = 0; f < r.hashes.size(); ++f)
      ASSERT_EQ(played.hashes[f], r.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(out.rfind(std::to_string(r.hashes.size()) + " frames, ", 0), 0u) << out;
    EXPECT_NE(out.find(" frames per second\n"), std::string::npos) << out;
  }
  EXPECT_FALSE(std::filesystem::exists("kvor.cfg"));  // a playback writes nothing of the user's
}

// A session can end anywhere: here the window closes in the middle of a battle, and what
// came while the game shut down is on the tape too.
TEST_F(ReplayTest, ASessionClosedInBattlePlaysToItsEnd) {
  test::write_file("close.script", "wait 1.5\ntap 0x39\nwait 2\ntap 0x3B\nwait 5\n");
  Seen recorded;
  watch(&recorded);
  testing::internal::CaptureStdout();
  ASSERT_EQ(run_kvor({"--headless", "--script", "close.script", "--seed", "5", "--record", "close.kvr"}), 0);
  testing::internal::GetCapturedStdout();
  replay::observe_frames({});
  Replay r;
  ASSERT_EQ(replay::read_replay("close.kvr", &r), "");
  ASSERT_FALSE(r.tape.events.empty());
  size_t close = 0;
  while (close < r.tape.events.size() && r.tape.events[close].kind != machine::TapeEvent::kClose) ++close;
  ASSERT_LT(close + 1, r.tape.events.size());  // ticks of the closing fade came after it
  ASSERT_GT(recorded.hashes.size(), 140u);

  Seen played;
  std::string out, err;
  EXPECT_EQ(timedemo("close.kvr", &out, &err, &played), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(played.hashes, recorded.hashes);
}

TEST_F(ReplayTest, TheReplayHoldsTheSettingsAndTheMapAsRead) {
  Replay r;
  ASSERT_EQ(replay::read_replay("three.kvr", &r), "");
  EXPECT_EQ(r.tape.seed, 1u);
  EXPECT_EQ(r.hashes.size(), r.frames / 70);
  ASSERT_GE(r.tape.files.size(), 5u);  // kvor.cfg, kvor.ini and the map of each of the three rounds
  EXPECT_EQ(r.tape.files[0].path, "kvor.cfg");
  EXPECT_EQ(r.tape.files[0].bytes, std::string(reinterpret_cast<const char*>(kConfig), sizeof kConfig));
  EXPECT_EQ(r.tape.files[1].path, "kvor.ini");
  EXPECT_FALSE(r.tape.files[1].found);  // none in the game directory: the computers' defaults
  EXPECT_EQ(r.tape.files[2].path, "maps\\kolme.map");
  EXPECT_EQ(r.tape.files[2].bytes, kMap);
  EXPECT_EQ(encode_replay(r), test::read_file("three.kvr"));
}

// A damaged copy of the recording: each gives its one line and status 2.
TEST_F(ReplayTest, AReplayThatCannotBePlayedIsRefusedInOneLine) {
  const std::string good = test::read_file("three.kvr");
  Replay r;
  ASSERT_EQ(decode_replay(reinterpret_cast<const uint8_t*>(good.data()), good.size(), &r), "");

  // The first key byte of player 3's fire in round 2 turns into a key nobody uses: the
  // file is one byte off, the flow the same, and only the world tells.
  Replay flipped = r;
  size_t presses = 0;
  for (machine::TapeEvent& e : flipped.tape.events)
    if (e.kind == machine::TapeEvent::kKey && e.byte == 0x32 && ++presses == 2) {
      e.byte = 0x33;
      break;
    }
  ASSERT_EQ(presses, 2u);
  std::string flipped_bytes = encode_replay(flipped);
  ASSERT_EQ(flipped_bytes.size(), good.size());
  size_t differ = 0;
  for (size_t i = 0; i < good.size(); ++i) differ += good[i] != flipped_bytes[i];
  ASSERT_EQ(differ, 1u);

  std::string future = good;
  future[8] = 2;
  std::string magic = good;
  magic[0] = 'k';

  struct Case {
    const char* name;
    std::string bytes;
    std::string line;  // after "kvor: FILE: "
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "truncated"},
      {"one byte short", good.substr(0, good.size() - 1), "truncated"},
      {"empty", "", "not a replay"},
      {"wrong magic", magic, "not a replay"},
      {"future version", future, "version 2 (this kvor plays 1)"},
      {"bytes after the end", good + "x", "damaged (bytes after the end)"},
      {"a flipped input byte", flipped_bytes, "replay went out of step at frame "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::write_file("bad.kvr", c.bytes);
    std::string out, err;
    EXPECT_EQ(timedemo("bad.kvr", &out, &err), 2);
    EXPECT_EQ(out, "");
    ASSERT_EQ(err.rfind("kvor: bad.kvr: " + c.line, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    if (std::string(c.name) == "a flipped input byte") {
      // Caught by a stored hash: the frame is one of those that have one.
      long frame = std::atol(err.c_str() + err.rfind(' ') + 1);
      EXPECT_GT(frame, 0);
      EXPECT_EQ(frame % 70, 0) << err;
    }
  }
  std::string out, err;
  EXPECT_EQ(timedemo("no-such.kvr", &out, &err), 2);
  EXPECT_EQ(err, "kvor: no-such.kvr: cannot be read\n");
}

// The reader's fuzz harness over seeds made from the recording: every cut, and single
// bytes changed all through the file. A harness that finds a fault traps.
TEST_F(ReplayTest, TheFuzzHarnessTakesDamagedCopiesOfTheRecording) {
  const std::string good = test::read_file("three.kvr");
  auto harness = [](const std::string& bytes) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  };
  EXPECT_EQ(harness(good), 0);
  // Found by the fuzzer: an event's call count with bits beyond the 64th.
  const std::string beyond64(
      "KVORREP\x1a\x01\x00\x67\x32\x2c\x6b\xc1\xb8\x01\x00\x00\x64\x00\x23\x01\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x93\x93\x93\x93\x93\x93\x93"
      "\x93\x9c\x0e\x00\x00\x00\x00\x00\x00\x00\x23\x01\x00\x08\x00\x00\x00\x00",
      71);
  EXPECT_EQ(harness(beyond64), 0);
  Replay r;
  EXPECT_EQ(decode_replay(reinterpret_cast<const uint8_t*>(beyond64.data()), beyond64.size(), &r),
            "damaged (a number too long)");
  for (size_t n = 0; n < good.size(); n += 1 + n / 16) EXPECT_EQ(harness(good.substr(0, n)), 0);
  for (size_t at = 0; at < good.size(); at += 1 + at / 32)
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::string bad = good;
      bad[at] = char(bad[at] ^ flip);
      EXPECT_EQ(harness(bad), 0);
    }
}

// An online game's replay: what reads writes back the same, and each damage has its line.
TEST(OnlineReplayFile, ReadsBackAndRefusesWhatIsBroken) {
  Replay r;
  r.online = true;
  OnlineGame& g = r.game;
  for (int i = 0; i < kConfigBytes; ++i) g.settings[i] = uint8_t(i);
  g.seed = 77, g.map = 1, g.maps = 2;
  g.map_files = {{"a.map", {'K', 'V'}}, {"b.map", {}}};
  for (int f = 0; f < 300; ++f) g.frames.push_back(FrameInput{{uint8_t(f / 40 % 2), 0x20, uint8_t(f % 7 == 0)}});
  for (int k = 0; k < 300 / 35; ++k) g.hashes.push_back(0x1000u + uint64_t(k));
  const std::string good = encode_replay(r);
  auto decode = [](const std::string& bytes, Replay* out) {
    return decode_replay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
  };
  Replay back;
  ASSERT_EQ(decode(good, &back), "");
  ASSERT_TRUE(back.online);
  EXPECT_EQ(encode_replay(back), good);
  EXPECT_EQ(back.game.frames.size(), 300u);
  EXPECT_EQ(back.game.frames[41].controls[0], 1);
  EXPECT_EQ(back.game.map_files[0].second, (std::vector<uint8_t>{'K', 'V'}));
  EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(good.data()), good.size()), 0);

  // Offsets: magic 8, version 2, settings 65, seed 4, map 1, maps 1, file count 2, then
  // "a.map": name length 2, the name 5, size 4, bytes 2.
  const size_t first_name = 8 + 2 + 65 + 4 + 1 + 1 + 2 + 2;
  const size_t frames_at = first_name + 5 + 4 + 2 + 2 + 5 + 4;
  auto with = [&](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  Replay other = r;
  other.game.hashes.pop_back();
  const struct {
    const char* name;
    std::string bytes;
    const char* line;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 3), "truncated"},
      {"future version", with(8, 2), "version 2 (this kvor plays 1)"},
      {"a map name with a directory", with(first_name + 1, '/'), "damaged (a map file name)"},
      {"a hidden map", with(first_name, '.'), "damaged (a map file name)"},
      {"controls outside the six", with(frames_at + 4 + 4, char(0x40)), "damaged (controls outside the six)"},
      {"one frame more than the controls", with(frames_at, char(good[frames_at] + 1)), "damaged (controls short of the last frame)"},
      {"a hash short", encode_replay(other), "damaged (the hash count)"},
      {"bytes after the end", good + "x", "damaged (bytes after the end)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Replay out;
    EXPECT_EQ(decode(c.bytes, &out), c.line);
    EXPECT_FALSE(out.online);
  }
}

TEST(ReplayKeptFiles, TheUsersFilesOnly) {
  const struct {
    const char* path;
    bool kept;
  } cases[] = {
      {"kvor.cfg", true},
      {"KVOR.CFG", true},
      {"maps\\duel.map", true},
      {"MAPS\\X.MAP", true},
      {"kvor.cfg.new", false},
      {"kvor.pal", false},
      {"gfx\\tausta.gfx", false},
      {"system.fnt", false},
      {"maps", false},
      {"mapsx\\a.map", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(replay::kept_file(c.path), c.kept) << c.path;
}

// ---- Snapshot and restore ---------------------------------------------------------

// The controls of frame f: a fixed pseudo-random mixture of driving, turning and firing.
FrameInput inputs(int f) {
  FrameInput in{};
  for (int k = 0; k < 3; ++k) {
    uint32_t h = uint32_t(f / 9 + 7919 * k) * 2654435761u;
    in.controls[k] = uint8_t((h >> 13) & controls::kAll);
  }
  return in;
}

// One frame at the clock a battle sees: the ticks that fall before frame f, then the frame.
void frame(int f) {
  while (int64_t(Timer) * 70086 < int64_t(f) * 18207 + 70086) i1c();
  battle_frame(inputs(f));
}

struct Hashes {
  std::vector<uint64_t> world, picture;
  bool operator==(const Hashes&) const = default;
};

Hashes run(int from, int count) {
  Hashes h;
  for (int f = from; f < from + count; ++f) {
    frame(f);
    h.world.push_back(hash_world(world));
    h.picture.push_back(test::hash_bytes(virtscr, 64000));
  }
  return h;
}

// The battle on its own, set up from the settings and the map in the current directory.
void battle_machine() {
  test::fresh_world();
  grafx();
  ASSERT_EQ(setsystem("system.fnt", virseg), 1);
  sysfont.vali = 1;
  player1.numero = 1, player2.numero = 2, player3.numero = 3;
  loadcfg();
}

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path().string();
    test::enter_game_copy();
    std::filesystem::remove_all("maps");
    std::filesystem::create_directory("maps");
    test::write_file("maps/kolme.map", kMap);
    test::write_file("kvor.cfg", std::string(reinterpret_cast<const char*>(kConfig), sizeof kConfig));
    battle_machine();
    Randommap = 0, Selectedmap = 0;
    srandom15(4711);
    uusipeli();
  }
  void TearDown() override { test::enter_dir(previous_); }
  std::string previous_;
};

TEST_F(SnapshotTest, RestoringACopyRunsTheSameFramesAgain) {
  run(0, 300);
  static World copy;
  copy_world(copy, world);
  EXPECT_TRUE(same_world(copy, world));
  EXPECT_EQ(hash_world(copy), hash_world(world));
  Hashes first = run(300, 200);
  EXPECT_FALSE(same_world(copy, world));
  EXPECT_NE(hash_world(copy), hash_world(world));
  // The 200 frames did something: tanks moved, shots flew, the clock ran.
  EXPECT_GT(std::set<uint64_t>(first.world.begin(), first.world.end()).size(), 150u);

  copy_world(world, copy);
  EXPECT_TRUE(same_world(copy, world));
  Hashes again = run(300, 200);
  EXPECT_EQ(again.world, first.world);
  EXPECT_EQ(again.picture, first.picture);
}

// The fresh process's side: restores the world of the file named in KVOR_RESTORE_FROM,
// draws its background again and runs the same 200 frames, writing their hashes beside it.
TEST_F(SnapshotTest, DISABLED_RestoredInAFreshProcess) {
  const char* from = std::getenv("KVOR_RESTORE_FROM");
  ASSERT_NE(from, nullptr);
  std::string bytes = test::read_file(from);
  ASSERT_EQ(bytes.size(), sizeof(World));
  // Whatever this process did on its own is overwritten by the copy.
  std::memcpy(&world, bytes.data(), sizeof(World));
  std::memset(tausta, 0, sizeof tausta);
  drawtausta();
  Hashes h = run(300, 200);
  std::string out(reinterpret_cast<const char*>(h.world.data()), h.world.size() * 8);
  out.append(reinterpret_cast<const char*>(h.picture.data()), h.picture.size() * 8);
  test::write_file(std::string(from) + ".hashes", out);
}

TEST_F(SnapshotTest, ACopyRestoredInAFreshProcessRunsTheSameFrames) {
  run(0, 300);
  std::string copy = std::filesystem::current_path().string() + "/world.bin";
  test::write_file(copy, std::string(reinterpret_cast<const char*>(&world), sizeof(World)));
  Hashes here = run(300, 200);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("KVOR_RESTORE_FROM", copy.c_str(), 1);
    execl("/proc/self/exe", "replay_test", "--gtest_also_run_disabled_tests",
          "--gtest_filter=SnapshotTest.DISABLED_RestoredInAFreshProcess", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string got = test::read_file(copy + ".hashes");
  ASSERT_EQ(got.size(), 200u * 16);
  Hashes there;
  there.world.resize(200);
  there.picture.resize(200);
  std::memcpy(there.world.data(), got.data(), 200 * 8);
  std::memcpy(there.picture.data(), got.data() + 200 * 8, 200 * 8);
  EXPECT_EQ(there.world, here.world);
  EXPECT_EQ(there.picture, here.picture);
}

TEST(WorldValue, TheVectorHashIsThePortableOne) {
  std::vector<uint8_t> bytes(sizeof(World) + 64);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + (i >> 7));
  for (size_t size : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(200), sizeof(World)})
    for (size_t offset : {size_t(0), size_t(3)})
      for (HashPath path : {HashPath::kSse2, HashPath::kBest})
        EXPECT_EQ(hash_bytes64_by(path, bytes.data() + offset, size),
                  hash_bytes64_by(HashPath::kPortable, bytes.data() + offset, size))
            << size << " at " << offset << " by path " << int(path);
}

TEST(WorldValue, HashSeesEveryByte) {
  static World a, b;
  std::memset(&a, 0, sizeof a);
  uint64_t zero = hash_world(a);
  std::set<uint64_t> seen{zero};
  // A one in any single byte, at the start, the middle, the end and the tail words.
  for (size_t at : {size_t(0), size_t(7), sizeof(World) / 2, sizeof(World) - 9, sizeof(World) - 1}) {
    copy_world(b, a);
    reinterpret_cast<uint8_t*>(&b)[at] = 1;
    EXPECT_FALSE(same_world(a, b)) << at;
    EXPECT_TRUE(seen.insert(hash_world(b)).second) << at;
  }
  EXPECT_EQ(hash_world(a), zero);
}

}  // namespace
