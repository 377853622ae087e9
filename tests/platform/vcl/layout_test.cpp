// The alignment layout and the class library's default sizes.
#include <gtest/gtest.h>

#include "vcl.h"

namespace {

TRect bounds(TControl* c) {
    // Bounds as a rectangle, for checks on a control's right edge.
    return c->GetBoundsRect();
}

// Each property is checked on its own, so a failure names the one that differs.
void expect_rect(TControl* c, int left, int top, int width, int height) {
    EXPECT_EQ(c->Left, left);
    EXPECT_EQ(c->Top, top);
    EXPECT_EQ(c->Width, width);
    EXPECT_EQ(c->Height, height);
}

// A panel without bevels, so that children share all of it.
TPanel* flat_panel(TComponent* owner, int width, int height) {
    // Owned but not parented; tests set only its children's parent.
    auto* p = new TPanel(owner);
    // Without a bevel the client area is the whole panel, so aligned children start at 0, 0.
    p->BevelOuter = bvNone;
    p->SetBounds(0, 0, width, height);
    return p;
}

} // namespace

TEST(Layout, DefaultSizes) {
    TComponent owner(nullptr);
    expect_rect(new TPanel(&owner), 0, 0, 185, 41);
    expect_rect(new TButton(&owner), 0, 0, 75, 25);
    expect_rect(new TGroupBox(&owner), 0, 0, 185, 105);
    expect_rect(new TForm(&owner), 0, 0, 320, 240);
    auto* panel = new TPanel(&owner);
    EXPECT_EQ(panel->BevelOuter, bvRaised);
    EXPECT_EQ(panel->Alignment, taCenter);
    // Margins are 3 but are ignored until AlignWithMargins is set.
    EXPECT_EQ(panel->Margins->Left, 3);
    EXPECT_FALSE(panel->AlignWithMargins);
}

TEST(Layout, LeftPartKeepsItsWidthAndClientTakesTheRest) {
    TComponent owner(nullptr);
    TPanel* p = flat_panel(&owner, 400, 30);
    auto* left = new TPanel(&owner);
    left->Parent = p;
    left->Width = 100;
    // alLeft keeps the width set before it and takes the parent's full height.
    left->Align = alLeft;
    auto* client = new TPanel(&owner);
    client->Parent = p;
    client->Align = alClient;
    expect_rect(left, 0, 0, 100, 30);
    // The client part takes what is left: 400 - 100 = 300, starting at x 100.
    expect_rect(client, 100, 0, 300, 30);
    left->Width = 170;
    // Changing the left part's width realigns at once: 400 - 170 = 230.
    expect_rect(client, 170, 0, 230, 30);
    p->Width = 500; // the parent's new size reaches its children
    // 500 - 170 = 330.
    expect_rect(client, 170, 0, 330, 30);
}

TEST(Layout, MarginsAndBevels) {
    TComponent owner(nullptr);
    auto* p = new TPanel(&owner); // raised bevel: one pixel all round
    p->SetBounds(0, 0, 200, 100);
    auto* c = new TPanel(&owner);
    c->Parent = p;
    c->Align = alClient;
    // The raised bevel takes one pixel on each side: 200 - 2 = 198 wide, 100 - 2 = 98 high.
    expect_rect(c, 1, 1, 198, 98);
    c->AlignWithMargins = true;
    // Margins of 3 come on top: x 1 + 3 = 4, width 198 - 6 = 192, height 98 - 6 = 92.
    expect_rect(c, 4, 4, 192, 92);
    c->Margins->Left = 10;
    // Left 1 + 10 = 11, width 198 - 10 - 3 = 185.
    expect_rect(c, 11, 4, 185, 92);
    auto* box = new TGroupBox(&owner);
    box->SetBounds(0, 0, 200, 100);
    auto* inside = new TPanel(&owner);
    inside->Parent = box;
    // The group box's client area is inset 2 at the sides and bottom and 15 at the top: 200 - 4 =
    // 196, 100 - 15 - 2 = 83.
    inside->Align = alClient;
    expect_rect(inside, 2, 15, 196, 83); // below the caption line
}

TEST(Layout, TopRowsStackInScreenOrder) {
    TComponent owner(nullptr);
    TPanel* p = flat_panel(&owner, 300, 200);
    auto* first = new TPanel(&owner);
    first->Parent = p;
    first->Height = 30;
    first->Align = alTop;
    // A row aligned while its top lies above the others goes first, as in the
    // class library; one placed below the last row goes below it.
    auto* above = new TPanel(&owner);
    above->Parent = p;
    above->Height = 20;
    above->Align = alTop;
    expect_rect(above, 0, 0, 300, 20);
    // above took the first row, 20 high, and first moved below it to y 20.
    expect_rect(first, 0, 20, 300, 30);
    auto* below = new TPanel(&owner);
    below->Parent = p;
    below->Height = 10;
    below->Top = first->Top + first->Height;
    below->Align = alTop;
    // Top 50 puts it after both rows: 20 + 30.
    expect_rect(below, 0, 50, 300, 10);
    auto* bottom = new TPanel(&owner);
    bottom->Parent = p;
    bottom->Height = 40;
    bottom->Align = alBottom;
    auto* rest = new TPanel(&owner);
    rest->Parent = p;
    rest->Align = alClient;
    expect_rect(bottom, 0, 160, 300, 40);
    // bottom sits at 200 - 40 = 160; rest fills the space from 60 to 160, so it is 100 high.
    expect_rect(rest, 0, 60, 300, 100);
    // Hidden rows take no place.
    first->Visible = false;
    expect_rect(below, 0, 20, 300, 10);
    // Without first, below rises to y 20, and rest starts at 30 and is 130 high.
    expect_rect(rest, 0, 30, 300, 130);
}

TEST(Layout, RightAlignedControlsFromTheRightInCreationOrder) {
    TComponent owner(nullptr);
    TPanel* bar = flat_panel(&owner, 400, 30);
    TButton* b[3];
    for (auto*& button : b) {
        button = new TButton(&owner);
        button->Parent = bar;
        button->Align = alRight;
        button->AlignWithMargins = true;
    }
    // The first one created is rightmost: 400 minus its right margin of 3.
    EXPECT_EQ(bounds(b[0]).Right, 397);
    // Neighbours are 6 apart: the right margin of one plus the left margin of the other.
    EXPECT_EQ(bounds(b[1]).Right, bounds(b[0]).Left - 6);
    EXPECT_EQ(bounds(b[2]).Right, bounds(b[1]).Left - 6);
    EXPECT_EQ(b[0]->Top, 3);
    // Top margin 3, and height 30 - 3 - 3 = 24.
    EXPECT_EQ(b[0]->Height, 24);
    b[1]->Visible = false;
    // A hidden control takes no place, so b[2] closes up to b[0].
    EXPECT_EQ(bounds(b[2]).Right, bounds(b[0]).Left - 6);
}

TEST(Layout, SwitchingRowToColumnSwapsWidthAndHeight) {
    TComponent owner(nullptr);
    TPanel* p = flat_panel(&owner, 300, 200);
    auto* c = new TPanel(&owner);
    c->Parent = p;
    c->Height = 30;
    c->Align = alTop;
    c->Align = alLeft; // 300 x 30 becomes 30 wide, then fills the height
    expect_rect(c, 0, 0, 30, 200);
}

TEST(Layout, TabSheetsFillThePageControlsDisplayArea) {
    TComponent owner(nullptr);
    auto* pc = new TPageControl(&owner);
    pc->SetBounds(0, 0, 300, 200);
    auto* a = new TTabSheet(&owner);
    a->PageControl = pc;
    auto* b = new TTabSheet(&owner);
    b->PageControl = pc;
    // Sheets are inset 4 at the sides and bottom and 24 at the top: 300 - 8 = 292, 200 - 24 - 4 =
    // 172.
    expect_rect(a, 4, 24, 292, 172);
    expect_rect(b, 4, 24, 292, 172); // hidden sheets are sized too
    EXPECT_EQ(pc->PageCount, 2);
    // No page is active until one is chosen.
    EXPECT_EQ(pc->ActivePage.get(), nullptr);
    pc->ActivePage = b;
    EXPECT_TRUE(b->Visible);
    EXPECT_FALSE(a->Visible);
    // Moving b to index 0 moves ActivePageIndex with it.
    b->PageIndex = 0;
    EXPECT_EQ(pc->GetPage(0), b);
    EXPECT_EQ(pc->ActivePageIndex, 0);
}
