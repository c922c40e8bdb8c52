// Built and run at build time: writes the one case-folding table of file
// names, as the C library's C.UTF-8 locale folds them (the lower case of the
// upper case, so that forms with one upper case meet: σ and ς, k and the
// Kelvin sign), for the C++ code and for the page's search script alike.
//   make-case-fold-table CPP_OUT JS_OUT
// The table is a list of runs: `count` code points from `first` on, `stride`
// apart, each folding to itself plus `delta`.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale.h>
#include <string>
#include <vector>
#include <wctype.h>

namespace {

struct Run {
    char32_t first = 0;
    unsigned count = 0;
    unsigned stride = 1;
    long delta = 0;
};

std::vector<Run> FoldRuns(locale_t locale)
{
    std::vector<Run> runs;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const auto wide = static_cast<wint_t>(c);
        const auto folded = static_cast<char32_t>(::towlower_l(::towupper_l(wide, locale), locale));
        if (folded == c)
            continue;
        const long delta = static_cast<long>(folded) - static_cast<long>(c);
        if (!runs.empty()) {
            Run& last = runs.back();
            const char32_t next = last.first + last.count * last.stride;
            if (last.delta == delta && last.count == 1 && (c - last.first == 1 || c - last.first == 2)) {
                last.stride = c - last.first;
                ++last.count;
                continue;
            }
            if (last.delta == delta && next == c) {
                ++last.count;
                continue;
            }
        }
        runs.push_back({c, 1, 1, delta});
    }
    return runs;
}

std::string Base36(long value)
{
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    const bool negative = value < 0;
    unsigned long rest = negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
    do {
        text.insert(text.begin(), digits[rest % 36]);
        rest /= 36;
    } while (rest != 0);
    return negative ? "-" + text : text;
}

bool WriteCpp(const std::string& path, const std::vector<Run>& runs)
{
    std::ofstream out(path);
    out << "// Made at build time by make-case-fold-table from the C library's C.UTF-8.\n"
           "constexpr CaseFoldRun CaseFoldRuns[] = {\n";
    for (const Run& run : runs)
        out << "    {0x" << std::hex << static_cast<unsigned long>(run.first) << std::dec << ", " << run.count << ", " << run.stride << ", "
            << run.delta << "},\n";
    out << "};\n";
    return static_cast<bool>(out);
}

// The page's module: ASCII, one line, runs as base-36 fields.
bool WriteJs(const std::string& path, const std::vector<Run>& runs)
{
    std::ofstream out(path);
    out << "// ---- The case folding of names, the same table as the program's\n"
           "// patterns use: runs of first, count, stride and delta in base 36.\n"
           "var CASE_FOLD_RUNS = '";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        out << (i ? " " : "") << Base36(static_cast<long>(run.first)) << ',' << Base36(run.count) << ',' << Base36(run.stride) << ','
            << Base36(run.delta);
    }
    out << "';\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-case-fold-table CPP_OUT JS_OUT\n");
        return 2;
    }
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!locale) {
        std::fprintf(stderr, "make-case-fold-table: the C library has no C.UTF-8 locale\n");
        return 1;
    }
    const std::vector<Run> runs = FoldRuns(locale);
    ::freelocale(locale);
    if (runs.size() < 100) {
        std::fprintf(stderr, "make-case-fold-table: C.UTF-8 folds almost nothing (%zu runs)\n", runs.size());
        return 1;
    }
    if (!WriteCpp(argv[1], runs) || !WriteJs(argv[2], runs)) {
        std::fprintf(stderr, "make-case-fold-table: cannot write the table\n");
        return 1;
    }
    return 0;
}
