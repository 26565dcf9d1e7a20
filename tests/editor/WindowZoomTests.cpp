// The window zoom against a settings file in a temporary folder: what a stored value gives, and
// what choosing a size writes. The desktop scale is process-wide, so every test puts it back to 1.

#include "editor/THWindowZoom.h"
#include "storage/SettingsStore.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/MouseSimulation.h"
#include "tests/support/Snapshots.h"
#include "widgets/SharedFontSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
namespace Mouse = MouseSimulation;

// The desktop scale is process-wide: back to 1 whatever a test did with it.
struct DesktopScaleReset
{
    ~DesktopScaleReset() { juce::Desktop::getInstance().setGlobalScaleFactor(1.0f); }
};

class WindowZoomTest : public ::testing::Test
{
protected:
    WindowZoomTest()
    {
        fonts = SharedFontSet::acquireEmbeddedFonts();
        editor.setSize(1024, 335);
        editor.setVisible(true);
    }
    ~WindowZoomTest() override { SharedFontSet::release(); }

    std::unique_ptr<SettingsStore> openStore()
    {
        return std::make_unique<SettingsStore>("Tovi", temp.getDataFolder());
    }

    void storeZoom(const juce::String& text)
    {
        auto store = openStore();
        store->getProperties().setValue(THWindowZoom::settingKey, text);
        store->getProperties().save();
    }

    // As the editor does it: set up, show the button in the corner, apply the stored zoom.
    void buildZoom(SettingsStore& store)
    {
        zoom.setUp(store, editor);
        editor.addAndMakeVisible(zoom.getButton());
        zoom.getButton().setBounds(0, 0, 16, 16);
        zoom.applyStoredZoom();
    }

    // The point in the editor on a row of the open list (panel (25, 10, 80, 220), rows 31 high from y 17).
    static juce::Point<int> rowPoint(int row) { return {25 + 40, 10 + 17 + row * 31 + 15}; }

    static float desktopScale() { return juce::Desktop::getInstance().getGlobalScaleFactor(); }

    DesktopScaleReset resetScale;
    storage_test::TempDataFolder temp;
    SharedFontSet* fonts = nullptr;
    juce::Component editor;
    THWindowZoom zoom;
};

TEST_F(WindowZoomTest, StoredValueGivesTheScaleAndTheMarkedRow)
{
    struct Case
    {
        std::optional<const char*> stored;
        float scale;
        int markedRow;
    };
    const Case cases[] = {
        {std::nullopt, 1.0f, 1}, {"150", 1.5f, 3},  {"110", 1.1f, 1},  {"75", 0.75f, 0}, {"20", 0.2f, 1},
        {"300", 3.0f, 1},        {"10", 1.0f, 1},   {"400", 1.0f, 1},  {"abc", 1.0f, 1}, {"nan", 1.0f, 1},
        {"inf", 1.0f, 1},        {"-inf", 1.0f, 1}, {"1e40", 1.0f, 1},
    };
    for (const auto& c : cases)
    {
        const juce::String shown = c.stored.has_value() ? *c.stored : "(no file)";
        SCOPED_TRACE(shown);
        storage_test::TempDataFolder folder;
        if (c.stored.has_value())
        {
            SettingsStore writer("Tovi", folder.getDataFolder());
            writer.getProperties().setValue(THWindowZoom::settingKey, *c.stored);
            writer.getProperties().save();
        }
        SettingsStore store("Tovi", folder.getDataFolder());
        juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
        THWindowZoom fresh;
        fresh.setUp(store, editor);
        fresh.applyStoredZoom();

        EXPECT_FLOAT_EQ(fresh.readZoomSetting(), c.scale);
        EXPECT_FLOAT_EQ(fresh.getCurrentScale(), c.scale);
        EXPECT_FLOAT_EQ(desktopScale(), c.scale);
        EXPECT_EQ(fresh.getList().getSelectedIndex(), c.markedRow);
        EXPECT_TRUE(std::isfinite(desktopScale()));
    }
}

TEST_F(WindowZoomTest, StoredTextOutsideTheRangeFallsBackToTheCurrentScale)
{
    EXPECT_FLOAT_EQ(THWindowZoom::scaleFromSetting("nan", 1.25f), 1.25f);
    EXPECT_FLOAT_EQ(THWindowZoom::scaleFromSetting("400", 1.75f), 1.75f);
    EXPECT_FLOAT_EQ(THWindowZoom::scaleFromSetting("175", 1.0f), 1.75f);
    EXPECT_EQ(THWindowZoom::rowForScale(std::numeric_limits<float>::quiet_NaN()), 1);
    EXPECT_EQ(THWindowZoom::rowForScale(1.749f), 4);
}

TEST_F(WindowZoomTest, ChoosingASizeWritesItAtOnceScalesTheDesktopAndCloses)
{
    auto store = openStore();
    buildZoom(*store);
    Mouse::Router router(editor);

    router.click({8, 8});
    ASSERT_TRUE(zoom.getList().isOpen());
    EXPECT_EQ(zoom.getList().getBounds(), juce::Rectangle<int>(25, 10, 80, 220));

    router.click(rowPoint(3));
    EXPECT_FALSE(zoom.getList().isOpen());
    EXPECT_FLOAT_EQ(zoom.getCurrentScale(), 1.5f);
    EXPECT_FLOAT_EQ(desktopScale(), 1.5f);
    EXPECT_EQ(zoom.getList().getSelectedIndex(), 3);

    // Saved at once: another store reads it while this one is still open.
    EXPECT_EQ(openStore()->getProperties().getValue(THWindowZoom::settingKey), "150");

    // The next editor opens at the stored size.
    auto nextStore = openStore();
    THWindowZoom next;
    next.setUp(*nextStore, editor);
    EXPECT_EQ(next.getList().getSelectedIndex(), 3);
    EXPECT_FLOAT_EQ(next.readZoomSetting(), 1.5f);
}

TEST_F(WindowZoomTest, ChoosingTheMarkedSizeClosesAndWritesNothing)
{
    auto store = openStore();
    buildZoom(*store);
    Mouse::Router router(editor);

    router.click({8, 8});
    ASSERT_TRUE(zoom.getList().isOpen());
    router.click(rowPoint(1));
    EXPECT_FALSE(zoom.getList().isOpen());
    EXPECT_FLOAT_EQ(desktopScale(), 1.0f);
    EXPECT_FALSE(store->getProperties().getFile().exists());

    // A click outside the panel closes it without a choice too.
    router.click({8, 8});
    ASSERT_TRUE(zoom.getList().isOpen());
    router.click({500, 200});
    EXPECT_FALSE(zoom.getList().isOpen());
    EXPECT_FALSE(store->getProperties().getFile().exists());
}

TEST_F(WindowZoomTest, OpenListSnapshot)
{
    storeZoom("125");
    auto store = openStore();
    buildZoom(*store);
    juce::Desktop::getInstance().setGlobalScaleFactor(1.0f); // the snapshot is drawn at its own scales
    zoom.buttonClicked(&zoom.getButton(), 8, 8);
    ASSERT_TRUE(zoom.getList().isOpen());

    juce::Component corner;
    corner.setSize(130, 240);
    editor.setBounds(0, 0, 1024, 335);
    corner.addAndMakeVisible(editor);
    EXPECT_TRUE(Snapshots::write(corner, "editor-parts", "zoom-list-open"));
    corner.removeChildComponent(&editor);
}
} // namespace
