#include "tools/tablegen/CharacterTableGenerator.h"
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace tablegen
{
namespace
{
using json = nlohmann::json;

struct Error : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct HalfDescription
{
    int taps = halfLength;
    bool unitImpulse = false;
    std::string sameAs;
    std::vector<double> starts;
    bool hasPeak = false;
    int peakTap = 0;
    double peakValue = 0.0;
    double maxMagnitude = 1.0;
    bool hasSum = false;
    double sum = 0.0;
    double decay = 60.0;
    double smoothing = 0.6;
    double tailLevel = 1.0;
};

struct TableDescription
{
    std::string name, file, sameAs;
    double trailing = 0.0;
    HalfDescription halves[2];
};

const char* halfNames[2] = { "first", "second" };

double number (const json& j, const std::string& where)
{
    if (! j.is_number())
        throw Error (where + ": a number is expected");
    const double v = j.get<double>();
    if (! std::isfinite (v))
        throw Error (where + ": the number is not finite");
    return v;
}

void checkKeys (const json& object, const std::set<std::string>& allowed, const std::string& where)
{
    if (! object.is_object())
        throw Error (where + ": an object is expected");
    for (auto it = object.begin(); it != object.end(); ++it)
        if (allowed.count (it.key()) == 0)
            throw Error (where + ": unknown key \"" + it.key() + "\"");
}

bool isIdentifier (const std::string& s)
{
    if (s.empty())
        return false;
    return std::all_of (s.begin(), s.end(),
                        [] (char c) {
                            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                   || c == '_';
                        });
}

HalfDescription readHalf (const json& j, const std::string& where)
{
    checkKeys (j,
               { "taps", "unitImpulse", "sameAs", "starts", "peak", "maxMagnitude", "sum", "sumTolerance", "decay",
                 "smoothing", "tailLevel", "note" },
               where);
    HalfDescription h;

    if (j.contains ("taps"))
    {
        const double t = number (j["taps"], where + ".taps");
        if (t != std::floor (t) || t < 1 || t > halfLength)
            throw Error (where + ".taps: a whole number from 1 to 1024 is expected");
        h.taps = (int) t;
    }
    if (j.contains ("unitImpulse"))
    {
        if (! j["unitImpulse"].is_boolean())
            throw Error (where + ".unitImpulse: true or false is expected");
        h.unitImpulse = j["unitImpulse"].get<bool>();
    }
    if (j.contains ("sameAs"))
    {
        if (! j["sameAs"].is_string())
            throw Error (where + ".sameAs: a text is expected");
        h.sameAs = j["sameAs"].get<std::string>();
    }
    if (j.contains ("maxMagnitude"))
    {
        h.maxMagnitude = number (j["maxMagnitude"], where + ".maxMagnitude");
        if (h.maxMagnitude <= 0.0 || h.maxMagnitude > maxMagnitudeBound)
            throw Error (where + ".maxMagnitude: a value above 0 and at most "
                         + std::to_string ((int) maxMagnitudeBound) + " is expected");
    }
    if (j.contains ("starts"))
    {
        if (! j["starts"].is_array())
            throw Error (where + ".starts: a list of numbers is expected");
        for (size_t i = 0; i < j["starts"].size(); ++i)
            h.starts.push_back (number (j["starts"][i], where + ".starts[" + std::to_string (i) + "]"));
    }
    if (j.contains ("peak"))
    {
        const auto& p = j["peak"];
        checkKeys (p, { "tap", "value" }, where + ".peak");
        if (! p.contains ("tap") || ! p.contains ("value"))
            throw Error (where + ".peak: \"tap\" and \"value\" are expected");
        const double tap = number (p["tap"], where + ".peak.tap");
        if (tap != std::floor (tap) || tap < 0 || tap >= halfLength)
            throw Error (where + ".peak.tap: a tap index is expected");
        h.hasPeak = true;
        h.peakTap = (int) tap;
        h.peakValue = number (p["value"], where + ".peak.value");
    }
    if (j.contains ("sum"))
    {
        h.hasSum = true;
        h.sum = number (j["sum"], where + ".sum");
    }
    if (j.contains ("sumTolerance"))
        if (number (j["sumTolerance"], where + ".sumTolerance") <= 0.0)
            throw Error (where + ".sumTolerance: a positive value is expected");
    if (j.contains ("decay"))
    {
        h.decay = number (j["decay"], where + ".decay");
        if (h.decay < 1.0 || h.decay > 1024.0)
            throw Error (where + ".decay: a value from 1 to 1024 is expected");
    }
    if (j.contains ("tailLevel"))
    {
        h.tailLevel = number (j["tailLevel"], where + ".tailLevel");
        if (h.tailLevel <= 0.0 || h.tailLevel > maxMagnitudeBound)
            throw Error (where + ".tailLevel: a value above 0 and at most " + std::to_string ((int) maxMagnitudeBound)
                         + " is expected");
    }
    if (j.contains ("smoothing"))
    {
        h.smoothing = number (j["smoothing"], where + ".smoothing");
        if (h.smoothing < 0.0 || h.smoothing > 0.95)
            throw Error (where + ".smoothing: a value from 0 to 0.95 is expected");
    }

    // Consistency of the stated facts.
    const bool hasContent = ! h.starts.empty() || h.hasPeak || h.hasSum;
    if (h.unitImpulse && (hasContent || ! h.sameAs.empty()))
        throw Error (where + ": a unit impulse takes no other values");
    if (! h.sameAs.empty() && (hasContent || j.contains ("taps")))
        throw Error (where + ": a shared half takes no other values");
    if ((int) h.starts.size() > h.taps)
        throw Error (where + ": more start values than taps");
    if (h.hasPeak && h.peakTap >= h.taps)
        throw Error (where + ".peak.tap: beyond the used taps");
    for (size_t i = 0; i < h.starts.size(); ++i)
        if (std::abs (h.starts[i]) > h.maxMagnitude)
            throw Error (where + ".starts[" + std::to_string (i) + "]: exceeds the magnitude bound");
    if (h.hasPeak)
    {
        if (std::abs (h.peakValue) > h.maxMagnitude || h.peakValue == 0.0)
            throw Error (where + ".peak.value: must be non-zero and within the magnitude bound");
        for (size_t i = 0; i < h.starts.size(); ++i)
        {
            if ((int) i == h.peakTap && h.starts[i] != h.peakValue)
                throw Error (where + ": the start value at the peak tap differs from the peak");
            if ((int) i != h.peakTap && std::abs (h.starts[i]) >= std::abs (h.peakValue))
                throw Error (where + ": a start value reaches the peak's magnitude at another tap");
        }
    }
    return h;
}

std::vector<TableDescription> readDescriptions (const std::vector<std::pair<std::string, std::string>>& sources)
{
    std::vector<TableDescription> result;
    std::set<std::string> names;

    for (const auto& [file, text] : sources)
    {
        json document;
        try
        {
            document = json::parse (text);
        }
        catch (const json::exception& e)
        {
            throw Error (file + ": " + e.what());
        }

        checkKeys (document, { "tables", "note" }, file);
        if (! document.contains ("tables") || ! document["tables"].is_array())
            throw Error (file + ": a list \"tables\" is expected");

        for (size_t i = 0; i < document["tables"].size(); ++i)
        {
            const auto& t = document["tables"][i];
            const std::string where = file + ": tables[" + std::to_string (i) + "]";
            checkKeys (t, { "name", "sameAs", "trailing", "first", "second", "note" }, where);
            if (! t.contains ("name") || ! t["name"].is_string() || ! isIdentifier (t["name"].get<std::string>()))
                throw Error (where + ": \"name\" must be an identifier");

            TableDescription d;
            d.name = t["name"].get<std::string>();
            d.file = file;
            const std::string at = file + ": " + d.name;
            if (! names.insert (d.name).second)
                throw Error (at + ": the name is used twice");

            if (t.contains ("sameAs"))
            {
                if (! t["sameAs"].is_string())
                    throw Error (at + ".sameAs: a text is expected");
                d.sameAs = t["sameAs"].get<std::string>();
                if (t.contains ("first") || t.contains ("second") || t.contains ("trailing"))
                    throw Error (at + ": a shared table takes no other values");
            }
            if (t.contains ("trailing"))
                d.trailing = number (t["trailing"], at + ".trailing");
            for (int h = 0; h < 2; ++h)
                if (t.contains (halfNames[h]))
                    d.halves[h] = readHalf (t[halfNames[h]], at + "." + halfNames[h]);
            result.push_back (std::move (d));
        }
    }
    return result;
}

//==============================================================================
// Deterministic noise: the seed comes from the text it describes.
class Noise
{
public:
    explicit Noise (const std::string& key)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char c : key)
            h = (h ^ c) * 1099511628211ull;
        state = h != 0 ? h : 0x9E3779B97F4A7C15ull;
    }

    std::uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }

    double unit() { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); } // 0..1
    double bipolar() { return unit() * 2.0 - 1.0; }

private:
    std::uint64_t state;
};

using HalfValues = std::array<float, halfLength>;

HalfValues synthesise (const HalfDescription& d, const std::string& key)
{
    Noise noise (key);
    std::array<double, halfLength> x {};
    std::array<bool, halfLength> fixed {};

    for (size_t i = 0; i < d.starts.size(); ++i)
    {
        x[i] = d.starts[i];
        fixed[i] = true;
    }
    if (d.hasPeak)
    {
        x[(size_t) d.peakTap] = d.peakValue;
        fixed[(size_t) d.peakTap] = true;
    }

    double limit = d.hasPeak ? 0.98 * std::abs (d.peakValue) : d.maxMagnitude;
    double onsetLevel = 0.0;

    // Nothing stated: an onset of its own, near the start, as the largest value.
    if (std::none_of (fixed.begin(), fixed.end(), [] (bool b) { return b; }))
    {
        const int tap = std::min ((int) (noise.next() % 3), d.taps - 1);
        const double sign = noise.unit() < 0.8 ? 1.0 : -1.0;
        const double v = sign * (0.55 + 0.4 * noise.unit()) * d.maxMagnitude;
        x[(size_t) tap] = v;
        fixed[(size_t) tap] = true;
        limit = 0.9 * std::abs (v);
        onsetLevel = 0.3 * std::abs (v);
    }

    int lastFixed = 0;
    double largestFixed = 0.0;
    for (int i = 0; i < d.taps; ++i)
        if (fixed[(size_t) i])
        {
            lastFixed = i;
            largestFixed = std::max (largestFixed, std::abs (x[(size_t) i]));
        }

    const double previous = lastFixed > 0 && fixed[(size_t) lastFixed - 1] ? std::abs (x[(size_t) lastFixed - 1]) : 0.0;
    double level = onsetLevel > 0.0
                       ? onsetLevel
                       : std::max ({ std::abs (x[(size_t) lastFixed]), 0.5 * previous, 0.15 * largestFixed });
    if (level <= 0.0)
        level = 0.05 * limit;
    level *= d.tailLevel;

    // Envelope of every free tap: a decaying tail after the stated values, and a
    // fraction of the next stated value in gaps before it.
    std::array<double, halfLength> envelope {};
    for (int i = 0; i < d.taps; ++i)
    {
        if (fixed[(size_t) i])
            continue;
        if (i > lastFixed)
        {
            envelope[(size_t) i] = level * std::exp (-(double) (i - lastFixed) / d.decay);
        }
        else
        {
            int j = i + 1;
            while (j < d.taps && ! fixed[(size_t) j])
                ++j;
            const double next = j < d.taps ? std::abs (x[(size_t) j]) * d.tailLevel : level;
            envelope[(size_t) i] = 0.35 * (next > 0.0 ? next : level);
        }
    }

    // Smoothed noise, normalised over the free taps.
    std::array<double, halfLength> shape {};
    double y = 0.0, largestShape = 0.0;
    for (int i = 0; i < d.taps; ++i)
    {
        y = d.smoothing * y + (1.0 - d.smoothing) * noise.bipolar();
        if (! fixed[(size_t) i])
        {
            shape[(size_t) i] = y;
            largestShape = std::max (largestShape, std::abs (y));
        }
    }

    double largestFree = 0.0;
    for (int i = 0; i < d.taps; ++i)
        if (! fixed[(size_t) i])
        {
            x[(size_t) i] = largestShape > 0.0 ? envelope[(size_t) i] * shape[(size_t) i] / largestShape : 0.0;
            largestFree = std::max (largestFree, std::abs (x[(size_t) i]));
        }

    if (largestFree > limit)
        for (int i = 0; i < d.taps; ++i)
            if (! fixed[(size_t) i])
                x[(size_t) i] *= limit / largestFree;

    if (d.hasSum)
    {
        double total = 0.0, weight = 0.0;
        for (int i = 0; i < d.taps; ++i)
        {
            total += x[(size_t) i];
            if (! fixed[(size_t) i])
                weight += envelope[(size_t) i];
        }
        if (weight <= 0.0)
            throw Error (key + ": no free taps to reach the stated sum");
        const double correction = d.sum - total;
        for (int i = 0; i < d.taps; ++i)
            if (! fixed[(size_t) i])
            {
                x[(size_t) i] += correction * envelope[(size_t) i] / weight;
                if (std::abs (x[(size_t) i]) > limit)
                    throw Error (key + ": the stated sum cannot be reached within the magnitude bound");
            }
    }

    HalfValues out {};
    for (int i = 0; i < d.taps; ++i)
        out[(size_t) i] = (float) x[(size_t) i];
    return out;
}

//==============================================================================
class Resolver
{
public:
    explicit Resolver (std::vector<TableDescription> d) : descriptions (std::move (d))
    {
        for (size_t i = 0; i < descriptions.size(); ++i)
            index[descriptions[i].name] = i;
        tables.resize (descriptions.size());
        state.assign (descriptions.size(), 0);
    }

    std::vector<GeneratedTable> run()
    {
        for (size_t i = 0; i < descriptions.size(); ++i)
            resolve (i);
        return tables;
    }

private:
    size_t find (const std::string& name, const std::string& where)
    {
        auto it = index.find (name);
        if (it == index.end())
            throw Error (where + ": no table named \"" + name + "\"");
        return it->second;
    }

    const GeneratedTable& resolve (size_t i)
    {
        if (state[i] == 2)
            return tables[i];
        const auto& d = descriptions[i];
        if (state[i] == 1)
            throw Error (d.file + ": " + d.name + ": tables refer to each other in a circle");
        state[i] = 1;

        auto& t = tables[i];
        t.name = d.name;

        if (! d.sameAs.empty())
        {
            const auto& other = resolve (find (d.sameAs, d.file + ": " + d.name + ".sameAs"));
            t.values = other.values;
            t.aliasOf = other.aliasOf.empty() ? other.name : other.aliasOf;
        }
        else
        {
            t.values.fill (0.0f);
            bool done[2] = { false, false };
            // A half may copy the other half of the same table: resolve in dependency order.
            for (int pass = 0; pass < 2; ++pass)
                for (int h = 0; h < 2; ++h)
                    if (! done[h])
                        done[h] = makeHalf (i, h, done);
            if (! done[0] || ! done[1])
                throw Error (d.file + ": " + d.name + ": the halves refer to each other");
            t.values[(size_t) (tableLength - 1)] = (float) d.trailing;
        }

        state[i] = 2;
        return t;
    }

    // Fills half h of table i; false while it waits for the other half of the same table.
    bool makeHalf (size_t i, int h, const bool* done)
    {
        const auto& d = descriptions[i];
        const auto& half = d.halves[h];
        auto& t = tables[i];
        float* dest = t.values.data() + h * halfLength;
        const std::string where = d.file + ": " + d.name + "." + halfNames[h];

        if (half.unitImpulse)
        {
            std::fill (dest, dest + halfLength, 0.0f);
            dest[0] = 1.0f;
            return true;
        }

        if (! half.sameAs.empty())
        {
            std::string tableName = d.name, halfName = half.sameAs;
            const auto dot = half.sameAs.rfind ('.');
            if (dot != std::string::npos)
            {
                tableName = half.sameAs.substr (0, dot);
                halfName = half.sameAs.substr (dot + 1);
            }
            const int other = halfName == "first" ? 0 : halfName == "second" ? 1 : -1;
            if (other < 0)
                throw Error (where + ".sameAs: \"first\" or \"second\" is expected after the table name");

            const float* source = nullptr;
            if (tableName == d.name)
            {
                if (other == h)
                    throw Error (where + ".sameAs: a half cannot be itself");
                if (! done[other])
                    return false;
                source = t.values.data() + other * halfLength;
            }
            else
            {
                source = resolve (find (tableName, where + ".sameAs")).values.data() + other * halfLength;
            }
            std::copy (source, source + halfLength, dest);
            return true;
        }

        // The second response follows the amps' last DC blocker: where its sum is not stated
        // it is made 0, so that it passes no DC (its stated values stay as they are).
        auto shaped = half;
        if (h == 1 && ! shaped.hasSum)
        {
            shaped.hasSum = true;
            shaped.sum = 0.0;
        }
        const auto values = synthesise (shaped, d.name + "." + halfNames[h]);
        std::copy (values.begin(), values.end(), dest);
        return true;
    }

    std::vector<TableDescription> descriptions;
    std::map<std::string, size_t> index;
    std::vector<GeneratedTable> tables;
    std::vector<int> state;
};

std::string literal (float v)
{
    char buffer[48];
    std::snprintf (buffer, sizeof (buffer), "%.9g", (double) v);
    std::string s (buffer);
    if (s.find_first_of (".e") == std::string::npos)
        s += ".0";
    return s + "f";
}
} // namespace

Result generate (const std::vector<std::pair<std::string, std::string>>& sources)
{
    Result result;
    try
    {
        result.tables = Resolver (readDescriptions (sources)).run();
    }
    catch (const Error& e)
    {
        result.tables.clear();
        result.error = e.what();
    }
    return result;
}

std::string writeSource (const std::vector<GeneratedTable>& tables)
{
    std::string out;
    out += "// Generated by rig_tablegen from the descriptions in resources/tables. Do not edit.\n";
    out += "#include \"resources/tables/CharacterTables.h\"\n\n";
    out += "namespace CharacterTables\n{\nnamespace\n{\n";

    std::map<std::string, size_t> dataIndex;
    for (size_t i = 0; i < tables.size(); ++i)
    {
        if (! tables[i].aliasOf.empty())
            continue;
        dataIndex[tables[i].name] = i;
        out += "const float table" + std::to_string (i) + "[" + std::to_string (tableLength) + "] = {  // "
               + tables[i].name + "\n";
        for (int k = 0; k < tableLength; ++k)
        {
            if (k % 8 == 0)
                out += "   ";
            out += " " + literal (tables[i].values[(size_t) k]) + ",";
            if (k % 8 == 7 || k == tableLength - 1)
                out += "\n";
        }
        out += "};\n\n";
    }
    out += "} // namespace\n\n";

    out += "const Entry entries[] = {\n";
    for (const auto& t : tables)
    {
        const auto& dataName = t.aliasOf.empty() ? t.name : t.aliasOf;
        out += "    { \"" + t.name + "\", table" + std::to_string (dataIndex.at (dataName)) + " },\n";
    }
    if (tables.empty())
        out += "    { nullptr, nullptr },\n";
    out += "};\n";
    out += "const int entryCount = " + std::to_string (tables.size()) + ";\n";
    out += "} // namespace CharacterTables\n";
    return out;
}
} // namespace tablegen
