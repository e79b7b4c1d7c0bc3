// What the window shows and hears, without a window: key bytes by position, colours, the fit, the scalers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "keymap.h"
#include "video.h"

namespace {

// Checks the code behind the window on plain arrays: key usages become set 1 byte sequences,
// palette entries become ARGB colours, and screen pixels are placed and scaled into an output
// frame. The expected values come from hand-worked tables or from slow reference functions that
// restate the scaling rules one pixel at a time. The frame tests build a random scene, call
// configure on a Scaler, then draw and, where bars are checked, fill_bars, and compare the buffer
// with the reference or with a full redraw. The taps and the picture rectangle are read after
// configure, because they belong to the size and scale last set.
std::vector<uint8_t> bytes(int usage, bool down) {
  uint8_t out[keymap::kMaxBytes];
  int n = keymap::set1_bytes(usage, down, out);
  return std::vector<uint8_t>(out, out + n);
}

// USB HID usages, which are SDL's scancodes.
TEST(KeyMap, KeysSendTheirSet1BytesByPosition) {
  // The table holds just the make bytes; the loop below derives the break bytes from them.
  struct Case {
    int usage;
    const char* key;
    std::vector<uint8_t> make;
  } cases[] = {
      {4, "A", {0x1E}},
      {20, "Q", {0x10}},
      {29, "Z", {0x2C}},
      {30, "1", {0x02}},
      {39, "0", {0x0B}},
      {40, "Enter", {0x1C}},
      {41, "Esc", {0x01}},
      {42, "Backspace", {0x0E}},
      {43, "Tab", {0x0F}},
      {44, "Space", {0x39}},
      {45, "- (Finnish +)", {0x0C}},
      {47, "[ (Finnish \x86)", {0x1A}},
      {49, "\\", {0x2B}},
      {50, "ISO # (Finnish ')", {0x2B}},
      {51, "; (Finnish \x94)", {0x27}},
      {52, "' (Finnish \x84)", {0x28}},
      {53, "` (Finnish \x15)", {0x29}},
      {56, "/ (Finnish -)", {0x35}},
      {57, "Caps Lock", {0x3A}},
      {58, "F1", {0x3B}},
      {67, "F10", {0x44}},
      {68, "F11", {0x57}},
      {69, "F12", {0x58}},
      {71, "Scroll Lock", {0x46}},
      {73, "Insert", {0xE0, 0x52}},
      {74, "Home", {0xE0, 0x47}},
      {75, "Page Up", {0xE0, 0x49}},
      {76, "Delete", {0xE0, 0x53}},
      {77, "End", {0xE0, 0x4F}},
      {78, "Page Down", {0xE0, 0x51}},
      {79, "Right", {0xE0, 0x4D}},
      {80, "Left", {0xE0, 0x4B}},
      {81, "Down", {0xE0, 0x50}},
      {82, "Up", {0xE0, 0x48}},
      {83, "Num Lock", {0x45}},
      {84, "keypad /", {0xE0, 0x35}},
      {85, "keypad *", {0x37}},
      {86, "keypad -", {0x4A}},
      {87, "keypad +", {0x4E}},
      {88, "keypad Enter", {0xE0, 0x1C}},
      {89, "keypad 1", {0x4F}},
      {92, "keypad 4", {0x4B}},
      {93, "keypad 5", {0x4C}},
      {96, "keypad 8", {0x48}},
      {98, "keypad 0", {0x52}},
      {99, "keypad .", {0x53}},
      {100, "< >", {0x56}},
      {101, "Menu", {0xE0, 0x5D}},
      {224, "left Ctrl", {0x1D}},
      {225, "left Shift", {0x2A}},
      {226, "left Alt", {0x38}},
      {227, "left Windows", {0xE0, 0x5B}},
      {228, "right Ctrl", {0xE0, 0x1D}},
      {229, "right Shift", {0x36}},
      {230, "right Alt", {0xE0, 0x38}},
      {231, "right Windows", {0xE0, 0x5C}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes(c.usage, true), c.make) << c.key;
    std::vector<uint8_t> brk = c.make;
    // A break is the make with the top bit set on its last byte, and a 0xE0 prefix stays as it is.
    // Keypad Enter goes down as E0 1C and comes up as E0 9C.
    brk.back() |= 0x80;
    EXPECT_EQ(bytes(c.usage, false), brk) << c.key;
  }
}

TEST(KeyMap, LongSequencesAndKeysAPcDoesNotHave) {
  EXPECT_EQ(bytes(70, true), (std::vector<uint8_t>{0xE0, 0x2A, 0xE0, 0x37}));  // Print Screen
  // The last-byte rule does not fit here: both halves are released, in the reverse order of the
  // press, 0x37 as 0xB7 first and then 0x2A as 0xAA.
  EXPECT_EQ(bytes(70, false), (std::vector<uint8_t>{0xE0, 0xB7, 0xE0, 0xAA}));
  // The press already carries its own release, E1 1D 45 followed by E1 9D C5, so letting the key
  // go must send nothing.
  EXPECT_EQ(bytes(72, true), (std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));  // Pause
  EXPECT_TRUE(bytes(72, false).empty());
  // These include the neighbours of the mapped ranges, such as 3 below A at 4, 102 above Menu at
  // 101, and 223 and 232 around the modifiers, plus values outside a byte and a negative one.
  for (int usage : {-1, 0, 1, 3, 102, 150, 223, 232, 512}) {
    EXPECT_TRUE(bytes(usage, true).empty()) << usage;
  }
  // Every make code a 105-key keyboard sends comes from exactly one key position,
  // apart from the two places of the \ key.
  int seen[256] = {};
  for (int usage = 0; usage < 232; ++usage) {
    // Print Screen and Pause send more than two bytes, which the one-index count below cannot
    // hold.
    if (usage == 70 || usage == 72) continue;
    std::vector<uint8_t> b = bytes(usage, true);
    if (b.empty()) continue;
    // Prefixed keys are counted in the upper half of the table, so that they do not collide with
    // the plain key of the same code: Enter counts at 0x1C, keypad Enter (E0 1C) at 0x9C.
    ++seen[b.size() == 2 ? 0x80 | b[1] : b[0]];
  }
  // Code 0x2B may come up twice, from usages 49 and 50.
  for (int code = 0; code < 256; ++code) EXPECT_LE(seen[code], code == 0x2B ? 2 : 1) << code;
}

TEST(Video, PaletteWidensAndHonoursTheMask) {
  // There are 256 entries of three bytes, red, green and blue, each from 0 to 63.
  uint8_t dac[768] = {};
  dac[3 * 1 + 0] = 63;
  dac[3 * 1 + 1] = 32;
  dac[3 * 1 + 2] = 1;
  // Entry 0x81 is pure blue, so it cannot be mistaken for entry 1 when the mask changes below.
  dac[3 * 0x81 + 2] = 63;
  uint32_t argb[256];
  video::argb_palette(dac, 0xFF, argb);
  EXPECT_EQ(argb[0], 0xFF000000u);
  EXPECT_EQ(argb[1], 0xFFFF8204u);  // 63 -> 255, 32 -> 130, 1 -> 4
  EXPECT_EQ(argb[0x81], 0xFF0000FFu);
  // The mask is applied to the pixel value before the lookup: 0x81 & 0x7F is 1.
  video::argb_palette(dac, 0x7F, argb);
  EXPECT_EQ(argb[0x81], 0xFFFF8204u);  // pixel 0x81 shows entry 1

  uint8_t screen[64000];
  for (int i = 0; i < 64000; ++i) screen[i] = uint8_t(i % 3 == 0 ? 1 : 0);
  // Rows are 330 apart for 320 pixels, and the 7s show whether the ten spare ones at the end of a
  // row get written.
  std::vector<uint32_t> out(330 * 200, 7);
  video::convert(screen, argb, out.data(), 330);
  EXPECT_EQ(out[0], 0xFFFF8204u);
  EXPECT_EQ(out[1], 0xFF000000u);
  EXPECT_EQ(out[330 + 0], 0xFF000000u);  // row 1 starts with screen byte 320 (320 % 3 = 2)
  EXPECT_EQ(out[330 + 1], 0xFFFF8204u);
  EXPECT_EQ(out[325], 7u);  // the pitch padding is left alone
}

TEST(Video, FitsFourToThreeAndMapsThePointer) {
  // In 1200x600 the height decides: 600 * 4 / 3 is 800 wide, leaving (1200 - 800) / 2 = 200 on the
  // left. In 800x900 the width decides. With 321x240 the odd column goes to the right, and a zero
  // width gives an empty rectangle.
  struct Case {
    int w, h;
    video::Rect r;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}}, {1200, 600, {200, 0, 800, 600}}, {800, 900, {0, 150, 800, 600}},
      {321, 240, {0, 0, 320, 240}}, {0, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    video::Rect r = video::fit_4_3(c.w, c.h);
    EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
  }
  // Here a screen pixel is 2.5 output pixels wide and 3 high. Column 202 is 2 into the picture,
  // and 2 * 320 / 800 rounds down to 0; column 203 gives 960 / 800, which is 1. Points outside the
  // picture clamp to its nearest edge.
  video::Rect shown{200, 0, 800, 600};
  struct Point {
    int ax, ay, sx, sy;
  } points[] = {{200, 0, 0, 0},       {202, 2, 0, 0},       {203, 3, 1, 1},
                {999, 599, 319, 199}, {1199, 0, 319, 0},    {0, 300, 0, 100},
                {199, -5, 0, 0},      {600, 300, 160, 100}, {1000, 600, 319, 199}};
  for (const Point& p : points) {
    int sx, sy;
    video::area_to_screen(shown, p.ax, p.ay, &sx, &sy);
    EXPECT_EQ(sx, p.sx) << p.ax << "," << p.ay;
    EXPECT_EQ(sy, p.sy) << p.ax << "," << p.ay;
  }
}

TEST(Video, ThePointerIsAnOutlinedArrow) {
  for (int y = 0; y < video::kPointerHeight; ++y) {
    // An assertion that stops the test, because the loops below index each row up to the full
    // width.
    ASSERT_EQ(std::string(video::kPointer[y]).size(), size_t(video::kPointerWidth)) << y;
  }
  EXPECT_EQ(video::kPointer[0][0], 'X');  // the hot spot is drawn
  // White never touches the clear background: the black outline is closed.
  for (int y = 0; y < video::kPointerHeight; ++y) {
    for (int x = 0; x < video::kPointerWidth; ++x) {
      if (video::kPointer[y][x] != 'o') continue;
      // Just the four side neighbours count; a white cell may meet the background at a corner.
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int nx = x + dx, ny = y + dy;
        // A white cell on the rim of the shape has no room for an outline, so it fails here,
        // before the neighbour is read out of bounds.
        ASSERT_TRUE(nx >= 0 && ny >= 0 && nx < video::kPointerWidth && ny < video::kPointerHeight);
        EXPECT_NE(video::kPointer[ny][nx], '.') << x << "," << y;
      }
    }
  }
}

// ---- The scalers against their definitions ------------------------------------------

// One channel at a time, as written: weight w of a, the rest of b, rounded down.
uint32_t reference_mix(uint32_t a, uint32_t b, int w) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // The weights add up to 256, so w must lie in 0 to 256 and two equal colours mix to
    // themselves. Rounding is down: 255 at weight 128 against 0 gives 127.
    out |= ((ca * w + cb * (256 - w)) / 256) << shift;
  }
  return out;
}

// The picture by trying every pair of whole factors.
video::Rect reference_picture(video::Scale scale, int w, int h) {
  // Below 320x200 not even a factor of 1 fits, so the picture falls back to the plain 4:3 fit, as
  // it does for the other scales.
  if (scale != video::Scale::kInteger || w < 320 || h < 200) return video::fit_4_3(w, h);
  // The tallest factor is tried first and the search stops at the first height with an acceptable
  // width, even if a smaller height would come closer to 4:3.
  for (int ky = h / 200; ky >= 1; --ky) {
    int best = 0;
    double best_error = 0;
    for (int kx = 1; kx <= w / 320; ++kx) {
      // A 320x200 screen fills 4:3 when its pixels are 6 high for 5 wide. The error is the ratio
      // between that shape and kx by ky, turned so that it is at least 1, with 1 being exact. For
      // 3 x 3 it is 18 / 15 = 1.2.
      double error = std::max(6.0 * kx / (5.0 * ky), 5.0 * ky / (6.0 * kx));
      if (best == 0 || error < best_error) {
        best = kx;
        best_error = error;
      }
    }
    // The limit is strict and shuts out 2 x 3, whose error is exactly 1.25. In 700x650 that
    // rejects height 3, and the search goes on to 2 x 2 with 1.2.
    if (best != 0 && best_error < 1.25)
      return {(w - 320 * best) / 2, (h - 200 * ky) / 2, 320 * best, 200 * ky};
  }
  return video::fit_4_3(w, h);
}

// Output pixel i of an axis m long over n screen pixels: the screen pixel it starts on
// and the share of it that pixel covers, in 1/256, the rest being the next one's.
std::pair<int, int> reference_share(int64_t i, int64_t m, int64_t n, bool sharp) {
  // The axis must be at least as long as the screen's (m >= n); otherwise one output pixel could
  // span more than two screen pixels, which a single share cannot describe.
  int64_t s = i * n / m;
  if (!sharp) return {int(s), 256};
  // Lengths in 1/n of an output pixel: the pixel is [i n, (i + 1) n), block s ends at (s + 1) m.
  int64_t inside = std::min((i + 1) * n, (s + 1) * m) - i * n;
  // This is 256 * inside / n rounded to nearest. With m = 800 and n = 320, output pixel 2 starts
  // in screen pixel 0 at 640 and that block ends at 800, so inside is 160 and the weight is 128:
  // half of pixel 0, half of pixel 1.
  int64_t w = (512 * inside + n) / (2 * n);
  // The last screen pixel has no next one to mix with, so it takes the full weight.
  if (s == n - 1) w = 256;
  if (w == 0) return {int(s + 1), 256};
  return {int(s), int(w)};
}

// The inputs of one frame, shared by the Scaler and the reference so that both draw from the same
// data. A frame uses the first 64000 bytes of the screen.
struct Scene {
  uint8_t screen[65536];
  uint32_t palette[256];
  video::PointerOverlay pointer;
};

// The same seed gives the same scene, so a failure can be repeated. The palette is random in all
// 32 bits, so the top byte is put through the mixing too. px and py place the pointer's top left
// cell.
Scene make_scene(uint32_t seed, int px, int py) {
  Scene sc;
  std::mt19937 rng(seed);
  for (uint8_t& b : sc.screen) b = uint8_t(rng());
  for (uint32_t& c : sc.palette) c = rng();
  sc.pointer.shown = true;
  sc.pointer.x = px;
  sc.pointer.y = py;
  sc.pointer.outline = 0xFF000000u;
  sc.pointer.fill = 0xFFFFFFFFu;
  return sc;
}

// Every pixel of a w x h output, the straightforward way.
std::vector<uint32_t> reference_frame(const Scene& sc, video::Scale scale, int w, int h) {
  std::vector<uint32_t> src(320 * 200);
  for (int i = 0; i < 64000; ++i) src[i] = sc.palette[sc.screen[i]];
  for (int j = 0; j < video::kPointerHeight; ++j) {
    for (int i = 0; i < video::kPointerWidth; ++i) {
      int x = sc.pointer.x + i, y = sc.pointer.y + j;
      char c = video::kPointer[j][i];
      // The pointer is cut off at the right and bottom edges. There is no check on the other two,
      // so its position must not be negative.
      if (x >= 320 || y >= 200 || c == '.') continue;
      src[y * 320 + x] = c == 'X' ? sc.pointer.outline : sc.pointer.fill;
    }
  }
  // The pointer is already in the source picture at this point, so it is scaled and blended like
  // the rest of the screen.
  video::Rect p = reference_picture(scale, w, h);
  bool sharp = scale == video::Scale::kSharp;
  std::vector<uint32_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x < p.x || y < p.y || x >= p.x + p.w || y >= p.y + p.h) {
        out[size_t(y) * w + x] = sc.palette[0];
        continue;
      }
      auto [sx, wx] = reference_share(x - p.x, p.w, 320, sharp);
      auto [sy, wy] = reference_share(y - p.y, p.h, 200, sharp);
      // Both neighbours are always fetched, even for the last column or row, where the second one
      // has weight 0. The clamp keeps that read inside the picture.
      auto at = [&](int cx, int cy) { return src[std::min(cy, 199) * 320 + std::min(cx, 319)]; };
      // Columns are mixed first and rows second. Each mix rounds down, so the opposite order could
      // differ by one in a channel and break the exact comparison.
      uint32_t top = reference_mix(at(sx, sy), at(sx + 1, sy), wx);
      uint32_t bottom = reference_mix(at(sx, sy + 1), at(sx + 1, sy + 1), wx);
      out[size_t(y) * w + x] = reference_mix(top, bottom, wy);
    }
  }
  return out;
}

constexpr video::Scale kAllScales[] = {video::Scale::kSharp, video::Scale::kNearest, video::Scale::kInteger};

struct Size {
  int w, h;
};
// Both exact multiples and awkward sizes are here. None is smaller than 320x200, so the integer
// scale can always use whole factors and sharp never has to shrink.
constexpr Size kSizes[] = {{320, 240},  {321, 241},   {400, 300}, {640, 480},   {960, 720},   {1024, 768},
                           {1366, 768}, {1000, 1000}, {333, 517}, {1920, 1080}, {1280, 1024}, {2560, 1440}};

TEST(Scaler, EveryScaleMatchesItsDefinitionPixelForPixel) {
  // One scaler serves all the scales and sizes in turn, so tables left over from an earlier
  // configure would show up as wrong pixels.
  video::Scaler scaler;
  int seed = 0;
  for (video::Scale scale : kAllScales) {
    for (Size size : {Size{320, 240}, Size{321, 241}, Size{333, 517}, Size{960, 720}, Size{1366, 768},
                      Size{1920, 1080}}) {
      SCOPED_TRACE(std::string(video::scale_name(scale)) + " " + std::to_string(size.w) + "x" +
                   std::to_string(size.h));
      // The pointer near the bottom right, half of it off the screen.
      Scene sc = make_scene(uint32_t(++seed), 313, 190);
      int pitch = size.w + 3;  // rows longer than the picture: only the output is written
      std::vector<uint32_t> out(size_t(pitch) * size.h, 0x12345678u);
      scaler.configure(scale, size.w, size.h);
      scaler.draw(sc.screen, sc.palette, sc.pointer, out.data(), pitch);
      // Drawing covers the picture and this call the area around it; the comparison below needs
      // both, since the reference frame includes the bars.
      scaler.fill_bars(sc.palette[0], out.data(), pitch);
      std::vector<uint32_t> want = reference_frame(sc, scale, size.w, size.h);
      int wrong = 0;
      for (int y = 0; y < size.h; ++y) {
        for (int x = 0; x < size.w; ++x) {
          // The counter moves just on a mismatch. The first three are printed and the rest are
          // merely counted, so a broken scaler does not flood the log.
          if (out[size_t(y) * pitch + x] != want[size_t(y) * size.w + x] && ++wrong <= 3) {
            ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << out[size_t(y) * pitch + x]
                          << " want " << want[size_t(y) * size.w + x];
          }
        }
        for (int x = size.w; x < pitch; ++x) ASSERT_EQ(out[size_t(y) * pitch + x], 0x12345678u);
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Drawing only the changed rows over the last frame gives the whole new frame.
TEST(Scaler, RedrawingTheChangedRowsGivesTheWholeFrame) {
  for (video::Scale scale : kAllScales) {
    for (Size size : {Size{960, 720}, Size{1000, 700}, Size{333, 517}}) {
      SCOPED_TRACE(std::string(video::scale_name(scale)) + " " + std::to_string(size.w) + "x" +
                   std::to_string(size.h));
      Scene sc = make_scene(3, 10, 10);
      // The first scaler draws over its own last frame, while the second draws the new scene once
      // in full and supplies the expected result.
      video::Scaler scaler, fresh;
      scaler.configure(scale, size.w, size.h);
      fresh.configure(scale, size.w, size.h);
      // Both buffers start as zeros and neither gets its bars filled, so whole buffers can be
      // compared.
      std::vector<uint32_t> out(size_t(size.w) * size.h), want(out.size());
      scaler.draw(sc.screen, sc.palette, sc.pointer, out.data(), size.w);
      bool changed[200] = {};
      // The first and last rows and the adjacent pair 57 and 58 are included, as a blended output
      // row depends on two neighbouring screen rows.
      for (int row : {0, 57, 58, 120, 199}) {
        changed[row] = true;
        for (int x = 0; x < 320; x += 3) sc.screen[row * 320 + x] ^= 0x5A;
      }
      // The pointer leaves its rows and enters others.
      for (int row = 10; row < 26; ++row) changed[row] = true;
      sc.pointer.x = 300;
      sc.pointer.y = 180;
      for (int row = 180; row < 196; ++row) changed[row] = true;
      std::vector<bool> drawn;
      scaler.draw(sc.screen, sc.palette, sc.pointer, out.data(), size.w, changed, &drawn);
      fresh.draw(sc.screen, sc.palette, sc.pointer, want.data(), size.w);
      EXPECT_TRUE(out == want);
      // Exactly the rows that show a changed screen row were drawn.
      ASSERT_EQ(drawn.size(), scaler.rows().size());
      for (size_t y = 0; y < drawn.size(); ++y) {
        video::Tap t = scaler.rows()[y];
        // An output row with a weight below 256 also shows the next screen row. Sharp at 700 rows
        // over 200 mixes screen rows 0 and 1 in output row 3, so a change in either must redraw
        // it. The last screen row has full weight, so src + 1 is not looked up past the array.
        bool shows = changed[t.src] || (t.weight < 256 && changed[t.src + 1]);
        ASSERT_EQ(drawn[y], shows) << y;
      }
    }
  }
}

TEST(Scaler, ThePointerIsLeftOutWhenHiddenAndNeverReachesTheBars) {
  // At 318,198 just the pointer's top left 2 x 2 cells are on the screen, right beside the bar.
  Scene sc = make_scene(7, 318, 198);
  // A screen of one colour, different from entry 0, makes a stray pointer pixel stand out in both
  // the picture and the bars.
  for (int i = 0; i < 65536; ++i) sc.screen[i] = 1;
  sc.palette[0] = 0xFF101010u;
  sc.palette[1] = 0xFF808080u;
  video::Scaler scaler;
  scaler.configure(video::Scale::kNearest, 1200, 600);  // bars left and right
  std::vector<uint32_t> out(1200 * 600);
  scaler.draw(sc.screen, sc.palette, sc.pointer, out.data(), 1200);
  scaler.fill_bars(sc.palette[0], out.data(), 1200);
  const video::Rect& p = scaler.picture();
  ASSERT_EQ(p.x, 200);
  ASSERT_EQ(p.w, 800);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 1200; ++x) {
      bool inside = x >= p.x && x < p.x + p.w;
      uint32_t c = out[size_t(y) * 1200 + x];
      if (!inside) {
        ASSERT_EQ(c, sc.palette[0]) << x << "," << y;
      }
    }
  }
  // The hot spot's black is in the picture's last pixel block.
  EXPECT_EQ(out[size_t(599) * 1200 + 999], 0xFF000000u);
  // The same buffer is drawn again, so this also shows that a full draw wipes out the pointer left
  // by the first one.
  sc.pointer.shown = false;
  scaler.draw(sc.screen, sc.palette, sc.pointer, out.data(), 1200);
  for (int y = 0; y < 600; ++y) {
    for (int x = p.x; x < p.x + p.w; ++x) ASSERT_EQ(out[size_t(y) * 1200 + x], sc.palette[1]);
  }
}

// Sharp: square-edged blocks, each screen pixel shown, and between two blocks at most one
// output pixel that mixes them.
TEST(Scaler, SharpBlendsAtMostOnePixelAtEachBlockEdge) {
  video::Scaler scaler;
  for (Size size : kSizes) {
    scaler.configure(video::Scale::kSharp, size.w, size.h);
    for (const std::vector<video::Tap>* axis : {&scaler.columns(), &scaler.rows()}) {
      int n = axis == &scaler.columns() ? 320 : 200;
      std::vector<int> copies(n, 0);
      for (size_t i = 0; i < axis->size(); ++i) {
        video::Tap t = (*axis)[i];
        // A blended tap reads src + 1 as well, and that must still be on the axis.
        ASSERT_LT(t.src + (t.weight < 256 ? 1 : 0), n);
        if (t.weight == 256) {
          ++copies[t.src];
          continue;
        }
        ASSERT_GT(t.weight, 0);
        // A mix sits on the edge of its two pixels: what comes before ends on the first,
        // what comes after starts on the second, so no edge has two.
        ASSERT_TRUE(i > 0 && i + 1 < axis->size()) << i;
        video::Tap before = (*axis)[i - 1], after = (*axis)[i + 1];
        // The tap before may itself be a blend, in which case it ends on its second pixel, src +
        // 1.
        EXPECT_EQ(before.src + (before.weight < 256 ? 1 : 0), t.src) << i;
        EXPECT_EQ(after.src, t.src + 1) << i;
      }
      int least = *std::min_element(copies.begin(), copies.end());
      int most = *std::max_element(copies.begin(), copies.end());
      // Unmixed copies per screen pixel are bounded by the length of the axis. For 1024 columns
      // over 320, 3.2 each, the least is 3 - 1 = 2 and the most is 3.2 rounded up, 4.
      EXPECT_GE(least, int(axis->size()) / n - 1) << size.w << "x" << size.h;
      EXPECT_LE(most, (int(axis->size()) + n - 1) / n) << size.w << "x" << size.h;
    }
  }
}

TEST(Scaler, IntegerTakesWholeFactorsNearestTheFourToThreePicture) {
  // The width factor is the one closest to 4:3, not the largest that fits: 1920x1080 has room for
  // 6 x 5 but takes 4 x 5, with an error of 25 / 24.
  struct Case {
    int w, h;
    video::Rect r;
  } cases[] = {
      {960, 720, {0, 60, 960, 600}},        // 3 x 3: square pixels beat 2 x 3
      {1920, 1080, {320, 40, 1280, 1000}},  // 4 x 5
      {1280, 1024, {0, 12, 1280, 1000}},    // 4 x 5
      {640, 480, {0, 40, 640, 400}},       {320, 240, {0, 20, 320, 200}},
      {700, 650, {30, 125, 640, 400}},      // 2 x 3 is too tall
      {1600, 1200, {0, 0, 1600, 1200}},     // 5 x 6, the exact 4:3
      {2560, 1440, {320, 20, 1920, 1400}},  // 6 x 7
  };
  video::Scaler scaler;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    scaler.configure(video::Scale::kInteger, c.w, c.h);
    const video::Rect& r = scaler.picture();
    EXPECT_EQ(r.x, c.r.x);
    EXPECT_EQ(r.y, c.r.y);
    EXPECT_EQ(r.w, c.r.w);
    EXPECT_EQ(r.h, c.r.h);
    // The factors are recovered from the picture's size. Each screen pixel must then fill a run of
    // exactly that many taps: with kx = 3, columns 0 to 2 show pixel 0 and column 3 shows pixel 1.
    int kx = r.w / 320, ky = r.h / 200;
    for (size_t i = 0; i < scaler.columns().size(); ++i) ASSERT_EQ(scaler.columns()[i].src, i / kx);
    for (size_t i = 0; i < scaler.rows().size(); ++i) ASSERT_EQ(scaler.rows()[i].src, i / ky);
  }
}

// The pointer lands on the pixel shown under it: nearest's pixel, the first of sharp's
// two at a blended edge; the picture's corners are the screen's, and the bars clamp.
TEST(Scaler, PointsMapToThePixelUnderThemAtEveryScale) {
  video::Scaler scaler;
  for (video::Scale scale : kAllScales) {
    for (Size size : kSizes) {
      SCOPED_TRACE(std::string(video::scale_name(scale)) + " " + std::to_string(size.w) + "x" +
                   std::to_string(size.h));
      scaler.configure(scale, size.w, size.h);
      const video::Rect& p = scaler.picture();
      int sx, sy;
      video::area_to_screen(p, p.x, p.y, &sx, &sy);
      EXPECT_EQ(sx, 0);
      EXPECT_EQ(sy, 0);
      video::area_to_screen(p, p.x + p.w - 1, p.y + p.h - 1, &sx, &sy);
      EXPECT_EQ(sx, 319);
      EXPECT_EQ(sy, 199);
      // The window's own corners may lie in a bar, as in 1000x1000, where the picture leaves space
      // above and below; they must still give the screen's corners.
      video::area_to_screen(p, 0, 0, &sx, &sy);
      EXPECT_EQ(sx, 0);
      EXPECT_EQ(sy, 0);
      video::area_to_screen(p, size.w - 1, size.h - 1, &sx, &sy);
      EXPECT_EQ(sx, 319);
      EXPECT_EQ(sy, 199);
      // area_to_screen gets just the rectangle, while the scaler draws from its taps. Comparing
      // them column by column keeps the click position in step with what is drawn.
      for (int x = 0; x < p.w; ++x) {
        video::area_to_screen(p, p.x + x, p.y, &sx, &sy);
        ASSERT_EQ(sx, scaler.columns()[x].src) << x;
      }
      for (int y = 0; y < p.h; ++y) {
        video::area_to_screen(p, p.x, p.y + y, &sx, &sy);
        ASSERT_EQ(sy, scaler.rows()[y].src) << y;
      }
    }
  }
}

TEST(Scaler, MixesEachChannelOnItsOwn) {
  // The wanted values are worked by hand. At weight 64 the top byte is (0x10 * 64 + 0x50 * 192) /
  // 256 = 0x40. At weight 1 a lone 0xFF in a rounds down to 0, while one in b gives 0xFE.
  struct Case {
    uint32_t a, b;
    uint32_t w;
    uint32_t want;
  } cases[] = {
      {0xFFFFFFFFu, 0x00000000u, 256, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0x00000000u, 0, 0x00000000u},
      {0xFF000000u, 0x000000FFu, 128, 0x7F00007Fu}, {0x10203040u, 0x50607080u, 64, 0x40506070u},
      {0x00FF00FFu, 0xFF00FF00u, 1, 0xFE00FE00u},   {0x12345678u, 0x12345678u, 77, 0x12345678u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(video::mix(c.a, c.b, c.w), c.want) << std::hex << c.a << " " << c.b << " " << c.w;
    // The frame comparisons rest on reference_mix, so it is held to the same hand-worked numbers
    // through this check.
    EXPECT_EQ(video::mix(c.a, c.b, c.w), reference_mix(c.a, c.b, int(c.w)));
  }
}

TEST(Scaler, NamesOfTheScales) {
  for (video::Scale scale : kAllScales) {
    video::Scale back = video::Scale::kSharp;
    // The round trip keeps the names given out and the names accepted in step, so a new scale
    // needs both.
    ASSERT_TRUE(video::parse_scale(video::scale_name(scale), &back));
    EXPECT_EQ(back, scale);
  }
  video::Scale s;
  // Names must match exactly: a capital, a trailing space, an unknown word, a number and an empty
  // name are all refused.
  for (const char* bad : {"", "Sharp", "integer ", "linear", "2"})
    EXPECT_FALSE(video::parse_scale(bad, &s)) << bad;
}

}  // namespace
