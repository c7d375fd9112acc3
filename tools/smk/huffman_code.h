#pragma once
// A Huffman code over numbered symbols, in the shape a Smacker tree stores:
// a binary tree walked from the root, the first bit read choosing the first
// branch (0 left, 1 right). Leaves are laid out canonically, shorter codes to
// the left, so that the tree can be written in pre-order.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace smk {

struct HuffmanPath {
  uint32_t bits = 0;  // the branch taken at depth k is bit k
  int length = 0;
};

class HuffmanCode {
 public:
  // Symbols with a count above 0, each at most `max_length` branches deep
  // (counts are evened out until the code fits). One symbol takes no bits.
  HuffmanCode(const std::map<uint32_t, uint64_t>& counts, int max_length);

  // The tree in pre-order: a node is kNode, a leaf its symbol.
  static constexpr int64_t kNode = -1;
  const std::vector<int64_t>& PreOrder() const { return pre_order_; }
  const HuffmanPath& PathOf(uint32_t symbol) const { return paths_.at(symbol); }
  bool Empty() const { return paths_.empty(); }

 private:
  // Lays out the leaves of `sorted` (by length, then symbol) below a node at `depth`.
  void LayOut(const std::vector<std::pair<int, uint32_t>>& sorted, size_t& next, int depth, uint32_t path);

  std::vector<int64_t> pre_order_;
  std::map<uint32_t, HuffmanPath> paths_;
};

}  // namespace smk
