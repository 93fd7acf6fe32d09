// The body for the {type, count} pairs of the library's Load/Unload orders: a
// type is held at most once, and adding it again moves it to the end with its new
// count. (The engine's own order keeps its pairs as they arrive.)
#pragma once
#include <cstdint>
#include <deque>

// Erases the first pair whose type equals type; absent types change nothing.
void cargo_remove_pair(std::deque<int32_t>& types, std::deque<int32_t>& counts, int32_t type);
// cargo_remove_pair, then appends the pair.
void cargo_add_pair(std::deque<int32_t>& types, std::deque<int32_t>& counts, int32_t type,
                    int32_t count);
