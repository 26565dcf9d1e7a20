/*
 * Renders a component to PNG files at scales 1 and 2, in a per-area folder below
 * TOVI_SNAPSHOT_DIR. render snapshots the component with its children and, unless the background
 * is transparent, draws it over that colour. write reports false if the folder or either file
 * could not be written.
 */
#include "tests/support/Snapshots.h"

namespace Snapshots
{
juce::Image render(juce::Component& component, float scale, juce::Colour background)
{
    const auto snapshot = component.createComponentSnapshot(component.getLocalBounds(), true, scale);
    if (background.isTransparent())
        return snapshot;

    juce::Image composed(juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true);
    juce::Graphics g(composed);
    g.fillAll(background);
    g.drawImageAt(snapshot, 0, 0);
    return composed;
}

juce::File folder(const juce::String& area)
{
    return juce::File(TOVI_SNAPSHOT_DIR).getChildFile(area);
}

bool write(juce::Component& component, const juce::String& area, const juce::String& name,
           juce::Colour background)
{
    // Tests running side by side create the same folders: one that another made first is as good.
    const auto directory = folder(area);
    directory.createDirectory();
    if (!directory.isDirectory())
        return false;

    bool written = true;
    for (const int scale : {1, 2})
    {
        const auto file = directory.getChildFile(name + "@" + juce::String(scale) + "x.png");
        // Deleting first means a failed write leaves no outdated image under the current name.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat png;
        // written is and-ed last, so a failure at scale 1 does not stop scale 2 from being
        // attempted; the result is true only if both succeeded.
        written = stream.openedOk() &&
                  png.writeImageToStream(render(component, (float)scale, background), stream) && written;
    }
    return written;
}
} // namespace Snapshots
