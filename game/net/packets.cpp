// Reading and writing the packets of an online game.
#include "net/packets.h"

#include <cstring>

namespace net {

namespace {

// Appends fields to a vector it only refers to, so the vector must outlive it. Numbers go out low
// byte first whatever the machine's own order: u16(0x1234) appends 0x34, then 0x12.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void u8(uint8_t v) { out_.push_back(v); }
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
  }
  void u64(uint64_t v) {
    u32(uint32_t(v));
    u32(uint32_t(v >> 32));
  }
  void bytes(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
  // A length byte, then the characters without a terminator. Names longer than kMaxName are cut,
  // so the reader's own limit holds for them.
  void text(const std::string& s) {
    size_t n = s.size() < kMaxName ? s.size() : kMaxName;
    u8(uint8_t(n));
    bytes(reinterpret_cast<const uint8_t*>(s.data()), n);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Every read checks what is left; one failed read fails the packet.
class Reader {
 public:
  // Keeps the pointer and copies nothing: the packet's bytes must stay in place while it reads.
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  // Bytes left over count as an error too, so a packet must have exactly the length its fields add
  // up to.
  bool done() const { return ok_ && at_ == n_; }
  // After a failure every read gives 0 without moving on, so callers can read several fields in a
  // row and test once at the end.
  uint8_t u8() {
    if (!ok_ || at_ + 1 > n_) return fail();
    return p_[at_++];
  }
  uint16_t u16() {
    // The low part is read in a statement of its own, because the order of two calls within one
    // expression is not fixed.
    uint16_t lo = u8();
    return uint16_t(lo | (u8() << 8));
  }
  uint32_t u32() {
    uint32_t lo = u16();
    return lo | (uint32_t(u16()) << 16);
  }
  uint64_t u64() {
    uint64_t lo = u32();
    return lo | (uint64_t(u32()) << 32);
  }
  bool bytes(uint8_t* out, size_t n) {
    // at_ never passes n_, so the subtraction cannot wrap, while at_ + n could for a huge n.
    if (!ok_ || n > n_ - at_) return fail();
    if (n > 0) std::memcpy(out, p_ + at_, n);  // an empty map file has no bytes to go to
    at_ += n;
    return true;
  }
  bool text(std::string* out) {
    size_t n = u8();
    if (!ok_ || n > kMaxName || n > n_ - at_) return fail();
    out->assign(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    return true;
  }
  // A negative frame arrives as a value of 2^31 or more and fails the limit. The result means
  // something only while ok() holds.
  int32_t frame() {
    uint32_t v = u32();
    if (v > uint32_t(kMaxFrame)) fail();
    return int32_t(v);
  }
  // The 0 it returns also serves as false, so number and bool readers can both return it directly.
  uint8_t fail() {
    ok_ = false;
    return 0;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
  bool ok_ = true;
};

constexpr uint8_t kMagic0 = 'K', kMagic1 = 'V';

// A machine's players: bits 0-2 only.
bool players_ok(uint8_t mask) { return (mask & ~7) == 0; }

}  // namespace

// The leading dot rules out "." and "..", and the separators rule out paths. The cast matters
// where char is signed: a letter such as 0x84 would be negative and count as a control character.
bool file_name_ok(const std::string& s) {
  if (s.empty() || s.size() > kMaxName || s[0] == '.') return false;
  for (char c : s)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

// Needs the whole four-byte header: two magic bytes, version and type. Another version's number is
// returned as it is, so a caller can tell a different version from a foreign packet, which gives
// -1.
int packet_version(const uint8_t* data, size_t size) {
  if (size < 4 || data[0] != kMagic0 || data[1] != kMagic1) return -1;
  return data[2];
}

// Checks little of what it is given; the ranges are enforced in read_packet. The fields of each
// type must keep the same order in both functions.
std::vector<uint8_t> write_packet(const Packet& p) {
  std::vector<uint8_t> out;
  Writer w(out);
  w.u8(kMagic0);
  w.u8(kMagic1);
  w.u8(kProtocolVersion);
  w.u8(uint8_t(p.type));
  switch (p.type) {
    case Type::Hello:
      w.text(p.text);
      break;
    case Type::Refuse:
    case Type::Welcome:
      w.u8(p.code);
      break;
    case Type::Lobby:
      w.u8(p.present);
      w.bytes(p.drives, kMachines);
      break;
    case Type::Choose:
      w.u8(p.drives[0]);
      break;
    case Type::Settings:
      w.bytes(p.settings, kConfigBytes);
      break;
    case Type::MapFile:
      w.u8(p.index);
      w.u8(p.count);
      w.text(p.text);
      w.u16(uint16_t(p.bytes.size()));
      w.bytes(p.bytes.data(), p.bytes.size());
      break;
    case Type::Start:
      w.u32(p.seed);
      w.u8(p.map);
      w.bytes(p.drives, kMachines);
      break;
    case Type::Inputs:
      w.u32(uint32_t(p.frame));
      for (int32_t k : p.known) w.u32(uint32_t(k));
      w.u8(p.blocks);
      for (int b = 0; b < p.blocks && b < 3; ++b) {
        const InputBlock& ib = p.block[b];
        // Controls are held for many frames: runs of one value, each value and length.
        int count = ib.count <= kMaxInputFrames ? ib.count : kMaxInputFrames;
        w.u8(ib.player);
        w.u32(uint32_t(ib.start));
        w.u8(uint8_t(count));
        // Room for the worst case, where every frame differs from the one before. Held values 4 4
        // 4 1 become the two runs (4, 3) and (1, 1).
        uint8_t runs[kMaxInputFrames][2];
        int n = 0;
        for (int i = 0; i < count; ++i) {
          if (n > 0 && runs[n - 1][0] == ib.held[i]) {
            runs[n - 1][1] += 1;
          } else {
            runs[n][0] = ib.held[i];
            runs[n][1] = 1;
            ++n;
          }
        }
        w.u8(uint8_t(n));
        for (int r = 0; r < n; ++r) {
          w.u8(runs[r][0]);
          w.u8(runs[r][1]);
        }
      }
      break;
    case Type::Hash:
      w.u32(uint32_t(p.frame));
      w.u64(p.hash);
      break;
    case Type::Pause:
      w.u8(p.code);
      w.u8(p.on);
      w.u32(uint32_t(p.frame));
      break;
    case Type::Leave:
      w.u8(p.code);
      w.u8(p.reason);
      w.u32(uint32_t(p.frame));
      break;
  }
  return out;
}

// Builds the packet in a local and moves it to *out only when everything has passed, so a refused
// packet leaves *out as it was.
bool read_packet(const uint8_t* data, size_t size, Packet* out) {
  if (data == nullptr || packet_version(data, size) != kProtocolVersion) return false;
  Packet p;
  // size - 4 cannot wrap: packet_version has already turned away anything shorter than the header.
  Reader r(data + 4, size - 4);
  switch (data[3]) {
    case uint8_t(Type::Hello):
      p.type = Type::Hello;
      r.text(&p.text);
      break;
    case uint8_t(Type::Refuse):
      p.type = Type::Refuse;
      p.code = r.u8();
      if (p.code < uint8_t(Refusal::Full) || p.code > uint8_t(Refusal::Started)) r.fail();
      break;
    case uint8_t(Type::Welcome):
      p.type = Type::Welcome;
      p.code = r.u8();
      if (p.code < 1 || p.code >= kMachines) r.fail();
      break;
    case uint8_t(Type::Lobby):
      p.type = Type::Lobby;
      p.present = r.u8();
      r.bytes(p.drives, kMachines);
      // Machine 0 must always be present; Welcome accordingly hands out only numbers from 1 up.
      if (!players_ok(p.present) || (p.present & 1) == 0) r.fail();
      for (int m = 0; m < kMachines; ++m) {
        // An absent machine may drive nobody, and no player may have two drivers: drives of 1, 2,
        // 4 pass, but 3, 2, 0 fail because bit 1 is claimed twice.
        if (!players_ok(p.drives[m]) || ((p.present & (1 << m)) == 0 && p.drives[m] != 0)) r.fail();
        for (int o = 0; o < m; ++o)
          if ((p.drives[m] & p.drives[o]) != 0) r.fail();
      }
      break;
    case uint8_t(Type::Choose):
      p.type = Type::Choose;
      p.drives[0] = r.u8();
      if (!players_ok(p.drives[0])) r.fail();
      break;
    case uint8_t(Type::Settings):
      p.type = Type::Settings;
      r.bytes(p.settings, kConfigBytes);
      break;
    case uint8_t(Type::MapFile): {
      p.type = Type::MapFile;
      p.index = r.u8();
      p.count = r.u8();
      r.text(&p.text);
      size_t n = r.u16();
      // Tested before the resize, so a length over the limit allocates nothing. The read that
      // follows still fails if fewer than n bytes are left.
      if (!r.ok() || p.count == 0 || p.index >= p.count || !file_name_ok(p.text) || n > kMaxMapBytes) {
        r.fail();
        break;
      }
      p.bytes.resize(n);
      r.bytes(p.bytes.data(), n);
      break;
    }
    case uint8_t(Type::Start):
      p.type = Type::Start;
      p.seed = r.u32();
      p.map = r.u8();
      r.bytes(p.drives, kMachines);
      // The same one-driver rule as in Lobby, without the presence test, as this packet carries no
      // presence mask.
      for (int m = 0; m < kMachines; ++m) {
        if (!players_ok(p.drives[m])) r.fail();
        for (int o = 0; o < m; ++o)
          if ((p.drives[m] & p.drives[o]) != 0) r.fail();
      }
      break;
    case uint8_t(Type::Inputs):
      p.type = Type::Inputs;
      p.frame = r.frame();
      for (int32_t& k : p.known) k = r.frame();
      p.blocks = r.u8();
      if (p.blocks > 3) r.fail();
      for (int b = 0; b < p.blocks && r.ok(); ++b) {
        InputBlock& ib = p.block[b];
        ib.player = r.u8();
        ib.start = r.frame();
        ib.count = r.u8();
        // count must be known to fit before held is filled below. The sum is made in 64 bits
        // because start + count could overflow 32. A block without frames is refused.
        if (ib.player > 2 || ib.count == 0 || ib.count > kMaxInputFrames ||
            int64_t(ib.start) + ib.count > kMaxFrame) {
          r.fail();
          break;
        }
        for (int o = 0; o < b; ++o)
          if (p.block[o].player == ib.player) r.fail();
        // Runs as the writer makes them: none empty, no two alike in a row, adding up.
        int runs = r.u8();
        int at = 0;
        for (int k = 0; k < runs && r.ok(); ++k) {
          uint8_t value = r.u8();
          int length = r.u8();
          // Only the low six bits may be set in a value. The length test keeps the writes within
          // count, and as no run is empty, held[at - 1] exists from the second run on. With count
          // 5, (4, 3) and (1, 2) fit exactly; (4, 3) and (1, 3) fail.
          if ((value & ~0x3F) != 0 || length == 0 || at + length > ib.count || (k > 0 && ib.held[at - 1] == value)) {
            r.fail();
            break;
          }
          for (int i = 0; i < length; ++i) ib.held[at++] = value;
        }
        // Runs that end early would leave the last frames without controls from the packet.
        if (at != ib.count) r.fail();
      }
      break;
    case uint8_t(Type::Hash):
      p.type = Type::Hash;
      p.frame = r.frame();
      p.hash = r.u64();
      break;
    case uint8_t(Type::Pause):
      p.type = Type::Pause;
      p.code = r.u8();
      p.on = r.u8();
      p.frame = r.frame();
      if (p.code >= kMachines || p.on > 1) r.fail();
      break;
    case uint8_t(Type::Leave):
      p.type = Type::Leave;
      p.code = r.u8();
      p.reason = r.u8();
      p.frame = r.frame();
      if (p.code >= kMachines || p.reason < uint8_t(Reason::Quit) || p.reason > uint8_t(Reason::Refused)) r.fail();
      break;
    default:
      return false;
  }
  // The one place where failures noted by the reader in any case above turn into a refusal.
  if (!r.done()) return false;
  *out = std::move(p);
  return true;
}

}  // namespace net
