// compose OUT.mod: writes the show's soundtrack, the same bytes on every run.
#include "tools/compose/ModWriter.h"
#include "tools/compose/Score.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: compose OUT.mod\n");
        return 2;
    }
    // The module is built before the file is opened, so if WriteMod throws, no output file is
    // created or truncated.
    const auto bytes = compose::WriteMod(compose::Monday());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // This is checked after close, so a failed open, write or flush each returns 1.
    if (!out) {
        std::fprintf(stderr, "compose: %s: cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
