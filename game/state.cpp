// The program-wide state and its start values.
#include "state.h"

#include <cstring>

uint8_t Playmode, Rounds, MAPS, Selectedmap, Randommap, Fastbullets, Bulletspeed, Player3, Showrefresh,
    Waitretrace, SaveSettings, Maxammo;
int16_t Maxrange;
uint8_t Kimmotus, Suicide, Usemine, Usebush;

int16_t Energia[3];
uint8_t Tanktype[3];
uint8_t Weapon[3];
int16_t up[3], dn[3], lf[3], rg[3], tr[3], sh[3];

Tank player1, player2, player3;
Wall wall[MAXWALLS];
MAP Map;
Explotion explotion;
Pensas pensas[MAXBUSH];
Miina miina[MAXMINE];
uint8_t bush[400];
uint8_t palette[768];
Surface virtscr;
Surface tausta;
uint16_t virseg;
uint16_t taustaseg;
char mapfile[13];
int16_t kierros;
int32_t Timer;
const int16_t move1[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
const int16_t move2[10] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1};

Tank& tank_of(int numero) {
  if (numero == 2) return player2;
  if (numero == 3) return player3;
  return player1;
}

namespace {

// The values the settings hold before kvor.cfg is read: all zero but these.
void set_initial_settings() {
  Playmode = 0;
  Rounds = 0;
  MAPS = 0;
  Selectedmap = 0;
  Randommap = 0;
  Fastbullets = 0;
  Bulletspeed = 0;
  Player3 = 0;
  Showrefresh = 0;
  Waitretrace = 0;
  SaveSettings = 0;
  Maxammo = 0;
  Maxrange = 0;
  Kimmotus = Suicide = Usemine = Usebush = 0;
  for (int i = 0; i < 3; ++i) {
    Energia[i] = 75;
    Tanktype[i] = uint8_t(i);
    Weapon[i] = 0;
    up[i] = dn[i] = lf[i] = rg[i] = tr[i] = sh[i] = 0;
  }
}

}  // namespace

void reset_state() {
  set_initial_settings();
  std::memset(&player1, 0, sizeof player1);
  std::memset(&player2, 0, sizeof player2);
  std::memset(&player3, 0, sizeof player3);
  std::memset(wall, 0, sizeof wall);
  std::memset(&Map, 0, sizeof Map);
  std::memset(&explotion, 0, sizeof explotion);
  std::memset(pensas, 0, sizeof pensas);
  std::memset(miina, 0, sizeof miina);
  std::memset(bush, 0, sizeof bush);
  std::memset(palette, 0, sizeof palette);
  std::memset(virtscr, 0, sizeof virtscr);
  std::memset(tausta, 0, sizeof tausta);
  virseg = taustaseg = 0;
  std::memset(mapfile, 0, sizeof mapfile);
  kierros = 0;
  Timer = 0;
}

namespace {
// Static objects start as zero bytes; the few non-zero start values are set before main.
const bool initial_values_set = (set_initial_settings(), true);
}  // namespace
