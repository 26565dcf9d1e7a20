// A list with no current row (index -1) over items that live only in exactly sized heap blocks, so
// that a read of row -1 anywhere (the face, the panel, the steps) leaves an allocation: under
// AddressSanitizer such a read is reported instead of passing unseen inside a neighbour.

#include "tests/support/MouseSimulation.h"
#include "tests/support/Snapshots.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/THList.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace ms = MouseSimulation;

namespace
{
struct Choices : THList::Delegate
{
    std::vector<int> rows;
    void listSelectionChanged(int, int index) override { rows.push_back(index); }
    juce::Rectangle<float> getPopupBounds(int) override { return {20.0f, 40.0f, 240.0f, 140.0f}; }
};

// Item texts each in its own block of exactly its length, and the table of them in a block of
// exactly the item count: nothing before row 0 belongs to the list.
class HeapItems
{
public:
    explicit HeapItems(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts)
        {
            const auto length = std::strlen(text) + 1;
            auto block = std::make_unique<char[]>(length);
            std::memcpy(block.get(), text, length);
            blocks.push_back(std::move(block));
        }
        table = std::make_unique<const char*[]>(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i)
            table[i] = blocks[i].get();
    }

    const char* const* get() const noexcept { return table.get(); }
    int size() const noexcept { return (int)blocks.size(); }

private:
    std::vector<std::unique_ptr<char[]>> blocks;
    std::unique_ptr<const char*[]> table;
};

// One way of reaching "no row", applied to a fresh list.
using Reach = std::function<void(THList&, const HeapItems&, Choices&, juce::Component&)>;

Reach initialiseAt(int index)
{
    return [index](THList& list, const HeapItems& items, Choices& choices, juce::Component& owner)
    { list.initialise(&choices, &owner, 5, items.get(), items.size(), index, false); };
}

Reach selectAfterRow1(int index)
{
    return [index](THList& list, const HeapItems& items, Choices& choices, juce::Component& owner)
    {
        list.initialise(&choices, &owner, 5, items.get(), items.size(), 1, false);
        list.setSelectedIndex(index);
    };
}

class ListWithoutRowTest : public WithSharedFonts
{
protected:
    void SetUp() override
    {
        WithSharedFonts::SetUp();
        owner.setSize(300, 200);
    }

    juce::Component owner;
};

TEST_F(ListWithoutRowTest, NoRowShowsNothingReadsNothingAndReportsAnyRowChosen)
{
    struct Way
    {
        const char* name;
        bool shapes; // icon face and image grid, as the LFO shape lists
        Reach reach;
        const char* faceText;
    };
    const Way ways[] = {
        {"initialised at -1", false, initialiseAt(-1), ""},
        {"initialised past the end", false, initialiseAt(4), ""},
        {"selected -1", false, selectAfterRow1(-1), ""},
        {"selected -1 with a text on the face, as for an unlisted controller", false,
         [](THList& list, const HeapItems& items, Choices& choices, juce::Component& o)
         {
             list.initialise(&choices, &o, 5, items.get(), items.size(), 2, false);
             list.setSelectedIndex(-1);
             list.setText("CC #7");
         },
         "CC #7"},
        {"shapes initialised at -1", true, initialiseAt(-1), ""},
        {"shapes selected -1", true, selectAfterRow1(-1), ""},
    };

    const std::array<juce::Image, THList::maxImageItems> cells{
        makeTestImage(8, 8, juce::Colours::red), makeTestImage(8, 8, juce::Colours::green),
        makeTestImage(8, 8, juce::Colours::blue), makeTestImage(8, 8, juce::Colours::pink)};
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        const HeapItems items{"Sine", "Triangle", "Square", "Saw"};
        Choices choices;
        THList list;
        owner.addAndMakeVisible(list.getFace());
        list.getFace().setBounds(10, 10, 100, 24);
        if (way.shapes)
        {
            // Icons and grid first, so that the reach below is what the face shows last.
            list.initialise(&choices, &owner, 5, items.get(), items.size(), 0, false);
            list.setImageGrid({}, cells, cells);
            list.setItemIcons(cells);
        }
        way.reach(list, items, choices, owner);
        if (way.shapes)
        {
            list.setImageGrid({}, cells, cells);
            list.setItemIcons(cells);
        }

        EXPECT_EQ(list.getSelectedIndex(), -1);
        EXPECT_EQ(list.getFace().getText(), way.faceText);
        EXPECT_EQ(list.getFace().getIcon(), nullptr);
        EXPECT_FALSE(list.hasPreviousItem());

        // Drawn closed and open: nothing marked, every row still there.
        Snapshots::render(list.getFace());
        list.revealButtonClicked();
        ASSERT_TRUE(list.isOpen());
        Snapshots::render(list);

        // Any row chosen is reported, the first included, and then shown.
        const juce::Point<float> firstRow = way.shapes ? juce::Point<float>(30.0f + 45.0f / 2.0f, 80.0f)
                                                       : juce::Point<float>(120.0f, 17.0f + 5.0f);
        ms::click(list, firstRow);
        EXPECT_EQ(choices.rows, std::vector<int>{0});
        EXPECT_EQ(list.getFace().getText(), "Sine");
        list.closePopup();
        owner.removeChildComponent(&list.getFace());
    }
}
} // namespace
