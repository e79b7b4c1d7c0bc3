// The network screen: two fields, three buttons, in the toolkit's look on the menu palette.
#include "net/net_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "net/session.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

// The about screen's colours of the menu palette.
constexpr int kFace = 62, kShade = 15, kText = 169, kWhite = 145;

void style(Button& b, int x1, int y1, int x2, int y2, const char* text) {
  b.muodosta(x1, y1, x2, y2, text);
  b.options(kFace, kShade, kText, 200);
}

}  // namespace

void draw_net_button() {
  // The screens drawn over the menu expect the toolkit's globals as they were.
  int valkoinen = VALKOINEN;
  unsigned int virseg_was = VirSeg;
  VALKOINEN = kWhite;
  Button b;
  style(b, kNetButtonX1, kNetButtonY1, kNetButtonX2, kNetButtonY2, "Verkkopeli");
  // On the screen only: the screens opened from the menu draw over the frame buffer's
  // picture, where the button has no place.
  VirSeg = SCREEN;
  b.piirra();
  putstr(&sysfont, kNetButtonX1 - 13, kNetButtonY1 + 5, "F3", uint8_t(kWhite), SCREEN);
  VirSeg = virseg_was;
  VALKOINEN = valkoinen;
}

void net_screen() {
  static char port_text[8] = "23170";
  static char join_text[64] = "127.0.0.1";
  for (;;) {
    VALKOINEN = kWhite;
    Form panel;
    panel.muodosta(60, 40, 260, 160);
    panel.options(kFace, kShade, 3);
    TextBox port, address;
    port.muodosta(130, 70, 190, port_text);
    port.options(kFace, kShade, kText, 200);
    port.maxchar = 5;
    address.muodosta(130, 100, 250, join_text);
    address.options(kFace, kShade, kText, 200);
    address.maxchar = 40;
    Button host, join, back;
    style(host, 70, 82, 140, 92, "Is\x84nn\x94i");
    style(join, 70, 112, 140, 122, "Liity");
    style(back, 130, 140, 190, 150, "Takaisin");
    VirSeg = virseg;
    panel.piirra();
    putstr(&sysfont, 160 - strwidth(&sysfont, "Verkkopeli") / 2, 47, "Verkkopeli", uint8_t(kText), virseg);
    putstr(&sysfont, 70, 71, "Portti:", uint8_t(kText), virseg);
    putstr(&sysfont, 70, 101, "Kone:portti:", uint8_t(kText), virseg);
    port.piirra();
    address.piirra();
    host.piirra();
    join.piirra();
    back.piirra();
    VirSeg = SCREEN;
    draw(virseg);
    mouseon();
    int chosen = 0;
    while (chosen == 0) {
      if (key[1] != 0 || back.click()) chosen = 3;
      if (host.click()) chosen = 1;
      if (join.click()) chosen = 2;
      if (port.click()) {
        VirSeg = SCREEN;
        std::snprintf(port_text, sizeof port_text, "%s", reinterpret_cast<char*>(port.inputtext()));
      }
      if (address.click()) {
        VirSeg = SCREEN;
        std::snprintf(join_text, sizeof join_text, "%s", reinterpret_cast<char*>(address.inputtext()));
      }
    }
    mouseoff();
    while (key[1] != 0) {
    }
    if (chosen == 3) return;
    net::SessionOptions o;
    std::string unused;
    bool ok = chosen == 1 ? net::parse_address(port_text, true, &unused, &o.port)
                          : net::parse_address(join_text, false, &o.address, &o.port);
    o.host = chosen == 1;
    if (ok) {
      fadeout(0);
      net::play_online(o);
      loadpalette("menu.pal", palette);
      loadraw("gfx\\logomenu.gfx", virtscr, 64000, 64000);
      draw_net_button();
      draw(virseg);
      fadein(palette, 0);
    }
  }
}
