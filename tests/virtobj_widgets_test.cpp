// The widget toolkit: drawing, hit testing and polling of every widget, driven through
// the headless machine's mouse and keyboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "headless.h"
#include "keyboard_stub.h"
#include "machine.h"
#include "test_support.h"
#include "virtobj/virtobj.h"
#include "virtual/graphics.h"
#include "virtual/input.h"

namespace {

constexpr int kFace = 7, kShadow = 8, kInk = 1, kLight = 15, kBack = 0;

// A hand-made sysfont, all pixels ink: most glyphs 3 x 5, glyph 0 is 0 x 2 (so a
// one-character label's height is 2), "W" 5 x 7 and "!" 2 x 5; spacing 1.
void make_font() {
  freefont(&sysfont);
  std::memset(&sysfont, 0, sizeof sysfont);
  std::memcpy(sysfont.tunniste, "FNT", 3);
  sysfont.vali = 1;
  for (int c = 1; c < 256; ++c) sysfont.kirjain[c] = {3, 5, 0};
  sysfont.kirjain[0] = {0, 2, 0};
  sysfont.kirjain['W'] = {5, 7, 0};
  sysfont.kirjain['!'] = {2, 5, 0};
  uint32_t sum = 0;
  for (auto& g : sysfont.kirjain) {
    g.pointer = uint16_t(sum);
    sum += g.leveys * g.korkeus;
  }
  sysfont.datapointer = new uint8_t[sum];
  std::memset(sysfont.datapointer, 1, sum);
  sysfont.datasize = int32_t(sum);
  sysfont.loaded = sum;
}

uint8_t* screen() { return surface_memory(SCREEN); }
uint8_t px(int x, int y) { return screen()[y * 320 + x]; }
void clear_screen() { std::memset(screen(), kBack, 64000); }
bool screen_blank() {
  for (int i = 0; i < 64000; ++i)
    if (screen()[i] != kBack) return false;
  return true;
}

// The mouse as the driver reports it at the next poll.
void pointer(int x, int y, int buttons) {
  headless::mouse_move(x, y);
  headless::mouse_buttons(buttons);
}

// The pixels of colour c inside (x1, y1)-(x2, y2).
std::set<std::pair<int, int>> pixels_of(int c, int x1, int y1, int x2, int y2, const uint8_t* s = nullptr) {
  if (s == nullptr) s = screen();
  std::set<std::pair<int, int>> out;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (s[y * 320 + x] == c) out.insert({x, y});
  return out;
}

// Bounding box of colour c inside a region: {left, top, right, bottom}, or all -1.
std::vector<int> box_of(int c, int x1, int y1, int x2, int y2) {
  auto p = pixels_of(c, x1, y1, x2, y2);
  if (p.empty()) return {-1, -1, -1, -1};
  int l = 999, t = 999, r = -1, b = -1;
  for (auto [x, y] : p) {
    l = std::min(l, x);
    t = std::min(t, y);
    r = std::max(r, x);
    b = std::max(b, y);
  }
  return {l, t, r, b};
}

class Widgets : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_machine();
    make_font();
    VirSeg = SCREEN;
    VALKOINEN = kLight;
    clear_screen();
    pointer(0, 0, 0);
    dir_ = test::temp_dir();
  }
  void TearDown() override { freefont(&sysfont); }

  // What the screen shows `at` seconds into f(): the pressed looks, which f overdraws
  // before it returns.
  std::vector<uint8_t> shown_during(const std::function<void()>& f, double at = 0.02) {
    std::string path = dir_ + "/during.png";
    EXPECT_EQ(headless::run_script("wait " + std::to_string(at) + "\nshot " + path + "\n"), "");
    f();
    test::IndexedPng png;
    EXPECT_TRUE(test::read_indexed_png(path, &png));
    return png.pixels;
  }

  std::string dir_;
};

// ---- Globals and setsystem --------------------------------------------------------

TEST_F(Widgets, SetsystemSetsTheSurfaceAndPassesOnLoadfont) {
  freefont(&sysfont);
  std::memset(&sysfont, 0, sizeof sysfont);
  std::string font(1062, '\0');
  std::memcpy(&font[0], "FNT", 3);
  font[29] = 6;  // datasize
  font[38 + 4 * 'A'] = 2;
  font[38 + 4 * 'A' + 1] = 3;
  font += std::string(6, '\1');
  test::write_file(dir_ + "/t.fnt", font);
  EXPECT_EQ(setsystem((dir_ + "/t.fnt").c_str(), 0x1234), 1);
  EXPECT_EQ(VirSeg, 0x1234u);
  EXPECT_EQ(sysfont.kirjain['A'].korkeus, 3);
  EXPECT_EQ(setsystem((dir_ + "/missing.fnt").c_str(), SCREEN), 0);
  EXPECT_EQ(VirSeg, unsigned(SCREEN));
  test::write_file(dir_ + "/bad.fnt", std::string(1062, 'x'));
  EXPECT_EQ(setsystem((dir_ + "/bad.fnt").c_str(), SCREEN), -1);
}

// ---- Form and Frame ---------------------------------------------------------------

TEST_F(Widgets, FormInsetLooksSunkenInsideARaisedOutline) {
  Form f;
  f.muodosta(10, 10, 60, 40);
  EXPECT_EQ(f.syvennys, 3);
  f.options(kFace, kShadow, 3);
  f.piirra();
  EXPECT_EQ(px(60, 10), kShadow);  // outer corners keep the shadow
  EXPECT_EQ(px(10, 40), kShadow);
  EXPECT_EQ(px(10, 10), kLight);
  EXPECT_EQ(px(13, 13), kShadow);  // inner top left
  EXPECT_EQ(px(57, 13), kLight);   // inner corners overdrawn by the highlight
  EXPECT_EQ(px(13, 37), kLight);
  EXPECT_EQ(px(35, 13), kShadow);
  EXPECT_EQ(px(35, 37), kLight);
  EXPECT_EQ(px(35, 25), kFace);
}

TEST_F(Widgets, FormWithoutInsetHasItsWholeOutlineLit) {
  Form f;
  f.muodosta(10, 10, 60, 40);
  f.options(kFace, kShadow, 0);
  f.piirra();
  for (int x = 10; x <= 60; ++x) {
    EXPECT_EQ(px(x, 10), kLight) << x;
    EXPECT_EQ(px(x, 40), kLight) << x;
  }
  for (int y = 10; y <= 40; ++y) {
    EXPECT_EQ(px(10, y), kLight) << y;
    EXPECT_EQ(px(60, y), kLight) << y;
  }
}

TEST_F(Widgets, FrameLeavesAGapForItsTitle) {
  Frame f;
  f.muodosta(10, 40, 100, 80, "AB");  // w = 7, h = 5
  f.options(kFace, kShadow, kInk);
  f.piirra();
  for (int x = 10; x <= 13; ++x) EXPECT_EQ(px(x, 40), kShadow) << x;
  for (int x = 14; x <= 20; ++x) EXPECT_NE(px(x, 40), kShadow) << x;
  for (int x = 21; x <= 99; ++x) EXPECT_EQ(px(x, 40), kShadow) << x;
  EXPECT_EQ(px(17, 40), kBack);  // between the glyphs the surface shows through
  // The title is centred on the top edge: rows y1 - h / 2 + 1 = 39 ... 43.
  EXPECT_EQ(box_of(kInk, 0, 0, 319, 199), (std::vector<int>{14, 39, 20, 43}));
  EXPECT_EQ(px(100, 40), kLight);  // right and bottom edges lit, drawn last
  EXPECT_EQ(px(10, 80), kLight);
  EXPECT_EQ(px(99, 60), kShadow);
  EXPECT_EQ(px(50, 60), kBack);  // never filled
}

TEST_F(Widgets, LabelsLongerThanTheirArraysAreCut) {
  std::string longer(80, 'A');
  Frame f;
  f.muodosta(0, 0, 10, 10, longer.c_str());
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(f.txt)), 49u);
  Button b;
  b.muodosta(0, 0, 10, 10, longer.c_str());
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(b.txt)), 49u);
  Check c;
  c.muodosta(0, 0, 0, longer.c_str());
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(c.txt)), 49u);
  Window w;
  w.muodosta(0, 0, 10, 10, std::string(120, 'A').c_str());
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(w.otsikko)), 79u);
  TextBox t;
  t.muodosta(0, 0, 10, std::string(400, 'A').c_str());
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(t.teksti)), 255u);
}

// ---- Button -----------------------------------------------------------------------

TEST_F(Widgets, ButtonBevelsKeepTheShadowInTheCornersWhenRaised) {
  Button b;
  b.muodosta(10, 10, 50, 30, "");
  b.options(kFace, kShadow, kInk, 100);
  b.piirra();
  EXPECT_EQ(px(50, 10), kShadow);
  EXPECT_EQ(px(10, 30), kShadow);
  EXPECT_EQ(px(10, 10), kLight);
  EXPECT_EQ(px(30, 10), kLight);
  EXPECT_EQ(px(10, 20), kLight);
  EXPECT_EQ(px(50, 20), kShadow);
  EXPECT_EQ(px(30, 30), kShadow);
  EXPECT_EQ(px(30, 20), kFace);

  std::vector<uint8_t> pressed = shown_during([&] { b.painettu(); });
  auto at = [&](int x, int y) { return pressed[y * 320 + x]; };
  EXPECT_EQ(at(50, 10), kLight);
  EXPECT_EQ(at(10, 30), kLight);
  EXPECT_EQ(at(10, 10), kShadow);
  EXPECT_EQ(at(30, 10), kShadow);
  EXPECT_EQ(at(50, 20), kLight);
  EXPECT_EQ(px(50, 20), kShadow);  // and raised again afterwards
}

TEST_F(Widgets, LabelsAreCentredWithTheHeightOfTheirSecondByte) {
  struct Case {
    const char* label;
    std::vector<int> ink;  // bounding box
  };
  // Button (10, 10)-(50, 30): tx = 30 - w / 2, ty = 20 - h / 2 + 1.
  const Case cases[] = {
      {"AB", {27, 19, 33, 23}},  // w 7, h 5
      {"W", {28, 20, 32, 26}},   // h of glyph 0 is 2, not the 7 of "W"
      {"AW", {26, 18, 34, 24}},  // w 9, h 7
      {"WA", {26, 19, 34, 25}},  // w 9, h 5
  };
  for (const Case& c : cases) {
    clear_screen();
    Button b;
    b.muodosta(10, 10, 50, 30, c.label);
    b.options(kFace, kShadow, kInk, 0);
    b.piirra();
    EXPECT_EQ(box_of(kInk, 11, 11, 49, 29), c.ink) << c.label;
  }
}

TEST_F(Widgets, DisabledButtonIsEngravedAndNeverClicks) {
  Button b;
  b.muodosta(10, 10, 50, 30, "AB");
  b.options(kFace, kShadow, kInk, 50);
  b.setenabled(2);  // anything but 1 disables
  EXPECT_EQ(b.enabled(), 0);
  // The label in the shadow colour at tx - 1 over a light copy at tx.
  EXPECT_EQ(box_of(kShadow, 11, 11, 49, 29), (std::vector<int>{26, 19, 32, 23}));
  EXPECT_EQ(px(33, 20), kLight);
  EXPECT_EQ(pixels_of(kInk, 11, 11, 49, 29).size(), 0u);
  clear_screen();
  pointer(30, 20, 1);
  double t = headless::now();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b.click(), 0);
  EXPECT_TRUE(screen_blank());
  EXPECT_LT(headless::now() - t, 0.05);
}

TEST_F(Widgets, ButtonClicksOnlyStrictlyInsideWithTheLeftButton) {
  Button b;
  b.muodosta(10, 10, 50, 30, "AB");
  b.options(kFace, kShadow, kInk, 20);
  struct Case {
    int x, y, buttons, clicked;
  };
  const Case cases[] = {
      {10, 20, 1, 0}, {50, 20, 1, 0}, {30, 10, 1, 0}, {30, 30, 1, 0},  // the outline
      {11, 11, 1, 1}, {49, 29, 1, 1}, {30, 20, 3, 1},                  // inside; left with right
      {30, 20, 2, 0}, {30, 20, 0, 0}, {30, 20, 4, 0},                  // right, none, middle
      {5, 20, 1, 0},
  };
  for (const Case& c : cases) {
    clear_screen();
    pointer(c.x, c.y, c.buttons);
    EXPECT_EQ(b.mouseon(), (c.x > 10 && c.x < 50 && c.y > 10 && c.y < 30) ? 1 : 0);
    EXPECT_EQ(b.click(), c.clicked) << c.x << "," << c.y << " buttons " << c.buttons;
    EXPECT_EQ(screen_blank(), c.clicked == 0) << "a poll without a click draws nothing";
  }
}

// Every widget but the scroll bars counts only what lies strictly inside its outline.
TEST_F(Widgets, OutlinesAreNotInside) {
  Frame f;
  f.muodosta(10, 10, 50, 30, "AB");
  InfoBox i;
  i.muodosta(10, 10, 50, 30, 1);
  TextBox t;
  t.muodosta(10, 10, 50, "AB");  // rows 10-18
  Check c;
  c.muodosta(10, 10, 0, "AB");  // 10-18 both ways
  ListBox l;
  const char* two[] = {"A", "B"};
  l.additems(2, two);
  l.muodosta(10, 10, 61, 30);  // the list area ends left of x2 - 11 = 50
  struct Case {
    int x, y, frame, info, text, check, list;
  };
  const Case cases[] = {
      {10, 15, 0, 0, 0, 0, 0}, {11, 11, 1, 1, 1, 1, 1}, {11, 10, 0, 0, 0, 0, 0},
      {17, 17, 1, 1, 1, 1, 1}, {18, 17, 1, 1, 1, 0, 1}, {17, 18, 1, 1, 0, 0, 1},
      {49, 29, 1, 1, 0, 0, 1}, {50, 20, 0, 0, 0, 0, 0}, {30, 30, 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    pointer(k.x, k.y, 0);
    EXPECT_EQ(f.mouseon(), k.frame) << k.x << "," << k.y;
    EXPECT_EQ(i.mouseon(), k.info) << k.x << "," << k.y;
    EXPECT_EQ(t.mouseon(), k.text) << k.x << "," << k.y;
    EXPECT_EQ(c.mouseon(), k.check) << k.x << "," << k.y;
    EXPECT_EQ(l.mouseon(), k.list) << k.x << "," << k.y;
  }
}

TEST_F(Widgets, HeldButtonRepeatsOncePerViive) {
  Button b;
  b.muodosta(10, 10, 50, 30, "AB");  // viive 200 by default
  EXPECT_EQ(b.viive, 200);
  pointer(30, 20, 1);
  for (int i = 0; i < 3; ++i) {
    double t = headless::now();
    EXPECT_EQ(b.click(), 1);
    EXPECT_GE(headless::now() - t, 0.2);
  }
}

TEST_F(Widgets, PressedButtonLabelHasAShadow) {
  Button b;
  b.muodosta(10, 10, 50, 30, "AB");
  b.options(kFace, kShadow, kInk, 100);
  std::vector<uint8_t> pressed = shown_during([&] { b.painettu(); });
  // The shadow copy at (tx + 1, ty + 1) under the label at (tx, ty) = (27, 19).
  EXPECT_EQ(pressed[24 * 320 + 28], kShadow);
  EXPECT_EQ(pressed[19 * 320 + 27], kInk);
  EXPECT_EQ(pressed[20 * 320 + 30], kShadow);  // the gap column shows the shadow
}

// Redrawing only on a change: the screen stays blank unless the widget drew.
TEST_F(Widgets, SettersRedrawOnlyOnAChange) {
  Button b;
  b.muodosta(10, 10, 50, 30, "AB");
  Check c;
  c.muodosta(60, 10, 1, "AB");
  SpinUp u;
  u.muodosta(100, 10);
  SpinRight r;
  r.muodosta(120, 10);
  TextBox t;
  t.muodosta(140, 10, 200, "AB");
  struct Case {
    const char* what;
    std::function<void()> act;
    bool draws;
  };
  const Case cases[] = {
      {"button enabled again", [&] { b.setenabled(1); }, false},
      {"button disabled", [&] { b.setenabled(0); }, true},
      {"button disabled again", [&] { b.setenabled(0); }, false},
      {"button 5 while disabled", [&] { b.setenabled(5); }, false},
      {"check set again", [&] { c.setvalue(1); }, false},
      {"check 5 clears", [&] { c.setvalue(5); }, true},
      {"check cleared again", [&] { c.setvalue(0); }, false},
      {"check enabled again", [&] { c.setenabled(1); }, false},
      {"check disabled", [&] { c.setenabled(0); }, true},
      {"spin enabled again", [&] { u.setenabled(1); }, false},
      {"spin disabled", [&] { u.setenabled(0); }, true},
      {"spin disabled again", [&] { u.setenabled(0); }, false},
      {"right spin disabled", [&] { r.setenabled(0); }, true},
      {"text box redraws always", [&] { t.setenabled(1); }, true},
      {"text box any non-zero enables", [&] { t.setenabled(7); }, true},
  };
  for (const Case& k : cases) {
    clear_screen();
    k.act();
    EXPECT_EQ(!screen_blank(), k.draws) << k.what;
  }
  EXPECT_EQ(t.enabled(), 1);
}

// ---- Check ------------------------------------------------------------------------

TEST_F(Widgets, CheckValueIsSetOnlyForExactlyOne) {
  for (int a : {0, 1, 2, -1, 5, 257}) {
    clear_screen();
    Check c;
    c.muodosta(100, 100, a, "AB");
    EXPECT_EQ(c.arvo, a) << "kept as given";
    c.options(kFace, kShadow, kInk, 0);
    EXPECT_EQ(c.value(), a == 1 ? 1 : 0) << a;
    c.piirra();
    EXPECT_EQ(px(104, 104), a == 1 ? kInk : kFace) << a;
  }
  Check c;
  c.muodosta(100, 100, 2, "AB");
  clear_screen();
  c.setvalue(0);  // 2 became 0: a change, so it draws
  EXPECT_FALSE(screen_blank());
  EXPECT_EQ(c.arvo, 0);
}

TEST_F(Widgets, CheckCrossAndItsDisabledCopy) {
  Check c;
  c.muodosta(100, 100, 1, "AB");
  c.options(kFace, kShadow, kInk, 0);
  EXPECT_EQ(c.x2, 108);
  EXPECT_EQ(c.y2, 108);
  c.piirra();
  std::set<std::pair<int, int>> cross;
  for (int i = 0; i <= 4; ++i) {
    cross.insert({102 + i, 102 + i});
    cross.insert({106 - i, 102 + i});
  }
  EXPECT_EQ(pixels_of(kInk, 101, 101, 107, 107), cross);
  EXPECT_EQ(px(108, 100), kShadow);
  EXPECT_EQ(px(100, 108), kShadow);
  // The label from x2 + 2, at ty = 104 - 2 + 1.
  EXPECT_EQ(box_of(kInk, 109, 90, 200, 120), (std::vector<int>{110, 103, 116, 107}));

  clear_screen();
  c.setenabled(0);
  EXPECT_EQ(pixels_of(kInk, 101, 101, 107, 107), cross);
  std::set<std::pair<int, int>> light;
  for (int i = 0; i <= 4; ++i) {
    light.insert({103 + i, 102 + i});
    light.insert({107 - i, 102 + i});
  }
  for (auto p : cross) light.erase(p);
  EXPECT_EQ(pixels_of(kLight, 101, 101, 107, 107), light);
  EXPECT_EQ(px(117, 104), kLight);  // the label's light copy one pixel right
  EXPECT_EQ(px(116, 104), kInk);
}

TEST_F(Widgets, CheckTogglesOnlyOnTheBox) {
  Check c;
  c.muodosta(100, 100, 0, "AB");
  c.options(kFace, kShadow, kInk, 100);
  pointer(112, 104, 1);  // the label
  EXPECT_EQ(c.click(), 0);
  pointer(100, 104, 1);  // the outline
  EXPECT_EQ(c.click(), 0);
  pointer(104, 104, 2);
  EXPECT_EQ(c.click(), 0);
  EXPECT_EQ(c.value(), 0);
  EXPECT_TRUE(screen_blank());

  pointer(104, 104, 1);
  // Held: toggles on every poll, once per viive; the pressed look has the new cross.
  std::vector<uint8_t> pressed = shown_during([&] { EXPECT_EQ(c.click(), 1); });
  EXPECT_EQ(c.value(), 1);
  EXPECT_EQ(pressed[104 * 320 + 104], kInk);
  EXPECT_EQ(pressed[100 * 320 + 100], kShadow);  // pressed: top left dark
  EXPECT_EQ(pressed[100 * 320 + 108], kLight);
  double t = headless::now();
  EXPECT_EQ(c.click(), 1);
  EXPECT_GE(headless::now() - t, 0.1);
  EXPECT_EQ(c.value(), 0);

  c.setvalue(1);
  c.setenabled(0);
  EXPECT_EQ(c.click(), 0);
  EXPECT_EQ(c.value(), 1);
}

// ---- Spin buttons -----------------------------------------------------------------

// A 9 x 9 button as a picture: W highlight, s shadow, . face, # arrow.
std::vector<std::string> picture(int x, int y, const uint8_t* s = nullptr) {
  if (s == nullptr) s = screen();
  std::vector<std::string> rows;
  for (int r = 0; r <= 8; ++r) {
    std::string row;
    for (int c = 0; c <= 8; ++c) {
      uint8_t v = s[(y + r) * 320 + x + c];
      row += v == kLight ? 'W' : v == kShadow ? 's' : v == kFace ? '.' : v == kInk ? '#' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

template <typename Spin>
std::vector<std::string> drawn(bool enabled) {
  clear_screen();
  Spin b;
  b.muodosta(40, 50);
  b.options(kFace, kShadow, kInk, 100);
  if (!enabled) b.setenabled(0);
  b.piirra();
  return picture(40, 50);
}

TEST_F(Widgets, SpinArrows) {
  using P = std::vector<std::string>;
  EXPECT_EQ(drawn<SpinUp>(true), (P{"WWWWWWWWs", "W.......s", "W...#...s", "W..###..s", "W.#####.s",
                                    "W..###..s", "W..###..s", "W.......s", "sssssssss"}));
  EXPECT_EQ(drawn<SpinDown>(true), (P{"WWWWWWWWs", "W.......s", "W..###..s", "W..###..s", "W.#####.s",
                                      "W..###..s", "W...#...s", "W.......s", "sssssssss"}));
  EXPECT_EQ(drawn<SpinLeft>(true), (P{"WWWWWWWWs", "W.......s", "W...#...s", "W..####.s", "W.#####.s",
                                      "W..####.s", "W...#...s", "W.......s", "sssssssss"}));
  EXPECT_EQ(drawn<SpinRight>(true), (P{"WWWWWWWWs", "W.......s", "W...#...s", "W.####..s", "W.#####.s",
                                       "W.####..s", "W...#...s", "W.......s", "sssssssss"}));
  // Disabled: the same arrow in the shadow colour.
  EXPECT_EQ(drawn<SpinLeft>(false), (P{"WWWWWWWWs", "W.......s", "W...s...s", "W..ssss.s", "W.sssss.s",
                                       "W..ssss.s", "W...s...s", "W.......s", "sssssssss"}));
}

TEST_F(Widgets, PressedSpinArrows) {
  using P = std::vector<std::string>;
  SpinDown d;
  d.muodosta(40, 50);
  d.options(kFace, kShadow, kInk, 100);
  std::vector<uint8_t> s = shown_during([&] { d.painettu(); });
  // No centre stroke.
  EXPECT_EQ(picture(40, 50, s.data()), (P{"ssssssssW", "s.......W", "s..s.s..W", "s..s.s..W", "s.ss.ss.W",
                                          "s..s.s..W", "s...s...W", "s.......W", "WWWWWWWWW"}));

  SpinUp u;
  u.muodosta(40, 50);
  u.options(kFace, kShadow, kInk, 100);
  s = shown_during([&] { u.painettu(); });
  // Strokes 1-4 of the normal arrow and the centre from (ax + 1, ay + 1) to (ax, ay + 4),
  // whatever pixels the line operation gives for it.
  static Surface scratch;
  std::memset(scratch, 0, sizeof scratch);
  unsigned h = segment_of(scratch);
  line(44, 52, 46, 54, kShadow, h);
  line(44, 52, 42, 54, kShadow, h);
  line(45, 54, 45, 56, kShadow, h);
  line(43, 54, 43, 56, kShadow, h);
  line(45, 53, 44, 56, kShadow, h);
  EXPECT_EQ(pixels_of(kShadow, 41, 51, 47, 57, s.data()), pixels_of(kShadow, 41, 51, 47, 57, scratch));
  EXPECT_EQ(picture(40, 50).front(), "WWWWWWWWs");  // raised again afterwards
}

TEST_F(Widgets, SpinButtonsClickInsideAndRepeatOncePerViive) {
  SpinRight b;
  b.muodosta(40, 50);
  EXPECT_EQ(b.viive, 100);
  for (auto [x, y] : {std::pair{40, 54}, {48, 54}, {44, 50}, {44, 58}}) {
    pointer(x, y, 1);
    EXPECT_EQ(b.mouseon(), 0);
    EXPECT_EQ(b.click(), 0);
  }
  EXPECT_TRUE(screen_blank());
  pointer(44, 54, 1);
  double t = headless::now();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.click(), 1);
  EXPECT_GE(headless::now() - t, 0.4);
  b.setenabled(0);
  EXPECT_EQ(b.click(), 0);
}

// ---- InfoBox, Window, TextBox -----------------------------------------------------

TEST_F(Widgets, InfoBoxReplacesItsTextInPlace) {
  InfoBox i;
  i.muodosta(10, 10, 100, 30, 0);
  i.options(kFace, kShadow, kInk);
  i.piirra();
  EXPECT_EQ(px(10, 10), kShadow);  // sunken
  EXPECT_EQ(px(100, 30), kLight);
  i.txt("AAAA");  // 15 wide from x1 + 3, ty = 20 - 2 + 1
  EXPECT_EQ(box_of(kInk, 11, 11, 99, 29), (std::vector<int>{13, 19, 27, 23}));
  std::vector<uint8_t> before(screen(), screen() + 64000);
  screen()[0] = 99;
  i.txt("AAAA");
  EXPECT_EQ(screen()[0], 99);
  screen()[0] = kBack;
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screen())) << "the same text draws nothing";
  i.txt("A");
  // A one-byte text is placed with the height of glyph 0.
  EXPECT_EQ(box_of(kInk, 11, 11, 99, 29), (std::vector<int>{13, 20, 15, 24}));
  EXPECT_EQ(i.prevlen, 3);
  i.txt(std::string(150, 'A').c_str());
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(i.prevtxt)), 99u);

  InfoBox raised;
  raised.muodosta(10, 40, 100, 60, 1);
  raised.options(kFace, kShadow, kInk);
  raised.piirra();
  EXPECT_EQ(px(10, 40), kLight);
  EXPECT_EQ(px(100, 60), kShadow);
  pointer(50, 50, 1);
  EXPECT_EQ(raised.click(), 1);
  pointer(10, 50, 1);
  EXPECT_EQ(raised.click(), 0);
}

TEST_F(Widgets, WindowMovesAsASquare) {
  Window w;
  w.muodosta(20, 30, 120, 70, "AB");
  EXPECT_EQ(w.leveys, 100);
  w.location(10, 10);
  EXPECT_EQ(w.x(), 10);
  EXPECT_EQ(w.y(), 10);
  EXPECT_EQ(w.x2, 110);
  EXPECT_EQ(w.y2, 110);
}

TEST_F(Widgets, WindowFrameTitleBarAndClientArea) {
  Window w;
  w.muodosta(20, 30, 120, 90, "AB");  // a = 5 + 5
  w.options(kFace, kShadow, 3, 4, kInk, 2);
  w.piirra();
  EXPECT_EQ(px(20, 30), kLight);
  EXPECT_EQ(px(120, 90), kShadow);
  EXPECT_EQ(px(50, 36), 4);  // title bar rows y1 + 3 ... y1 + a - 1
  EXPECT_EQ(px(50, 32), kShadow);
  EXPECT_EQ(px(50, 40), kLight);
  EXPECT_EQ(px(50, 42), kShadow);  // the client area's top, korotus below the bar
  EXPECT_EQ(px(50, 41), kFace);
  EXPECT_EQ(px(118, 60), kLight);
  // The title from x1 + 5 at y1 + h / 2 + 1.
  EXPECT_EQ(box_of(kInk, 21, 31, 119, 89), (std::vector<int>{25, 33, 31, 37}));
}

class TextEntry : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    machine::set_vector(machine::kKeyboardVector, test::keyboard_service);
    field(100, "AB");
  }
  void field(int x2, const std::string& text) {
    box_.muodosta(10, 10, x2, text.c_str());
    box_.options(kFace, kShadow, kInk, 0);
  }
  // Types the script's keys and returns the edited text. The script runs to its end,
  // so the closing key is up again before the next edit.
  std::string type(const std::string& keys) {
    EXPECT_EQ(headless::run_script(keys), "");
    std::string typed = reinterpret_cast<char*>(box_.inputtext());
    while (headless::script_pending()) headless::advance(0.05);
    return typed;
  }
  TextBox box_;
};

TEST_F(TextEntry, EnterAndEscBothKeepTheEdit) {
  EXPECT_EQ(type("tap 30\nwait 0.2\ntap 48\nwait 0.2\ntap 14\nwait 0.2\ntap 28\n"), "ABa");
  EXPECT_EQ(type("wait 0.2\ntap 48\nwait 0.2\ntap 1\n"), "ABab");
  // Back to the sunken look with the text.
  EXPECT_EQ(px(10, 10), kShadow);
  EXPECT_EQ(box_of(kInk, 11, 11, 99, 17), (std::vector<int>{12, 12, 26, 16}));
}

TEST_F(TextEntry, BackspaceShiftAndFunctionKeys) {
  field(100, "");
  EXPECT_EQ(type("tap 14\nwait 0.2\ndown 42\nwait 0.3\nup 42\ntap 59\nwait 0.2\ntap 28\n"), "");
  field(100, "AB");
  EXPECT_EQ(type("down 42\ntap 30\nup 42\nwait 0.2\ntap 88\nwait 0.2\ntap 28\n"), "ABA");
}

TEST_F(TextEntry, HeldKeyRepeatsEvery125Ms) {
  field(100, "");
  // Held 0.3 s: typed at 0, 0.125 and 0.25.
  EXPECT_EQ(type("down 30\nwait 0.3\nup 30\nwait 0.2\ntap 28\n"), "aaa");
}

TEST_F(TextEntry, TextStopsAt255Bytes) {
  field(100, std::string(254, 'A'));
  std::string typed = type("tap 30\nwait 0.2\ntap 30\nwait 0.2\ntap 28\n");
  EXPECT_EQ(typed, std::string(254, 'A') + "a");
  EXPECT_EQ(box_.maxchar, 255);
  field(100, "AB");
  box_.maxchar = 3;
  EXPECT_EQ(type("tap 30\nwait 0.2\ntap 30\nwait 0.2\ntap 28\n"), "ABa");
}

TEST_F(TextEntry, EditingShowsTheTailAndACursor) {
  field(50, std::string(20, 'B'));  // 40 wide: 80 pixels of text
  std::string path = dir_ + "/edit.png";
  EXPECT_EQ(type("tap 30\nwait 0.05\nshot " + path + "\nwait 0.2\ntap 28\n"), std::string(20, 'B') + "a");
  test::IndexedPng png;
  ASSERT_TRUE(test::read_indexed_png(path, &png));
  const uint8_t* s = png.pixels.data();
  // The tail: the largest m with 4m - 1 + 5 < 40, so 8 bytes from x1 + 2; the cursor
  // underline after it at row y1 + h + 1 = 16.
  auto ink = pixels_of(kInk, 11, 11, 49, 17, s);
  int right = 0;
  for (auto [x, y] : ink)
    if (y == 12) right = std::max(right, x);
  EXPECT_EQ(right, 12 + 8 * 4 - 2);
  EXPECT_EQ(s[16 * 320 + 43], kInk);
  EXPECT_EQ(s[16 * 320 + 46], kInk);
  EXPECT_EQ(s[16 * 320 + 47], kFace);
  EXPECT_EQ(s[15 * 320 + 44], kFace);
  EXPECT_EQ(s[10 * 320 + 10], kLight) << "raised while editing";
  // Afterwards the head of the text, cut to x2 - x1 - 3 = 37 pixels: 9 glyphs.
  EXPECT_EQ(box_of(kInk, 11, 11, 49, 17), (std::vector<int>{12, 12, 46, 16}));
}

TEST_F(Widgets, TextBoxClickDrawsNothing) {
  TextBox t;
  t.muodosta(10, 10, 100, "AB");
  pointer(50, 14, 1);
  EXPECT_EQ(t.click(), 1);
  EXPECT_TRUE(screen_blank());
  t.enabl = 0;
  EXPECT_EQ(t.click(), 0);
  pointer(50, 18, 1);  // y2 = y1 + 8
  t.enabl = 1;
  EXPECT_EQ(t.click(), 0);
}

// ---- Scroll bars ------------------------------------------------------------------

TEST_F(Widgets, VScrollPagesAndClamps) {
  VScroll v;
  v.muodosta(200, 20, 120);
  v.values(0, 10, 0, 1, 5);
  v.options(kFace, kShadow, kInk, 10);
  v.piirra();
  pointer(204, 116, 1);  // the down button
  EXPECT_EQ(v.click(), 1);
  EXPECT_EQ(v.arvo, 1);
  pointer(204, 110, 1);  // the track below the thumb
  EXPECT_EQ(v.click(), 1);
  EXPECT_EQ(v.arvo, 6);
  EXPECT_EQ(v.click(), 1);
  EXPECT_EQ(v.arvo, 10);
  EXPECT_EQ(v.lisaa.enabled(), 0);
  EXPECT_EQ(px(204, 106), kLight) << "thumb at y2 - 14 at the end";
  EXPECT_EQ(px(204, 111), kShadow);
  EXPECT_EQ(v.click(), 1);
  EXPECT_EQ(v.arvo, 10);

  pointer(204, 30, 1);  // above the thumb, with either button
  EXPECT_EQ(v.click(), 1);
  EXPECT_EQ(v.arvo, 5);
  EXPECT_EQ(v.lisaa.enabled(), 1);
  // kohta = 5 / 10 * 77 + 29 = 67.5, drawn at 67.
  EXPECT_EQ(px(204, 67), kLight);
  EXPECT_EQ(px(204, 72), kShadow);
  pointer(204, 70, 2);  // on the thumb
  EXPECT_EQ(v.click(), 1);
  EXPECT_EQ(v.arvo, 5);
  pointer(204, 30, 0);
  EXPECT_EQ(v.click(), 0);
  pointer(204, 30, 1);
  EXPECT_EQ(v.click(), 1);
  EXPECT_EQ(v.arvo, 0);
  EXPECT_EQ(v.vahenna.enabled(), 0);

  for (auto [x, y] : {std::pair{199, 60}, {209, 60}, {204, 19}, {204, 121}}) {
    pointer(x, y, 1);
    EXPECT_EQ(v.mouseon(), 0);
    EXPECT_EQ(v.click(), 0);
  }
  pointer(200, 20, 0);
  EXPECT_EQ(v.mouseon(), 1) << "the bounds count as inside";
}

TEST_F(Widgets, ScrollTrackClickWaitsViive) {
  VScroll v;
  v.muodosta(200, 20, 120);
  v.values(0, 10, 0, 1, 5);
  pointer(204, 110, 1);
  double t = headless::now();
  EXPECT_EQ(v.click(), 1);
  EXPECT_GE(headless::now() - t, 0.175);
}

TEST_F(Widgets, ScrollValuesKeepMaxAboveMin) {
  VScroll v;
  v.muodosta(200, 20, 120);
  v.values(50, 3, 7, 2, 4);
  EXPECT_EQ(v.arvo, 50) << "not clamped";
  EXPECT_EQ(v.maxarvo, 7);
  EXPECT_EQ(v.minarvo, 7);
  v.options(256 + kFace, kShadow, kInk, 256 + 30);
  EXPECT_EQ(v.color, kFace);
  EXPECT_EQ(v.viive, 30);
  EXPECT_EQ(v.lisaa.viive, 30);
  EXPECT_EQ(v.vahenna.color, kFace);
}

TEST_F(Widgets, HScrollIsTheBarTurned) {
  HScroll h;
  h.muodosta(20, 150, 120);
  EXPECT_EQ(h.y2, 158);
  h.values(0, 10, 0, 1, 5);
  h.options(kFace, kShadow, kInk, 10);
  h.piirra();
  EXPECT_EQ(picture(112, 150)[4], "W.#####.s");  // the right arrow's shaft row
  EXPECT_EQ(px(29, 154), kLight) << "thumb at x1 + 9";
  EXPECT_EQ(px(34, 154), kShadow);
  pointer(116, 154, 1);
  EXPECT_EQ(h.click(), 1);
  EXPECT_EQ(h.arvo, 1);
  pointer(110, 154, 1);
  EXPECT_EQ(h.click(), 1);
  EXPECT_EQ(h.arvo, 6);
  EXPECT_EQ(h.click(), 1);
  EXPECT_EQ(h.arvo, 10);
  EXPECT_EQ(h.lisaa.enabled(), 0);
  pointer(30, 154, 1);
  EXPECT_EQ(h.click(), 1);
  EXPECT_EQ(h.arvo, 5);
  pointer(24, 154, 1);  // the left button
  EXPECT_EQ(h.click(), 1);
  EXPECT_EQ(h.arvo, 4);
  pointer(70, 149, 1);
  EXPECT_EQ(h.click(), 0);
}

// ---- PopUpMenu --------------------------------------------------------------------

class Menu : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    const char* entries[] = {"AAA", "BBB", "CCC"};
    m_.additems(3, entries);
    m_.options(kFace, kShadow, kInk);
    m_.locate(50, 50);
  }
  int show(const std::string& script) {
    EXPECT_EQ(headless::run_script(script), "");
    return m_.nayta();
  }
  PopUpMenu m_;
};

// Entries at rows 52, 59 and 66, 5 high; the box (50, 50)-(66, 72).
TEST_F(Menu, ReturnsTheEntryOutsideOrAGap) {
  struct Case {
    const char* script;
    int result;
  };
  const Case cases[] = {
      {"move 55 61\nwait 0.05\npress\n", 2},
      {"move 55 53\nwait 0.05\npress\n", 1},
      {"move 55 70\nwait 0.05\npress\n", 3},
      {"move 10 10\nwait 0.05\npress\n", 255},
      {"move 55 51\nwait 0.05\npress\n", 0},                         // a gap before any entry
      {"move 55 61\nwait 0.05\nmove 55 58\nwait 0.05\npress\n", 2},  // a gap keeps it
      {"move 66 61\nwait 0.05\npress\n", 255},                       // the outline is outside
      {"move 55 61\nwait 0.05\npress right\nwait 0.05\nmove 55 68\nwait 0.05\npress\n", 3},
  };
  for (const Case& c : cases) {
    pointer(0, 0, 0);
    m_.locate(50, 50);
    EXPECT_EQ(show(c.script), c.result) << c.script;
  }
  EXPECT_EQ(m_.x2, 66);
  EXPECT_EQ(m_.y2, 72);
  EXPECT_EQ(m_.pointer, nullptr);
}

TEST_F(Menu, DrawsHighlightsAndRestoresTheScreen) {
  for (int i = 0; i < 64000; ++i) screen()[i] = uint8_t(i % 7 + 20);
  std::vector<uint8_t> before(screen(), screen() + 64000);
  std::string path = dir_ + "/menu.png";
  EXPECT_EQ(show("move 55 61\nwait 0.08\nshot " + path + "\nwait 0.02\npress\n"), 2);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screen()));
  test::IndexedPng png;
  ASSERT_TRUE(test::read_indexed_png(path, &png));
  auto at = [&](int x, int y) { return png.pixels[y * 320 + x]; };
  EXPECT_EQ(at(50, 50), kLight);
  EXPECT_EQ(at(66, 72), kShadow);
  EXPECT_EQ(at(53, 53), kInk);     // entry 1 plain
  EXPECT_EQ(at(53, 60), kShadow);  // entry 2 under the pointer: scolor over a light copy
  EXPECT_EQ(at(56, 60), kLight);
  EXPECT_EQ(at(64, 60), kLight);
  EXPECT_EQ(at(65, 60), kFace);
}

TEST_F(Menu, MovesToFitTheScreen) {
  const char* wide[] = {"AAAAAAAAAAAA!"};  // 12 x 4 + 3 - 1 = 50 pixels
  m_.additems(1, wide);
  m_.locate(300, 40);
  EXPECT_EQ(show("move 0 0\npress\n"), 255);
  EXPECT_EQ(m_.x1, 264);
  EXPECT_EQ(m_.x2, 319);
  const char* three[] = {"A", "B", "C"};
  m_.additems(3, three);
  m_.locate(10, 190);
  EXPECT_EQ(show("move 0 0\npress\n"), 255);
  EXPECT_EQ(m_.y1, 177);
  EXPECT_EQ(m_.y2, 199);
}

// A menu of more than 65535 pixels (far wider than the screen) gets a buffer for all
// that getclip saves; run under the address sanitizer, a shorter one is caught.
TEST_F(Menu, HugeMenuGetsItsWholeSavedArea) {
  sysfont.kirjain['M'].leveys = 200;
  std::string wide(24, 'M');
  std::vector<const char*> many(25, wide.c_str());
  m_.additems(25, many.data());
  m_.locate(0, 0);
  EXPECT_EQ(show("move 300 190\npress\n"), 255);
  EXPECT_GT((m_.x2 - m_.x1 + 1) * (m_.y2 - m_.y1 + 1), 65535);
  EXPECT_EQ(m_.pointer, nullptr);
}

TEST_F(Menu, KeepsTo25EntriesOf24Bytes) {
  std::string longer(40, 'A');
  std::vector<const char*> many(30, longer.c_str());
  m_.additems(30, many.data());
  EXPECT_EQ(m_.items, 25);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(m_.item[24])), 24u);
  m_.additems(-3, many.data());
  EXPECT_EQ(m_.items, 0);
}

// ---- ListBox ----------------------------------------------------------------------

class List : public Widgets {
 protected:
  void fill(int n) {
    names_.clear();
    for (int i = 0; i < n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "A%d", i);
      names_.push_back(name);
    }
    std::vector<const char*> p;
    for (auto& s : names_) p.push_back(s.c_str());
    l_.additems(n, p.data());
    l_.muodosta(20, 20, 120, 80);
    l_.options(kFace, kShadow, kInk);
  }
  std::vector<std::string> names_;
  ListBox l_;
};

// Rows at y = 22, 29, ... while y + 5 < 79: eight of them; the bar at x 112-120.
TEST_F(List, ScrollsAndSelects) {
  fill(20);
  EXPECT_EQ(l_.palkki.maxarvo, 19);
  EXPECT_EQ(l_.palkki.viive, 175);
  l_.piirra();
  EXPECT_EQ(px(23, 22), kShadow) << "entry 0 is selected";
  EXPECT_EQ(px(22, 71), kInk);
  EXPECT_EQ(px(22, 78), kFace) << "no ninth row";
  pointer(116, 76, 1);  // the bar's down button
  EXPECT_EQ(l_.click(), 0);
  EXPECT_EQ(l_.first, 1);
  pointer(60, 38, 1);  // the third row shown
  EXPECT_EQ(l_.click(), 4);
  EXPECT_EQ(l_.selected, 3);
  EXPECT_EQ(px(23, 36), kShadow);
  EXPECT_EQ(px(22, 22), kInk);
  pointer(60, 27, 1);  // between two rows: the previous choice
  EXPECT_EQ(l_.click(), 4);
  pointer(60, 38, 0);
  EXPECT_EQ(l_.click(), 0);
  pointer(109, 38, 1);  // right of the list area
  EXPECT_EQ(l_.mouseon(), 0);
  EXPECT_EQ(l_.click(), 0);
}

TEST_F(List, LongEntriesAreCutToTheListWidth) {
  std::string longer(30, 'A');
  const char* p[] = {longer.c_str(), "B"};
  l_.additems(2, p);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(l_.item[0])), 24u);
  l_.muodosta(20, 20, 100, 80);  // room 68: 17 glyphs
  l_.options(kFace, kShadow, kInk);
  l_.selected = 1;
  l_.piirra();
  EXPECT_EQ(box_of(kInk, 21, 21, 89, 27), (std::vector<int>{22, 22, 22 + 17 * 4 - 2, 26}));
}

TEST_F(List, KeepsTo255Entries) {
  fill(300);
  EXPECT_EQ(l_.items, 255);
  EXPECT_EQ(l_.palkki.maxarvo, 254);
  l_.piirra();
  EXPECT_EQ(px(22, 71), kInk);
}

// With fewer than two entries the bar's range is 0: the thumb stays put at the end
// and track clicks change nothing.
TEST_F(List, OneOrNoEntryIsHarmless) {
  for (int n : {0, 1}) {
    clear_screen();
    fill(n);
    EXPECT_EQ(l_.palkki.maxarvo, 0);
    l_.piirra();
    EXPECT_EQ(px(116, 66), kLight) << n;  // y2 - 14
    pointer(116, 40, 1);
    EXPECT_EQ(l_.click(), 0);
    EXPECT_EQ(l_.first, 0);
    pointer(116, 70, 1);
    EXPECT_EQ(l_.click(), 0);
    EXPECT_EQ(l_.palkki.arvo, 0);
    pointer(60, 24, 1);
    EXPECT_EQ(l_.click(), 1);
  }
}

}  // namespace
