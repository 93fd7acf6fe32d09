// Writing a file whole or not at all.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace plat {

// Every file the program writes over an earlier one is written through
// write_file_whole: the bytes go to a new file of a unique name in the target's
// folder, which is flushed to disk and only then renamed over the target (a
// link is followed: the file it names is replaced, unless it is one of the
// installation's, which are never written). When anything fails the new
// file is removed, an earlier file keeps every byte, the failure (the file and
// the system's reason) is noted for take_file_failure, errno holds the reason,
// and the answer is false.
struct WholeFileOptions {
  // 0600 whatever the earlier file had (the file holds passwords); otherwise a
  // replaced file keeps its permissions and a new one is 0644.
  bool owner_only = false;
  // false: an existing target is left alone and the write fails with EEXIST.
  bool replace = true;
};
// `fill` writes the whole content to the stream and answers false when it could not.
bool write_file_whole(const std::string& path, const std::function<bool(std::FILE*)>& fill,
                      const WholeFileOptions& options = {});
bool write_file_whole(const std::string& path, const void* bytes, std::size_t size,
                      const WholeFileOptions& options = {});
bool write_file_whole(const std::string& path, const std::string& text, const WholeFileOptions& options = {});

// Copies the rest of one stream into another; false when a read or write failed.
bool copy_stream(std::FILE* in, std::FILE* out);

}  // namespace plat
