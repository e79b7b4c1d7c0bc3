// Program entry: start-up, the title, the main menu loop and shutdown.
#include <cstdio>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/flow.h"
#include "flow/options.h"
#include "flow/random.h"
#include "flow/round_screens.h"
#include "flow/services.h"
#include "machine.h"
#include "net/net_screen.h"
#include "net/session.h"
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
      peli();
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
    if (key.raw(kNetKey) != 0 || (x >= kNetButtonX1 && x <= kNetButtonX2 && y >= kNetButtonY1 && y <= kNetButtonY2 &&
                              button == 1)) {
      mouseoff();
      net_screen();
      drawmain();
      mouseon();
    }
  }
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
  draw_net_button();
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
  bool online = args.has("--host") || args.has("--join");
  net::SessionOptions net_options;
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
  if (args.has("--net-log")) net_options.log_path = args.value("--net-log");
  if (args.has("--net-start")) {
    const std::string& n = args.value("--net-start");
    if (n != "2" && n != "3") {
      std::fprintf(stderr, "kvor: --net-start needs 2 or 3, not %s\n", n.c_str());
      return 2;
    }
    net_options.start_with = n[0] - '0';
  }
  std::vector<char*> rest;
  for (std::string& a : args.rest) rest.push_back(a.data());
  int status = 0;
  if (!machine::start(int(rest.size()), rest.data(), &status)) return status;
  report_missing_data();
  try {
    setsystem();
    if (online) {
      // Straight into the online game's lobby; the menu follows when it is over.
      resetmouse();
      loadcfg();
      net::play_online(net_options);
      drawmain();
      mouseon();
    } else {
      logo();
      drawmain();
      resetmouse();
      mouseon();
      loadcfg();
    }
    main_menu();
  } catch (const machine::WindowClosed&) {
    // Closing the window leaves from any screen the way Esc leaves the main menu.
  }
  shutdown();
  machine::stop();
  return 0;
}
