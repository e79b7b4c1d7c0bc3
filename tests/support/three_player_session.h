// A recorded session for the replay tests and the timedemo benchmark: the map, kvor.cfg
// and the headless script of a three-player game of three rounds.
#pragma once

#include <cstdint>

namespace three_player {

// Three players, three rounds, rebounds, mines and bushes; energies 6, 4, 5; weapons
// 3 (steered), 1 (grenade), 2 (laser). Player 1 is stepped down to weapon 0 in round 2.
inline constexpr char kMap[] =
    "KVOR 1.0 MAP\r\nNAME\r\nKolme kierrosta\r\nSURFACE\r\n0\r\nPLAYER1\r\n150\r\n125\r\n"
    "PLAYER2\r\n150\r\n5\r\nPLAYER3\r\n150\r\n65\r\nWALLS\r\n2\r\nWALL\r\n40\r\n40\r\n100\r\n50\r\n"
    "WALL\r\n220\r\n100\r\n230\r\n160\r\nBUSHES\r\n3\r\nBUSH\r\n148\r\n123\r\nBUSH\r\n60\r\n120\r\n"
    "BUSH\r\n260\r\n30\r\nMINES\r\n20\r\nEND\r\n";
inline constexpr uint8_t kConfig[65] = {
    0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00, 0x0f, 0x2c, 0x01, 0x01, 0x01, 0x01, 0x01, 0x48,
    0x00, 0x12, 0x00, 0x18, 0x00, 0x50, 0x00, 0x20, 0x00, 0x26, 0x00, 0x4b, 0x00, 0x1f, 0x00, 0x25, 0x00,
    0x4d, 0x00, 0x21, 0x00, 0x27, 0x00, 0x36, 0x00, 0x56, 0x00, 0x24, 0x00, 0x1d, 0x00, 0x38, 0x00, 0x32,
    0x00, 0x06, 0x00, 0x04, 0x00, 0x05, 0x00, 0x00, 0x01, 0x02, 0x03, 0x01, 0x02, 0x00};

// Round 1: player 3 drives into the mines, player 2 lobs grenades, player 1 steers
// missiles up the column. Round 2: player 1's weapon is set down to the cannon in the
// settings, player 3 fires its laser. Round 3: everyone fires. Then the menu and Esc.
inline constexpr char kScript[] = R"(wait 1.5
tap 0x39
wait 2
tap 0x3B
wait 2.5
down 0x27
wait 0.4
up 0x27
down 0x18
wait 2
up 0x18
down 0x38
wait 1
up 0x38
down 0x32
wait 1
up 0x32
down 0x1D
wait 2
up 0x1D
wait 3
click 160 160
wait 2.5
tap 0x3C
wait 2
click 120 160
wait 2
click 167 127
wait 0.5
click 167 127
wait 0.5
click 167 127
wait 0.5
click 203 172
wait 2
click 203 172
wait 2.5
down 0x32
wait 1.5
up 0x32
down 0x1D
wait 2
up 0x1D
wait 3
click 160 160
wait 2.5
down 0x25
wait 0.3
up 0x25
down 0x18
wait 1.5
up 0x18
down 0x38
wait 0.5
up 0x38
down 0x1D
wait 2.5
up 0x1D
wait 4
click 160 160
wait 3
tap 1
wait 2
)";

}  // namespace three_player
