// The widget gallery: one of every widget of the toolkit on one screen, polled as a
// dialog polls them. Runs in a window, or headless with `--headless --script FILE`.
#include <cstdio>
#include <cstring>
#include <string>

#include "keyboard_stub.h"
#include "machine.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

Surface virtscr;
unsigned char palette[768];

// The colours of a dialog: face, shadow, text and highlight; entry fields; title bar.
struct Colours {
  int face, shadow, text, light, field, field_text, bar, bar_text;
};

// The game's settings screens use these indices of menu.pal.
constexpr Colours kMenuColours = {62, 15, 169, 145, 27, 15, 169, 145};
// Without menu.pal: a small palette of its own, the sixteen colours of the text screen.
constexpr Colours kOwnColours = {7, 8, 0, 15, 3, 15, 1, 15};

bool readable(const char* path) {
  std::FILE* f = machine::open_file(path, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// The game directory's file, or the one of the built game when the gallery runs
// from elsewhere.
std::string data_file(const char* name) {
  if (readable(name)) return name;
  std::string built = std::string(KVOR_GAME_DIR) + "/" + name;
  if (readable(built.c_str())) return built;
  return {};
}

void own_palette() {
  static const unsigned char kSixteen[16][3] = {
      {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
      {170, 85, 0},  {192, 192, 192}, {96, 96, 96},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
      {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
  std::memset(palette, 0, sizeof palette);
  std::memcpy(palette, kSixteen, sizeof kSixteen);
}

const char* const kMenuEntries[] = {"Avaa", "Tallenna", "Tallenna nimell\x84", "Lopeta"};
const char* const kListEntries[] = {
    "Aavikko",     "Labyrintti", "Linnake", "Mets\x84", "Niitty",   "Pelto",
    "Ruutukaava",  "Saaristo",   "Suo",     "Tunturi",  "Viidakko", "Yksinkertainen kentt\x84 numero yksi",
    "\x8F\x84\x94"};

// A disabled widget that answered: the run fails.
bool fault = false;

struct Gallery {
  Colours c;
  Form form;
  Window window;
  InfoBox info;
  InfoBox value;
  TextBox text;
  Frame buttons;
  Button ok, disabled, menu;
  Check set, clear, off;
  SpinUp up;
  SpinDown down;
  SpinLeft left;
  SpinRight right;
  Frame lists;
  ListBox list;
  VScroll vbar;
  HScroll hbar;
  PopUpMenu popup;
  int luku = 5;

  void muodosta() {
    form.muodosta(0, 0, 319, 199);
    form.options(c.face, c.shadow, 3);

    window.muodosta(6, 6, 150, 100, "Ikkuna");
    window.options(c.face, c.shadow, c.text, c.bar, c.bar_text, 2);
    info.muodosta(12, 26, 144, 38, 0);
    info.options(c.field, c.shadow, c.field_text);
    value.muodosta(12, 44, 60, 56, 1);
    value.options(c.face, c.shadow, c.text);
    text.muodosta(12, 62, 144, "Muokattava teksti");
    text.options(c.field, c.shadow, c.field_text, 75);

    buttons.muodosta(156, 10, 312, 100, "Painikkeet");
    buttons.options(c.face, c.shadow, c.text);
    ok.muodosta(162, 18, 222, 32, "OK");
    ok.options(c.face, c.shadow, c.text, 200);
    disabled.muodosta(228, 18, 306, 32, "Ei k\x84yt\x94ss\x84");
    disabled.options(c.face, c.shadow, c.text, 200);
    disabled.setenabled(0);
    menu.muodosta(162, 36, 222, 50, "Valikko");
    menu.options(c.face, c.shadow, c.text, 200);
    set.muodosta(162, 58, 1, "P\x84\x84ll\x84");
    set.options(c.face, c.shadow, c.text, 200);
    clear.muodosta(162, 70, 0, "Pois");
    clear.options(c.face, c.shadow, c.text, 200);
    off.muodosta(162, 82, 1, "Lukittu");
    off.options(c.face, c.shadow, c.text, 200);
    off.setenabled(0);
    up.muodosta(240, 58);
    down.muodosta(240, 70);
    left.muodosta(228, 82);
    right.muodosta(252, 82);
    up.options(c.face, c.shadow, c.text, 100);
    down.options(c.face, c.shadow, c.text, 100);
    left.options(c.face, c.shadow, c.text, 100);
    right.options(c.face, c.shadow, c.text, 100);

    lists.muodosta(6, 108, 312, 192, "Listat");
    lists.options(c.face, c.shadow, c.text);
    list.additems(sizeof kListEntries / sizeof kListEntries[0], kListEntries);
    list.muodosta(12, 116, 130, 184);
    list.options(c.face, c.shadow, c.text);
    vbar.muodosta(140, 116, 184);
    vbar.values(0, 20, 0, 1, 5);
    vbar.options(c.face, c.shadow, c.text, 175);
    hbar.muodosta(156, 176, 306);
    hbar.values(10, 20, 0, 2, 5);
    hbar.options(c.face, c.shadow, c.text, 175);
    popup.additems(sizeof kMenuEntries / sizeof kMenuEntries[0], kMenuEntries);
    popup.options(c.face, c.shadow, c.text);
  }

  void piirra() {
    form.piirra();
    window.piirra();
    info.piirra();
    value.piirra();
    text.piirra();
    buttons.piirra();
    ok.piirra();
    disabled.piirra();
    menu.piirra();
    set.piirra();
    clear.piirra();
    off.piirra();
    up.piirra();
    down.piirra();
    left.piirra();
    right.piirra();
    lists.piirra();
    list.piirra();
    vbar.piirra();
    hbar.piirra();
    show_value();
    tell("Valmis");
  }

  void tell(const char* what) {
    info.txt(what);
    std::printf("%s\n", what);
    std::fflush(stdout);
  }

  void show_value() {
    char buf[16];
    // Two bytes at least: labels take their height from the second byte.
    std::snprintf(buf, sizeof buf, "%3d", luku);
    value.txt(buf);
  }

  void step(int by) {
    luku += by;
    show_value();
    char buf[32];
    std::snprintf(buf, sizeof buf, "Luku %d", luku);
    tell(buf);
  }

  // One pass of the dialog's polling loop.
  void poll() {
    char buf[64];
    if (ok.click()) tell("OK painettu");
    if (disabled.click()) {
      tell("VIRHE: ei k\x84yt\x94ss\x84 oleva painike");
      fault = true;
    }
    if (menu.click()) {
      popup.locate(mousex(), mousey());
      // The button is still down: wait for it to come up, or the menu closes at once.
      while (mousebutton() != 0) {
      }
      int valinta = popup.nayta();
      if (valinta >= 1 && valinta <= popup.items) {
        std::snprintf(buf, sizeof buf, "Valikko: %s", reinterpret_cast<char*>(popup.item[valinta - 1]));
      } else {
        std::snprintf(buf, sizeof buf, "Valikko: %d", valinta);
      }
      tell(buf);
      while (mousebutton() != 0) {
      }
    }
    if (set.click()) tell(set.value() ? "P\x84\x84ll\x84: 1" : "P\x84\x84ll\x84: 0");
    if (clear.click()) tell(clear.value() ? "Pois: 1" : "Pois: 0");
    if (off.click()) {
      tell("VIRHE: lukittu valintaruutu");
      fault = true;
    }
    if (up.click()) step(1);
    if (down.click()) step(-1);
    if (left.click()) step(-10);
    if (right.click()) step(10);
    if (vbar.click()) {
      std::snprintf(buf, sizeof buf, "Pysty %d", vbar.arvo);
      tell(buf);
    }
    if (hbar.click()) {
      std::snprintf(buf, sizeof buf, "Vaaka %d", hbar.arvo);
      tell(buf);
    }
    int valittu = list.click();
    if (valittu > 0) {
      std::snprintf(buf, sizeof buf, "Lista: %s", reinterpret_cast<char*>(list.item[valittu - 1]));
      tell(buf);
    }
    if (text.click()) {
      text.inputtext();
      std::snprintf(buf, sizeof buf, "Teksti: %.50s", reinterpret_cast<char*>(text.teksti));
      tell(buf);
    }
    if (info.click()) {
      // The info box has no pressed look to pace it: one word a press.
      tell("Tietoruutu");
      while (mousebutton() != 0) {
      }
    }
  }
};

Gallery gallery;

void run() {
  grafx();
  machine::set_vector(machine::kKeyboardVector, test::keyboard_service);
  unsigned virseg = segment_of(virtscr);

  std::string pal = data_file("menu.pal");
  if (!pal.empty()) {
    loadpalette(pal.c_str(), palette);
    gallery.c = kMenuColours;
  } else {
    own_palette();
    gallery.c = kOwnColours;
  }
  setpalette(palette);
  std::string font = data_file("system.fnt");
  if (font.empty()) std::fprintf(stderr, "virtobj_gallery: system.fnt is missing, text stays invisible\n");
  setsystem(font.empty() ? "system.fnt" : font.c_str(), virseg);
  sysfont.vali = 1;
  VALKOINEN = gallery.c.light;

  gallery.muodosta();
  gallery.piirra();
  draw(virseg);
  VirSeg = SCREEN;
  resetmouse();
  mouseon();
  for (;;) gallery.poll();
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (!machine::start(argc, argv, &status)) return status;
  try {
    run();
  } catch (const machine::WindowClosed&) {
    // The window was closed or the script has ended.
  }
  text();
  machine::stop();
  return fault ? 1 : 0;
}
