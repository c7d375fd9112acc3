#include "tools/smk/huffman_code.h"

#include <algorithm>
#include <queue>

namespace smk {
namespace {

// Code lengths of a Huffman code over the weights (all above 0).
std::vector<int> HuffmanLengths(const std::vector<uint64_t>& weights) {
  const size_t count = weights.size();
  std::vector<int> lengths(count, 0);
  if (count < 2) return lengths;
  // Nodes 0..count-1 are the symbols; merged nodes follow. Ties go to the
  // older node, so the result does not depend on the queue's inner order.
  std::vector<size_t> parent(2 * count - 1, 0);
  using Entry = std::pair<uint64_t, size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  for (size_t i = 0; i < count; ++i) queue.emplace(weights[i], i);
  size_t next = count;
  while (queue.size() > 1) {
    const Entry a = queue.top();
    queue.pop();
    const Entry b = queue.top();
    queue.pop();
    parent[a.second] = parent[b.second] = next;
    queue.emplace(a.first + b.first, next++);
  }
  const size_t root = next - 1;
  std::vector<int> depth(2 * count - 1, 0);
  for (size_t node = root; node-- > 0;) depth[node] = depth[parent[node]] + 1;
  for (size_t i = 0; i < count; ++i) lengths[i] = depth[i];
  return lengths;
}

}  // namespace

HuffmanCode::HuffmanCode(const std::map<uint32_t, uint64_t>& counts, int max_length) {
  std::vector<uint32_t> symbols;
  std::vector<uint64_t> weights;
  for (const auto& [symbol, count] : counts) {
    if (count == 0) continue;
    symbols.push_back(symbol);
    weights.push_back(count);
  }
  if (symbols.empty()) return;
  std::vector<int> lengths = HuffmanLengths(weights);
  // Too deep: halve the differences between counts until the code fits (all
  // counts equal give a balanced tree, which always fits the limits used).
  while (*std::max_element(lengths.begin(), lengths.end()) > max_length) {
    for (uint64_t& weight : weights) weight = weight / 2 + 1;
    lengths = HuffmanLengths(weights);
  }
  std::vector<std::pair<int, uint32_t>> sorted;
  for (size_t i = 0; i < symbols.size(); ++i) sorted.emplace_back(lengths[i], symbols[i]);
  std::sort(sorted.begin(), sorted.end());
  size_t next = 0;
  LayOut(sorted, next, 0, 0);
}

void HuffmanCode::LayOut(const std::vector<std::pair<int, uint32_t>>& sorted, size_t& next, int depth, uint32_t path) {
  const auto& [length, symbol] = sorted[next];
  if (length == depth) {
    pre_order_.push_back(symbol);
    paths_[symbol] = HuffmanPath{path, depth};
    ++next;
    return;
  }
  pre_order_.push_back(kNode);
  LayOut(sorted, next, depth + 1, path);
  LayOut(sorted, next, depth + 1, path | (1u << depth));
}

}  // namespace smk
