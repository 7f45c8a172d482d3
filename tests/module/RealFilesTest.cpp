// Modules no one here wrote: the .mod and .xm files of Debian's freedroid-data and
// njam-data packages, which ./test fetches into a cache folder outside the repository
// and names in ZORVIK_REAL_MODULES.
#include "tools/mivoxm/Commands.h"
#include "xm/module/MivoXMModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> RealModules()
{
    std::vector<fs::path> files;
    const char* dir = std::getenv("ZORVIK_REAL_MODULES");
    if (!dir || !fs::is_directory(dir))
        return files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (e.is_regular_file() && (ext == ".mod" || ext == ".xm"))
            files.push_back(e.path());
    }
    return files;
}

} // namespace

TEST(RealFiles, LoadWithSensibleFacts)
{
    const auto files = RealModules();
    if (files.empty())
        GTEST_SKIP() << "ZORVIK_REAL_MODULES names no folder of modules (Debian's freedroid-data and njam-data "
                        "could not be fetched): real files not tested";
    for (const fs::path& file : files) {
        std::ostringstream out, err;
        ASSERT_EQ(mivoxm::tool::Info(file.string(), out, err), 0) << file << ": " << err.str();
        const std::string facts = out.str();
        auto value = [&](const std::string& key) {
            const auto at = facts.find(key + ": ");
            return at == std::string::npos ? -1 : std::atoi(facts.c_str() + at + key.size() + 2);
        };
        EXPECT_GE(value("channels"), 4) << file;
        EXPECT_GE(value("patterns"), 1) << file;
        EXPECT_GE(value("samples"), 1) << file;
        EXPECT_GE(value("song_length"), 1) << file;
        EXPECT_NE(facts.find("\nsample "), std::string::npos) << file;
    }
}
