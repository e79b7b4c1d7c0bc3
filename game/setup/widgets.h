// The settings screens' widgets: each made and given the panel's colours in one call.
#pragma once

#include <cstdint>

#include "virtobj/virtobj.h"

namespace setup {

// The panel's face, its light edge and the labels, the same on all three screens.
constexpr int kFace = 62;
constexpr int kLight = 15;
constexpr int kLabel = 169;

// `del` is the pressed look's time in ms.
inline void button(Button& b, int x1, int y1, int x2, int y2, const char* label, int del = 200) {
  b.muodosta(x1, y1, x2, y2, label);
  b.options(kFace, kLight, kLabel, uint8_t(del));
}

inline void check(Check& c, int x, int y, int value, const char* label, int del = 200) {
  c.muodosta(x, y, value, label);
  c.options(kFace, kLight, kLabel, del);
}

inline void frame(Frame& f, int x1, int y1, int x2, int y2, const char* title) {
  f.muodosta(x1, y1, x2, y2, title);
  f.options(kFace, kLight, kLabel);
}

template <typename Spin>
void spin(Spin& s, int x, int y, int del = 100) {
  s.muodosta(x, y);
  s.options(kFace, kLight, kLabel, del);
}

}  // namespace setup
