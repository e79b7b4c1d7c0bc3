// Replays of whole sessions: the recording, the frame count and the hash checks.
#include "replay/replay.h"

#include <cstdio>
#include <cstring>

#include "battle/world.h"

namespace replay {

namespace {

// Keeps the state of one recording or playback in the variables below, so one session runs at a
// time. frame_played() drives both: it counts a battle frame and, at each multiple of
// kHashEveryFrames, adds the world's hash to the list or compares it with the loaded replay's. A
// recording runs from begin_recording() to end_recording(), which moves the tape and hashes out. A
// playback runs from begin_playback() to end_session(), and out_of_step_frame() must be asked
// before end_session(), which wipes the answer.
enum class Mode { kNone, kRecording, kPlaying };

Mode mode = Mode::kNone;
uint64_t frame_count = 0;
machine::Tape tape;
std::vector<uint64_t> hashes;
// Borrowed: the replay given to begin_playback() must live until end_session() drops this pointer.
const Replay* playing = nullptr;
int64_t lost_at = -1;
std::function<void()> observer;
bool spoiled = false;

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

// Letter case is ignored. The settings files must match the whole last part of the path:
// C:\GAME\KVOR.CFG is kept, kvor.cfgx is not.
bool kept_file(const char* dos_path) {
  const char* maps = "maps\\";
  size_t i = 0;
  while (maps[i] != '\0' && lower(dos_path[i]) == maps[i]) ++i;
  if (maps[i] == '\0') return true;
  // The settings files, beside the game or in the user's place when installed.
  const char* name = dos_path;
  for (const char* c = dos_path; *c != '\0'; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  for (const char* kept : {"kvor.cfg", "kvor.ini"}) {
    size_t k = 0;
    while (kept[k] != '\0' && lower(name[k]) == kept[k]) ++k;
    if (kept[k] == '\0' && name[k] == '\0') return true;
  }
  return false;
}

void frame_played() {
  ++frame_count;
  if (observer) observer();
  if (frame_count % kHashEveryFrames != 0) return;
  if (mode == Mode::kRecording) {
    hashes.push_back(hash_world(world));
  } else if (mode == Mode::kPlaying && lost_at < 0) {
    // The first hash belongs to frame kHashEveryFrames, not frame 0: at 70 a hash, frame 140
    // checks index 1.
    size_t i = size_t(frame_count / kHashEveryFrames - 1);
    if (i >= playing->hashes.size() || playing->hashes[i] != hash_world(world)) {
      lost_at = int64_t(frame_count);
      machine::request_close();
    }
  }
}

uint64_t frames() { return frame_count; }

void observe_frames(std::function<void()> f) { observer = std::move(f); }

void begin_recording() {
  mode = Mode::kRecording;
  spoiled = false;
  frame_count = 0;
  hashes.clear();
  machine::start_recording(&tape, kept_file);
}

Replay end_recording() {
  // Recording stops before the tape it fills is moved away.
  machine::stop_recording();
  Replay r;
  r.tape = std::move(tape);
  r.frames = frame_count;
  r.hashes = std::move(hashes);
  tape = machine::Tape{};
  hashes.clear();
  mode = Mode::kNone;
  return r;
}

void tape_spoiled() { spoiled = true; }
bool tape_playable() { return !spoiled; }

bool write_replay(const std::string& path, const Replay& r) {
  std::string bytes = encode_replay(r);
  std::FILE* f = machine::open_file(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose() writes out what is still buffered, so its failure also means a bad file.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

std::string read_replay(const std::string& path, Replay* out) {
  std::FILE* f = machine::open_file(path.c_str(), "rb");
  if (!f) return "cannot be read";
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    bytes.append(buf, n);
    if (bytes.size() > kMaxReplayBytes) break;
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return "cannot be read";
  return decode_replay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

void begin_playback(const Replay* r) {
  mode = Mode::kPlaying;
  playing = r;
  frame_count = 0;
  lost_at = -1;
}

int64_t out_of_step_frame() {
  // A differing hash comes first: it closes the playback early, which would also leave the frame
  // count short.
  if (lost_at >= 0) return lost_at;
  if (machine::playback_end() == machine::PlaybackEnd::kOutOfStep) return int64_t(frame_count);
  if (playing && frame_count != playing->frames) return int64_t(frame_count);
  return -1;
}

void end_session() {
  mode = Mode::kNone;
  playing = nullptr;
  frame_count = 0;
  lost_at = -1;
}

}  // namespace replay
