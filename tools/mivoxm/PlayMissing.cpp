// mivoxm play in a build without SDL2: says so.
#include "tools/mivoxm/Commands.h"

#include <iostream>

namespace mivoxm::tool {

int Play(const std::string& Path, const TPlayOptions&)
{
    std::cerr << "mivoxm: cannot play " << Path
              << ": this build has no sound output (SDL2 was not found when it was built); "
                 "mivoxm render writes the song to a file\n";
    return 1;
}

} // namespace mivoxm::tool
