#include "storage/PresetStore.h"

#include <algorithm>

namespace
{
constexpr const char* missingPresetName = "missing preset";
constexpr const char* unknownName = "Unknown name";

// Numbered prefixes ("03_") are split off at this character; dots are dropped from display names.
constexpr const char* prefixSeparator = "_";
constexpr const char* dot = ".";
} // namespace

PresetStore::PresetStore(const juce::String& factoryFolderNameToUse, const juce::String& userFolderNameToUse)
    : folders(productName, groupIdentifier), factoryFolderName(factoryFolderNameToUse),
      userFolderName(userFolderNameToUse)
{
    rescanAll();
}

PresetStore::PresetStore(const juce::String& factoryFolderNameToUse, const juce::String& userFolderNameToUse,
                         const juce::File& dataFolder)
    : folders(productName, groupIdentifier, dataFolder), factoryFolderName(factoryFolderNameToUse),
      userFolderName(userFolderNameToUse)
{
    rescanAll();
}

void PresetStore::appendCategory(bool writable, const juce::String& name, const juce::String& folder)
{
    PresetCategory category;
    category.writable = writable;
    category.name = name;
    category.folder = folder;
    category.index = categories.size();
    categories.add(category);
}

juce::File PresetStore::categoryFolder(const PresetCategory& category) const
{
    if (category.writable)
        return folders.getUserRoot().getChildFile(category.folder);

    return folders.getFactoryRoot().getChildFile(factoryFolderName + "/" + category.folder);
}

void PresetStore::rescanAll()
{
    categories.clear();
    current.valid = false;
    current.name = missingPresetName;
    current.nameIsPlaceholder = true;

    juce::File factoryFolder;
    folders.getFactoryFile(factoryFolderName, factoryFolder);

    for (const auto& path : AppFolders::listFolder(factoryFolder, AppFolders::subFolders, "*"))
    {
        const auto folderName = juce::File(path).getFileName();
        appendCategory(false, makeDisplayName(folderName, false), folderName);
        rescanCategory(categories.size() - 1, false);
    }

    juce::File userFolder;
    folders.getUserFile(userFolderName, userFolder);

    for (const auto& path : AppFolders::listFolder(userFolder, AppFolders::subFolders, "*"))
    {
        const auto folderName = juce::File(path).getFileName();
        appendCategory(true, makeDisplayName(folderName, false), userFolderName + "/" + folderName);
        rescanCategory(categories.size() - 1, true);
    }

    appendCategory(true, userFolderName, userFolderName);
    rescanCategory(categories.size() - 1, false);
}

bool PresetStore::rescanCategory(int categoryIndex, bool stripUserPrefix)
{
    if (!juce::isPositiveAndBelow(categoryIndex, categories.size()))
        return false;

    auto& category = categories.getReference(categoryIndex);
    const auto folder = categoryFolder(category);

    if (!folder.exists())
        return false;

    category.presets.clear();
    category.stripUserPrefix = stripUserPrefix;

    for (const auto& path : AppFolders::listFolder(folder, AppFolders::files, PresetFile::wildcard()))
    {
        const auto bytes = folders.readWholeFile(path, (juce::int64)PresetFile::maxFileSize);

        if (bytes == nullptr || !PresetFile::examine(bytes->getData(), bytes->getSize()).accepted)
            continue;

        PresetRecord record;
        record.valid = true;
        record.name = listedName(category, juce::File(path).getFileName());
        record.presetIndex = category.presets.size();
        record.categoryIndex = categoryIndex;
        record.writable = category.writable;
        record.path = path;
        category.presets.add(record);
    }

    if (current.valid && current.categoryIndex == categoryIndex)
        findCurrentAgain(category);

    return true;
}

bool PresetStore::rescanCategory(int categoryIndex)
{
    if (!juce::isPositiveAndBelow(categoryIndex, categories.size()))
        return false;

    return rescanCategory(categoryIndex, categories.getReference(categoryIndex).stripUserPrefix);
}

void PresetStore::findCurrentAgain(const PresetCategory& relisted)
{
    // The current preset is the file it came from, whatever other presets are called: a Save writes that
    // file and no other. A file that now shows its name, even one that took its place by a rename, may be
    // another preset altogether (every unprefixed file of a sub-folder is "Unknown name").
    for (const auto& record : relisted.presets)
    {
        if (juce::File(record.path) == juce::File(current.path))
        {
            current = record;
            return;
        }
    }

    // No longer an entry of the library, and its old index may lie past the end.
    current.valid = false;
}

void PresetStore::rescanAllKeepingCurrent()
{
    const auto kept = current;
    // Which category it was in, as the new listing will know it: by its folder, not its index.
    const auto keptWritable = categories[kept.categoryIndex].writable;
    const auto keptFolder = categories[kept.categoryIndex].folder;

    rescanAll();
    current = kept;
    current.valid = false;

    if (!kept.valid)
        return;

    for (const auto& category : categories)
    {
        if (category.writable == keptWritable && category.folder == keptFolder)
        {
            current.valid = true;
            current.categoryIndex = category.index;
            findCurrentAgain(category);
            return;
        }
    }
}

juce::String PresetStore::listedName(const PresetCategory& category, const juce::String& fileName)
{
    return makeDisplayName(fileName, category.stripUserPrefix ? false : category.writable);
}

bool PresetStore::selectPreset(int categoryIndex, int presetIndex)
{
    if (!juce::isPositiveAndBelow(categoryIndex, categories.size()))
        return false;

    const auto& presets = categories.getReference(categoryIndex).presets;

    if (!juce::isPositiveAndBelow(presetIndex, presets.size()))
        return false;

    current = presets.getReference(presetIndex);
    return true;
}

bool PresetStore::selectPresetByName(const juce::String& categoryName, const juce::String& presetName)
{
    for (const auto& category : categories)
    {
        if (category.name != categoryName)
            continue;

        for (const auto& preset : category.presets)
        {
            if (preset.name == presetName)
            {
                current = preset;
                return true;
            }
        }
    }

    current.valid = false;
    current.name = presetName;
    current.nameIsPlaceholder = false;
    return false;
}

juce::Array<PresetRecord> PresetStore::presetsWithHashes(PresetHashes hashes) const
{
    juce::Array<PresetRecord> matches;

    for (const auto& category : categories)
        if (hashName(category.name) == hashes.category)
            for (const auto& preset : category.presets)
                if (hashName(preset.name) == hashes.preset)
                    matches.add(preset);

    return matches;
}

bool PresetStore::selectPresetByHash(juce::int32 categoryHash, juce::int32 presetHash)
{
    const auto matches = presetsWithHashes({categoryHash, presetHash});

    if (matches.size() == 1)
        return selectPreset(matches[0].categoryIndex, matches[0].presetIndex);

    // The host state names no file, so presets that share the hashes (one shown name, or two names with
    // one hash) cannot be told apart, and with no match it names none: no preset becomes current, and
    // Save writes none.
    forgetCurrentPreset();

    if (!matches.isEmpty())
    {
        const auto& first = matches.getReference(0);
        const auto oneName = std::all_of(matches.begin(), matches.end(),
                                         [&](const PresetRecord& match) { return match.name == first.name; });

        // Shown in their category under their name, as a deleted preset is.
        if (oneName)
        {
            current = first;
            current.valid = false;
            current.path.clear();
        }
    }

    return false;
}

void PresetStore::forgetCurrentPreset()
{
    current.valid = false;
    current.name = missingPresetName;
    current.nameIsPlaceholder = true;
    current.path.clear();
}

void PresetStore::setCurrentPresetName(const juce::String& fileName)
{
    current.valid = false;
    current.name = makeDisplayName(fileName, true);
    current.nameIsPlaceholder = false;
}

juce::String PresetStore::getPresetName(int categoryIndex, int presetIndex) const
{
    if (!juce::isPositiveAndBelow(categoryIndex, categories.size()))
        return {};

    const auto& presets = categories.getReference(categoryIndex).presets;

    if (!juce::isPositiveAndBelow(presetIndex, presets.size()))
        return {};

    return presets.getReference(presetIndex).name;
}

juce::String PresetStore::getCategoryName(int categoryIndex) const
{
    if (!juce::isPositiveAndBelow(categoryIndex, categories.size()))
        return {};

    return categories.getReference(categoryIndex).name;
}

bool PresetStore::hasNextPreset() const
{
    if (!current.valid)
        return false;

    const auto numCategories = categories.size();

    const auto presetCount = [this](int categoryIndex)
    {
        return juce::isPositiveAndBelow(categoryIndex, categories.size())
                   ? categories.getReference(categoryIndex).presets.size()
                   : 0;
    };

    // The last preset of the last category.
    if (current.categoryIndex >= numCategories - 1 &&
        current.presetIndex >= presetCount(numCategories - 1) - 1)
        return false;

    // The last preset of the second-last category, followed only by an empty "User Presets".
    if (current.categoryIndex == numCategories - 2 &&
        current.presetIndex >= presetCount(numCategories - 2) - 1 && presetCount(numCategories - 1) == 0)
        return false;

    return true;
}

juce::String PresetStore::makeDisplayName(const juce::String& text, bool keepWhole)
{
    auto withoutPrefix = text;

    if (!keepWhole)
    {
        juce::StringArray segments;
        segments.addTokens(text, prefixSeparator, "");

        if (segments.size() < 2)
            return unknownName;

        segments.remove(0);
        withoutPrefix = segments.joinIntoString(prefixSeparator);
    }

    juce::StringArray parts;
    parts.addTokens(withoutPrefix, dot, "");

    if (parts.size() < 2)
        return withoutPrefix;

    parts.remove(parts.size() - 1);
    return parts.joinIntoString("");
}

juce::int32 PresetStore::hashName(const juce::String& displayName) noexcept
{
    return (juce::int32)displayName.hashCode();
}

PresetHashes PresetStore::getCurrentPresetHashes() const
{
    return {hashName(getCategoryName(current.categoryIndex)), hashName(current.name)};
}

std::optional<PresetHashes> PresetStore::getHashesNamingCurrentPreset() const
{
    if (!current.valid)
        return std::nullopt;

    // Hashes that another listed preset shares select no preset when read back, and once the current
    // preset's file has gone they would select that other one, whose file a Save would then replace.
    const auto hashes = getCurrentPresetHashes();
    const auto matches = presetsWithHashes(hashes);

    if (matches.size() != 1 || juce::File(matches.getReference(0).path) != juce::File(current.path))
        return std::nullopt;

    return hashes;
}

std::unique_ptr<juce::MemoryBlock> PresetStore::readPresetFile(int categoryIndex, int presetIndex) const
{
    if (!juce::isPositiveAndBelow(categoryIndex, categories.size()))
        return nullptr;

    const auto& presets = categories.getReference(categoryIndex).presets;

    if (!juce::isPositiveAndBelow(presetIndex, presets.size()))
        return nullptr;

    return folders.readWholeFile(presets.getReference(presetIndex).path,
                                 (juce::int64)PresetFile::maxFileSize);
}

std::unique_ptr<juce::MemoryBlock> PresetStore::loadPresetData(int categoryIndex, int presetIndex) const
{
    auto block = readPresetFile(categoryIndex, presetIndex);

    if (block == nullptr || !PresetFile::examine(block->getData(), block->getSize()).accepted)
        return nullptr;

    stripPresetHeader(*block);
    return block;
}

void PresetStore::stripPresetHeader(juce::MemoryBlock& block)
{
    if (PresetFileHeader::startsWithMagic(block.getData(), block.getSize()) &&
        block.getSize() > PresetFileHeader::size)
        block.removeSection(0, PresetFileHeader::size);
}

std::unique_ptr<juce::MemoryBlock> PresetStore::checkPresetData(const void* data, int size) const
{
    if (size < 0 || (data == nullptr && size > 0))
        return nullptr;

    auto block = std::make_unique<juce::MemoryBlock>(data, (size_t)size);

    if (!PresetFile::examine(block->getData(), block->getSize()).accepted)
        return nullptr;

    stripPresetHeader(*block);
    return block;
}

void PresetStore::addPresetHeader(juce::MemoryBlock& block)
{
    char header[PresetFileHeader::size];
    PresetFileHeader::write(header, (juce::uint32)(block.getSize() + PresetFileHeader::size));
    block.insert(header, sizeof(header), 0);
}

SavePlan PresetStore::planSave(const juce::String& name, int categoryIndex) const
{
    if (!juce::isPositiveAndBelow(categoryIndex, categories.size()))
        return {};

    const auto& category = categories.getReference(categoryIndex);

    if (!category.writable)
        return {};

    if (const auto refusal = PresetFile::checkName(name); refusal != SaveRefusal::none)
        return SavePlan::refused(refusal);

    // The name as the category will show the file, after its own prefix and dot rules.
    const auto fileName = PresetFile::fileNameFor(name);
    const auto shown = listedName(category, fileName);
    const auto trimmed = shown.trim();

    if (trimmed.isEmpty())
        return SavePlan::refused(SaveRefusal::blankName);

    if (trimmed != shown)
        return SavePlan::refused(SaveRefusal::spaceAtEnd);

    const auto target = AppFolders::directChild(categoryFolder(category), fileName);

    if (target == juce::File())
        return SavePlan::refused(SaveRefusal::reservedName);

    // The preset the name stands for: one shown under the name as typed, or failing that one the new
    // file would be shown beside under the same name (ignoring case in both), or whose file it would be
    // (on a file system that ignores case, a preset shown otherwise may be that very file).
    const PresetRecord* match = nullptr;
    int numMatches = 0;

    const auto findMatches = [&](auto&& matches)
    {
        for (const auto& preset : category.presets)
        {
            if (matches(preset))
            {
                match = &preset;
                ++numMatches;
            }
        }
    };

    findMatches([&](const PresetRecord& preset) { return preset.name.equalsIgnoreCase(name); });

    if (numMatches == 0)
        findMatches([&](const PresetRecord& preset)
                    { return preset.name.equalsIgnoreCase(shown) || juce::File(preset.path) == target; });

    if (numMatches > 1)
        return SavePlan::refused(SaveRefusal::nameShared);

    if (numMatches == 1)
        return planReplace(*match);

    if (AppFolders::entryExists(target))
        return SavePlan::refused(SaveRefusal::fileInTheWay);

    return SavePlan::writing(SavePlan::Action::create, target);
}

SavePlan PresetStore::planReplace(const PresetRecord& preset) const
{
    const juce::File file(preset.path);

    // What lies at the preset's path is replaced only while it is still a plain, accepted preset file
    // (or has gone, leaving nothing to lose): never a link, a folder, a FIFO or a file grown past a preset.
    if (!AppFolders::entryExists(file))
        return SavePlan::writing(SavePlan::Action::replace, file);

    std::shared_ptr<const juce::MemoryBlock> bytes =
        AppFolders::isPlainFile(file)
            ? folders.readWholeFile(preset.path, (juce::int64)PresetFile::maxFileSize)
            : nullptr;

    if (bytes == nullptr || !PresetFile::examine(bytes->getData(), bytes->getSize()).accepted)
        return SavePlan::refused(SaveRefusal::fileChanged);

    return SavePlan::writing(SavePlan::Action::replace, file, std::move(bytes));
}

bool PresetStore::savePreset(juce::MemoryBlock& state, const juce::String& name, int categoryIndex)
{
    return carryOut(planSave(name, categoryIndex), state, categoryIndex);
}

bool PresetStore::saveOverPreset(juce::MemoryBlock& state, const PresetRecord& preset)
{
    if (!preset.valid || !juce::isPositiveAndBelow(preset.categoryIndex, categories.size()))
        return false;

    const auto& category = categories.getReference(preset.categoryIndex);

    if (!category.writable)
        return false;

    // Only a preset the category lists now, found by its file.
    for (const auto& listed : category.presets)
        if (juce::File(listed.path) == juce::File(preset.path))
            return carryOut(planReplace(listed), state, preset.categoryIndex);

    return false;
}

bool PresetStore::carryOut(const SavePlan& plan, juce::MemoryBlock& state, int categoryIndex)
{
    if (plan.action == SavePlan::Action::refuse)
        return false;

    const auto& category = categories.getReference(categoryIndex);
    const auto relativeFolder = category.folder;
    const auto fileName = plan.target.getFileName();

    // Only bytes the category will list are written.
    juce::MemoryBlock file(state);
    addPresetHeader(file);

    if (!PresetFile::examine(file.getData(), file.getSize()).accepted)
        return false;

    if (!folders.writeFile(relativeFolder, fileName, file))
        return false;

    const auto kept = current;
    rescanCategory(categoryIndex);

    for (const auto& preset : categories.getReference(categoryIndex).presets)
    {
        if (juce::File(preset.path) == plan.target)
        {
            current = preset;
            state.swapWith(file);
            return true;
        }
    }

    // Written yet not listed (the folder changed under the save): what was there is put back.
    if (plan.replacedBytes != nullptr)
        folders.writeFile(relativeFolder, fileName, *plan.replacedBytes);
    else
        plan.target.deleteFile();

    rescanCategory(categoryIndex);
    current = kept;
    return false;
}

bool PresetStore::deletePreset(int categoryIndex, int presetIndex)
{
    if (!juce::isPositiveAndBelow(categoryIndex, categories.size()))
        return false;

    const auto& category = categories.getReference(categoryIndex);

    if (!category.writable)
        return false;

    // The current preset stops being a library entry whatever becomes of its file.
    if (current.categoryIndex == categoryIndex && current.presetIndex == presetIndex)
        current.valid = false;

    if (!juce::isPositiveAndBelow(presetIndex, category.presets.size()))
        return false;

    const juce::File file(category.presets.getReference(presetIndex).path);

    if (file.isDirectory() || !file.deleteFile())
        return false;

    rescanCategory(categoryIndex);
    return true;
}
