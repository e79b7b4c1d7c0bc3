// Packets: each type reads back as written; malformed ones are dropped; the reader
// survives mutated and random bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "harness.h"
#include "net/packets.h"

namespace {

using net::Packet;
using net::Type;

// Builds one packet of each of twelve types and puts their encoded bytes through the packet
// reader, whole, damaged at chosen offsets, or mutated by a seeded generator. The tests share no
// state; each calls this function for a new list, apart from the last, which reads packets from a
// corpus directory. The order of the list matters: tests pick packets by index, such as 8 for
// Inputs, so a new sample belongs at the end. Several tests also pass the same bytes to the fuzz
// target.
std::vector<Packet> samples() {
  std::vector<Packet> v;
  Packet p;
  p.type = Type::Hello, p.text = "1.0";
  v.push_back(p);
  p = {}, p.type = Type::Refuse, p.code = uint8_t(net::Refusal::Full);
  v.push_back(p);
  p = {}, p.type = Type::Welcome, p.code = 2;
  v.push_back(p);
  // The numbers are bit masks. Present 5 is binary 101, machines 0 and 2; machine 0 drives player
  // bit 1 and machine 2 drives bits 2 and 4, so no player has two drivers.
  p = {}, p.type = Type::Lobby, p.present = 5, p.drives[0] = 1, p.drives[2] = 6;
  v.push_back(p);
  p = {}, p.type = Type::Choose, p.drives[0] = 4;
  v.push_back(p);
  p = {}, p.type = Type::Settings;
  // Neighbouring bytes differ, with products above 255 wrapping, so a shifted or dropped setting
  // shows up in the comparison.
  for (int i = 0; i < kConfigBytes; ++i) p.settings[i] = uint8_t(i * 7);
  v.push_back(p);
  p = {}, p.type = Type::MapFile, p.index = 1, p.count = 3, p.text = "Aavikko.map", p.bytes = {'K', 'V', '\r', '\n'};
  v.push_back(p);
  p = {}, p.type = Type::Start, p.seed = 0xDEADBEEF, p.map = 2, p.drives[0] = 1, p.drives[1] = 2, p.drives[2] = 4;
  v.push_back(p);
  p = {}, p.type = Type::Inputs, p.frame = 1234, p.known[0] = 1230, p.known[1] = 1200, p.known[2] = 7;
  p.blocks = 2;
  p.block[0].player = 0, p.block[0].start = 1200, p.block[0].count = 3;
  // Three different values in a row make three runs of one frame. The malformed table relies on
  // this when it edits single run bytes.
  p.block[0].held[0] = 1, p.block[0].held[1] = 0x3F, p.block[0].held[2] = 0;
  p.block[1].player = 2, p.block[1].start = 0, p.block[1].count = 64;
  // No two neighbouring frames are equal, so this block takes 64 runs, the worst case for the run
  // encoding at the full 64 frames.
  for (int i = 0; i < 64; ++i) p.block[1].held[i] = uint8_t(i & 0x3F);
  v.push_back(p);
  p = {}, p.type = Type::Hash, p.frame = 34, p.hash = 0x0123456789ABCDEFull;
  v.push_back(p);
  p = {}, p.type = Type::Pause, p.code = 1, p.on = 1, p.frame = 99;
  v.push_back(p);
  p = {}, p.type = Type::Leave, p.code = 1, p.reason = uint8_t(net::Reason::Silent), p.frame = 700;
  v.push_back(p);
  return v;
}

TEST(Packets, EveryTypeReadsBackAsWritten) {
  for (const Packet& p : samples()) {
    std::vector<uint8_t> b = net::write_packet(p);
    Packet q;
    ASSERT_TRUE(net::read_packet(b.data(), b.size(), &q)) << int(p.type);
    // Comparing the re-encoded bytes covers each field the writer emits without needing an
    // equality operator on Packet.
    EXPECT_EQ(net::write_packet(q), b) << int(p.type);
    EXPECT_EQ(q.type, p.type);
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  // A field the writer left out would still give equal bytes above, so a few Inputs values are
  // checked directly.
  Packet q;
  std::vector<uint8_t> b = net::write_packet(samples()[8]);
  ASSERT_TRUE(net::read_packet(b.data(), b.size(), &q));
  EXPECT_EQ(q.block[1].player, 2);
  EXPECT_EQ(q.block[1].held[63], 63);
  EXPECT_EQ(q.known[1], 1200);
  // Held controls cost two bytes a run, not one a frame.
  Packet held;
  held.type = Type::Inputs, held.blocks = 1, held.block[0].player = 1, held.block[0].count = 64;
  // Frames 0 to 39 hold one value and 40 to 63 another: two runs, with the border checked below at
  // 39 and 40.
  for (int i = 0; i < 64; ++i) held.block[0].held[i] = i < 40 ? 0x21 : 0x05;
  b = net::write_packet(held);
  // Header 4; frame and three known frames 16; block count 1; the block's player, start, count and
  // run count 7; two runs of value and length 4. That makes 32 bytes.
  EXPECT_EQ(b.size(), 4u + 16u + 1u + 7u + 4u);
  // q still holds the earlier two-block packet, so this also shows that a read replaces old
  // contents.
  ASSERT_TRUE(net::read_packet(b.data(), b.size(), &q));
  EXPECT_EQ(q.block[0].held[39], 0x21);
  EXPECT_EQ(q.block[0].held[40], 0x05);
  EXPECT_EQ(q.block[0].count, 64);
}

// A field of a sample packet changed to something the reader must refuse.
struct Bad {
  const char* what;
  // Index into samples(); the offsets in spoil fit only that sample's layout and values.
  size_t sample;
  // Edits the encoded bytes in place and may change their number. A plain function pointer
  // suffices because the lambdas capture nothing.
  void (*spoil)(std::vector<uint8_t>&);
};

TEST(Packets, MalformedOnesAreDropped) {
  // Offsets count from the packet's start, with the body at 4 after two magic bytes, version and
  // type. In Inputs, byte 20 is the block count and the first block starts at 21: player, four
  // bytes of start, count at 26, run count at 27, then value and length pairs from 28. Three pairs
  // end at 33, so 34 is the second block's player. Changing a field's width moves these offsets.
  const Bad bad[] = {
      {"short by a byte", 5, [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"a byte too long", 9, [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"another protocol version", 0, [](std::vector<uint8_t>& b) { b[2] = 2; }},
      {"not our header", 0, [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"unknown type", 0, [](std::vector<uint8_t>& b) { b[3] = 0; }},
      {"unknown type past the last", 0, [](std::vector<uint8_t>& b) { b[3] = 13; }},
      {"header only", 9, [](std::vector<uint8_t>& b) { b.resize(4); }},
      {"refusal code out of range", 1, [](std::vector<uint8_t>& b) { b[4] = 4; }},
      {"welcome as the host's number", 2, [](std::vector<uint8_t>& b) { b[4] = 0; }},
      {"welcome past the last machine", 2, [](std::vector<uint8_t>& b) { b[4] = 3; }},
      {"lobby without the host", 3, [](std::vector<uint8_t>& b) { b[4] = 4; }},
      {"lobby: players of a machine not in", 3, [](std::vector<uint8_t>& b) { b[6] = 2; }},
      {"lobby: a player driven twice", 3, [](std::vector<uint8_t>& b) { b[5] = 3; }},
      {"choose a fourth player", 4, [](std::vector<uint8_t>& b) { b[4] = 8; }},
      {"map name with a directory", 6, [](std::vector<uint8_t>& b) { b[7] = '/'; }},
      {"map name hidden", 6, [](std::vector<uint8_t>& b) { b[7] = '.'; }},
      {"map index past the count", 6, [](std::vector<uint8_t>& b) { b[4] = 3; }},
      {"map size past the bytes", 6, [](std::vector<uint8_t>& b) { b[b.size() - 5] = 5; }},
      {"start: a player driven twice", 7, [](std::vector<uint8_t>& b) { b[10] = 1; }},
      {"inputs: sender frame past the largest", 8, [](std::vector<uint8_t>& b) { b[7] = 0x80; }},
      {"inputs: four blocks", 8, [](std::vector<uint8_t>& b) { b[20] = 4; }},
      {"inputs: player 4", 8, [](std::vector<uint8_t>& b) { b[21] = 3; }},
      {"inputs: no frames", 8, [](std::vector<uint8_t>& b) { b[26] = 0; }},
      {"inputs: more frames than a packet holds", 8, [](std::vector<uint8_t>& b) { b[26] = 65; }},
      {"inputs: a seventh control bit", 8, [](std::vector<uint8_t>& b) { b[28] = 0x40; }},
      {"inputs: one player twice", 8, [](std::vector<uint8_t>& b) { b[34] = 0; }},
      {"inputs: runs longer than the frames", 8, [](std::vector<uint8_t>& b) { b[29] = 2; }},
      {"inputs: runs shorter than the frames", 8, [](std::vector<uint8_t>& b) { b[27] = 2, b.erase(b.begin() + 32, b.begin() + 34); }},
      {"inputs: a run of no frames", 8, [](std::vector<uint8_t>& b) { b[29] = 0; }},
      {"inputs: two runs of one value", 8, [](std::vector<uint8_t>& b) { b[30] = 1; }},
      {"pause neither on nor off", 10, [](std::vector<uint8_t>& b) { b[5] = 2; }},
      {"pause of machine 4", 10, [](std::vector<uint8_t>& b) { b[4] = 3; }},
      {"leave of machine 4", 11, [](std::vector<uint8_t>& b) { b[4] = 3; }},
      {"leave without a reason", 11, [](std::vector<uint8_t>& b) { b[5] = 0; }},
  };
  std::vector<Packet> s = samples();
  for (const Bad& c : bad) {
    std::vector<uint8_t> b = net::write_packet(s[c.sample]);
    Packet q;
    // The untouched sample must read first; otherwise a refusal below could come from something
    // other than the edit.
    ASSERT_TRUE(net::read_packet(b.data(), b.size(), &q)) << c.what << ": the sample itself";
    c.spoil(b);
    EXPECT_FALSE(net::read_packet(b.data(), b.size(), &q)) << c.what;
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  Packet q;
  // No bytes at all must be refused by the length alone, since there is nothing to point at.
  EXPECT_FALSE(net::read_packet(nullptr, 0, &q));
}

TEST(Packets, VersionIsReadFromAnyHeader) {
  std::vector<uint8_t> b = net::write_packet(samples()[0]);
  EXPECT_EQ(net::packet_version(b.data(), b.size()), net::kProtocolVersion);
  b[2] = 9;
  // A foreign version is still reported, although read_packet refuses such a packet.
  EXPECT_EQ(net::packet_version(b.data(), b.size()), 9);
  // Three bytes already include the version, but a header is four, so the answer is -1.
  EXPECT_EQ(net::packet_version(b.data(), 3), -1);
}

// The fuzz target over mutations of every sample and over random bytes behind our
// header, from fixed seeds: no crash, no packet that reads back otherwise.
TEST(Packets, FuzzTargetOverSeeds) {
  std::vector<Packet> s = samples();
  int read = 0, dropped = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    // The multiplier is odd, so no seed here gives 0, a state the xorshift below could never
    // leave.
    uint32_t r = seed * 2654435761u;
    auto next = [&r]() {
      r ^= r << 13, r ^= r >> 17, r ^= r << 5;
      return r;
    };
    // The remainder cycles through the twelve samples, giving each 250 of the 3000 seeds.
    std::vector<uint8_t> b = net::write_packet(s[seed % s.size()]);
    int edits = 1 + int(next() % 4);
    for (int e = 0; e < edits; ++e) {
      switch (next() % 5) {
        case 0:
          b[next() % b.size()] ^= uint8_t(1 << (next() % 8));
          break;
        case 1:
          b[4 + next() % (b.size() - 4 > 0 ? b.size() - 4 : 1) % b.size()] = uint8_t(next());
          break;
        case 2:
          // The new length is below the old one and may be 0.
          if (b.size() > 1) b.resize(next() % b.size());
          break;
        case 3:
          // The extra 1 lets the byte also land after the last one.
          b.insert(b.begin() + long(next() % (b.size() + 1)), uint8_t(next()));
          break;
        default:
          break;  // left whole: the sample itself must read
      }
      // Leaves the edit loop, not the switch: another edit would take a remainder by a size of 0.
      if (b.empty()) break;
    }
    Packet q;
    (net::read_packet(b.data(), b.size(), &q) ? read : dropped) += 1;
    LLVMFuzzerTestOneInput(b.data(), b.size());
    // A valid header with a type from 1 to 12 gets the noise past the header checks and into the
    // body parsers.
    std::vector<uint8_t> noise = {'K', 'V', net::kProtocolVersion, uint8_t(1 + next() % 12)};
    for (uint32_t n = next() % 80; n > 0; --n) noise.push_back(uint8_t(next()));
    (net::read_packet(noise.data(), noise.size(), &q) ? read : dropped) += 1;
    LLVMFuzzerTestOneInput(noise.data(), noise.size());
  }
  // Each seed counts two reads, 6000 in all. The lower bounds keep the test from passing when
  // nearly everything is dropped or nearly everything is read.
  EXPECT_GT(read, 300);
  EXPECT_GT(dropped, 3000);
}

// The fuzzer's seeds are packets of this protocol, every type among them.
TEST(Packets, TheFuzzCorpusHoldsPacketsOfEveryType) {
  std::vector<int> types;
  for (const auto& entry : std::filesystem::directory_iterator(KVOR_PACKET_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Packet q;
    ASSERT_TRUE(net::read_packet(b.data(), b.size(), &q)) << entry.path();
    types.push_back(int(q.type));
  }
  // Directory order is unspecified and unique removes only neighbouring duplicates, so the sort
  // must come first.
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  std::vector<int> all;
  // Relies on the type values running without gaps from Hello to Leave; a type added after Leave
  // would need a new end here.
  for (int t = int(Type::Hello); t <= int(Type::Leave); ++t) all.push_back(t);
  EXPECT_EQ(types, all);
}

}  // namespace
