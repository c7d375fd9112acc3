#pragma once
// The movie decoder on FFmpeg linked into the program, for the tests and
// tools that play movies; the game loads the same decoder from its movie
// module instead (UseMovieModule, host/movie/smacker_player.h).

namespace host {

// Makes the linked decoder the one movies open with.
void UseFfmpegMovies();

}  // namespace host
