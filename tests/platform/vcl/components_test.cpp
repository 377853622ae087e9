// Components free what they own, the last created first; window controls
// free their children; string lists.
#include <gtest/gtest.h>

#include <vector>

#include "vcl.h"

namespace {

// Names in the order the tracked destructors ran; it is global, so each test that reads it clears
// it first.
std::vector<String> g_freed;

class Tracked : public TComponent {
public:
    Tracked(TComponent* owner, const String& name) : TComponent(owner) { Name = name; }
    // The body runs before the TComponent base destructor, so Name is still set and is recorded
    // before any component this one owns is freed.
    ~Tracked() override { g_freed.push_back(Name); }
};

class TrackedPanel : public TPanel {
public:
    TrackedPanel(TComponent* owner, const String& name) : TPanel(owner) { Name = name; }
    // Records the panel's name the same way, before the window control's base destructor frees its
    // children.
    ~TrackedPanel() override { g_freed.push_back(Name); }
};

} // namespace

TEST(Components, OwnerFreesInReverseOrderOfCreation) {
    g_freed.clear();
    auto* root = new Tracked(nullptr, "root");
    new Tracked(root, "a");
    auto* b = new Tracked(root, "b");
    new Tracked(b, "b1");
    new Tracked(root, "c");
    // Only components owned directly count: a, b and c; b1 is owned by b.
    EXPECT_EQ(root->ComponentCount, 3);
    // The lookup ignores case: "B" finds the component named "b".
    EXPECT_EQ(root->FindComponent("B"), b);
    EXPECT_EQ(root->FindComponent("none"), nullptr);
    // Trace: root's body records "root", then owned components go last created first: c, then b,
    // whose body runs before its own b1, then a.
    delete root;
    // Each destructor body runs before its owned components go.
    EXPECT_EQ(g_freed, (std::vector<String>{"root", "c", "b", "b1", "a"}));
}

TEST(Components, DeletedComponentLeavesItsOwner) {
    g_freed.clear();
    Tracked root(nullptr, "root");
    auto* a = new Tracked(&root, "a");
    new Tracked(&root, "b");
    // Deleting an owned component by hand must take it out of its owner's list, or root's
    // destructor at the end of the test would free it again.
    delete a;
    ASSERT_EQ(root.ComponentCount, 1);
    EXPECT_EQ(String(root.Components[0]->Name), "b");
    // Index 1 is past the single remaining component, so the lookup throws EListError rather than
    // returning null.
    EXPECT_THROW(root.GetComponent(1), EListError);
}

TEST(Components, NamesAreIdentifiersUniqueAmongSiblings) {
    TComponent root(nullptr);
    auto* a = new TComponent(&root);
    a->Name = "first";
    auto* b = new TComponent(&root);
    // Sibling names are compared without case, so "FIRST" clashes with "first"; a refused name
    // leaves b unnamed, which lets it take "second" afterwards.
    EXPECT_THROW(b->Name = "FIRST", EComponentError);
    EXPECT_THROW(b->Name = "1x", EComponentError);
    b->Name = "second";
    EXPECT_EQ(root.FindComponent("second"), b);
}

TEST(Components, WindowControlFreesChildrenItDoesNotOwn) {
    g_freed.clear();
    TComponent owner(nullptr);
    auto* outer = new TrackedPanel(&owner, "outer");
    auto* inner = new TrackedPanel(&owner, "inner");
    auto* leaf = new TrackedPanel(&owner, "leaf");
    // Owner and parent differ here: owner holds all three panels, but the parent chain is outer,
    // inner, leaf.
    inner->Parent = outer;
    leaf->Parent = inner;
    delete outer; // frees inner and leaf as its children; they leave their owner
    EXPECT_EQ(g_freed, (std::vector<String>{"outer", "inner", "leaf"}));
    // Each freed panel left owner's list, so owner's destructor has nothing left to free twice.
    EXPECT_EQ(owner.ComponentCount, 0);
}

TEST(Components, DeletedChildLeavesItsParent) {
    TPanel parent(nullptr);
    auto* a = new TPanel(nullptr);
    a->Parent = &parent;
    auto* b = new TPanel(&parent);
    b->Parent = &parent;
    // a has no owner, so deleting it must remove it from the parent's controls, which leaves b at
    // index 0.
    delete a;
    ASSERT_EQ(parent.ControlCount, 1);
    EXPECT_EQ(parent.GetControl(0), b);
    EXPECT_THROW(parent.Parent = b, EInvalidOperation); // no cycles
}

TEST(Components, NameBecomesCaptionWhileCaptionEqualsName) {
    TPanel panel(nullptr);
    panel.Name = "p1";
    // Caption follows Name only while the two are equal; once Caption is set to other text,
    // renaming leaves it alone.
    EXPECT_EQ(String(panel.Caption), "p1");
    panel.Caption = "Text";
    panel.Name = "p2";
    EXPECT_EQ(String(panel.Caption), "Text");
}

TEST(Strings, ListOperationsAndSearch) {
    TStringList list;
    list.Add("Рельеф");
    list.Add("b");
    list.Insert(0, "a");
    EXPECT_EQ(list.Count, 3);
    // The list now holds a, Рельеф, b; the search ignores case by default, Cyrillic letters
    // included.
    EXPECT_EQ(list.IndexOf("РЕЛЬЕФ"), 1);
    EXPECT_EQ(list.IndexOf("B"), 2);
    EXPECT_EQ(list.IndexOf("c"), -1);
    list.CaseSensitive = true;
    EXPECT_EQ(list.IndexOf("B"), -1);
    list.Strings[1] = "x";
    EXPECT_EQ(String(list.Strings[1]), "x");
    // Text ends every item with CR LF, the last one included.
    EXPECT_EQ(list.Text.get(), "a\r\nx\r\nb\r\n");
    list.Delete(0);
    EXPECT_EQ(list[0], "x");
    EXPECT_THROW(list.Get(5), EStringListError);
    TStringList copy;
    copy.Assign(&list);
    EXPECT_EQ(copy.Count, 2);
    // Lines split on CR LF and on a bare LF, so three items result.
    copy.Text = "1\r\n2\n3";
    EXPECT_EQ(copy.Count, 3);
}

TEST(Closures, EqualWhenSameMethodAndObject) {
    struct Handler : TObject {
        int n = 0;
        void on(TObject*) { ++n; }
        void other(TObject*) {}
    } h1, h2;
    TNotifyEvent e1(&h1, &Handler::on), e2(&h1, &Handler::on);
    // Closures are equal only when both object and method match; a default one equals nullptr and
    // calling it does nothing.
    EXPECT_TRUE(e1 == e2);
    EXPECT_FALSE(e1 == TNotifyEvent(&h2, &Handler::on));
    EXPECT_FALSE(e1 == TNotifyEvent(&h1, &Handler::other));
    EXPECT_TRUE(TNotifyEvent() == nullptr);
    EXPECT_FALSE(e1 == nullptr);
    e1(nullptr);
    EXPECT_EQ(h1.n, 1);
    TNotifyEvent empty;
    empty(nullptr); // an empty closure does nothing
    EXPECT_EQ(e1.Data(), &h1);
}
