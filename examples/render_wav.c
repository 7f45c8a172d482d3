/* Renders a MOD, XM, S3M or IT file to a 16-bit stereo WAV file with libmivoxm.
 *
 *   cc render_wav.c $(pkg-config --cflags --libs mivoxm) -o render_wav
 *   ./render_wav song.xm song.wav
 */
#include <mivoxm/mivoxm.h>

#include <stdio.h>

static void put32(FILE* f, unsigned long v)
{
    for (int i = 0; i < 4; ++i)
        fputc((int)((v >> (8 * i)) & 0xFF), f);
}

static void put16(FILE* f, unsigned v)
{
    fputc((int)(v & 0xFF), f);
    fputc((int)((v >> 8) & 0xFF), f);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s MODULE OUT.wav\n", argv[0]);
        return 2;
    }
    mivoxm_player* player = mivoxm_create(44100, 2);
    int status = player ? mivoxm_load_file(player, argv[1]) : MIVOXM_E_NO_MEMORY;
    if (status != MIVOXM_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], mivoxm_error_string(status));
        mivoxm_destroy(player);
        return 1;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        perror(argv[2]);
        mivoxm_destroy(player);
        return 1;
    }
    fwrite("RIFF\0\0\0\0WAVEfmt ", 1, 16, out); /* sizes filled in at the end */
    put32(out, 16);
    put16(out, 1);         /* PCM */
    put16(out, 2);         /* channels */
    put32(out, 44100);
    put32(out, 44100 * 4); /* bytes a second */
    put16(out, 4);         /* bytes a frame */
    put16(out, 16);        /* bits a sample */
    fwrite("data\0\0\0\0", 1, 8, out);

    int16_t buffer[2 * 4096];
    unsigned long frames = 0;
    size_t n;
    while ((n = mivoxm_render_s16(player, buffer, 4096)) > 0) {
        for (size_t i = 0; i < 2 * n; ++i) /* WAV is little-endian whatever the machine */
            put16(out, (unsigned)(uint16_t)buffer[i]);
        frames += (unsigned long)n;
    }
    fseek(out, 4, SEEK_SET);
    put32(out, 36 + frames * 4);
    fseek(out, 40, SEEK_SET);
    put32(out, frames * 4);
    status = fclose(out) == 0 ? 0 : 1;
    printf("%s: %.2f s\n", argv[2], frames / 44100.0);
    mivoxm_destroy(player);
    return status;
}
