// Program entry: start-up, the title, the main menu loop and shutdown.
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
#include "flow/config.h"
#include "flow/extra_settings.h"
#include "flow/flow.h"
#include "flow/options.h"
#include "flow/random.h"
#include "flow/round_screens.h"
#include "flow/services.h"
#include "machine.h"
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
        std::fprintf(stderr, "kvor: --bots needs two or three levels (helppo, normaali, vaikea, mestari), not '%s'\n",
                     args.value("--bots").c_str());
        return 2;
      }
      setup.level[count++] = level;
    }
    if (count < 2) {
      std::fprintf(stderr, "kvor: --bots needs two or three levels, not '%s'\n", args.value("--bots").c_str());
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
  if (SaveSettings == 1) {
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
  // An 8-bit count, as the original kept it: 256 map files count as 0.
  size_t found = machine::find_files("maps\\*.map").size();
  for (size_t i = 0; i < found; ++i) MAPS = uint8_t(MAPS + 1);
  player1.numero = 1;
  player2.numero = 2;
  player3.numero = 3;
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
  fadein(palette, 0);
}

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
  std::vector<char*> rest;
  for (std::string& a : args.rest) rest.push_back(a.data());
  bool headless = false;
  for (const std::string& a : args.rest) headless |= a == "--headless";
  if (args.has("--match") && !headless) {
    std::fprintf(stderr, "kvor: --match needs --headless\n");
    return 2;
  }
  int status = 0;
  if (!machine::start(int(rest.size()), rest.data(), &status)) return status;
  if (args.has("--match")) {
    try {
      status = run_match(args);
    } catch (const machine::WindowClosed&) {
      status = 1;  // a stop signal
    }
    machine::stop();
    return status;
  }
  report_missing_data();
  try {
    setsystem();
    logo();
    drawmain();
    resetmouse();
    mouseon();
    loadcfg();
    load_extra_settings();
    main_menu();
  } catch (const machine::WindowClosed&) {
    // Closing the window leaves from any screen the way Esc leaves the main menu.
  }
  shutdown();
  machine::stop();
  return 0;
}
