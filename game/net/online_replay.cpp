// Playing an online game back: the same setup, frames and round ends as the game itself.
#include "net/online_replay.h"

#include <cstdio>
#include <string>
#include <vector>

#include "battle/round_setup.h"
#include "flow/flow.h"
#include "flow/round_screens.h"
#include "flow/settings.h"
#include "machine.h"
#include "net/rollback.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace net {

namespace {

constexpr int kEsc = 0x01, kSpace = 0x39, kRight = 0x4D;
constexpr int kResultsMs = 2000;  // a round's results stay this long in the window

// The maps the game was played with, in a directory of their own.
std::string place_maps(const OnlineGame& g) {
  std::string dir = machine::make_private_dir();
  if (dir.empty()) return dir;
  for (const auto& [name, bytes] : g.map_files) {
    std::string path = dir + "/" + name;
    if (std::FILE* f = machine::open_file(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  machine::set_maps_dir(dir);
  return dir;
}

// False when the viewer left.
bool show_results_a_moment() {
  draw(virseg);
  for (int ms = 0; ms < kResultsMs; ms += 5) {
    if (key[kEsc] != 0) return false;
    machine::delay_ms(5);
  }
  return true;
}

}  // namespace

ReplayResult play_online_game(const OnlineGame& g, bool window) {
  ReplayResult res;
  std::string dir;
  try {
    setsystem();
    dir = place_maps(g);
    MAPS = g.maps;
    loadpalette("kvor.pal", palette);
    start_battle(g.settings, g.map, g.seed);
    movetausta();
    draw(virseg);
    fadein(palette, 0);

    const int32_t total = int32_t(g.frames.size());
    Rollback rb(0, players_in_game(), {}, [&](int32_t f, const FrameInput&, const World& after) {
      res.frames = f + 1;
      if ((f + 1) % kHashInterval != 0 || res.lost >= 0) return;
      size_t i = size_t((f + 1) / kHashInterval - 1);
      if (i >= g.hashes.size() || g.hashes[i] != world_hash(after)) res.lost = f + 1;
    });
    // Every control is known from the start: each frame runs once, on what was confirmed.
    std::vector<uint8_t> held(g.frames.size());
    for (int p = 0; p < kPlayers; ++p) {
      for (size_t f = 0; f < held.size(); ++f) held[f] = g.frames[f].controls[p];
      rb.receive(p, 0, held.data(), total);
    }

    bool paused = false, space = false;
    int fast = 0;
    while (res.lost < 0 && rb.confirmed() < total) {
      if (window) {
        if (key[kEsc] != 0) {
          res.left = true;
          break;
        }
        if ((key[kSpace] != 0) != space) {
          space = !space;
          if (space) paused = !paused;
        }
        if (paused) {
          waitretrace();
          continue;
        }
      }
      if (rb.step() == Rollback::Step::RoundOver) {
        Button ok;
        bool last = end_round(ok);
        if (window && !show_results_a_moment()) {
          res.left = true;
          break;
        }
        if (last || rb.confirmed() >= total) break;
        next_round();
        rb.new_round();
        continue;
      }
      if (window) {
        draw(virseg);
        if (key[kRight] == 0 || ++fast % 4 == 0) waitretrace();
      }
    }
    if (res.lost < 0 && !res.left && res.frames != total) res.lost = res.frames;
  } catch (const machine::WindowClosed&) {
    res.left = true;
  }
  if (!dir.empty()) {
    machine::set_maps_dir("");
    machine::remove_private_dir(dir);
  }
  return res;
}

}  // namespace net
