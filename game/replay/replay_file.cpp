// The replay file: writing one, and reading one that may be anything.
#include "replay/replay_file.h"

#include <algorithm>
#include <cstring>

#include "net/packets.h"
#include "net/rollback.h"

namespace {

// Turns a Replay into bytes and back, in two formats told apart by their magic: a session's tape
// and an online game. Writer and Reader mirror each other, so a field added to an encoder needs
// its twin at the same place in read_body() or read_online(). decode_replay() checks size, magic
// and version, then passes a Reader to one of those two, which hold counts and lengths to the
// bytes left or a fixed limit before making room for them. The Reader remembers whether it ran
// short or met damage, and decode_replay() words the refusal from that.
class Writer {
 public:
  void bytes(const void* p, size_t n) {
    if (n > 0) out.append(static_cast<const char*>(p), n);
  }
  template <typename T>
  void num(T v) {
    // Low byte first whatever the machine's own order, with the width set by the type: a uint32_t
    // 0x01020304 goes out as 04 03 02 01. Changing a field's type therefore changes the file.
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(char(uint8_t(uint64_t(v) >> (8 * i))));
  }
  void varint(uint64_t v) {
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
    while (v >= 0x80) {
      out.push_back(char(uint8_t(v | 0x80)));
      v >>= 7;
    }
    out.push_back(char(uint8_t(v)));
  }
  std::string out;
};

// Every read checks what is left first; the first failure sticks.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), left_(n) {}
  bool bytes(void* to, size_t n) {
    if (!take(n)) return false;
    // take() has already moved p_ past these bytes, so they lie just behind it. The test for zero
    // keeps memcpy from being handed the null pointer an empty buffer may have.
    if (n > 0) std::memcpy(to, p_ - n, n);
    return true;
  }
  template <typename T>
  bool num(T* v) {
    if (!take(sizeof(T))) return false;
    uint64_t x = 0;
    // The index is negative, counting back from p_ after take(): for four bytes it runs from -4 to
    // -1, hence the signed casts.
    for (size_t i = 0; i < sizeof(T); ++i) x |= uint64_t(p_[int(i) - int(sizeof(T))]) << (8 * i);
    *v = T(x);
    return true;
  }
  bool varint(uint64_t* v) {
    uint64_t x = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!num(&b)) return false;
      // Nine bytes carry 63 bits, so the tenth has room for one. A tenth byte above 1, which
      // includes one with its top bit set, is refused, and an eleventh is never read.
      if (shift == 63 && b > 1) break;  // bits beyond the 64th
      x |= uint64_t(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        // One way to write each number, so that a replay read and written is the same file.
        if (b == 0 && shift > 0) {
          // 80 00 would also read as 0, which Writer puts down as a single 00.
          damaged_ = "a number not in its shortest form";
          return false;
        }
        *v = x;
        return true;
      }
    }
    damaged_ = "a number too long";
    return false;
  }
  bool string(std::string* s, size_t length) {
    if (!take(length)) return false;
    s->assign(reinterpret_cast<const char*>(p_ - length), length);
    return true;
  }
  // A count of items each at least `min_bytes` long: never more than the bytes left hold.
  bool count(uint64_t n, size_t min_bytes) {
    // Dividing what is left, rather than multiplying n, cannot overflow. With 100 bytes left and
    // items of at least 4, a count of 26 is already refused, before the caller resizes anything to
    // it.
    if (n > left_ / min_bytes) truncated_ = true;
    return !truncated_;
  }
  void damage(const char* why) {
    // The first reason is the one reported. Unlike truncation, damage does not stop later reads,
    // so callers test damaged() before they rely on a value.
    if (damaged_.empty()) damaged_ = why;
  }
  size_t left() const { return left_; }
  bool truncated() const { return truncated_; }
  const std::string& damaged() const { return damaged_; }

 private:
  bool take(size_t n) {
    if (truncated_ || n > left_) {
      truncated_ = true;
      return false;
    }
    p_ += n;
    left_ -= n;
    return true;
  }
  const uint8_t* p_;
  size_t left_;
  bool truncated_ = false;
  std::string damaged_;
};

bool read_body(Reader& in, Replay* r) {
  machine::Tape& t = r->tape;
  if (!in.num(&t.seed) || !in.num(&t.calls) || !in.num(&r->frames)) return false;

  uint32_t listings;
  // The smallest listing is its 4-byte name count alone; a name below takes at least its 2-byte
  // length.
  if (!in.num(&listings) || !in.count(listings, 4)) return false;
  t.listings.resize(listings);
  for (auto& names : t.listings) {
    uint32_t n;
    if (!in.num(&n) || !in.count(n, 2)) return false;
    names.resize(n);
    for (std::string& name : names) {
      uint16_t length;
      if (!in.num(&length)) return false;
      if (length > kMaxNameBytes) in.damage("a file name too long");
      if (!in.damaged().empty() || !in.string(&name, length)) return false;
    }
  }

  uint32_t files;
  // The smallest record is 7 bytes: 2 for the path's length, 1 for found, 4 for the size.
  if (!in.num(&files) || !in.count(files, 7)) return false;
  t.files.resize(files);
  for (machine::TapeFile& f : t.files) {
    uint16_t length;
    uint8_t found;
    uint32_t size;
    if (!in.num(&length)) return false;
    if (length > kMaxNameBytes) in.damage("a file name too long");
    if (!in.damaged().empty() || !in.string(&f.path, length) || !in.num(&found) || !in.num(&size))
      return false;
    // A file that was not found has no bytes; encode_replay() writes size 0 for it.
    if (found > 1 || (found == 0 && size != 0)) in.damage("a file record");
    if (size > kMaxKeptFileBytes) in.damage("a file too long");
    if (!in.damaged().empty() || !in.string(&f.bytes, size)) return false;
    f.found = found == 1;
  }

  uint64_t events;
  if (!in.num(&events) || !in.count(events, 2)) return false;
  t.events.resize(size_t(events));
  uint64_t call = 0;
  for (machine::TapeEvent& e : t.events) {
    uint64_t delta;
    uint8_t kind;
    if (!in.varint(&delta) || !in.num(&kind)) return false;
    // call never passes t.calls, so the subtraction cannot wrap, nor can the sum below overflow.
    // With 10 calls and the last event at call 7, a delta of 3 is accepted and 4 is refused.
    if (delta > t.calls - call) in.damage("an event after the last call");
    if (kind > machine::TapeEvent::kClose) in.damage("an event of no known kind");
    if (!in.damaged().empty()) return false;
    call += delta;
    // The file holds distances between events, the tape absolute calls: deltas 3, 0, 5 give calls
    // 3, 3, 8. A delta of 0 puts two events on the same call.
    e.call = call;
    e.kind = machine::TapeEvent::Kind(kind);
    if (e.kind == machine::TapeEvent::kKey && !in.num(&e.byte)) return false;
    if (e.kind == machine::TapeEvent::kMouse) {
      if (!in.num(&e.x) || !in.num(&e.y) || !in.num(&e.buttons)) return false;
      if (e.x > 639 || e.y > 199 || e.buttons > 7) in.damage("a mouse reading off the screen");
      if (!in.damaged().empty()) return false;
    }
  }

  uint32_t hashes;
  if (!in.num(&hashes) || !in.count(hashes, 8)) return false;
  // Matches frame_played(), which keeps a hash for each full interval: 150 frames at 70 a hash
  // make 2.
  if (hashes != r->frames / kHashEveryFrames) in.damage("the hash count");
  if (!in.damaged().empty()) return false;
  r->hashes.resize(hashes);
  for (uint64_t& h : r->hashes)
    if (!in.num(&h)) return false;
  if (in.left() != 0) in.damage("bytes after the end");
  return in.damaged().empty();
}

bool read_online(Reader& in, OnlineGame* g) {
  if (!in.bytes(g->settings, sizeof g->settings) || !in.num(&g->seed) || !in.num(&g->map) || !in.num(&g->maps))
    return false;
  uint16_t files;
  if (!in.num(&files) || !in.count(files, 6)) return false;
  if (files > net::kMaxMapFiles) in.damage("too many map files");
  if (!in.damaged().empty()) return false;
  g->map_files.resize(files);
  for (auto& [name, bytes] : g->map_files) {
    uint16_t length;
    uint32_t size;
    if (!in.num(&length) || !in.string(&name, length) || !in.num(&size)) return false;
    if (!net::file_name_ok(name)) in.damage("a map file name");
    if (size > net::kMaxMapBytes) in.damage("a map file too long");
    if (!in.damaged().empty()) return false;
    // The size was held to kMaxMapBytes above, which bounds this allocation even when the file
    // turns out shorter than it claims.
    bytes.resize(size);
    if (!in.bytes(bytes.data(), size)) return false;
  }
  uint32_t frames;
  if (!in.num(&frames)) return false;
  if (frames > uint32_t(net::kMaxFrame)) in.damage("too many frames");
  if (!in.damaged().empty()) return false;
  // The hashes at the end hold one for every 35 frames: a count of frames beyond what
  // the bytes left can hash is a short file, and nothing is made for it.
  if (!in.count(frames / net::kHashInterval, 8)) return false;
  g->frames.assign(frames, FrameInput{});
  for (int p = 0; p < net::kPlayers; ++p) {
    uint32_t runs;
    if (!in.num(&runs) || !in.count(runs, 2)) return false;
    uint64_t at = 0;
    // No uint8_t equals -1, so the first run may hold any controls, 0 included.
    int last = -1;
    for (uint32_t k = 0; k < runs; ++k) {
      uint8_t value;
      uint64_t length;
      if (!in.num(&value) || !in.varint(&length)) return false;
      // Runs as the writer makes them: none empty, no two alike in a row, adding up.
      if ((value & ~controls::kAll) != 0) in.damage("controls outside the six");
      if (length == 0 || value == last) in.damage("a run of controls");
      // at never exceeds frames, so the subtraction cannot wrap: with 100 frames and 90 filled, a
      // run of 11 is refused before the loop below could write past the end.
      if (length > frames - at) in.damage("controls after the last frame");
      if (!in.damaged().empty()) return false;
      for (uint64_t i = 0; i < length; ++i) g->frames[size_t(at + i)].controls[p] = value;
      at += length;
      last = value;
    }
    if (at != frames) in.damage("controls short of the last frame");
    if (!in.damaged().empty()) return false;
  }
  uint32_t hashes;
  if (!in.num(&hashes) || !in.count(hashes, 8)) return false;
  if (hashes != frames / net::kHashInterval) in.damage("the hash count");
  if (!in.damaged().empty()) return false;
  g->hashes.resize(hashes);
  for (uint64_t& h : g->hashes)
    if (!in.num(&h)) return false;
  if (in.left() != 0) in.damage("bytes after the end");
  return in.damaged().empty();
}

// Fields go out in the order read_online() takes them. Counts, names and map files over its limits
// are cut to fit rather than refused, so what was cut is missing when read back.
std::string encode_online(const OnlineGame& g) {
  Writer w;
  w.bytes(kOnlineReplayMagic, sizeof kOnlineReplayMagic);
  w.num(kOnlineReplayVersion);
  w.bytes(g.settings, sizeof g.settings);
  w.num(g.seed);
  w.num(g.map);
  w.num(g.maps);
  size_t files = std::min(g.map_files.size(), size_t(net::kMaxMapFiles));
  w.num(uint16_t(files));
  for (size_t i = 0; i < files; ++i) {
    const auto& [name, bytes] = g.map_files[i];
    size_t n = std::min(name.size(), net::kMaxName);
    size_t size = std::min(bytes.size(), net::kMaxMapBytes);
    w.num(uint16_t(n));
    w.bytes(name.data(), n);
    w.num(uint32_t(size));
    w.bytes(bytes.data(), size);
  }
  w.num(uint32_t(g.frames.size()));
  for (int p = 0; p < net::kPlayers; ++p) {
    std::vector<std::pair<uint8_t, uint64_t>> runs;
    for (const FrameInput& in : g.frames) {
      // Bits outside kAll are dropped before the comparison, since read_online() refuses them.
      // Frames v, v, v, w, w become the runs (v, 3) and (w, 2); merging equal neighbours here is
      // what keeps two like runs from standing in a row.
      uint8_t v = in.controls[p] & controls::kAll;
      if (!runs.empty() && runs.back().first == v)
        runs.back().second += 1;
      else
        runs.push_back({v, 1});
    }
    w.num(uint32_t(runs.size()));
    for (auto [v, n] : runs) {
      w.num(v);
      w.varint(n);
    }
  }
  w.num(uint32_t(g.hashes.size()));
  for (uint64_t h : g.hashes) w.num(h);
  return w.out;
}

}  // namespace

std::string encode_replay(const Replay& r) {
  // The flag decides which half of the Replay is written: for an online game the tape, r.frames
  // and r.hashes are left out.
  if (r.online) return encode_online(r.game);
  Writer w;
  const machine::Tape& t = r.tape;
  w.bytes(kReplayMagic, sizeof kReplayMagic);
  w.num(kReplayVersion);
  w.num(t.seed);
  w.num(t.calls);
  w.num(r.frames);
  w.num(uint32_t(t.listings.size()));
  for (const auto& names : t.listings) {
    w.num(uint32_t(names.size()));
    for (const std::string& name : names) {
      size_t n = std::min(name.size(), kMaxNameBytes);
      w.num(uint16_t(n));
      w.bytes(name.data(), n);
    }
  }
  w.num(uint32_t(t.files.size()));
  for (const machine::TapeFile& f : t.files) {
    size_t n = std::min(f.path.size(), kMaxNameBytes);
    size_t size = f.found ? std::min(f.bytes.size(), size_t(kMaxKeptFileBytes)) : 0;
    w.num(uint16_t(n));
    w.bytes(f.path.data(), n);
    w.num(uint8_t(f.found ? 1 : 0));
    w.num(uint32_t(size));
    w.bytes(f.bytes.data(), size);
  }
  w.num(uint64_t(t.events.size()));
  uint64_t call = 0;
  for (const machine::TapeEvent& e : t.events) {
    // Events must be in order of call: the difference is unsigned, and a step back would wrap into
    // a huge delta.
    w.varint(e.call - call);
    call = e.call;
    w.num(uint8_t(e.kind));
    if (e.kind == machine::TapeEvent::kKey) w.num(e.byte);
    if (e.kind == machine::TapeEvent::kMouse) {
      w.num(e.x);
      w.num(e.y);
      w.num(e.buttons);
    }
  }
  w.num(uint32_t(r.hashes.size()));
  for (uint64_t h : r.hashes) w.num(h);
  return w.out;
}

std::string decode_replay(const uint8_t* data, size_t size, Replay* out) {
  *out = Replay{};
  if (size > kMaxReplayBytes) return "damaged (longer than any replay)";
  Reader in(data, size);
  char magic[sizeof kReplayMagic];
  // A file too short even for the magic is called no replay, not a truncated one.
  if (!in.bytes(magic, sizeof magic)) return "not a replay";
  bool online = std::memcmp(magic, kOnlineReplayMagic, sizeof magic) == 0;
  if (!online && std::memcmp(magic, kReplayMagic, sizeof magic) != 0) return "not a replay";
  uint16_t version;
  if (!in.num(&version)) return "truncated";
  uint16_t plays = online ? kOnlineReplayVersion : kReplayVersion;
  if (version != plays)
    return "version " + std::to_string(version) + " (this kvor plays " + std::to_string(plays) + ")";
  out->online = online;
  bool whole = online ? read_online(in, &out->game) : read_body(in, out);
  if (!whole) {
    // Truncation is named first, even if damage was noted as well. The half-filled replay is then
    // emptied, so a caller gets a whole one or a blank one.
    std::string why = in.truncated() ? "truncated" : "damaged (" + in.damaged() + ")";
    *out = Replay{};
    return why;
  }
  return "";
}
