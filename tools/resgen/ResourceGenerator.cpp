// Turns folders of source files into the embedded resource table.
//
//   tovi_resgen --output <folder> [--embed incbin|array] [--expect <count>] [--development]
//               --named <folder>... [--unnamed <folder>...]
//
// Every regular file of a --named folder becomes an entry of the table behind getNamedResource: its
// name is the file name with "." replaced by "_" and every other character that is not a letter, a
// digit or "_" removed. Files of --unnamed folders become constants of PresetManagerResources only.
// Writes GeneratedResources.h (the constants) and GeneratedResources.cpp (the data and the table
// sorted by name hash); each only when its text changes, so unchanged data compiles nothing.
// Fails when two names share a hash, when a name is not an identifier, when a folder is missing or
// when the named count differs from --expect; --development tolerates missing folders and counts.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Entry
{
    std::string name;
    std::string symbol;
    fs::path path;
    std::vector<char> bytes;
    uint32_t hash = 0;
};

// The lookup's hash: h = 31 h + b over the name's bytes, each taken as a signed byte, wrapping at 32 bits.
uint32_t nameHash(const std::string& name)
{
    uint32_t h = 0;
    for (char c : name)
        h = 31u * h + (uint32_t)(int32_t)(signed char)c;
    return h;
}

uint64_t contentHash(const std::vector<char>& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes)
        h = (h ^ (uint8_t)c) * 0x100000001b3ull;
    return h;
}

std::string resourceName(const std::string& fileName)
{
    std::string name;
    for (char c : fileName)
    {
        if (c == '.')
            name += '_';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            name += c;
    }
    return name;
}

bool isIdentifier(const std::string& name)
{
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9');
}

bool readFile(const fs::path& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool collect(const std::vector<fs::path>& folders, bool development, std::vector<Entry>& entries)
{
    for (const fs::path& folder : folders)
    {
        std::error_code error;
        if (!fs::is_directory(folder, error))
        {
            if (development)
            {
                std::fprintf(stderr, "tovi_resgen: development build, skipping missing folder %s\n",
                             folder.string().c_str());
                continue;
            }
            std::fprintf(stderr, "tovi_resgen: missing folder %s\n", folder.string().c_str());
            return false;
        }
        std::vector<fs::path> files;
        for (const auto& item : fs::directory_iterator(folder))
            if (item.is_regular_file() && item.path().filename().string()[0] != '.')
                files.push_back(item.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            Entry entry;
            entry.path = fs::absolute(file);
            entry.name = resourceName(file.filename().string());
            if (!isIdentifier(entry.name))
            {
                std::fprintf(stderr, "tovi_resgen: %s gives no usable name\n", file.string().c_str());
                return false;
            }
            if (!readFile(file, entry.bytes))
            {
                std::fprintf(stderr, "tovi_resgen: cannot read %s\n", file.string().c_str());
                return false;
            }
            entry.hash = nameHash(entry.name);
            entries.push_back(std::move(entry));
        }
    }
    return true;
}

std::string escapeForAssembler(const std::string& path)
{
    std::string out;
    for (char c : path)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// A path inside a C string literal inside an assembler string: quotes and backslashes twice over.
std::string quotedPath(const std::string& path)
{
    std::string out;
    for (char c : escapeForAssembler(path))
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

void writeIncbin(std::ostringstream& cpp, const std::vector<const Entry*>& all)
{
    cpp << "// The bytes come straight from the source files through the assembler, which is far faster to\n"
           "// build than array initialisers. Each entry is 16-byte aligned and followed by one zero byte.\n"
           "__asm__(\".pushsection .rodata.tovi_resources,\\\"a\\\",@progbits\\n\"\n";
    for (const Entry* e : all)
    {
        cpp << "        \".balign 16\\n\"\n"
            << "        \".globl " << e->symbol << "\\n\"\n"
            << "        \".hidden " << e->symbol << "\\n\"\n"
            << "        \".type " << e->symbol << ", @object\\n\"\n"
            << "        \"" << e->symbol << ":\\n\"\n"
            << "        \".incbin \\\"" << quotedPath(e->path.string()) << "\\\"\\n\"\n"
            << "        \".size " << e->symbol << ", " << e->bytes.size() << "\\n\"\n"
            << "        \".byte 0\\n\"\n";
    }
    cpp << "        \".popsection\\n\");\n\n";
}

void writeArrays(std::ostringstream& cpp, const std::vector<const Entry*>& all)
{
    cpp << "extern \"C\"\n{\n";
    for (const Entry* e : all)
    {
        cpp << "alignas(16) extern const char " << e->symbol << "[" << e->bytes.size() + 1 << "] =\n    \"";
        size_t column = 0;
        for (char c : e->bytes)
        {
            static const char digits[] = "01234567";
            const auto b = (uint8_t)c;
            cpp << '\\' << digits[b >> 6] << digits[(b >> 3) & 7] << digits[b & 7];
            if (++column == 40)
            {
                cpp << "\"\n    \"";
                column = 0;
            }
        }
        cpp << "\";\n";
    }
    cpp << "}\n\n";
}

bool writeIfChanged(const fs::path& path, const std::string& text)
{
    std::vector<char> old;
    if (readFile(path, old) && std::string(old.begin(), old.end()) == text)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "tovi_resgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    fs::path output;
    std::string embed = "incbin";
    long expected = -1;
    bool development = false;
    std::vector<fs::path> namedFolders, unnamedFolders;
    std::vector<fs::path>* current = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--output" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--embed" && i + 1 < argc)
            embed = argv[++i];
        else if (arg == "--expect" && i + 1 < argc)
            expected = std::stol(argv[++i]);
        else if (arg == "--development")
            development = true;
        else if (arg == "--named")
            current = &namedFolders;
        else if (arg == "--unnamed")
            current = &unnamedFolders;
        else if (current != nullptr && arg.rfind("--", 0) != 0)
            current->push_back(arg);
        else
        {
            std::fprintf(stderr, "tovi_resgen: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (output.empty() || (embed != "incbin" && embed != "array"))
    {
        std::fprintf(stderr, "usage: tovi_resgen --output <folder> [--embed incbin|array] [--expect <count>] "
                             "[--development] --named <folder>... [--unnamed <folder>...]\n");
        return 2;
    }

    std::vector<Entry> named, unnamed;
    if (!collect(namedFolders, development, named) || !collect(unnamedFolders, development, unnamed))
        return 1;

    std::map<std::string, const Entry*> byName;
    for (auto* list : {&named, &unnamed})
    {
        for (Entry& e : *list)
        {
            e.symbol = (list == &named ? "toviResource_" : "toviPresetManagerResource_") + e.name;
            const auto [place, fresh] = byName.emplace((list == &named ? "n:" : "u:") + e.name, &e);
            if (!fresh)
            {
                std::fprintf(stderr, "tovi_resgen: %s and %s give the same name %s\n",
                             place->second->path.string().c_str(), e.path.string().c_str(), e.name.c_str());
                return 1;
            }
        }
    }

    std::vector<const Entry*> table;
    for (const Entry& e : named)
        table.push_back(&e);
    std::sort(table.begin(), table.end(), [](const Entry* a, const Entry* b) { return a->hash < b->hash; });
    for (size_t i = 1; i < table.size(); ++i)
    {
        if (table[i]->hash == table[i - 1]->hash)
        {
            std::fprintf(stderr, "tovi_resgen: %s and %s share the hash %08x; rename one of them\n",
                         table[i - 1]->name.c_str(), table[i]->name.c_str(), table[i]->hash);
            return 1;
        }
    }
    if (expected >= 0 && (long)named.size() != expected)
    {
        if (!development)
        {
            std::fprintf(stderr, "tovi_resgen: %zu named resources, expected %ld\n", named.size(), expected);
            return 1;
        }
        std::fprintf(stderr, "tovi_resgen: development build with %zu of %ld named resources\n", named.size(),
                     expected);
    }

    std::vector<const Entry*> all;
    for (const Entry& e : named)
        all.push_back(&e);
    for (const Entry& e : unnamed)
        all.push_back(&e);

    std::ostringstream header;
    header << "// Generated by tovi_resgen from the resource folders; do not edit.\n#pragma once\n\n"
              "#define TOVI_RESOURCE_DATA __attribute__((visibility(\"hidden\")))\n\n"
              "extern \"C\"\n{\n";
    for (const Entry* e : all)
        header << "TOVI_RESOURCE_DATA extern const char " << e->symbol << "[];\n";
    header << "}\n\n#undef TOVI_RESOURCE_DATA\n\nnamespace Resources\n{\n"
           << "constexpr int namedResourceCount = " << named.size() << ";\n\n";
    for (const Entry& e : named)
        header << "constexpr const char* " << e.name << " = " << e.symbol << ";\nconstexpr int " << e.name
               << "Size = " << e.bytes.size() << ";\n";
    header << "} // namespace Resources\n\n// The preset manager's images and fonts, which have no names in "
              "the table.\n"
              "namespace PresetManagerResources\n{\n";
    for (const Entry& e : unnamed)
        header << "constexpr const char* " << e.name << " = " << e.symbol << ";\nconstexpr int " << e.name
               << "Size = " << e.bytes.size() << ";\n";
    header << "} // namespace PresetManagerResources\n";

    std::ostringstream cpp;
    cpp << "// Generated by tovi_resgen from the resource folders; do not edit.\n"
           "#include \"resources/ResourceTable.h\"\n\n";
    cpp << "// Sources and content hashes, so that changed data changes this file:\n";
    char line[64];
    for (const Entry* e : all)
    {
        std::snprintf(line, sizeof(line), "%016llx", (unsigned long long)contentHash(e->bytes));
        cpp << "//   " << e->path.filename().string() << " " << e->bytes.size() << " " << line << "\n";
    }
    cpp << "\n";
    if (embed == "incbin")
        writeIncbin(cpp, all);
    else
        writeArrays(cpp, all);

    cpp << "namespace Resources::detail\n{\n"
           "// Sorted by hash for a binary search.\n"
           "const NamedEntry namedEntries[] = {\n";
    for (const Entry* e : table)
    {
        std::snprintf(line, sizeof(line), "0x%08xu", e->hash);
        cpp << "    {" << line << ", " << e->symbol << ", " << e->bytes.size() << "}, // " << e->name << "\n";
    }
    cpp << "};\n\nconst int namedEntryCount = " << table.size() << ";\n} // namespace Resources::detail\n";

    std::error_code error;
    fs::create_directories(output, error);
    if (!writeIfChanged(output / "GeneratedResources.h", header.str()) ||
        !writeIfChanged(output / "GeneratedResources.cpp", cpp.str()))
        return 1;
    std::printf("tovi_resgen: %zu named and %zu unnamed resources\n", named.size(), unnamed.size());
    return 0;
}
