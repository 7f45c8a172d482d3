/* Plays a MOD, XM, S3M or IT file through SDL2's audio callback with libmivoxm, until its end or
 * Ctrl-C.
 *
 *   cc play_sdl.c $(pkg-config --cflags --libs mivoxm sdl2) -o play_sdl
 *   ./play_sdl song.mod
 */
#include <SDL.h>
#include <mivoxm/mivoxm.h>

#include <stdio.h>

static SDL_atomic_t finished;

/* SDL calls this on its own thread; only it touches the player while the device runs. */
static void fill(void* player, Uint8* stream, int bytes)
{
    const size_t frames = (size_t)bytes / 4;
    const size_t got = mivoxm_render_s16(player, (int16_t*)stream, frames);
    SDL_memset(stream + got * 4, 0, (frames - got) * 4);
    if (got < frames)
        SDL_AtomicSet(&finished, 1);
}

int main(int argc, char** argv)
{
    if (argc != 2 || SDL_Init(SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, argc != 2 ? "usage: %s MODULE\n" : "SDL: %s\n", argc != 2 ? argv[0] : SDL_GetError());
        return 1;
    }
    mivoxm_player* player = mivoxm_create(44100, 2);
    const int status = player ? mivoxm_load_file(player, argv[1]) : MIVOXM_E_NO_MEMORY;
    SDL_AudioSpec want = {.freq = 44100, .format = AUDIO_S16SYS, .channels = 2, .samples = 1024,
                          .callback = fill, .userdata = player};
    SDL_AudioDeviceID device = status == MIVOXM_OK ? SDL_OpenAudioDevice(NULL, 0, &want, NULL, 0) : 0;
    if (device == 0) {
        fprintf(stderr, "%s: %s\n", argv[1], status != MIVOXM_OK ? mivoxm_error_string(status) : SDL_GetError());
        mivoxm_destroy(player);
        SDL_Quit();
        return 1;
    }
    printf("playing %s (%.0f s)\n", argv[1], mivoxm_get_duration(player));
    SDL_PauseAudioDevice(device, 0);
    while (!SDL_AtomicGet(&finished))
        SDL_Delay(100);
    SDL_CloseAudioDevice(device); /* waits for the callback: the player is ours again */
    mivoxm_destroy(player);
    SDL_Quit();
    return 0;
}
