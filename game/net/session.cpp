// An online game: lobby, battle, pauses, leaving and failing, over the machine's network card.
#include "net/session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "bots/bot.h"
#include "flow/config.h"
#include "flow/round_screens.h"
#include "machine.h"
#include "net.h"
#include "net/packets.h"
#include "net/rollback.h"
#include "replay/replay.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace net {

namespace {

namespace mn = machine::net;

// Plays one online game from connecting to the closing line. Session::run() opens the link, waits
// in lobby(), plays battle(), then finish() saves the replay and puts this machine's own settings
// back. What arrives comes in through pump(), and handle() passes it to from_joiner() on the host
// or from_host() on a joiner, which feed controls, hashes and pauses to the Rollback in rb_.
// Joiners are linked to the host alone, so the host passes on what one joiner must tell another.
// The loops watch ended_, which end() sets with the reason. Settings and drives_ must be final
// before make_rollback(), which reads both.
ConfirmedSink confirmed_sink;
// A second place for the replay, besides the one keep_replay() writes in any case; empty for none.
std::string record_path;

// About 14.27 ms.
constexpr double kFrameMs = 1000.0 / 70.086;
constexpr int kJoinWaitMs = 5000;  // a host that does not answer in this time is not there
constexpr int kLingerMs = 6000;    // at the end, time for the others to get there too
constexpr int kInputsEveryMs = 25;
constexpr int kLineMs = 4000;  // a closing line stays this long unless a key is pressed

// Scan codes read here.
constexpr int kEsc = 0x01, kKey1 = 0x02, kKey3 = 0x04, kEnter = 0x1C, kF1 = 0x3B, kF3 = 0x3D;
constexpr int kKeyT = 0x14;  // the computer on this machine's player, and its level

// What this machine knows of another one.
struct Remote {
  int peer = -1;               // network peer number, -1 when not linked directly
  uint32_t heard = 0;          // when it last sent anything, ms
  // Counts, not frame numbers: 100 means it has frames 0 to 99 and needs 100 next.
  int32_t ack[kPlayers] = {};  // frames it has of each player
  int32_t frame = 0;           // its next frame as it last said
  bool paused = false;
  int32_t pause_frame = 0;  // the frame it stopped before: machines behind run up to it
  int32_t reached = -1;     // the latest such frame it has said
  bool hello = false;       // in the game (the host has taken its hello)
};

// Numbered from 1 as on the screen, 0 for an empty mask: mask 6 (players 2 and 3) gives 2.
int lowest_player(uint8_t mask) {
  for (int p = 0; p < kPlayers; ++p)
    if (mask & (1 << p)) return p + 1;
  return 0;
}

// The same class plays both roles, told apart by host_. On the host remote_[1] and remote_[2] are
// linked joiners; on a joiner only remote_[0], the host, has a link, and the entry of the other
// joiner just keeps the pauses the host passes on.
class Session {
 public:
  explicit Session(const SessionOptions& o) : opt_(o), host_(o.host) {
    for (int p = 0; p < kPlayers; ++p) computer_[p] = o.computer[p];
  }
  ~Session();
  void run();

 private:
  bool open();
  bool lobby();
  void draw_lobby();
  void setup_battle();
  void make_rollback();
  void battle();
  bool results();
  void info_pause();
  void linger();
  void finish(const uint8_t* own_settings, uint8_t own_maps, uint8_t own_selected);

  void pump(int wait_ms);
  void handle(int peer, const std::vector<uint8_t>& bytes);
  void from_joiner(int m, const Packet& p);
  void from_host(const Packet& p);
  void take_inputs(int m, const Packet& p);
  void take_hash(int32_t frame, uint64_t hash);
  void take_pause(int m, const Packet& p);
  bool paused() const;
  void connected(int peer);
  void disconnected(int peer);
  void drop(int m);
  void send_to(int m, const Packet& p, bool reliable);
  void broadcast(const Packet& p, int except = -1);
  // Who is in and who drives which player, to every machine.
  void broadcast_lobby();
  void send_inputs();
  void send_pause(bool on);
  void send_leave(Reason r, int32_t frame);
  void check_hashes();
  void check_silence();
  void end(const std::string& line);
  void note(const std::string& line);
  void pace();
  void show_line(const std::string& line);
  int machine_of(int peer) const;
  uint8_t allowed() const { return players_in_game(); }
  void keep_replay();
  std::string who(int m) const;

  SessionOptions opt_;
  bool host_;
  // A joiner keeps 0 until the host's Welcome gives it its number.
  int me_ = 0;
  Remote remote_[kMachines];
  uint8_t present_ = 1;
  // The host starts out driving player 1; bit p stands for player p + 1.
  uint8_t drives_[kMachines] = {1, 0, 0};
  uint8_t settings_[kConfigBytes] = {};
  bool have_settings_ = false;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> maps_;
  // -1 until the first map file says how many there are.
  int maps_expected_ = -1;
  uint32_t seed_ = 0;
  uint8_t map_ = 0;
  bool started_ = false;
  bool connected_ = false;
  // Null until the battle is agreed on, so packet handlers and check_silence() test it first.
  std::unique_ptr<Rollback> rb_;
  std::string line_;  // what ended the game, shown at its end
  std::string note_;  // a passing line in the battle (a peer dropped)
  bool ended_ = false;
  // Set when the last round is over: from then on a machine that goes away no longer spoils the
  // game.
  bool finished_ = false;
  int64_t bad_packets_ = 0;
  std::FILE* log_ = nullptr;
  // Hashes of the others for frames that are not yet confirmed here.
  std::vector<std::pair<int32_t, uint64_t>> pending_hashes_;
  int32_t hash_sent_ = -1;
  // When the next frame is due; 0 makes pace() start its schedule afresh.
  double next_frame_ms_ = 0;
  double longest_frame_ms_ = 0;
  uint32_t last_frame_ms_ = 0;
  std::string maps_dir_;
  bool lobby_dirty_ = true;
  uint8_t gone_ = 0;  // machines dropped from the game
  uint32_t battle_started_ms_ = 0;
  uint32_t inputs_sent_ms_ = 0;
  uint64_t battle_started_bytes_ = 0;
  OnlineGame kept_;  // the game as every machine agreed on it, kept as a replay
  // Set once setup_battle() has filled in kept_, so a game that ended in the lobby leaves no
  // replay.
  bool keeping_ = false;
  // Computers on the players this machine drives: they see its screen, their controls
  // are its own.
  int8_t computer_[kPlayers] = {-1, -1, -1};
  bots::Bot bot_[kPlayers];
  void toggle_computer();
  uint8_t own_controls(int p);
};

using MapFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// The map files this machine hosts, in the order of the map search, as they are sent.
MapFiles host_map_files() {
  MapFiles files;
  std::vector<std::string> names = machine::find_files("maps\\*.map");
  // A file's index and the count travel in one byte each.
  size_t count = std::min<size_t>(names.size(), kMaxMapFiles);
  for (size_t i = 0; i < count; ++i) {
    std::vector<uint8_t> bytes;
    std::string path = "maps\\" + names[i];
    if (std::FILE* in = machine::open_file(path.c_str(), "rb")) {
      // Room for the largest file first, then cut to what was read; a longer file loses its tail.
      // A file that cannot be opened still takes its place in the list, with no bytes.
      bytes.resize(kMaxMapBytes);
      bytes.resize(std::fread(bytes.data(), 1, kMaxMapBytes, in));
      std::fclose(in);
    }
    files.push_back({names[i].substr(0, kMaxName), std::move(bytes)});
  }
  return files;
}

// On the usual path finish() has closed the network already, so mn::close() runs a second time
// here; this one serves when something else is thrown on the way.
Session::~Session() {
  mn::close();
  if (log_) std::fclose(log_);
}

// -1 for a peer without a place, such as one turned away because the game was full.
int Session::machine_of(int peer) const {
  for (int m = 0; m < kMachines; ++m)
    if (m != me_ && remote_[m].peer == peer) return m;
  return -1;
}

// Named by the lowest player it drives, or by its machine number from 1 when it drives none.
// drop() leaves drives_ alone during a battle, so a machine that is gone can still be named.
std::string Session::who(int m) const {
  int p = lowest_player(drives_[m]);
  char txt[40];
  if (p > 0)
    std::snprintf(txt, sizeof txt, "Pelaaja %d", p);
  else
    std::snprintf(txt, sizeof txt, "Kone %d", m + 1);
  return txt;
}

// The first reason stands: a link that breaks after somebody quit does not replace the line about
// quitting. Nothing is stopped here; the loops see ended_ and return.
void Session::end(const std::string& line) {
  if (ended_) return;
  ended_ = true;
  line_ = line;
  if (log_) std::fprintf(log_, "# %s\n", line.c_str());
}

void Session::note(const std::string& line) {
  note_ = line;
  if (log_) std::fprintf(log_, "# %s\n", line.c_str());
}

// Only the link decides the result; a game whose log cannot be opened goes on without one.
bool Session::open() {
  std::string error;
  bool ok = host_ ? mn::host(opt_.port, kMachines, &error) : mn::join(opt_.address, opt_.port, &error);
  if (!ok) end(error);
  if (!opt_.log_path.empty()) log_ = machine::open_file(opt_.log_path.c_str(), "w");
  if (log_) std::setvbuf(log_, nullptr, _IOLBF, 0);  // whole lines, for whoever watches it
  return ok;
}

// ---- Packets -----------------------------------------------------------------------

void Session::send_to(int m, const Packet& p, bool reliable) {
  if (m < 0 || m >= kMachines || remote_[m].peer < 0) return;
  mn::send(remote_[m].peer, write_packet(p), reliable);
}

// The host reaches the joiners it has let in, a joiner reaches the host. `except` keeps a packet
// being passed on from going back to its sender.
void Session::broadcast(const Packet& p, int except) {
  for (int m = 0; m < kMachines; ++m)
    if (m != me_ && m != except && remote_[m].peer >= 0 && (remote_[m].hello || !host_)) send_to(m, p, true);
}

void Session::broadcast_lobby() {
  Packet lobby;
  lobby.type = Type::Lobby;
  lobby.present = present_;
  std::memcpy(lobby.drives, drives_, sizeof drives_);
  broadcast(lobby);
}

// Handles events until wait_ms has passed, and then on until a poll comes back empty, so pump(0)
// takes what is waiting and returns. The time left is a signed difference, which stays right when
// the millisecond counter wraps.
void Session::pump(int wait_ms) {
  uint32_t until = mn::now_ms() + uint32_t(std::max(wait_ms, 0));
  for (;;) {
    uint32_t now = mn::now_ms();
    int left = int(until - now);
    mn::Event e = mn::poll(left > 0 ? left : 0);
    switch (e.kind) {
      case mn::Event::Connected:
        connected(e.peer);
        break;
      case mn::Event::Received:
        handle(e.peer, e.data);
        break;
      case mn::Event::Disconnected:
        disconnected(e.peer);
        break;
      case mn::Event::None:
        if (int(until - mn::now_ms()) <= 0) return;
        break;
    }
  }
}

void Session::connected(int peer) {
  mn::set_timeout_ms(peer, kSilentMs);
  // A joiner's only link is to the host. Its hello goes first, since the host takes nothing else
  // before it.
  if (!host_) {
    connected_ = true;
    remote_[0].peer = peer;
    remote_[0].heard = mn::now_ms();
    Packet hello;
    hello.type = Type::Hello;
    hello.text = KVOR_VERSION;
    send_to(0, hello, true);
    return;
  }
  for (int m = 1; m < kMachines; ++m)
    if (remote_[m].peer < 0) {
      // A fresh entry, so that the acknowledged frames and pauses of a machine that had this place
      // before do not pass to the new one.
      remote_[m] = Remote{};
      remote_[m].peer = peer;
      remote_[m].heard = mn::now_ms();
      return;
    }
  // There are two places for joiners. This peer gets none and so no machine number, which is why
  // the refusal goes straight to the peer and not through send_to().
  Packet refuse;
  refuse.type = Type::Refuse;
  refuse.code = uint8_t(Refusal::Full);
  mn::send(peer, write_packet(refuse), true);
  mn::disconnect(peer);
}

void Session::disconnected(int peer) {
  if (!host_) {
    // Without a link ever made, it is the attempt that failed. After the last round the host may
    // go without this counting as an error.
    if (!connected_)
      end("Yhteys koneeseen " + opt_.address + ":" + std::to_string(opt_.port) + " ei onnistunut");
    else if (!finished_)
      end("Yhteys is\x84nt\x84\x84n katkesi");
    remote_[0].peer = -1;
    return;
  }
  int m = machine_of(peer);
  if (m < 0) return;
  // Cleared before drop(), which would otherwise disconnect the peer once more.
  remote_[m].peer = -1;
  drop(m);
}

// A joiner gone: out of the lobby, or its tanks stop where the host has their controls.
void Session::drop(int m) {
  // hello is cleared at once: broadcasts below pass this machine over, and a second drop() of it
  // stops at the was_in test. A machine that was never let in has nothing to undo.
  bool was_in = remote_[m].hello;
  remote_[m].hello = false;
  if (remote_[m].peer >= 0) {
    mn::disconnect(remote_[m].peer);
    remote_[m].peer = -1;
  }
  if (!was_in) return;
  if (!started_) {
    present_ &= uint8_t(~(1 << m));
    drives_[m] = 0;
    lobby_dirty_ = true;
    broadcast_lobby();
    return;
  }
  gone_ |= uint8_t(1 << m);
  if (finished_ || ended_) return;
  // All its players stop at one frame, the first for which the host lacks the controls of any of
  // them: with 120 frames known of one and 118 of another, both stop from 118. The other joiner
  // gets these controls only through the host, so it cannot have run past that frame on confirmed
  // ones.
  int32_t at = INT32_MAX;
  for (int p = 0; p < kPlayers; ++p)
    if (drives_[m] & (1 << p)) at = std::min(at, rb_->known(p));
  // It drove nobody, so no tank stops; the frame only fills the packet.
  if (at == INT32_MAX) at = rb_->frame();
  for (int p = 0; p < kPlayers; ++p)
    if (drives_[m] & (1 << p)) rb_->leave(p, at);
  // A pause it had on would otherwise hold the others up.
  remote_[m].paused = false;
  Packet leave;
  // The other joiner stops the same tanks at the same frame when this arrives, or the worlds would
  // part.
  leave.type = Type::Leave;
  leave.code = uint8_t(m);
  leave.reason = uint8_t(Reason::Silent);
  leave.frame = at;
  broadcast(leave, m);
  note(who(m) + " putosi pelist\x84");
}

void Session::handle(int peer, const std::vector<uint8_t>& bytes) {
  // Looked at before read_packet(), which turns down other versions and so could not tell a joiner
  // with another version from garbage.
  int version = packet_version(bytes.data(), bytes.size());
  int m = host_ ? machine_of(peer) : 0;
  if (m < 0) return;
  // Any bytes count as a sign of life, even ones that turn out to be no packet.
  remote_[m].heard = mn::now_ms();
  if (version >= 0 && version != kProtocolVersion) {
    if (host_) {
      Packet refuse;
      refuse.type = Type::Refuse;
      refuse.code = uint8_t(Refusal::Version);
      send_to(m, refuse, true);
      mn::disconnect(peer);
    } else {
      end("Eri versio kuin is\x84nn\x84ll\x84");
    }
    return;
  }
  Packet p;
  if (!read_packet(bytes.data(), bytes.size(), &p)) {
    bad_packets_ += 1;
    return;
  }
  if (host_)
    from_joiner(m, p);
  else
    from_host(p);
}

void Session::from_joiner(int m, const Packet& p) {
  Remote& r = remote_[m];
  // Until its hello is accepted a peer holds a place but has no say in the game.
  if (!r.hello && p.type != Type::Hello) {
    bad_packets_ += 1;
    return;
  }
  switch (p.type) {
    case Type::Hello: {
      if (r.hello) break;
      Packet answer;
      answer.type = Type::Refuse;
      // Refusal values begin at 1, so a code still 0 below means welcome. When both reasons hold,
      // the started game is the one told.
      if (p.text != KVOR_VERSION) answer.code = uint8_t(Refusal::Version);
      if (started_) answer.code = uint8_t(Refusal::Started);
      if (answer.code != 0) {
        send_to(m, answer, true);
        mn::disconnect(r.peer);
        break;
      }
      r.hello = true;
      // The joiner gets its number first, then the settings and maps it will need at the start,
      // and last the lobby with itself in it.
      answer.type = Type::Welcome;
      answer.code = uint8_t(m);
      send_to(m, answer, true);
      Packet s;
      s.type = Type::Settings;
      settings_to_bytes(s.settings);
      send_to(m, s, true);
      MapFiles files = host_map_files();
      for (size_t i = 0; i < files.size(); ++i) {
        Packet f;
        f.type = Type::MapFile;
        f.index = uint8_t(i);
        f.count = uint8_t(files.size());
        f.text = files[i].first;
        f.bytes = std::move(files[i].second);
        send_to(m, f, true);
      }
      // The lowest player nobody drives yet.
      uint8_t taken = 0;
      for (uint8_t d : drives_) taken |= d;
      // With three players in the game and the host on player 1, taken is 1 and free is 6, so the
      // joiner gets player 2, bit value 2. When all are taken it comes in driving nobody.
      uint8_t free = uint8_t(allowed() & ~taken);
      drives_[m] = free ? uint8_t(1 << (lowest_player(free) - 1)) : 0;
      present_ |= uint8_t(1 << m);
      lobby_dirty_ = true;
      broadcast_lobby();
      break;
    }
    case Type::Choose: {
      if (started_) break;
      uint8_t want = p.drives[0];
      uint8_t others = 0;
      for (int o = 0; o < kMachines; ++o)
        if (o != m) others |= drives_[o];
      // Granted whole or not at all: each wanted player must be in the game and driven by no other
      // machine. The lobby goes out either way, so a joiner turned down sees that nothing changed.
      if ((want & ~allowed()) == 0 && (want & others) == 0) drives_[m] = want;
      lobby_dirty_ = true;
      broadcast_lobby();
      break;
    }
    case Type::Inputs:
      if (!rb_) break;
      // Checked for the whole packet before any block is used, so one block for somebody else's
      // player discards them all.
      for (int b = 0; b < p.blocks; ++b)
        if ((drives_[m] & (1 << p.block[b].player)) == 0) {
          bad_packets_ += 1;
          return;
        }
      take_inputs(m, p);
      break;
    case Type::Hash:
      // Not passed on: the host compares itself with each joiner, which covers the joiners against
      // each other too.
      if (rb_) take_hash(p.frame, p.hash);
      break;
    case Type::Pause:
      if (p.code != m) {
        bad_packets_ += 1;
        break;
      }
      take_pause(m, p);
      // The joiners have no link to each other, so the host carries the pause across.
      broadcast(p, m);
      break;
    case Type::Leave: {
      if (p.code != m) {
        bad_packets_ += 1;
        break;
      }
      // Passed on before anything here changes, while the others are still linked. Quitting in the
      // middle of a battle ends it for everybody; in the lobby or after the last round only the
      // one leaving is dropped.
      broadcast(p, m);
      if (p.reason == uint8_t(Reason::OutOfStep))
        end("Pelit erosivat ruudulla " + std::to_string(p.frame));
      else if (started_ && !finished_)
        end(who(m) + " lopetti pelin");
      else
        drop(m);
      break;
    }
    default:
      bad_packets_ += 1;  // the host's own packets are nothing a joiner sends
      break;
  }
}

void Session::from_host(const Packet& p) {
  switch (p.type) {
    case Type::Refuse:
      if (p.code == uint8_t(Refusal::Full)) end("Peli on t\x84ynn\x84");
      if (p.code == uint8_t(Refusal::Version)) end("Eri versio kuin is\x84nn\x84ll\x84");
      if (p.code == uint8_t(Refusal::Started)) end("Peli on jo alkanut");
      break;
    case Type::Welcome:
      me_ = p.code;
      // Marks the host as ready for this joiner: choosing players, sending controls and pacing
      // wait for it.
      remote_[0].hello = true;
      lobby_dirty_ = true;
      break;
    case Type::Settings:
      std::memcpy(settings_, p.settings, sizeof settings_);
      have_settings_ = true;
      lobby_dirty_ = true;
      break;
    case Type::MapFile:
      // The list gets its full length from the first file, and each file goes to its own index.
      if (maps_expected_ < 0 || maps_expected_ != p.count) {
        maps_.assign(p.count, {});
        maps_expected_ = p.count;
      }
      maps_[p.index] = {p.text, p.bytes};
      break;
    case Type::Lobby:
      present_ = p.present;
      std::memcpy(drives_, p.drives, sizeof drives_);
      lobby_dirty_ = true;
      break;
    case Type::Start:
      // A second Start would throw away the rollback of a running battle.
      if (started_) break;
      seed_ = p.seed;
      map_ = p.map;
      std::memcpy(drives_, p.drives, sizeof drives_);
      // The settings decide who plays: the host's are in by now, sent before the start.
      if (have_settings_) settings_from_bytes(settings_);
      started_ = true;
      make_rollback();
      break;
    case Type::Inputs:
      if (rb_) take_inputs(0, p);
      break;
    case Type::Hash:
      if (rb_) take_hash(p.frame, p.hash);
      break;
    case Type::Pause:
      if (p.code != me_) take_pause(p.code, p);
      break;
    case Type::Leave:
      if (p.code == me_) break;
      // The host has dropped this machine and chosen the frame. Its tanks stop exactly there and
      // the battle goes on, unlike the other two cases, which end it.
      if (p.reason == uint8_t(Reason::Silent)) {
        if (started_ && rb_) {
          for (int q = 0; q < kPlayers; ++q)
            if (drives_[p.code] & (1 << q)) rb_->leave(q, p.frame);
          remote_[p.code].paused = false;
          gone_ |= uint8_t(1 << p.code);
          note(who(p.code) + " putosi pelist\x84");
        }
      } else if (p.reason == uint8_t(Reason::OutOfStep)) {
        end("Pelit erosivat ruudulla " + std::to_string(p.frame));
      } else if (!finished_) {
        end(who(p.code) + " lopetti pelin");
      }
      break;
    default:
      bad_packets_ += 1;
      break;
  }
}

// Controls go to the rollback, which skips frames it already has, so overlapping packets do no
// harm. These packets may be lost or come out of order, so an acknowledgement only grows: an old
// packet saying 90 after one saying 100 changes nothing. It is also held to what is known here,
// which keeps send_inputs() within the recorded frames.
void Session::take_inputs(int m, const Packet& p) {
  Remote& r = remote_[m];
  r.frame = p.frame;
  for (int b = 0; b < p.blocks; ++b) {
    const InputBlock& ib = p.block[b];
    if (!rb_->receive(ib.player, ib.start, ib.held, ib.count)) bad_packets_ += 1;
  }
  // What it has, never more than there is to have.
  for (int q = 0; q < kPlayers; ++q) r.ack[q] = std::max(r.ack[q], std::min(p.known[q], rb_->known(q)));
}

void Session::take_pause(int m, const Packet& p) {
  Remote& r = remote_[m];
  r.paused = p.on == 1;
  if (r.paused) {
    r.pause_frame = p.frame;
    // Kept after the pause is over, because linger() reads it.
    r.reached = std::max(r.reached, p.frame);
  }
}

// A pause holds this machine only once it has reached the frame the other stopped before: with the
// other at 500 and this one at 490, ten more frames are run first. Machines that were dropped do
// not count.
bool Session::paused() const {
  for (int m = 0; m < kMachines; ++m)
    if (m != me_ && (gone_ & (1 << m)) == 0 && remote_[m].paused && rb_->frame() >= remote_[m].pause_frame)
      return true;
  return false;
}

void Session::take_hash(int32_t frame, uint64_t hash) {
  // A peer far ahead may send hashes long before the frame is final here. Past 64 waiting ones,
  // further hashes are let go.
  if (pending_hashes_.size() < 64) pending_hashes_.push_back({frame, hash});
  check_hashes();
}

void Session::check_hashes() {
  for (size_t i = 0; i < pending_hashes_.size();) {
    auto [frame, hash] = pending_hashes_[i];
    // Not final here yet: it stays for a later call.
    if (frame > rb_->last_checkpoint()) {
      ++i;
      continue;
    }
    uint64_t mine;
    // A frame whose hash is no longer kept gives false, and the pending entry goes without being
    // compared.
    if (rb_->hash_at(frame, &mine) && mine != hash) {
      send_leave(Reason::OutOfStep, frame);
      end("Pelit erosivat ruudulla " + std::to_string(frame));
    }
    // The next entry moves into place i, so i must not advance.
    pending_hashes_.erase(pending_hashes_.begin() + long(i));
  }
}

// Every machine the controls it lacks: a joiner its own players', the host everyone's
// but the receiver's, from the first frame the receiver has not got.
void Session::send_inputs() {
  // At most one packet in two frames' time: the redundancy covers what one lacks.
  uint32_t now = mn::now_ms();
  if (inputs_sent_ms_ != 0 && int32_t(now - inputs_sent_ms_) < kInputsEveryMs) return;
  inputs_sent_ms_ = now;
  for (int m = 0; m < kMachines; ++m) {
    if (m == me_ || remote_[m].peer < 0 || !remote_[m].hello) continue;
    Packet p;
    p.type = Type::Inputs;
    // The frame lets the others pace themselves, and the known counts tell them from where to
    // send. Both go out even when there are no new controls, which also keeps check_silence()
    // quiet.
    p.frame = rb_->frame();
    for (int q = 0; q < kPlayers; ++q) p.known[q] = rb_->known(q);
    for (int q = 0; q < kPlayers; ++q) {
      bool mine = host_ ? (drives_[m] & (1 << q)) == 0 : (rb_->local() & (1 << q)) != 0;
      if (!mine || (rb_->playing() & (1 << q)) == 0) continue;
      int32_t from = remote_[m].ack[q];
      // Everything not acknowledged goes again each time, so a later packet makes up for a lost
      // one: acknowledged 100 and known 107 sends frames 100 to 106. Past 64 the rest waits until
      // the acknowledgement moves.
      int32_t n = std::min<int32_t>(kMaxInputFrames, rb_->known(q) - from);
      if (n <= 0) continue;
      InputBlock& b = p.block[p.blocks++];
      b.player = uint8_t(q);
      b.start = from;
      b.count = uint8_t(n);
      for (int32_t i = 0; i < n; ++i) b.held[i] = rb_->input(q, from + i);
    }
    // Unreliable on purpose: a late copy of old controls is worth less than the next packet, which
    // holds them as well.
    send_to(m, p, false);
  }
}

void Session::send_pause(bool on) {
  Packet p;
  p.type = Type::Pause;
  p.code = uint8_t(me_);
  p.on = on ? 1 : 0;
  // The next frame to run. Others may run up to it before they stop, and linger() takes it as
  // proof of how far this machine got.
  p.frame = rb_ ? rb_->frame() : 0;
  broadcast(p);
  mn::flush();
}

// On a joiner this reaches the host, which passes it on. Flushed at once, since the callers end
// the game right after.
void Session::send_leave(Reason r, int32_t frame) {
  Packet p;
  p.type = Type::Leave;
  p.code = uint8_t(me_);
  p.reason = uint8_t(r);
  p.frame = frame;
  broadcast(p);
  mn::flush();
}

// In the battle every machine sends controls all the time; in the lobby nobody need say
// anything, and the network card's own pings find a machine that is gone.
void Session::check_silence() {
  if (!rb_) return;
  uint32_t now = mn::now_ms();
  for (int m = 0; m < kMachines; ++m) {
    if (m == me_ || remote_[m].peer < 0) continue;
    if (int32_t(now - remote_[m].heard) > kSilentMs) {
      // The host can go on without a joiner, but a joiner that loses the host has no link left.
      if (host_) {
        drop(m);
      } else {
        remote_[m].peer = -1;
        end("Yhteys is\x84nt\x84\x84n katkesi");
      }
    }
  }
}

// ---- Screens -----------------------------------------------------------------------

void Session::show_line(const std::string& line) {
  // No reason to show, as when the player left the lobby with Esc.
  if (line.empty()) return;
  setpalette(palette);  // the battle has faded out by now
  Form panel;
  VALKOINEN = 252;
  panel.muodosta(20, 85, 300, 115);
  panel.options(253, 254, 3);
  VirSeg = virseg;
  panel.piirra();
  putstr(&sysfont, 160 - strwidth(&sysfont, line.c_str()) / 2, 96, line.c_str(), 252, virseg);
  VirSeg = SCREEN;
  draw(virseg);
  uint32_t until = mn::now_ms() + kLineMs;
  while (key[kEsc] != 0 || key[kEnter] != 0) {  // the key that ended the game is let go first
    machine::delay_ms(1);
    // A key held down the whole time does not keep the line up for longer.
    if (int32_t(until - mn::now_ms()) <= 0) return;
  }
  while (int32_t(until - mn::now_ms()) > 0) {
    if (key[kEsc] != 0 || key[kEnter] != 0) break;
    machine::delay_ms(1);
    mn::poll(1);
  }
}

void Session::draw_lobby() {
  // Cleared first; changes that come later ask for another drawing.
  lobby_dirty_ = false;
  char txt[80];
  std::memset(surface_memory(virseg), 0, 64000);
  Form panel;
  VALKOINEN = 252;
  panel.muodosta(30, 20, 290, 180);
  panel.options(253, 254, 3);
  VirSeg = virseg;
  panel.piirra();
  putstr(&sysfont, 160 - strwidth(&sysfont, "Verkkopeli") / 2, 26, "Verkkopeli", 1, virseg);
  if (host_)
    std::snprintf(txt, sizeof txt, "Is\x84nt\x84, portti %u", unsigned(opt_.port));
  else
    std::snprintf(txt, sizeof txt, "Liityt\x84\x84n: %s:%u", opt_.address.c_str(), unsigned(opt_.port));
  putstr(&sysfont, 40, 40, txt, 252, virseg);
  int y = 56;
  for (int m = 0; m < kMachines; ++m) {
    if ((present_ & (1 << m)) == 0) continue;
    std::string players;
    for (int p = 0; p < kPlayers; ++p)
      if (drives_[m] & (1 << p)) players += (players.empty() ? "" : ", ") + std::to_string(p + 1);
    std::snprintf(txt, sizeof txt, "Kone %d%s%s: %s %s", m + 1, m == 0 ? " (is\x84nt\x84)" : "",
                  m == me_ ? " (sin\x84)" : "", players.empty() ? "ei pelaajaa" : "pelaaja", players.c_str());
    putstr(&sysfont, 40, y, txt, 252, virseg);
    y += 10;
    // Only this machine's computers are listed, because the lobby packet does not say who plays by
    // computer.
    for (int p = 0; m == me_ && p < kPlayers; ++p)
      if ((drives_[m] & (1 << p)) && computer_[p] >= 0) {
        std::snprintf(txt, sizeof txt, "  pelaaja %d: Tietokone, %s", p + 1, bots::kLevelNames[computer_[p]]);
        putstr(&sysfont, 40, y, txt, 252, virseg);
        y += 10;
      }
  }
  const uint8_t* s = nullptr;
  uint8_t bytes[kConfigBytes];
  // The host shows its live settings, a joiner those the host sent; until they arrive these lines
  // are left out.
  if (host_) {
    settings_to_bytes(bytes);
    s = bytes;
  } else if (have_settings_) {
    s = settings_;
  }
  if (s) {
    // Playmode, Rounds, Selectedmap, Randommap, ..., Player3 are the file's first bytes.
    if (s[0] == 1)
      std::snprintf(txt, sizeof txt, "Kierroksia %d, %s", s[1],
                    s[6] == 1 ? "kolme pelaajaa" : "kaksi pelaajaa");
    else
      std::snprintf(txt, sizeof txt, "Kierroksia rajaton, %s",
                    s[6] == 1 ? "kolme pelaajaa" : "kaksi pelaajaa");
    putstr(&sysfont, 40, 100, txt, 252, virseg);
    std::snprintf(txt, sizeof txt, "Kartta: %s", s[3] == 1 ? "satunnainen" : "valittu");
    putstr(&sysfont, 40, 110, txt, 252, virseg);
  }
  putstr(&sysfont, 40, 124, "T: tietokone ja sen taso", 252, virseg);
  putstr(&sysfont, 40, 134, "1, 2, 3: valitse pelaaja", 252, virseg);
  if (host_) putstr(&sysfont, 40, 144, "F1: aloita peli", 252, virseg);
  putstr(&sysfont, 40, 154, "Esc: poistu", 252, virseg);
  if (!host_ && !connected_) putstr(&sysfont, 40, 166, "Yhdistet\x84\x84n...", 1, virseg);
  VirSeg = SCREEN;
  draw(virseg);
}

// True when the battle starts; false when the lobby ended (line_ says why, if anything).
bool Session::lobby() {
  loadpalette("kvor.pal", palette);
  draw_lobby();
  fadein(palette, 0);
  uint32_t opened = mn::now_ms();
  int held = 0;  // the key of the last pass, so a held key acts once
  for (;;) {
    pump(2);
    machine::delay_ms(2);
    if (ended_) return false;
    if (started_) return true;
    // Measured from the opening of the lobby and only while no link exists; a joiner that got
    // through may wait as long as it likes.
    if (!host_ && !connected_ && int32_t(mn::now_ms() - opened) > kJoinWaitMs) {
      end("Yhteys koneeseen " + opt_.address + ":" + std::to_string(opt_.port) + " ei onnistunut");
      return false;
    }
    check_silence();
    int now = 0;
    bool start = false;
    // With several keys down the last test wins: T, then F1 or Enter, then Esc, then the highest
    // number.
    for (int k = kKey1; k <= kKey3; ++k)
      if (key[k] != 0) now = k;
    if (key[kEsc] != 0) now = kEsc;
    if (key[kF1] != 0 || key[kEnter] != 0) now = kF1;
    if (key[kKeyT] != 0) now = kKeyT;
    if (now != held && now != 0) {
      if (now == kKeyT) toggle_computer();
      if (now == kEsc) {
        if (!host_) send_leave(Reason::Quit, 0);
        return false;
      }
      if (now >= kKey1 && now <= kKey3) {
        uint8_t want = uint8_t(1 << (now - kKey1));
        if (host_) {
          uint8_t others = drives_[1] | drives_[2];
          // Taken only if the player is in the game and no joiner drives it; otherwise the host
          // keeps what it had.
          if ((want & allowed() & ~others) != 0) drives_[0] = want;
          broadcast_lobby();
          lobby_dirty_ = true;
        } else if (remote_[0].hello) {
          Packet choose;
          choose.type = Type::Choose;
          choose.drives[0] = want;
          send_to(0, choose, true);
        }
      }
      // present_ is 1 when the host is alone, and then there is nobody to play with.
      if (now == kF1 && host_ && present_ != 1) start = true;
    }
    // Starts without a key once enough machines are in, the host counted among them.
    if (host_ && opt_.start_with > 0 && __builtin_popcount(present_) >= opt_.start_with) start = true;
    if (start) {
      Packet go;
      go.type = Type::Start;
      // The host's generator state and map go to everyone, so that start_battle() builds the same
      // world on each machine.
      go.seed = world.random_state;
      go.map = Selectedmap;
      // Players in the game that nobody chose are the host's.
      uint8_t taken = 0;
      for (uint8_t d : drives_) taken |= d;
      // With three players, the host on 1 and one joiner on 2, taken is 3 and the host gets player
      // 3 as well. Without this nobody would send that player's controls and the battle would
      // stall waiting for them.
      drives_[0] |= uint8_t(allowed() & ~taken);
      std::memcpy(go.drives, drives_, sizeof drives_);
      seed_ = go.seed;
      map_ = go.map;
      // Frozen here in the form the joiners got, so setup_battle() works from the same bytes on
      // both sides.
      settings_to_bytes(settings_);
      have_settings_ = true;
      broadcast(go);
      mn::flush();
      started_ = true;
      make_rollback();
      return true;
    }
    held = now;
    if (lobby_dirty_) draw_lobby();
  }
}

// ---- The battle --------------------------------------------------------------------

void Session::make_rollback() {
  rb_ = std::make_unique<Rollback>(drives_[me_], allowed(), Rollback::Runner{},
                                   [this](int32_t f, const FrameInput& in, const World& after) {
                                     if (confirmed_sink) confirmed_sink(f, in);
                                     kept_.frames.push_back(in);
                                     // The same frames as the rollback's own checkpoints: 34, 69
                                     // and on.
                                     if ((f + 1) % kHashInterval == 0)
                                       kept_.hashes.push_back(world_hash(after));
                                     if (log_)
                                       std::fprintf(log_, "%d %d %d %d %016llx\n", f, in.controls[0],
                                                    in.controls[1], in.controls[2],
                                                    (unsigned long long)world_hash(after));
                                   });
}

void Session::setup_battle() {
  if (!host_) {
    // The host's maps go into a directory of this machine's own for this game, leaving the
    // player's map files alone; finish() removes it.
    maps_dir_ = machine::make_private_dir();
    for (auto& [name, bytes] : maps_) {
      // A place whose file never arrived has no name to write under.
      if (name.empty()) continue;
      std::string path = maps_dir_ + "/" + name;
      if (std::FILE* f = machine::open_file(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      }
    }
    machine::set_maps_dir(maps_dir_);
    MAPS = 0;
    for (size_t i = 0; i < maps_.size(); ++i) MAPS = uint8_t(MAPS + 1);
  }
  settings_from_bytes(settings_);
  if (log_) {
    std::fprintf(log_, "# machine %d drives %d seed %u map %d maps %d settings", me_ + 1, drives_[me_], seed_,
                 map_, int(MAPS));
    for (uint8_t b : settings_) std::fprintf(log_, " %02x", b);
    std::fprintf(log_, "\n");
  }
  // From here on the game is worth keeping. kept_ must have its settings, seed and maps before the
  // first step() adds frames to it.
  keeping_ = true;
  std::memcpy(kept_.settings, settings_, sizeof settings_);
  kept_.seed = seed_;
  kept_.map = map_;
  kept_.maps = MAPS;
  if (host_) {
    kept_.map_files = host_map_files();
  } else {
    for (auto& f : maps_)
      if (!f.first.empty()) kept_.map_files.push_back(f);
  }
  // Their own generators, seeded apart on every machine; nothing of the battle's.
  for (int p = 0; p < kPlayers; ++p)
    bot_[p].start(p, std::max<int>(0, computer_[p]), seed_ ^ (0xB07u * uint32_t(me_ + 1)));
  fadeout(0);
  start_battle(settings_, map_, seed_);
  movetausta();
  draw(virseg);
  fadein(palette, 0);
}

// A frame every 1/70 s of real time, as the window's retrace gives it; a machine ahead
// of the others waits a little longer, so the one behind never has to.
void Session::pace() {
  if (Waitretrace == 1) waitretrace();
  double now = mn::now_ms();
  // More than 250 ms late, the schedule starts again from now rather than rushing through frames
  // to catch up.
  if (next_frame_ms_ == 0 || now > next_frame_ms_ + 250) next_frame_ms_ = now;
  int32_t behind = INT32_MAX;
  for (int m = 0; m < kMachines; ++m) {
    if (m == me_ || remote_[m].peer < 0 || !remote_[m].hello) continue;
    int rtt = std::max(mn::round_trip_ms(remote_[m].peer), 0);
    // Its last word is half a round trip old, so that time is added in frames: 500 said over a 60
    // ms round trip is 30 ms, two frames, so about 502. The machine furthest behind counts.
    behind = std::min(behind, remote_[m].frame + int32_t(rtt / 2 / kFrameMs));
  }
  // A lead of more than two frames is given back a quarter of a frame, about 3.6 ms, at a time,
  // too little to be seen.
  if (behind != INT32_MAX && rb_->frame() > behind + 2) next_frame_ms_ += kFrameMs / 4;
  while (!ended_) {
    int left = int(next_frame_ms_ - mn::now_ms());
    if (left <= 0) break;
    // The wait is spent on the network, so controls are taken in as they arrive.
    pump(left);
  }
  // Counted from the due time, not from now, so small delays do not add up and the rate holds at
  // 70.086 frames a second.
  next_frame_ms_ += kFrameMs;
  uint32_t t = mn::now_ms();
  if (last_frame_ms_ != 0) longest_frame_ms_ = std::max(longest_frame_ms_, double(t - last_frame_ms_));
  last_frame_ms_ = t;
}

void Session::info_pause() {
  // Sent before the panel is drawn, so the others stop as early as they can.
  send_pause(true);
  Button ok;
  show_info(ok);
  mouseon();
  while (!ended_) {
    pump(1);
    // Controls keep flowing: machines still behind need them to reach the pause frame, and silence
    // would look like a lost machine.
    send_inputs();
    check_silence();
    if (key[kEsc] != 0) break;
    if (ok.click()) break;
    machine::delay_ms(5);
  }
  mouseoff();
  while (key[kEsc] != 0) machine::delay_ms(1);  // Esc closes the panel, it does not leave
  send_pause(false);
  movetausta();
  draw(virseg);
  last_frame_ms_ = 0;  // the pause is no frame
  next_frame_ms_ = 0;
}

// The round's results while the others see theirs. True when the game goes on.
bool Session::results() {
  Button ok;
  bool last = end_round(ok);
  // Besides holding the others at this frame, this tells them that this machine has reached the
  // round's end; after the last round linger() waits for exactly that.
  send_pause(true);
  mouseon();
  // Set before the loop takes in packets, so a machine leaving during the last results no longer
  // ends the game with a complaint.
  if (last) finished_ = true;
  while (!ended_) {
    pump(1);
    // Others may still be guessing at the round's last frames and cannot confirm its end without
    // these controls.
    send_inputs();
    check_hashes();
    check_silence();
    if (ok.click()) break;
    if (key[kEsc] != 0) break;
    machine::delay_ms(5);
  }
  mouseoff();
  send_pause(false);
  if (ended_ || last) return false;
  // Both must come before the next step(): the first frame it runs saves the world as next_round()
  // left it and counts the clock from there.
  next_round();
  rb_->new_round();
  last_frame_ms_ = 0;
  next_frame_ms_ = 0;
  return true;
}

void Session::battle() {
  setup_battle();
  // Nobody needed to speak in the lobby: silence counts from here.
  for (Remote& r : remote_) r.heard = mn::now_ms();
  battle_started_ms_ = mn::now_ms();
  battle_started_bytes_ = mn::bytes_sent();
  // Far enough back that the first pass sets the delay.
  int32_t rtt_checked = -1000;
  while (!ended_) {
    pump(0);
    check_silence();
    if (ended_) break;
    if (key[kEsc] != 0) {
      send_leave(Reason::Quit, rb_->frame());
      end(who(me_) + " lopetti pelin");
      break;
    }
    if (key[kF3] != 0) info_pause();
    // No frame is run and no controls are read here, but sending and pacing go on, so the others
    // see this machine alive and can catch up.
    if (paused()) {
      const char* t = "Tauko";
      putstr(&sysfont, 160 - strwidth(&sysfont, t) / 2, 100, t, 252, virseg);
      draw(virseg);
      send_inputs();
      pace();
      continue;
    }
    // About once a second. The slowest link sets the delay, and the rollback fills or skips frames
    // when it changes.
    if (rb_->frame() - rtt_checked >= 70) {
      int rtt = 0;
      for (int m = 0; m < kMachines; ++m)
        if (m != me_ && remote_[m].peer >= 0) rtt = std::max(rtt, mn::round_trip_ms(remote_[m].peer));
      rb_->set_delay(delay_for_rtt(rtt));
      rtt_checked = rb_->frame();
    }
    uint8_t held[kPlayers] = {};
    for (int p = 0; p < kPlayers; ++p)
      if (rb_->local() & (1 << p)) held[p] = own_controls(p);
    // Before step(), so that with no delay the press counts for the very frame about to run.
    rb_->local_controls(held);
    // A stalled step runs nothing, yet the pass goes on to send and receive, which is what ends
    // the stall.
    Rollback::Step step = rb_->step();
    send_inputs();
    // A checkpoint is passed once each time it moves on; the host tells all joiners, a joiner the
    // host.
    if (rb_->last_checkpoint() > hash_sent_) {
      uint64_t h;
      if (rb_->hash_at(rb_->last_checkpoint(), &h)) {
        Packet p;
        p.type = Type::Hash;
        p.frame = rb_->last_checkpoint();
        p.hash = h;
        if (host_)
          broadcast(p);
        else
          send_to(0, p, true);
      }
      hash_sent_ = rb_->last_checkpoint();
    }
    check_hashes();
    if (step == Rollback::Step::RoundOver) {
      send_inputs();
      // False after the last round or when the game ended during the results.
      if (!results()) break;
      continue;
    }
    if (!note_.empty())
      putstr(&sysfont, 160 - strwidth(&sysfont, note_.c_str()) / 2, 185, note_.c_str(), 252, virseg);
    draw(virseg);
    pace();
  }
  // Only after a game played to its end; one that was broken off leaves nobody waiting for
  // controls.
  if (finished_ && !ended_) linger();
  fadeout(0);
}

// The game is over here: the others may still lack the last controls, so they get
// them until they have all or a moment has passed.
void Session::linger() {
  uint32_t until = mn::now_ms() + kLingerMs;
  while (int32_t(until - mn::now_ms()) > 0) {
    bool all = true;
    // The last round ends at the same frame on every machine, so one whose pause packet from
    // results() names this frame has all it needs. Machines that were dropped or never came in are
    // not waited for.
    for (int m = 0; m < kMachines; ++m)
      if (m != me_ && (present_ & (1 << m)) && (gone_ & (1 << m)) == 0 && remote_[m].reached < rb_->frame())
        all = false;
    if (all) break;
    send_inputs();
    pump(10);
  }
}

// Off, then each level in turn, for the players this machine drives now.
void Session::toggle_computer() {
  // -1 is off and 0 the first level; past the last level it goes back to -1.
  for (int p = 0; p < kPlayers; ++p)
    if (drives_[me_] & (1 << p))
      computer_[p] = int8_t(computer_[p] + 1 >= bots::kLevels ? -1 : computer_[p] + 1);
  lobby_dirty_ = true;
}

// A computer's controls go the way of the keyboard's, into the rollback and out to the others, so
// no other machine needs to run it.
uint8_t Session::own_controls(int p) {
  if (computer_[p] >= 0) return bot_[p].think();
  const Tank* tanks[kPlayers] = {&player1, &player2, &player3};
  return keyboard_controls(*tanks[p]);
}

void Session::run() {
  uint8_t own_settings[kConfigBytes];
  // A joiner plays with the host's settings and maps, so its own are put aside first and given
  // back by finish().
  settings_to_bytes(own_settings);
  uint8_t own_maps = MAPS;
  uint8_t own_selected = Selectedmap;
  bool opened = open();
  try {
    if (opened && lobby()) battle();
  } catch (const machine::WindowClosed&) {
    // Closing the window leaves the game as Esc does, for everyone.
    if (opened) send_leave(Reason::Quit, rb_ ? rb_->frame() : 0);
    end(who(me_) + " lopetti pelin");
    finish(own_settings, own_maps, own_selected);
    throw;
  }
  finish(own_settings, own_maps, own_selected);
  show_line(line_);
  fadeout(0);
}

void Session::finish(const uint8_t* own_settings, uint8_t own_maps, uint8_t own_selected) {
  if (log_) {
    Rollback::Stats s;
    // Without a battle the figures stay at zero.
    if (rb_) s = rb_->stats();
    uint32_t battle_ms = battle_started_ms_ ? mn::now_ms() - battle_started_ms_ : 0;
    uint64_t battle_sent = battle_started_ms_ ? mn::bytes_sent() - battle_started_bytes_ : 0;
    std::fprintf(log_,
                 "# frames %lld rollbacks %lld resimulated %lld stalls %lld bad %lld sent %llu longest %.1f "
                 "battle_ms %u battle_sent %llu\n",
                 (long long)s.frames, (long long)s.rollbacks, (long long)s.resimulated, (long long)s.stalls,
                 (long long)bad_packets_, (unsigned long long)mn::bytes_sent(), longest_frame_ms_, battle_ms,
                 (unsigned long long)battle_sent);
    std::fprintf(log_, "# end\n");
    std::fflush(log_);
  }
  // Flushed before closing, so a last Leave packet still gets out.
  mn::flush();
  mn::close();
  keep_replay();
  if (!maps_dir_.empty()) {
    // The game is pointed away from the private directory before that is removed. It is only set
    // on a joiner that reached the battle.
    machine::set_maps_dir("");
    machine::remove_private_dir(maps_dir_);
    maps_dir_.clear();
  }
  settings_from_bytes(own_settings);
  MAPS = own_maps;
  Selectedmap = own_selected;
}

// Every online game that got to its battle is kept, however it ended.
void Session::keep_replay() {
  // Works once per game; kept_ is moved out and left empty.
  if (!keeping_) return;
  keeping_ = false;
  Replay r;
  r.online = true;
  r.game = std::move(kept_);
  kept_ = OnlineGame{};
  replay::write_replay(machine::user_path("last-online.kvr"), r);
  // Only the place the player asked for is reported when writing fails.
  if (!record_path.empty() && !replay::write_replay(record_path, r))
    std::fprintf(stderr, "kvor: %s: the replay cannot be written\n", record_path.c_str());
}

}  // namespace

// Splits "host:port", the port being optional: "kone:4000" gives kone and 4000, while "kone" and
// "kone:" give the default port. Text with more than one colon is taken whole as the host. With
// port_only the text must be a port, and the host comes back empty. On false neither result is
// touched.
bool parse_address(const std::string& text, bool port_only, std::string* host, uint16_t* port) {
  std::string h = text, p;
  if (port_only) {
    h.clear();
    p = text;
  } else if (size_t colon = text.rfind(':'); colon != std::string::npos && text.find(':') == colon) {
    h = text.substr(0, colon);
    p = text.substr(colon + 1);
  }
  if (!port_only && h.empty()) return false;
  unsigned long v = kDefaultPort;
  if (!p.empty() || port_only) {
    // At most five digits, so std::stoul() cannot overflow; the range is tested afterwards.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoul(p);
    if (v < 1 || v > 65535) return false;
  }
  *host = h;
  *port = uint16_t(v);
  return true;
}

// Replaces the sink for the games that follow; an empty one turns it off. It is called from within
// step() with each final frame.
void set_confirmed_sink(ConfirmedSink sink) { confirmed_sink = std::move(sink); }

void set_record_path(const std::string& path) { record_path = path; }

// Returns when the game is over and its closing line has been shown; a closed window comes out as
// the exception run() passes on.
void play_online(const SessionOptions& options) {
  replay::tape_spoiled();
  Session s(options);
  s.run();
}

}  // namespace net
