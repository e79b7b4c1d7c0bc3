// Program entry: start-up, the title, the main menu loop and shutdown.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "bots/bot.h"
#include "bots/match.h"
#include "bots/players.h"
#include "editor/editor.h"
#include "editor/mapcheck.h"
#include "flow/config.h"
#include "flow/extra_settings.h"
#include "flow/flow.h"
#include "flow/options.h"
#include "flow/random.h"
#include "flow/round_screens.h"
#include "flow/services.h"
#include "machine.h"
#include "net/net_screen.h"
#include "net/online_replay.h"
#include "net/session.h"
#include "replay/replay.h"
#include "setup/asetukset.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

// The game itself stays silent about missing files; this one line on stderr is ours,
// so that a broken installation is not mistaken for a black screen.
void report_missing_data() {
  static const char* const files[] = {
      "system.fnt",        "logo.pal",         "menu.pal",          "kvor.pal",
      "gfx\\logomenu.gfx", "gfx\\tausta.gfx",  "gfx\\objektit.gfx", "gfx\\tankki.gfx",
      "gfx\\tykki.gfx",    "gfx\\asetuks.gfx", "gfx\\asettank.gfx",
  };
  std::string missing;
  for (const char* name : files) {
    if (std::FILE* f = machine::open_file(name, "rb")) {
      std::fclose(f);
      continue;
    }
    std::string path = name;
    for (char& c : path)
      if (c == '\\') c = '/';
    missing += (missing.empty() ? "" : ", ") + path;
  }
  if (!missing.empty())
    std::fprintf(stderr, "kvor: data files not found, going on without them: %s\n", missing.c_str());
}

void main_menu() {
  for (;;) {
    // One reading of the mouse serves all four tests of a pass.
    int x = mousex();
    int y = mousey();
    unsigned char button = mousebutton();

    if (x > 87 && x < 231 && y > 137 && button == 1) {
      about();
      mouseoff();
      drawmain();
      mouseon();
    }
    if (key[1] != 0 || (x > 126 && x < 188 && y > 106 && y < 129 && button == 1)) break;
    if (key[0x3B] != 0 || (x > 116 && x < 193 && y > 44 && y < 64 && button == 1)) {
      mouseoff();
      player1.voitot = 0;
      player2.voitot = 0;
      player3.voitot = 0;
      fadeout(0);
      uusipeli();
      bots::begin_game();
      peli();
      bots::end_game();
      drawmain();
      mouseon();
    }
    if (key[0x3C] != 0 || (x > 109 && x < 199 && y > 73 && y < 92 && button == 1)) {
      mouseoff();
      asetukset();
      drawmain();
      mouseon();
    }
    // Not in the picture: a button of our own to its right, clear of the four areas. Its
    // key is read without a poll of its own, so the pass polls as often as it always did.
    if (key.raw(kNetKey) != 0 ||
        (x >= kNetButtonX1 && x <= kNetButtonX2 && y >= kNetButtonY1 && y <= kNetButtonY2 && button == 1)) {
      mouseoff();
      net_screen();
      drawmain();
      mouseon();
    }
  }
}

// A level by name or by number 1-4, or -1.
int level_named(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (int l = 0; l < bots::kLevels; ++l) {
    std::string name = bots::kLevelNames[l];
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (s == name || s == std::to_string(l + 1)) return l;
  }
  return -1;
}

// --match: rounds of computers on the shipped maps, nothing drawn, one line per player.
int run_match(const ProgramArgs& args) {
  char* end = nullptr;
  const std::string& n = args.value("--match");
  long rounds = std::strtol(n.c_str(), &end, 10);
  if (n.empty() || *end != '\0' || rounds < 1 || rounds > 100000) {
    std::fprintf(stderr, "kvor: --match needs a number of rounds 1-100000, not '%s'\n", n.c_str());
    return 2;
  }
  virseg = segment_of(virtscr);
  taustaseg = segment_of(tausta);
  randomize();
  size_t found = machine::find_files("maps\\*.map").size();
  for (size_t i = 0; i < found; ++i) MAPS = uint8_t(MAPS + 1);
  player1.numero = 1, player2.numero = 2, player3.numero = 3;
  loadcfg();
  load_extra_settings();

  bots::MatchSetup setup;
  setup.rounds = int(rounds);
  setup.seed = machine::random_seed();
  setup.players = Player3 == 1 ? 3 : 2;
  for (int p = 0; p < 3; ++p) setup.level[p] = ComputerLevel[p];
  if (args.has("--bots")) {
    std::string list = args.value("--bots") + ",";
    int count = 0;
    for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
      int level = level_named(list.substr(at, comma - at));
      if (level < 0 || count == 3) {
        std::fprintf(stderr,
                     "kvor: --bots needs two or three levels (helppo, normaali, vaikea, mestari), not '%s'\n",
                     args.value("--bots").c_str());
        return 2;
      }
      setup.level[count++] = level;
    }
    if (count < 2) {
      std::fprintf(stderr, "kvor: --bots needs two or three levels, not '%s'\n",
                   args.value("--bots").c_str());
      return 2;
    }
    setup.players = count;
  }
  bots::MatchResult r = bots::play_match(setup);
  for (int p = 0; p < setup.players; ++p) {
    double percent = r.shots[p] > 0 ? 100.0 * r.hits[p] / r.shots[p] : 0.0;
    std::printf("Pelaaja %d (%s): voitot %d, laukaukset %d, osumaprosentti %.1f\n", p + 1,
                bots::kLevelNames[setup.level[p]], r.wins[p], r.shots[p], percent);
  }
  return 0;
}

void shutdown() {
  try {
    fadeout(0);
  } catch (const machine::WindowClosed&) {
    // Closed while the exit fades out: the fade ends at once and the exit goes on.
    fadeout(0);
  }
  text();
  remove_services();
  // A playback writes nothing of the user's.
  if (SaveSettings == 1 && !machine::playing_back()) {
    save_extra_settings();  // beside kvor.cfg; the one line speaks for kvor.cfg as always
    if (savecfg() == 1)
      machine::console_write("Asetukset tallennettu KVOR.CFG-tiedostoon\n\n");
    else
      machine::console_write("Virhe: Asetuksia ei pystytty tallentamaan\n\n");
  }
}

}  // namespace

void setsystem() {
  grafx();
  install_services();
  virseg = segment_of(virtscr);
  taustaseg = segment_of(tausta);
  setsystem("system.fnt", virseg);
  sysfont.vali = 1;
  randomize();
  countmaps();
  player1.numero = 1;
  player2.numero = 2;
  player3.numero = 3;
}

void countmaps() {
  // An 8-bit count, as the original kept it: 256 map files count as 0.
  size_t found = machine::find_files("maps\\*.map").size();
  MAPS = 0;
  for (size_t i = 0; i < found; ++i) MAPS = uint8_t(MAPS + 1);
}

void logo() {
  loadpalette("logo.pal", palette);
  setpalette(palette);
  loadraw("gfx\\logomenu.gfx", tausta, 0, 64000);
  viewraw(0, 0, 200, 320, tausta, SCREEN);
  while (key[0x39] == 0) {
  }
  fadeout(0);
}

void drawmain() {
  loadpalette("menu.pal", palette);
  loadraw("gfx\\logomenu.gfx", virtscr, 64000, 64000);
  draw(virseg);
  draw_net_button();
  fadein(palette, 0);
}

namespace {

// The program from the title, or the map editor, to the closing message, on whatever
// machine was started.
void session(const ProgramArgs& args, const net::SessionOptions* online) {
  report_missing_data();
  try {
    setsystem();
    if (online != nullptr) {
      // Straight into the online game's lobby; the menu follows when it is over.
      resetmouse();
      loadcfg();
      load_extra_settings();
      net::play_online(*online);
      drawmain();
      mouseon();
      main_menu();
    } else if (args.has("--edit")) {
      resetmouse();
      loadcfg();
      load_extra_settings();
      kenttaeditori(machine::argument_path(args.value("--edit")));
    } else {
      logo();
      drawmain();
      resetmouse();
      mouseon();
      loadcfg();
      load_extra_settings();
      main_menu();
    }
  } catch (const machine::WindowClosed&) {
    // Closing the window leaves from any screen the way Esc leaves the main menu.
  }
  shutdown();
}

// --check-map and --render-map: no window, no title, the settings read for the tanks.
int map_tool(const ProgramArgs& args) {
  report_missing_data();
  setsystem();
  loadcfg();
  int status = 0;
  if (args.has("--check-map"))
    status = check_maps(args.given.at("--check-map"));
  else
    status = render_map(args.given.at("--render-map")[0], args.given.at("--render-map")[1],
                        machine::random_seed());
  text();
  remove_services();
  return status;
}

// An online game's replay: no tape to play, the battle runs from its controls.
int play_online_replay(const std::string& path, const Replay& r, bool window) {
  std::vector<std::string> args = {"kvor"};
  if (!window) args.push_back("--headless");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  int status = 0;
  if (!machine::start(int(argv.size()), argv.data(), &status)) return status;
  if (!window) machine::keep_open();
  double started = machine::wall_seconds();
  net::ReplayResult res = net::play_online_game(r.game, window);
  double seconds = machine::wall_seconds() - started;
  text();
  remove_services();
  machine::stop();
  if (res.lost >= 0 && !res.left) {
    std::fprintf(stderr, "kvor: %s: replay went out of step at frame %lld\n", path.c_str(),
                 (long long)res.lost);
    return 2;
  }
  if (!window)
    std::printf("%lld frames, %.3f s, %.0f frames per second\n", (long long)res.frames, seconds,
                seconds > 0 ? double(res.frames) / seconds : 0.0);
  return 0;
}

// --play and --timedemo: the session the replay holds, on a machine that plays it back.
int play_replay(const std::string& path, bool window) {
  Replay r;
  std::string why = replay::read_replay(path, &r);
  if (!why.empty()) {
    std::fprintf(stderr, "kvor: %s: %s\n", path.c_str(), why.c_str());
    return 2;
  }
  if (r.online) return play_online_replay(path, r, window);
  std::string error;
  if (!machine::start_playback(&r.tape, replay::kept_file, window, &error)) {
    std::fprintf(stderr, "kvor: %s\n", error.c_str());
    return 1;
  }
  replay::begin_playback(&r);
  double started = machine::wall_seconds();
  session(ProgramArgs{}, nullptr);
  double seconds = machine::wall_seconds() - started;
  machine::stop();
  int64_t lost = replay::out_of_step_frame();
  uint64_t frames = replay::frames();
  bool left = machine::playback_end() == machine::PlaybackEnd::kLeft;
  replay::end_session();
  if (lost >= 0 && !left) {
    std::fprintf(stderr, "kvor: %s: replay went out of step at frame %lld\n", path.c_str(), (long long)lost);
    return 2;
  }
  if (!window)
    std::printf("%llu frames, %.3f s, %.0f frames per second\n", (unsigned long long)frames, seconds,
                seconds > 0 ? double(frames) / seconds : 0.0);
  return 0;
}

}  // namespace

int kvor_main(int argc, char** argv) {
  ProgramArgs args;
  if (!parse_program_args(argc, argv, &args)) return 2;
  if (args.has("--help")) {
    print_help();
    return 0;
  }
  if (args.has("--version")) {
    std::printf("kvor %s\n", KVOR_VERSION);
    return 0;
  }
  int modes = int(args.has("--record")) + int(args.has("--play")) + int(args.has("--timedemo"));
  if (modes > 1) {
    std::fprintf(stderr, "kvor: --record, --play and --timedemo go one at a time\n");
    return 2;
  }
  if ((args.has("--play") || args.has("--timedemo")) && args.rest.size() > 1) {
    std::fprintf(stderr, "kvor: a replay brings its own machine; '%s' does not go with it\n",
                 args.rest[1].c_str());
    return 2;
  }
  if (args.has("--play")) return play_replay(args.value("--play"), true);
  if (args.has("--timedemo")) return play_replay(args.value("--timedemo"), false);

  net::SessionOptions net_options;
  bool online = args.has("--host") || args.has("--join");
  if (args.has("--join")) {
    net_options.host = false;
    if (!net::parse_address(args.value("--join"), false, &net_options.address, &net_options.port)) {
      std::fprintf(stderr, "kvor: --join needs HOST or HOST:PORT, not %s\n", args.value("--join").c_str());
      return 2;
    }
  } else if (args.has("--host") && !args.given.at("--host").empty()) {
    std::string unused;
    if (!net::parse_address(args.value("--host"), true, &unused, &net_options.port)) {
      std::fprintf(stderr, "kvor: --host needs a port 1-65535, not %s\n", args.value("--host").c_str());
      return 2;
    }
  }
  if (args.has("--record")) net::set_record_path(machine::argument_path(args.value("--record")));
  if (online && args.has("--bots")) {
    // Online: the levels of the players this machine drives; "-" a person. One level
    // stands for all three.
    std::string list = args.value("--bots") + ",";
    int count = 0;
    for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
      std::string item = list.substr(at, comma - at);
      int level = item == "-" ? -1 : level_named(item);
      if ((level < 0 && item != "-") || count == 3) {
        std::fprintf(stderr,
                     "kvor: --bots online needs one to three levels (helppo, normaali, vaikea, mestari, - "
                     "for a person), not '%s'\n",
                     args.value("--bots").c_str());
        return 2;
      }
      net_options.computer[count++] = int8_t(level);
    }
    if (count == 1) net_options.computer[1] = net_options.computer[2] = net_options.computer[0];
  }
  if (args.has("--net-log")) net_options.log_path = machine::argument_path(args.value("--net-log"));
  if (args.has("--net-start")) {
    const std::string& n = args.value("--net-start");
    if (n != "2" && n != "3") {
      std::fprintf(stderr, "kvor: --net-start needs 2 or 3, not %s\n", n.c_str());
      return 2;
    }
    net_options.start_with = n[0] - '0';
  }

  bool tool = args.has("--check-map") || args.has("--render-map");
  // The map tools need no window: they run on the headless machine.
  if (tool && std::find(args.rest.begin(), args.rest.end(), "--headless") == args.rest.end())
    args.rest.push_back("--headless");
  bool windowed = std::find(args.rest.begin(), args.rest.end(), "--headless") == args.rest.end();
  std::vector<char*> rest;
  for (std::string& a : args.rest) rest.push_back(a.data());
  if (args.has("--match") && windowed) {
    std::fprintf(stderr, "kvor: --match needs --headless\n");
    return 2;
  }
  int status = 0;
  if (!machine::start(int(rest.size()), rest.data(), &status)) return status;
  if (tool) {
    status = map_tool(args);
    machine::stop();
    return status;
  }
  if (args.has("--match")) {
    try {
      status = run_match(args);
    } catch (const machine::WindowClosed&) {
      status = 1;  // a stop signal
    }
    machine::stop();
    return status;
  }
  std::string record = args.has("--record") ? machine::argument_path(args.value("--record")) : "";
  // The window as it was left: no part of the game, so read before the recording starts.
  if (windowed) load_display_prefs();
  // Every session is recorded, so that a game played in the window is kept as the last replay.
  replay::begin_recording();
  session(args, online ? &net_options : nullptr);
  Replay r = replay::end_recording();
  if (windowed) save_display_prefs();
  // After an online game the tape cannot play: that game wrote its own replay instead.
  bool playable = replay::tape_playable();
  if (playable && !record.empty() && !replay::write_replay(record, r)) {
    std::fprintf(stderr, "kvor: %s: the replay cannot be written\n", record.c_str());
    status = 2;
  }
  if (playable && windowed && r.frames > 0) replay::write_replay(machine::user_path("last.kvr"), r);
  machine::stop();
  return status;
}
