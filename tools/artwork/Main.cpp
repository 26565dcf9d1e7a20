// tovi_artwork: draws every image the plug-in embeds and writes them as PNG files.
//
//   tovi_artwork <font folder> <output folder>
//
// Writes <output>/named/*.png (the images looked up by resource name), <output>/unnamed/*.png
// (the preset manager's images) and <output>/contact_sheet.png (all of them on one sheet).
// The output is the same on every run: it depends only on this program and the fonts.

#include "tools/artwork/ContactSheet.h"
#include "tools/artwork/ImageCatalogue.h"
#include "tools/artwork/Previews.h"

#include <iostream>

namespace
{
// Removes the PNG files a previous run left, so the folder holds exactly this run's images.
bool prepareFolder(const juce::File& folder)
{
    if (!folder.createDirectory())
        return false;
    for (const auto& stale : folder.findChildFiles(juce::File::findFiles, false, "*.png"))
        if (!stale.deleteFile())
            return false;
    return true;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream(image, png))
        return false;
    return file.replaceWithData(png.getData(), png.getDataSize());
}

// Draws each image of the list into the folder; false at the first failure.
bool renderAll(const std::vector<artwork::ImageSpec>& specs, const artwork::Fonts& fonts,
               const juce::File& folder, artwork::SheetSection& section, artwork::ImagesByFileName& rendered)
{
    if (!prepareFolder(folder))
    {
        std::cerr << "tovi_artwork: cannot prepare " << folder.getFullPathName() << "\n";
        return false;
    }
    for (const auto& spec : specs)
    {
        juce::Image image(juce::Image::ARGB, spec.width, spec.height, true);
        spec.paint(image, fonts);
        if (!writePng(image, folder.getChildFile(spec.fileName)))
        {
            std::cerr << "tovi_artwork: cannot write " << spec.fileName << "\n";
            return false;
        }
        section.entries.push_back({spec.fileName, image});
        rendered[spec.fileName] = image;
    }
    return true;
}

int run(const juce::File& fontFolder, const juce::File& outputFolder)
{
    artwork::Fonts fonts;
    if (!fonts.load(fontFolder))
    {
        std::cerr << "tovi_artwork: cannot load the fonts from " << fontFolder.getFullPathName() << "\n";
        return 1;
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto named = artwork::namedImages();
    const auto unnamed = artwork::unnamedImages();

    std::vector<artwork::SheetSection> sheet{
        {"Named images (" + juce::String((int)named.size()) + ")", {}},
        {"Preset manager images (" + juce::String((int)unnamed.size()) + ")", {}}};
    artwork::ImagesByFileName rendered;
    if (!renderAll(named, fonts, outputFolder.getChildFile("named"), sheet[0], rendered) ||
        !renderAll(unnamed, fonts, outputFolder.getChildFile("unnamed"), sheet[1], rendered))
        return 1;
    sheet.push_back({"Previews: the images placed as the editor and the preset manager draw them",
                     artwork::makePreviews(rendered, fonts), 1024, 400});

    if (!writePng(artwork::makeContactSheet(sheet, fonts), outputFolder.getChildFile("contact_sheet.png")))
    {
        std::cerr << "tovi_artwork: cannot write the contact sheet\n";
        return 1;
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::cout << "tovi_artwork: " << named.size() << " named and " << unnamed.size()
              << " preset manager images in " << juce::String(seconds, 2) << " s\n";
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: tovi_artwork <font folder> <output folder>\n";
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const int result = run(cwd.getChildFile(argv[1]), cwd.getChildFile(argv[2]));
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
