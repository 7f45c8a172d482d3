// tracker_cases: renders each behaviour test module listed in a folder's expect.tsv and prints,
// per file, the figure of its self-check against the reference's, PASS or FAIL, and a summary
// per format and overall. A tool that prints figures: its exit status is 0 whatever the files
// do (2 when the folder or its list cannot be read).
//
//   tracker_cases FOLDER     FOLDER/expect.tsv and FOLDER/{mod,xm,s3m,it}/FILE
#include "tools/selfcheck/SelfCheck.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace mivoxm::selfcheck;

namespace {

// One line of expect.tsv. The text fields are kept as read for printing, and Check, Reference and
// Seconds are parsed from them.
struct TCase {
    std::string Format, File, CheckText, ReferenceText;
    TCheck Check = TCheck::Listen;
    double Reference = 0.0;
    double Seconds = 0.0;
};

// Unloadable verdicts are counted under Fail.
struct TTally {
    int Pass = 0, Fail = 0, Listen = 0;
};

// Splits on tabs. An empty field between two tabs is kept, but a trailing tab adds no empty field:
// a, tab, b, tab gives two fields.
std::vector<std::string> Fields(const std::string& Line)
{
    std::vector<std::string> out;
    std::stringstream in(Line);
    std::string field;
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    return out;
}

void PrintTally(const std::string& Label, const TTally& t)
{
    // Listen cases are left out of the total, so "3 of 4 passed" counts passes and failures only.
    std::printf("%-8s %d of %d passed, %d failed; %d to listen to (not counted)\n", Label.c_str(), t.Pass, t.Pass + t.Fail,
                t.Fail, t.Listen);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tracker_cases FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::ifstream list(folder + "/expect.tsv");
    if (!list) {
        std::fprintf(stderr, "tracker_cases: cannot read %s/expect.tsv\n", folder.c_str());
        return 2;
    }
    std::vector<TCase> cases;
    std::string line;
    // The first line is dropped unread as the column names.
    std::getline(list, line); // the column names
    while (std::getline(list, line)) {
        const auto f = Fields(line);
        // Lines with fewer than five fields, blank ones included, are skipped without a message;
        // an unknown check is reported and skipped.
        if (f.size() < 5)
            continue;
        TCase c{f[0], f[1], f[2], f[3]};
        const auto check = ParseCheck(f[2]);
        if (!check) {
            std::fprintf(stderr, "tracker_cases: %s: unknown check \"%s\"\n", f[1].c_str(), f[2].c_str());
            continue;
        }
        c.Check = *check;
        // atof reads the leading number: "-57.8 dBFS" gives -57.8 and "-" gives 0. Judge ignores
        // the reference of a quiet check, whose bound is fixed.
        c.Reference = std::atof(f[3].c_str()); // "-" for listen; "-57.8 dBFS" for quiet
        c.Seconds = std::atof(f[4].c_str());
        cases.push_back(c);
    }

    std::map<std::string, TTally> tallies;
    std::vector<std::string> order;
    TTally all;
    std::printf("%-6s %-34s %-6s %12s %12s  %s\n", "format", "file", "check", "reference", "figure", "verdict");
    for (const auto& c : cases) {
        std::ifstream in(folder + "/" + c.Format + "/" + c.File, std::ios::binary);
        TOutcome outcome;
        std::string note;
        // A listen case needs no file: it is neither read nor rendered, even when the file is
        // missing.
        if (c.Check == TCheck::Listen)
            outcome = {TVerdict::Listen, 0.0};
        else if (!in) {
            outcome = {TVerdict::Unloadable, 0.0};
            note = " (file missing)";
        } else {
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            const TRender render = RenderModule(bytes, c.Seconds);
            outcome = Judge(c.Check, c.Reference, render);
            // The silent note is skipped for quiet checks, where silence is the aim.
            if (!render.Loaded)
                note = " (refused by the engine)";
            else if (outcome.Silent && c.Check != TCheck::Quiet)
                note = " (silent)";
        }
        // Listen and Unloadable rows print "-" as their figure.
        char figure[32] = "-";
        if (outcome.Verdict == TVerdict::Pass || outcome.Verdict == TVerdict::Fail) {
            if (c.Check == TCheck::Quiet)
                std::snprintf(figure, sizeof figure, std::isinf(outcome.Figure) ? "silent" : "%.1f dBFS", outcome.Figure);
            else
                std::snprintf(figure, sizeof figure, "%.4f", outcome.Figure);
        }
        std::printf("%-6s %-34s %-6s %12s %12s  %s%s\n", c.Format.c_str(), c.File.c_str(), CheckName(c.Check),
                    c.ReferenceText.c_str(), figure, VerdictName(outcome.Verdict), note.c_str());
        // order keeps formats in first-seen order, so formats other than the four known ones print
        // after them in file order.
        if (!tallies.count(c.Format))
            order.push_back(c.Format);
        TTally& t = tallies[c.Format];
        // A pointer to member picks the counter once for both tallies; Fail and Unloadable both
        // land on Fail.
        int TTally::*slot = outcome.Verdict == TVerdict::Pass     ? &TTally::Pass
                            : outcome.Verdict == TVerdict::Listen ? &TTally::Listen
                                                                  : &TTally::Fail;
        ++(t.*slot);
        ++(all.*slot);
    }
    std::printf("\n");
    for (const auto& f : {"mod", "xm", "s3m", "it"})
        if (tallies.count(f))
            PrintTally(f, tallies[f]);
    for (const auto& f : order)
        if (f != "mod" && f != "xm" && f != "s3m" && f != "it")
            PrintTally(f, tallies[f]);
    PrintTally("all", all);
    return 0;
}
