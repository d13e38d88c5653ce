// rig_tablegen OUTPUT.cpp DESCRIPTION.json...
// Writes the character-table data of every description; leaves OUTPUT untouched when
// its text would not change, so the build recompiles only after a description changed.
#include "tools/tablegen/CharacterTableGenerator.h"
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
bool readFile (const std::string& path, std::string& text)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: rig_tablegen OUTPUT.cpp DESCRIPTION.json...\n");
        return 2;
    }

    // Files in name order, whatever order the build lists them in.
    std::vector<std::string> paths (argv + 2, argv + argc);
    std::sort (paths.begin(), paths.end());

    std::vector<std::pair<std::string, std::string>> sources;
    for (const auto& path : paths)
    {
        std::string text;
        if (! readFile (path, text))
        {
            std::fprintf (stderr, "rig_tablegen: cannot read %s\n", path.c_str());
            return 1;
        }
        sources.emplace_back (path.substr (path.find_last_of ('/') + 1), std::move (text));
    }

    const auto result = tablegen::generate (sources);
    if (! result.error.empty())
    {
        std::fprintf (stderr, "rig_tablegen: %s\n", result.error.c_str());
        return 1;
    }

    const std::string output = argv[1];
    const auto text = tablegen::writeSource (result.tables);
    std::string existing;
    if (readFile (output, existing) && existing == text)
        return 0;

    std::ofstream out (output, std::ios::binary | std::ios::trunc);
    out << text;
    if (! out)
    {
        std::fprintf (stderr, "rig_tablegen: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
