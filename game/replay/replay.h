// Replays of whole sessions: recording what the machine told the game, playing it back, checking it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "replay/replay_file.h"

namespace replay {

// The files a replay keeps: kvor.cfg and the map files.
bool kept_file(const char* dos_path);

// Called by peli after every battle frame: counts it and, every 70 frames, keeps the
// world's hash (recording) or checks it (playing back); a hash that differs ends the
// playback there.
void frame_played();

// Battle frames since the session began.
uint64_t frames();

// Tests: `observer` is called after every battle frame from now on (empty: none).
void observe_frames(std::function<void()> observer);

// Recording from machine start to shutdown. The session's replay is taken at the end.
void begin_recording();
Replay end_recording();
// An online game was played in this session: its packets are on no tape, so the tape
// cannot play back and is written nowhere (the online game keeps its own replay).
void tape_spoiled();
bool tape_playable();

// Writes a replay; false when the file cannot be written.
bool write_replay(const std::string& path, const Replay& r);
// Reads a replay: "" or the one-line reason it cannot be played.
std::string read_replay(const std::string& path, Replay* out);

// Before playback: the replay whose hashes frame_played() checks.
void begin_playback(const Replay* r);
// After playback: the frame at which it went out of step, or -1 when it played through.
int64_t out_of_step_frame();
void end_session();

}  // namespace replay
