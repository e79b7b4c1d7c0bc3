// Mouse and keyboard access: the mouse driver, the key-state table and text entry codes.
#pragma once

#include <cstdint>

// A value written by an interrupt service and polled by the game. Every read lets the
// machine deliver what is due first, so a loop that waits on one never starves input.
template <typename T>
class Polled {
 public:
  operator T() const;
  Polled& operator=(T value) {
    value_ = value;
    return *this;
  }
  T raw() const { return value_; }  // read without polling, for the services themselves

 private:
  T value_{};
};

// The key-state table: entry c is 1 while the key with make code c is held.
// Written only by the keyboard service; codes outside 0-127 are never held.
class KeyTable {
 public:
  int16_t operator[](int code) const;
  void set(int code, int16_t state) {
    if (code >= 0 && code < 128) state_[code] = state;
  }
  int16_t raw(int code) const { return (code >= 0 && code < 128) ? state_[code] : 0; }
  void clear() {
    for (auto& s : state_) s = 0;
  }

 private:
  int16_t state_[128] = {};
};

extern KeyTable key;
extern Polled<int16_t> lastkey;  // the most recent make code

// No key held, no last key: as at program start.
void reset_input();

void resetmouse();
void mouseon();
void mouseoff();
// 1 while the left button is down (whatever the right does), else 2 for the right, else 0.
unsigned char mousebutton();
int mousex();  // 0-319
int mousey();  // 0-199
void mouserange(int x1, int y1, int x2, int y2);

// 1 while the latest keyboard byte is a make code.
int keyavail();
int getkey();
// The character code of lastkey with Shift and Alt (Finnish layout): 0 none,
// 1-199 a code page 437 character, 200-234 a control code.
int ascii();
