/* A game's music with libmivoxm: the song under the game loop, ducked under a line of
 * dialogue, a layer (channel) dropped when the danger passes, a checkpoint seek after those
 * mix changes (faded over, without a click), sound effects on the player's own effect voices
 * (a pickup sound the game made, and one of the song's instruments as a jingle), a crossfade into a second song (the same module from its second half, standing
 * in for a level's next tune), a beat the game acts on from the song's row events, and a level
 * meter. Writes what it would have played as 16-bit stereo samples and prints what a game's
 * screen would show.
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

static mivoxm_player* load(const char* path, int* error)
{
    mivoxm_player* player = mivoxm_create2(RATE, 2, error);
    if (player && (*error = mivoxm_load_file(player, path)) != MIVOXM_OK) {
        mivoxm_destroy(player);
        player = NULL;
    }
    return player;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s MODULE OUT.raw\n", argv[0]);
        return 2;
    }
    int error = MIVOXM_OK;
    mivoxm_player* music = load(argv[1], &error);
    mivoxm_player* next = music ? load(argv[1], &error) : NULL;
    if (!next) {
        mivoxm_destroy(music);
        return fail(argv[1], error);
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        mivoxm_destroy(music);
        mivoxm_destroy(next);
        return fail(argv[2], MIVOXM_E_FILE);
    }
    mivoxm_module_info info;
    mivoxm_get_module_info(music, &info);
    printf("title: %s (%s, %d channels)\n", info.title, info.format, info.channels);
    mivoxm_set_repeat(music, -1);              /* a game's music loops */
    mivoxm_set_repeat(next, -1);
    mivoxm_set_stereo_separation(music, 60);   /* softer than the hard-panned original */
    mivoxm_prepare_seeking(music);             /* every seek cheap from here on (a game's loader thread could do this) */
    mivoxm_seek_seconds(next, mivoxm_get_duration(next) / 2); /* the second tune starts in the middle */
    mivoxm_set_seek_fade(music, 5);            /* a seek fades over in 5 ms: no click */

    /* Sound effects: four voices of their own, mixed with the music (made now: no allocation later),
     * and a pickup sound the game makes itself, a falling triangle wave, copied into the player. */
    static int16_t pickup[RATE / 8];
    for (int i = 0; i < RATE / 8; ++i) {
        const int period = 40 + i / 200, phase = i % period, level = 12000 - i * 12000 / (RATE / 8);
        pickup[i] = (int16_t)((phase < period / 2 ? phase : period - phase) * 4 * level / period - level);
    }
    int pickup_id = 0;
    if (mivoxm_sfx_set_voices(music, 4) != MIVOXM_OK ||
        (pickup_id = mivoxm_sfx_add_pcm_s16(music, pickup, RATE / 8, 1, -1)) < 0) {
        fclose(out);
        mivoxm_destroy(music);
        mivoxm_destroy(next);
        return fail("sound effects", pickup_id < 0 ? pickup_id : MIVOXM_E_NO_MEMORY);
    }
    int jingle = 0;

    int16_t block[2 * FRAMES_PER_TICK], second[2 * FRAMES_PER_TICK];
    int status = 0, beats = 0;
    const int fade_start = 4 * FPS, fade_ticks = FPS; /* a one-second crossfade from 4 s */
    for (int tick = 0; tick < 6 * FPS && status == 0; ++tick) {
        /* The game's events. */
        if (tick == 1 * FPS)
            mivoxm_set_gain_millibel(music, -600);  /* dialogue starts: the music at half */
        if (tick == 2 * FPS)
            mivoxm_set_gain_millibel(music, 0);     /* dialogue over */
        if (tick == 3 * FPS && info.channels > 1)
            mivoxm_set_channel_mute(music, info.channels - 1, 1); /* the danger layer off */
        if (tick == 3 * FPS + 10 && mivoxm_get_duration(music) > 2.0)
            mivoxm_seek_seconds(music, 2.0);        /* back to the checkpoint: the mix stays, the seek is cheap */
        if (tick % FPS == FPS / 2)                  /* the player picks something up, on the right */
            mivoxm_sfx_play_pcm(music, pickup_id, RATE, 48, 200);
        if (tick == 3 * FPS && info.instruments > 0) /* a jingle from the song's first instrument, C-5 */
            jingle = mivoxm_sfx_play_instrument(music, 1, 61, 64, 128);
        if (tick == 3 * FPS + 25 && jingle > 0)
            mivoxm_sfx_fade(music, jingle, 300);    /* it fades out over 0.3 s; a seek does not cut it */

        /* The music: the first tune, and during the crossfade the second under it. Each fades by
         * its gain in millibels (the ramp is the library's; the sum is the game's). */
        if (mivoxm_render_s16(music, block, FRAMES_PER_TICK) != FRAMES_PER_TICK) {
            status = fail("render", mivoxm_get_last_error(music));
            break;
        }
        /* The beat: every fourth row the song starts, at its frame in this block. */
        mivoxm_event events[32];
        const int count = mivoxm_get_events(music, events, 32);
        for (int i = 0; i < count && i < 32; ++i) {
            if (events[i].type == MIVOXM_EVENT_ROW && events[i].row % 4 == 0)
                ++beats; /* a game would flash the lights from sample events[i].frame on */
            if (events[i].type == MIVOXM_EVENT_MARKER)
                printf("marker %d on channel %d\n", events[i].value, events[i].channel);
        }
        if (tick >= fade_start) {
            const int step = tick - fade_start < fade_ticks ? tick - fade_start : fade_ticks;
            mivoxm_set_gain_millibel(music, MIVOXM_GAIN_MIN + (fade_ticks - step) * (0 - MIVOXM_GAIN_MIN) / fade_ticks);
            mivoxm_set_gain_millibel(next, MIVOXM_GAIN_MIN + step * (0 - MIVOXM_GAIN_MIN) / fade_ticks);
            if (mivoxm_render_s16(next, second, FRAMES_PER_TICK) != FRAMES_PER_TICK) {
                status = fail("render", mivoxm_get_last_error(next));
                break;
            }
            for (int i = 0; i < 2 * FRAMES_PER_TICK; ++i) {
                const int sum = block[i] + second[i];
                block[i] = (int16_t)(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
            }
        }
        fwrite(block, sizeof block, 1, out);

        if (tick % FPS == FPS - 1) { /* once a second, what the screen shows */
            int order = 0, row = 0, speed = 0, tempo = 0;
            mivoxm_get_position(music, &order, &row);
            mivoxm_get_speed_tempo(music, &speed, &tempo);
            printf("%d s: order %d row %d, speed %d tempo %d, %d beats, levels", tick / FPS + 1, order, row, speed,
                   tempo, beats);
            for (int c = 0; c < info.channels && c < 8; ++c)
                printf(" %d", mivoxm_get_channel_level(music, c));
            printf("\n");
        }
    }
    fclose(out);
    mivoxm_destroy(music);
    mivoxm_destroy(next);
    return status;
}
