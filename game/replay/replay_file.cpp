// The replay file: writing one, and reading one that may be anything.
#include "replay/replay_file.h"

#include <cstring>

namespace {

class Writer {
 public:
  void bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
  template <typename T>
  void num(T v) {
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(char(uint8_t(uint64_t(v) >> (8 * i))));
  }
  void varint(uint64_t v) {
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
    std::memcpy(to, p_ - n, n);
    return true;
  }
  template <typename T>
  bool num(T* v) {
    if (!take(sizeof(T))) return false;
    uint64_t x = 0;
    for (size_t i = 0; i < sizeof(T); ++i) x |= uint64_t(p_[int(i) - int(sizeof(T))]) << (8 * i);
    *v = T(x);
    return true;
  }
  bool varint(uint64_t* v) {
    uint64_t x = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!num(&b)) return false;
      if (shift == 63 && b > 1) break;  // bits beyond the 64th
      x |= uint64_t(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        // One way to write each number, so that a replay read and written is the same file.
        if (b == 0 && shift > 0) {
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
    if (n > left_ / min_bytes) truncated_ = true;
    return !truncated_;
  }
  void damage(const char* why) {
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
    if (delta > t.calls - call) in.damage("an event after the last call");
    if (kind > machine::TapeEvent::kClose) in.damage("an event of no known kind");
    if (!in.damaged().empty()) return false;
    call += delta;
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
  if (hashes != r->frames / kHashEveryFrames) in.damage("the hash count");
  if (!in.damaged().empty()) return false;
  r->hashes.resize(hashes);
  for (uint64_t& h : r->hashes)
    if (!in.num(&h)) return false;
  if (in.left() != 0) in.damage("bytes after the end");
  return in.damaged().empty();
}

}  // namespace

std::string encode_replay(const Replay& r) {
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
  if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, kReplayMagic, sizeof magic) != 0)
    return "not a replay";
  uint16_t version;
  if (!in.num(&version)) return "truncated";
  if (version != kReplayVersion)
    return "version " + std::to_string(version) + " (this kvor plays " + std::to_string(kReplayVersion) + ")";
  bool whole = read_body(in, out);
  if (!whole) {
    std::string why = in.truncated() ? "truncated" : "damaged (" + in.damaged() + ")";
    *out = Replay{};
    return why;
  }
  return "";
}
