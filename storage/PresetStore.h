#pragma once

#include "storage/AppFolders.h"
#include "storage/PresetFile.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// One preset of the library, or the current preset. A value type: copies are never shared.
// The default record is the empty one: not valid, empty texts, both indices 0, not writable.
struct PresetRecord
{
    bool valid = false;
    juce::String name;
    int presetIndex = 0;
    int categoryIndex = 0;
    bool writable = false;
    juce::String path;
    // The name is the store's own for a preset it cannot find ("missing preset"), not one a preset or
    // a state ever bore; nothing offers it as a name to save under.
    bool nameIsPlaceholder = false;
};

// One folder of presets. A copy copies its presets; the default category is the empty one, which is
// also what juce::Array hands out for an index outside the library.
struct PresetCategory
{
    bool writable = false;
    juce::String name;
    // Below "Factory Presets" for a factory category; "User Presets" or "User Presets/<sub-folder>"
    // below the user root for a writable one.
    juce::String folder;
    int index = 0;
    juce::Array<PresetRecord> presets;
    // Whether a writable category's names were listed without their numbered prefix; every later
    // relisting keeps that rule, so a preset's name (and the hash a host stores) stays what it was.
    bool stripUserPrefix = false;
};

// What saving a preset under a name into a category would do: refuse (and why), write a new preset
// file, or replace exactly one listed preset's own file.
struct SavePlan
{
    enum class Action
    {
        refuse,
        create,
        replace
    };

    Action action = Action::refuse;
    SaveRefusal refusal = SaveRefusal::notWritable;
    juce::File target; // the file written: a new one, or for replace the listed preset's own file
    // For replace, the bytes found there when the plan was made (none when the file had gone): a save
    // that is not listed afterwards puts them back.
    std::shared_ptr<const juce::MemoryBlock> replacedBytes;

    static SavePlan refused(SaveRefusal why)
    {
        SavePlan plan;
        plan.refusal = why;
        return plan;
    }

    static SavePlan writing(Action action, const juce::File& target,
                            std::shared_ptr<const juce::MemoryBlock> replacedBytes = nullptr)
    {
        return {action, SaveRefusal::none, target, std::move(replacedBytes)};
    }

    bool sameOutcome(const SavePlan& other) const
    {
        return action == other.action && refusal == other.refusal && target == other.target;
    }
};

// The two name hashes by which the host state names the current preset.
struct PresetHashes
{
    juce::int32 category = 0;
    juce::int32 preset = 0;
};

// The preset library: the categories of preset files below the data folder, their presets with display
// names, and the current preset. Everything runs on the message thread; nothing here takes a lock.
//
// Categories come in three runs: each sub-folder of "Factory Presets" (read-only), each sub-folder of
// "User Presets" (writable), then always the writable "User Presets" category for the files directly in
// that folder. Each run is in folder-name order ignoring case.
class PresetStore
{
public:
    static constexpr juce::uint32 storeVersion = PresetFileHeader::storeVersion;
    static constexpr const char* fileExtension = PresetFile::extension;
    static constexpr const char* groupIdentifier = ProductNames::groupIdentifier;
    static constexpr int legacyStateSize = (int)PresetFile::legacyStateSize;
    static constexpr const char* productName = ProductNames::productName;

    // Scans the preset folders of the standard data folder.
    PresetStore(const juce::String& factoryFolderName, const juce::String& userFolderName);

    // Scans the preset folders below the given data folder (tests and tools).
    PresetStore(const juce::String& factoryFolderName, const juce::String& userFolderName,
                const juce::File& dataFolder);

    // Rebuilds every category from disk; the current preset becomes invalid, named "missing preset".
    void rescanAll();

    // Rebuilds every category from disk and finds a valid current preset again in its category (the one
    // with the same folder) as rescanCategory does; otherwise it stays, or becomes, invalid under its name.
    void rescanAllKeepingCurrent();

    // Re-reads one category's files; false (and the old records kept) when its folder is gone.
    // With stripUserPrefix a writable category's names lose their numbered prefix as factory ones do;
    // the category keeps that rule for later relistings. A current preset of the category is found again
    // by its file alone; when that file is gone it becomes invalid under its name, whatever file now shows
    // that name, so a Save never writes over a preset it did not come from.
    bool rescanCategory(int categoryIndex, bool stripUserPrefix);

    // Re-reads one category's files with the prefix rule it was last listed with.
    bool rescanCategory(int categoryIndex);

    juce::Array<PresetCategory> getCategories() const { return categories; }
    PresetRecord getCurrentPreset() const { return current; }

    bool selectPreset(int categoryIndex, int presetIndex);

    // Selects the first exact (case-sensitive) match; on a miss the current preset becomes invalid
    // under the wanted preset name.
    bool selectPresetByName(const juce::String& categoryName, const juce::String& presetName);

    // Selects the one preset whose category and own display names have these hashes (a host state's).
    // Otherwise none is current, so Save writes no file the state did not come from: presets that share
    // the hashes under one shown name leave it shown; twins under two names, or no match at all, leave
    // the name the store gives a preset it cannot find. False unless one preset was selected.
    bool selectPresetByHash(juce::int32 categoryHash, juce::int32 presetHash);

    // Marks the current preset as not from the library, named after an imported file.
    void setCurrentPresetName(const juce::String& fileName);

    // No preset is current, under the name the store gives a preset it cannot find: a host state that
    // names none (taken after an import or a deletion, or written by an older build) never shows, or is
    // saved as, the preset that happened to be current before.
    void forgetCurrentPreset();

    // The display name, or an empty text for indices outside the library.
    juce::String getPresetName(int categoryIndex, int presetIndex) const;

    // The display name of a category, or an empty text for an index outside the library.
    juce::String getCategoryName(int categoryIndex) const;

    // Whether the preset manager's next arrow is enabled.
    bool hasNextPreset() const;

    // A file or folder name as shown: without its numbered prefix (unless keepWhole), its dots and its
    // extension.
    static juce::String makeDisplayName(const juce::String& text, bool keepWhole);

    // The hash the host state stores for a display name (31-multiplier over the code points, 32-bit wrap).
    static juce::int32 hashName(const juce::String& displayName) noexcept;

    // The hashes of the current preset's category name (0 when that index has no category) and its name.
    PresetHashes getCurrentPresetHashes() const;

    // The hashes a host state stores for the current preset: only while it is valid and no other listed
    // preset shares both, so that reading them back can never select a preset the state did not come from.
    std::optional<PresetHashes> getHashesNamingCurrentPreset() const;

    // --- Preset files. Returned blocks are new and belong to the caller.

    // The state stored in a preset's file, read again from disk; null when the file cannot be read
    // or is not accepted.
    std::unique_ptr<juce::MemoryBlock> loadPresetData(int categoryIndex, int presetIndex) const;

    // The whole file of a preset; null for indices outside the library or a file that cannot be read whole.
    std::unique_ptr<juce::MemoryBlock> readPresetFile(int categoryIndex, int presetIndex) const;

    // Removes the header from accepted bytes that begin with one.
    static void stripPresetHeader(juce::MemoryBlock& block);

    // The state inside bytes from elsewhere (an import), or null when they are not an accepted preset.
    std::unique_ptr<juce::MemoryBlock> checkPresetData(const void* data, int size) const;

    // Puts the header in front of a state: the block then holds a whole preset file.
    static void addPresetHeader(juce::MemoryBlock& block);

    // The one answer to "which file does this name write, and which existing file does it replace" in a
    // category; the Save-As panel shows it and savePreset follows it. The new file would be shown under
    // the name as the category shows file names (its prefix and dots dropped as the category drops them).
    // A name is refused when it breaks a name rule, when it would be shown blank or with a space at an
    // end, when two or more listed presets are shown under it (ignoring case), or when something that is
    // not a listed preset bears its file name: nothing of that kind is ever replaced. A name under which
    // exactly one listed preset is shown replaces exactly that preset's file.
    SavePlan planSave(const juce::String& name, int categoryIndex) const;

    // Saves a state under a name into a writable category's own folder as planSave says. True when the
    // saved preset is listed and now current; the block then holds the whole file. On false nothing on
    // disk has changed, the block and the current preset are as they were.
    bool savePreset(juce::MemoryBlock& state, const juce::String& name, int categoryIndex);

    // Saves a state over a listed preset's own file (Save), whatever other presets are called. The same
    // answers as savePreset.
    bool saveOverPreset(juce::MemoryBlock& state, const PresetRecord& preset);

    // Deletes a preset's file from a writable category and relists it. Deleting the current preset
    // leaves it invalid under its old name.
    bool deletePreset(int categoryIndex, int presetIndex);

    static void deletePresetData(std::unique_ptr<juce::MemoryBlock> block) { block.reset(); }

    const AppFolders& getFolders() const noexcept { return folders; }

private:
    void appendCategory(bool writable, const juce::String& name, const juce::String& folder);
    juce::File categoryFolder(const PresetCategory& category) const;
    static juce::String listedName(const PresetCategory& category, const juce::String& fileName);
    void findCurrentAgain(const PresetCategory& relisted);
    juce::Array<PresetRecord> presetsWithHashes(PresetHashes hashes) const;
    SavePlan planReplace(const PresetRecord& preset) const;
    bool carryOut(const SavePlan& plan, juce::MemoryBlock& state, int categoryIndex);

    PresetRecord current;
    juce::Array<PresetCategory> categories;
    AppFolders folders;
    juce::String factoryFolderName;
    juce::String userFolderName;
};
