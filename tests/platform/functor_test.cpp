#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/functor.h"
#include "engine/platform/lifetime.h"

namespace {

std::vector<ZQValue> received;
void Record(ZQValue value) { received.push_back(value); }

// An owner that scripts may destroy: the calls it got, by kind.
class Owner : public ZQLifetime {
 public:
  std::vector<ZQValue> calls;
  void Plain() { calls.push_back(-1); }
  void WithValue(ZQValue value) { calls.push_back(value); }
};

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

// Each of its three forms calls the owner while it lives and nothing once it
// is gone; a body that deletes the functor running it still runs to its end.
TEST(FunctorTest, OwnerCallReachesItsOwnerOnlyWhileTheOwnerLives) {
  ZQOwned<Owner> owner = MakeOwned<Owner>();
  const ZQOwnerCall<Owner> plain(owner.get(), &Owner::Plain);
  const ZQOwnerCall<Owner> with(owner.get(), &Owner::WithValue, 7);
  const ZQOwnerCall<Owner> body(owner.get(), [](Owner& o) { o.calls.push_back(3); });
  ZQHeldFunctor held(&body);
  // The only copy left, deleted by its own call, as a sound's finished hook may be.
  ZQFunctor* deleted_by_its_call = nullptr;
  {
    const ZQOwnerCall<Owner> original(owner.get(), [&deleted_by_its_call](Owner& o) {
      delete deleted_by_its_call;
      deleted_by_its_call = nullptr;
      o.calls.push_back(4);
    });
    deleted_by_its_call = original.Clone();
  }
  for (ZQFunctor* functor : {plain.Clone(), with.Clone(), held.Get()->Clone()}) {
    functor->InvokeWith(99);
    delete functor;
  }
  deleted_by_its_call->Invoke();
  EXPECT_EQ(owner->calls, (std::vector<ZQValue>{-1, 7, 3, 4}));
  EXPECT_EQ(with.Target(), owner.get());
  EXPECT_EQ(with.Stored(), 7);
  EXPECT_EQ(body.GetTarget(), owner.get());

  owner.reset();
  EXPECT_EQ(plain.Target(), nullptr);
  held.Invoke();  // nothing to reach: must not touch the destroyed owner
}
