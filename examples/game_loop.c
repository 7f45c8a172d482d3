/* A game's music with libmivoxm: the song under the game loop, ducked under a line of
 * dialogue, a layer (channel) dropped when the danger passes, a jump to another part of the
 * song, and a level meter. Writes what it would have played as 16-bit stereo samples and
 * prints what a game's screen would show.
 *
 *   cc game_loop.c $(pkg-config --cflags --libs mivoxm) -o game_loop
 *   cc -static game_loop.c $(pkg-config --static --cflags --libs mivoxm) -o game_loop
 *   ./game_loop song.xm out.raw
 *
 * A real game renders from its sound device's callback (see play_sdl.c) and takes a lock
 * around the calls its main loop makes; here the loop renders one frame's worth itself.
 */
#include <mivoxm/mivoxm.h>

#include <stdio.h>

#define RATE 44100
#define FPS 50
#define FRAMES_PER_TICK (RATE / FPS) /* 882 sample frames for every frame of the game */

static int fail(const char* what, int code)
{
    fprintf(stderr, "%s: %s\n", what, mivoxm_error_string(code));
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s MODULE OUT.raw\n", argv[0]);
        return 2;
    }
    int error = MIVOXM_OK;
    mivoxm_player* music = mivoxm_create2(RATE, 2, &error);
    if (!music)
        return fail("create", error);
    if (mivoxm_load_file(music, argv[1]) != MIVOXM_OK) {
        const int why = mivoxm_get_last_error(music);
        mivoxm_destroy(music);
        return fail(argv[1], why);
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        mivoxm_destroy(music);
        return fail(argv[2], MIVOXM_E_FILE);
    }
    mivoxm_module_info info;
    mivoxm_get_module_info(music, &info);
    printf("title: %s (%s, %d channels)\n", info.title, info.format, info.channels);
    mivoxm_set_repeat(music, -1);              /* a game's music loops */
    mivoxm_set_stereo_separation(music, 60);   /* softer than the hard-panned original */
    mivoxm_get_channel_level(music, 0);        /* levels are measured from the first question */

    int16_t block[2 * FRAMES_PER_TICK];
    int status = 0;
    for (int tick = 0; tick < 6 * FPS && status == 0; ++tick) {
        /* The game's events. */
        if (tick == 1 * FPS)
            mivoxm_set_gain_millibel(music, -600);  /* dialogue starts: the music at half */
        if (tick == 2 * FPS)
            mivoxm_set_gain_millibel(music, 0);     /* dialogue over */
        if (tick == 3 * FPS && info.channels > 1)
            mivoxm_set_channel_mute(music, info.channels - 1, 1); /* the danger layer off */
        if (tick == 4 * FPS && info.song_length > 1)
            mivoxm_seek_order(music, 1);            /* the next part of the level */
        if (tick == 5 * FPS && mivoxm_get_duration(music) > 2.0)
            mivoxm_seek_seconds(music, 2.0);        /* back to the checkpoint, with its music */

        if (mivoxm_render_s16(music, block, FRAMES_PER_TICK) != FRAMES_PER_TICK) {
            status = fail("render", mivoxm_get_last_error(music));
            break;
        }
        fwrite(block, sizeof block, 1, out);

        if (tick % FPS == FPS - 1) { /* once a second, what the screen shows */
            int order = 0, row = 0, speed = 0, tempo = 0;
            mivoxm_get_position(music, &order, &row);
            mivoxm_get_speed_tempo(music, &speed, &tempo);
            printf("%d s: order %d row %d, speed %d tempo %d, levels", tick / FPS + 1, order, row, speed, tempo);
            for (int c = 0; c < info.channels && c < 8; ++c)
                printf(" %d", mivoxm_get_channel_level(music, c));
            printf("\n");
        }
    }
    fclose(out);
    mivoxm_destroy(music);
    return status;
}
