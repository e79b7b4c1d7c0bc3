// Online play: resimulating 8 frames of a busy three-player battle, and one minute of
// play by three game processes through a lossy, delayed relay on the loopback.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "headless.h"
#include "net/rollback.h"
#include "state.h"
#include "udp_relay.h"
#include "virtual/virtual.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller goes on to start anything that reads it.
void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened yields an empty string, which figures turns into an empty set of
// results.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Three tanks firing among 35 walls and 20 mines, in a scratch game directory with
// solid pictures, every tank's 50 projectiles in flight.
World busy;

// Google Benchmark may call a benchmark function several times while it settles on an iteration
// count; the static flag makes the directory, the files and the busy world only once per program.
void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/kvor-bench-XXXXXX";
  // The paths below are relative, so the change of directory has to come before the first of them
  // is written.
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  mkdir("gfx", 0755);
  mkdir("maps", 0755);
  write("gfx/tausta.gfx", std::string(3 * 64000, char(11)));
  write("gfx/tankki.gfx", std::string(9600, char(100)) + std::string(9600, char(101)) + std::string(9600, char(102)));
  write("gfx/tykki.gfx", std::string(6144, char(50)));
  write("gfx/objektit.gfx", std::string(400, char(77)));
  std::string map = "KVOR 1.0 MAP\r\nPLAYER1\r\n20\r\n20\r\nPLAYER2\r\n280\r\n20\r\nPLAYER3\r\n150\r\n140\r\nWALLS\r\n35\r\n";
  // Seven columns by five rows of small walls: i = 34 gives x = 10 + 6 * 44 = 274 and y = 40 + 4 *
  // 26 = 144, a wall from 274, 144 to 286, 148.
  for (int i = 0; i < 35; ++i) {
    int x = 10 + (i % 7) * 44, y = 40 + (i / 7) * 26;
    map += "WALL\r\n" + std::to_string(x) + "\r\n" + std::to_string(y) + "\r\n" + std::to_string(x + 12) + "\r\n" +
           std::to_string(y + 4) + "\r\n";
  }
  map += "MINES\r\n20\r\nEND\r\n";
  write("maps/load.map", map);

  headless::start();
  reset_state();
  virseg = segment_of(virtscr);
  taustaseg = segment_of(tausta);
  player1.numero = 1, player2.numero = 2, player3.numero = 3;
  Maxammo = 50, Bulletspeed = 3, Maxrange = 1000, Kimmotus = 1, Suicide = 1;
  Player3 = 1, Usemine = 1, Usebush = 1, Showrefresh = 1, MAPS = 1;
  for (int k = 0; k < 3; ++k) Energia[k] = 30000;
  uusipeli();
  Tank* tanks[3] = {&player1, &player2, &player3};
  // Each tank's slots fan out over the 24 directions and wrap round: slot 23 flies in direction
  // 23, slot 24 in direction 0 again.
  for (Tank* t : tanks)
    for (int i = 0; i < MAXAMMO; ++i) t->ammus[i].create(t->x, t->y, int16_t(i % 24), 0, t->numero);
  explotion.create(160, 110, 0, 0);
  // The copy is taken last, once the projectiles and the explosion are in place, since every
  // iteration starts from it.
  busy = world;
}

// The remote players' controls arrive 8 frames late and differ from the prediction:
// the 8 frames are run again from the saved world, then the next one runs.
void BM_resimulate_8_frames(benchmark::State& state) {
  setup();
  const uint8_t turning[8] = {controls::kLeft | controls::kFire, controls::kLeft, controls::kFire, 0,
                              controls::kRight,                  controls::kForward, controls::kFire, 0};
  int64_t resimulated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The world is put back before the new Rollback is made, so each iteration starts at frame 0
    // with the same load and no inputs left from the one before.
    world = busy;
    net::Rollback rb(1, 7);
    uint8_t held[3] = {controls::kFire, 0, 0};
    // These steps run untimed, with nothing received from players 1 and 2, and leave eight frames
    // to be corrected.
    for (int f = 0; f < 8; ++f) {
      rb.local_controls(held);
      rb.step();
    }
    // Both late batches start at frame 0 and cover all eight frames. They are handed over while
    // the clock is stopped, so the timed part is the step alone.
    rb.receive(1, 0, turning, 8);
    rb.receive(2, 0, turning, 8);
    rb.local_controls(held);
    state.ResumeTiming();
    rb.step();  // 8 frames again and the ninth
    benchmark::ClobberMemory();
    state.PauseTiming();
    // Each iteration has its own Rollback, so its total is added up here; the counter below then
    // reads 8 when every step runs all eight frames again.
    resimulated += rb.stats().resimulated;
    // The clock must be running when the iteration ends, because the next one opens by pausing it.
    state.ResumeTiming();
  }
  state.counters["resimulated_per_step"] = double(resimulated) / double(state.iterations());
}
BENCHMARK(BM_resimulate_8_frames)->Unit(benchmark::kMillisecond);

// ---- A minute online ----------------------------------------------------------------

struct Process {
  pid_t pid = -1;
  std::string dir;
};

// The arguments are put together before the fork; the child only enters its directory, silences
// its output and becomes the game. The parent returns at once with the pid, which the caller must
// signal and wait for.
Process spawn(const std::string& dir, const std::vector<std::string>& net_args) {
  Process p{-1, dir};
  std::vector<std::string> args = {dir + "/kvor", "--headless", "--script", dir + "/play.script", "--net-log",
                                   dir + "/net.log"};
  args.insert(args.end(), net_args.begin(), net_args.end());
  p.pid = fork();
  if (p.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit leaves without running the exit handlers or flushing the
    // buffers inherited from the benchmark.
    _exit(127);
  }
  return p;
}

// Collects name and value pairs from the lines that start with "# frames". Dropping the first two
// characters makes "frames" itself the first name, so "# frames 4200 stalls 3" gives frames = 4200
// and stalls = 3. A later line overwrites equal names, and a name that never appears reads as 0
// through operator[].
std::map<std::string, double> figures(const std::string& log) {
  std::map<std::string, double> f;
  std::istringstream in(read(log));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("# frames", 0) == 0) {
      std::istringstream h(line.substr(2));
      std::string name;
      double v;
      while (h >> name >> v) f[name] = v;
    }
  return f;
}

// Endless rounds with the shipped maps, people at the keys in a rhythm each, for a
// minute of battle through 100 ms each way, 20 ms jitter and 5 % loss.
void BM_online_minute_through_relay(benchmark::State& state) {
  for (auto _ : state) {
    std::string dirs[3];
    char tmpl[] = "/tmp/kvor-bench-net-XXXXXX";
    std::string top = mkdtemp(tmpl);
    for (int i = 0; i < 3; ++i) {
      dirs[i] = top + "/m" + std::to_string(i + 1);
      fs::copy(KVOR_GAME_DIR, dirs[i], fs::copy_options::recursive);
      fs::remove(dirs[i] + "/kvor.cfg");
      std::string s = "wait 0.5\n";
      static const int fire[3] = {0x1D, 0x38, 0x32}, left[3] = {0x4B, 0x1F, 0x25}, fwd[3] = {0x48, 0x12, 0x18};
      // The host's script works key set 0; both joining machines work sets 1 and 2.
      std::vector<int> ps = i == 0 ? std::vector<int>{0} : std::vector<int>{1, 2};
      // The waits alone come to 0.7 s a turn, 63 s over 90 turns, so the keys stay busy for as
      // long as the processes are left running.
      for (int t = 0; t < 90; ++t) {
        for (int p : ps) {
          s += "down " + std::to_string(fwd[p]) + "\n";
          // Fire goes down every other turn, and t, p and i together shift the turn: on the second
          // machine set 1 fires on even turns and set 2 on odd ones.
          if ((t + p + i) % 2 == 0) s += "down " + std::to_string(fire[p]) + "\n";
          s += "tap " + std::to_string(left[p]) + " " + std::to_string(0.1 + 0.1 * ((t + i) % 3)) + "\n";
        }
        s += "wait 0.4\nclick 160 160\n";
        for (int p : ps) s += "up " + std::to_string(fwd[p]) + "\nup " + std::to_string(fire[p]) + "\n";
        s += "wait 0.3\n";
      }
      write(dirs[i] + "/play.script", s);
    }
    // Endless rounds, three players, the shipped settings otherwise.
    set_default_settings();
    // These settings are changed here only to be turned into bytes for the host's kvor.cfg; the
    // joining machines start without one.
    Player3 = 1, SaveSettings = 0;
    uint8_t bytes[kConfigBytes];
    settings_to_bytes(bytes);
    write(dirs[0] + "/kvor.cfg", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    // The process id picks the port, 26000 to 26999, and the relay listens on the next: pid 12345
    // gives 26345 and 26346.
    int port = 26000 + getpid() % 1000, relay_port = port + 1;
    test::Relay relay(relay_port, port, 100, 20, 5);
    std::vector<Process> ps;
    ps.push_back(spawn(dirs[0], {"--host", std::to_string(port), "--net-start", "3"}));
    // The joiners are given the relay's port, not the host's, so their traffic takes the delay and
    // loss.
    for (int i = 1; i < 3; ++i) ps.push_back(spawn(dirs[i], {"--join", "127.0.0.1:" + std::to_string(relay_port)}));
    std::this_thread::sleep_for(std::chrono::seconds(63));
    // All three are signalled before any is waited for, so none plays on while another shuts down.
    // The logs are read only after every process has ended.
    for (Process& p : ps) kill(p.pid, SIGTERM);
    for (Process& p : ps) waitpid(p.pid, nullptr, 0);
    for (int i = 0; i < 3; ++i) {
      auto f = figures(dirs[i] + "/net.log");
      std::string m = "m" + std::to_string(i + 1) + "_";
      // Bytes over milliseconds, times 1000: 120000 bytes in 60000 ms is 2000 a second. A log
      // without battle time gives 0 instead of a division by zero.
      state.counters[m + "bytes_per_s"] = f["battle_ms"] > 0 ? f["battle_sent"] * 1000 / f["battle_ms"] : 0;
      state.counters[m + "longest_frame_ms"] = f["longest"];
      state.counters[m + "frames"] = f["frames"];
      state.counters[m + "rollbacks"] = f["rollbacks"];
      state.counters[m + "resimulated"] = f["resimulated"];
      state.counters[m + "stalls"] = f["stalls"];
      state.counters[m + "battle_s"] = f["battle_ms"] / 1000;
    }
    state.counters["relay_dropped"] = double(relay.dropped());
    state.counters["relay_passed"] = double(relay.passed());
    fs::remove_all(top);
  }
}
// The benchmark mostly sleeps and uses little processor time of its own, so without a fixed count
// the library would repeat the minute to fill its minimum time.
BENCHMARK(BM_online_minute_through_relay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
