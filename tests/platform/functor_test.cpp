#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/functor.h"

namespace {

std::vector<ZQValue> received;
void Record(ZQValue value) { received.push_back(value); }

struct Target {
  int plain_calls = 0;
  std::vector<ZQValue> arguments;
  void Plain() { ++plain_calls; }
  void WithArgument(ZQValue value) { arguments.push_back(value); }
};

}  // namespace

TEST(FunctorTest, FunctionBinderRoutesArguments) {
  received.clear();
  ZQFunctionBinder binder(Record, 3);
  binder.InvokeWith(7);
  binder.Invoke();
  EXPECT_EQ(received, (std::vector<ZQValue>{7, 3}));

  ZQFunctionBinder empty(nullptr, 3);
  empty.Invoke();
  empty.InvokeWith(1);
  EXPECT_EQ(received.size(), 2u);
  EXPECT_EQ(binder.GetTarget(), nullptr);
}

TEST(FunctorTest, MemberBinderCallsItsTargetUntilTheTargetIsCleared) {
  Target target, other;
  ZQMemberBinder<Target> plain(&target, &Target::Plain);
  ZQMemberBinder<Target> with(&target, &Target::WithArgument, 42);
  plain.Invoke();
  plain.InvokeWith(5);
  with.Invoke();
  with.InvokeWith(5);
  EXPECT_EQ(target.plain_calls, 2);
  EXPECT_EQ(target.arguments, (std::vector<ZQValue>{42, 5}));

  with.SetTarget(&other);
  EXPECT_EQ(with.GetTarget(), &other);
  with.Invoke();
  EXPECT_EQ(other.arguments, (std::vector<ZQValue>{42}));

  with.SetTarget(nullptr);
  with.Invoke();
  with.InvokeWith(1);
  EXPECT_EQ(other.arguments.size(), 1u);
}

TEST(FunctorTest, HolderKeepsItsOwnCloneAndDropsItOnNull) {
  Target target;
  ZQHeldFunctor hook;
  {
    ZQMemberBinder<Target> on_stack(&target, &Target::WithArgument, 9);
    hook.Set(&on_stack);
  }  // the caller's functor is gone; the holder's clone still works
  hook.Invoke();
  EXPECT_EQ(target.arguments, (std::vector<ZQValue>{9}));

  hook.Set(hook.Get());  // setting a holder to its own functor keeps it working
  hook.InvokeWith(4);
  EXPECT_EQ(target.arguments, (std::vector<ZQValue>{9, 4}));

  hook.Set(nullptr);
  EXPECT_FALSE(hook);
  hook.Invoke();
  EXPECT_EQ(target.arguments.size(), 2u);
}
