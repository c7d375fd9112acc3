// Editing sequences while an animation plays: the entry playing stays the
// one it was, and the end entry stays in place.
#include <gtest/gtest.h>

#include "tests/sprites/animation_fixture.h"

namespace {

// The current sequence, "@" the entry index, and the sequences when there are more.
std::string EditedShape(const ZQAnimation& animation) {
  // Sequence numbers count from 0 and are followed by the total, so "sequence 0/2" is the first of
  // two. A lone sequence gets no such part.
  std::string shape = EntriesText(animation) + " @" + std::to_string(animation.EntryIndex());
  if (animation.SequenceCount() > 1) {
    shape += " sequence " + std::to_string(animation.SequenceIndex()) + "/" + std::to_string(animation.SequenceCount());
  }
  return shape + (animation.IsModified() ? " modified" : "");
}

// An index of -1 stands for the current entry. EntryCount leaves out the end, so it is 4 at the
// start: inserting at 4 lands just before the end, while 5 is refused. An entry put in or taken
// out before the playing one shifts its index, from 2 to 3 or to 1. A refused edit shows as the
// starting text without "modified".
TEST_F(AnimationTest, EditsKeepTheEntryPlaying) {
  struct Case {
    const char* name;
    std::function<void(ZQAnimation&)> edit;
    const char* shape;
  };
  // Each starts on (hold, 0, 1, loop, end) at its second frame, entry 2.
  const Case cases[] = {
      {"insert at the entry playing", [](ZQAnimation& a) { a.InsertEntry(2, 0, 0, 0, -1); },
       "hold 0 2 1 loop end @3 modified"},
      {"insert before the end", [](ZQAnimation& a) { a.InsertEntry(2, 0, 0, 0, a.EntryCount()); },
       "hold 0 1 loop 2 end @2 modified"},
      {"insert past the end", [](ZQAnimation& a) { a.InsertEntry(2, 0, 0, 0, 5); }, "hold 0 1 loop end @2"},
      {"a cue before the second frame", [](ZQAnimation& a) { a.AddSoundCue(7, 2); },
       "hold 0 cue7 1 loop end @3 modified"},
      {"a cue before the frame playing", [](ZQAnimation& a) { a.AddSoundCue(7, -1); },
       "hold 0 cue7 1 loop end @3 modified"},
      {"a cue past the frames", [](ZQAnimation& a) { a.AddSoundCue(7, 5); }, "hold 0 1 loop cue7 end @2 modified"},
      {"a cue before frame 0", [](ZQAnimation& a) { a.AddSoundCue(7, 0); }, "hold 0 1 loop end @2"},
      {"delete the entry playing", [](ZQAnimation& a) { a.DeleteEntry(-1); }, "hold 0 loop end @2 modified"},
      {"delete an entry before it", [](ZQAnimation& a) { a.DeleteEntry(0); }, "0 1 loop end @1 modified"},
      {"delete the end", [](ZQAnimation& a) { a.DeleteEntry(4); }, "hold 0 1 loop end @2"},
      {"set an entry", [](ZQAnimation& a) { a.SetEntry(2, 3, 4, 0, 1); }, "hold 2 1 loop end @2 modified"},
      {"set the end", [](ZQAnimation& a) { a.SetEntryRecord(Show(2), 4); }, "hold 0 1 loop end @2"},
      {"an end set early ends the sequence there", [](ZQAnimation& a) { a.SetEntry(kAseqEnd, 0, 0, 0, 1); },
       "hold end 1 loop end @1 modified"},
      {"add a sequence",
       [](ZQAnimation& a) {
         // The return value is the new number of sequences, not an index, and playback stays on
         // sequence 0.
         EXPECT_EQ(a.AddSequence(std::vector{Show(1), Show(0)}), 2);
       },
       "hold 0 1 loop end @2 sequence 0/2 modified"},
      {"the only sequence stays", [](ZQAnimation& a) { a.DeleteSequence(-1); }, "hold 0 1 loop end @2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZQAnimation* animation = Make(TestAseq({{kHold, Show(0), Show(1), kLoop, kEnd}}));
    // Frames count from 1 and the hold is no frame, so frame 2 is entry 2, Show(1).
    animation->GoToFrame(2, false);
    c.edit(*animation);
    EXPECT_EQ(EditedShape(*animation), c.shape);
    DestroyObject(animation);
  }
}

TEST_F(AnimationTest, AddedSequencesEndAndDeletingOneSelectsItsPlace) {
  ZQAnimation* animation = Make(TestAseq({{Show(0), kEnd}, {Show(1), kEnd}}));
  EXPECT_EQ(animation->AddSequence(std::vector{Show(2), kLoop}), 3);
  animation->SelectSequence(2, false);
  EXPECT_EQ(EditedShape(*animation), "2 loop end @0 sequence 2/3 modified") << "an end entry is added";
  // The old picture stays for the new sequence's first step.
  EXPECT_EQ(ShownFrames(animation, 2), "0 2");

  animation->DeleteSequence(2);
  EXPECT_EQ(EditedShape(*animation), "1 end @0 sequence 1/2 modified") << "the last goes: the one before it";
  // Sequence 1 is playing. Once 0 goes, it moves down to index 0 and is the only one left, so the
  // text drops its sequence part.
  animation->DeleteSequence(0);
  EXPECT_EQ(EditedShape(*animation), "1 end @0 modified") << "the one that took its place";
  // The last remaining sequence cannot be deleted.
  animation->DeleteSequence(0);
  EXPECT_EQ(animation->SequenceCount(), 1);
}

TEST_F(AnimationTest, AnEditedSequencePlaysAsEdited) {
  ZQAnimation* animation = Make(TestAseq({{Show(0), Show(1), kLoop, kEnd}}));
  EXPECT_EQ(ShownFrames(animation, 1), "0");
  // After a step the index stands on the entry to come: frame 0 is shown and the index is 1. The
  // new entry lands at 1 and the index moves to 2, so the next step still shows frame 1, and frame
  // 2 first appears after the loop.
  animation->InsertEntry(2, 0, 0, 0, -1);  // before frame 1, which moves along
  EXPECT_EQ(ShownFrames(animation, 4), "1 0 2 1");
  // The index stands on the loop entry and drops from 3 to 2 with it, so playback goes round to
  // frame 0 without losing its place.
  animation->DeleteEntry(1);  // frame 2 goes; the loop entry comes next
  EXPECT_EQ(EntriesText(*animation), "0 1 loop end");
  EXPECT_EQ(ShownFrames(animation, 3), "0 1 0");
}

}  // namespace
