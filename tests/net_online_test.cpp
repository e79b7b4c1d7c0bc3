// Online play end to end: headless game processes on the loopback, directly and through
// a lossy relay, against one machine playing the same controls alone; peers that die,
// speak another version or send garbage.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <sstream>
#include <thread>

#include "battle/controls.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/round_screens.h"
#include "game_support.h"
#include "net.h"
#include "net/packets.h"
#include "net/rollback.h"
#include "replay/replay_file.h"
#include "udp_relay.h"
#include "virtobj/virtobj.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Three tanks on one column, little energy: rounds end in seconds.
const char kMap[] =
    "KVOR 1.0 MAP\r\nNAME\r\nKolmen "
    "kaupalla\r\nSURFACE\r\n1\r\nPLAYER1\r\n150\r\n125\r\nPLAYER2\r\n150\r\n5\r\n"
    "PLAYER3\r\n150\r\n65\r\nWALLS\r\n0\r\nBUSHES\r\n0\r\nMINES\r\n0\r\nEND\r\n";

int next_port() {
  static int port = 24000 + int(getpid() % 2000) * 4;
  return port++;
}

std::vector<std::string> made_dirs;  // removed after a test that passed

// A game directory of its own; only the host's holds the map and the settings.
std::string game_dir(bool host, int rounds) {
  std::string dir = test::temp_dir();
  made_dirs.push_back(dir);
  fs::copy(KVOR_GAME_DIR, dir, fs::copy_options::recursive);
  fs::remove(fs::path(dir) / "kvor.cfg");
  fs::remove_all(fs::path(dir) / "maps");
  fs::create_directory(fs::path(dir) / "maps");
  if (host) {
    test::write_file(dir + "/maps/kolme.map", kMap);
    set_default_settings();
    Playmode = 1, Rounds = uint8_t(rounds), Player3 = 1, Randommap = 0, Selectedmap = 0, SaveSettings = 0;
    for (int16_t& e : Energia) e = 3;
    uint8_t bytes[kConfigBytes];
    settings_to_bytes(bytes);
    test::write_file(dir + "/kvor.cfg", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
  }
  return dir;
}

// A machine's hands: fire held, turning now and then, OK clicked on the results. The
// host drives player 1; which of players 2 and 3 a joiner gets depends on who comes in
// first, so a joiner presses the keys of both, each in a rhythm of its own.
std::string player_script(int machine, double seconds) {
  static const int fire[3] = {0x1D, 0x38, 0x32}, left[3] = {0x4B, 0x1F, 0x25}, fwd[3] = {0x48, 0x12, 0x18};
  std::vector<int> players = machine == 0 ? std::vector<int>{0} : std::vector<int>{1, 2};
  std::ostringstream s;
  s << "wait 0.5\n";
  for (int p : players) s << "down " << fire[p] << "\n";
  for (int t = 0; t < int(seconds); ++t) {
    for (int p : players)
      if ((t + p) % 3 == machine) s << "tap " << left[p] << " 0.15\ntap " << fwd[p] << " 0.2\n";
    s << "click 160 160\nwait 0.5\n";
  }
  return s.str();
}

struct Process {
  pid_t pid = -1;
  std::string dir, log;
  int status = -1;
};

Process spawn(const std::string& dir, const std::string& script, const std::vector<std::string>& net_args) {
  Process pr;
  pr.dir = dir;
  pr.log = dir + "/net.log";
  test::write_file(dir + "/test.script", script);
  std::vector<std::string> args = {dir + "/kvor",        "--headless", "--script",
                                   dir + "/test.script", "--net-log",  pr.log};
  args.insert(args.end(), net_args.begin(), net_args.end());
  pr.pid = fork();
  if (pr.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::freopen((dir + "/stderr.txt").c_str(), "w", stderr);
    std::freopen((dir + "/stdout.txt").c_str(), "w", stdout);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pr;
}

// `kvor --timedemo FILE` in `dir`: its exit status, what it printed and what it said.
int timedemo(const std::string& dir, const std::string& file, std::string* out, std::string* err) {
  std::fflush(stdout);  // or the child writes what is buffered here once more
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::freopen((dir + "/timedemo.out").c_str(), "w", stdout);
    std::freopen((dir + "/timedemo.err").c_str(), "w", stderr);
    std::string exe = dir + "/kvor";
    execl(exe.c_str(), exe.c_str(), "--timedemo", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  auto until = Clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the timedemo of " << file << " did not end";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  *out = test::read_file(dir + "/timedemo.out");
  *err = test::read_file(dir + "/timedemo.err");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Replay read_replay_file(const std::string& path) {
  std::string bytes = test::read_file(path);
  Replay r;
  std::string why = decode_replay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &r);
  EXPECT_EQ(why, "") << path;
  return r;
}

bool log_has(const Process& p, const std::string& text) {
  return test::read_file(p.log).find(text) != std::string::npos;
}

// Waits until every log says its game is over, at most `seconds`.
bool wait_for_end(const std::vector<Process*>& ps, double seconds) {
  auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (Clock::now() < until) {
    bool all = true;
    for (Process* p : ps) all &= log_has(*p, "# end\n");
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Closes the window (SIGTERM) and collects the exit status; a process that does not
// end in 10 s is killed and fails the test.
void stop(Process& p) {
  if (p.pid <= 0) return;
  kill(p.pid, SIGTERM);
  auto until = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < until) {
    if (waitpid(p.pid, &p.status, WNOHANG) == p.pid) {
      p.pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "process in " << p.dir << " did not end";
  kill(p.pid, SIGKILL);
  waitpid(p.pid, &p.status, 0);
  p.pid = -1;
}

struct Log {
  uint32_t seed = 0;
  int drives = 0;  // the players this machine drove (bits)
  int map = 0, maps = 0;
  uint8_t settings[kConfigBytes] = {};
  std::vector<FrameInput> inputs;
  std::vector<uint64_t> hashes;
  std::map<std::string, long long> figures;  // from the closing line
  std::vector<std::string> notes;
};

Log read_log(const std::string& path) {
  Log l;
  std::string text = test::read_file(path);
  text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);  // whole lines only
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# machine", 0) == 0) {
      l.drives = std::stoi(line.substr(line.find("drives") + 7));
      std::istringstream h(line.substr(line.find("seed")));
      std::string word;
      h >> word >> l.seed >> word >> l.map >> word >> l.maps >> word;
      for (uint8_t& b : l.settings) {
        int v;
        h >> std::hex >> v;
        b = uint8_t(v);
      }
    } else if (line.rfind("# frames", 0) == 0) {
      std::istringstream h(line.substr(2));
      std::string name;
      double v;
      while (h >> name >> v) l.figures[name] = (long long)v;
    } else if (line.rfind("#", 0) == 0) {
      if (line != "# end") l.notes.push_back(line.substr(2));
    } else if (!line.empty()) {
      std::istringstream f(line);
      int frame, c0, c1, c2;
      std::string hash;
      f >> frame >> c0 >> c1 >> c2 >> hash;
      EXPECT_EQ(frame, int(l.inputs.size())) << path;
      l.inputs.push_back(FrameInput{{uint8_t(c0), uint8_t(c1), uint8_t(c2)}});
      l.hashes.push_back(std::stoull(hash, nullptr, 16));
    }
  }
  return l;
}

class OnlineTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (Process& p : ps_) stop(p);
    if (!HasFailure())
      for (const std::string& d : made_dirs) fs::remove_all(d);
    made_dirs.clear();
  }

  // Plays the host's settings and map with the log's controls on this one machine:
  // every frame's world hash must be the log's.
  void expect_alone_equal(const Log& log, const std::string& host_dir) {
    ASSERT_FALSE(log.inputs.empty());
    test::fresh_world();
    std::string previous = test::enter_dir(host_dir);
    ASSERT_EQ(setsystem("system.fnt", virseg), 1);
    sysfont.vali = 1;
    reset_world();
    player1.numero = 1, player2.numero = 2, player3.numero = 3;
    settings_from_bytes(log.settings);
    MAPS = uint8_t(log.maps);
    Selectedmap = uint8_t(log.map);
    world.random_state = log.seed;
    kierros = 0;
    uusipeli();
    world.refresh = Refresh{0, 0, ""};
    std::vector<uint64_t> hashes;
    net::Rollback rb(7, 7, {}, [&](int32_t, const FrameInput&, const World& after) {
      hashes.push_back(net::world_hash(after));
    });
    bool over = false;
    while (!over && rb.frame() < int32_t(log.inputs.size())) {
      rb.local_controls(log.inputs[size_t(rb.frame())].controls);
      if (rb.step() == net::Rollback::Step::RoundOver) {
        kierros += 1;
        Button ok;
        show_results(ok);
        if (Playmode == 1 && Rounds == kierros) {
          over = true;
        } else {
          uusipeli();
          rb.new_round();
        }
      }
    }
    test::enter_dir(previous);
    ASSERT_EQ(hashes.size(), log.hashes.size());
    for (size_t f = 0; f < hashes.size(); ++f) ASSERT_EQ(hashes[f], log.hashes[f]) << "frame " << f;
    EXPECT_TRUE(over) << "the game alone did not end where the log does";
  }

  // Three machines, one player each, play a game of `rounds` rounds to its end; the
  // joiners reach the host on `join_port`.
  // `extra` adds options to some machines' command lines.
  void play_three(int host_port, int join_port, int rounds, double seconds,
                  const std::vector<std::string> (&extra)[3] = kNoExtra) {
    std::string dirs[3];
    for (int i = 0; i < 3; ++i) dirs[i] = game_dir(i == 0, rounds);
    std::vector<std::string> args[3];
    args[0] = {"--host", std::to_string(host_port), "--net-start", "3"};
    // --record of an online game: its replay, not the session's tape.
    for (int i = 1; i < 3; ++i)
      args[i] = {"--join", "127.0.0.1:" + std::to_string(join_port), "--record", dirs[i] + "/recorded.kvr"};
    for (int i = 0; i < 3; ++i) {
      args[i].insert(args[i].end(), extra[i].begin(), extra[i].end());
      ps_.push_back(spawn(dirs[i], player_script(i, seconds), args[i]));
    }
    std::vector<Process*> all = {&ps_[0], &ps_[1], &ps_[2]};
    for (int i = 0; i < 3; ++i) std::printf("machine %d in %s\n", i + 1, dirs[i].c_str());
    ASSERT_TRUE(wait_for_end(all, seconds)) << "the game did not end in time";
    Log logs[3];
    for (int i = 0; i < 3; ++i) logs[i] = read_log(ps_[size_t(i)].log);
    for (int i = 0; i < 3; ++i) {
      for (const std::string& n : logs[i].notes) ADD_FAILURE() << "machine " << i + 1 << ": " << n;
      EXPECT_EQ(logs[i].figures["bad"], 0) << "machine " << i + 1;
      ASSERT_EQ(logs[i].inputs.size(), logs[0].inputs.size()) << "machine " << i + 1;
      for (size_t f = 0; f < logs[0].inputs.size(); ++f) {
        ASSERT_EQ(std::memcmp(logs[i].inputs[f].controls, logs[0].inputs[f].controls, 3), 0) << i << " " << f;
        ASSERT_EQ(logs[i].hashes[f], logs[0].hashes[f]) << i << " " << f;
      }
      auto& f = logs[i].figures;
      std::printf(
          "machine %d: frames %lld rollbacks %lld resimulated %lld stalls %lld; in the battle %.0f bytes/s "
          "sent, longest frame %lld ms\n",
          i + 1, f["frames"], f["rollbacks"], f["resimulated"], f["stalls"],
          f["battle_ms"] > 0 ? f["battle_sent"] * 1000.0 / double(f["battle_ms"]) : 0.0, f["longest"]);
    }
    // Every player drove: each one's controls changed in the game.
    for (int p = 0; p < 3; ++p) {
      bool pressed = false;
      for (const FrameInput& in : logs[0].inputs) pressed |= in.controls[p] != 0;
      EXPECT_TRUE(pressed) << "player " << p + 1;
    }
    for (int i = 0; i < 3; ++i) drives_[i] = logs[i].drives;
    inputs_ = logs[0].inputs;
    expect_alone_equal(logs[0], dirs[0]);
    for (Process& p : ps_) {
      stop(p);
      EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << p.dir << " status " << p.status;
    }
    expect_replays_kept(logs, dirs);
  }

  // Every machine kept the game as a replay of what was confirmed: the three are the
  // same game, each plays back in step, and one control changed is caught at its frame.
  void expect_replays_kept(const Log (&logs)[3], const std::string (&dirs)[3]) {
    Replay r[3];
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("machine " + std::to_string(i + 1));
      std::string path = dirs[i] + "/last-online.kvr";
      ASSERT_TRUE(fs::exists(path));
      r[i] = read_replay_file(path);
      ASSERT_TRUE(r[i].online);
      const OnlineGame& g = r[i].game;
      ASSERT_EQ(g.frames.size(), logs[i].inputs.size());
      for (size_t f = 0; f < g.frames.size(); ++f)
        ASSERT_EQ(std::memcmp(g.frames[f].controls, logs[i].inputs[f].controls, 3), 0) << "frame " << f;
      ASSERT_EQ(g.hashes.size(), g.frames.size() / net::kHashInterval);
      for (size_t k = 0; k < g.hashes.size(); ++k)
        ASSERT_EQ(g.hashes[k], logs[i].hashes[(k + 1) * net::kHashInterval - 1]) << "hash " << k;
      EXPECT_EQ(g.hashes, r[0].game.hashes);
      EXPECT_EQ(encode_replay(r[i]), encode_replay(r[0])) << "a game played to its end is one file";
      EXPECT_EQ(std::memcmp(g.settings, logs[0].settings, kConfigBytes), 0);
      ASSERT_EQ(g.map_files.size(), 1u);
      EXPECT_EQ(std::string(g.map_files[0].second.begin(), g.map_files[0].second.end()), kMap);
      // Played back in the machine's own directory, which has no map of its own (but the host's).
      std::string out, err;
      EXPECT_EQ(timedemo(dirs[i], path, &out, &err), 0) << err;
      EXPECT_EQ(out.rfind(std::to_string(g.frames.size()) + " frames, ", 0), 0u) << out;
      EXPECT_EQ(err, "");
      if (i > 0) {
        EXPECT_EQ(test::read_file(dirs[i] + "/recorded.kvr"), test::read_file(path));
      }
    }
    // One frame's control byte changed: the stored hash after it says where.
    OnlineGame bad = r[1].game;
    bad.frames[0].controls[0] ^= controls::kForward;
    Replay flipped;
    flipped.online = true;
    flipped.game = bad;
    test::write_file(dirs[1] + "/flipped.kvr", encode_replay(flipped));
    std::string out, err;
    EXPECT_EQ(timedemo(dirs[1], dirs[1] + "/flipped.kvr", &out, &err), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "kvor: " + dirs[1] + "/flipped.kvr: replay went out of step at frame 35\n");
  }

  static inline const std::vector<std::string> kNoExtra[3] = {};
  std::vector<Process> ps_;
  int drives_[3] = {};              // the players each machine drove, as its log says
  std::vector<FrameInput> inputs_;  // the host's confirmed controls
};

TEST_F(OnlineTest, ThreeMachinesOnTheLoopbackPlayAGameAsOneAlone) {
  int port = next_port();
  play_three(port, port, 3, 60);
}

// A computer on one joiner's player: its controls go out as that machine's, so every
// machine and the replay alone still agree frame for frame.
TEST_F(OnlineTest, ThreeMachinesWithAComputerOnOnePlayAsOneAlone) {
  int port = next_port();
  const std::vector<std::string> extra[3] = {{}, {"--bots", "normaali"}, {}};
  play_three(port, port, 3, 60, extra);
  if (HasFatalFailure()) return;
  // The script presses fire, left and forward only: cannon turns, right turns and
  // backing up come from the computer.
  int p = -1;
  for (int q = 0; q < 3; ++q)
    if (drives_[1] == (1 << q)) p = q;
  ASSERT_GE(p, 0) << "machine 2 drives " << drives_[1];
  bool computer = false;
  for (const FrameInput& in : inputs_)
    computer |= (in.controls[p] & (controls::kCannon | controls::kRight | controls::kBack)) != 0;
  EXPECT_TRUE(computer) << "player " << p + 1 << " never pressed what only the computer presses";
}

TEST_F(OnlineTest, ThreeMachinesThroughALossyDelayedRelay) {
  int port = next_port(), relay_port = next_port();
  test::Relay relay(relay_port, port, 100, 20, 5);
  ASSERT_TRUE(relay.ok());
  play_three(port, relay_port, 2, 60);
  EXPECT_GT(relay.dropped(), 0);
  std::printf("relay: %lld datagrams passed, %lld dropped\n", relay.passed(), relay.dropped());
}

}  // namespace

namespace {

// This test process as a bare peer of a game process, speaking packets directly.
struct Peer {
  explicit Peer(int port) {
    std::string error;
    EXPECT_TRUE(machine::net::join("127.0.0.1", uint16_t(port), &error)) << error;
  }
  ~Peer() { machine::net::close(); }
  // The next event of the kinds asked for, waiting at most `seconds`.
  machine::net::Event wait(machine::net::Event::Kind kind, double seconds) {
    auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (Clock::now() < until) {
      machine::net::Event e = machine::net::poll(10);
      if (e.kind == kind) return e;
      if (e.kind == machine::net::Event::Disconnected) return e;
    }
    return {};
  }
  void send(const net::Packet& p) { machine::net::send(0, net::write_packet(p), true); }
  // The next packet read, skipping the kinds in `skip`.
  bool next(net::Packet* out, double seconds, std::vector<net::Type> skip = {}) {
    for (;;) {
      machine::net::Event e = wait(machine::net::Event::Received, seconds);
      if (e.kind != machine::net::Event::Received) return false;
      if (!net::read_packet(e.data.data(), e.data.size(), out)) continue;
      if (std::find(skip.begin(), skip.end(), out->type) == skip.end()) return true;
    }
  }
};

net::Packet hello(const char* version) {
  net::Packet p;
  p.type = net::Type::Hello;
  p.text = version;
  return p;
}

// The host waits in its lobby, as for a game to come.
Process lobby_host(int port, const std::string& script = "wait 60\n") {
  return spawn(game_dir(true, 2), script, {"--host", std::to_string(port)});
}

void wait_listening() { std::this_thread::sleep_for(std::chrono::milliseconds(800)); }

TEST_F(OnlineTest, AKilledPeerIsDroppedAndTheOthersPlayOn) {
  int port = next_port();
  std::string dirs[3];
  for (int i = 0; i < 3; ++i) dirs[i] = game_dir(i == 0, 50);
  ps_.push_back(spawn(dirs[0], player_script(0, 60), {"--host", std::to_string(port), "--net-start", "3"}));
  for (int i = 1; i < 3; ++i)
    ps_.push_back(spawn(dirs[i], player_script(i, 60), {"--join", "127.0.0.1:" + std::to_string(port)}));
  auto frames = [](const Process& p) { return read_log(p.log).inputs.size(); };
  auto until = Clock::now() + std::chrono::seconds(20);
  while (frames(ps_[0]) < 300 && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GE(frames(ps_[0]), 300u) << "the game did not start";
  kill(ps_[2].pid, SIGKILL);
  waitpid(ps_[2].pid, &ps_[2].status, 0);
  ps_[2].pid = -1;
  auto killed = Clock::now();
  until = killed + std::chrono::seconds(10);
  while (!(log_has(ps_[0], "putosi") && log_has(ps_[1], "putosi")) && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
  std::printf("dropped after %.1f s\n", seconds);
  ASSERT_TRUE(log_has(ps_[0], "putosi")) << "the host did not drop the killed peer";
  ASSERT_TRUE(log_has(ps_[1], "putosi")) << "the other joiner was not told";
  EXPECT_GE(seconds, 4.0);
  size_t at_drop = frames(ps_[0]);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_GT(frames(ps_[0]), at_drop + 70) << "the others did not play on";
  stop(ps_[0]);
  stop(ps_[1]);
  Log host = read_log(ps_[0].log), joiner = read_log(ps_[1].log);
  size_t n = std::min(host.inputs.size(), joiner.inputs.size());
  ASSERT_GT(n, at_drop);
  for (size_t f = 0; f < n; ++f) ASSERT_EQ(host.hashes[f], joiner.hashes[f]) << f;
  // The killed machine's player stands still from some frame on, the same on both.
  int gone = read_log(ps_[2].log).drives == 4 ? 2 : 1;
  size_t still = n;
  while (still > 0 && host.inputs[still - 1].controls[gone] == 0) --still;
  EXPECT_LT(still, at_drop);
  for (size_t f = still; f < n; ++f) ASSERT_EQ(joiner.inputs[f].controls[gone], 0) << f;
  // Both that played on kept the game with the dropped tank standing, and it plays back.
  for (int i = 0; i < 2; ++i) {
    Replay kept = read_replay_file(ps_[size_t(i)].dir + "/last-online.kvr");
    ASSERT_TRUE(kept.online);
    EXPECT_GT(kept.game.frames.size(), at_drop);
    std::string out, err;
    EXPECT_EQ(timedemo(ps_[size_t(i)].dir, ps_[size_t(i)].dir + "/last-online.kvr", &out, &err), 0) << err;
  }
}

TEST_F(OnlineTest, AnotherVersionIsRefusedWithAClearLine) {
  int port = next_port();
  ps_.push_back(lobby_host(port));
  wait_listening();
  {
    Peer peer(port);
    ASSERT_EQ(peer.wait(machine::net::Event::Connected, 5).kind, machine::net::Event::Connected);
    peer.send(hello("0.9"));
    net::Packet p;
    ASSERT_TRUE(peer.next(&p, 5));
    EXPECT_EQ(p.type, net::Type::Refuse);
    EXPECT_EQ(p.code, uint8_t(net::Refusal::Version));
  }
  {
    // A packet of another protocol version: the host answers in its own, so that the
    // other side can tell what went wrong.
    Peer peer(port);
    ASSERT_EQ(peer.wait(machine::net::Event::Connected, 5).kind, machine::net::Event::Connected);
    std::vector<uint8_t> b = net::write_packet(hello(KVOR_VERSION));
    b[2] = net::kProtocolVersion + 1;
    machine::net::send(0, b, true);
    net::Packet p;
    ASSERT_TRUE(peer.next(&p, 5));
    EXPECT_EQ(p.type, net::Type::Refuse);
    EXPECT_EQ(p.code, uint8_t(net::Refusal::Version));
  }
  // A game process joining a host of another protocol version says so and stops.
  std::string error;
  int other = next_port();
  ASSERT_TRUE(machine::net::host(uint16_t(other), 2, &error)) << error;
  Process joiner = spawn(game_dir(false, 2), "wait 60\n", {"--join", "127.0.0.1:" + std::to_string(other)});
  ps_.push_back(joiner);
  auto until = Clock::now() + std::chrono::seconds(10);
  bool answered = false;
  while (Clock::now() < until && !log_has(ps_.back(), "# end")) {
    machine::net::Event e = machine::net::poll(10);
    if (e.kind == machine::net::Event::Received && !answered) {
      net::Packet welcome;
      welcome.type = net::Type::Welcome;
      welcome.code = 1;
      std::vector<uint8_t> b = net::write_packet(welcome);
      b[2] = net::kProtocolVersion + 1;
      machine::net::send(e.peer, b, true);
      answered = true;
    }
  }
  machine::net::close();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(log_has(ps_.back(), "# Eri versio kuin is\x84nn\x84ll\x84\n"));
  EXPECT_TRUE(log_has(ps_.back(), "# end"));
}

TEST_F(OnlineTest, GarbageAtTheHostIsDroppedAndCounted) {
  int port = next_port();
  ps_.push_back(lobby_host(port));
  wait_listening();
  Peer peer(port);
  ASSERT_EQ(peer.wait(machine::net::Event::Connected, 5).kind, machine::net::Event::Connected);
  uint32_t r = 99;
  auto next = [&r]() {
    r ^= r << 13, r ^= r >> 17, r ^= r << 5;
    return r;
  };
  // Before its hello and after it: noise behind the right header, mutated packets, and
  // well-formed packets that a joiner has no business sending.
  auto noise = [&](int count) {
    for (int i = 0; i < count; ++i) {
      std::vector<uint8_t> b = {'K', 'V', net::kProtocolVersion, uint8_t(next() % 14)};
      for (uint32_t n = next() % 200; n > 0; --n) b.push_back(uint8_t(next()));
      machine::net::send(0, b, (i & 1) == 0);
      if (i % 50 == 0) machine::net::poll(1);
    }
  };
  noise(500);
  peer.send(hello(KVOR_VERSION));
  net::Packet p;
  ASSERT_TRUE(peer.next(&p, 5, {}));
  EXPECT_EQ(p.type, net::Type::Welcome);
  noise(1500);
  net::Packet fake;
  fake.type = net::Type::Start;  // only the host starts
  peer.send(fake);
  fake = {};
  fake.type = net::Type::Leave;  // in the name of another machine
  fake.code = 2;
  fake.reason = uint8_t(net::Reason::Quit);
  peer.send(fake);
  // Still answering: a choice of player comes back as a lobby.
  net::Packet choose;
  choose.type = net::Type::Choose;
  choose.drives[0] = 2;
  peer.send(choose);
  bool lobby = false;
  while (peer.next(&p, 5, {net::Type::Settings, net::Type::MapFile}))
    if (p.type == net::Type::Lobby && p.drives[1] == 2) {
      lobby = true;
      break;
    }
  EXPECT_TRUE(lobby) << "the host stopped answering";
  machine::net::close();
  stop(ps_[0]);
  EXPECT_TRUE(WIFEXITED(ps_[0].status) && WEXITSTATUS(ps_[0].status) == 0) << ps_[0].status;
  Log l = read_log(ps_[0].log);
  std::printf("bad packets counted: %lld\n", l.figures["bad"]);
  EXPECT_GT(l.figures["bad"], 1000);
}

TEST_F(OnlineTest, AFullGameAndANobodyThereEndWithALine) {
  int port = next_port();
  ps_.push_back(lobby_host(port));
  wait_listening();
  for (int i = 1; i < 3; ++i)
    ps_.push_back(spawn(game_dir(false, 2), "wait 60\n", {"--join", "127.0.0.1:" + std::to_string(port)}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  {
    Peer peer(port);
    ASSERT_EQ(peer.wait(machine::net::Event::Connected, 5).kind, machine::net::Event::Connected);
    net::Packet p;
    ASSERT_TRUE(peer.next(&p, 5));
    EXPECT_EQ(p.type, net::Type::Refuse);
    EXPECT_EQ(p.code, uint8_t(net::Refusal::Full));
  }
  // Nobody listens on this port: the joiner gives up with a line, it does not hang.
  int empty = next_port();
  ps_.push_back(spawn(game_dir(false, 2), "wait 60\n", {"--join", "127.0.0.1:" + std::to_string(empty)}));
  auto until = Clock::now() + std::chrono::seconds(12);
  while (Clock::now() < until && !log_has(ps_.back(), "# end"))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(log_has(ps_.back(), "ei onnistunut\n"));
  EXPECT_TRUE(log_has(ps_.back(), "# end"));
}

// A session that went online keeps no tape, which could not play without the packets;
// with no battle there is no online game to keep either.
TEST_F(OnlineTest, ALobbyLeftKeepsNoReplay) {
  int port = next_port();
  std::string dir = game_dir(true, 2);
  ps_.push_back(
      spawn(dir, "wait 1\ntap 1\nwait 1\n", {"--host", std::to_string(port), "--record", dir + "/rec.kvr"}));
  auto until = Clock::now() + std::chrono::seconds(10);
  bool ended = false;
  while (!ended && Clock::now() < until) {
    ended = waitpid(ps_[0].pid, &ps_[0].status, WNOHANG) == ps_[0].pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(ended) << "the host did not end with its script";
  ps_[0].pid = -1;
  EXPECT_TRUE(WIFEXITED(ps_[0].status) && WEXITSTATUS(ps_[0].status) == 0) << ps_[0].status;
  EXPECT_TRUE(log_has(ps_[0], "# end"));
  EXPECT_FALSE(fs::exists(dir + "/rec.kvr"));
  EXPECT_FALSE(fs::exists(dir + "/last-online.kvr"));
  EXPECT_FALSE(fs::exists(dir + "/last.kvr"));
}

// Nobody needs to say anything in the lobby: a long quiet there is no silence of a
// peer once the game starts.
TEST_F(OnlineTest, ALongQuietLobbyIsNoSilence) {
  int port = next_port();
  ps_.push_back(spawn(game_dir(true, 2), "wait 60\n", {"--host", std::to_string(port), "--net-start", "3"}));
  wait_listening();
  ps_.push_back(spawn(game_dir(false, 2), "wait 60\n", {"--join", "127.0.0.1:" + std::to_string(port)}));
  std::this_thread::sleep_for(std::chrono::milliseconds(6500));
  ps_.push_back(spawn(game_dir(false, 2), "wait 60\n", {"--join", "127.0.0.1:" + std::to_string(port)}));
  auto until = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < until && read_log(ps_[0].log).inputs.size() < 300)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(read_log(ps_[0].log).inputs.size(), 300u);
  for (int i = 0; i < 3; ++i)
    for (const std::string& n : read_log(ps_[size_t(i)].log).notes)
      ADD_FAILURE() << "machine " << i + 1 << ": " << n;
}

}  // namespace

namespace {

// A joiner whose world hash differs: the host stops the game with the frame, and tells.
TEST_F(OnlineTest, AHashMismatchStopsTheGameSayingTheFrame) {
  int port = next_port();
  ps_.push_back(spawn(game_dir(true, 2), "wait 60\n", {"--host", std::to_string(port), "--net-start", "2"}));
  wait_listening();
  Peer peer(port);
  ASSERT_EQ(peer.wait(machine::net::Event::Connected, 5).kind, machine::net::Event::Connected);
  peer.send(hello(KVOR_VERSION));
  net::Packet p;
  uint8_t mine = 0;
  while (peer.next(&p, 5))
    if (p.type == net::Type::Start) {
      mine = p.drives[1];
      break;
    }
  ASSERT_NE(mine, 0) << "no start";
  int player = mine == 2 ? 1 : 2;
  // Standing still for the first 70 frames, then a hash that cannot be the host's.
  net::Packet in;
  in.type = net::Type::Inputs;
  in.frame = 70;
  in.blocks = 1;
  in.block[0].player = uint8_t(player);
  for (int32_t start = 0; start < 70; start += 35) {
    in.block[0].start = start;
    in.block[0].count = 35;
    peer.send(in);
  }
  net::Packet hash;
  hash.type = net::Type::Hash;
  hash.frame = 34;
  hash.hash = 0x0123456789ABCDEFull;
  peer.send(hash);
  bool told = false;
  while (peer.next(&p, 5, {net::Type::Inputs, net::Type::Hash, net::Type::Pause}))
    if (p.type == net::Type::Leave && p.reason == uint8_t(net::Reason::OutOfStep)) {
      EXPECT_EQ(p.frame, 34);
      told = true;
      break;
    }
  EXPECT_TRUE(told);
  auto until = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < until && !log_has(ps_[0], "# end"))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(log_has(ps_[0], "# Pelit erosivat ruudulla 34\n"));
  // The host keeps the game that went out of step: its own world, in step with itself.
  stop(ps_[0]);
  Replay kept = read_replay_file(ps_[0].dir + "/last-online.kvr");
  ASSERT_TRUE(kept.online);
  EXPECT_GE(kept.game.frames.size(), 35u);
  std::string out, err;
  EXPECT_EQ(timedemo(ps_[0].dir, ps_[0].dir + "/last-online.kvr", &out, &err), 0) << err;
}

}  // namespace
