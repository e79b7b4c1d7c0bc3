// The map editor, in the game's own widgets and palette: kvor --edit FILE and the
// settings screen's "Kenttäeditori".
#pragma once

#include <string>

// Edits the map file `path` (DOS or host path; a new map when it holds none) until the
// user leaves. Called with the pointer hidden; returns with it hidden and the screen
// faded out.
void kenttaeditori(const std::string& path);

// True while the editor runs: its test play may open the settings screen, which then
// offers no second editor.
bool editor_open();
