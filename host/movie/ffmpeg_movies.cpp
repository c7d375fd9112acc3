/*
 * Makes the linked FFmpeg decoder the one later movies use.
 */
#include "host/movie/ffmpeg_movies.h"

#include "host/movie/movie_decoder.h"
#include "host/movie/smacker_player.h"

namespace host {

void UseFfmpegMovies() { UseMovieDecoder(tamsel_movie_decoder(kMovieDecoderVersion)); }

}  // namespace host
