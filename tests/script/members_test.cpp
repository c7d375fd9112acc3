/*
 * Drives typed script members through their text interface: a sample object registers accessors
 * and lambdas by name, then the tests set, read and call them with strings and compare the text
 * that comes back. RegisterMembers has to run on a new object before its members are used by name.
 * The cases cover number parsing, return codes, method arguments, and a clone whose members must
 * act on the clone's own fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/script/command.h"
#include "engine/script/members.h"

namespace {

// A class that declares every kind of typed member.
class Gauge : public ZQScriptObject {
 public:
  // Copies the two fields by hand and leaves the base part to CopyScriptObject. The copy test
  // never calls RegisterMembers on the result, so the members have to come across in that call.
  ZQScriptObject* Clone() override {
    auto* copy = new Gauge;
    copy->label_ = label_;
    copy->level_ = level_;
    CopyScriptObject(this, copy);
    return copy;
  }
  // Each lambda takes the gauge as a parameter and captures nothing, so none is tied to the object
  // that registered it.
  void RegisterMembers() override {
    ZQScriptMembers<Gauge> members(*this);
    members.Property("label", &Gauge::SetLabel, &Gauge::Label)
        .Property("level", &Gauge::SetLevel, &Gauge::Level)
        .Property(
            "name", [](Gauge& gauge, std::string_view text) { gauge.label_ = "name:" + std::string(text); },
            [](Gauge& gauge) { return gauge.label_.c_str(); })
        .ReadOnlyProperty("ratio", [](const Gauge& gauge) { return gauge.level_ / 4.0; })
        .ReadOnlyProperty("full", [](const Gauge& gauge) { return gauge.level_ >= 100; })
        .WriteOnlyProperty("reset", [](Gauge& gauge, int32_t level) { gauge.level_ = level; })
        .Method("raise", [](Gauge& gauge,
                            const RaiseArgs& args) { gauge.level_ += args.by * (args.times == 0 ? 1 : args.times); })
        .DefaultMethod([](Gauge& gauge) { gauge.label_ = "played"; })
        .Event("changed");
  }

  // Visit lists the fields in the order a script passes them, so {"5", "3"} gives by 5 and times
  // 3. A times of 0 counts as one raise.
  struct RaiseArgs {
    int32_t by = 0;
    int32_t times = 0;
    template <class Visitor>
    void Visit(Visitor& visit) {
      visit("by", by);
      visit("times", times);
    }
  };

  void SetLabel(const char* text) { label_ = text; }
  std::string Label() const { return label_; }
  void SetLevel(int32_t level) { level_ = level; }
  int32_t Level() const { return level_; }

 private:
  std::string label_;
  int32_t level_ = 0;
};

TEST(TypedMembers, PropertiesTakeTextOrIntegersAndGiveTextOrNumbers) {
  const auto gauge = MakeOwned<Gauge>();
  gauge->RegisterMembers();
  EXPECT_EQ(gauge->SetScriptProperty("label", "warm"), 1);
  EXPECT_STREQ(gauge->GetScriptProperty("label"), "warm");
  // Integers are read as atoi reads them.
  struct Case {
    const char* text;
    const char* read_back;
  };
  for (const Case& c : {Case{"42", "42"}, Case{"  -7x", "-7"}, Case{"abc", "0"}, Case{"+3", "3"}}) {
    gauge->SetScriptProperty("level", c.text);
    EXPECT_STREQ(gauge->GetScriptProperty("level"), c.read_back) << c.text;
  }
  gauge->SetScriptProperty("level", "10");
  // The divisor 4.0 keeps the fraction: level 10 gives 2.5.
  EXPECT_STREQ(gauge->GetScriptProperty("ratio"), "2.5");
  EXPECT_STREQ(gauge->GetScriptProperty("full"), "0");
  EXPECT_EQ(gauge->SetScriptProperty("ratio", "1"), 0) << "a read-only property takes nothing";
  EXPECT_EQ(gauge->SetScriptProperty("reset", "100"), 1);
  EXPECT_STREQ(gauge->GetScriptProperty("full"), "1");
  // Lambdas with a text view and a C string getter.
  gauge->SetScriptProperty("name", "dial");
  EXPECT_STREQ(gauge->GetScriptProperty("name"), "name:dial");
  // A getter's long text is cut to what the shared buffer holds.
  gauge->SetScriptProperty("label", std::string(3000, 'x').c_str());
  // One place in the buffer goes to the terminating null. The 3000 characters must outnumber the
  // buffer for this to show a cut.
  EXPECT_EQ(std::string(gauge->GetScriptProperty("label")).size(), kScriptMemberBufferSize - 1);
}

TEST(TypedMembers, MethodsReadTheirArgumentsAndEventsAreDeclared) {
  const auto gauge = MakeOwned<Gauge>();
  gauge->RegisterMembers();
  EXPECT_EQ(gauge->CallScriptMethod("raise", {"5", "3"}), 1);
  // From level 0, 5 * 3 gives 15; the next call adds 2 * 1.
  EXPECT_STREQ(gauge->GetScriptProperty("level"), "15");
  EXPECT_EQ(gauge->CallScriptMethod("raise", {"2"}), 1) << "a missing argument reads 0";
  EXPECT_STREQ(gauge->GetScriptProperty("level"), "17");
  EXPECT_EQ(gauge->CallScriptMethod("default"), 1);
  EXPECT_STREQ(gauge->GetScriptProperty("label"), "played");
  EXPECT_NE(gauge->FindMember("changed", ZQScriptMember::kEvent), nullptr);
}

TEST(TypedMembers, ACopysMembersServeTheCopy) {
  const auto gauge = MakeOwned<Gauge>();
  gauge->RegisterMembers();
  gauge->SetScriptProperty("level", "4");
  ZQOwned<ZQScriptObject> copy(gauge->Clone());
  copy->SetScriptProperty("level", "9");
  copy->CallScriptMethod("raise", {"1"});
  // Members still bound to the original would have changed its 4; instead the copy goes from 9 to
  // 10.
  EXPECT_STREQ(gauge->GetScriptProperty("level"), "4");
  EXPECT_STREQ(copy->GetScriptProperty("level"), "10");
}

}  // namespace
