// The shared ring's bookkeeping: which half a piece goes into, when the X
// server is asked whether it has read a half, and when that answer is
// waited for. A ring of two halves of 10 pixels.
#include <gtest/gtest.h>

#include <optional>

#include "x11/present.h"

namespace {

struct RingCase {
  std::size_t count;
  std::size_t start;
  std::optional<int> ask, wait;
};

TEST(PresentRing, AsksOnLeavingAHalfAndWaitsOnlyOnComingBack) {
  const RingCase steps[] = {
      {4, 0, {}, {}},     // the first half
      {4, 4, {}, {}},     // still room in it
      {4, 10, 0, {}},     // no room left: the second half, asking about the first
      {6, 14, {}, {}},    // fills the second half exactly
      {1, 0, 1, 0},       // back to the first: asks about the second, waits for the first
      {10, 10, 0, 1},     // a whole half, the rest of the first is skipped
      {10, 0, 1, 0},      // and the other whole half
      {3, 10, 0, 1},      // the first is full: on at once
  };
  PresentRing ring(10);
  int i = 0;
  for (const RingCase& c : steps) {
    const PresentRing::Step step = ring.Take(c.count);
    EXPECT_EQ(step.start, c.start) << "step " << i;
    EXPECT_EQ(step.ask, c.ask) << "step " << i;
    EXPECT_EQ(step.wait, c.wait) << "step " << i;
    ++i;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
