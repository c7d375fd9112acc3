/*
 * Checks a list of element pointers: sorted insertion, walks whose callback changes the list,
 * iterators, and clearing with deletion. Elements carry one-letter names, so a whole order can be
 * compared as a string. The walk tests share a fixture that owns five elements a to e and appends
 * their addresses. Their common rule is that a walk goes on from the list as it stands after the
 * callback, not from a successor that may have been removed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/platform/list.h"

namespace {

struct Item {
  int key;
  std::string name;
};

// True sends the incoming element behind the existing one. The >= is what keeps equal keys in
// arrival order; with > a later equal key would go in front.
bool KeyNotSmaller(Item* existing, Item* incoming) { return incoming->key >= existing->key; }

std::string Names(ZQList<Item>& list) {
  std::string names;
  list.ForEach([&](Item* item) { names += item->name; });
  return names;
}

// The items are members of the fixture and the list holds their addresses, so these tests must not
// clear the list with deletion. list_ is declared last and is therefore destroyed before the items
// it points to.
class ListWalkTest : public ::testing::Test {
 public:
  void SetUp() override {
    for (auto& item : items_) list_.Append(&item);
  }
  Item* Find(const std::string& name) {
    return list_.FindFirst([&](Item* item) { return item->name == name; });
  }
  Item items_[5] = {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}};
  Item extra_{9, "x"};
  ZQList<Item> list_;
};

}  // namespace

TEST(ListTest, SortedInsertionKeepsArrivalOrderForEqualKeys) {
  Item first{5, "1"}, second{5, "2"}, third{5, "3"}, low{3, "L"}, high{7, "H"};
  ZQList<Item> list(KeyNotSmaller);
  // The three 5s queue up as 1, 2, 3; then 3 goes to the front and 7 to the back. The null
  // inserted afterwards is ignored, so the count stays 5.
  for (Item* item : {&first, &second, &third, &low, &high}) list.Insert(item);
  EXPECT_EQ(Names(list), "L123H");
  list.Insert(nullptr);
  EXPECT_EQ(list.Count(), 5);
}

// The place is found from whichever end is nearer: the result is the same
// from both, behind the last element of a key not larger.
TEST(ListTest, SortedInsertionFindsItsPlaceNearEitherEnd) {
  struct Case {
    Item incoming;
    const char* names;
  };
  const Case cases[] = {
      {{0, "n"}, "nabcdefg"}, {{1, "n"}, "abcndefg"}, {{4, "n"}, "abcdnefg"},
      {{5, "n"}, "abcdenfg"}, {{9, "n"}, "abcdefgn"}, {{12, "n"}, "abcdefgn"},
  };
  // Copied by value because Insert takes a pointer to a non-const element. For key 4 the place is
  // between d (3) and e (5); for key 1 it is behind c, the last of three equal keys.
  for (Case c : cases) {
    Item items[] = {{1, "a"}, {1, "b"}, {1, "c"}, {3, "d"}, {5, "e"}, {9, "f"}, {9, "g"}};
    ZQList<Item> list(KeyNotSmaller);
    for (Item& item : items) list.Insert(&item);
    list.Insert(&c.incoming);
    EXPECT_EQ(Names(list), c.names) << c.incoming.key;
  }
}

// What a walk visits while the function it calls changes the list.
TEST_F(ListWalkTest, WalkSurvivesChangesMadeDuringIt) {
  struct Case {
    const char* description;
    std::function<void(ListWalkTest&, Item*)> change;
    std::string visited;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"remove the current element", [](ListWalkTest& t, Item* item) { t.list_.Remove(item); }, "abcde", ""},
      {"remove the next element at c",
       [](ListWalkTest& t, Item* item) {
         // While the walk stands on c, its next element is d. Removing d must move the walk on to
         // e, or it would step onto an element no longer in the list.
         if (item->name == "c") t.list_.Remove(t.Find("d"));
       },
       "abce", "abce"},
      {"remove the last element while on it",
       [](ListWalkTest& t, Item* item) {
         if (item->name == "e") t.list_.Remove(item);
       },
       "abcde", "abcd"},
      {"append while on the last element",
       [](ListWalkTest& t, Item* item) {
         // At e there is no next element yet. The walk still reaches x, so the end of the list
         // cannot be settled before the callback returns.
         if (item->name == "e") t.list_.Append(&t.extra_);
       },
       "abcdex", "abcdex"},
      {"append after removing the last element",
       [](ListWalkTest& t, Item* item) {
         if (item->name == "e") {
           t.list_.Remove(item);
           // Harder than a plain append: the element the walk stands on is gone, and x has to be
           // found without going through it.
           t.list_.Append(&t.extra_);
         }
       },
       "abcdex", "abcdx"},
      {"prepend is not visited",
       [](ListWalkTest& t, Item* item) {
         // x goes in front of a, a place the walk has already passed.
         if (item->name == "b") t.list_.Prepend(&t.extra_);
       },
       "abcde", "xabcde"},
      {"insert after the current element is visited",
       [](ListWalkTest& t, Item* item) {
         if (item->name != "b") return;
         // A second iterator changes the list under the walk. x lands between b and c, so the walk
         // must go to x next and not to the c that followed b when the callback began.
         ZQListIterator<Item> it(t.list_);
         it.Find(item);
         it.InsertAfter(&t.extra_);
       },
       "abxcde", "abxcde"},
      {"clear during the walk ends it",
       [](ListWalkTest& t, Item* item) {
         if (item->name == "b") t.list_.RemoveAll();
       },
       "ab", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Refills the list for each case, since the previous one may have removed items or left extra_
    // in it. Called without an argument, RemoveAll must leave the elements themselves alone.
    list_.RemoveAll();
    for (auto& item : items_) list_.Append(&item);
    std::string visited;
    list_.ForEach([&](Item* item) {
      visited += item->name;
      c.change(*this, item);
    });
    EXPECT_EQ(visited, c.visited);
    EXPECT_EQ(Names(list_), c.after);
    // With one-letter names the string length is the element count, so this checks that the stored
    // count agrees with the links.
    EXPECT_EQ(list_.Count(), static_cast<int>(c.after.size()));
  }
}

TEST_F(ListWalkTest, NestedWalksEachFollowRemovals) {
  // The inner walk removes the outer walk's saved next; the outer goes on after it.
  std::string outer;
  list_.ForEach([&](Item* item) {
    outer += item->name;
    if (item->name == "a") {
      list_.ForEach([&](Item* inner) {
        // The inner walk has already passed b here, so the outer walk, still on a, is the one that
        // must be moved on to c.
        if (inner->name == "c") {
          (void)inner;
          list_.Remove(Find("b"));
        };
      });
    }
  });
  EXPECT_EQ(outer, "acde");
}

TEST_F(ListWalkTest, NestingDeeperThanThreeLevelsStaysSafe) {
  int visits = 0;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(int)> walk = [&](int depth) {
    list_.ForEach([&](Item* item) {
      ++visits;
      // Each level descends while it stands on a, so when the deepest one removes b, seven walks
      // are active and b is the next element of them all.
      if (depth < 6 && item->name == "a") walk(depth + 1);
      if (depth == 6 && item->name == "a") list_.Remove(Find("b"));
    });
  };
  walk(0);
  EXPECT_EQ(Names(list_), "acde");
  EXPECT_EQ(visits, 7 * 4);  // each of the 7 levels visits a, c, d and e: "b" is gone before any reaches it
}

TEST_F(ListWalkTest, FindRemoveAndIteratorEdges) {
  Item stranger{7, "s"};
  // Remove returns the element it took out, or null for one that is not in the list, and then
  // leaves the count alone.
  EXPECT_EQ(list_.Remove(&stranger), nullptr);
  EXPECT_EQ(list_.Count(), 5);
  EXPECT_TRUE(list_.Contains(&items_[2]));
  EXPECT_EQ(list_.Last(), &items_[4]);

  ZQList<Item> empty;
  int calls = 0;
  EXPECT_EQ(empty.FindFirst([&](Item*) { return ++calls > 0; }), nullptr);
  EXPECT_EQ(calls, 0);

  ZQListIterator<Item> it(list_);
  it.ToLast();
  // Removing through an iterator on the last element leaves the iterator at the end. A second
  // Remove there returns null and changes nothing.
  EXPECT_EQ(it.Remove(), &items_[4]);
  EXPECT_TRUE(it.AtEnd());
  EXPECT_EQ(list_.Last(), &items_[3]);
  EXPECT_EQ(it.Remove(), nullptr);

  it.ToFirst();
  // Inserting before the current element moves the iterator onto the new one, so the
  // post-increment below returns a copy on s and steps to a.
  it.InsertBefore(&stranger);
  EXPECT_EQ(it.Current(), &stranger);
  EXPECT_EQ(Names(list_), "sabcd");
  ZQListIterator<Item> copy = it.PostIncrement();
  EXPECT_EQ(copy.Current(), &stranger);
  EXPECT_EQ(it.Current(), &items_[0]);
  // Four elements remain from here, so 10 steps run past them; the iterator stops at the end.
  it.Advance(10);
  EXPECT_TRUE(it.AtEnd());
}

TEST(ListTest, ClearCanDeleteTheElements) {
  // Static because a local class cannot use an automatic variable of the function around it.
  static int destroyed = 0;
  struct Counted {
    ~Counted() { ++destroyed; }
  };
  destroyed = 0;  // the test may run more than once in a process
  ZQList<Counted> list;
  list.Append(new Counted);
  list.Append(new Counted);
  // With true the list deletes its elements, so they must come from new and must not be used
  // afterwards.
  list.RemoveAll(true);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Last(), nullptr);
}

// Elements that are lifetime objects go through their one teardown, and
// their memory waits for the dispatch that cleared them to end.
TEST(ListTest, ClearingLifetimeElementsDestroysThemByTheLifetimeRule) {
  static std::vector<std::string> log;
  class Tracked : public ZQLifetime {
   public:
    explicit Tracked(std::string name) : name_(std::move(name)) {}

   protected:
    // The protected destructor keeps code outside the class from deleting a Tracked directly; it
    // has to go through the lifetime teardown.
    ~Tracked() override { log.push_back("deleted " + name_); }
    void OnDestroy() override { log.push_back("torn down " + name_); }

   private:
    std::string name_;
  };
  log.clear();
  ZQList<Tracked> list;
  auto* first = new Tracked("a");
  list.Append(first);
  list.Append(new Tracked("b"));
  const ZQWeak<Tracked> held(first);
  {
    // While this scope is open, clearing runs OnDestroy for both elements at once but holds back
    // their destructors. These run when the scope closes, in the same order.
    ZQDispatchScope dispatch;
    list.RemoveAll(true);
    // A weak reference reads null from the teardown on, although the object's memory has not been
    // freed yet.
    EXPECT_EQ(held.Get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"torn down a", "torn down b"}));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"torn down a", "torn down b", "deleted a", "deleted b"}));
  EXPECT_EQ(list.Count(), 0);
}
