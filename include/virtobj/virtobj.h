// The widget toolkit: bevelled 3-D widgets drawn on VirSeg and polled by the calling screen.
#pragma once

#include "virtual/font.h"

// The surface every widget draws on: the frame buffer while a screen composes,
// the screen (0xA000) while it polls.
extern unsigned int VirSeg;
// The highlight colour of every bevel and of disabled text.
extern int VALKOINEN;
// The toolkit font.
extern FONT sysfont;

// VirSeg = seg; loads the font polku into sysfont and returns loadfont's result.
int setsystem(const char* polku, unsigned int seg);

// A raised panel with a sunken inner field syvennys pixels in from the outline.
class Form {
 public:
  int x1, y1, x2, y2;
  unsigned char color, scolor, syvennys;

  void muodosta(int x, int y, int xx, int yy);
  void options(unsigned char c, unsigned char sc, unsigned char s);
  void piirra();
};

// An etched frame with a title in its top edge; never filled.
class Frame {
 public:
  int x1, x2, y1, y2;
  unsigned char color, scolor, txtcolor;
  unsigned char txt[50];

  void muodosta(int ax, int ay, int lx, int ly, const char* otsikko);
  void options(int v, int sv, int tv);
  void piirra();
  int mouseon();
};

class Button {
 public:
  int x1, y1, x2, y2;
  unsigned char enabl;
  unsigned char color, scolor, txtcolor;
  unsigned char viive;
  unsigned char txt[50];

  void muodosta(int ax, int ay, int lx, int ly, const char* string);
  void options(unsigned char v, unsigned char sv, unsigned char txtv, unsigned char del);
  void piirra();
  void painettu();
  int enabled();
  void setenabled(int e);
  int mouseon();
  int click();
};

// A 9 x 9 check box with its label to the right; set when arvo is exactly 1.
class Check {
 public:
  int x1, y1, x2, y2;
  int arvo;
  unsigned char enabl;
  unsigned char txt[50];
  unsigned char color, scolor, txtcolor;
  int viive;

  void muodosta(int ax, int ay, int a, const char* string);
  void options(int v, int sv, int txtv, int del);
  void piirra();
  void painettu();
  int value();
  void setvalue(int a);
  int enabled();
  void setenabled(int e);
  int mouseon();
  int click();
};

// The four 9 x 9 arrow buttons, one design with four arrows.
#define KVOR_SPIN_BUTTON(Name)                            \
  class Name {                                            \
   public:                                                \
    int x, y;                                             \
    unsigned char enabl;                                  \
    unsigned char color, scolor, txtcolor;                \
    int viive;                                            \
                                                          \
    void muodosta(int xx, int yy);                        \
    void options(int v, int sv, int tv, int del);         \
    void piirra();                                        \
    void painettu();                                      \
    int enabled();                                        \
    void setenabled(int e);                               \
    int mouseon();                                        \
    int click();                                          \
  };
KVOR_SPIN_BUTTON(SpinUp)
KVOR_SPIN_BUTTON(SpinDown)
KVOR_SPIN_BUTTON(SpinLeft)
KVOR_SPIN_BUTTON(SpinRight)
#undef KVOR_SPIN_BUTTON

// InfoBox, Window, TextBox, VScroll, HScroll, PopUpMenu and ListBox follow below.
