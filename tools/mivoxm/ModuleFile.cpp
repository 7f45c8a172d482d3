/*
 * Helpers the subcommands share: reading a module file whole into memory after checks, building
 * the line that reports a refused module, and listing the interpolation names.
 */
#include "tools/mivoxm/Commands.h"

#include "xm/mixer/Interpolation.h"
#include "xm/module/MivoXMModule.h"
#include "xm/module/ModuleFormats.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sys/stat.h>

namespace mivoxm::tool {

std::string RefusalMessage(const std::string& Path, const TMivoXMModule& Module)
{
    // A reason set by the reader is quoted as it is; otherwise the line names the formats the
    // library knows.
    if (Module.FRefusal)
        return "mivoxm: " + Path + ": " + Module.FRefusal + "\n";
    return "mivoxm: " + Path + ": not a loadable " + FormatNamesInWords() + " module\n";
}

std::optional<std::vector<std::uint8_t>> ReadModuleFile(const std::string& Path, std::ostream& Err)
{
    // stat rejects missing paths, directories and other non-regular files, and files too big for a
    // 32-bit size, before anything is read.
    struct stat st{};
    if (::stat(Path.c_str(), &st) != 0) {
        Err << "mivoxm: " << Path << ": " << std::strerror(errno) << "\n";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        Err << "mivoxm: " << Path << ": not a regular file\n";
        return std::nullopt;
    }
    if (st.st_size > INT32_MAX) {
        Err << "mivoxm: " << Path << ": too large for a module\n";
        return std::nullopt;
    }
    std::ifstream in(Path, std::ios::binary);
    if (!in) {
        Err << "mivoxm: " << Path << ": cannot be opened\n";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only bad() is checked; an empty file gives an empty vector, not an error.
    if (in.bad()) {
        Err << "mivoxm: " << Path << ": read error\n";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::uint8_t> ParseInterpolation(const std::string& Name)
{
    return InterpolationNamed(Name);
}

std::vector<std::string> InterpolationNames()
{
    std::vector<std::string> names;
    for (const TInterpolationName& i : kInterpolations)
        names.emplace_back(i.Name);
    return names;
}

} // namespace mivoxm::tool
